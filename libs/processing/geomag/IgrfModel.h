#pragma once
// The geomagnetic reference field: synthesis of a spherical-harmonic main
// field model (Schmidt semi-normalised Gauss coefficients) at geodetic
// positions, and the coefficient table it is read from.
//
// This header and IgrfModel.cpp use the standard library only, so the table
// maker in scripts/ can compile them on their own.
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zr::geomag {

inline constexpr int kMaxFieldDegree = 13;
// g(n,m) for m = 0..n and h(n,m) for m = 1..n, n = 1..13: n(n+2) for n = 13.
inline constexpr int kFieldCoefficientCount = kMaxFieldDegree * (kMaxFieldDegree + 2);
// The reference radius of the coefficients, km.
inline constexpr double kFieldReferenceRadiusKm = 6371.2;

// Field components at a point, nT and degrees: X north, Y east, Z down in the
// geodetic frame; H horizontal intensity, F total intensity, D declination
// (east positive), I inclination (down positive).
struct FieldVector {
    double x = 0.0, y = 0.0, z = 0.0;
    double h = 0.0, f = 0.0, d = 0.0, i = 0.0;
};

// The field of one coefficient set (ordered g10, g11, h11, g20, g21, h21, g22,
// h22, ...: the table's row order) at geodetic longitude and latitude
// (degrees, WGS84) and height above the ellipsoid (km). Coefficients beyond
// the span's length count as zero.
FieldVector SynthesizeField(std::span<const double> coefficients, double lonDeg, double latDeg, double altKm);

// A main-field model: coefficient sets at epochs, linear in time between
// them, the secular variation carrying the last set forward.
class FieldModel {
public:
    // Parses a table in IAGA's column layout: comment lines starting with '#',
    // a header line "c/s deg ord ..." and one "g/h n m 1900.0 ... 2020.0 2020-25"
    // line naming the epochs and the secular-variation column, then one line
    // per coefficient "g 1 0 -31543 ... 5.7". Returns false with a message
    // naming the line when the text does not parse.
    bool Parse(std::string_view text, std::string* error);

    bool IsEmpty() const { return m_epochs.empty(); }
    double FirstYear() const { return m_epochs.empty() ? 0.0 : m_epochs.front(); }
    // The last epoch plus the five years its secular variation is good for.
    double LastYear() const { return m_epochs.empty() ? 0.0 : m_epochs.back() + 5.0; }
    bool Covers(double year) const { return !m_epochs.empty() && year >= FirstYear() && year <= LastYear(); }
    // The coefficients at a decimal year the model covers (kFieldCoefficientCount values).
    void CoefficientsAt(double year, std::span<double> out) const;

    const std::vector<double>& Epochs() const { return m_epochs; }

private:
    std::vector<double> m_epochs;
    std::vector<double> m_sets;  // epochs x kFieldCoefficientCount
    std::vector<double> m_secular;
};

} // namespace zr::geomag
