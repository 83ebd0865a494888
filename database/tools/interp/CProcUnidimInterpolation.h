#pragma once
// One-dimensional interpolators: fit y(x) through sample pairs and evaluate it
// at other positions. Nearest neighbour, linear, not-a-knot cubic spline and
// Akima. No database or user-interface knowledge; the null filling builds one
// per array, line or column it fills.
//
// Samples are expected with strictly ascending x; nothing sorts or checks
// them (equal x give infinite or undefined spline and Akima pieces, never a
// crash). Every fitted piece of the spline and Akima curves on interval k
// (x[k] .. x[k+1]) is y[k] + b[k] t + c[k] t^2 + d[k] t^3 with t = x - x[k].
//
// Evaluation finds the interval by bisection (O(log n)), so filling every
// missing value of a line of 10^8 samples stays near-linear. On ascending
// samples this picks the same interval as a front-to-back scan would.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace zrinterp {

// The null value: what Evaluate returns when there is nothing to evaluate.
inline constexpr double kNullValue = 4294967295.0;

// Index of the first of `count` ascending values that is greater than
// `value`; `count` when there is none (bisection over [0, count)).
int UpperBoundIndex(const double* ascending, int count, double value);

// Solves the m by m tridiagonal system in place, without pivoting: `lower[i]`
// is the coefficient in row i+1 of variable i, `diag` the diagonal, `upper[i]`
// the coefficient in row i of variable i+1. `rhs` receives the solution;
// `diag` and `upper` are overwritten. Nothing happens for m <= 0.
void SolveTridiagonal(int m, const double* lower, double* diag, double* upper, double* rhs);

} // namespace zrinterp

template <typename T>
class CProcUnidimInterpolation {
public:
    CProcUnidimInterpolation() = default;
    virtual ~CProcUnidimInterpolation() = default;
    CProcUnidimInterpolation(const CProcUnidimInterpolation&) = delete;
    CProcUnidimInterpolation& operator=(const CProcUnidimInterpolation&) = delete;

    // Frees every array the object owns; n becomes 0.
    virtual void Clear()
    {
        m_x.clear();
        m_x.shrink_to_fit();
        m_y.clear();
        m_y.shrink_to_fit();
        m_n = 0;
        m_hint = 0;
    }

    // 1 on success, 0 on failure (missing y or n <= 0). Copies the samples,
    // so the caller's arrays may be freed at once; a fit replaces whatever an
    // earlier fit left. `x` may be null for the base (no positions stored).
    virtual int Fit(const T* x, const T* y, int n)
    {
        if (y == nullptr || n <= 0)
            return FitSamples({}, {});
        return FitSamples(x != nullptr ? std::vector<T>(x, x + n) : std::vector<T>(), std::vector<T>(y, y + n));
    }

    // The same fit on samples handed over whole (no copy): `x` empty or as
    // long as `y`. Callers that collect the samples themselves use it so
    // that a line of 10^8 samples is not held twice.
    virtual int FitSamples(std::vector<T> x, std::vector<T> y)
    {
        if (y.empty() || (!x.empty() && x.size() != y.size()) || y.size() > static_cast<size_t>(kMaxCount))
            return 0;
        Clear();
        m_n = static_cast<int>(y.size());
        m_x = std::move(x);
        m_y = std::move(y);
        return 1;
    }

    static constexpr int kMaxCount = 0x7fffffff;

    // Hands the stored samples back (so a caller filling many columns can
    // reuse their memory) and leaves the object empty.
    void ReleaseSamples(std::vector<T>& x, std::vector<T>& y)
    {
        x = std::move(m_x);
        y = std::move(m_y);
        Clear();
    }

    // The smallest number of samples a fit accepts.
    virtual int MinimumCount() const { return 1; }

    int GetCount() const { return m_n; }
    bool HasPositions() const { return m_n > 0 && static_cast<int>(m_x.size()) == m_n; }

protected:
    // UpperBoundIndex over the x samples. Callers fill gaps walking forward,
    // so the interval of the previous call or the next one usually holds x:
    // both are tried before a bisection, which makes a forward walk linear.
    // (The remembered interval makes concurrent calls on one object unsafe.)
    int UpperIndex(T x) const
    {
        const int n = m_n;
        const T* a = m_x.data();
        const int h = m_hint;
        if (h > 0 && h < n && a[h - 1] <= x && x < a[h])
            return h;
        if (h >= 0 && h + 1 < n && a[h] <= x && x < a[h + 1]) {
            m_hint = h + 1;
            return h + 1;
        }
        m_hint = zrinterp::UpperBoundIndex(a, n, x);
        return m_hint;
    }

    std::vector<T> m_x;
    std::vector<T> m_y;
    int m_n = 0;
    mutable int m_hint = 0;
};

template <typename T>
class CProcNearestNeighborInterpolation : public CProcUnidimInterpolation<T> {
public:
    // The y of the sample nearest to x; a tie goes to the lower index (the
    // left neighbour). No range limit: outside the samples the end sample.
    // The null value without samples.
    virtual T Evaluate(T x) const
    {
        if (!this->HasPositions())
            return static_cast<T>(zrinterp::kNullValue);
        const int n = this->m_n;
        const int k = this->UpperIndex(x);
        if (k == 0)
            return this->m_y[0];
        if (k == n)
            return this->m_y[n - 1];
        const T left = x - this->m_x[k - 1];
        const T right = this->m_x[k] - x;
        // Only a strictly nearer sample beats an earlier one.
        return right < left ? this->m_y[k] : this->m_y[k - 1];
    }
};

template <typename T>
class CProcLinearInterpolation : public CProcUnidimInterpolation<T> {
public:
    // Straight line between the neighbouring samples; y[0] below the first
    // sample and y[n-1] from the last one on (no extrapolation). An interval
    // negligible against 1 gives its left sample. The null value without
    // samples.
    virtual T Evaluate(T x) const
    {
        if (!this->HasPositions())
            return static_cast<T>(zrinterp::kNullValue);
        const int n = this->m_n;
        const int k = this->UpperIndex(x);
        if (k == n)
            return this->m_y[n - 1];
        if (k == 0)
            return this->m_y[0];
        const T w = this->m_x[k] - this->m_x[k - 1];
        if (w + 1 == 1)
            return this->m_y[k - 1];
        return this->m_y[k - 1] + (this->m_y[k] - this->m_y[k - 1]) * (x - this->m_x[k - 1]) / w;
    }
};

template <typename T>
class CProcCubicSplineInterpolation : public CProcUnidimInterpolation<T> {
public:
    void Clear() override
    {
        m_b.reset();
        m_c.reset();
        m_d.reset();
        CProcUnidimInterpolation<T>::Clear();
    }

    int MinimumCount() const override { return 4; }

    // The not-a-knot spline: needs both arrays and at least 4 samples (a
    // failed fit leaves the object empty, so no earlier curve lingers).
    // Four samples give the one cubic through them.
    int Fit(const T* x, const T* y, int n) override
    {
        if (x == nullptr || y == nullptr || n <= 3)
            return FitSamples({}, {});
        return FitSamples(std::vector<T>(x, x + n), std::vector<T>(y, y + n));
    }

    int FitSamples(std::vector<T> x, std::vector<T> y) override
    {
        if (y.size() <= 3 || x.size() != y.size()) {
            Clear();
            return 0;
        }
        Clear();
        CProcUnidimInterpolation<T>::FitSamples(std::move(x), std::move(y));
        const int n = this->m_n;
        const size_t un = static_cast<size_t>(n);
        const T* xs = this->m_x.data();
        const T* ys = this->m_y.data();
        // Every entry is written before it is read: no zeroing of arrays
        // that may hold 10^8 values. The system's arrays live only here.
        m_b.reset(new T[un]);
        m_c.reset(new T[un]);
        m_d.reset(new T[un]);
        std::unique_ptr<T[]> hBuf(new T[un]), subBuf(new T[un]), diagBuf(new T[un]), supBuf(new T[un]);
        T* h = hBuf.get();
        T* sub = subBuf.get();
        T* diag = diagBuf.get();
        T* sup = supBuf.get();
        T* c = m_c.get();
        for (int i = 0; i + 1 < n; ++i)
            h[i] = xs[i + 1] - xs[i];
        // Unknowns c[1..n-2] (half the second derivative), row i for knot i+1.
        for (int i = 0; i <= n - 3; ++i) {
            diag[i] = 2 * (h[i] + h[i + 1]);
            if (i <= n - 4) {
                sup[i] = h[i + 1];
                sub[i] = h[i + 1];
            }
            c[i] = 3 * (ys[i + 2] - ys[i + 1]) / h[i + 1] - 3 * (ys[i + 1] - ys[i]) / h[i];
        }
        // Not-a-knot: the third derivative is continuous at x[1] and x[n-2].
        diag[0] += h[0] + h[0] * h[0] / h[1];
        diag[n - 3] += h[n - 2] + h[n - 2] * h[n - 2] / h[n - 3];
        sup[0] -= h[0] * h[0] / h[1];
        sub[n - 4] -= h[n - 2] * h[n - 2] / h[n - 3];
        zrinterp::SolveTridiagonal(n - 2, sub, diag, sup, c);
        for (int i = n - 2; i >= 1; --i)
            c[i] = c[i - 1];
        const T a = h[0] / h[1];
        c[0] = (1 + a) * c[1] - a * c[2];
        const T b = h[n - 2] / h[n - 3];
        c[n - 1] = (1 + b) * c[n - 2] - b * c[n - 3];
        for (int i = 0; i + 1 < n; ++i) {
            m_d[i] = (c[i + 1] - c[i]) / (3 * h[i]);
            m_b[i] = (ys[i + 1] - ys[i]) / h[i] - (2 * c[i] + c[i + 1]) * h[i] / 3;
        }
        m_b[n - 1] = 0;
        m_d[n - 1] = 0;
        return 1;
    }

    // The cubic of the interval holding x; below x[1] the first cubic and
    // from x[n-2] on the last one, so outside the samples the end cubics
    // continue. The null value without a fit.
    virtual T Evaluate(T x) const
    {
        const int n = this->m_n;
        if (n < 4 || !m_b)
            return static_cast<T>(zrinterp::kNullValue);
        // First k in [1, n-1) with x < x[k], else n-1.
        const int k = std::clamp(this->UpperIndex(x), 1, n - 1);
        const int i = k - 1;
        const T t = x - this->m_x[i];
        return this->m_y[i] + t * (m_b[i] + t * (m_c[i] + t * m_d[i]));
    }

private:
    std::unique_ptr<T[]> m_b, m_c, m_d;
};

template <typename T>
class CProcAkimaInterpolation : public CProcUnidimInterpolation<T> {
public:
    void Clear() override
    {
        for (std::vector<T>* a : {&m_b, &m_c, &m_d}) {
            a->clear();
            a->shrink_to_fit();
        }
        CProcUnidimInterpolation<T>::Clear();
    }

    int MinimumCount() const override { return 5; }

    // Akima's method: needs both arrays and at least 5 samples; fewer are
    // reported on the standard error stream and the object is left empty.
    int Fit(const T* x, const T* y, int n) override
    {
        if (x == nullptr || y == nullptr || n < 5)
            return FitSamples({}, {});
        return FitSamples(std::vector<T>(x, x + n), std::vector<T>(y, y + n));
    }

    int FitSamples(std::vector<T> x, std::vector<T> y) override
    {
        if (y.size() < 5 || x.size() != y.size()) {
            std::fputs("Need five or more data items for AkimaInterpolation\n", stderr);
            Clear();
            return 0;
        }
        Clear();
        CProcUnidimInterpolation<T>::FitSamples(std::move(x), std::move(y));
        const int n = this->m_n;
        const std::vector<T>& xs = this->m_x;
        const std::vector<T>& ys = this->m_y;
        const size_t un = static_cast<size_t>(n);
        m_b.assign(un - 1, T(0));
        m_c.assign(un - 1, T(0));
        m_d.assign(un - 1, T(0));
        // Chord slope i sits at m[i+2]; two extrapolated slopes at each end.
        std::vector<T> m(un + 3, T(0));
        std::vector<T> t(un, T(0));
        for (int i = 0; i + 1 < n; ++i)
            m[i + 2] = (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i]);
        m[0] = 3 * m[2] - 2 * m[3];
        m[1] = 2 * m[2] - m[3];
        m[n + 1] = 2 * m[n] - m[n - 1];
        m[n + 2] = 3 * m[n] - 2 * m[n - 1];
        for (int i = 0; i < n; ++i) {
            const T w1 = std::abs(m[i + 3] - m[i + 2]);
            const T w2 = std::abs(m[i + 1] - m[i]);
            if (w1 + w2 + 1 != 1) {
                t[i] = m[i + 1] + (m[i + 2] - m[i + 1]) * w2 / (w1 + w2);
                if (i < n - 1)
                    m_b[i] = t[i];
            } else {
                // Straight on both sides: keep each neighbour exactly.
                t[i] = m[i + 1];
                if (i < n - 1)
                    m_b[i] = m[i + 2];
            }
        }
        for (int i = 0; i + 1 < n; ++i) {
            const T s = m[i + 2];
            const T w = xs[i + 1] - xs[i];
            m_c[i] = (3 * s - 2 * m_b[i] - t[i + 1]) / w;
            m_d[i] = (m_b[i] + t[i + 1] - 2 * s) / (w * w);
        }
        return 1;
    }

    // y[0] up to x[0], y[n-1] from x[n-1] on (no extrapolation); the null
    // value without a fit.
    virtual T Evaluate(T x) const
    {
        const int n = this->m_n;
        if (n < 5 || m_b.size() + 1 != static_cast<size_t>(n))
            return static_cast<T>(zrinterp::kNullValue);
        if (x <= this->m_x[0])
            return this->m_y[0];
        if (x >= this->m_x[n - 1])
            return this->m_y[n - 1];
        const int k = this->UpperIndex(x) - 1;
        // Only a NaN position gets here with k out of the intervals.
        if (k < 0 || k > n - 2)
            return static_cast<T>(zrinterp::kNullValue);
        const T t = x - this->m_x[k];
        return this->m_y[k] + t * (m_b[k] + t * (m_c[k] + t * m_d[k]));
    }

private:
    std::vector<T> m_b, m_c, m_d;
};
