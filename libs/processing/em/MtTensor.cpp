/*
 * Estimates transfer functions from a cross-spectral matrix and turns them into a common frame, on
 * top of a small dense complex matrix type. CrossSpectralMatrix builds the Hermitian matrix that
 * EstimateFromSpectra expects; the estimate cuts it into blocks of input, reference and output
 * channels and writes values, variances and two power matrices into the slots.
 * RotateTransferFunction later reads those power matrices back, so the variances can be rebuilt in
 * the new frame. Matrix helpers answer a shape mismatch with an empty 0 by 0 matrix, so callers
 * check sizes and channel positions before indexing a result. ApparentResistivityPhase stands
 * apart and works on a single element.
 */
#include "libs/processing/em/MtTensor.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kEdiPi = 3.141592653589793;
constexpr double kEdiDegToRad = 0.017453292519943295;
// Field units (mV/km per nT) to ohms: 4 pi 10^-4.
constexpr double kEdiFieldToOhm = 0.0012566370614359172;

EdiMatrix EdiIdentity(int n)
{
    // The constructor fills with zeros, so only the diagonal has to be written.
    EdiMatrix m(n, n);
    for (int i = 0; i < n; ++i)
        m(i, i) = 1.0;
    return m;
}

// Widens a real matrix to complex so that rotations can go through EdiMultiply with the complex
// data.
EdiMatrix EdiFromReal(const EdiRealMatrix2& r)
{
    EdiMatrix m(2, 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            m(i, j) = r[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    return m;
}

// Block diagonal of one 2x2 block per pair when `n` is even, [1] for one
// row, the identity otherwise.
EdiMatrix EdiOutputRotation(int n, const std::vector<EdiRealMatrix2>& pairs)
{
    if (n == 1)
        return EdiIdentity(1);
    // Odd sizes and a wrong number of blocks fall back to no output rotation. Callers rely on
    // this: they pass an empty block list when the outputs cannot be paired.
    if (n <= 0 || n % 2 != 0 || pairs.size() != static_cast<std::size_t>(n / 2))
        return EdiIdentity(n > 0 ? n : 0);
    EdiMatrix m(n, n);
    // Pair p covers rows and columns 2p and 2p + 1. With n = 4, the second block lands on rows and
    // columns 2 and 3, and everything between the blocks stays zero.
    for (int p = 0; p < n / 2; ++p) {
        const EdiRealMatrix2& b = pairs[static_cast<std::size_t>(p)];
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                m(2 * p + i, 2 * p + j) = b[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
    }
    return m;
}

bool EdiInRange(int index, int n)
{
    return index >= 0 && index < n;
}

} // namespace

double EdiMagnitude(EdiComplex z)
{
    return std::hypot(z.real(), z.imag());
}

EdiComplex EdiDivide(EdiComplex a, EdiComplex b)
{
    const double br = b.real();
    const double bi = b.imag();
    // Settled before the scaling below, which divides by the larger part of b; past this point
    // that part cannot be zero.
    if (std::isnan(br) || std::isnan(bi) || (br == 0.0 && bi == 0.0)) {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return {nan, nan};
    }
    // Scaled so that large divisors do not overflow the denominator.
    if (std::fabs(br) >= std::fabs(bi)) {
        const double r = bi / br;
        const double d = br + bi * r;
        return {(a.real() + a.imag() * r) / d, (a.imag() - a.real() * r) / d};
    }
    // The branch for a larger imaginary part. For 1 / (3 + 4i): r = 0.75, d = 3 · 0.75 + 4 = 6.25,
    // result 0.12 - 0.16i.
    const double r = br / bi;
    const double d = br * r + bi;
    return {(a.real() * r + a.imag()) / d, (a.imag() * r - a.real()) / d};
}

EdiResistivityPhase ApparentResistivityPhase(double frequency, EdiComplex z, double variance)
{
    EdiResistivityPhase out;
    const double re = z.real();
    const double im = z.imag();
    const bool usable = std::isfinite(frequency) && frequency > 0.0;
    // atan2 keeps the quadrant, so -1 - 1i gives -135 degrees, not 45. The phase and its bounds do
    // not depend on frequency and are therefore filled even when the frequency is unusable.
    out.phase = std::atan2(im, re) * 180.0 / kEdiPi;

    const EdiComplex zs(re * kEdiFieldToOhm, im * kEdiFieldToOhm);
    const double dz = std::sqrt(variance) * kEdiFieldToOhm;
    const double zsAbs = EdiMagnitude(zs);
    const double dphi = std::atan2(dz, zsAbs) * 180.0 / kEdiPi;
    out.phaseMax = out.phase + dphi;
    out.phaseMin = out.phase - dphi;

    if (!usable) {
        // Resistivity needs a positive frequency; the database gets its null.
        out.rho = out.rhoMax = out.rhoMin = EDI_MISSING_VALUE;
        return out;
    }
    out.rho = (im * im + re * re) / frequency / 5.0;
    // Angular frequency times μ0, the SI divisor that belongs to zs and dz in ohms. It gives the
    // same scale as the field-unit formula for rho, because (4π·10⁻⁴)² / (8π²·10⁻⁷) = 0.2.
    const double w = frequency * 6.283185307179586 * 4.0 * 3.141592653589793 * 1e-7;
    // c and s form the unit vector along z, so adding dz times it lengthens the impedance without
    // turning it.
    const double c = std::cos(out.phase * kEdiPi / 180.0);
    const double s = std::sin(out.phase * kEdiPi / 180.0);
    const EdiComplex plus(zs.real() + c * dz, zs.imag() + s * dz);
    const EdiComplex minus(zs.real() - c * dz, zs.imag() - s * dz);
    out.rhoMax = std::pow(EdiMagnitude(plus), 2.0) / w;
    out.rhoMin = std::pow(EdiMagnitude(minus), 2.0) / w;
    return out;
}

// Negative sizes become 0. The size of data is computed from the members rows and cols, so they
// must stay declared before data in the struct.
EdiMatrix::EdiMatrix(int r, int c)
    : rows(r > 0 ? r : 0)
    , cols(c > 0 ? c : 0)
    , data(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols))
{
}

EdiMatrix EdiMultiply(const EdiMatrix& a, const EdiMatrix& b)
{
    // Shapes that do not fit give an empty matrix, which the caller must not index.
    if (a.cols != b.rows)
        return EdiMatrix();
    EdiMatrix m(a.rows, b.cols);
    for (int i = 0; i < a.rows; ++i)
        for (int j = 0; j < b.cols; ++j) {
            EdiComplex sum;
            for (int k = 0; k < a.cols; ++k)
                sum += a(i, k) * b(k, j);
            m(i, j) = sum;
        }
    return m;
}

EdiMatrix EdiAdd(const EdiMatrix& a, const EdiMatrix& b)
{
    if (a.rows != b.rows || a.cols != b.cols)
        return EdiMatrix();
    EdiMatrix m(a.rows, a.cols);
    for (std::size_t i = 0; i < m.data.size(); ++i)
        m.data[i] = a.data[i] + b.data[i];
    return m;
}

EdiMatrix EdiSubtract(const EdiMatrix& a, const EdiMatrix& b)
{
    if (a.rows != b.rows || a.cols != b.cols)
        return EdiMatrix();
    EdiMatrix m(a.rows, a.cols);
    for (std::size_t i = 0; i < m.data.size(); ++i)
        m.data[i] = a.data[i] - b.data[i];
    return m;
}

EdiMatrix EdiScale(const EdiMatrix& a, EdiComplex factor)
{
    EdiMatrix m = a;
    for (EdiComplex& v : m.data)
        v *= factor;
    return m;
}

EdiMatrix EdiConjugateTranspose(const EdiMatrix& a)
{
    EdiMatrix m(a.cols, a.rows);
    for (int i = 0; i < a.rows; ++i)
        for (int j = 0; j < a.cols; ++j)
            m(j, i) = std::conj(a(i, j));
    return m;
}

EdiMatrix EdiTranspose(const EdiMatrix& a)
{
    EdiMatrix m(a.cols, a.rows);
    for (int i = 0; i < a.rows; ++i)
        for (int j = 0; j < a.cols; ++j)
            m(j, i) = a(i, j);
    return m;
}

EdiMatrix EdiInverse2(const EdiMatrix& a)
{
    if (a.rows != 2 || a.cols != 2)
        return EdiMatrix();
    const EdiComplex det = a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0);
    // Going through EdiDivide makes a zero determinant give not-a-number in both parts, which then
    // spreads to all four entries.
    const EdiComplex inv = EdiDivide(EdiComplex(1.0, 0.0), det);
    EdiMatrix m(2, 2);
    m(0, 0) = inv * a(1, 1);
    m(0, 1) = -inv * a(0, 1);
    m(1, 0) = -inv * a(1, 0);
    m(1, 1) = inv * a(0, 0);
    return m;
}

// Rows and columns come out in the order of the index lists, so the lists decide which channel
// sits where in the result. All indexes are checked first, and one outside s gives an empty
// matrix.
EdiMatrix EdiSubmatrix(const EdiMatrix& s, const std::vector<int>& rowIdx, const std::vector<int>& colIdx)
{
    for (int r : rowIdx)
        if (!EdiInRange(r, s.rows))
            return EdiMatrix();
    for (int c : colIdx)
        if (!EdiInRange(c, s.cols))
            return EdiMatrix();
    EdiMatrix m(static_cast<int>(rowIdx.size()), static_cast<int>(colIdx.size()));
    for (int i = 0; i < m.rows; ++i)
        for (int j = 0; j < m.cols; ++j)
            m(i, j) = s(rowIdx[static_cast<std::size_t>(i)], colIdx[static_cast<std::size_t>(j)]);
    return m;
}

EdiMatrix CrossSpectralMatrix(const std::vector<double>& real, int nchan)
{
    // Extra values beyond nchan² are ignored; too few give an empty matrix.
    if (nchan <= 0 || real.size() < static_cast<std::size_t>(nchan) * static_cast<std::size_t>(nchan))
        return EdiMatrix();
    auto r = [&](int j, int k) { return real[static_cast<std::size_t>(j) * static_cast<std::size_t>(nchan) + k]; };
    EdiMatrix s(nchan, nchan);
    for (int j = 0; j < nchan; ++j) {
        s(j, j) = EdiComplex(r(j, j), 0.0);
        for (int k = j + 1; k < nchan; ++k) {
            // For k > j the real part comes from below the diagonal and the imaginary part from
            // above it. The rows {4, 3}, {2, 9} give s(0,1) = 2 - 3i and s(1,0) = 2 + 3i. The sign
            // matters: swapping it would conjugate the estimated impedance.
            s(j, k) = EdiComplex(r(k, j), -r(j, k));
            s(k, j) = EdiComplex(r(k, j), r(j, k));
        }
    }
    return s;
}

// Each column is the unit vector of one sensor in the frame at ref, so the matrix takes sensor
// readings to frame components. For a1 = 0, a2 = 90, ref = 90 it is {0, 1}, {-1, 0}: the first
// frame axis is the second sensor, the second is minus the first sensor.
EdiRealMatrix2 SensorMatrix(double a1, double a2, double ref)
{
    const double t1 = (a1 - ref) * kEdiDegToRad;
    const double t2 = (a2 - ref) * kEdiDegToRad;
    return {{{std::cos(t1), std::cos(t2)}, {std::sin(t1), std::sin(t2)}}};
}

EdiRealMatrix2 InverseSensorMatrix(double a1, double a2, double ref)
{
    const double t1 = (a1 - ref) * kEdiDegToRad;
    const double t2 = (a2 - ref) * kEdiDegToRad;
    // The determinant of SensorMatrix; ref cancels out of it. It is the divisor of every entry, so
    // the two sensors must not be parallel.
    const double b = std::sin((a2 - a1) * kEdiDegToRad);
    return {{{std::sin(t2) / b, -std::cos(t2) / b}, {-std::sin(t1) / b, std::cos(t1) / b}}};
}

// Solves the reference-weighted least-squares problem: with the inputs as their own references it
// is the ordinary single-station estimate, with separate channels a remote-reference one. Every
// check comes before the first write, so a failure leaves idx and both slots as they were.
bool EstimateFromSpectra(const EdiMatrix& s, double avgt, double rotation, bool hasRotation,
                         EdiChannelIndexes& idx, EdiTransferFunction* tipper, EdiTransferFunction& impedance,
                         int f)
{
    const int nchan = s.rows;
    if (nchan <= 0 || s.cols != nchan || !impedance.IsSetUp() || impedance.outputCount != 2 || f < 0 ||
        f >= impedance.frequencyCount)
        return false;
    const bool tipperEstimated = tipper != nullptr && tipper->IsSetUp() && idx.ex != 0 && idx.ey != 0;
    // The store step loops over the slot's own outputCount, so the tipper must have exactly one
    // row to match the single Hz output.
    if (tipperEstimated && (tipper->outputCount != 1 || f >= tipper->frequencyCount))
        return false;

    // Changes go into a copy, which reaches the caller's idx only after all positions have passed.
    EdiChannelIndexes use = idx;
    if (nchan == 5 && idx.ex != 0 && idx.ey != 0) {
        use.rx = use.hx;
        use.ry = use.hy;
    }
    const std::vector<int> inputs = {use.hx, use.hy};
    const std::vector<int> refs = {use.rx, use.ry};
    const std::vector<int> outputs =
        tipperEstimated ? std::vector<int>{use.hz, use.ex, use.ey} : std::vector<int>{use.ex, use.ey};
    // EdiSubmatrix returns an empty matrix for a bad position, and the element reads further down
    // would then run outside its data; these loops rule that out.
    for (int i : inputs)
        if (!EdiInRange(i, nchan))
            return false;
    for (int i : refs)
        if (!EdiInRange(i, nchan))
            return false;
    for (int i : outputs)
        if (!EdiInRange(i, nchan))
            return false;
    idx = use;

    const int nout = static_cast<int>(outputs.size());
    // Cross-powers between references and inputs. The element (a, b) stands for channel a times
    // the conjugate of channel b, which fixes where the conjugate transposes below are needed.
    const EdiMatrix u = EdiSubmatrix(s, refs, inputs);
    const EdiMatrix h = EdiSubmatrix(s, refs, refs);
    const EdiMatrix fm = EdiSubmatrix(s, inputs, inputs);
    const EdiMatrix t = EdiSubmatrix(s, refs, outputs);
    const EdiMatrix o = EdiSubmatrix(s, inputs, outputs);
    const EdiMatrix g = EdiSubmatrix(s, outputs, outputs);

    const EdiMatrix ui = EdiInverse2(u);
    const EdiMatrix b = EdiMultiply(ui, t);
    // b solves u · b = t and holds the conjugate transpose of the transfer function, so c has one
    // row per output and one column per input.
    const EdiMatrix c = EdiConjugateTranspose(b);
    // The input side of the covariance, u⁻¹ h u⁻ᴴ. When the references are the inputs, u equals h
    // and this reduces to h⁻¹.
    const EdiMatrix v = EdiMultiply(EdiMultiply(ui, h), EdiInverse2(EdiConjugateTranspose(u)));
    const EdiMatrix bh = c;
    const EdiMatrix oh = EdiConjugateTranspose(o);
    // Power left in the outputs after subtracting what the inputs predict: g - c·o - oᴴ·b +
    // c·fm·b. Its diagonal is the residual power of each output, and the division by avgt turns it
    // into noise per average.
    EdiMatrix e = EdiAdd(EdiSubtract(EdiSubtract(g, EdiMultiply(bh, o)), EdiMultiply(oh, b)),
                         EdiMultiply(EdiMultiply(bh, fm), b));
    // Plain IEEE division: an averaging count of 0 gives infinite variances.
    for (EdiComplex& x : e.data)
        x = EdiComplex(x.real() / avgt, x.imag() / avgt);

    // Two entries per output, input 0 then input 1; each is the output's noise power times the
    // matching diagonal element of v.
    std::vector<double> var(static_cast<std::size_t>(nout) * 2);
    for (int k = 0; k < nout; ++k) {
        var[static_cast<std::size_t>(k) * 2] = e(k, k).real() * v(0, 0).real();
        var[static_cast<std::size_t>(k) * 2 + 1] = e(k, k).real() * v(1, 1).real();
    }

    // Copies the rows of one slot, starting at firstRow, out of the joint estimate. Of the noise
    // matrix only the block of the slot's own outputs is kept, so terms linking Hz with Ex and Ey
    // are dropped.
    auto store = [&](EdiTransferFunction& slot, int firstRow) {
        const int rows = slot.outputCount;
        for (int k = 0; k < rows; ++k)
            for (int j = 0; j < 2; ++j) {
                slot.Value(f, k, j) = c(firstRow + k, j);
                slot.Variance(f, k, j) = var[static_cast<std::size_t>(firstRow + k) * 2 + j];
                slot.Missing(f, k, j) = 0;
            }
        for (int r = 0; r < rows; ++r)
            for (int q = 0; q < rows; ++q)
                slot.noisePower[slot.OutCell(f, r, q)] = e(firstRow + r, firstRow + q);
        for (int r = 0; r < 2; ++r)
            for (int q = 0; q < 2; ++q)
                slot.inputPower[slot.InCell(f, r, q)] = v(r, q);
        // The angle is kept per frequency, but hasRotation and fromSpectra are single flags for
        // the whole slot, so the latest call decides them.
        slot.rotation[static_cast<std::size_t>(f)] = rotation;
        slot.hasRotation = hasRotation;
        slot.fromSpectra = true;
    };
    if (tipperEstimated) {
        // The outputs were listed as Hz, Ex, Ey, so the tipper is row 0 and the impedance starts
        // at row 1.
        store(*tipper, 0);
        store(impedance, 1);
    } else {
        store(impedance, 0);
    }
    return true;
}

// Builds the pair used as Z' = out · Z · in. The outputs are projected from sensors to frame,
// while the inputs need the inverse, because Z expects readings along the sensors and the frame's
// components must first be taken back to them.
EdiRotationPair BuildSensorRotation(const EdiMeasurement& in1, const EdiMeasurement& in2,
                                    const std::vector<EdiMeasurement>& outputs, int outputCount, double ref)
{
    EdiRotationPair pair;
    pair.in = EdiFromReal(InverseSensorMatrix(in1.azimuth, in2.azimuth, ref));
    std::vector<EdiRealMatrix2> blocks;
    // Output sensors only rotate when the records match the slot's rows.
    if (outputs.size() == static_cast<std::size_t>(outputCount) && outputCount % 2 == 0)
        for (std::size_t m = 0; m + 1 < outputs.size(); m += 2)
            blocks.push_back(SensorMatrix(outputs[m].azimuth, outputs[m + 1].azimuth, ref));
    pair.out = EdiOutputRotation(outputCount, blocks);
    return pair;
}

// Treats the present axes as two sensors at r and r + 90. With r equal to ref, both matrices are
// the identity up to rounding.
EdiRotationPair BuildAngleRotation(double r, int outputCount, double ref)
{
    EdiRotationPair pair;
    pair.in = EdiFromReal(InverseSensorMatrix(r, r + 90.0, ref));
    std::vector<EdiRealMatrix2> blocks;
    // Every output pair shares the same axes, so one block is repeated. A single output, such as
    // the tipper's, gets no block and keeps out = [1]; only its inputs turn.
    if (outputCount > 1 && outputCount % 2 == 0)
        blocks.assign(static_cast<std::size_t>(outputCount / 2), SensorMatrix(r, r + 90.0, ref));
    pair.out = EdiOutputRotation(outputCount, blocks);
    return pair;
}

void RotateTransferFunction(EdiTransferFunction& slot, const EdiMeasurement& in1, const EdiMeasurement& in2,
                            const std::vector<EdiMeasurement>& outputs, double ref)
{
    if (!slot.IsSetUp() || slot.inputCount != 2 || slot.outputCount <= 0)
        return;
    const int nout = slot.outputCount;
    for (int i = 0; i < slot.frequencyCount; ++i) {
        // A slot with known angles turns from its own angle at each frequency; otherwise the
        // sensor azimuths define the starting frame.
        const EdiRotationPair m = slot.hasRotation
            ? BuildAngleRotation(slot.rotation[static_cast<std::size_t>(i)], nout, ref)
            : BuildSensorRotation(in1, in2, outputs, nout, ref);
        EdiMatrix val(nout, 2);
        for (int k = 0; k < nout; ++k)
            for (int j = 0; j < 2; ++j)
                val(k, j) = slot.Value(i, k, j);
        val = EdiMultiply(EdiMultiply(m.out, val), m.in);
        for (int k = 0; k < nout; ++k)
            for (int j = 0; j < 2; ++j)
                slot.Value(i, k, j) = val(k, j);
        // Only these slots carry power matrices to rebuild variances from; in others the variances
        // stay unchanged.
        if (slot.fromSpectra) {
            EdiMatrix ip(2, 2);
            for (int r = 0; r < 2; ++r)
                for (int q = 0; q < 2; ++q)
                    ip(r, q) = slot.inputPower[slot.InCell(i, r, q)];
            // The covariance follows the values: Z · in changes the input side to inᵀ · V · in,
            // and out · Z changes the noise to out · N · outᵀ. The rotation matrices are real, so
            // a plain transpose serves as the conjugate one.
            ip = EdiMultiply(EdiMultiply(EdiTranspose(m.in), ip), m.in);
            EdiMatrix np(nout, nout);
            for (int r = 0; r < nout; ++r)
                for (int q = 0; q < nout; ++q)
                    np(r, q) = slot.noisePower[slot.OutCell(i, r, q)];
            np = EdiMultiply(EdiMultiply(m.out, np), EdiTranspose(m.out));
            for (int r = 0; r < 2; ++r)
                for (int q = 0; q < 2; ++q)
                    slot.inputPower[slot.InCell(i, r, q)] = ip(r, q);
            for (int r = 0; r < nout; ++r)
                for (int q = 0; q < nout; ++q)
                    slot.noisePower[slot.OutCell(i, r, q)] = np(r, q);
            // The same product as in EstimateFromSpectra, now with the rotated diagonals. Both
            // matrices must be rotated in full first, since their off-diagonal terms feed these
            // diagonals.
            for (int k = 0; k < nout; ++k)
                for (int j = 0; j < 2; ++j)
                    slot.Variance(i, k, j) = np(k, k).real() * ip(j, j).real();
        }
        // Records the new frame, so that a later call turns from ref instead of applying the
        // sensor azimuths again.
        slot.rotation[static_cast<std::size_t>(i)] = ref;
    }
    // Set only after the loop: the flag selects the matrix builder above, and raising it earlier
    // would make the remaining frequencies use their stored angle in place of the sensor azimuths.
    slot.hasRotation = true;
}
