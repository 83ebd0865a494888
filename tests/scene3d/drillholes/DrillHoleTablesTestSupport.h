#pragma once
// Small drill-hole tables for tests, typed cell by cell as the database's
// own grid takes them ("" or "*" is a missing number), kept in memory.
#include <QString>
#include <QStringList>

#include <cstddef>
#include <memory>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/MapProgress.h"

namespace drilltest {

using Row = QStringList;
using Line = std::vector<Row>;

// Columns named with a leading '$' hold texts, the others numbers. Every
// line is selected.
inline std::unique_ptr<ZrDataBase> MakeTable(const QStringList& columns, const std::vector<Line>& lines)
{
    auto db = std::make_unique<ZrDataBase>();
    for (const QString& c : columns) {
        const bool text = c.startsWith(QLatin1Char('$'));
        db->AddChannel(text ? c.mid(1) : c, text ? ZR_STYLE_TEXT : ZR_STYLE_NUMERIC);
    }
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const int rows = int(lines[l].size());
        const int index = db->AddLine(rows, QStringLiteral("Line"), QString::number(10 * (l + 1)));
        ZrLine* line = db->GetLine(index);
        for (int c = 0; c < int(columns.size()); ++c) {
            std::vector<QString> cells(static_cast<std::size_t>(rows));
            for (int r = 0; r < rows; ++r)
                cells[std::size_t(r)] = lines[l][std::size_t(r)].value(c);
            line->GetChannel(c)->SetChannelTexts(cells);
        }
    }
    db->SetIndex(0);
    return db;
}

// A progress display that says "cancel" from the `cancelAt`-th step on
// (counting from 1; 0: never), installed for its lifetime.
class ScriptedProgress : public zr::model::ProgressSink {
public:
    explicit ScriptedProgress(int cancelAt = 0) : m_cancelAt(cancelAt) { zr::model::SetGlobalProgressSink(this); }
    ~ScriptedProgress() override { zr::model::SetGlobalProgressSink(nullptr); }
    void Begin(int) override { ++begun; }
    bool Step(qint64 step, qint64 total) override
    {
        ++steps;
        lastStep = step;
        lastTotal = total;
        if (m_cancelAt > 0 && steps >= m_cancelAt)
            m_cancelled = true;
        return !m_cancelled;
    }
    bool Cancelled() const override { return m_cancelled; }
    void End() override { ++ended; }
    void SetTitle(const QString& t) override { title = t; }

    int begun = 0, ended = 0, steps = 0;
    qint64 lastStep = -1, lastTotal = -1;
    QString title;

private:
    int m_cancelAt;
    bool m_cancelled = false;
};

} // namespace drilltest
