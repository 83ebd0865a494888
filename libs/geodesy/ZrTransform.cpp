/*
 * Converts points between a coordinate system given as proj4 text and its geographic system with
 * PROJ. SetProjSingle must succeed first: it derives both system texts and builds the operation
 * for the calling thread. Other threads that convert get their own operation, built from those
 * texts on first use and kept in a map under the mutex. Large arrays are cut into slices for
 * short-lived workers, whose operations stay out of the map. Points that fail come back from the
 * array conversion as the null value and are counted.
 */
#include "libs/geodesy/ZrTransform.h"

#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/GeoProjContext.h"
#include "libs/geodesy/GeoRecords.h"

#include <proj.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The geographic side for systems that carry their own shift to WGS 84.
const char* kWgs84Geographic = "+proj=longlat +datum=WGS84 +no_defs +type=crs";

} // namespace

ZrTransform::ZrTransform() = default;

ZrTransform::~ZrTransform()
{
    clear();
}

// The mutex guards the map, not the use of an operation taken from it, so this must not run while
// another thread is converting. The same holds for SetProjSingle, which starts here.
void ZrTransform::clear()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    for (auto& [id, op] : m_operations) {
        // The context of another thread may be gone: destroy in this one's.
        proj_assign_context(op, zrgeo::ThreadContext());
        proj_destroy(op);
    }
    m_operations.clear();
    m_ready = false;
}

bool ZrTransform::SetProjSingle(const QString& proj4, int direction)
{
    clear();
    m_lastError.clear();
    // Any value other than ZR_TRANSFORM_LONLAT_TO_XY counts as the inverse direction.
    m_direction = direction == ZR_TRANSFORM_LONLAT_TO_XY ? ZR_TRANSFORM_LONLAT_TO_XY : ZR_TRANSFORM_XY_TO_LONLAT;

    // No system text is anywhere near this long; a longer one is not handed to PROJ.
    if (proj4.size() > 65536) {
        m_lastError = QStringLiteral("the system text is too long");
        return false;
    }
    CProj4ParamAnalysis analysis;
    analysis.SetProj4String(proj4);
    if (analysis.GetProjMethod() == ZR_PROJ_METHOD_NONE) {
        m_lastError = QStringLiteral("no projection method in \"%1\"").arg(proj4.left(200));
        return false;
    }
    // PROJ needs an ellipsoid; a text that gives none (the system's own
    // " +proj=longlat +no_defs") is on WGS 84.
    if (analysis.EllipsoidName().isEmpty() && analysis.EllipsoidA().isEmpty() && analysis.Datum().isEmpty())
        analysis.setEllipsoidName(QStringLiteral("WGS84"));
    PJ_CONTEXT* ctx = zrgeo::ThreadContext();
    // Read back as PROJ prints our own analysis: the same terms the caller
    // stored, without what PROJ would not take (a "+type" of another kind).
    const std::string text = analysis.GetProj4String().toStdString() + " +type=crs";
    // "+type=crs" makes PROJ read the text as a coordinate system; without it, a "+proj=" text
    // would become a bare conversion with no geographic system to ask for.
    PJ* crs = proj_create(ctx, text.c_str());
    if (!crs) {
        m_lastError = QString::fromUtf8(proj_context_errno_string(ctx, proj_context_errno(ctx)));
        return false;
    }
    std::string geo;
    // A text with "+towgs84" terms gives a bound system. Pairing it with WGS 84 makes the
    // operation apply that shift. Otherwise the system's own geographic system is used, and only
    // the projection is computed.
    if (proj_get_type(crs) == PJ_TYPE_BOUND_CRS) {
        geo = kWgs84Geographic;
    } else {
        PJ* geodetic = proj_crs_get_geodetic_crs(ctx, crs);
        const char* s = geodetic ? proj_as_proj_string(ctx, geodetic, PJ_PROJ_4, nullptr) : nullptr;
        if (s)
            geo = s;
        // The text belongs to the PROJ object, so it had to be copied into `geo` before this.
        // Destroying a null object is allowed.
        proj_destroy(geodetic);
    }
    proj_destroy(crs);
    if (geo.empty()) {
        m_lastError = QStringLiteral("no geographic system for \"%1\"").arg(proj4.left(200));
        return false;
    }
    // Set before buildOperation, which reads both. They are kept because other threads and the
    // workers build from them later.
    m_systemText = text;
    m_geoText = geo;
    PJ* op = buildOperation(ctx);
    if (!op) {
        m_lastError = QString::fromUtf8(proj_context_errno_string(ctx, proj_context_errno(ctx)));
        return false;
    }
    std::lock_guard<std::mutex> guard(m_mutex);
    m_operations[std::this_thread::get_id()] = op;
    m_ready = true;
    return true;
}

// Goes from the geographic system to the given one, which fixes the meaning of the directions:
// forward is longitude and latitude to x and y. The caller owns the result.
PJ* ZrTransform::buildOperation(PJ_CONTEXT* ctx) const
{
    PJ* op = proj_create_crs_to_crs(ctx, m_geoText.c_str(), m_systemText.c_str(), nullptr);
    if (!op)
        return nullptr;
    // Longitude first, latitude second, whatever the systems' axis order.
    PJ* normal = proj_normalize_for_visualization(ctx, op);
    proj_destroy(op);
    return normal;
}

PJ* ZrTransform::operationForThisThread()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    if (!m_ready)
        return nullptr;
    const auto id = std::this_thread::get_id();
    auto it = m_operations.find(id);
    if (it != m_operations.end())
        return it->second;
    // Built while the lock is held, so first uses on several threads wait for one another. A
    // failure is not stored, and the next call tries again.
    PJ* op = buildOperation(zrgeo::ThreadContext());
    if (op)
        m_operations[id] = op;
    return op;
}

// Converts in place and returns the number of failed points. One bad coordinate spoils its whole
// point: x, y and, when given, z all become the null value.
int ZrTransform::convertSlice(PJ* op, double* x, double* y, double* z, size_t count) const
{
    // Inputs that must not convert become HUGE_VAL, which PROJ passes through
    // as a failure; every failure is then written as the null value.
    for (size_t i = 0; i < count; ++i) {
        if (!ZrGeoIsUsable(x[i]) || !ZrGeoIsUsable(y[i]) || (z && !std::isfinite(z[i]))) {
            x[i] = HUGE_VAL;
            y[i] = HUGE_VAL;
        }
    }
    const PJ_DIRECTION dir = m_direction == ZR_TRANSFORM_LONLAT_TO_XY ? PJ_FWD : PJ_INV;
    // The steps are in bytes between neighbouring values. Without heights, z has length 0, and
    // times are not used.
    proj_trans_generic(op, dir, x, sizeof(double), count, y, sizeof(double), count, z, z ? sizeof(double) : 0,
                       z ? count : 0, nullptr, 0, 0);
    int failed = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!ZrGeoIsUsable(x[i]) || !ZrGeoIsUsable(y[i]) || (z && !ZrGeoIsUsable(z[i]))) {
            x[i] = ZR_GEO_NULL_VALUE;
            y[i] = ZR_GEO_NULL_VALUE;
            if (z)
                z[i] = ZR_GEO_NULL_VALUE;
            ++failed;
        }
    }
    return failed;
}

int ZrTransform::ExecTransform(double* x, double* y, double* z, int count)
{
    if (count <= 0)
        return 0;
    if (!x || !y)
        return count;
    PJ* op = operationForThisThread();
    if (!op) {
        std::fill(x, x + count, ZR_GEO_NULL_VALUE);
        std::fill(y, y + count, ZR_GEO_NULL_VALUE);
        if (z)
            std::fill(z, z + count, ZR_GEO_NULL_VALUE);
        return count;
    }
    const unsigned hardware = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when unknown, hence the lower bound of 1. Four is the
    // upper bound, so 16 cores still give 4 workers.
    const int workers = count >= kParallelThreshold ? static_cast<int>(std::min(4u, std::max(1u, hardware))) : 1;
    if (workers <= 1)
        return convertSlice(op, x, y, z, static_cast<size_t>(count));

    // Each worker converts one slice with its own context and operation;
    // this thread takes the first slice with the object's own operation.
    const size_t n = static_cast<size_t>(count);
    // Rounded up so that the slices cover every point: 10 points over 4 workers give slices of 3,
    // 3, 3 and 1. Rounding up can also use up the points early: 5 over 4 gives a step of 2, and
    // the last worker would begin at 6, which the break below catches.
    const size_t step = (n + workers - 1) / static_cast<size_t>(workers);
    // One slot per worker, sized in advance, so the threads write their counts without a lock.
    std::vector<int> failures(static_cast<size_t>(workers), 0);
    std::vector<std::thread> threads;
    for (int w = 1; w < workers; ++w) {
        const size_t begin = step * static_cast<size_t>(w);
        if (begin >= n)
            break;
        const size_t len = std::min(step, n - begin);
        threads.emplace_back([this, &failures, w, begin, len, x, y, z] {
            PJ_CONTEXT* ctx = zrgeo::ThreadContext();
            PJ* own = buildOperation(ctx);
            if (!own) {
                std::fill(x + begin, x + begin + len, ZR_GEO_NULL_VALUE);
                std::fill(y + begin, y + begin + len, ZR_GEO_NULL_VALUE);
                if (z)
                    std::fill(z + begin, z + begin + len, ZR_GEO_NULL_VALUE);
                failures[static_cast<size_t>(w)] = static_cast<int>(len);
                return;
            }
            failures[static_cast<size_t>(w)] =
                convertSlice(own, x + begin, y + begin, z ? z + begin : nullptr, len);
            // Must happen before the thread ends, because its context is destroyed with it.
            proj_destroy(own);
        });
    }
    failures[0] = convertSlice(op, x, y, z, std::min(step, n));
    // The slots may be summed, and the caller's arrays used, only after the workers are done.
    for (std::thread& t : threads)
        t.join();
    int failed = 0;
    for (int f : failures)
        failed += f;
    return failed;
}

bool ZrTransform::ExecTransform(double& x, double& y)
{
    PJ* op = operationForThisThread();
    if (!op || !ZrGeoIsUsable(x) || !ZrGeoIsUsable(y))
        return false;
    // Works on copies, so a failed conversion leaves the caller's values as they were, unlike the
    // array version, which overwrites them with the null value.
    double px = x;
    double py = y;
    if (convertSlice(op, &px, &py, nullptr, 1) != 0)
        return false;
    x = px;
    y = py;
    return true;
}
