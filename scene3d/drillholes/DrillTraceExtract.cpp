#include "scene3d/drillholes/DrillTraceExtract.h"

#include "map/model/MapProgress.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "scene3d/drillholes/DrillHoleTables.h"

#include <QHash>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace zr::scene3d::drillholes {

namespace {

// Rows between two progress steps: the display pumps events on each step.
constexpr int kRowsPerStep = 4096;

// The trace of a sample's ID text as read (blanks around it included; one
// of blanks only finds none). Samples of a hole mostly come together and a
// hole has many: each distinct text is stripped, folded and looked up once,
// and a row like the one before costs one comparison.
class SampleTraceLookup {
public:
    explicit SampleTraceLookup(const std::vector<DrillHoleTrace>& traces) : m_index(traces)
    {
        m_byText.reserve(qsizetype(traces.size()));
    }
    int Find(const QString& text)
    {
        if (m_last >= -1 && text == m_lastText)
            return m_last;
        auto it = m_byText.constFind(text);
        const int found = it != m_byText.constEnd() ? it.value() : m_index.Find(text);
        if (it == m_byText.constEnd())
            m_byText.insert(text, found);
        m_lastText = text;
        m_last = found;
        return found;
    }

private:
    DrillHoleTraceIndex m_index;
    QHash<QString, int> m_byText;
    QString m_lastText;
    int m_last = -2; // -2: nothing looked up yet
};

// The trace of every row of a line from its hole-ID column: kNoHoleId for
// an empty ID, -1 for an ID without trace. A text column is read where it
// is held: copying 10^6 strings costs more than placing the samples.
constexpr int kNoHoleId = -2;
void RowTraces(const ZrChannel* ids, int n, SampleTraceLookup& lookup, std::vector<int>& out)
{
    out.assign(std::size_t(std::max(n, 0)), kNoHoleId);
    // A row whose text equals the row before takes its answer: samples of a
    // hole come together, so most rows cost one short comparison here.
    const QString* before = nullptr;
    int beforeTrace = kNoHoleId;
    const auto take = [&](int first, const QString* texts, int count) {
        for (int k = 0; k < count && first + k < n; ++k) {
            const QString& text = texts[k];
            if (text.isEmpty())
                continue;
            // Texts read from the store share their storage with an equal
            // text in the row before: most rows are told equal by it.
            if (before && before->size() == text.size() &&
                (before->constData() == text.constData() ||
                 std::memcmp(before->constData(), text.constData(), std::size_t(text.size()) * sizeof(QChar)) == 0)) {
                out[std::size_t(first + k)] = beforeTrace;
                continue;
            }
            beforeTrace = lookup.Find(text);
            before = &text;
            out[std::size_t(first + k)] = beforeTrace;
        }
    };
    if (ids && ids->VisitChannelTexts(take))
        return;
    const std::vector<QString> shown = ReadColumnShownTexts(ids, n);
    take(0, shown.data(), n);
}

DrillTraceExtractResult Failed(QString message)
{
    DrillTraceExtractResult r;
    r.status = DrillExtractStatus::Failed;
    r.message = std::move(message);
    return r;
}

} // namespace

QString DrillTraceExtractTitle() { return QStringLiteral("Extract 3D Coordinate of Drillhole Trace"); }

DrillTraceExtractResult ExtractDrillTraceCoordinates(ZrDataBase* target, const std::vector<DrillHoleTrace>& traces,
                                                     const DrillTraceExtractInput& in)
{
    if (!target)
        return Failed(QStringLiteral("There is no database to write the coordinates into."));
    const std::pair<int, const char*> wanted[] = {{in.sampleID, "Hole ID"}, {in.sampleFrom, "From"},
                                                  {in.sampleTo, "To"},      {in.xChannel, "X Coordinate Column"},
                                                  {in.yChannel, "Y Coordinate Column"},
                                                  {in.zChannel, "Z Coordinate Column"}};
    for (const auto& [channel, role] : wanted)
        if (channel < 0 || channel >= target->GetChannelCount())
            return Failed(MissingColumnMessage(target, channel, QString::fromLatin1(role)));
    if (in.xChannel == in.yChannel || in.xChannel == in.zChannel || in.yChannel == in.zChannel)
        return Failed(QStringLiteral("The X, Y and Z coordinates need three different columns."));
    const int location = int(in.location);
    if (location < 0 || location > 2)
        return Failed(QStringLiteral("Unknown coordinate location %1.").arg(location));

    std::vector<char> ascending(traces.size());
    for (std::size_t t = 0; t < traces.size(); ++t)
        ascending[t] = TraceDepthsAscend(traces[t]) ? 1 : 0;
    SampleTraceLookup lookup(traces);

    std::vector<int> lines;
    qint64 total = 0;
    for (int l = 0; l < target->GetLineCount(); ++l) {
        if (!target->GetLineSelect(l))
            continue;
        if (ZrLine* line = target->GetLine(l)) {
            lines.push_back(l);
            total += line->GetPointCount();
        }
    }

    zr::model::ScopedGlobalProgress progress(500);
    zr::model::SetGlobalProgressTitle(DrillTraceExtractTitle());
    DrillTraceExtractResult result;
    if (!zr::model::StepGlobalProgress(0, total)) {
        result.status = DrillExtractStatus::Cancelled;
        return result;
    }
    // Numeric buffers reused from line to line; nothing is allocated per row.
    std::vector<int> holes;
    std::vector<double> from, to, xs, ys, zs, old;
    std::vector<char> keep;
    // The segment the last sample of a hole fell in: the next sample of the
    // same hole mostly falls in it or the next one.
    int hintHole = -1;
    std::size_t hint = std::size_t(-1);
    // A column of the line into a reused buffer; slots past its end missing.
    const auto readInto = [](ZrLine* line, int channel, int n, std::vector<double>& into) {
        into.resize(std::size_t(n));
        const ZrChannel* c = line->GetChannel(channel);
        const int got = c && n > 0 ? c->GetChannelData(into.data(), n) : 0;
        std::fill(into.begin() + std::max(got, 0), into.end(), kDrillNull);
    };
    // Each line's columns are written as soon as the line is done: a cancel
    // leaves the lines before it written, for the caller's checkpoint to
    // take back (holding every line until the end would double the memory
    // of a run that mostly ends well). In a tool run they go through to the
    // journal within the run's one write-through bulk; without a checkpoint
    // each column is written on its own, as any whole column is (a plain
    // bulk would hold them all in memory until its end).
    std::optional<ZrBulkChange> bulk;
    if (target->HasCheckpoint())
        bulk.emplace(*target, true);
    const ZrReadBatch reads(target);
    qint64 done = 0;
    for (const int l : lines) {
        ZrLine* line = target->GetLine(l);
        const int n = line->GetPointCount();
        RowTraces(line->GetChannel(in.sampleID), n, lookup, holes);
        if (in.location != DrillSampleLocation::CutOff)
            readInto(line, in.sampleFrom, n, from);
        if (in.location != DrillSampleLocation::Start)
            readInto(line, in.sampleTo, n, to);
        // Rows that are not placed keep what their columns held; those are
        // read only when a line has such rows (a whole table of known holes
        // has none, and three column reads are most of the work).
        xs.resize(std::size_t(n));
        ys.resize(std::size_t(n));
        zs.resize(std::size_t(n));
        keep.assign(std::size_t(n), 0);
        const qint64 skippedBefore = result.skipped;
        for (int r = 0; r < n; ++r) {
            if ((r + 1) % kRowsPerStep == 0 && !zr::model::StepGlobalProgress(done + r, total)) {
                result.status = DrillExtractStatus::Cancelled;
                return result;
            }
            const std::size_t i = std::size_t(r);
            const int hole = holes[i];
            if (hole == kNoHoleId) {
                ++result.skipped;
                keep[i] = 1;
                continue;
            }
            double w;
            switch (in.location) {
            case DrillSampleLocation::Start:
                w = from[i];
                break;
            case DrillSampleLocation::CutOff:
                w = to[i];
                break;
            default:
                w = (from[i] == kDrillNull || to[i] == kDrillNull) ? kDrillNull : (from[i] + to[i]) * 0.5;
                break;
            }
            const int t = w == kDrillNull ? -1 : hole;
            if (t < 0) {
                ++result.skipped;
                keep[i] = 1;
                continue;
            }
            if (t != hintHole) {
                hintHole = t;
                hint = std::size_t(-1);
            }
            const TracePoint p = PointAtDepthOn(traces[std::size_t(t)], w, ascending[std::size_t(t)] != 0, hint);
            xs[i] = p.x;
            ys[i] = p.y;
            zs[i] = p.z;
            ++result.placed;
        }
        if (result.skipped != skippedBefore) {
            const std::pair<int, std::vector<double>*> kept[] = {
                {in.xChannel, &xs}, {in.yChannel, &ys}, {in.zChannel, &zs}};
            for (const auto& [channel, values] : kept) {
                readInto(line, channel, n, old);
                for (std::size_t i = 0; i < std::size_t(n); ++i)
                    if (keep[i])
                        (*values)[i] = old[i];
            }
        }
        done += n;
        if (!zr::model::StepGlobalProgress(done, total)) {
            result.status = DrillExtractStatus::Cancelled;
            return result;
        }
        const std::pair<int, const std::vector<double>*> columns[] = {
            {in.xChannel, &xs}, {in.yChannel, &ys}, {in.zChannel, &zs}};
        for (const auto& [channel, values] : columns) {
            ZrChannel* c = line->GetChannel(channel);
            if (!c || !c->SetChannelData(values->data(), n))
                return Failed(QStringLiteral("The coordinates could not be written into %1 (line %2): %3")
                                  .arg(target->GetChannelName(channel), target->GetLineFullName(l),
                                       target->GetLastError()));
        }
    }
    return result;
}

} // namespace zr::scene3d::drillholes
