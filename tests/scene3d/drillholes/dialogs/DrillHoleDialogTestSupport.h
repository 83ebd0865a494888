#pragma once
// What the drill-hole dialog tests start from: the 3-D dialog set-up
// (English, scripted answers, a scratch project folder, an empty scene) with
// the drill-hole layer kinds registered, small collar, survey and interval
// tables written the way an import writes them (hole IDs in text columns,
// numbers in numeric ones), and a record of the dialogs the seams ran.
#include "TestSupport.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/drillholes/DrillHoleLayers.h"
#include "tests/scene3d/dialogs/Dialog3DTestSupport.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace drawdlg_test {

// One column of a table: its name, whether it holds text, and one text per
// row (numbers as an import reads them; "" is missing).
struct TableColumn {
    QString name;
    bool text = false;
    std::vector<QString> rows;
};

class DrillTablesTest : public zr::scene3d::test::Dialog3DTest {
protected:
    void SetUp() override
    {
        Dialog3DTest::SetUp();
        zr::scene3d::drillholes::RegisterDrillHole3DLayers();
        zr::ZrUiScript::ClearRecords();
        zr::ZrModalDialog::SetRunner([this](QDialog& dialog) {
            ranDialogs << dialog.windowTitle();
            return modalAnswer ? modalAnswer(dialog) : int(QDialog::Rejected);
        });
        zr::ZrOpenDialog::SetRunner([this](QDialog& dialog) { ranDialogs << dialog.windowTitle(); });
    }
    void TearDown() override
    {
        zr::ZrModalDialog::SetRunner({});
        zr::ZrOpenDialog::SetRunner({});
        tables.clear();
        Dialog3DTest::TearDown();
    }

    // A table of one line (selected) saved as `name` in the scratch folder
    // and opened again, as the program opens a database.
    ZrDataBase* Table(const QString& name, const std::vector<TableColumn>& columns)
    {
        const QString path = dir.File(name);
        {
            ZrDataBase db;
            db.SetDbPath(path);
            db.SetCreateDateTime();
            int rows = 0;
            for (const TableColumn& c : columns) {
                db.AddChannel(c.name, c.text ? ZR_STYLE_TEXT : ZR_STYLE_NUMERIC);
                rows = std::max(rows, int(c.rows.size()));
            }
            const int index = db.AddLine(rows, QStringLiteral("Line"), QStringLiteral("1"));
            ZrLine* line = db.GetLine(index);
            for (size_t c = 0; c < columns.size(); ++c)
                EXPECT_TRUE(line->GetChannel(int(c))->SetChannelTexts(columns[c].rows));
            db.SelectLine(index, true);
            db.SetIndex(0);
            EXPECT_TRUE(db.SaveFile());
        }
        auto db = std::make_unique<ZrDataBase>();
        EXPECT_TRUE(db->ReadFile(path)) << path.toStdString();
        db->SetIndex(0);
        tables.push_back(std::move(db));
        return tables.back().get();
    }

    // Collars: H1 vertical at (1000, 2000, 500) 100 m deep, H2 at
    // (1100, 2000) RL 480, 80 m deep; channels HoleNumber East North RL Depth.
    // The database's X and Y columns are East and North.
    ZrDataBase* Collars(const QString& name = QStringLiteral("holes.zdb"))
    {
        ZrDataBase* db = Table(name, {{QStringLiteral("HoleNumber"), true, {QStringLiteral("H1"), QStringLiteral("H2")}},
                            {QStringLiteral("East"), false, {QStringLiteral("1000"), QStringLiteral("1100")}},
                            {QStringLiteral("North"), false, {QStringLiteral("2000"), QStringLiteral("2000")}},
                            {QStringLiteral("RL"), false, {QStringLiteral("500"), QStringLiteral("480")}},
                            {QStringLiteral("Depth"), false, {QStringLiteral("100"), QStringLiteral("80")}}});
        db->SetXIndex(1);
        db->SetYIndex(2);
        return db;
    }

    // Survey stations: both holes straight down.
    ZrDataBase* Surveys(const QString& name = QStringLiteral("surveys.zdb"))
    {
        return Table(name, {{QStringLiteral("HoleNumber"), true, {QStringLiteral("H1"), QStringLiteral("H2")}},
                            {QStringLiteral("To"), false, {QStringLiteral("0"), QStringLiteral("0")}},
                            {QStringLiteral("Azimuth"), false, {QStringLiteral("0"), QStringLiteral("0")}},
                            {QStringLiteral("Inclination"), false, {QStringLiteral("90"), QStringLiteral("90")}}});
    }

    // Samples: H1 10-14 and 40-50, H2 0-5, and one of an unknown hole.
    ZrDataBase* Samples(const QString& name = QStringLiteral("assays.zdb"))
    {
        return Table(name, {{QStringLiteral("HoleNumber"), true,
                             {QStringLiteral("H1"), QStringLiteral("H1"), QStringLiteral("h2"), QStringLiteral("Z9")}},
                            {QStringLiteral("From_m"), false,
                             {QStringLiteral("10"), QStringLiteral("40"), QStringLiteral("0"), QStringLiteral("1")}},
                            {QStringLiteral("To_m"), false,
                             {QStringLiteral("14"), QStringLiteral("50"), QStringLiteral("5"), QStringLiteral("2")}},
                            {QStringLiteral("Cu"), false,
                             {QStringLiteral("0.5"), QStringLiteral("1.5"), QStringLiteral("0.1"), QStringLiteral("2")}}});
    }

    std::vector<ZrDataBase*> Open() const
    {
        std::vector<ZrDataBase*> open;
        for (const auto& t : tables)
            open.push_back(t.get());
        return open;
    }

    QString IniPath() const { return dir.File(QStringLiteral("Zr3D_test.ini")); }
    static QStringList Messages() { return zr::ZrUiScript::ShownMessages(); }

    std::vector<std::unique_ptr<ZrDataBase>> tables;
    // Titles of the dialogs the seams were asked to run, in order.
    QStringList ranDialogs;
    // How a dialog run through ZrModalDialog is answered (none: Rejected).
    std::function<int(QDialog&)> modalAnswer;
};

} // namespace drawdlg_test
