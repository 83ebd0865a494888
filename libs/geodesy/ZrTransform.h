#pragma once
// Converts coordinates between longitude/latitude (degrees) and the X/Y of
// one coordinate system given as a proj4 text.
//
// Which longitude/latitude: when the system carries a shift to WGS 84
// ("+towgs84", or a datum PROJ shifts by grids), longitude/latitude are
// WGS 84; otherwise they are on the system's own datum and ellipsoid (the
// projection alone, no datum change). A text that names no ellipsoid, axes
// or datum is taken on WGS 84.
//
// Failure, one scheme for every caller:
// - the array form writes ZR_GEO_NULL_VALUE into X and Y (and Z when given)
//   of every point that did not convert, and returns how many did not;
// - the single-point form returns false and leaves x and y as they were;
// - a point whose input is ZR_GEO_NULL_VALUE, has a magnitude at least as
//   large, or is not finite never converts;
// - before a successful SetProjSingle, and after a failed one, no point
//   converts. A text without a method (empty, "Unknown") fails SetProjSingle;
//   a geographic text converts between it and WGS 84 longitude/latitude (the
//   identity when it has no shift).
//
// One operation is built per object and reused for every call. An object is
// used by one thread at a time; on a thread other than the one that set it
// up, it builds a copy of the operation for that thread's PROJ context.
// Large arrays are split over a few worker threads, each with its own context.
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct PJconsts;
struct pj_ctx;

class ZrTransform {
public:
    ZrTransform();
    ~ZrTransform();
    ZrTransform(const ZrTransform&) = delete;
    ZrTransform& operator=(const ZrTransform&) = delete;

    // direction 1 (ZR_TRANSFORM_LONLAT_TO_XY): longitude/latitude -> X/Y;
    // 0 (ZR_TRANSFORM_XY_TO_LONLAT): X/Y -> longitude/latitude.
    bool SetProjSingle(const QString& proj4, int direction);

    // In place; `z` may be null. Returns the number of points not converted.
    int ExecTransform(double* x, double* y, double* z, int count);
    // One point in place; false (x, y untouched) when it did not convert.
    bool ExecTransform(double& x, double& y);

    bool IsReady() const { return m_ready; }
    QString GetLastError() const { return m_lastError; }

    // Arrays of at least this many points are split over worker threads.
    static constexpr int kParallelThreshold = 1 << 18;

private:
    PJconsts* operationForThisThread();
    PJconsts* buildOperation(pj_ctx* ctx) const;
    void clear();
    int convertSlice(PJconsts* op, double* x, double* y, double* z, size_t count) const;

    bool m_ready = false;
    int m_direction = 0;
    std::string m_systemText;
    std::string m_geoText;
    QString m_lastError;
    std::mutex m_mutex;
    std::map<std::thread::id, PJconsts*> m_operations;
};
