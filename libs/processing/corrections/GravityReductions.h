#pragma once
// Gravity reductions: normal gravity on the reference ellipsoid, free-air and
// Bouguer corrections, the Earth tide, the Eötvös effect of a moving
// platform, speed and course over the ground, day of year. Values in mGal,
// heights in metres, densities in g/cm³, angles in degrees, times in real
// seconds since 1970-01-01 UT (SampleSeconds). A null input gives a null
// output; the span versions write `out` only when the sizes agree.
#include <span>

namespace zr::proc::grav {

enum class Ellipsoid { GRS80, WGS84 };
enum class FreeAirOrder { First, Second };

// The universal gravitational constant, m³ kg⁻¹ s⁻².
inline constexpr double kGravitationalConstant = 6.6743e-11;
// The first-order free-air gradient, mGal/m.
inline constexpr double kFreeAirGradient = 0.3086;
// Love-number combination 1 + h − 3k/2 scaling the rigid-Earth tide.
inline constexpr double kGravimetricFactor = 1.16;

// Normal gravity at geodetic latitude `lat` by Somigliana's closed form.
double NormalGravity(double lat, Ellipsoid ellipsoid = Ellipsoid::GRS80);
// The free-air correction (positive above the ellipsoid) at height `h`; the
// second order depends on latitude and height.
double FreeAirCorrection(double h, double lat, FreeAirOrder order = FreeAirOrder::First);
// The Bouguer slab 2πGρh.
double BouguerSlab(double h, double density);
// The curvature term: the attraction of a spherical cap of the same height
// reaching 166.735 km from the station less the slab's.
double BullardB(double h, double density);
// The attraction in mGal of a spherical cap of density `density` between the
// sphere of radius `radius` and `h` above it, of angular radius `halfAngle`
// (radians), at a station on its top centre.
double SphericalCapAttraction(double h, double density, double radius, double halfAngle);
// The vertical tidal acceleration of moon and sun (upward positive, so it is
// added to a reading) after Longman, times `factor`.
double EarthTide(double seconds, double lat, double lon, double height, double factor = kGravimetricFactor);
// The Eötvös correction (added to a reading) of speed `speed` (m/s) on course
// `course` at latitude `lat` and height `height`.
double Eotvos(double speed, double course, double lat, double height = 0.0);

// Span versions. An empty `lat` for the first-order free air; an empty
// `density` takes `constantDensity`.
bool NormalGravity(std::span<const double> lat, Ellipsoid ellipsoid, std::span<double> out);
bool FreeAirCorrection(std::span<const double> h, std::span<const double> lat, FreeAirOrder order,
                       std::span<double> out);
bool BouguerCorrection(std::span<const double> h, std::span<const double> density, double constantDensity,
                       bool curvature, std::span<double> out);
bool EarthTide(std::span<const double> seconds, std::span<const double> lat, std::span<const double> lon,
               double height, double factor, std::span<double> out);

// Speed (m/h) and course (degrees clockwise from north, 0–360) of each sample
// over the geodesic from the sample `half` before it to the one `half` after
// it (clamped at the line's ends), which smooths them over 2·half+1 samples.
// Null where either end is null or no time passed between them.
bool SpeedCourse(std::span<const double> lon, std::span<const double> lat, std::span<const double> seconds,
                 int half, std::span<double> speed, std::span<double> course);
// The Eötvös correction of each sample from the smoothed speed and course.
bool EotvosCorrection(std::span<const double> lon, std::span<const double> lat, std::span<const double> seconds,
                      int half, double height, std::span<double> out);

// Day of the year (1 January is 1) of each sample time.
bool DayOfYear(std::span<const double> seconds, std::span<double> out);

} // namespace zr::proc::grav
