#pragma once
// What the lithology and assay dialog tests start from: the 3-D dialog
// set-up (English, scripted answers, a scratch project folder, an empty
// scene) and small interval tables written the way a logging program
// leaves them: one line per hole, numeric depths, a text code column.
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/drillholes/DrillHoleTypes.h"
#include "tests/scene3d/dialogs/Dialog3DTestSupport.h"

#include <QDialog>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace intervaldlg_test {

// One row of an interval table: hole, top, bottom and the texts of the
// remaining columns.
struct IntervalRow {
    const char* hole;
    double from, to;
    std::vector<QString> texts;
};

// A table of numeric "From"/"To"-like columns and text columns. `columns`
// names every column in order; the first is the hole, the next two the
// depths, the rest text columns filled from IntervalRow::texts. Each hole
// gets a line of its own, selected, in the order holes first occur.
inline std::unique_ptr<ZrDataBase> IntervalTable(const QString& path, const QStringList& columns,
                                                 const std::vector<IntervalRow>& rows)
{
    auto db = std::make_unique<ZrDataBase>();
    db->SetDbPath(path);
    for (int c = 0; c < columns.size(); ++c)
        db->AddChannel(columns[c], c == 1 || c == 2 ? ZR_STYLE_NUMERIC : ZR_STYLE_TEXT);
    QStringList holes;
    for (const IntervalRow& r : rows)
        if (!holes.contains(QString::fromLatin1(r.hole)))
            holes.push_back(QString::fromLatin1(r.hole));
    for (const QString& hole : holes) {
        std::vector<const IntervalRow*> mine;
        for (const IntervalRow& r : rows)
            if (QString::fromLatin1(r.hole) == hole)
                mine.push_back(&r);
        const int index = db->AddLine(int(mine.size()), QStringLiteral("Line"), hole);
        ZrLine* line = db->GetLine(index);
        line->SetLineSelect(true);
        for (size_t p = 0; p < mine.size(); ++p) {
            line->GetChannel(0)->SetData(int(p), hole);
            line->GetChannel(1)->SetValue(int(p), mine[p]->from);
            line->GetChannel(2)->SetValue(int(p), mine[p]->to);
            for (int c = 3; c < columns.size(); ++c)
                line->GetChannel(c)->SetData(int(p), size_t(c - 3) < mine[p]->texts.size() ? mine[p]->texts[size_t(c - 3)]
                                                                                           : QString());
        }
    }
    db->SetIndex(0);
    return db;
}

// A vertical trace from (x, y, 100) down to `depth`.
inline zr::scene3d::drillholes::DrillHoleTrace VerticalTrace(const char* hole, double x, double y, double depth)
{
    zr::scene3d::drillholes::DrillHoleTrace t;
    t.HoleID = QString::fromLatin1(hole);
    for (double d : {0.0, depth / 2, depth})
        t.Points.push_back({x, y, 100 - d, d});
    return t;
}

// Answers every dialog the program opens through `answer` while alive; the
// default answers Rejected. The dialog ends with the answer's result unless
// the answer ended it itself (an OK handler that closed it). Dialogs asked
// are listed by their window titles.
class ModalScript {
public:
    explicit ModalScript(std::function<int(QDialog&)> answer = {}) : m_answer(std::move(answer))
    {
        zr::ZrOpenDialog::SetRunner([this](QDialog& d) {
            titles.push_back(d.windowTitle());
            bool ended = false;
            const QMetaObject::Connection seen = QObject::connect(&d, &QDialog::finished, [&ended] { ended = true; });
            const int result = m_answer ? m_answer(d) : int(QDialog::Rejected);
            QObject::disconnect(seen);
            if (!ended)
                d.done(result);
        });
    }
    ~ModalScript() { zr::ZrOpenDialog::SetRunner({}); }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    QStringList titles;

private:
    std::function<int(QDialog&)> m_answer;
};

class IntervalDialogTest : public zr::scene3d::test::Dialog3DTest {
protected:
    void SetUp() override
    {
        Dialog3DTest::SetUp();
        zr::ZrUiScript::ClearRecords();
    }
    static QStringList Messages() { return zr::ZrUiScript::ShownMessages(); }
};

} // namespace intervaldlg_test
