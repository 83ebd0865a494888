#include "libs/processing/em/MtModel.h"

#include "libs/processing/NullValue.h"

#include <Eigen/Cholesky>
#include <Eigen/Core>

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace zr::proc::em {

namespace {

constexpr double kMtDegPerRad = 180.0 / std::numbers::pi;
constexpr double kMtLn10 = 2.302585092994046;
// Z_field = Z_SI · kMtSiToField: (mV/km)/nT from ohm.
constexpr double kMtSiToField = 1e-3 / kMu0;
// log10 ρ the inversion keeps to: far beyond any rock, short of overflow.
constexpr double kMtLogRhoMin = -4.0, kMtLogRhoMax = 8.0;

void MtSetError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Surface impedance (SI) of layers with √ρ in `sqrtRho` (n of them) and
// thicknesses `thick` (n-1) at angular frequency `omega`. With the
// e^{+iωt} convention the intrinsic impedance of a layer is ζ = s√ρ (1+i) and
// its propagation constant γ = (s/√ρ)(1+i), s = √(ωμ0/2). Wait's step
// Z_j = ζ (Z_{j+1} + ζ tanh γh)/(ζ + Z_{j+1} tanh γh) is written with
// e = exp(−2γh) (|e| ≤ 1) as ζ (Z(1+e) + ζ(1−e))/(ζ(1+e) + Z(1−e)), which
// neither overflows for thick layers nor loses thin ones; real arithmetic
// throughout because the library complex division is slow.
std::complex<double> MtRecursionImpedance(const double* sqrtRho, const double* thick, int n, double omega)
{
    const double s = std::sqrt(omega * kMu0 * 0.5);
    double zr = s * sqrtRho[n - 1];
    double zi = zr;
    for (int j = n - 2; j >= 0; --j) {
        const double c = s * sqrtRho[j];
        const double x = 2.0 * s / sqrtRho[j] * thick[j];
        double er = 0.0, ei = 0.0;
        if (x < 80.0) {
            const double m = std::exp(-x);
            er = m * std::cos(x);
            ei = -m * std::sin(x);
        }
        const double ar = 1.0 + er, ai = ei;  // 1 + e
        const double br = 1.0 - er, bi = -ei; // 1 − e
        // ζ = c(1+i): ζ·w = c(wr − wi) + i c(wr + wi).
        const double nr = zr * ar - zi * ai + c * (br - bi);
        const double ni = zr * ai + zi * ar + c * (br + bi);
        const double dr = c * (ar - ai) + zr * br - zi * bi;
        const double di = c * (ar + ai) + zr * bi + zi * br;
        const double inv = 1.0 / (dr * dr + di * di);
        const double qr = (nr * dr + ni * di) * inv;
        const double qi = (ni * dr - nr * di) * inv;
        zr = c * (qr - qi);
        zi = c * (qr + qi);
    }
    return {zr, zi};
}

bool MtModelUsable(const LayeredModel& model)
{
    const std::size_t n = model.resistivity.size();
    if (n == 0 || model.thickness.size() != n - 1)
        return false;
    for (double r : model.resistivity)
        if (!std::isfinite(r) || r <= 0.0)
            return false;
    for (double t : model.thickness)
        if (!std::isfinite(t) || t < 0.0)
            return false;
    return true;
}

bool MtUsableValue(double v)
{
    return !IsNullValue(v);
}

// One datum of the inversion: which frequency, whether it is log10 ρa (else
// the phase in degrees), its value and its standard error.
struct MtDatum {
    int frequency = 0;
    bool isRho = true;
    double value = 0.0;
    double sigma = 1.0;
};

// Scratch and fixed data of one inversion.
struct MtOccamWork {
    std::vector<double> omega;   // per frequency
    std::vector<MtDatum> data;
    std::vector<double> thick;   // n-1
    std::vector<double> sqrtRho; // n
    std::vector<std::complex<double>> z;
    int n = 0;

    // Predicted data of log10 ρ `m` into `pred` (sized as data).
    void Predict(const Eigen::VectorXd& m, Eigen::VectorXd& pred)
    {
        for (int j = 0; j < n; ++j)
            sqrtRho[static_cast<std::size_t>(j)] = std::pow(10.0, 0.5 * m[j]);
        for (std::size_t f = 0; f < omega.size(); ++f)
            z[f] = {std::numeric_limits<double>::quiet_NaN(), 0.0};
        for (std::size_t i = 0; i < data.size(); ++i) {
            const auto f = static_cast<std::size_t>(data[i].frequency);
            if (std::isnan(z[f].real()))
                z[f] = MtRecursionImpedance(sqrtRho.data(), thick.data(), n, omega[f]);
            const std::complex<double> zz = z[f];
            if (data[i].isRho)
                pred[static_cast<Eigen::Index>(i)] = std::log10(std::norm(zz) / (omega[f] * kMu0));
            else
                pred[static_cast<Eigen::Index>(i)] = std::atan2(zz.imag(), zz.real()) * kMtDegPerRad;
        }
    }
};

double MtRms(const Eigen::VectorXd& residualWeighted)
{
    const auto count = residualWeighted.size();
    return count > 0 ? std::sqrt(residualWeighted.squaredNorm() / static_cast<double>(count)) : 0.0;
}

} // namespace

std::complex<double> MtImpedance1D(const LayeredModel& model, double frequency)
{
    if (!MtModelUsable(model) || !std::isfinite(frequency) || frequency <= 0.0)
        return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
    const int n = static_cast<int>(model.resistivity.size());
    std::vector<double> sqrtRho(model.resistivity.size());
    for (std::size_t j = 0; j < sqrtRho.size(); ++j)
        sqrtRho[j] = std::sqrt(model.resistivity[j]);
    return MtRecursionImpedance(sqrtRho.data(), model.thickness.data(), n, 2.0 * std::numbers::pi * frequency);
}

bool MtForward1D(const LayeredModel& model, std::span<const double> frequencies, std::span<double> rhoa,
                 std::span<double> phaseDeg)
{
    if (!MtModelUsable(model) || rhoa.size() != frequencies.size() || phaseDeg.size() != frequencies.size())
        return false;
    for (double f : frequencies)
        if (!std::isfinite(f) || f <= 0.0)
            return false;
    const int n = static_cast<int>(model.resistivity.size());
    std::vector<double> sqrtRho(model.resistivity.size());
    for (std::size_t j = 0; j < sqrtRho.size(); ++j)
        sqrtRho[j] = std::sqrt(model.resistivity[j]);
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        const double omega = 2.0 * std::numbers::pi * frequencies[i];
        const std::complex<double> z = MtRecursionImpedance(sqrtRho.data(), model.thickness.data(), n, omega);
        rhoa[i] = std::norm(z) / (omega * kMu0);
        phaseDeg[i] = std::atan2(z.imag(), z.real()) * kMtDegPerRad;
    }
    return true;
}

std::complex<double> ImpedanceFromRhoPhase(double frequency, double rhoa, double phaseDeg)
{
    // ρa = 0.2 T |Z_field|² = |Z_field|²/(5 f).
    const double magnitude = std::sqrt(rhoa * 5.0 * frequency);
    return std::polar(magnitude, phaseDeg / kMtDegPerRad);
}

void RhoPhaseFromImpedance(double frequency, std::complex<double> zField, double& rhoa, double& phaseDeg)
{
    rhoa = std::norm(zField) / (5.0 * frequency);
    phaseDeg = std::atan2(zField.imag(), zField.real()) * kMtDegPerRad;
}

void RhoPhaseErrorsFromVariance(std::complex<double> zField, double variance, double& rhoaRelative,
                                double& phaseDeg)
{
    const double magnitude = std::abs(zField);
    if (!MtUsableValue(variance) || variance < 0.0 || !std::isfinite(magnitude) || magnitude <= 0.0) {
        rhoaRelative = phaseDeg = kNullValue;
        return;
    }
    const double delta = std::sqrt(variance) / magnitude;
    rhoaRelative = 2.0 * delta;
    phaseDeg = std::atan(delta) * kMtDegPerRad;
}

std::array<std::complex<double>, 4> RotateImpedance(const std::array<std::complex<double>, 4>& z, double thetaDeg)
{
    // Axes turned clockwise (x north, y east) by θ: R = [[c, s], [−s, c]].
    const double t = thetaDeg / kMtDegPerRad;
    const double c = std::cos(t), s = std::sin(t);
    const std::complex<double> xx = z[0], xy = z[1], yx = z[2], yy = z[3];
    // R Z
    const std::complex<double> a00 = c * xx + s * yx, a01 = c * xy + s * yy;
    const std::complex<double> a10 = -s * xx + c * yx, a11 = -s * xy + c * yy;
    // (R Z) Rᵀ, Rᵀ = [[c, −s], [s, c]]
    return {a00 * c + a01 * s, -a00 * s + a01 * c, a10 * c + a11 * s, -a10 * s + a11 * c};
}

std::vector<BostickPoint> NiblettBostick(std::span<const double> frequencies, std::span<const double> rhoa,
                                         std::span<const double> phaseDeg)
{
    std::vector<BostickPoint> out;
    const std::size_t count = std::min({frequencies.size(), rhoa.size(), phaseDeg.size()});
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double f = frequencies[i], r = rhoa[i];
        double p = phaseDeg[i];
        if (!MtUsableValue(f) || !MtUsableValue(r) || !MtUsableValue(p) || f <= 0.0 || r <= 0.0)
            continue;
        // The yx element's phase lies in the third quadrant.
        if (p < 0.0)
            p += 180.0;
        const double phi = p / kMtDegPerRad;
        if (!(phi > 0.0 && phi < 0.5 * std::numbers::pi))
            continue;
        BostickPoint point;
        point.depth = std::sqrt(r / (f * 2.0 * std::numbers::pi * kMu0));
        point.resistivity = r * (std::numbers::pi / (2.0 * phi) - 1.0);
        out.push_back(point);
    }
    // Shallow first: the order a resistivity–depth curve is drawn in.
    std::stable_sort(out.begin(), out.end(),
                     [](const BostickPoint& a, const BostickPoint& b) { return a.depth < b.depth; });
    return out;
}

bool OccamInvert1D(std::span<const double> frequencies, std::span<const double> rhoa,
                   std::span<const double> phaseDeg, std::span<const double> rhoaErr,
                   std::span<const double> phaseErr, const OccamOptions& options, OccamResult& out,
                   QString* error, const ProcessingFeedback& feedback)
{
    const std::size_t nf = frequencies.size();
    if (rhoa.size() != nf || phaseDeg.size() != nf || (!rhoaErr.empty() && rhoaErr.size() != nf)
        || (!phaseErr.empty() && phaseErr.size() != nf)) {
        MtSetError(error, QCoreApplication::translate("MtModel", "The arrays differ in length from the frequencies."));
        return false;
    }
    if (options.layers < 2 || options.layers > 1000 || !std::isfinite(options.firstDepth)
        || !std::isfinite(options.lastDepth) || options.firstDepth <= 0.0 || options.lastDepth <= options.firstDepth
        || !(options.targetMisfit > 0.0) || !(options.errorPercent > 0.0) || !std::isfinite(options.errorPercent)
        || options.maxIterations < 0 || !(options.startResistivity > 0.0)
        || !std::isfinite(options.startResistivity)) {
        MtSetError(error, QCoreApplication::translate("MtModel", "The inversion settings are invalid."));
        return false;
    }
    // Null frequencies (an array wider than the sounding) hold no sample; the
    // others must run one way, high to low as sounding files list them or
    // low to high.
    auto frequencyUsable = [&](std::size_t i) { return MtUsableValue(frequencies[i]) && frequencies[i] > 0.0; };
    {
        int direction = 0;
        double last = 0.0;
        bool any = false;
        for (std::size_t i = 0; i < nf; ++i) {
            if (!frequencyUsable(i))
                continue;
            if (any) {
                const int step = frequencies[i] > last ? 1 : frequencies[i] < last ? -1 : 0;
                if (step == 0 || (direction != 0 && step != direction)) {
                    MtSetError(error, QCoreApplication::translate(
                                          "MtModel", "The frequencies are neither increasing nor decreasing."));
                    return false;
                }
                direction = step;
            }
            last = frequencies[i];
            any = true;
        }
    }

    MtOccamWork work;
    const int n = options.layers;
    work.n = n;
    work.omega.resize(nf);
    work.z.resize(nf);
    for (std::size_t i = 0; i < nf; ++i)
        work.omega[i] = frequencyUsable(i) ? 2.0 * std::numbers::pi * frequencies[i] : 0.0;
    const double defaultRel = options.errorPercent / 100.0;
    for (std::size_t i = 0; i < nf; ++i) {
        if (!frequencyUsable(i))
            continue;
        const double r = rhoa[i];
        if (MtUsableValue(r) && r > 0.0) {
            double rel = defaultRel;
            if (!rhoaErr.empty() && MtUsableValue(rhoaErr[i]) && rhoaErr[i] > 0.0)
                rel = rhoaErr[i];
            work.data.push_back({static_cast<int>(i), true, std::log10(r), rel / kMtLn10});
        }
        double p = phaseDeg[i];
        if (MtUsableValue(p) && std::abs(p) <= 180.0) {
            // The yx element's phase lies in the third quadrant.
            if (p < 0.0)
                p += 180.0;
            // A relative error ε of ρa is ε/2 of |Z|, which is ε/2 radians of phase.
            double sigma = 0.5 * defaultRel * kMtDegPerRad;
            if (!phaseErr.empty() && MtUsableValue(phaseErr[i]) && phaseErr[i] > 0.0)
                sigma = phaseErr[i];
            work.data.push_back({static_cast<int>(i), false, p, sigma});
        }
    }
    if (work.data.empty()) {
        MtSetError(error, QCoreApplication::translate("MtModel", "There is no valid sample."));
        return false;
    }

    // Interfaces at log-spaced depths firstDepth..lastDepth; the first layer
    // reaches from the surface to firstDepth.
    work.thick.resize(static_cast<std::size_t>(n - 1));
    double previous = 0.0;
    for (int k = 0; k < n - 1; ++k) {
        const double depth = n == 2 ? options.firstDepth
                                    : options.firstDepth
                                          * std::pow(options.lastDepth / options.firstDepth,
                                                     static_cast<double>(k) / static_cast<double>(n - 2));
        work.thick[static_cast<std::size_t>(k)] = depth - previous;
        previous = depth;
    }
    work.sqrtRho.resize(static_cast<std::size_t>(n));

    const auto nd = static_cast<Eigen::Index>(work.data.size());
    Eigen::VectorXd obs(nd), weight(nd);
    for (Eigen::Index i = 0; i < nd; ++i) {
        obs[i] = work.data[static_cast<std::size_t>(i)].value;
        weight[i] = 1.0 / work.data[static_cast<std::size_t>(i)].sigma;
    }
    // RᵀR of the first differences: tridiagonal 1, 2, ..., 2, 1 with −1 beside.
    Eigen::MatrixXd rtr = Eigen::MatrixXd::Zero(n, n);
    for (int j = 0; j + 1 < n; ++j) {
        rtr(j, j) += 1.0;
        rtr(j + 1, j + 1) += 1.0;
        rtr(j, j + 1) -= 1.0;
        rtr(j + 1, j) -= 1.0;
    }

    Eigen::VectorXd m = Eigen::VectorXd::Constant(n, std::log10(options.startResistivity));
    Eigen::VectorXd pred(nd), predTrial(nd), predStep(nd);
    work.Predict(m, pred);
    double misfit = MtRms((obs - pred).cwiseProduct(weight));

    Eigen::MatrixXd jw(nd, n), jtj(n, n), a(n, n);
    Eigen::VectorXd rhs(n), trial(n), best(n);
    Eigen::LDLT<Eigen::MatrixXd> solver(n);
    constexpr double kStep = 1e-3;

    // The model for Lagrange multiplier 10^logMu and its RMS misfit.
    auto evaluate = [&](double logMu, Eigen::VectorXd& model) {
        a = jtj + std::pow(10.0, logMu) * rtr;
        solver.compute(a);
        model = solver.solve(rhs);
        for (int j = 0; j < n; ++j)
            model[j] = std::isfinite(model[j]) ? std::clamp(model[j], kMtLogRhoMin, kMtLogRhoMax) : m[j];
        work.Predict(model, predTrial);
        const double rms = MtRms((obs - predTrial).cwiseProduct(weight));
        return std::isfinite(rms) ? rms : std::numeric_limits<double>::infinity();
    };

    // Σ (m_{j+1} − m_j)², the first-difference roughness.
    auto roughness = [n](const Eigen::VectorXd& model) {
        double sum = 0.0;
        for (int j = 0; j + 1 < n; ++j)
            sum += (model[j + 1] - model[j]) * (model[j + 1] - model[j]);
        return sum;
    };
    const double target = options.targetMisfit;
    int iterations = 0;
    for (; iterations < options.maxIterations; ++iterations) {
        if (feedback.Cancelled()) {
            MtSetError(error, QCoreApplication::translate("MtModel", "Cancelled."));
            return false;
        }
        // Jacobian by forward differences, weighted.
        for (int j = 0; j < n; ++j) {
            const double keep = m[j];
            m[j] = keep + kStep;
            work.Predict(m, predStep);
            m[j] = keep;
            jw.col(j) = (predStep - pred).cwiseProduct(weight) / kStep;
        }
        jtj.noalias() = jw.transpose() * jw;
        // Linearised data d − F(m) + J m, weighted.
        const Eigen::VectorXd dhat = (obs - pred).cwiseProduct(weight) + jw * m;
        rhs.noalias() = jw.transpose() * dhat;

        // Coarse sweep of log10 μ, then a refinement: the largest μ that
        // reaches the target (smoothest model), else the smallest misfit.
        constexpr double kLogMuLow = -6.0; // up to 10^10
        constexpr int kSweep = 17;
        double sweepMisfit[kSweep];
        for (int k = 0; k < kSweep; ++k)
            sweepMisfit[k] = evaluate(kLogMuLow + k, trial);
        int largestFeasible = -1, smallest = 0;
        for (int k = 0; k < kSweep; ++k) {
            if (sweepMisfit[k] <= target)
                largestFeasible = k;
            if (sweepMisfit[k] < sweepMisfit[smallest])
                smallest = k;
        }
        double chosenLogMu = 0.0;
        double chosenMisfit = 0.0;
        if (largestFeasible >= 0) {
            double lo = kLogMuLow + largestFeasible; // feasible
            double loMisfit = sweepMisfit[largestFeasible];
            if (largestFeasible + 1 < kSweep) {
                double hi = lo + 1.0;
                for (int step = 0; step < 8; ++step) {
                    const double mid = 0.5 * (lo + hi);
                    const double value = evaluate(mid, trial);
                    if (value <= target) {
                        lo = mid;
                        loMisfit = value;
                    } else {
                        hi = mid;
                    }
                }
            }
            chosenLogMu = lo;
            chosenMisfit = loMisfit;
        } else {
            // Golden section on the bracket around the sweep's minimum.
            double lo = kLogMuLow + std::max(smallest - 1, 0);
            double hi = kLogMuLow + std::min(smallest + 1, kSweep - 1);
            constexpr double kGolden = 0.6180339887498949;
            double x1 = hi - kGolden * (hi - lo), x2 = lo + kGolden * (hi - lo);
            double f1 = evaluate(x1, trial), f2 = evaluate(x2, trial);
            for (int step = 0; step < 10; ++step) {
                if (f1 < f2) {
                    hi = x2;
                    x2 = x1;
                    f2 = f1;
                    x1 = hi - kGolden * (hi - lo);
                    f1 = evaluate(x1, trial);
                } else {
                    lo = x1;
                    x1 = x2;
                    f1 = f2;
                    x2 = lo + kGolden * (hi - lo);
                    f2 = evaluate(x2, trial);
                }
            }
            chosenLogMu = f1 < f2 ? x1 : x2;
            chosenMisfit = std::min(f1, f2);
            if (sweepMisfit[smallest] < chosenMisfit) {
                chosenLogMu = kLogMuLow + smallest;
                chosenMisfit = sweepMisfit[smallest];
            }
        }
        chosenMisfit = evaluate(chosenLogMu, best);
        Eigen::VectorXd bestPred = predTrial;

        // A step that makes the fit worse while the target is not reached
        // is shortened towards the present model.
        if (chosenMisfit > misfit && misfit > target) {
            bool improved = false;
            for (int cut = 1; cut <= 5 && !improved; ++cut) {
                trial = m + std::ldexp(1.0, -cut) * (best - m);
                work.Predict(trial, predTrial);
                const double value = MtRms((obs - predTrial).cwiseProduct(weight));
                if (value < misfit) {
                    best = trial;
                    bestPred = predTrial;
                    chosenMisfit = value;
                    improved = true;
                }
            }
            if (!improved)
                break; // no step improves the fit: the smallest misfit is reached
        }

        // A model that fits is never traded for one that does not.
        if (misfit <= target && chosenMisfit > target)
            break;
        const double change = (best - m).cwiseAbs().maxCoeff();
        const double previousMisfit = misfit;
        const double previousRoughness = roughness(m);
        m = best;
        pred = bestPred;
        misfit = chosenMisfit;
        feedback.Progress(static_cast<double>(iterations + 1) / static_cast<double>(options.maxIterations));
        // At the target the smoothest model is sought until it stops changing.
        const double nowRoughness = roughness(m);
        if (misfit <= target
            && (change < 1e-2
                || (previousMisfit <= target
                    && std::abs(previousRoughness - nowRoughness) <= 1e-2 * previousRoughness + 1e-9))) {
            ++iterations;
            break;
        }
        if (misfit > target && previousMisfit - misfit < 1e-3 * previousMisfit) {
            ++iterations;
            break;
        }
    }

    out.model.resistivity.resize(static_cast<std::size_t>(n));
    for (int j = 0; j < n; ++j)
        out.model.resistivity[static_cast<std::size_t>(j)] = std::pow(10.0, m[j]);
    out.model.thickness = work.thick;
    out.rhoaFit.assign(nf, kNullValue);
    out.phaseFit.assign(nf, kNullValue);
    for (std::size_t i = 0; i < nf; ++i) {
        if (!frequencyUsable(i))
            continue;
        const std::complex<double> z = MtImpedance1D(out.model, frequencies[i]);
        out.rhoaFit[i] = std::norm(z) / (work.omega[i] * kMu0);
        out.phaseFit[i] = std::atan2(z.imag(), z.real()) * kMtDegPerRad;
    }
    out.misfit = misfit;
    out.iterations = iterations;
    out.converged = misfit <= target;
    return true;
}

} // namespace zr::proc::em
