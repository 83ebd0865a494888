#include "scene3d/drillholes/DrillHoleTables.h"

namespace zr::scene3d::drillholes {

QString DrillHoleKey(const QString& id) { return id.trimmed().toCaseFolded(); }

DrillHoleTraceIndex::DrillHoleTraceIndex(const std::vector<DrillHoleTrace>& traces)
{
    for (int i = 0; i < int(traces.size()); ++i)
        m_byKey.insert(DrillHoleKey(traces[std::size_t(i)].HoleID), i);
}

int DrillHoleTraceIndex::Find(const QString& strippedId) const { return m_byKey.value(DrillHoleKey(strippedId), -1); }

DrillTableResult ComputeDrillHoleTraces(ZrDataBase*, ZrDataBase*, const DrillHoleChannels&,
                                        std::vector<DrillHoleTrace>& out, QStringList*)
{
    out.clear();
    return {};
}

QString NoSurveyMessage(const QStringList&) { return {}; }

DrillIntervalRows ReadDrillIntervals(ZrDataBase*, int, int, int, const std::vector<int>&, int) { return {}; }

TracePoint PointAtDepth(const DrillHoleTrace&, double) { return {}; }

} // namespace zr::scene3d::drillholes
