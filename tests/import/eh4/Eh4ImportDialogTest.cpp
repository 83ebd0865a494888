// The EH4 import dialog driven without exec(): proposals, input checks,
// remembered settings, the column-name dialogs and the outcome of a run.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "import/eh4/CDlgImportEH4.h"
#include "import/mt/names/CDlgImportColumnNames.h"
#include "libs/linedb/CXMLSetting.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/import/eh4/Eh4TestSupport.h"

namespace eh4dialogtest {

using eh4test::Pair;
using namespace zrimporttest;

QString Saved(ZrDataBase& db, const QString& key)
{
    CXMLSetting* xml = db.GetXmlDBSetting();
    const CXMLElement root = xml->GetRootElement(QStringLiteral("ImportDatabase"));
    return xml->ReadElement(xml->GetElement(root, QStringLiteral("ImportDatabase:ImportEH4")), key);
}

// Two readable stations and one listed without its file.
struct Fixture {
    eh4test::Survey survey;
    Fixture()
    {
        survey.WriteIndex("header\nA RX=1 RY=2 RZ=3\nB RX=4 RY=5 RZ=6\nC RX=7\n");
        survey.WriteStation(QStringLiteral("A"), Pair(0.5) + Pair(50));
        survey.WriteStation(QStringLiteral("B"), Pair(50) + Pair(500));
    }
};

ZrEh4ImportWriter::Progress Quiet(int cancelAt = 0)
{
    return {[](const QString&, int) {}, [cancelAt](long long done, long long) { return done != cancelAt; }, [] {}};
}

// Opening: the count includes the station whose file is missing (reported
// once), "Impedance Tipper Data" is proposed, the line name follows the
// database, and the names take their defaults.
TEST(Eh4ImportDialog, OpeningProposesCountLineNameAndDefaults)
{
    zr::ZrScriptedUi scripted;
    Fixture f;
    for (const int lines : {0, 2}) {
        SCOPED_TRACE(lines);
        ZrDataBase db;
        if (lines == 0)
            db.AddDefaultDB();
        for (int i = 0; i < lines; ++i)
            db.AddLine(1, QStringLiteral("Line"), QString::number(10 + i));
        zr::ZrUiScript::ClearRecords();
        CDlgImportEH4 dlg;
        dlg.SetDataBase(&db);
        dlg.SetIndexPath(f.survey.Index());
        dlg.SetProgress(Quiet());
        dlg.OnInitDialog();
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages()[0].contains(f.survey.Path(QStringLiteral("ZC"))));
        EXPECT_EQ(dlg.PointsEdit()->text(), QStringLiteral("3 points will be imported"));
        EXPECT_EQ(dlg.DataTypeCombo()->count(), 2);
        EXPECT_EQ(dlg.DataTypeCombo()->currentIndex(), 1);
        EXPECT_EQ(dlg.LineEdit()->text(), lines == 0 ? QStringLiteral("L1") : QStringLiteral("L3"));
        EXPECT_EQ(dlg.IdEdit()->text(), QStringLiteral("Serial ID"));
        EXPECT_EQ(dlg.FrequencyEdit()->text(), QStringLiteral("Frequency"));
        EXPECT_EQ(dlg.ResNames(), CDlgImportEH4_Res::Defaults());
        EXPECT_EQ(dlg.ImpNames(), CDlgImportEH4_Imp::Defaults());
        EXPECT_TRUE(dlg.DetailButton()->isHidden());
    }
}

// Any empty input keeps the dialog open and changes nothing.
TEST(Eh4ImportDialog, EmptyInputsKeepTheDialogOpen)
{
    zr::ZrScriptedUi scripted;
    Fixture f;
    ZrDataBase db;
    db.AddDefaultDB();
    const QString before = Dump(db);
    CDlgImportEH4 probe;
    const std::vector<QLineEdit* (CDlgImportEH4::*)() const> edits = {
        &CDlgImportEH4::LineEdit, &CDlgImportEH4::IdEdit,        &CDlgImportEH4::XEdit,
        &CDlgImportEH4::YEdit,    &CDlgImportEH4::ElevationEdit, &CDlgImportEH4::FrequencyEdit};
    for (size_t i = 0; i <= edits.size(); ++i) {
        SCOPED_TRACE(i);
        CDlgImportEH4 dlg;
        dlg.SetDataBase(&db);
        dlg.SetIndexPath(f.survey.Index());
        dlg.SetProgress(Quiet());
        dlg.OnInitDialog();
        if (i < edits.size())
            (dlg.*edits[i])()->clear();
        else
            dlg.DataTypeCombo()->setCurrentIndex(-1);
        zr::ZrUiScript::ClearRecords();
        dlg.OnOK();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_EQ(Dump(db), before);
        EXPECT_TRUE(Saved(db, QStringLiteral("ImportEH4:ID")).isEmpty());
    }
}

// A completed import writes the layout of its data type and remembers the
// inputs; the next opening on the same database starts from them, with the
// line name proposed afresh.
TEST(Eh4ImportDialog, CompletedImportsAreRememberedPerDatabase)
{
    zr::ZrScriptedUi scripted;
    Fixture f;
    ZrDataBase db;
    db.AddDefaultDB();
    {
        CDlgImportEH4 dlg;
        dlg.SetDataBase(&db);
        dlg.SetIndexPath(f.survey.Index());
        dlg.SetProgress(Quiet());
        dlg.OnInitDialog();
        dlg.DataTypeCombo()->setCurrentIndex(0);
        dlg.XEdit()->setText(QStringLiteral("East"));
        dlg.SetResNames({"R1", "P1", "R2", "P2"});
        dlg.OnOK();
        ASSERT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.LastResult().outcome, Eh4ImportResult::Written);
        // The count shown includes the station without a file; the rows do not.
        EXPECT_EQ(dlg.PointsEdit()->text(), QStringLiteral("3 points will be imported"));
        EXPECT_EQ(db.GetLine(0)->GetPointCount(), 2);
    }
    EXPECT_EQ(LineNames(db), QStringList{"Line 1"});
    // 4 plain columns and 5 arrays of 3 elements.
    EXPECT_EQ(db.GetChannelCount(), 4 + 5 * 3);
    EXPECT_EQ(Values(db, 0, "East"), (std::vector<double>{1, 4}));
    EXPECT_EQ(Values(db, 0, "P2[2]"), (std::vector<double>{50007, 50007}));
    EXPECT_EQ(Saved(db, QStringLiteral("ImportEH4:X")), QStringLiteral("East"));
    EXPECT_EQ(Saved(db, QStringLiteral("ImportEH4:DataType")), QStringLiteral("0"));
    EXPECT_EQ(Saved(db, QStringLiteral("ImportEH4:PhaseYX")), QStringLiteral("P2"));
    EXPECT_EQ(Saved(db, QStringLiteral("ImportEH4:ZYYImag")), QStringLiteral("ZYY Imaginary Part"));

    CDlgImportEH4 again;
    again.SetDataBase(&db);
    again.SetIndexPath(f.survey.Index());
    again.SetProgress(Quiet());
    again.OnInitDialog();
    EXPECT_EQ(again.DataTypeCombo()->currentIndex(), 0);
    EXPECT_EQ(again.XEdit()->text(), QStringLiteral("East"));
    EXPECT_EQ(again.YEdit()->text(), QStringLiteral("Y"));
    EXPECT_EQ(again.LineEdit()->text(), QStringLiteral("L2"));
    EXPECT_EQ(again.ResNames(), (QStringList{"R1", "P1", "R2", "P2"}));
    // Impedance this time: 9 arrays in all, the earlier columns reused.
    again.DataTypeCombo()->setCurrentIndex(1);
    again.OnOK();
    ASSERT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(LineNames(db), (QStringList{"Line 1", "Line 2"}));
    EXPECT_EQ(db.GetChannelCount(), 4 + 5 * 3 + 8 * 3);
    EXPECT_EQ(Values(db, 1, "ZXX Real Part[1]"), (std::vector<double>{511, ZR_NULL_VALUE}));
    EXPECT_EQ(Values(db, 1, "ZXX Real Part[3]"), (std::vector<double>{ZR_NULL_VALUE, 500011}));
    EXPECT_EQ(db.GetIndex(), 1);

    // A damaged saved data type leaves the proposal.
    db.GetXmlDBSetting()->WriteElement(
        db.GetXmlDBSetting()->GetElement(db.GetXmlDBSetting()->GetRootElement(QStringLiteral("ImportDatabase")),
                                         QStringLiteral("ImportDatabase:ImportEH4")),
        QStringLiteral("ImportEH4:DataType"), QStringLiteral("7"));
    CDlgImportEH4 third;
    third.SetDataBase(&db);
    third.SetIndexPath(f.survey.Index());
    third.OnInitDialog();
    EXPECT_EQ(third.DataTypeCombo()->currentIndex(), 1);
}

// Cancel in the progress display and an index file gone since opening:
// the database stays as it was, nothing is remembered, the user is told.
TEST(Eh4ImportDialog, CancelAndUnreadableIndexChangeNothing)
{
    zr::ZrScriptedUi scripted;
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel);
        Fixture f;
        ZrDataBase db;
        db.AddDefaultDB();
        const QString before = Dump(db);
        CDlgImportEH4 dlg;
        dlg.SetDataBase(&db);
        dlg.SetIndexPath(f.survey.Index());
        dlg.SetProgress(Quiet(cancel ? 1 : 0));
        dlg.OnInitDialog();
        if (!cancel)
            ASSERT_TRUE(QFile::remove(f.survey.Index()));
        zr::ZrUiScript::ClearRecords();
        dlg.OnOK();
        // A cancelled run ends the dialog; an unreadable index leaves it open to try again.
        EXPECT_EQ(dlg.result() == QDialog::Accepted, cancel);
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages()[0].contains(cancel ? QStringLiteral("as it was before")
                                                                       : QStringLiteral("cannot be opened")));
        EXPECT_EQ(Dump(db), before);
        EXPECT_TRUE(Saved(db, QStringLiteral("ImportEH4:ID")).isEmpty());
    }
}

// "Detail Settings" opens the column-name dialog of the selected data type
// with the current names and takes them back only on OK; the other kind's
// names stay.
TEST(Eh4ImportDialog, DetailSettingsEditTheNamesOfTheSelectedType)
{
    zr::ZrScriptedUi scripted;
    Fixture f;
    ZrDataBase db;
    db.AddDefaultDB();
    CDlgImportEH4 dlg;
    dlg.SetDataBase(&db);
    dlg.SetIndexPath(f.survey.Index());
    dlg.OnInitDialog();
    for (const int type : {0, 1}) {
        for (const bool ok : {false, true}) {
            SCOPED_TRACE(type * 10 + ok);
            const QStringList res = dlg.ResNames(), imp = dlg.ImpNames();
            QString opened;
            const eh4test::RunnerGuard guard([&](QDialog& d) {
                auto& names = dynamic_cast<CDlgImportColumnNames&>(d);
                opened = QString::fromLatin1(d.metaObject()->className());
                EXPECT_EQ(names.Names(), type == 0 ? res : imp);
                names.Edit(0)->setText(QStringLiteral("edited %1").arg(type));
                if (!ok) {
                    d.reject();
                    return d.result();
                }
                names.OnOK();
                return d.result();
            });
            dlg.DataTypeCombo()->setCurrentIndex(type);
            dlg.OnDetailSettings();
            EXPECT_EQ(opened, type == 0 ? QStringLiteral("CDlgImportEH4_Res") : QStringLiteral("CDlgImportEH4_Imp"));
            QStringList expectedRes = res, expectedImp = imp;
            if (ok)
                (type == 0 ? expectedRes : expectedImp)[0] = QStringLiteral("edited %1").arg(type);
            EXPECT_EQ(dlg.ResNames(), expectedRes);
            EXPECT_EQ(dlg.ImpNames(), expectedImp);
        }
    }
}

} // namespace eh4dialogtest
