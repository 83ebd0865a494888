/*
 * Computes gravity corrections in mGal for a single station or a whole column: normal gravity,
 * height and Bouguer terms, the tide of moon and sun, and the effect of a moving platform. Angles
 * come in degrees, heights in metres and times in seconds since 1970. A column call returns false
 * before writing anything when its sizes or window do not fit; otherwise it writes one value per
 * sample, null where an input it needs is null. Speed, course and the Eötvös column share one
 * track measurement over the WGS84 geodesic.
 */
#include "libs/processing/corrections/GravityReductions.h"

#include <geodesic.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

#include "libs/processing/filters/ProfileFilters.h"

namespace zr::proc::grav {

namespace {

constexpr double kGravDegToRad = std::numbers::pi / 180.0;
// m/s² to mGal.
constexpr double kGravMgal = 1.0e5;
// Mean Earth radius and the outer radius of the Bouguer cap (Hayford zone O).
constexpr double kGravMeanRadius = 6371000.0;
// Divided by the mean radius this gives the cap's half angle: 166735 / 6371000 = 0.02617 rad,
// about 1.5°.
constexpr double kGravCapRadius = 166735.0;
// WGS84 semi-major axis, flattening, rotation rate.
constexpr double kGravA = 6378137.0;
constexpr double kGravF = 1.0 / 298.257223563;
constexpr double kGravOmega = 7.292115e-5;
// 1899-12-31 12:00 UT, the tide's epoch, in seconds since 1970.
constexpr double kGravTideEpoch = -2209032000.0;

// Equatorial gravity in mGal, the Somigliana constant and the squared first eccentricity of one
// ellipsoid; they belong together and must be changed as a set.
struct GravNormalConstants {
    double ge, k, e2;
};

GravNormalConstants GravConstantsOf(Ellipsoid e)
{
    if (e == Ellipsoid::WGS84)
        return {978032.53359, 0.00193185265241, 0.00669437999013};
    return {978032.67715, 0.001931851353, 0.00669438002290};
}

bool GravNull(double v) { return IsNullValue(v); }

// 16-point Gauss–Legendre nodes and weights on [-1, 1] (positive half).
constexpr std::array<double, 8> kGravNodes = {0.0950125098376374, 0.2816035507792589, 0.4580167776572274,
                                              0.6178762444026438, 0.7554044083550030, 0.8656312023878318,
                                              0.9445750230732326, 0.9894009349916499};
// The eight weights sum to 1, and each serves the two nodes ±x, so the full rule covers the length
// 2 of [-1, 1].
constexpr std::array<double, 8> kGravWeights = {0.1894506104550685, 0.1826034150449236, 0.1691565193950025,
                                                0.1495959888165767, 0.1246289712555339, 0.0951585116824928,
                                                0.0622535239386479, 0.0271524594117541};

// Days since 1970-01-01 to the civil year and the day of that year (1-based).
void GravCivilDayOfYear(long long days, long long& year, int& dayOfYear)
{
    // Era arithmetic of the proleptic Gregorian calendar (days from March 1).
    const long long z = days + 719468;
    // Integer division truncates towards zero, so a negative z is shifted first to round down: z =
    // -1 gives era -1 and doe 146096, keeping doe in 0..146096.
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const long long doe = z - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doyMar = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doyMar + 2) / 153;
    // Months are counted from March, so mp 0 is March and mp 10 and 11 are January and February,
    // which belong to the next civil year.
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // Days of January and February before March 1.
    const int janFeb = leap ? 60 : 59;
    // January 1 is day 306 counted from March 1. For days = 0: era 4, doe 135080, yoe 369, doyMar
    // 306, mp 10, so the year is 369 + 1600 + 1 = 1970 and the day is 1.
    dayOfYear = static_cast<int>(month <= 2 ? doyMar - 306 + 1 : doyMar + janFeb + 1);
}

} // namespace

double NormalGravity(double lat, Ellipsoid ellipsoid)
{
    if (GravNull(lat))
        return kNullValue;
    const GravNormalConstants c = GravConstantsOf(ellipsoid);
    const double s = std::sin(lat * kGravDegToRad);
    const double s2 = s * s;
    // Somigliana's closed formula; with WGS84 it runs from 978032.5 mGal at the equator (s2 = 0)
    // to about 983218.5 at the poles (s2 = 1).
    return c.ge * (1.0 + c.k * s2) / std::sqrt(1.0 - c.e2 * s2);
}

double FreeAirCorrection(double h, double lat, FreeAirOrder order)
{
    if (GravNull(h))
        return kNullValue;
    if (order == FreeAirOrder::First)
        return kFreeAirGradient * h;
    // Tested only here because the first-order gradient does not use the latitude; a null latitude
    // leaves that result valid.
    if (GravNull(lat))
        return kNullValue;
    // Second order in height, latitude-dependent first-order term (GRS80).
    const double s = std::sin(lat * kGravDegToRad);
    // At 45° and 1000 m this is 308.549 - 0.072 = 308.477 mGal.
    return (0.3087691 - 0.0004398 * s * s) * h - 7.2125e-8 * h * h;
}

double BouguerSlab(double h, double density)
{
    if (GravNull(h) || GravNull(density))
        return kNullValue;
    // The factor 1000 takes the density from g/cm³ to kg/m³. The result is proportional to h,
    // which lets the column version scale a one-metre slab.
    return 2.0 * std::numbers::pi * kGravitationalConstant * density * 1000.0 * h * kGravMgal;
}

double SphericalCapAttraction(double h, double density, double radius, double halfAngle)
{
    // A null density wins over a zero height; with a real density a zero height has no shell to
    // integrate and gives exactly 0.
    if (GravNull(h) || GravNull(density) || h == 0.0)
        return GravNull(h) || GravNull(density) ? kNullValue : 0.0;
    // The station sits on the cap's top at rp; the cap spans radii between
    // `radius` and rp (or rp and `radius` below the sphere). The angular
    // integral is closed; the radial one is by Gauss–Legendre.
    const double rp = radius + h;
    const double c = std::cos(halfAngle);
    const double lo = std::min(radius, rp), hi = std::max(radius, rp);
    const double mid = 0.5 * (lo + hi), half = 0.5 * (hi - lo);
    // Pull of a shell of unit thickness at radius r, without the factor 2πGρ. For r below rp the
    // integral over the angle is F = (L - rp + r) / (rp·r), where L is the distance from the
    // station to the shell's rim; dF is its derivative with respect to rp.
    auto inner = [&](double r) {
        const double L = std::sqrt(rp * rp + r * r - 2.0 * rp * r * c);
        const double dF = ((rp - r * c) / L - 1.0) / (rp * r) - (L - rp + r) / (rp * rp * r);
        return -dF * r * r;
    };
    double sum = 0.0;
    for (std::size_t i = 0; i < kGravNodes.size(); ++i)
        sum += kGravWeights[i] * (inner(mid + half * kGravNodes[i]) + inner(mid - half * kGravNodes[i]));
    // The nodes were mapped from [-1, 1] to [lo, hi], so the sum is scaled by half the thickness.
    const double g = 2.0 * std::numbers::pi * kGravitationalConstant * density * 1000.0 * half * sum;
    return (h > 0 ? g : -g) * kGravMgal;
}

double BullardB(double h, double density)
{
    const double cap = SphericalCapAttraction(h, density, kGravMeanRadius, kGravCapRadius / kGravMeanRadius);
    const double slab = BouguerSlab(h, density);
    // Checked before subtracting, since two nulls would cancel to a plausible 0.
    if (GravNull(cap) || GravNull(slab))
        return kNullValue;
    return cap - slab;
}

double EarthTide(double seconds, double lat, double lon, double height, double factor)
{
    if (GravNull(seconds) || GravNull(lat) || GravNull(lon) || GravNull(height))
        return kNullValue;
    // Longman's constants, cgs.
    constexpr double mu = 6.670e-8;        // gravitational constant
    constexpr double m = 0.074804;         // mean motion of the sun over the moon's
    constexpr double M = 7.3537e25;        // moon's mass
    constexpr double S = 1.993e33;         // sun's mass
    constexpr double e = 0.05490;          // eccentricity of the moon's orbit
    constexpr double c = 3.84402e10;       // mean distance of the moon
    constexpr double c1 = 1.495e13;        // mean distance of the sun
    constexpr double a = 6.378270e8;       // equatorial radius
    constexpr double incl = 0.08979719;    // the moon's orbit on the ecliptic
    constexpr double omega = 0.4093146;    // obliquity of the ecliptic

    // Julian centuries since the epoch; seconds = 0 gives 25567.5 days / 36525 = 0.7.
    const double T = (seconds - kGravTideEpoch) / 86400.0 / 36525.0;
    const double T2 = T * T, T3 = T2 * T;
    // Hours of the UT day. fmod keeps the sign of its argument, so times before 1970 need the
    // shift: -3600 s gives -1 and then 23.
    double dayHours = std::fmod(seconds, 86400.0) / 3600.0;
    if (dayHours < 0)
        dayHours += 24.0;

    // The next lines are mean longitudes in radians: moon, lunar perigee, sun, lunar node and
    // solar perigee. They run over many turns and are not reduced, which is harmless because they
    // end up inside sines and cosines.
    const double s = 4.72000889397 + 8399.70927456 * T + 3.45575191895e-5 * T2 + 3.49065850398e-8 * T3;
    const double p = 5.83515162814 + 71.0180412089 * T + 1.80108282532e-4 * T2 + 1.74532925199e-7 * T3;
    const double hs = 4.88162798259 + 628.331950894 * T + 5.23598775598e-6 * T2;
    const double N = 4.52360161181 - 33.757146295 * T + 3.6264063347e-5 * T2 + 3.39369576777e-8 * T3;
    const double p1 = 4.90822941839 + 0.0300025492114 * T + 7.85398163397e-6 * T2 + 5.3329504922e-8 * T3;
    const double e1 = 0.01675104 - 4.180e-5 * T - 1.26e-7 * T2;

    const double cosI = std::cos(omega) * std::cos(incl) - std::sin(omega) * std::sin(incl) * std::cos(N);
    // Inclination of the moon's orbit to the equator. It stays between omega - incl and omega +
    // incl, about 18.3° to 28.6°, so the divisions by sinI below cannot meet zero.
    const double I = std::acos(cosI);
    const double sinI = std::sin(I);
    const double nu = std::asin(std::sin(incl) * std::sin(N) / sinI);
    // Hour angle of the mean sun, zero at local noon; longitude is added, so it counts positive to
    // the east.
    const double t = (15.0 * (dayHours - 12.0) + lon) * kGravDegToRad;
    const double chi = t + hs - nu;
    const double chi1 = t + hs;
    const double cosAlpha = std::cos(N) * std::cos(nu) + std::sin(N) * std::sin(nu) * std::cos(omega);
    const double sinAlpha = std::sin(omega) * std::sin(N) / sinI;
    // The half-angle form uses both sine and cosine and so keeps the quadrant, which an arcsine
    // alone would lose.
    const double alpha = 2.0 * std::atan(sinAlpha / (1.0 + cosAlpha));
    const double xi = N - alpha;
    const double sigma = s - xi;
    const double l = sigma + 2.0 * e * std::sin(s - p) + 1.25 * e * e * std::sin(2.0 * (s - p))
                     + 3.75 * m * e * std::sin(s - 2.0 * hs + p) + 1.375 * m * m * std::sin(2.0 * (s - hs));
    const double l1 = hs + 2.0 * e1 * std::sin(hs - p1);

    const double phi = lat * kGravDegToRad;
    const double sinPhi = std::sin(phi), cosPhi = std::cos(phi);
    // Cosine of the moon's zenith angle at the station; cosPhiS below is the same for the sun.
    const double cosTheta =
        sinPhi * sinI * std::sin(l)
        + cosPhi * (std::pow(std::cos(I / 2.0), 2) * std::cos(l - chi) + std::pow(std::sin(I / 2.0), 2) * std::cos(l + chi));
    const double cosPhiS = sinPhi * std::sin(omega) * std::sin(l1)
                           + cosPhi * (std::pow(std::cos(omega / 2.0), 2) * std::cos(l1 - chi1)
                                       + std::pow(std::sin(omega / 2.0), 2) * std::cos(l1 + chi1));

    const double ap = 1.0 / (c * (1.0 - e * e));
    const double ap1 = 1.0 / (c1 * (1.0 - e1 * e1));
    // Reciprocal distance in 1/cm, the mean value plus corrections for the orbit's eccentricity
    // and the sun's disturbance; the forces use its third and fourth powers.
    const double invD = 1.0 / c + ap * e * std::cos(s - p) + ap * e * e * std::cos(2.0 * (s - p))
                        + 1.875 * ap * m * e * std::cos(s - 2.0 * hs + p) + ap * m * m * std::cos(2.0 * (s - hs));
    const double invDs = 1.0 / c1 + ap1 * e1 * std::cos(hs - p1);

    // Flattening of the Earth as a fraction of the equatorial radius: 1 at the equator, about
    // 0.99665 at the poles. The height is then added in centimetres.
    const double C = std::sqrt(1.0 / (1.0 + 0.006738 * sinPhi * sinPhi));
    const double r = C * a + height * 100.0;

    // Positive with the moon overhead or underfoot, negative with it on the horizon. At mean
    // distances the first term reaches about 0.11 mGal and the sun's about 0.05. Only the moon is
    // near enough here to be given the next term, in the fourth power.
    const double gm = mu * M * r * invD * invD * invD * (3.0 * cosTheta * cosTheta - 1.0)
                      + 1.5 * mu * M * r * r * std::pow(invD, 4)
                            * (5.0 * cosTheta * cosTheta * cosTheta - 3.0 * cosTheta);
    const double gs = mu * S * r * invDs * invDs * invDs * (3.0 * cosPhiS * cosPhiS - 1.0);
    // Gal to mGal.
    return (gm + gs) * 1000.0 * factor;
}

double Eotvos(double speed, double course, double lat, double height)
{
    if (GravNull(speed) || GravNull(course) || GravNull(lat) || GravNull(height))
        return kNullValue;
    const double phi = lat * kGravDegToRad;
    const double east = speed * std::sin(course * kGravDegToRad);
    // Speed must be in m/s. The first term follows the eastward part only, the second is present
    // on every course: 5 m/s due east on the equator at height 0 gives 72.92 + 0.39 = 73.31 mGal,
    // due west -72.53.
    return (2.0 * kGravOmega * east * std::cos(phi) + speed * speed / (kGravA + height)) * kGravMgal;
}

bool NormalGravity(std::span<const double> lat, Ellipsoid ellipsoid, std::span<double> out)
{
    if (lat.size() != out.size())
        return false;
    // The ellipsoid is chosen once for the column and the scalar formula repeated below, so a
    // change to either must be made in both.
    const GravNormalConstants c = GravConstantsOf(ellipsoid);
    for (std::size_t i = 0; i < lat.size(); ++i) {
        if (GravNull(lat[i])) {
            out[i] = kNullValue;
            continue;
        }
        const double s = std::sin(lat[i] * kGravDegToRad);
        const double s2 = s * s;
        out[i] = c.ge * (1.0 + c.k * s2) / std::sqrt(1.0 - c.e2 * s2);
    }
    return true;
}

bool FreeAirCorrection(std::span<const double> h, std::span<const double> lat, FreeAirOrder order,
                       std::span<double> out)
{
    // For the first order lat is not read and may have any size, even empty.
    if (h.size() != out.size() || (order == FreeAirOrder::Second && lat.size() != h.size()))
        return false;
    if (order == FreeAirOrder::First) {
        for (std::size_t i = 0; i < h.size(); ++i)
            out[i] = GravNull(h[i]) ? kNullValue : kFreeAirGradient * h[i];
        return true;
    }
    for (std::size_t i = 0; i < h.size(); ++i)
        out[i] = FreeAirCorrection(h[i], lat[i], order);
    return true;
}

bool BouguerCorrection(std::span<const double> h, std::span<const double> density, double constantDensity,
                       bool curvature, std::span<double> out)
{
    if (h.size() != out.size() || (!density.empty() && density.size() != h.size()))
        return false;
    if (density.empty() && !curvature) {
        // One constant slab per metre for the whole column.
        const double perMetre = BouguerSlab(1.0, constantDensity);
        // A null constant density makes perMetre null, and with it the whole column.
        for (std::size_t i = 0; i < h.size(); ++i)
            out[i] = GravNull(h[i]) || GravNull(perMetre) ? kNullValue : perMetre * h[i];
        return true;
    }
    for (std::size_t i = 0; i < h.size(); ++i) {
        const double rho = density.empty() ? constantDensity : density[i];
        // With curvature the cap replaces the slab; its result already contains what BullardB
        // gives as the difference, which must not be added again.
        out[i] = curvature ? SphericalCapAttraction(h[i], rho, kGravMeanRadius, kGravCapRadius / kGravMeanRadius)
                           : BouguerSlab(h[i], rho);
    }
    return true;
}

bool EarthTide(std::span<const double> seconds, std::span<const double> lat, std::span<const double> lon,
               double height, double factor, std::span<double> out)
{
    if (seconds.size() != out.size() || lat.size() != out.size() || lon.size() != out.size())
        return false;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = EarthTide(seconds[i], lat[i], lon[i], height, factor);
    return true;
}

namespace {

// Speed (m/s) and course of sample i over the geodesic between the samples
// `half` before and after it; false where they cannot be measured.
bool GravTrackAt(const geod_geodesic& g, std::span<const double> lon, std::span<const double> lat,
                 std::span<const double> seconds, std::size_t i, std::size_t half, double& speed, double& course)
{
    const std::size_t n = lon.size();
    // The window is cut at the ends of the line, and the comparison keeps the unsigned subtraction
    // from wrapping. With 10 samples and half = 2, sample 0 uses 0 to 2, sample 5 uses 3 to 7 and
    // sample 9 uses 7 to 9.
    const std::size_t a = i > half ? i - half : 0;
    const std::size_t b = std::min(n - 1, i + half);
    // Only the two end samples are read, so nulls between them, even at i itself, do not matter.
    if (a == b || GravNull(lon[a]) || GravNull(lat[a]) || GravNull(lon[b]) || GravNull(lat[b])
        || GravNull(seconds[a]) || GravNull(seconds[b]))
        return false;
    const double dt = seconds[b] - seconds[a];
    // Repeated or backward times give no speed.
    if (!(dt > 0))
        return false;
    double s12 = 0, azi1 = 0, azi2 = 0;
    geod_inverse(&g, lat[a], lon[a], lat[b], lon[b], &s12, &azi1, &azi2);
    // A platform that has not moved has no course, so the sample is refused rather than given
    // speed 0.
    if (!(s12 > 0))
        return false;
    // The course halfway along: the mean direction of the azimuths at both ends.
    const double x = std::cos(azi1 * kGravDegToRad) + std::cos(azi2 * kGravDegToRad);
    // Adding unit vectors handles the wrap at north: 359° and 1° give 0°, where a plain mean would
    // give 180°.
    const double y = std::sin(azi1 * kGravDegToRad) + std::sin(azi2 * kGravDegToRad);
    course = std::atan2(y, x) / kGravDegToRad;
    if (course < 0)
        course += 360.0;
    // A tiny negative angle plus 360 can round to 360 itself; this folds it to 0, so due north has
    // one value.
    if (course >= 360.0 - 1e-9)
        course = 0.0;
    speed = s12 / dt;
    return true;
}

} // namespace

bool SpeedCourse(std::span<const double> lon, std::span<const double> lat, std::span<const double> seconds,
                 int half, std::span<double> speed, std::span<double> course)
{
    const std::size_t n = lon.size();
    if (lat.size() != n || seconds.size() != n || speed.size() != n || course.size() != n || half < 1)
        return false;
    geod_geodesic g{};
    geod_init(&g, kGravA, kGravF);
    for (std::size_t i = 0; i < n; ++i) {
        double v = 0, az = 0;
        if (GravTrackAt(g, lon, lat, seconds, i, static_cast<std::size_t>(half), v, az)) {
            // The column is in metres per hour, 5 m/s becoming 18000, whereas Eotvos takes m/s.
            speed[i] = v * 3600.0;
            course[i] = az;
        } else {
            speed[i] = course[i] = kNullValue;
        }
    }
    return true;
}

bool EotvosCorrection(std::span<const double> lon, std::span<const double> lat, std::span<const double> seconds,
                      int half, double height, std::span<double> out)
{
    const std::size_t n = lon.size();
    if (lat.size() != n || seconds.size() != n || out.size() != n || half < 1)
        return false;
    geod_geodesic g{};
    geod_init(&g, kGravA, kGravF);
    for (std::size_t i = 0; i < n; ++i) {
        double v = 0, az = 0;
        // Uses the speed in m/s straight from the track; a null latitude at i still gives null
        // through Eotvos, even when the track could be measured.
        out[i] = GravTrackAt(g, lon, lat, seconds, i, static_cast<std::size_t>(half), v, az)
                     ? Eotvos(v, az, lat[i], height)
                     : kNullValue;
    }
    return true;
}

bool DayOfYear(std::span<const double> seconds, std::span<double> out)
{
    if (seconds.size() != out.size())
        return false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // Beyond ±10^14 s (3 million years) no calendar is meant.
        if (GravNull(seconds[i]) || std::fabs(seconds[i]) > 1e14) {
            out[i] = kNullValue;
            continue;
        }
        long long year = 0;
        int day = 0;
        // Rounding down keeps times before 1970 on their own day: -1 s is day -1, 31 December
        // 1969, giving 365, where truncation would give 1 January 1970.
        GravCivilDayOfYear(static_cast<long long>(std::floor(seconds[i] / 86400.0)), year, day);
        out[i] = day;
    }
    return true;
}

} // namespace zr::proc::grav
