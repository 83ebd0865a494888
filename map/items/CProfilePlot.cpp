// The stacked profile plot and its legend: settings, records and the
// builder that turns a line database into lobes.
#include "map/items/CProfilePlot.h"

#include "map/items/ItemsFeedback.h"
#include "map/items/SurveyColumns.h"
#include "map/model/BaseGroupOwner.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrBase.h"

#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/archive/CArchive.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <numbers>
#include <thread>
#include <utility>
#include <vector>

namespace zr::items {

using zr::model::D2DPoint;
using zr::model::D2PolygonFeature;
using zr::model::D2Polyline;

namespace {

constexpr double kPi = std::numbers::pi;

void StoreParam(CArchive& ar, const QString& tag, const ProfilePlotParam& p)
{
    ar << tag;
    ar << p.ProfileChannel << p.ProfileScale << p.ProfileBase << p.ReservedDouble << p.DrawLine << p.Smooth
       << p.LineColor << p.LineThickness << p.LineStyle << p.LinePitch << p.PositiveFillColor
       << p.NegativeFillColor << p.MaxDownLineGap << p.ReservedInt << p.PositiveInvert << p.NegativeInvert
       << p.Order << p.ColorClassNum << p.FullVisible;
}

// Reads the record into a copy of `current`; the caller assigns it once the
// whole record was read.
ProfilePlotParam LoadParam(CArchive& ar, const char* name, const ProfilePlotParam& current)
{
    const int version = ar.ReadVersionTag(QLatin1String(name), CProfilePlot::kArchiveVersion, Qt::CaseInsensitive);
    ProfilePlotParam p = current;
    ar >> p.ProfileChannel >> p.ProfileScale >> p.ProfileBase >> p.ReservedDouble >> p.DrawLine >> p.Smooth >>
        p.LineColor >> p.LineThickness >> p.LineStyle >> p.LinePitch >> p.PositiveFillColor >>
        p.NegativeFillColor >> p.MaxDownLineGap >> p.ReservedInt >> p.PositiveInvert;
    if (version >= CProfilePlot::kArchiveVersionOrder) {
        ar >> p.NegativeInvert >> p.Order;
    } else {
        // Older records kept one order for both sides and no stacking choice.
        p.NegativeInvert = p.PositiveInvert;
        p.Order = 0;
    }
    ar >> p.ColorClassNum >> p.FullVisible;
    return p;
}

// One lobe being built: the trace ring and the base ring, point for point.
struct OpenLobe {
    std::vector<double> trace; // x, y pairs
    std::vector<double> base;
    bool above = false;
    bool open = false;
};

// Everything one build makes, kept apart from the plot until it succeeded.
class LobeBuilder {
public:
    LobeBuilder(const ProfilePlotParam& p, double smoothStep) : m_p(p), m_smoothStep(smoothStep) {}

    void Start(bool above, const D2DPoint& first)
    {
        m_lobe.trace.clear();
        m_lobe.base.clear();
        m_lobe.above = above;
        m_lobe.open = true;
        Append(first, first);
    }
    void Append(const D2DPoint& trace, const D2DPoint& base)
    {
        m_lobe.trace.push_back(trace.x);
        m_lobe.trace.push_back(trace.y);
        m_lobe.base.push_back(base.x);
        m_lobe.base.push_back(base.y);
    }
    bool IsOpen() const { return m_lobe.open; }
    bool Above() const { return m_lobe.above; }
    // Ends the open lobe and keeps it in its side's list.
    void Close()
    {
        if (!m_lobe.open)
            return;
        m_lobe.open = false;
        const int count = static_cast<int>(m_lobe.trace.size() / 2);
        auto polygon = std::make_unique<D2PolygonFeature>();
        polygon->lineWidth = m_p.LineThickness / 10.0;
        polygon->lineColor = m_p.LineColor;
        polygon->borderColor = m_p.LineColor;
        polygon->fillColor = m_lobe.above ? m_p.PositiveFillColor : m_p.NegativeFillColor;
        auto trace = std::make_unique<D2Polyline>();
        trace->AppendVertices(m_lobe.trace.data(), count);
        auto base = std::make_unique<D2Polyline>();
        base->AppendVertices(m_lobe.base.data(), count);
        std::unique_ptr<D2Polyline> smooth;
        if (m_p.Smooth) {
            smooth = std::make_unique<D2Polyline>();
            smooth->AppendVertices(m_lobe.trace.data(), count);
            smooth->Smooth(SmoothStep(count), 1, -1);
        }
        polygon->AddPart(std::move(trace));
        polygon->AddPart(std::move(base));
        if (smooth)
            polygon->AddPart(std::move(smooth));
        (m_lobe.above ? above : below).push_back(std::move(polygon));
    }

    std::vector<std::unique_ptr<D2PolygonFeature>> above;
    std::vector<std::unique_ptr<D2PolygonFeature>> below;

private:
    // The page's smoothing step, made longer where it would put more than
    // kSmoothPointsPerVertex points per trace vertex on the lobe (a plot
    // built off a page, at a tiny scale): the smoothed copy stays in
    // proportion to the data it comes from.
    double SmoothStep(int count) const
    {
        static constexpr double kSmoothPointsPerVertex = 16.0;
        double length = 0.0;
        for (int i = 2; i < count; ++i) {
            const double dx = m_lobe.trace[2 * size_t(i)] - m_lobe.trace[2 * size_t(i) - 2];
            const double dy = m_lobe.trace[2 * size_t(i) + 1] - m_lobe.trace[2 * size_t(i) - 1];
            length += std::sqrt(dx * dx + dy * dy);
        }
        const double most = kSmoothPointsPerVertex * count + 1024.0;
        return length / m_smoothStep > most ? length / most : m_smoothStep;
    }

    const ProfilePlotParam& m_p;
    double m_smoothStep;
    OpenLobe m_lobe;
};

// The direction the offsets of a line are laid along: lines run east and
// west (or north and south) put their positive side the same way.
double OffsetDirection(double theta)
{
    double phi = 2.0 * kPi - theta;
    if (phi >= 5.0 * kPi / 8.0 && phi < 11.0 * kPi / 8.0)
        phi = std::fabs(phi + kPi);
    if (phi >= 11.0 * kPi / 8.0 && phi < 13.0 * kPi / 8.0)
        phi -= kPi;
    return phi;
}

bool Missing(double v) { return IsMissingSample(v); }

// Where the trace segment P-Q crosses the baseline through A and B; the
// previous baseline point `previous` when the two run parallel.
D2DPoint BaselineCrossing(const D2DPoint& a, const D2DPoint& b, const D2DPoint& p, const D2DPoint& q,
                          const D2DPoint& previous)
{
    if (a.x == b.x && a.y == b.y)
        return a;
    const double den = (a.x - b.x) * (p.y - q.y) - (a.y - b.y) * (p.x - q.x);
    if (den == 0.0 || !std::isfinite(den))
        return previous;
    const double k = ((a.x - p.x) * (p.y - q.y) - (a.y - p.y) * (p.x - q.x)) / den;
    const D2DPoint c(a.x + k * (b.x - a.x), a.y + k * (b.y - a.y));
    return std::isfinite(c.x) && std::isfinite(c.y) ? c : previous;
}

// The columns of one line, whole, and the lobes it gives.
struct LineColumns {
    std::vector<double> x, y;   // measured, as stored
    std::vector<double> tx, ty; // measured, in the map's system
    std::vector<double> bx, by; // baseline points, in the map's system
    std::vector<double> value;
    // What the preparation found.
    bool transformed = false;
    bool preset = false;
    D2DPoint f, l;
    std::int64_t m = 0, h = 1, n = 0;
    double sinPhi = 0.0, cosPhi = 1.0;
};

bool ReadColumn(ZrLine& line, int channel, int n, std::vector<double>& out)
{
    ZrChannel* c = line.GetChannel(channel);
    if (!c)
        return false;
    out.resize(static_cast<size_t>(n));
    const int got = std::max(0, c->GetChannelData(out.data(), n));
    std::fill(out.begin() + std::min(got, n), out.end(), ZR_NULL_VALUE);
    return true;
}

// Reads the line's columns through the engine and brings them into the
// map's system (calling thread: the engine and the transform are not
// shared between threads); false for a line that gives no lobe.
bool PrepareLine(const ProfilePlotParam& p, ZrLine& line, int xChannel, int yChannel, ZrTransform* transform,
                 LineColumns& c)
{
    ZrChannel* cx = line.GetChannel(xChannel);
    if (!cx || !line.GetChannel(yChannel) || !line.GetChannel(p.ProfileChannel))
        return false;
    const int count = cx->GetChannelPointCount();
    if (count <= 0)
        return false;
    if (!ReadColumn(line, xChannel, count, c.x) || !ReadColumn(line, yChannel, count, c.y) ||
        !ReadColumn(line, p.ProfileChannel, count, c.value))
        return false;
    const size_t n0 = static_cast<size_t>(count);

    // First and last valid points and the straight line through them.
    size_t first = 0;
    while (first < n0 && (Missing(c.x[first]) || Missing(c.y[first])))
        ++first;
    if (first == n0)
        return false;
    size_t last = n0 - 1;
    while (Missing(c.x[last]) || Missing(c.y[last]))
        --last;
    D2DPoint f(c.x[first], c.y[first]);
    D2DPoint l(c.x[last], c.y[last]);
    double slope = 10000.0;
    double intercept = f.y - 10000.0 * f.x;
    if (l.x != f.x) {
        slope = (l.y - f.y) / (l.x - f.x);
        intercept = f.y - slope * f.x;
    }
    if (transform) {
        transform->ExecTransform(&f.x, &f.y, nullptr, 1);
        transform->ExecTransform(&l.x, &l.y, nullptr, 1);
    }

    // Samples m, m + h, ... of the master channel's fiducials.
    std::int64_t m = 0;
    std::int64_t h = 1;
    const int master = line.GetLineMasterSample();
    if (const ZrChannel* mc = master >= 0 ? line.GetChannel(master) : nullptr) {
        m = std::max(0, mc->GetChannelFidStart());
        h = std::max(1, mc->GetChannelIncrement());
    }
    if (m >= count)
        return false;
    const std::int64_t n = (count - m + h - 1) / h;

    const bool preset = p.BaseLineSelect == 1;
    double theta = 0.0;
    if (n >= 2) {
        if (preset) {
            theta = zr::model::GetSegmentAngle(f, l);
        } else {
            const size_t a = static_cast<size_t>(m);
            const size_t b = static_cast<size_t>(m + h * (n - 1));
            theta = zr::model::GetSegmentAngle(D2DPoint(c.x[a], c.y[a]), D2DPoint(c.x[b], c.y[b]));
        }
    }
    const double phi = n >= 2 ? OffsetDirection(theta) : 0.0;
    const double sinPhi = std::sin(phi);
    const double cosPhi = std::cos(phi);

    // Measured and baseline points in the map's system, each column in one call.
    if (transform) {
        c.tx = c.x;
        c.ty = c.y;
        transform->ExecTransform(c.tx.data(), c.ty.data(), nullptr, count);
    }
    if (preset) {
        c.bx = c.x;
        c.by.resize(n0);
        for (size_t i = 0; i < n0; ++i)
            c.by[i] = Missing(c.x[i]) ? ZR_NULL_VALUE : slope * c.x[i] + intercept;
        if (transform)
            transform->ExecTransform(c.bx.data(), c.by.data(), nullptr, count);
    }
    c.transformed = transform != nullptr;
    c.preset = preset;
    c.f = f;
    c.l = l;
    c.m = m;
    c.h = h;
    c.n = n;
    c.sinPhi = sinPhi;
    c.cosPhi = cosPhi;
    return true;
}

// The lobes of one prepared line (any thread).
void TraceLine(const ProfilePlotParam& p, const LineColumns& c, LobeBuilder& lobes)
{
    const std::vector<double>& tx = c.transformed ? c.tx : c.x;
    const std::vector<double>& ty = c.transformed ? c.ty : c.y;
    const std::vector<double>& bx = c.preset ? c.bx : tx;
    const std::vector<double>& by = c.preset ? c.by : ty;
    const bool preset = c.preset;
    const D2DPoint& f = c.f;
    const D2DPoint& l = c.l;
    const std::int64_t m = c.m;
    const std::int64_t h = c.h;
    const std::int64_t n = c.n;
    const double sinPhi = c.sinPhi;
    const double cosPhi = c.cosPhi;
    const bool gapTest = p.MaxDownLineGap > 0.00001;
    const double gap2 = p.MaxDownLineGap * p.MaxDownLineGap;
    const double scale = p.ProfileScale;
    const double base = p.ProfileBase;
    bool haveOffset = false;
    bool havePrevious = false;
    D2DPoint prevOffset;
    D2DPoint prevBase;
    const auto offsetPoint = [&](const D2DPoint& at, double d, D2DPoint& out) {
        const D2DPoint o(at.x + sinPhi * d, at.y + cosPhi * d);
        if (std::fabs(o.x) > 1e15 || std::fabs(o.y) > 1e15 || !std::isfinite(o.x) || !std::isfinite(o.y)) {
            if (!haveOffset)
                return false;
            out = prevOffset;
            return true;
        }
        out = o;
        return true;
    };

    for (std::int64_t t = 0; t < n; ++t) {
        const size_t v = static_cast<size_t>(m + t * h);
        if (Missing(c.x[v]) || Missing(c.y[v]) || Missing(c.value[v]))
            continue;
        const D2DPoint b(bx[v], by[v]);
        if (Missing(b.x) || Missing(b.y))
            continue;
        const double d = (c.value[v] - base) / scale;
        if (gapTest && t < n - 1) {
            const size_t w = v + static_cast<size_t>(h);
            const double dx = tx[w] - tx[v];
            const double dy = ty[w] - ty[v];
            if (Missing(tx[w]) || Missing(ty[w]) || dx * dx + dy * dy > gap2) {
                if (lobes.IsOpen()) {
                    const D2DPoint measured(tx[v], ty[v]);
                    D2DPoint o;
                    if (!offsetPoint(measured, d, o))
                        o = measured;
                    lobes.Append(o, measured);
                    lobes.Append(measured, measured);
                    lobes.Close();
                }
                continue;
            }
        }
        D2DPoint o;
        if (!offsetPoint(b, d, o))
            continue;
        const bool above = d > 0.0;
        if (!lobes.IsOpen()) {
            lobes.Start(above, b);
            lobes.Append(o, b);
        } else if (lobes.Above() == above) {
            lobes.Append(o, b);
        } else {
            const D2DPoint a = preset ? f : prevBase;
            const D2DPoint b2 = preset ? l : b;
            const D2DPoint cross = BaselineCrossing(a, b2, prevOffset, o, havePrevious ? prevBase : b);
            lobes.Append(cross, cross);
            lobes.Close();
            lobes.Start(above, cross);
            lobes.Append(o, b);
        }
        if (t == n - 1) {
            lobes.Append(b, b);
            lobes.Close();
        }
        prevOffset = o;
        haveOffset = true;
        prevBase = b;
        havePrevious = true;
    }
    // A lobe left open because the line's last sample was skipped keeps
    // the points it has.
    lobes.Close();
}

// One selected line on its way through the build: its prepared columns,
// then the lobes it gave.
struct LineJob {
    LineColumns columns;
    std::vector<std::unique_ptr<D2PolygonFeature>> above;
    std::vector<std::unique_ptr<D2PolygonFeature>> below;
};

// Traces prepared lines on a few threads while the calling thread reads the
// next ones through the engine; each line's lobes stay with its job, so
// they are gathered in line order whatever thread traced them. Without
// threads (none to be had) Submit traces on the calling thread.
class TracePool {
public:
    TracePool(const ProfilePlotParam& p, double smoothStep) : m_p(p), m_smoothStep(smoothStep)
    {
        const unsigned cores = std::thread::hardware_concurrency();
        const int threads = std::clamp(static_cast<int>(cores) - 1, 0, 4);
        for (int i = 0; i < threads; ++i) {
            try {
                m_threads.emplace_back([this] { Work(); });
            } catch (...) {
                break;
            }
        }
    }
    ~TracePool()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        for (std::thread& t : m_threads)
            t.join();
    }
    TracePool(const TracePool&) = delete;
    TracePool& operator=(const TracePool&) = delete;

    // Queues the job; waits while enough lines are read ahead, so that only
    // a few lines' columns are held at once.
    void Submit(LineJob* job)
    {
        if (m_threads.empty()) {
            Trace(*job);
            return;
        }
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [&] { return m_pending < 2 * m_threads.size(); });
        m_queue.push_back(job);
        ++m_pending;
        m_wake.notify_one();
    }
    // Waits for every queued job; false when a job failed (out of memory).
    bool Finish()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_room.wait(lock, [&] { return m_pending == 0; });
        return !m_failed;
    }

private:
    void Trace(LineJob& job)
    {
        LobeBuilder lobes(m_p, m_smoothStep);
        TraceLine(m_p, job.columns, lobes);
        job.above = std::move(lobes.above);
        job.below = std::move(lobes.below);
        job.columns = LineColumns();
    }
    void Work()
    {
        for (;;) {
            LineJob* job = nullptr;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
                if (m_queue.empty())
                    return;
                job = m_queue.front();
                m_queue.pop_front();
            }
            bool ok = true;
            try {
                Trace(*job);
            } catch (...) {
                ok = false;
            }
            {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_failed = m_failed || !ok;
                --m_pending;
            }
            m_room.notify_all();
        }
    }

    const ProfilePlotParam& m_p;
    double m_smoothStep;
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_room;
    std::deque<LineJob*> m_queue;
    size_t m_pending = 0;
    bool m_stop = false;
    bool m_failed = false;
};

// The lobes in the order they are stacked: the side on top goes last.
std::vector<std::unique_ptr<D2PolygonFeature>> StackLobes(const ProfilePlotParam& p, LobeBuilder& lobes)
{
    const auto ordered = [](std::vector<std::unique_ptr<D2PolygonFeature>>& list, bool creationOrder) {
        if (!creationOrder)
            std::reverse(list.begin(), list.end());
        return std::move(list);
    };
    auto below = ordered(lobes.below, p.NegativeInvert != 0);
    auto above = ordered(lobes.above, p.PositiveInvert != 0);
    auto& first = p.Order == 0 ? below : above;
    auto& second = p.Order == 0 ? above : below;
    std::vector<std::unique_ptr<D2PolygonFeature>> out;
    out.reserve(first.size() + second.size());
    for (auto& f : first)
        out.push_back(std::move(f));
    for (auto& f : second)
        out.push_back(std::move(f));
    return out;
}

} // namespace

int ProfileColorClasses(std::int32_t stored) { return std::clamp<std::int32_t>(stored, 0, 64); }

std::vector<QColor> ProfileGradient(std::int32_t fillColor, int classes, int opacity)
{
    const int n = ProfileColorClasses(classes);
    std::vector<QColor> out;
    out.reserve(static_cast<size_t>(n));
    const int alpha = std::clamp(opacity, 0, 255);
    const int rgb[3] = {fillColor & 0xFF, (fillColor >> 8) & 0xFF, (fillColor >> 16) & 0xFF};
    for (int i = 0; i < n; ++i) {
        int c[3];
        for (int k = 0; k < 3; ++k)
            c[k] = (rgb[k] + i * ((255 - rgb[k]) / n)) & 0xFF;
        out.emplace_back(c[0], c[1], c[2], alpha);
    }
    return out;
}

CProfilePlot::CProfilePlot()
{
    type = zr::model::kGroupTypeProfilePlot;
    SetCoordKind(zr::model::kCoordData);
    editable = true;
}

CProfilePlot::~CProfilePlot() = default;

void CProfilePlot::CopyPlot(const CProfilePlot& source)
{
    if (this == &source)
        return;
    Copy(&source);
    Param = source.Param;
}

void CProfilePlot::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        StoreParam(ar, QStringLiteral("ProfilePlot_1.1.0"), Param);
        return;
    }
    const ProfilePlotParam p = LoadParam(ar, "ProfilePlot", Param);
    Param = p;
}

bool CProfilePlot::BuildProfilePlot(ZrDataBase& db)
{
    const int xChannel = db.GetXIndex();
    const int yChannel = db.GetYIndex();
    if (xChannel < 0 || yChannel < 0) {
        ShowNoCoordinateColumns();
        return false;
    }
    const ProfilePlotParam p = Param;
    // A scale of 0 (or none at all) puts every offset at infinity.
    if (!(p.ProfileScale != 0.0) || !std::isfinite(p.ProfileScale) || !std::isfinite(p.ProfileBase)) {
        ShowMessage(QStringLiteral("The profile scale is zero: enter a coefficient that gives a finite scale."),
                    QStringLiteral("剖面比例为零：请输入能得到有限比例的系数。"));
        return false;
    }
    zr::model::ZrBase* page = GetOwner();
    const std::unique_ptr<ZrTransform> transform =
        MakeSurveyToMapTransform(db.GetProjParam(), page ? page->GetProj4String() : QString());
    double smoothStep = zr::model::OwnerScaleX(page) * 0.02;
    if (!(smoothStep > 0.0) || !std::isfinite(smoothStep))
        smoothStep = 0.02;

    zr::model::SetGlobalProgressTitle(QStringLiteral("Create Section Map..."));
    zr::model::ScopedGlobalProgress display(500);
    zr::model::StepGlobalProgress(0, 100);

    db.ReSortLine();
    const int lineCount = db.GetLineCount();
    std::vector<std::unique_ptr<LineJob>> jobs;
    {
        TracePool pool(p, smoothStep);
        for (int position = 0; position < lineCount; ++position) {
            // A cancel leaves the plot as it was: nothing built so far is kept.
            if (!zr::model::StepGlobalProgress(position, lineCount))
                return false;
            const int e = db.GetSortLineIndex(position);
            if (e < 0 || e >= lineCount || !db.GetLineSelect(e))
                continue;
            ZrLine* line = db.GetLine(e);
            if (!line)
                continue;
            auto job = std::make_unique<LineJob>();
            if (!PrepareLine(p, *line, xChannel, yChannel, transform.get(), job->columns))
                continue;
            pool.Submit(job.get());
            jobs.push_back(std::move(job));
        }
        if (!pool.Finish()) {
            ShowMessage(QStringLiteral("Not enough memory to build the stacked profile map."),
                        QStringLiteral("内存不足，无法生成剖面平面图。"));
            return false;
        }
    }
    LobeBuilder lobes(p, smoothStep);
    for (auto& job : jobs) {
        for (auto& f : job->above)
            lobes.above.push_back(std::move(f));
        for (auto& f : job->below)
            lobes.below.push_back(std::move(f));
    }
    jobs.clear();

    // Success: the new lobes replace the old features in one step.
    std::vector<std::unique_ptr<D2PolygonFeature>> stacked = StackLobes(p, lobes);
    ClearFeatures();
    for (auto& polygon : stacked)
        AddPolygon(std::move(polygon));
    zr::model::D2DBox extent;
    GetDataExtent(&extent);
    zr::model::StepGlobalProgress(100, 100);
    return true;
}

CProfileLegend::CProfileLegend()
{
    type = zr::model::kGroupTypeProfileLegend;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(QStringLiteral("Base Map"));
    editable = true;
}

CProfileLegend::~CProfileLegend() = default;

void CProfileLegend::CopyPlot(const CProfileLegend& source)
{
    if (this == &source)
        return;
    Copy(&source);
    Param = source.Param;
}

void CProfileLegend::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        StoreParam(ar, QStringLiteral("ProfileLegend_1.1.0"), Param);
        return;
    }
    const ProfilePlotParam p = LoadParam(ar, "ProfileLegend", Param);
    Param = p;
}

} // namespace zr::items
