/*
 * Turns contacts, orientations and faults into a coded voxel grid with interface meshes, and
 * classifies points against the solved result. ComputeGeoModel checks the input, solves the fault
 * fields, then the series fields that use fault signs, samples them layer by layer and traces the
 * interfaces from the stored potentials. The solved GeoSolvedFields stay with the result, so
 * ClassifyPoints later applies the same ownership and code rules to free points. Stratum codes run
 * from 1 in legend order, and 0 stands for above the topography or outside the box. Heavy loops go
 * through RunParallel, whose work items write to separate ranges of shared arrays.
 */
#include "libs/strata/kernel/GeoModelKernel.h"

#include "libs/strata/kernel/GeoKernelFields.h"
#include "libs/strata/kernel/GeoKernelSolve.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/voxel/Tangent3DAlg.h"
#include "scene3d/voxel/VoxelModel.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <utility>

namespace zr::strata {

namespace geokernel_main {

QString Text(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// The standard lets hardware_concurrency return 0, hence the floor of one; zero items also give
// one worker, which finds nothing to do and ends.
unsigned WorkerCount(std::size_t items)
{
    const unsigned hw = std::max(1u, std::thread::hardware_concurrency());
    return unsigned(std::min<std::size_t>(hw, std::max<std::size_t>(items, 1)));
}

// Runs work(i) for i in [0, count) on worker threads; the calling thread
// reports progress (base + done of total) and stops handing out items when
// the progress asks to cancel. False on a cancel. What an item throws (out of
// memory) stops the others and is thrown again here, on the calling thread.
bool RunParallel(std::size_t count, const std::function<void(std::size_t)>& work, const GeoProgress& progress,
                 std::int64_t base, std::int64_t total)
{
    // Shared counter that hands each index to one worker; it may run past count by up to one step
    // per worker, which the comparison in the loop catches.
    std::atomic<std::size_t> next{0};
    // Counts finished items, not started ones, so the progress never claims work that is still
    // running.
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> failed{false};
    std::exception_ptr thrown;
    std::mutex mutex;
    std::condition_variable wake;
    std::vector<std::thread> pool;
    const unsigned workers = WorkerCount(count);
    for (unsigned t = 0; t < workers; ++t)
        pool.emplace_back([&]() {
            for (std::size_t i; !stop.load(std::memory_order_relaxed) && (i = next.fetch_add(1)) < count;) {
                try {
                    work(i);
                } catch (...) {
                    // The lock keeps the first exception when several workers fail together, and
                    // sets the flags while the caller is either waiting or yet to test its
                    // predicate, so the wake-up is not lost.
                    std::lock_guard<std::mutex> lock(mutex);
                    if (!thrown)
                        thrown = std::current_exception();
                    failed.store(true);
                    stop.store(true);
                    wake.notify_one();
                    return;
                }
                // The count rises before the lock is taken: a caller that has just tested the old
                // count is then already waiting when the notify comes, and one that tests later
                // sees the new value.
                done.fetch_add(1);
                std::lock_guard<std::mutex> lock(mutex);
                wake.notify_one();
            }
        });
    bool cancelled = false;
    // No real count equals this start value, so the progress is called once with nothing done yet,
    // before the first item ends.
    std::size_t reported = std::numeric_limits<std::size_t>::max();
    for (;;) {
        // After a failure the count can no longer reach its goal, so this exit is needed for the
        // loop to end.
        if (failed.load())
            break;
        const std::size_t now = done.load();
        if (progress && now != reported) {
            reported = now;
            // Asked on a changed count, including the final one: a refusal at that last call still
            // makes the whole run count as cancelled.
            if (!progress(base + std::int64_t(now), total)) {
                cancelled = true;
                stop.store(true);
                break;
            }
        }
        if (now >= count)
            break;
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate compares with the count read at the top of this round, so an item finished
        // in between ends the wait at once; the timeout merely bounds the sleep.
        wake.wait_for(lock, std::chrono::milliseconds(20), [&]() { return done.load() != now || failed.load(); });
    }
    // All workers are joined before the exception is read or the function returns, since they hold
    // references to these locals and to the caller's work.
    for (auto& t : pool)
        t.join();
    if (thrown)
        std::rethrow_exception(thrown);
    return !cancelled;
}

// Unit pole of a measured plane towards younger rocks (flag 1: overturned).
void Pole(const GMPoint5d& o, double pole[3])
{
    // Azimuth is measured from +y towards +x. A plane dipping 30 degrees towards 90 gives (0.5, 0,
    // 0.866); with flag 1 the whole vector is negated and points down.
    const double az = o.dipDirection * M_PI / 180.0, dip = o.dip * M_PI / 180.0;
    const double s = o.flag == 1 ? -1.0 : 1.0;
    pole[0] = s * std::sin(dip) * std::sin(az);
    pole[1] = s * std::sin(dip) * std::cos(az);
    pole[2] = s * std::cos(dip);
}

bool Finite(double v) { return std::isfinite(v); }

// A corner of the isosurface pass, by the bits of its coordinates.
struct CornerKey {
    std::uint32_t b[3];
    // Copies the bits instead of comparing floats, so that equality agrees with the hash. 0.0 and
    // -0.0 therefore count as different corners.
    static CornerKey Of(const scene3d::CVector3f& p)
    {
        CornerKey k;
        std::memcpy(&k.b[0], &p.x, 4);
        std::memcpy(&k.b[1], &p.y, 4);
        std::memcpy(&k.b[2], &p.z, 4);
        return k;
    }
    bool operator==(const CornerKey&) const = default;
};

// Each 32-bit word is spread over 64 bits by an odd multiplier, and the shifts fold high bits
// down, so neighbouring coordinates that differ in few bits still land in different buckets as a
// rule.
struct CornerHash {
    std::size_t operator()(const CornerKey& k) const
    {
        std::uint64_t h = k.b[0] * 0x9E3779B97F4A7C15ull;
        h ^= (h >> 29) + k.b[1] * 0xC2B2AE3D27D4EB4Full;
        h ^= (h >> 31) + k.b[2] * 0x165667B19E3779F9ull;
        return std::size_t(h ^ (h >> 32));
    }
};

} // namespace geokernel_main


// ---- the solved fields --------------------------------------------------

void GeoSolvedFields::SeriesPotentials(std::size_t n, const double* ux, const double* uy, const double* uz,
                                       std::vector<double>& phi) const
{
    // One run of n values per series: with n = 4, point 3 of series 1 is at 1 * 4 + 3 = 7. Series
    // without a field keep the NaN, so callers must test hasField before they use a value.
    phi.assign(series.size() * n, std::numeric_limits<double>::quiet_NaN());
    // Fault potentials are evaluated once per batch and shared by all series. They start at 0
    // because EvaluateFieldSources adds to its output.
    std::vector<double> fphi(faults.size() * n, 0.0);
    for (std::size_t f = 0; f < faults.size(); ++f)
        EvaluateFieldSources(faults[f].field, n, ux, uy, uz, fphi.data() + f * n, nullptr, nullptr, nullptr);
    for (std::size_t s = 0; s < series.size(); ++s) {
        const GeoSeriesRule& rule = series[s];
        if (!rule.hasField)
            continue;
        double* out = phi.data() + s * n;
        // The NaN fill must be cleared first, since the sources are added to what is there.
        std::fill(out, out + n, 0.0);
        EvaluateFieldSources(rule.field, n, ux, uy, uz, out, nullptr, nullptr, nullptr);
        for (std::size_t t = 0; t < rule.field.faults.size(); ++t) {
            // The field's fault list holds indices into this object's faults, which is why the
            // order of that vector must not change after the solve.
            const std::size_t f = std::size_t(rule.field.faults[t]);
            const double coef = rule.field.faultCoef[t];
            const double* fp = fphi.data() + f * n;
            // A fault shifts the series by +coef on or above its isovalue and by -coef below. The
            // test must match the one that gave the signs in ComputeGeoModel, or the solved
            // coefficients would be applied to the wrong block.
            const double iso = faults[f].isovalue;
            for (std::size_t p = 0; p < n; ++p)
                out[p] += fp[p] >= iso ? coef : -coef;
        }
    }
}

int GeoSolvedFields::OwnerOf(const double* phi, std::size_t stride) const
{
    // Walks from the youngest series down and returns the first that claims the point. The last
    // series is not tested and takes what is left; with no series at all the result is -1.
    const int count = int(series.size());
    for (int s = 0; s + 1 < count; ++s) {
        const GeoSeriesRule& rule = series[std::size_t(s)];
        if (!rule.hasField)
            continue;
        const double own = phi[std::size_t(s) * stride];
        if (rule.onlap) {
            // An onlap series is bounded by the top of the next older series that has a field, not
            // by its own base. Series without a field are stepped over because their potential is
            // NaN.
            int t = s + 1;
            while (t < count && !series[std::size_t(t)].hasField)
                ++t;
            // Strictly above the older series' highest isovalue the point belongs to s; otherwise
            // the search goes on downwards. With no older field the series falls through to the
            // test on its own base.
            if (t < count) {
                if (phi[std::size_t(t) * stride] > series[std::size_t(t)].isovalues.front())
                    return s;
                continue;
            }
        }
        // Any other series owns what is on or above its lowest isovalue: with isovalues 0.4 and
        // 0.1, a potential of 0.2 is owned and 0.05 passes to the older series. A rule with a
        // field must have at least one isovalue.
        if (own >= rule.isovalues.back())
            return s;
    }
    return count - 1;
}

std::uint8_t GeoSolvedFields::CodeWithin(int s, double phi) const
{
    // Isovalues fall, so the first one not above phi names the stratum: isovalues {0.4, 0.1} with
    // codes {1, 2} give code 2 at 0.2. The bottom code is reached in the last series or in an
    // onlap series, where a point can be owned below all isovalues.
    const GeoSeriesRule& rule = series[std::size_t(s)];
    if (rule.hasField)
        for (std::size_t i = 0; i < rule.isovalues.size(); ++i)
            if (phi >= rule.isovalues[i])
                return rule.isoCodes[i];
    return rule.bottomCode;
}

double GeoSolvedFields::TopographyAt(double x, double y) const
{
    if (topo.empty() || topoNx <= 0 || topoNy <= 0)
        return kGeoNullZ;
    // Position in units of columns, with whole numbers at column centres: for a box from 0 to 100
    // with 10 columns, x = 25 gives 2.5 - 0.5 = 2, the centre of column 2.
    const double fx = (x - box.minX) / (box.maxX - box.minX) * topoNx - 0.5;
    const double fy = (y - box.minY) / (box.maxY - box.minY) * topoNy - 0.5;
    // The clamp holds the edge value constant over the outer half column and beyond. It also makes
    // the value non-negative, so the cast to int rounds down.
    const double cxf = std::clamp(fx, 0.0, double(topoNx - 1));
    const double cyf = std::clamp(fy, 0.0, double(topoNy - 1));
    const int i0 = std::min(int(cxf), topoNx - 1), j0 = std::min(int(cyf), topoNy - 1);
    // On the last column, or with a single one, both neighbours are the same column and the
    // interpolation returns its value.
    const int i1 = std::min(i0 + 1, topoNx - 1), j1 = std::min(j0 + 1, topoNy - 1);
    const double tx = cxf - i0, ty = cyf - j0;
    const auto at = [&](int i, int j) { return topo[std::size_t(j) * std::size_t(topoNx) + std::size_t(i)]; };
    const double a = at(i0, j0), b = at(i1, j0), c = at(i0, j1), d = at(i1, j1);
    // One unknown corner is enough to give up the interpolation, even if its weight is zero;
    // otherwise the null marker would be blended into a height.
    if (a != kGeoNullZ && b != kGeoNullZ && c != kGeoNullZ && d != kGeoNullZ)
        return (a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty;
    // The nearest column may itself be unknown, in which case kGeoNullZ goes back to the caller as
    // the sign that there is no topography here.
    const int ni = std::clamp(int(std::lround(fx)), 0, topoNx - 1);
    const int nj = std::clamp(int(std::lround(fy)), 0, topoNy - 1);
    return at(ni, nj);
}

void GeoSolvedFields::Owners(std::size_t n, const double* ux, const double* uy, const double* uz, const double* wx,
                             const double* wy, const double* wz, int* owners) const
{
    std::vector<double> phi;
    SeriesPotentials(n, ux, uy, uz, phi);
    for (std::size_t p = 0; p < n; ++p) {
        const double t = TopographyAt(wx[p], wy[p]);
        // The potentials of point p are read with stride n from offset p. A point exactly at the
        // topography still belongs to a series, because the cut is strict.
        owners[p] = (t != kGeoNullZ && wz[p] > t) ? -1 : OwnerOf(phi.data() + p, n);
    }
}

void GeoSolvedFields::Classify(std::size_t n, const double* ux, const double* uy, const double* uz,
                               const double* wx, const double* wy, const double* wz, std::uint8_t* codes) const
{
    // Same topography cut and owner search as Owners, followed by the lookup of the code inside
    // the owning series, so codes and owners agree at a point.
    std::vector<double> phi;
    SeriesPotentials(n, ux, uy, uz, phi);
    for (std::size_t p = 0; p < n; ++p) {
        const double t = TopographyAt(wx[p], wy[p]);
        if (t != kGeoNullZ && wz[p] > t) {
            codes[p] = 0;
            continue;
        }
        const int s = OwnerOf(phi.data() + p, n);
        // The owner is negative when there are no series; it must be tested before it serves as an
        // index.
        codes[p] = s < 0 ? 0 : CodeWithin(s, phi[std::size_t(s) * n + p]);
    }
}

// ---- the result -----------------------------------------------------------

GeoModelResult::GeoModelResult() = default;
GeoModelResult::~GeoModelResult() = default;
// A copy shares the solved fields through the shared pointer rather than duplicating them.
GeoModelResult::GeoModelResult(const GeoModelResult&) = default;
GeoModelResult& GeoModelResult::operator=(const GeoModelResult&) = default;
GeoModelResult::GeoModelResult(GeoModelResult&&) noexcept = default;
GeoModelResult& GeoModelResult::operator=(GeoModelResult&&) noexcept = default;

void GeoModelResult::ClassifyPoints(const Point3d* points, std::size_t count, std::uint8_t* codesOut) const
{
    if (count == 0)
        return;
    // A result that was never computed has no fields and answers 0 for all points.
    const GeoSolvedFields* f = m_fields.get();
    if (!f || f->series.empty()) {
        std::fill(codesOut, codesOut + count, std::uint8_t(0));
        return;
    }
    constexpr std::size_t kChunk = 2048;
    // Rounded up: 5000 points make 3 chunks, the last with 5000 - 4096 = 904 points.
    const std::size_t chunks = (count + kChunk - 1) / kChunk;
    const auto run = [&](std::size_t c) {
        const std::size_t at = c * kChunk, n = std::min(kChunk, count - at);
        std::vector<double> buf(6 * n);
        // Six runs of n values in one allocation: unit-box coordinates first, then world
        // coordinates, which the topography cut needs.
        double *ux = buf.data(), *uy = ux + n, *uz = uy + n, *wx = uz + n, *wy = wx + n, *wz = wy + n;
        std::vector<std::uint8_t> inside(n);
        for (std::size_t p = 0; p < n; ++p) {
            const Point3d& q = points[at + p];
            // The faces of the box count as inside.
            inside[p] = q.x >= box.minX && q.x <= box.maxX && q.y >= box.minY && q.y <= box.maxY &&
                        q.z >= box.minZ && q.z <= box.maxZ;
            wx[p] = q.x, wy[p] = q.y, wz[p] = q.z;
            // Points outside the box take the unit-box origin as a placeholder, so the batch stays
            // contiguous; the code they get from it is overwritten with 0 below.
            ux[p] = inside[p] ? (q.x - f->cx) * f->scale : 0.0;
            uy[p] = inside[p] ? (q.y - f->cy) * f->scale : 0.0;
            uz[p] = inside[p] ? (q.z - f->cz) * f->scale : 0.0;
        }
        f->Classify(n, ux, uy, uz, wx, wy, wz, codesOut + at);
        for (std::size_t p = 0; p < n; ++p)
            if (!inside[p])
                codesOut[at + p] = 0;
    };
    // Small calls (a raster row, one point) run here: their callers already
    // spread rows over threads, and starting threads would cost more.
    if (count <= 4 * kChunk) {
        for (std::size_t c = 0; c < chunks; ++c)
            run(c);
        return;
    }
    // Chunks write to separate parts of codesOut, so no lock is needed. Without a progress the run
    // cannot be cancelled, which is why the return value is not looked at.
    geokernel_main::RunParallel(chunks, run, {}, 0, 0);
}

const std::vector<double>* GeoModelResult::TopographySamples() const
{
    // The samples are handed out only when they lie on this result's own columns, since a caller
    // indexes them by nx and ny. The pointer refers into the solved fields and is valid no longer
    // than they are.
    if (!m_fields || m_fields->topo.empty() || m_fields->topoNx != nx || m_fields->topoNy != ny)
        return nullptr;
    return &m_fields->topo;
}

std::uint8_t GeoModelResult::ClassifyAt(const Point3d& p) const
{
    // A batch of one, which ClassifyPoints handles on the calling thread.
    std::uint8_t code = 0;
    ClassifyPoints(&p, 1, &code);
    return code;
}

bool GeoModelResult::operator==(const GeoModelResult& o) const
{
    // Copies share one object and compare equal by pointer, which spares the comparison of all
    // weights. Otherwise both must have fields, and these are compared by value.
    const bool fieldsEqual = m_fields == o.m_fields || (m_fields && o.m_fields && *m_fields == *o.m_fields);
    return box == o.box && nx == o.nx && ny == o.ny && nz == o.nz && codes == o.codes && legend == o.legend &&
           interfaces == o.interfaces && fieldsEqual;
}

// ---- compute ---------------------------------------------------------------

namespace geokernel_main {

struct SeriesPlan {
    FieldConstraints constraints;
    std::vector<std::vector<std::size_t>> strataPoints; // per stratum: its points (unit box), flattened xyz
};

// The box centre goes to 0 and the longest side spans -0.5 to 0.5: with x from 0 to 1000 as the
// longest side, 750 becomes 0.25. One scale for all three axes keeps angles, so the poles need no
// conversion.
void ToUnit(const GeoSolvedFields& f, double x, double y, double z, double out[3])
{
    out[0] = (x - f.cx) * f.scale;
    out[1] = (y - f.cy) * f.scale;
    out[2] = (z - f.cz) * f.scale;
}

// Mean of a field (with its fault terms) at points.
double MeanAt(const GeoField& field, const std::vector<GeoFaultRule>& faults, const std::vector<double>& pts)
{
    // Points come flattened as xyz triples. The list must not be empty, as the sum is divided by
    // n; callers leave out strata without contacts.
    const std::size_t n = pts.size() / 3;
    std::vector<double> x(n), y(n), z(n), phi(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = pts[3 * i], y[i] = pts[3 * i + 1], z[i] = pts[3 * i + 2];
    // With a nugget the increments are not met exactly, so the contacts of one stratum sit at
    // slightly different potentials; their mean serves as its isovalue.
    EvaluateFieldFull(field, faults, n, x.data(), y.data(), z.data(), phi.data(), nullptr, nullptr, nullptr);
    double sum = 0;
    for (const double v : phi)
        sum += v;
    return sum / double(n);
}

// Constraints of one interface set (a stratum or a fault): increments
// against its first point, gradients of its orientations.
void AddPoints(const GeoSolvedFields& f, const std::vector<Point3d>& pts, int refId, FieldConstraints& c,
               std::vector<double>& unitPts)
{
    // A set of n points gives n - 1 increments. A single point gives none, yet it is still listed
    // in unitPts and so receives an isovalue from the field.
    if (pts.empty())
        return;
    double ref[3];
    geokernel_main::ToUnit(f, pts[0].x, pts[0].y, pts[0].z, ref);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        double p[3];
        geokernel_main::ToUnit(f, pts[i].x, pts[i].y, pts[i].z, p);
        unitPts.insert(unitPts.end(), p, p + 3);
        // The first point against itself would add a zero row, which makes the system singular
        // when there is no nugget.
        if (i == 0)
            continue;
        FieldIncrement inc;
        std::memcpy(inc.p, p, sizeof p);
        std::memcpy(inc.ref, ref, sizeof ref);
        // Shared by all increments of the set, so that SolveField merges their common reference
        // into one source.
        inc.refId = refId;
        c.increments.push_back(inc);
    }
}

void AddOrientations(const GeoSolvedFields& f, const std::vector<GMPoint5d>& os, FieldConstraints& c)
{
    // Orientations enter as gradients of the whole field. They are not tied to an isovalue, so it
    // does not matter which stratum of the series lists them.
    for (const GMPoint5d& o : os) {
        FieldGradient g;
        geokernel_main::ToUnit(f, o.x, o.y, o.z, g.p);
        geokernel_main::Pole(o, g.pole);
        c.gradients.push_back(g);
    }
}

// An empty list passes; whether a series or fault may be empty is decided separately in
// ComputeGeoModel.
bool AllFinite(const std::vector<Point3d>& pts)
{
    return std::all_of(pts.begin(), pts.end(), [](const Point3d& p) { return geokernel_main::Finite(p.x) && geokernel_main::Finite(p.y) && geokernel_main::Finite(p.z); });
}

bool AllFinite(const std::vector<GMPoint5d>& os)
{
    return std::all_of(os.begin(), os.end(), [](const GMPoint5d& o) {
        return geokernel_main::Finite(o.x) && geokernel_main::Finite(o.y) && geokernel_main::Finite(o.z) && geokernel_main::Finite(o.dipDirection) && geokernel_main::Finite(o.dip);
    });
}

QString TooMany(const QString& name, std::int64_t count)
{
    return geokernel_main::Text("Too many points in series %1 (%2): thin the feature points.",
                "系列 %1 的点过多（%2）：请抽稀特征点。")
        .arg(name)
        .arg(count);
}

} // namespace geokernel_main

// False with an error text means a refusal or a failure; false with an empty text means that the
// progress asked to cancel. In both cases the result is left as it was, because it is assigned in
// a single move at the end.
bool ComputeGeoModel(const GeoKernelInput& input, GeoModelResult& result, QString* error, const GeoProgress& progress)
try {
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    if (error)
        error->clear();
    const Box3D& box = input.box;
    const GeoComputeSettings& set = input.settings;
    if (!box.IsValid() || !geokernel_main::Finite(box.minX) || !geokernel_main::Finite(box.maxX) || !geokernel_main::Finite(box.minY) || !geokernel_main::Finite(box.maxY) ||
        !geokernel_main::Finite(box.minZ) || !geokernel_main::Finite(box.maxZ))
        return fail(geokernel_main::Text("The model extent is not valid.", "模型范围无效。"));
    const std::int64_t cells = std::int64_t(set.nx) * set.ny * set.nz;
    // The product must fit a signed 32-bit integer: 2048 x 1024 x 1024 is 2^31 and already one
    // cell too many.
    if (set.nx < 1 || set.ny < 1 || set.nz < 1 || set.nx > 100000 || set.ny > 100000 || set.nz > 100000 ||
        cells > (std::int64_t(1) << 31) - 1)
        return fail(geokernel_main::Text("The compute grid is not valid.", "计算网格无效。"));
    // What the compute holds per cell: its code, a float potential per
    // series with a field, and the double grid the interfaces are traced in.
    std::int64_t fieldSeries = 0;
    // A series counts here if it has a contact, since the checks below refuse contacts without an
    // orientation and the reverse; such a series is the one that gets a field.
    for (const KernelSeries& s : input.series) {
        bool points = false;
        for (const KernelStratum& st : s.strata)
            points = points || !st.interfacePoints.empty();
        fieldSeries += points ? 1 : 0;
    }
    // With two such series this is 1 + 8 + 8 = 17 bytes per cell. The double grid counts once
    // because it is released before the next series is traced.
    const std::int64_t bytesPerCell = 1 + 4 * fieldSeries + std::int64_t(sizeof(double));
    // Divides the limit instead of multiplying the cells, so the comparison cannot overflow.
    if (cells > kMaxComputeBytes / bytesPerCell)
        return fail(geokernel_main::Text("The compute grid of %1 cells needs about %2 MB of memory, more than the %3 MB "
                                         "a model may take: use fewer cells.",
                                         "%1 个单元的计算网格约需 %2 MB 内存，超过模型可用的 %3 MB：请减少网格数。")
                        .arg(cells)
                        .arg(double(cells) * double(bytesPerCell) / double(1 << 20), 0, 'f', 0)
                        .arg(kMaxComputeBytes >> 20));
    // Written as a negated comparison so that NaN is refused as well. A range of 0 is allowed and
    // stands for the box diagonal.
    if (!(set.range >= 0) || !geokernel_main::Finite(set.range) || !(set.nuggetRatio >= 0) || !geokernel_main::Finite(set.nuggetRatio))
        return fail(geokernel_main::Text("The range or nugget is not valid.", "变程或块金值无效。"));

    // The legend: strata in series order, youngest first.
    std::vector<StrataParam> legend;
    // A stratum's code is its position in this list plus one. The numbering of the series below
    // and the naming of the interfaces both rely on that order.
    for (const KernelSeries& s : input.series)
        for (const KernelStratum& st : s.strata) {
            StrataParam p;
            p.kind = kStrataKindStratum;
            p.name = st.name;
            p.series = s.name;
            p.flag = s.onlap;
            p.colour = st.colour;
            legend.push_back(p);
        }
    if (legend.empty())
        return fail(geokernel_main::Text("The model has no strata.", "模型没有地层。"));
    // Codes are stored in 8 bits and 0 is taken for no stratum, which leaves 1 to 255.
    if (legend.size() > 255)
        return fail(geokernel_main::Text("The model has more than 255 strata.", "模型的地层超过 255 个。"));

    // Refusals that need no solving come first.
    for (const KernelSeries& s : input.series) {
        std::int64_t points = 0, orientations = 0;
        for (const KernelStratum& st : s.strata) {
            points += std::int64_t(st.interfacePoints.size());
            orientations += std::int64_t(st.orientations.size());
            if (!geokernel_main::AllFinite(st.interfacePoints) || !geokernel_main::AllFinite(st.orientations))
                return fail(geokernel_main::Text("Series %1 holds a point that is not a number.", "系列 %1 含有非数值的点。").arg(s.name));
        }
        // An upper bound on the rows of the system: an orientation gives three, while the first
        // contact of each stratum serves as reference and gives none.
        const std::int64_t constraints = points + 3 * orientations;
        if (constraints > kMaxSeriesConstraints)
            return fail(geokernel_main::TooMany(s.name, constraints));
        // A series must have both contacts and orientations or neither. The solve loop depends on
        // this: it takes a missing gradient as the sign of a series without a field, and a field
        // as proof that at least one isovalue exists.
        if (orientations > 0 && points == 0)
            return fail(geokernel_main::Text("Series %1 has orientations but no interface point: add contacts of its strata.",
                             "系列 %1 有产状但没有界面点：请添加其地层的界线点。")
                            .arg(s.name));
        if (points > 0 && orientations == 0)
            return fail(geokernel_main::Text("Series %1 has no orientation: add at least one dip.", "系列 %1 没有产状：请至少添加一个产状。")
                            .arg(s.name));
    }
    for (const KernelFault& f : input.faults) {
        const std::int64_t constraints = std::int64_t(f.points.size()) + 3 * std::int64_t(f.orientations.size());
        if (constraints > kMaxSeriesConstraints)
            return fail(geokernel_main::TooMany(f.name, constraints));
        if (!geokernel_main::AllFinite(f.points) || !geokernel_main::AllFinite(f.orientations))
            return fail(geokernel_main::Text("Fault %1 holds a point that is not a number.", "断层 %1 含有非数值的点。").arg(f.name));
        // Offset indices outside the series list are ignored. A fault that offsets nothing may be
        // incomplete, because it is not solved.
        bool offsets = false;
        for (const int s : f.offsetSeries)
            offsets = offsets || (s >= 0 && std::size_t(s) < input.series.size());
        if (offsets && (f.points.empty() || f.orientations.empty()))
            return fail(geokernel_main::Text("Fault %1 needs points and at least one orientation.", "断层 %1 需要点和至少一个产状。")
                            .arg(f.name));
    }

    auto fields = std::make_shared<GeoSolvedFields>();
    GeoSolvedFields& F = *fields;
    F.box = box;
    F.cx = 0.5 * (box.minX + box.maxX);
    F.cy = 0.5 * (box.minY + box.maxY);
    F.cz = 0.5 * (box.minZ + box.maxZ);
    const double ex = box.maxX - box.minX, ey = box.maxY - box.minY, ez = box.maxZ - box.minZ;
    // The longest side becomes 1. The range below is converted with it: a box of 1000 x 1000 x 500
    // has a diagonal of 1500, so a range of 0 becomes 1.5.
    F.scale = 1.0 / std::max({ex, ey, ez});
    const double diag = std::sqrt(ex * ex + ey * ey + ez * ez);
    const double range = (set.range > 0 ? set.range : diag) * F.scale;
    const QString unsolvable = geokernel_main::Text("The field of %1 cannot be solved: add contacts or orientations.",
                                    "%1 的势场无法求解：请添加界线点或产状。");

    // Faults first: each a one-interface field; faults that offset nothing are kept out.
    std::vector<int> faultSlot(input.faults.size(), -1);
    // faultSlot maps an input fault to its place among the solved ones, with -1 for those left
    // out; the series loop needs the map because the two lists can differ in length.
    for (std::size_t fi = 0; fi < input.faults.size(); ++fi) {
        const KernelFault& f = input.faults[fi];
        bool offsets = false;
        for (const int s : f.offsetSeries)
            offsets = offsets || (s >= 0 && std::size_t(s) < input.series.size());
        if (!offsets)
            continue;
        FieldConstraints c;
        std::vector<double> unitPts;
        geokernel_main::AddPoints(F, f.points, 0, c, unitPts);
        geokernel_main::AddOrientations(F, f.orientations, c);
        GeoFaultRule rule;
        if (!SolveField(c, range, set.nuggetRatio, rule.field))
            return fail(unsolvable.arg(f.name));
        // A fault's own field has no block terms, hence the empty fault list.
        rule.isovalue = geokernel_main::MeanAt(rule.field, {}, unitPts);
        faultSlot[fi] = int(F.faults.size());
        F.faults.push_back(std::move(rule));
    }

    // Series fields.
    std::uint8_t code = 1;
    // Goes through the input series in order, since codes are handed out as it advances. Faults
    // must be solved by now, because the block signs come from their fields.
    for (std::size_t si = 0; si < input.series.size(); ++si) {
        const KernelSeries& s = input.series[si];
        GeoSeriesRule rule;
        rule.onlap = s.onlap;
        FieldConstraints c;
        std::vector<std::vector<double>> strataPts(s.strata.size());
        for (std::size_t k = 0; k < s.strata.size(); ++k) {
            geokernel_main::AddPoints(F, s.strata[k].interfacePoints, int(k), c, strataPts[k]);
            geokernel_main::AddOrientations(F, s.strata[k].orientations, c);
        }
        const std::uint8_t firstCode = code;
        // Advances even for series that get no field, so codes stay in step with the legend. With
        // 255 strata the last advance wraps to 0, after the final code has been given out.
        code = std::uint8_t(code + s.strata.size());
        if (s.strata.empty())
            continue;
        // Without a field the whole series takes its oldest stratum: three strata starting at code
        // 4 give 6. OwnerOf passes over such a series unless it is the last.
        rule.bottomCode = std::uint8_t(firstCode + s.strata.size() - 1);
        if (c.gradients.empty()) {
            F.series.push_back(std::move(rule));
            continue;
        }
        for (std::size_t fi = 0; fi < input.faults.size(); ++fi) {
            const auto& offs = input.faults[fi].offsetSeries;
            // Offsets refer to the input's series index, which can differ from the index in
            // F.series because series without strata are not stored.
            if (faultSlot[fi] < 0 || std::find(offs.begin(), offs.end(), int(si)) == offs.end())
                continue;
            const GeoFaultRule& fault = F.faults[std::size_t(faultSlot[fi])];
            // All increments must have been added by now, since the signs are laid out by
            // increment number.
            const std::size_t n = c.increments.size();
            std::vector<double> x(2 * n), y(2 * n), z(2 * n), phi(2 * n, 0.0);
            for (std::size_t k = 0; k < n; ++k) {
                // Even entries hold the point and odd ones its reference, the layout SolveField
                // expects in faultSigns.
                x[2 * k] = c.increments[k].p[0], y[2 * k] = c.increments[k].p[1], z[2 * k] = c.increments[k].p[2];
                x[2 * k + 1] = c.increments[k].ref[0], y[2 * k + 1] = c.increments[k].ref[1];
                z[2 * k + 1] = c.increments[k].ref[2];
            }
            // The sources alone are enough here, as a fault field has no block terms of its own;
            // phi starts at 0 because the call adds to it.
            EvaluateFieldSources(fault.field, 2 * n, x.data(), y.data(), z.data(), phi.data(), nullptr, nullptr,
                                 nullptr);
            // SolveField uses the difference of each pair: 0 when point and reference lie in the
            // same block, 2 or -2 when the fault separates them.
            std::vector<double> signs(2 * n);
            for (std::size_t p = 0; p < 2 * n; ++p)
                signs[p] = phi[p] >= fault.isovalue ? 1.0 : -1.0;
            // The slot, not the input index, since it ends up in the field as an index into
            // F.faults.
            c.faultIds.push_back(faultSlot[fi]);
            c.faultSigns.push_back(std::move(signs));
        }
        if (!SolveField(c, range, set.nuggetRatio, rule.field))
            return fail(unsolvable.arg(s.name));
        rule.hasField = true;
        // Isovalues, ordered youngest (highest) first; the bottom code is a
        // stratum without contacts when there is one, else the lowest.
        std::vector<std::pair<double, std::uint8_t>> isos;
        int pointless = -1;
        for (std::size_t k = 0; k < s.strata.size(); ++k) {
            // No contacts means no isovalue. If several strata are like this, the last one, the
            // oldest in the list, supplies the bottom code.
            if (strataPts[k].empty()) {
                pointless = int(k);
                continue;
            }
            isos.emplace_back(geokernel_main::MeanAt(rule.field, F.faults, strataPts[k]), std::uint8_t(firstCode + k));
        }
        // The field decides the order, not the legend: means of 0.1 for code 4 and 0.3 for code 5
        // give the codes {5, 4}. Equal means keep the legend order, and CodeWithin then finds the
        // earlier stratum.
        std::stable_sort(isos.begin(), isos.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (const auto& [v, cd] : isos) {
            rule.isovalues.push_back(v);
            rule.isoCodes.push_back(cd);
        }
        // Codes 4, 5 and 6 with no contacts for 6 give bottom code 6; if all have contacts, the
        // stratum with the lowest isovalue also fills what lies below it.
        rule.bottomCode = pointless >= 0 ? std::uint8_t(firstCode + pointless) : isos.back().second;
        F.series.push_back(std::move(rule));
    }
    if (F.series.empty())
        return fail(geokernel_main::Text("The model has no strata.", "模型没有地层。"));

    // The topography at the column centres (on this thread: the caller's function need not be thread-safe).
    const int nx = set.nx, ny = set.ny, nz = set.nz;
    const double dx = ex / nx, dy = ey / ny, dz = ez / nz;
    if (input.topography) {
        // Filled row by row with x fastest, as TopographyAt reads it. A height that is not finite
        // becomes kGeoNullZ, which leaves that column uncut.
        F.topoNx = nx;
        F.topoNy = ny;
        F.topo.resize(std::size_t(nx) * std::size_t(ny));
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const double t = input.topography(box.minX + (i + 0.5) * dx, box.minY + (j + 0.5) * dy);
                F.topo[std::size_t(j) * std::size_t(nx) + std::size_t(i)] = geokernel_main::Finite(t) ? t : kGeoNullZ;
            }
    }

    // Which series need their potentials kept for the interfaces.
    std::vector<std::size_t> keepSlot(F.series.size(), std::size_t(-1));
    // Series with a field get consecutive slots in the potentials array; the others keep the
    // marker and take no memory.
    std::size_t kept = 0;
    for (std::size_t s = 0; s < F.series.size(); ++s)
        if (F.series[s].hasField)
            keepSlot[s] = kept++;
    const std::size_t layerCells = std::size_t(nx) * std::size_t(ny);
    std::vector<std::uint8_t> codes(static_cast<std::size_t>(cells));
    // Float halves the memory against double. The loss is made up later, when the interface
    // vertices are moved onto the analytic field.
    std::vector<float> potentials(kept * std::size_t(cells));
    // Progress counts one step per layer and one per traced series.
    const std::int64_t total = std::int64_t(nz) + std::int64_t(kept);

    // One item is one layer. It writes to its own cells in codes and potentials, so layers need no
    // lock between them.
    const bool done = geokernel_main::RunParallel(
        std::size_t(nz),
        [&](std::size_t k) {
            std::vector<double> buf(6 * std::size_t(nx));
            double *ux = buf.data(), *uy = ux + nx, *uz = uy + nx, *wx = uz + nx, *wy = wx + nx, *wz = wy + nx;
            std::vector<double> phi;
            const double zc = box.minZ + (double(k) + 0.5) * dz;
            for (int j = 0; j < ny; ++j) {
                const double yc = box.minY + (j + 0.5) * dy;
                for (int i = 0; i < nx; ++i) {
                    wx[i] = box.minX + (i + 0.5) * dx, wy[i] = yc, wz[i] = zc;
                    ux[i] = (wx[i] - F.cx) * F.scale, uy[i] = (yc - F.cy) * F.scale, uz[i] = (zc - F.cz) * F.scale;
                }
                F.SeriesPotentials(std::size_t(nx), ux, uy, uz, phi);
                // x runs fastest, then y, then z: with a 10 x 5 layer, k = 2 and j = 1 start at 2
                // * 50 + 10 = 110.
                const std::size_t row = k * layerCells + std::size_t(j) * std::size_t(nx);
                for (int i = 0; i < nx; ++i) {
                    const double t = F.topo.empty() ? kGeoNullZ : F.topo[std::size_t(j) * std::size_t(nx) + std::size_t(i)];
                    std::uint8_t cd = 0;
                    // The same cut as in Classify, but read straight from the column's own sample,
                    // as cell centres need no interpolation.
                    if (t == kGeoNullZ || zc <= t) {
                        const int s = F.OwnerOf(phi.data() + i, std::size_t(nx));
                        cd = F.CodeWithin(s, phi[std::size_t(s) * std::size_t(nx) + std::size_t(i)]);
                    }
                    codes[row + std::size_t(i)] = cd;
                }
                // Potentials are kept for the whole box, also above the topography and where
                // another series owns the cell, so the traced surfaces have no gaps; they are
                // trimmed triangle by triangle later.
                for (std::size_t s = 0; s < F.series.size(); ++s)
                    if (keepSlot[s] != std::size_t(-1))
                        for (int i = 0; i < nx; ++i)
                            potentials[keepSlot[s] * std::size_t(cells) + row + std::size_t(i)] =
                                float(phi[s * std::size_t(nx) + std::size_t(i)]);
            }
        },
        progress, 0, total);
    if (!done)
        return false;

    // Interfaces: the basal surface of each stratum with contacts.
    std::vector<std::vector<scene3d::StrataVertex>> perCode(legend.size() + 1);
    // The layers are already reported, so the series steps continue from there.
    std::int64_t step = nz;
    for (std::size_t s = 0; s < F.series.size(); ++s) {
        const GeoSeriesRule& rule = F.series[s];
        if (!rule.hasField)
            continue;
        scene3d::voxel::VoxelModel vm;
        vm.nx = nx, vm.ny = ny, vm.nz = nz;
        vm.x0 = box.minX, vm.y0 = box.minY, vm.z0 = box.minZ;
        vm.dx = dx, vm.dy = dy, vm.dz = dz;
        vm.Values.resize(std::size_t(cells));
        const float* src = potentials.data() + keepSlot[s] * std::size_t(cells);
        for (std::size_t c = 0; c < std::size_t(cells); ++c)
            vm.Values[c] = src[c];
        vm.ComputeRange();
        vm.UpdateExtent();
        scene3d::voxel::CTangent3DAlg alg;
        if (!alg.ComputeIsosurface(&vm, rule.isovalues, {})) {
            // A cancel asked through the compute's own progress stays a
            // cancel; any other failure is named.
            if (progress && !progress(step, total))
                return false;
            return fail(geokernel_main::Text("The interfaces of the model could not be built.", "模型的界面无法生成。"));
        }
        // Frees the double grid before the vertex buffers are allocated, and before the next
        // series fills its own.
        vm = scene3d::voxel::VoxelModel();
        // Mesh m is taken to belong to isovalue m, which also gives its code; the smaller of the
        // two counts limits the loop.
        for (std::size_t m = 0; m < alg.m_isoMeshes.size() && m < rule.isoCodes.size(); ++m) {
            const auto& pos = alg.m_isoMeshes[m].positions;
            const std::size_t nv = pos.size() - pos.size() % 3, nt = nv / 3;
            if (nt == 0)
                continue;
            // The pass emits a triangle soup: each corner is shared by several
            // triangles, bit for bit. The field is evaluated once per corner.
            std::vector<std::uint32_t> vid(nv);
            // vid maps each corner to its distinct vertex and firstOf maps a vertex back to one of
            // its corners: two triangles with a common edge have 6 corners but 4 vertices.
            std::vector<std::size_t> firstOf;
            {
                std::unordered_map<geokernel_main::CornerKey, std::uint32_t, geokernel_main::CornerHash> seen;
                seen.reserve(nv / 2);
                for (std::size_t v = 0; v < nv; ++v) {
                    const auto [it, added] =
                        seen.try_emplace(geokernel_main::CornerKey::Of(pos[v]), std::uint32_t(firstOf.size()));
                    if (added)
                        firstOf.push_back(v);
                    vid[v] = it->second;
                }
            }
            const std::size_t nu = firstOf.size();
            std::vector<double> buf(6 * nu);
            double *ux = buf.data(), *uy = ux + nu, *uz = uy + nu, *gx = uz + nu, *gy = gx + nu, *gz = gy + nu;
            std::vector<double> phiv(nu);
            for (std::size_t u = 0; u < nu; ++u) {
                const auto& p = pos[firstOf[u]];
                // Positions are counted in cells from the lower corner of the box; they go to
                // world coordinates first and then into the unit box, where the field is defined.
                ux[u] = (box.minX + p.x * dx - F.cx) * F.scale;
                uy[u] = (box.minY + p.y * dy - F.cy) * F.scale;
                uz[u] = (box.minZ + p.z * dz - F.cz) * F.scale;
            }
            constexpr std::size_t kChunk = 1024;
            const std::size_t chunks = (nu + kChunk - 1) / kChunk;
            // The pass interpolates linearly between cell centres (and holds the
            // outer half cells constant); one Newton step along the analytic
            // gradient puts each vertex on the field's own isosurface. A step
            // longer than half a cell (at a fault's jump) is not taken.
            const double iso = rule.isovalues[m];
            // Converted to unit-box length, since the vertices are moved there.
            const double maxStep = 0.5 * std::min({dx, dy, dz}) * F.scale;
            geokernel_main::RunParallel(chunks, [&](std::size_t c) {
                const std::size_t at = c * kChunk, n = std::min(kChunk, nu - at);
                EvaluateFieldFull(rule.field, F.faults, n, ux + at, uy + at, uz + at, phiv.data() + at, gx + at,
                                  gy + at, gz + at);
                for (std::size_t v = at; v < at + n; ++v) {
                    // Where the gradient vanishes there is no direction to move in, so the vertex
                    // stays; the negated test also covers NaN.
                    const double g2 = gx[v] * gx[v] + gy[v] * gy[v] + gz[v] * gz[v];
                    if (!(g2 > 0))
                        continue;
                    // The step is t times the gradient: with phi 0.48, isovalue 0.5 and gradient
                    // (0, 0, 2), t = 0.02 / 4 = 0.005 and the vertex rises by 0.01.
                    const double t = (iso - phiv[v]) / g2;
                    if (std::abs(t) * std::sqrt(g2) > maxStep)
                        continue;
                    ux[v] += t * gx[v], uy[v] += t * gy[v], uz[v] += t * gz[v];
                }
                // Evaluated again because the vertices have moved: the normals and the shifts of
                // the triangle centres below must come from the new positions.
                EvaluateFieldFull(rule.field, F.faults, n, ux + at, uy + at, uz + at, phiv.data() + at, gx + at,
                                  gy + at, gz + at);
            }, {}, 0, 0);
            // Where the series is present and below the topography: the point a
            // little up the field from each triangle's centre.
            std::vector<double> cb(6 * nt);
            double *cxu = cb.data(), *cyu = cxu + nt, *czu = cyu + nt, *cxw = czu + nt, *cyw = cxw + nt, *czw = cyw + nt;
            // On the surface itself rounding could put the owner test on either side of the
            // isovalue. A shift of a thousandth of the smallest cell up the field puts the test
            // point inside the stratum whose base this is.
            const double eps = 1e-3 * std::min({dx, dy, dz}) * F.scale;
            for (std::size_t t = 0; t < nt; ++t) {
                double c[3] = {0, 0, 0}, g[3] = {0, 0, 0};
                for (int v = 0; v < 3; ++v) {
                    const std::size_t q = vid[3 * t + std::size_t(v)];
                    c[0] += ux[q] / 3, c[1] += uy[q] / 3, c[2] += uz[q] / 3;
                    g[0] += gx[q], g[1] += gy[q], g[2] += gz[q];
                }
                const double gl = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
                // With no direction in the summed gradient, the centre is tested unshifted.
                if (gl > 0)
                    for (double& v : g)
                        v *= eps / gl;
                cxu[t] = c[0] + g[0], cyu[t] = c[1] + g[1], czu[t] = c[2] + g[2];
                // The topography is tested at the unshifted centre, in world coordinates.
                cxw[t] = F.cx + c[0] / F.scale, cyw[t] = F.cy + c[1] / F.scale, czw[t] = F.cz + c[2] / F.scale;
            }
            std::vector<int> owners(nt);
            const std::size_t tChunks = (nt + 1023) / 1024;
            geokernel_main::RunParallel(tChunks, [&](std::size_t c) {
                const std::size_t at = c * 1024, n = std::min<std::size_t>(1024, nt - at);
                F.Owners(n, cxu + at, cyu + at, czu + at, cxw + at, cyw + at, czw + at, owners.data() + at);
            }, {}, 0, 0);
            // The surface at a stratum's isovalue is its base, so the triangles are filed under
            // that stratum's code.
            auto& out = perCode[rule.isoCodes[m]];
            for (std::size_t t = 0; t < nt; ++t) {
                // Drops triangles above the topography (owner -1) and those where a different
                // series occupies the place, for instance where a younger one cuts down.
                if (owners[t] != int(s))
                    continue;
                // Wound so that the face normal points up the field, as the vertex normals do.
                for (const int v : {0, 2, 1}) {
                    const std::size_t q = vid[3 * t + std::size_t(v)];
                    scene3d::StrataVertex sv;
                    sv.x = F.cx + ux[q] / F.scale;
                    sv.y = F.cy + uy[q] / F.scale;
                    sv.z = F.cz + uz[q] / F.scale;
                    // The scale is the same on all axes, so a direction found in the unit box is
                    // also right in world coordinates.
                    const double gl = std::sqrt(gx[q] * gx[q] + gy[q] * gy[q] + gz[q] * gz[q]);
                    if (gl > 0)
                        sv.nx = gx[q] / gl, sv.ny = gy[q] / gl, sv.nz = gz[q] / gl;
                    else
                        sv.nz = 1;
                    out.push_back(sv);
                }
            }
        }
        // Counted once per series with a field, which brings the steps up to the total.
        ++step;
        if (progress && !progress(step, total))
            return false;
    }

    GeoModelResult next;
    next.box = box;
    next.nx = nx, next.ny = ny, next.nz = nz;
    next.codes = std::move(codes);
    // Starts at 1 because code 0 is no stratum; legend entry c - 1 belongs to code c. Strata whose
    // base left no triangles get no interface.
    for (std::size_t c = 1; c < perCode.size(); ++c) {
        if (perCode[c].empty())
            continue;
        scene3d::StrataInterface face;
        face.name = legend[c - 1].name;
        face.colour = legend[c - 1].colour;
        face.vertices = std::move(perCode[c]);
        next.interfaces.push_back(std::move(face));
    }
    // Moved after the loop above, which still reads names and colours from it.
    next.legend = std::move(legend);
    next.m_fields = std::move(fields);
    // The move assignment is noexcept, so the caller's result changes completely or not at all.
    result = std::move(next);
    return true;
} catch (const std::bad_alloc&) {
    // The result is only replaced at the very end: it is as it was.
    if (error)
        *error = geokernel_main::Text("Not enough memory to compute the model: use fewer cells.",
                                      "内存不足，无法计算模型：请减少网格数。");
    return false;
}

} // namespace zr::strata
