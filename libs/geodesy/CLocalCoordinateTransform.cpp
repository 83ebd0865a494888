/*
 * Converts arrays of points in place between longitude/latitude and a rotated, scaled and shifted
 * plane. setLocalTransformParam builds a PROJ pipeline and the rotation terms, and it has to
 * succeed before geo2local or local2geo can convert a point. Both directions share that one
 * pipeline, run forwards or backwards, and attach it to the current PROJ context before use.
 */
#include "libs/geodesy/CLocalCoordinateTransform.h"

#include "libs/geodesy/CommTools.h"
#include "libs/geodesy/GeoProjContext.h"
#include "libs/geodesy/GeoRecords.h"

#include <proj.h>

#include <cmath>
#include <numbers>

CLocalCoordinateTransform::~CLocalCoordinateTransform()
{
    release();
}

void CLocalCoordinateTransform::release()
{
    if (m_op) {
        // PROJ works through the context an object is attached to, so the operation moves to the
        // one ThreadContext() gives now before it is destroyed.
        proj_assign_context(m_op, zrgeo::ThreadContext());
        proj_destroy(m_op);
        m_op = nullptr;
    }
}

bool CLocalCoordinateTransform::setLocalTransformParam(double refLongitude, double refLatitude, double refX,
                                                       double refY, double azimuthDegrees, double unitFactor)
{
    // The old operation goes first, so a refused call leaves m_op null and later points fail
    // instead of using the previous reference.
    release();
    if (!std::isfinite(refLongitude) || refLongitude < -180.0 || refLongitude >= 180.0 ||
        !std::isfinite(refLatitude) || refLatitude < -90.0 || refLatitude > 90.0 || !ZrGeoIsUsable(refX) ||
        !ZrGeoIsUsable(refY) || !std::isfinite(azimuthDegrees) || !std::isfinite(unitFactor) || !(unitFactor > 0.0))
        return false;
    // aeqd takes radians, hence the unitconvert step; run backwards, the same pipeline ends in
    // degrees.
    const QString def = QStringLiteral("+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad "
                                       "+step +proj=aeqd +lat_0=%1 +lon_0=%2 +x_0=0 +y_0=0 +ellps=WGS84")
                            .arg(CommTools::exactText(refLatitude), CommTools::exactText(refLongitude));
    m_op = proj_create(zrgeo::ThreadContext(), def.toLatin1().constData());
    if (!m_op)
        return false;
    const double t = azimuthDegrees * std::numbers::pi / 180.0;
    m_cos = std::cos(t);
    m_sin = std::sin(t);
    m_refX = refX;
    m_refY = refY;
    m_unit = unitFactor;
    return true;
}

int CLocalCoordinateTransform::geo2local(double* longitudes, double* latitudes, int count)
{
    // A null array fails the whole count; a count of zero or less reports 0.
    if (count <= 0 || !longitudes || !latitudes)
        return count > 0 ? count : 0;
    if (m_op)
        proj_assign_context(m_op, zrgeo::ThreadContext());
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        double& lon = longitudes[i];
        double& lat = latitudes[i];
        bool ok = m_op && std::isfinite(lon) && std::isfinite(lat) && lon >= -180.0 && lon < 180.0 &&
                  lat >= -90.0 && lat <= 90.0;
        if (ok) {
            PJ_COORD c = proj_coord(lon, lat, 0, 0);
            c = proj_trans(m_op, PJ_FWD, c);
            const double e = c.xy.x;
            const double n = c.xy.y;
            ok = ZrGeoIsUsable(e) && ZrGeoIsUsable(n);
            if (ok) {
                // With azimuth 90, cos is about 0 and sin is 1: a point 100 m east (e = 100, n =
                // 0) with factor 0.5 leaves X at m_refX and adds 200 to Y.
                lon = m_refX + (e * m_cos - n * m_sin) / m_unit;
                lat = m_refY + (e * m_sin + n * m_cos) / m_unit;
                ok = ZrGeoIsUsable(lon) && ZrGeoIsUsable(lat);
            }
        }
        // The pair may already hold an unusable result here, so both values are overwritten
        // together.
        if (!ok) {
            lon = ZR_GEO_NULL_VALUE;
            lat = ZR_GEO_NULL_VALUE;
            ++failed;
        }
    }
    return failed;
}

int CLocalCoordinateTransform::local2geo(double* xs, double* ys, int count)
{
    if (count <= 0 || !xs || !ys)
        return count > 0 ? count : 0;
    if (m_op)
        proj_assign_context(m_op, zrgeo::ThreadContext());
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        double& x = xs[i];
        double& y = ys[i];
        bool ok = m_op && ZrGeoIsUsable(x) && ZrGeoIsUsable(y);
        if (ok) {
            const double lx = (x - m_refX) * m_unit;
            const double ly = (y - m_refY) * m_unit;
            // The transposed rotation undoes the one in geo2local, once the shift and the scale
            // have been taken off in reverse order.
            const double e = lx * m_cos + ly * m_sin;
            const double n = -lx * m_sin + ly * m_cos;
            PJ_COORD c = proj_coord(e, n, 0, 0);
            c = proj_trans(m_op, PJ_INV, c);
            ok = ZrGeoIsUsable(c.lp.lam) && ZrGeoIsUsable(c.lp.phi);
            if (ok) {
                x = c.lp.lam;
                y = c.lp.phi;
            }
        }
        if (!ok) {
            x = ZR_GEO_NULL_VALUE;
            y = ZR_GEO_NULL_VALUE;
            ++failed;
        }
    }
    return failed;
}
