/*
 * Reads a table of spherical harmonic coefficients and evaluates the magnetic field they describe.
 * Parse turns the text into one coefficient block per epoch plus one block of yearly changes,
 * CoefficientsAt blends or extrapolates those blocks to a date, and SynthesizeField sums the
 * series for a place and height. Parse and SynthesizeField must agree on the order of coefficients
 * within a block: g 1 0, g 1 1, h 1 1, g 2 0 and so on. The Legendre factors are shared by all
 * evaluations, built on first use and constant afterwards.
 */
#include "libs/processing/geomag/IgrfModel.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>

namespace zr::geomag {
namespace {

constexpr double kGeoPi = 3.14159265358979323846;
constexpr double kGeoDegToRad = kGeoPi / 180.0;
// WGS84 semi-axes squared, km^2, rounded as in the field model's published
// synthesis: its values are made with these.
constexpr double kGeoA2 = 40680631.6;
constexpr double kGeoB2 = 40408296.0;
constexpr int kGeoN = kMaxFieldDegree;
// Far more epochs than any generation of the table will hold.
constexpr std::size_t kFieldMaxEpochs = 400;

// Recursion factors of the Schmidt semi-normalised associated Legendre
// functions, computed once.
struct GeoLegendreFactors {
    // P(n,m) = (a(n,m) cos P(n-1,m) - b(n,m) P(n-2,m)), n > m
    std::array<std::array<double, kGeoN + 1>, kGeoN + 1> a{}, b{};
    // P(n,n) = c(n) sin P(n-1,n-1)
    std::array<double, kGeoN + 1> c{};
    GeoLegendreFactors()
    {
        for (int n = 1; n <= kGeoN; ++n) {
            // Degree 1 is the exception of the Schmidt normalisation: the general formula would
            // give sqrt(1/2) where 1 is needed. For n = 2 it gives sqrt(3/4).
            c[n] = n == 1 ? 1.0 : std::sqrt((2.0 * n - 1.0) / (2.0 * n));
            for (int m = 0; m < n; ++m) {
                const double d = std::sqrt(double(n * n - m * m));
                a[n][m] = (2.0 * n - 1.0) / d;
                // For m = n - 1 the root is zero, so the recursion never depends on P(n-2,n-1),
                // which does not exist. For n = 2, m = 0 the factors are a = 3/2 and b = 1/2, the
                // familiar 1.5 cos² - 0.5.
                b[n][m] = n >= 2 ? std::sqrt(double((n - 1) * (n - 1) - m * m)) / d : 0.0;
            }
        }
    }
};

const GeoLegendreFactors& GeoFactors()
{
    // A function-local static is initialised once even when several threads arrive together, as
    // the workers of a column run may.
    static const GeoLegendreFactors factors;
    return factors;
}

bool GeoParseDouble(std::string_view token, double& value)
{
    // std::from_chars does not accept a leading plus sign, so it is dropped here.
    if (!token.empty() && token.front() == '+')
        token.remove_prefix(1);
    const auto [end, ec] = std::from_chars(token.data(), token.data() + token.size(), value);
    // The whole token must be used up, so "12abc" is refused, and so are infinities and NaN, which
    // from_chars itself would accept.
    return ec == std::errc() && end == token.data() + token.size() && std::isfinite(value);
}

// The pieces are views into `line` and are valid only as long as its text. Carriage returns count
// as blanks, so Windows line ends leave nothing on the last column.
void GeoSplit(std::string_view line, std::vector<std::string_view>& out)
{
    out.clear();
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
            ++j;
        if (j > i)
            out.push_back(line.substr(i, j - i));
        i = j;
    }
}

} // namespace

// Sums the series degree by degree in geocentric coordinates, then turns the vector back to the
// geodetic vertical. A shorter coefficient span simply ends the series early. The result is in the
// unit of the coefficients.
FieldVector SynthesizeField(std::span<const double> coefficients, double lonDeg, double latDeg, double altKm)
{
    const GeoLegendreFactors& fac = GeoFactors();
    // Geodetic to geocentric (the ellipsoid's normal against the radius).
    const double colat = (90.0 - latDeg) * kGeoDegToRad;
    double st = std::sin(colat);
    double ct = std::cos(colat);
    const double one = kGeoA2 * st * st;
    const double two = kGeoB2 * ct * ct;
    const double three = one + two;
    const double four = std::sqrt(three);
    const double r = std::sqrt(altKm * (altKm + 2.0 * four) + (kGeoA2 * one + kGeoB2 * two) / three);
    // Cosine and sine of the angle between the ellipsoid's normal and the radius. On the equator
    // at height 0, `four` and `r` both equal the semi-major axis, so cd = 1 and sd = 0; at middle
    // latitudes the angle is small but not zero.
    const double cd = (altKm + four) / r;
    const double sd = (kGeoA2 - kGeoB2) / four * ct * st / r;
    {
        // The old cosine is kept because the sine's update below still needs it.
        const double c0 = ct;
        ct = ct * cd - st * sd;
        st = st * cd + c0 * sd;
    }
    // On the axis the east component's 1/sin(theta) is taken at a tiny angle.
    const double stSafe = std::max(std::abs(st), 1e-10);

    const double lon = lonDeg * kGeoDegToRad;
    std::array<double, kGeoN + 1> cm{}, sm{};
    cm[0] = 1.0;
    sm[0] = 0.0;
    cm[1] = std::cos(lon);
    sm[1] = std::sin(lon);
    // The angle-sum formulas build cos(m·lon) and sin(m·lon) from order 1, so only one sine and
    // cosine are evaluated per point.
    for (int m = 2; m <= kGeoN; ++m) {
        cm[m] = cm[m - 1] * cm[1] - sm[m - 1] * sm[1];
        sm[m] = sm[m - 1] * cm[1] + cm[m - 1] * sm[1];
    }

    // P and dP/dtheta for degrees n-1 and n-2, per order.
    std::array<double, kGeoN + 1> p1{}, p2{}, dp1{}, dp2{};
    p1[0] = 1.0;
    dp1[0] = 0.0;
    double pDiag = 1.0, dpDiag = 0.0;
    const double ratio = kFieldReferenceRadiusKm / r;
    double rn = ratio * ratio;  // (a/r)^(n+2) for n = 0
    double br = 0.0, bt = 0.0, bp = 0.0;
    const std::size_t count = coefficients.size();
    std::size_t k = 0;
    for (int n = 1; n <= kGeoN && k < count; ++n) {
        rn *= ratio;
        // Starts as zeros, so orders above n stay zero when this row becomes the previous one.
        std::array<double, kGeoN + 1> p{}, dp{};
        for (int m = 0; m < n; ++m) {
            p[m] = fac.a[n][m] * ct * p1[m] - fac.b[n][m] * p2[m];
            // The product rule applied to the recursion for P: cos(theta) differentiates to
            // -sin(theta), hence the extra st · P(n-1,m) term.
            dp[m] = fac.a[n][m] * (ct * dp1[m] - st * p1[m]) - fac.b[n][m] * dp2[m];
        }
        {
            // Both new diagonal values are computed from the old pair before either is
            // overwritten; the derivative needs the old pDiag.
            const double pd = fac.c[n] * st * pDiag;
            const double dpd = fac.c[n] * (st * dpDiag + ct * pDiag);
            pDiag = pd;
            dpDiag = dpd;
            p[n] = pd;
            dp[n] = dpd;
        }
        double sr = 0.0, stt = 0.0, sp = 0.0;
        for (int m = 0; m <= n && k < count; ++m) {
            // Order 0 takes one coefficient and higher orders take g then h, matching the index
            // computed in Parse. If the span ends after a g, that unpaired g is left out of the
            // sum.
            const double g = coefficients[k++];
            double h = 0.0;
            if (m > 0 && k < count)
                h = coefficients[k++];
            else if (m > 0)
                break;
            const double gc = g * cm[m] + h * sm[m];
            sr += gc * p[m];
            stt += gc * dp[m];
            // The factor m comes from differentiating by longitude, so order 0 adds nothing to the
            // east component.
            sp += m * (g * sm[m] - h * cm[m]) * p[m];
        }
        br += (n + 1) * rn * sr;
        bt -= rn * stt;
        bp += rn * sp;
        p2 = p1;
        dp2 = dp1;
        p1 = p;
        dp1 = dp;
    }
    // Geocentric north, east, down, then rotated to the geodetic frame.
    double x = -bt;
    const double y = bp / stSafe;
    double z = -br;
    {
        // Rotates north and down by the same small angle as above. The old x is kept for the
        // second line; east is unaffected.
        const double x0 = x;
        x = x * cd + z * sd;
        z = z * cd - x0 * sd;
    }
    FieldVector v;
    v.x = x;
    v.y = y;
    v.z = z;
    // For x = 3, y = 4, z = 12 this gives h = 5, f = 13, a declination of about 53.1 degrees
    // (positive to the east) and an inclination of about 67.4 degrees (positive downwards).
    v.h = std::sqrt(x * x + y * y);
    v.f = std::sqrt(v.h * v.h + z * z);
    v.d = std::atan2(y, x) / kGeoDegToRad;
    v.i = std::atan2(z, v.h) / kGeoDegToRad;
    return v;
}

// Works on local vectors and moves them into the model only after every check, so the model ends
// up either complete or empty. Lines are counted from 1, skipped ones included, so that messages
// match a text editor.
bool FieldModel::Parse(std::string_view text, std::string* error)
{
    auto fail = [&](std::size_t lineNo, const std::string& what) {
        if (error)
            *error = "line " + std::to_string(lineNo) + ": " + what;
        m_epochs.clear();
        m_sets.clear();
        m_secular.clear();
        return false;
    };
    m_epochs.clear();
    m_sets.clear();
    m_secular.clear();
    std::vector<double> epochs;
    std::vector<double> sets;
    std::vector<double> secular;
    std::vector<bool> seen;
    std::vector<std::string_view> tok;
    bool haveEpochs = false;
    std::size_t lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos)
            eol = text.size();
        const std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;
        GeoSplit(line, tok);
        if (tok.empty() || tok[0].front() == '#' || tok[0] == "c/s")
            continue;
        if (tok[0] == "g/h") {
            // "g/h n m epoch ... epoch last-next"
            if (haveEpochs)
                return fail(lineNo, "a second epoch line");
            if (tok.size() < 5 || tok[1] != "n" || tok[2] != "m")
                return fail(lineNo, "the epoch line is not \"g/h n m <epochs> <secular variation>\"");
            // The last heading names the secular variation column and is not read as an epoch. The
            // five-token minimum above therefore guarantees at least one epoch.
            for (std::size_t i = 3; i + 1 < tok.size(); ++i) {
                double e = 0.0;
                if (!GeoParseDouble(tok[i], e) || e < 1000.0 || e > 3000.0)
                    return fail(lineNo, "\"" + std::string(tok[i]) + "\" is not an epoch");
                if (!epochs.empty() && e <= epochs.back())
                    return fail(lineNo, "the epochs are not increasing");
                // A table holds one epoch per generation step (26 for
                // 1900-2025); a line of thousands would only size a huge
                // coefficient set before any coefficient is read.
                if (epochs.size() >= kFieldMaxEpochs)
                    return fail(lineNo, "more than " + std::to_string(kFieldMaxEpochs) + " epochs");
                epochs.push_back(e);
            }
            haveEpochs = true;
            // One block of coefficients per epoch, end to end. Coefficients the table does not
            // list stay 0, and only the dipole terms are required at the end.
            sets.assign(epochs.size() * kFieldCoefficientCount, 0.0);
            secular.assign(kFieldCoefficientCount, 0.0);
            seen.assign(kFieldCoefficientCount, false);
            continue;
        }
        if (!haveEpochs)
            return fail(lineNo, "a coefficient before the epoch line");
        // Letter, degree, order and secular variation are the 4 columns besides the epochs: 26
        // epochs need 30 columns.
        if (tok.size() != epochs.size() + 4)
            return fail(lineNo, "expected " + std::to_string(epochs.size() + 4) + " columns, found "
                                    + std::to_string(tok.size()));
        const bool isG = tok[0] == "g";
        if (!isG && tok[0] != "h")
            return fail(lineNo, "the first column is not g or h");
        double nd = 0.0, md = 0.0;
        // Degree and order must be whole numbers, and h needs an order of at least 1. These checks
        // also bound the index below, which is used without another test.
        if (!GeoParseDouble(tok[1], nd) || !GeoParseDouble(tok[2], md) || nd != std::floor(nd)
            || md != std::floor(md) || nd < 1.0 || nd > kMaxFieldDegree || md < (isG ? 0.0 : 1.0) || md > nd)
            return fail(lineNo, "degree and order out of range (degree 1 to 13)");
        const int n = int(nd), m = int(md);
        // Degree n starts at (n - 1)(n + 1), after all lower degrees. So g 1 0 is 0, g 1 1 is 1, h
        // 1 1 is 2, g 2 0 is 3, and h 13 13 is 168 + 26 = 194.
        const int index = (n - 1) * (n + 1) + (m == 0 ? 0 : 2 * m - (isG ? 1 : 0));
        if (seen[index])
            return fail(lineNo, "the coefficient appears twice");
        seen[index] = true;
        for (std::size_t e = 0; e < epochs.size(); ++e) {
            double v = 0.0;
            if (!GeoParseDouble(tok[3 + e], v))
                return fail(lineNo, "\"" + std::string(tok[3 + e]) + "\" is not a number");
            sets[e * kFieldCoefficientCount + index] = v;
        }
        double sv = 0.0;
        if (!GeoParseDouble(tok.back(), sv))
            return fail(lineNo, "\"" + std::string(tok.back()) + "\" is not a number");
        secular[index] = sv;
    }
    if (!haveEpochs)
        return fail(lineNo, "no epoch line \"g/h n m ...\"");
    if (!seen[0] || !seen[1] || !seen[2])
        return fail(lineNo, "the dipole coefficients g 1 0, g 1 1 and h 1 1 are missing");
    m_epochs = std::move(epochs);
    m_sets = std::move(sets);
    m_secular = std::move(secular);
    return true;
}

void FieldModel::CoefficientsAt(double year, std::span<double> out) const
{
    const std::size_t count = std::min<std::size_t>(out.size(), kFieldCoefficientCount);
    // Before the first epoch (or not a number) there is nothing to
    // interpolate between; callers check Covers first.
    if (m_epochs.empty() || !(year >= m_epochs.front())) {
        // The negated comparison above also catches a NaN year. The whole span is zeroed here,
        // while the paths below write at most one block.
        std::fill(out.begin(), out.end(), 0.0);
        return;
    }
    const std::size_t last = m_epochs.size() - 1;
    // From the last epoch on, the yearly change is applied with no upper limit. Two and a half
    // years after it, a change of 4 per year adds 10.
    if (year >= m_epochs[last]) {
        const double dt = year - m_epochs[last];
        const double* set = &m_sets[last * kFieldCoefficientCount];
        for (std::size_t k = 0; k < count; ++k)
            out[k] = set[k] + dt * m_secular[k];
        return;
    }
    // upper_bound finds the first epoch after `year`, and the one before it starts the interval.
    // With epochs 1900, 1905 and 1910, the year 1907 gives e = 1 and w = 0.4, and 1905 itself
    // gives e = 1 and w = 0. The return above guarantees that epoch e + 1 exists.
    std::size_t e = std::size_t(std::upper_bound(m_epochs.begin(), m_epochs.end(), year) - m_epochs.begin());
    e = e == 0 ? 0 : e - 1;
    const double w = (year - m_epochs[e]) / (m_epochs[e + 1] - m_epochs[e]);
    const double* a = &m_sets[e * kFieldCoefficientCount];
    // Blocks lie end to end, so the next epoch's coefficients start one block further on.
    const double* b = a + kFieldCoefficientCount;
    for (std::size_t k = 0; k < count; ++k)
        out[k] = a[k] + w * (b[k] - a[k]);
}

} // namespace zr::geomag
