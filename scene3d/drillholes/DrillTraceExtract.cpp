#include "scene3d/drillholes/DrillTraceExtract.h"

#include "map/model/MapProgress.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "scene3d/drillholes/DrillHoleTables.h"

#include <QHash>

#include <cstddef>
#include <utility>

namespace zr::scene3d::drillholes {

namespace {

// Rows between two progress steps: the display pumps events on each step.
constexpr int kRowsPerStep = 4096;

struct LineColumns {
    int line = 0;
    std::vector<double> x, y, z;
};

// The trace of a sample's stripped ID. Samples of a hole mostly come
// together and a hole has many: the raw text is remembered, so each distinct
// text is folded and looked up once.
class SampleTraceLookup {
public:
    explicit SampleTraceLookup(const std::vector<DrillHoleTrace>& traces) : m_index(traces) {}
    int Find(const QString& stripped)
    {
        if (m_last >= -1 && stripped == m_lastText)
            return m_last;
        auto it = m_byText.constFind(stripped);
        const int found = it != m_byText.constEnd() ? it.value() : m_index.Find(stripped);
        if (it == m_byText.constEnd())
            m_byText.insert(stripped, found);
        m_lastText = stripped;
        m_last = found;
        return found;
    }

private:
    DrillHoleTraceIndex m_index;
    QHash<QString, int> m_byText;
    QString m_lastText;
    int m_last = -2; // -2: nothing looked up yet
};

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
    std::vector<LineColumns> outputs;
    outputs.reserve(lines.size());
    qint64 done = 0;
    for (const int l : lines) {
        ZrLine* line = target->GetLine(l);
        const int n = line->GetPointCount();
        const std::vector<QString> ids = ReadColumnShownTexts(line->GetChannel(in.sampleID), n);
        std::vector<double> from, to;
        if (in.location != DrillSampleLocation::CutOff)
            from = ReadColumnValues(line->GetChannel(in.sampleFrom), n);
        if (in.location != DrillSampleLocation::Start)
            to = ReadColumnValues(line->GetChannel(in.sampleTo), n);
        LineColumns out;
        out.line = l;
        out.x = ReadColumnValues(line->GetChannel(in.xChannel), n);
        out.y = ReadColumnValues(line->GetChannel(in.yChannel), n);
        out.z = ReadColumnValues(line->GetChannel(in.zChannel), n);
        for (int r = 0; r < n; ++r) {
            if ((r + 1) % kRowsPerStep == 0 && !zr::model::StepGlobalProgress(done + r, total)) {
                result.status = DrillExtractStatus::Cancelled;
                return result;
            }
            const std::size_t i = std::size_t(r);
            const QString id = ids[i].trimmed();
            if (id.isEmpty()) {
                ++result.skipped;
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
            const int t = w == kDrillNull ? -1 : lookup.Find(id);
            if (t < 0) {
                ++result.skipped;
                continue;
            }
            const TracePoint p = PointAtDepthOn(traces[std::size_t(t)], w, ascending[std::size_t(t)] != 0);
            out.x[i] = p.x;
            out.y[i] = p.y;
            out.z[i] = p.z;
            ++result.placed;
        }
        done += n;
        if (!zr::model::StepGlobalProgress(done, total)) {
            result.status = DrillExtractStatus::Cancelled;
            return result;
        }
        outputs.push_back(std::move(out));
    }

    // Everything is known: the columns are written whole, in one change.
    {
        ZrBulkChange bulk(*target);
        for (const LineColumns& out : outputs) {
            ZrLine* line = target->GetLine(out.line);
            const int n = int(out.x.size());
            const std::pair<int, const std::vector<double>*> columns[] = {
                {in.xChannel, &out.x}, {in.yChannel, &out.y}, {in.zChannel, &out.z}};
            for (const auto& [channel, values] : columns) {
                ZrChannel* c = line ? line->GetChannel(channel) : nullptr;
                if (!c || !c->SetChannelData(values->data(), n))
                    return Failed(QStringLiteral("The coordinates could not be written into %1 (line %2): %3")
                                      .arg(target->GetChannelName(channel), target->GetLineFullName(out.line),
                                           target->GetLastError()));
            }
        }
    }
    return result;
}

} // namespace zr::scene3d::drillholes
