#pragma once
// A local plane system tied to a reference point, and conversion between it
// and longitude/latitude (degrees, WGS 84).
//
// Formulas: the point's east and north offsets from the reference point, in
// metres, are those of the azimuthal equidistant projection on WGS 84 centred
// on the reference point (true distances and directions from it). The local
// Y axis points at the azimuth (degrees, clockwise from north), the local X
// axis 90 degrees clockwise from it. The unit factor (metres per local unit)
// scales the offsets only; the reference X and Y are in local units:
//   X = X0 + (E cos t - N sin t) / f,   Y = Y0 + (E sin t + N cos t) / f.
//
// Failure: like ZrTransform's arrays, a pair that does not convert gets
// ZR_GEO_NULL_VALUE in both values and the functions return how many did
// not. geo2local refuses inputs outside longitude [-180, 180) and latitude
// [-90, 90]; both refuse null and non-finite inputs. Without valid
// parameters (unit factor not positive, reference outside those ranges,
// non-finite values) every point fails.
#include <QString>

struct PJconsts;

class CLocalCoordinateTransform {
public:
    CLocalCoordinateTransform() = default;
    ~CLocalCoordinateTransform();
    CLocalCoordinateTransform(const CLocalCoordinateTransform&) = delete;
    CLocalCoordinateTransform& operator=(const CLocalCoordinateTransform&) = delete;

    bool setLocalTransformParam(double refLongitude, double refLatitude, double refX, double refY,
                                double azimuthDegrees, double unitFactor);
    int geo2local(double* longitudes, double* latitudes, int count);
    int local2geo(double* xs, double* ys, int count);

private:
    void release();

    PJconsts* m_op = nullptr;
    double m_refX = 0.0;
    double m_refY = 0.0;
    double m_cos = 1.0;
    double m_sin = 0.0;
    double m_unit = 1.0;
};
