// MT tensor arithmetic: resistivity and phase against an independent
// computation, complex division and inversion corner cases, sensor matrices,
// the cross-spectra estimate against a synthetic field model, and rotation.
#include <gtest/gtest.h>

#include "libs/processing/em/MtTensor.h"

#include <array>
#include <cmath>
#include <complex>
#include <vector>

namespace mttensortest {

using C = std::complex<double>;
constexpr double kPiT = 3.141592653589793;

// The tolerance scales with the expected value but doesn't shrink below rel itself. With rel
// 1e-12, an expected 40 allows 4e-11, while an expected 0.05 or 0 is checked to an absolute 1e-12,
// so a zero phase doesn't demand exact equality.
void ExpectRel(double expected, double actual, double rel, const char* what)
{
    const double tol = rel * std::max(1.0, std::fabs(expected));
    EXPECT_NEAR(expected, actual, tol) << what;
}

// The tolerance is absolute and applies to each part on its own, so callers pick it to suit the
// size of the numbers they compare.
void ExpectComplexNear(C expected, C actual, double tol, const char* what)
{
    EXPECT_NEAR(expected.real(), actual.real(), tol) << what;
    EXPECT_NEAR(expected.imag(), actual.imag(), tol) << what;
}

TEST(MtTensor, ResistivityAndPhaseKnownValues)
{
    struct Case {
        double f, re, im, var;
        double rho, phase, rhoMax, rhoMin, phaseMax, phaseMin;
    };
    // Worked by hand. For 10+10i at 1 Hz, |Z|^2 is 200 and rho is 0.2 * 200 = 40. Row three has
    // both parts negative and must give about -126.87 degrees, which a plain atan(im / re) would
    // report as 53.13. In the last row a variance of 4 is a deviation of 2 on |Z| = 3, so the
    // bounds are 0.2 * 25 = 5 and 0.2 * 1 = 0.2, and the phase moves by atan(2 / 3) = 33.69
    // degrees.
    const Case cases[] = {
        {1.0, 10.0, 10.0, 0.0, 40.0, 45.0, 40.0, 40.0, 45.0, 45.0},
        {100.0, 3.0, 4.0, 0.0, 0.05, 53.13010235415598, 0.05, 0.05, 53.13010235415598, 53.13010235415598},
        {100.0, -3.0, -4.0, 0.0, 0.05, -126.86989764584402, 0.05, 0.05, -126.86989764584402, -126.86989764584402},
        {1.0, 3.0, 0.0, 4.0, 1.8, 0.0, 5.0, 0.2, 33.690067525979785, -33.690067525979785},
    };
    for (const Case& c : cases) {
        const EdiResistivityPhase r = ApparentResistivityPhase(c.f, C(c.re, c.im), c.var);
        ExpectRel(c.rho, r.rho, 1e-12, "rho");
        ExpectRel(c.phase, r.phase, 1e-12, "phase");
        ExpectRel(c.rhoMax, r.rhoMax, 1e-12, "rhoMax");
        ExpectRel(c.rhoMin, r.rhoMin, 1e-12, "rhoMin");
        ExpectRel(c.phaseMax, r.phaseMax, 1e-12, "phaseMax");
        ExpectRel(c.phaseMin, r.phaseMin, 1e-12, "phaseMin");
    }
}

// rho = 0.2 T |Z|^2, phi = atan2; the bounds move |Z| by the standard
// deviation along Z's own direction, so they are 0.2 T (|Z| +- s)^2 and
// phi +- atan(s / |Z|).
TEST(MtTensor, ResistivityAndPhaseMatchIndependentFormula)
{
    const double freqs[] = {1e-4, 0.0125, 1.0, 7.5, 320.0, 10000.0};
    // The values cover several quadrants and sizes from about 1e-6 to 1e4. With the smallest one
    // and a variance of 2.25, the deviation 1.5 far exceeds |Z|. The lower bound still comes from
    // the square of the difference, so it stays positive and lies close to the upper bound.
    const C zs[] = {C(1.5, 2.5), C(-0.03, 0.07), C(250.0, -80.0), C(-4e3, -9e3), C(1e-6, 2e-6)};
    const double vars[] = {0.0, 1e-4, 2.25};
    for (double f : freqs)
        for (C z : zs)
            for (double var : vars) {
                const EdiResistivityPhase r = ApparentResistivityPhase(f, z, var);
                const double t = 1.0 / f;
                const double a = std::abs(z);
                const double s = std::sqrt(var);
                ExpectRel(0.2 * t * a * a, r.rho, 1e-9, "rho");
                EXPECT_NEAR(std::atan2(z.imag(), z.real()) * 180.0 / kPiT, r.phase, 1e-9);
                ExpectRel(0.2 * t * (a + s) * (a + s), r.rhoMax, 1e-9, "rhoMax");
                ExpectRel(0.2 * t * (a - s) * (a - s), r.rhoMin, 1e-9, "rhoMin");
                // The phase bounds aren't wrapped back into -180 to 180. For -0.03+0.07i with a
                // variance of 2.25, the phase is about 113.2 and dphi about 87.1, so phaseMax is
                // expected near 200.3.
                const double dphi = std::atan2(s, a) * 180.0 / kPiT;
                EXPECT_NEAR(r.phase + dphi, r.phaseMax, 1e-9);
                EXPECT_NEAR(r.phase - dphi, r.phaseMin, 1e-9);
            }
}

TEST(MtTensor, ResistivityOfNonPositiveFrequencyIsMissing)
{
    // Resistivity needs a finite period 1 / f, so each of these inputs must give the missing
    // marker in rho and both its bounds. The phase depends on Z alone and must still come out,
    // here atan2(4, 3) = 53.13 degrees.
    const double bad[] = {0.0, -5.0, std::nan(""), INFINITY};
    for (double f : bad) {
        const EdiResistivityPhase r = ApparentResistivityPhase(f, C(3.0, 4.0), 1.0);
        EXPECT_EQ(EDI_MISSING_VALUE, r.rho) << f;
        EXPECT_EQ(EDI_MISSING_VALUE, r.rhoMax) << f;
        EXPECT_EQ(EDI_MISSING_VALUE, r.rhoMin) << f;
        EXPECT_NEAR(53.13010235415598, r.phase, 1e-12) << f;
    }
}

TEST(MtTensor, DivisionAndInverseCornerCases)
{
    // A zero divisor, or one with NaN in either part, must give NaN in both parts of the quotient.
    // An infinite part would fail here, so callers can detect a bad division by testing for NaN.
    const C divisors[] = {C(0.0, 0.0), C(std::nan(""), 1.0), C(1.0, std::nan(""))};
    for (C d : divisors) {
        const C q = EdiDivide(C(1.0, 2.0), d);
        EXPECT_TRUE(std::isnan(q.real()) && std::isnan(q.imag()));
    }
    // By hand: (1+2i)(3+4i) / 25 = -0.2+0.4i.
    ExpectComplexNear(C(1.0, 2.0) / C(3.0, -4.0), EdiDivide(C(1.0, 2.0), C(3.0, -4.0)), 1e-15, "div");
    // No overflow for parts near the top of the range.
    const C big = EdiDivide(C(1e300, 1e300), C(1e300, 1e300));
    ExpectComplexNear(C(1.0, 0.0), big, 1e-12, "big");
    // Squaring 3e300 directly would exceed the double range of about 1.8e308, so the magnitude has
    // to be scaled. The tolerance of 1e288 is a relative 2e-13.
    EXPECT_NEAR(5e300, EdiMagnitude(C(3e300, 4e300)), 1e288);

    // The second row is twice the first, so the determinant is 1 * 4 - 2 * 2 = 0. The inverse then
    // reports failure through its elements, which must all be NaN in both parts.
    EdiMatrix singular(2, 2);
    singular(0, 0) = 1.0;
    singular(0, 1) = 2.0;
    singular(1, 0) = 2.0;
    singular(1, 1) = 4.0;
    for (const C& v : EdiInverse2(singular).data)
        EXPECT_TRUE(std::isnan(v.real()) && std::isnan(v.imag()));

    // An invertible complex matrix with determinant (1+i)(-1+3i) - (2-i) * 0.5 = -5+2.5i.
    // Multiplying it by its inverse must give the identity, which checks the product and the
    // inverse together.
    EdiMatrix m(2, 2);
    m(0, 0) = C(1.0, 1.0);
    m(0, 1) = C(2.0, -1.0);
    m(1, 0) = C(0.5, 0.0);
    m(1, 1) = C(-1.0, 3.0);
    const EdiMatrix id = EdiMultiply(m, EdiInverse2(m));
    ExpectComplexNear(C(1.0), id(0, 0), 1e-14, "00");
    ExpectComplexNear(C(0.0), id(0, 1), 1e-14, "01");
    ExpectComplexNear(C(0.0), id(1, 0), 1e-14, "10");
    ExpectComplexNear(C(1.0), id(1, 1), 1e-14, "11");
}

TEST(MtTensor, CrossSpectralMatrixIsHermitianFromTriangles)
{
    // Lower triangle real parts, upper triangle imaginary parts.
    const std::vector<double> r = {1.0, 7.0, 8.0, //
                                   2.0, 4.0, 9.0, //
                                   3.0, 5.0, 6.0};
    const EdiMatrix s = CrossSpectralMatrix(r, 3);
    // Fatal on purpose: the element reads below need a matrix of the full size.
    ASSERT_EQ(3, s.rows);
    EXPECT_EQ(C(1.0, 0.0), s(0, 0));
    EXPECT_EQ(C(4.0, 0.0), s(1, 1));
    // The real part comes from the lower triangle, r[1][0] = 2, and the imaginary part from the
    // upper, r[0][1] = 7, entering with a minus sign above the diagonal. The mirrored element (1,
    // 0) is the conjugate 2+7i. Reversing this sign convention would conjugate every cross power.
    EXPECT_EQ(C(2.0, -7.0), s(0, 1));
    EXPECT_EQ(C(2.0, 7.0), s(1, 0));
    EXPECT_EQ(C(3.0, -8.0), s(0, 2));
    EXPECT_EQ(C(5.0, -9.0), s(1, 2));
    EXPECT_EQ(C(5.0, 9.0), s(2, 1));
    // Three channels need nine values. With two, the result is a matrix with no rows, which a
    // caller can test for before reading it.
    EXPECT_EQ(0, CrossSpectralMatrix({1.0, 2.0}, 3).rows); // too few values
}

TEST(MtTensor, SensorMatricesInvertEachOther)
{
    // The first two angles aren't always 90 degrees apart: -20 and 45 differ by 65, and 15 and 95
    // by 80. For those rows the matrix isn't a pure rotation, so passing its transpose off as the
    // inverse would fail.
    const double az[][3] = {{0, 90, 0}, {10, 100, 0}, {0, 90, 30}, {-20, 45, 5}, {15, 95, -12.5}};
    for (const auto& a : az) {
        const EdiRealMatrix2 m = SensorMatrix(a[0], a[1], a[2]);
        const EdiRealMatrix2 inv = InverseSensorMatrix(a[0], a[1], a[2]);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j) {
                const double p = m[i][0] * inv[0][j] + m[i][1] * inv[1][j];
                EXPECT_NEAR(i == j ? 1.0 : 0.0, p, 1e-14) << a[0] << " " << a[1] << " " << a[2];
            }
    }
    // Angles 0, 90 and 0 describe sensors already on the axes, so the matrix is the identity. The
    // small tolerance is there because the cosine of 90 degrees, computed from a rounded pi, isn't
    // exactly zero.
    const EdiRealMatrix2 id = SensorMatrix(0, 90, 0);
    EXPECT_NEAR(1.0, id[0][0], 1e-15);
    EXPECT_NEAR(0.0, id[0][1], 1e-15);
    EXPECT_NEAR(0.0, id[1][0], 1e-15);
    EXPECT_NEAR(1.0, id[1][1], 1e-15);
}

// Builds a slot for one frequency with two outputs by two inputs. Variances and noise powers
// aren't filled in, so tests using this slot check values alone. hasRotation decides how
// RotateTransferFunction works: true uses the stored angle in degrees, false uses the azimuths of
// the sensors passed to it.
EdiTransferFunction ImpedanceOf(const C z[2][2], double rotation, bool hasRotation)
{
    EdiTransferFunction slot;
    slot.SetUp("Z", "E", 1, 2);
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            slot.Value(0, k, j) = z[k][j];
    slot.rotation[0] = rotation;
    slot.hasRotation = hasRotation;
    return slot;
}

TEST(MtTensor, AngleRotationTurnsImpedanceAndTipper)
{
    EdiMeasurement hx, hy;
    hy.azimuth = 90.0;
    {
        // This antisymmetric tensor commutes with any rotation, so turning it by 30 degrees must
        // leave it as it was.
        const C z[2][2] = {{0.0, 1.0}, {-1.0, 0.0}};
        EdiTransferFunction slot = ImpedanceOf(z, 30.0, true);
        RotateTransferFunction(slot, hx, hy, {}, 0.0);
        ExpectComplexNear(C(0.0), slot.Value(0, 0, 0), 1e-15, "xx");
        ExpectComplexNear(C(1.0), slot.Value(0, 0, 1), 1e-15, "xy");
        ExpectComplexNear(C(-1.0), slot.Value(0, 1, 0), 1e-15, "yx");
        ExpectComplexNear(C(0.0), slot.Value(0, 1, 1), 1e-15, "yy");
        // After the turn the slot records the target angle, 0, and keeps hasRotation set, so the
        // stored angle still describes the values beside it.
        EXPECT_EQ(0.0, slot.rotation[0]);
        EXPECT_TRUE(slot.hasRotation);
    }
    {
        // A single nonzero element shows the direction of the turn. At 90 degrees R is {{0, -1},
        // {1, 0}}, and R Z R^T moves the 1 from xy to yx with its sign reversed. A turn the other
        // way would give the same result here, so the 37 degree case below is what settles the
        // direction.
        const C z[2][2] = {{0.0, 1.0}, {0.0, 0.0}};
        EdiTransferFunction slot = ImpedanceOf(z, 90.0, true);
        RotateTransferFunction(slot, hx, hy, {}, 0.0);
        ExpectComplexNear(C(0.0), slot.Value(0, 0, 0), 1e-15, "xx");
        ExpectComplexNear(C(0.0), slot.Value(0, 0, 1), 1e-15, "xy");
        ExpectComplexNear(C(-1.0), slot.Value(0, 1, 0), 1e-15, "yx");
        ExpectComplexNear(C(0.0), slot.Value(0, 1, 1), 1e-15, "yy");
    }
    // A general tensor: R Z R^T; a tipper: T R^T.
    const double r = 37.0;
    const double c = std::cos(r * kPiT / 180.0);
    const double s = std::sin(r * kPiT / 180.0);
    const double R[2][2] = {{c, -s}, {s, c}};
    const C z[2][2] = {{C(1.0, 2.0), C(3.0, -1.0)}, {C(-2.5, 0.5), C(0.25, 4.0)}};
    EdiTransferFunction slot = ImpedanceOf(z, r, true);
    RotateTransferFunction(slot, hx, hy, {}, 0.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            // A default std::complex is zero, so the sum can start from it directly.
            C expected;
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b)
                    expected += R[i][a] * z[a][b] * R[j][b];
            ExpectComplexNear(expected, slot.Value(0, i, j), 1e-14, "RZRt");
        }
    EdiTransferFunction tip;
    tip.SetUp("T", "H", 1, 1);
    tip.Value(0, 0, 0) = C(0.2, -0.1);
    tip.Value(0, 0, 1) = C(-0.3, 0.05);
    tip.rotation[0] = r;
    tip.hasRotation = true;
    // The rotation works in place, so the original components are saved before the call to build
    // the expected values from.
    const C t0 = tip.Value(0, 0, 0), t1 = tip.Value(0, 0, 1);
    // The tipper has one output, so just its two inputs turn: the row (t0, t1) is multiplied by
    // R^T and no matrix acts from the left.
    RotateTransferFunction(tip, hx, hy, {EdiMeasurement()}, 0.0);
    ExpectComplexNear(t0 * R[0][0] + t1 * R[0][1], tip.Value(0, 0, 0), 1e-15, "Tx");
    ExpectComplexNear(t0 * R[1][0] + t1 * R[1][1], tip.Value(0, 0, 1), 1e-15, "Ty");
}

TEST(MtTensor, SensorRotationWithOrthogonalNorthSensorsChangesNothing)
{
    EdiMeasurement hx, hy, ex, ey;
    hy.azimuth = 90.0;
    ey.azimuth = 90.0;
    const C z[2][2] = {{C(1.0, 2.0), C(3.0, -1.0)}, {C(-2.5, 0.5), C(0.25, 4.0)}};
    // Without a stored angle the sensor azimuths decide. Each pair lies at 0 and 90 degrees, so
    // both sensor matrices are the identity and the tensor must stay as it is.
    EdiTransferFunction slot = ImpedanceOf(z, 0.0, false);
    RotateTransferFunction(slot, hx, hy, {ex, ey}, 0.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            ExpectComplexNear(z[i][j], slot.Value(0, i, j), 1e-15, "unchanged");

    // Sensors laid out at 20 and 110 degrees: the same as an angle of 20.
    hx.azimuth = ex.azimuth = 20.0;
    hy.azimuth = ey.azimuth = 110.0;
    EdiTransferFunction bySensors = ImpedanceOf(z, 0.0, false);
    RotateTransferFunction(bySensors, hx, hy, {ex, ey}, 0.0);
    EdiTransferFunction byAngle = ImpedanceOf(z, 20.0, true);
    // Both magnetic measurements keep the same default azimuth, which as a real sensor pair would
    // span a single direction and couldn't be inverted. The result must therefore come from the
    // stored 20 degrees.
    RotateTransferFunction(byAngle, EdiMeasurement(), EdiMeasurement(), {}, 0.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            ExpectComplexNear(byAngle.Value(0, i, j), bySensors.Value(0, i, j), 1e-14, "sensors");
}

// Synthetic field: every channel is A h plus its own independent noise, with
// source power P: S = A P A^H + diag(noise).
EdiMatrix Spectra(const std::vector<std::array<C, 2>>& a, const C p[2][2], const std::vector<double>& noise)
{
    // Each row of a holds one channel's response to the two source components, and noise needs one
    // entry per row. Because p is Hermitian and the noise is real, S is Hermitian as well.
    const int n = static_cast<int>(a.size());
    EdiMatrix s(n, n);
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) {
            C v;
            for (int x = 0; x < 2; ++x)
                for (int y = 0; y < 2; ++y)
                    v += a[j][x] * p[x][y] * std::conj(a[k][y]);
            // Independent noise has no cross power with other channels, so it adds to a channel's
            // own power on the diagonal and nowhere else.
            if (j == k)
                v += noise[static_cast<std::size_t>(j)];
            s(j, k) = v;
        }
    return s;
}

// The source power must be Hermitian and invertible, since the estimate has to separate the two
// inputs. Its determinant is 4 * 2.5 - (0.36 + 0.09) = 9.55.
const C kP[2][2] = {{C(4.0, 0.0), C(0.6, 0.3)}, {C(0.6, -0.3), C(2.5, 0.0)}};
const C kZ[2][2] = {{C(0.3, -0.2), C(12.0, 9.0)}, {C(-8.0, -6.5), C(-0.4, 0.1)}};
const C kT[2] = {C(0.12, -0.05), C(-0.08, 0.2)};

TEST(MtTensor, LocalReferenceEstimateRecoversModelAndNoise)
{
    // Hx, Hy, Hz, Ex, Ey; noise only on the outputs.
    const std::vector<std::array<C, 2>> a = {
        {C(1.0), C(0.0)}, {C(0.0), C(1.0)}, {kT[0], kT[1]}, {kZ[0][0], kZ[0][1]}, {kZ[1][0], kZ[1][1]}};
    const std::vector<double> noise = {0.0, 0.0, 0.01, 0.5, 0.8};
    const EdiMatrix s = Spectra(a, kP, noise);
    // The order is ex, ey, hx, hy, hz, rx, ry. The two reference entries are both 0, so they name
    // no usable remote pair: a single channel used twice would make the cross powers singular. The
    // expected values are those of Hx and Hy serving as their own references.
    EdiChannelIndexes idx{3, 4, 0, 1, 2, 0, 0};
    EdiTransferFunction tipper, z;
    tipper.SetUp("T", "H", 2, 1);
    z.SetUp("Z", "E", 2, 2);
    const double avgt = 8.0;
    // Frequency index 1 of 2 is filled on purpose, so the check on frequency 0 can show that an
    // estimate writes to its own frequency and no other.
    ASSERT_TRUE(EstimateFromSpectra(s, avgt, 0.0, false, idx, &tipper, z, 1));
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j) {
            ExpectComplexNear(kZ[k][j], z.Value(1, k, j), 1e-12, "Z");
            EXPECT_EQ(0, z.Missing(1, k, j));
            EXPECT_EQ(1, z.Missing(0, k, j)); // other frequency untouched
        }
    ExpectComplexNear(kT[0], tipper.Value(1, 0, 0), 1e-12, "Tx");
    ExpectComplexNear(kT[1], tipper.Value(1, 0, 1), 1e-12, "Ty");
    // Residual power is the output noise over the averages; the variance
    // scales it by the diagonal of the inverse input power.
    const C det = kP[0][0] * kP[1][1] - kP[0][1] * kP[1][0];
    // With the determinant 9.55, inv00 is 2.5 / 9.55 = 0.2618 and inv11 is 4 / 9.55 = 0.4188. The
    // variance of Zxx is then 0.5 / 8 * 0.2618, about 0.01636.
    const double inv00 = (kP[1][1] / det).real();
    const double inv11 = (kP[0][0] / det).real();
    EXPECT_NEAR(0.01 / avgt * inv00, tipper.Variance(1, 0, 0), 1e-12);
    EXPECT_NEAR(0.01 / avgt * inv11, tipper.Variance(1, 0, 1), 1e-12);
    EXPECT_NEAR(0.5 / avgt * inv00, z.Variance(1, 0, 0), 1e-12);
    EXPECT_NEAR(0.5 / avgt * inv11, z.Variance(1, 0, 1), 1e-12);
    EXPECT_NEAR(0.8 / avgt * inv00, z.Variance(1, 1, 0), 1e-12);
    EXPECT_NEAR(0.8 / avgt * inv11, z.Variance(1, 1, 1), 1e-12);
    EXPECT_NEAR(0.5 / avgt, z.noisePower[z.OutCell(1, 0, 0)].real(), 1e-12);
    EXPECT_NEAR(0.01 / avgt, tipper.noisePower[tipper.OutCell(1, 0, 0)].real(), 1e-12);
    EXPECT_TRUE(z.fromSpectra);
    EXPECT_TRUE(tipper.fromSpectra);
}

TEST(MtTensor, RemoteReferenceRemovesLocalMagneticNoiseBias)
{
    // Hx, Hy (noisy), Hz, Ex, Ey, Rx, Ry: the remote pair sees the same
    // source through M with its own noise.
    const C m[2][2] = {{C(0.9, 0.1), C(0.2, 0.0)}, {C(-0.1, 0.0), C(1.1, -0.2)}};
    const std::vector<std::array<C, 2>> a = {{C(1.0), C(0.0)},
                                             {C(0.0), C(1.0)},
                                             {kT[0], kT[1]},
                                             {kZ[0][0], kZ[0][1]},
                                             {kZ[1][0], kZ[1][1]},
                                             {m[0][0], m[0][1]},
                                             {m[1][0], m[1][1]}};
    // Noise on Hx and Hy raises their own powers, so a local estimate would divide by P +
    // diag(0.4, 0.3) and come out biased. Against the remote pair, the output cross powers are Z P
    // M^H and the input ones P M^H. The noise terms drop out and the quotient is Z exactly,
    // provided M is invertible.
    const std::vector<double> noise = {0.4, 0.3, 0.01, 0.5, 0.8, 0.2, 0.25};
    const EdiMatrix s = Spectra(a, kP, noise);
    EdiChannelIndexes idx{3, 4, 0, 1, 2, 5, 6};
    EdiTransferFunction tipper, z;
    tipper.SetUp("T", "H", 1, 1);
    z.SetUp("Z", "E", 1, 2);
    ASSERT_TRUE(EstimateFromSpectra(s, 10.0, 0.0, false, idx, &tipper, z, 0));
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            ExpectComplexNear(kZ[k][j], z.Value(0, k, j), 1e-12, "Z");
    ExpectComplexNear(kT[0], tipper.Value(0, 0, 0), 1e-12, "Tx");
    ExpectComplexNear(kT[1], tipper.Value(0, 0, 1), 1e-12, "Ty");
    // The estimate must leave a given remote pair's indexes as they were.
    EXPECT_EQ(5, idx.rx);
    EXPECT_EQ(6, idx.ry);

    // Without the remote pair (six channels Hx, Hy, Ex, Ey, Rx, Ry and no
    // tipper slot) the impedance still comes from the references.
    const std::vector<std::array<C, 2>> b = {a[0], a[1], a[3], a[4], a[5], a[6]};
    const EdiMatrix s6 = Spectra(b, kP, {0.4, 0.3, 0.5, 0.8, 0.2, 0.25});
    EdiChannelIndexes idx6{2, 3, 0, 1, 0, 4, 5};
    EdiTransferFunction z6;
    z6.SetUp("Z", "E", 1, 2);
    ASSERT_TRUE(EstimateFromSpectra(s6, 10.0, 0.0, false, idx6, nullptr, z6, 0));
    for (int k = 0; k < 2; ++k)
        for (int j = 0; j < 2; ++j)
            ExpectComplexNear(kZ[k][j], z6.Value(0, k, j), 1e-12, "Z6");
}

TEST(MtTensor, EstimateRefusesChannelsOutsideTheMatrix)
{
    const std::vector<std::array<C, 2>> a = {{C(1.0), C(0.0)}, {C(0.0), C(1.0)}, {kZ[0][0], kZ[0][1]}};
    const EdiMatrix s = Spectra(a, kP, {0.0, 0.0, 0.1});
    // ey is 7 in a matrix of three channels. The call must refuse before writing, so the slot
    // keeps its missing flag.
    EdiChannelIndexes idx{2, 7, 0, 1, 0, 0, 1};
    EdiTransferFunction z;
    z.SetUp("Z", "E", 1, 2);
    EXPECT_FALSE(EstimateFromSpectra(s, 1.0, 0.0, false, idx, nullptr, z, 0));
    EXPECT_EQ(1, z.Missing(0, 0, 0));
    // Index 2 is within the matrix, which leaves frequency 5 of a one-frequency slot as the reason
    // for the next refusal.
    idx.ey = 2;
    EXPECT_FALSE(EstimateFromSpectra(s, 1.0, 0.0, false, idx, nullptr, z, 5)); // frequency outside
    EXPECT_FALSE(EstimateFromSpectra(EdiMatrix(), 1.0, 0.0, false, idx, nullptr, z, 0));
}

TEST(MtTensor, RotationOfSpectraResultsRecomputesVariances)
{
    const std::vector<std::array<C, 2>> a = {
        {C(1.0), C(0.0)}, {C(0.0), C(1.0)}, {kZ[0][0], kZ[0][1]}, {kZ[1][0], kZ[1][1]}};
    const EdiMatrix s = Spectra(a, kP, {0.0, 0.0, 0.5, 0.8});
    EdiChannelIndexes idx{2, 3, 0, 1, 0, 0, 1};
    EdiTransferFunction z;
    z.SetUp("Z", "E", 1, 2);
    // The angle of 25 degrees is handed to the estimate and kept in the slot, and the rotation
    // below takes it from there.
    ASSERT_TRUE(EstimateFromSpectra(s, 4.0, 25.0, true, idx, nullptr, z, 0));
    RotateTransferFunction(z, EdiMeasurement(), EdiMeasurement(), {}, 0.0);
    const double c = std::cos(25.0 * kPiT / 180.0);
    const double sn = std::sin(25.0 * kPiT / 180.0);
    const double R[2][2] = {{c, -sn}, {sn, c}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) {
            C expected;
            for (int x = 0; x < 2; ++x)
                for (int y = 0; y < 2; ++y)
                    expected += R[i][x] * kZ[x][y] * R[j][y];
            ExpectComplexNear(expected, z.Value(0, i, j), 1e-12, "rotated");
            // After a turn the variances can't be carried over element by element. They are
            // rebuilt as the noise power of output i times the inputPower diagonal of input j, so
            // both power matrices must be rotated along with the values.
            EXPECT_NEAR(z.noisePower[z.OutCell(0, i, i)].real() * z.inputPower[z.InCell(0, j, j)].real(),
                        z.Variance(0, i, j), 1e-15);
        }
    // The rotated noise power is R N R^T of the diagonal output noise.
    const double n0 = 0.5 / 4.0, n1 = 0.8 / 4.0;
    EXPECT_NEAR(c * c * n0 + sn * sn * n1, z.noisePower[z.OutCell(0, 0, 0)].real(), 1e-12);
    EXPECT_NEAR(c * sn * (n0 - n1), z.noisePower[z.OutCell(0, 0, 1)].real(), 1e-12);
}

TEST(MtTensor, ZeroAveragesGiveNonFiniteVariances)
{
    const std::vector<std::array<C, 2>> a = {
        {C(1.0), C(0.0)}, {C(0.0), C(1.0)}, {kZ[0][0], kZ[0][1]}, {kZ[1][0], kZ[1][1]}};
    const EdiMatrix s = Spectra(a, kP, {0.0, 0.0, 0.5, 0.8});
    EdiChannelIndexes idx{2, 3, 0, 1, 0, 0, 1};
    EdiTransferFunction z;
    z.SetUp("Z", "E", 1, 2);
    // The number of averages divides the noise power and has no part in the transfer function.
    // Zero averages therefore still return true with correct values, while the variance must be
    // non-finite rather than a plausible number.
    ASSERT_TRUE(EstimateFromSpectra(s, 0.0, 0.0, false, idx, nullptr, z, 0));
    EXPECT_FALSE(std::isfinite(z.Variance(0, 0, 1)));
    ExpectComplexNear(kZ[0][1], z.Value(0, 0, 1), 1e-12, "value still estimated");
}

} // namespace mttensortest
