// The pseudo-3-D dialog driven without exec(): the section list, the
// settings file, Preview and Create on a headless page, with scripted
// answers.
#include "Pseudo3DDialogTestSupport.h"

#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "platform/ini/ZrIni.h"
#include "section/pseudo3d/dialogs/CChartPseudo3D.h"
#include "section/pseudo3d/dialogs/Pseudo3DSettingsFile.h"

#include <QComboBox>
#include <QFile>
#include <QIODevice>
#include <QStringList>
#include <QTableWidget>

#include <gtest/gtest.h>

using namespace zr::pseudo3d;

namespace {

// Drives the dialog on the page, database and template folder of DialogPage, which are built anew
// for each test, so a settings file never carries over between tests. A test opens a dialog, fills
// its working set or its section list, calls the handlers directly and then looks at the dialog,
// the page or the settings file. Messages are collected by the scripted UI instead of being shown.
class Pseudo3DDialogTest : public ::testing::Test, protected p3ddlg::DialogPage {
protected:
    void SetUp() override { zr::ZrUiScript::SetScripted(true); }
    void TearDown() override { zr::ZrUiScript::SetScripted(false); }

    // A working set of the resistivity-depth kind on `lines`.
    static std::unique_ptr<Pseudo3DBase> Working(ZrDataBase* db, std::vector<int> lines)
    {
        // This set only names its lines and channels and has no cells. Tests that need cells
        // without reading the database use BuiltCdiSection instead.
        auto w = std::make_unique<Pseudo3D_CDI>();
        w->Database = db;
        w->DBPath = db->GetDbPath();
        w->Lines = std::move(lines);
        w->Depth = "Depth";
        return w;
    }

    std::vector<int> TopViews() const
    {
        std::vector<int> ids;
        for (const zr::model::ParentName& v : page.Views())
            if (v.nParentId == -1)
                ids.push_back(v.nId);
        return ids;
    }
    // Parent -1 stands for the top-level views. Names come in the page's own view order, so
    // comparing the list also checks that order.
    QStringList ViewNames(int parent) const
    {
        QStringList names;
        for (const zr::model::ParentName& v : page.Views())
            if (v.nParentId == parent)
                names << v.strName;
        return names;
    }
};

TEST_F(Pseudo3DDialogTest, AWorkingSetOfThreeLinesAddsThreeSectionsAndAgainNone)
{
    auto d = Open();
    d->m_sectionType->setCurrentIndex(0);
    d->WorkingSection = Working(&db, {0, 1, 2});
    d->OnAdd();
    ASSERT_EQ(d->Sections.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d->Sections[size_t(i)]->Lines, std::vector<int>{i});
        EXPECT_EQ(d->m_list->item(i, 2)->text(), db.GetLineFullName(i));
    }
    EXPECT_EQ(d->m_sectionNumber->text(), "3");
    // The working set is unchanged, so its lines are already in the list and must not be added
    // twice.
    d->OnAdd();
    EXPECT_EQ(d->Sections.size(), 3u);
    EXPECT_EQ(d->m_list->rowCount(), 3);
}

TEST_F(Pseudo3DDialogTest, AddWithoutAWorkingSetOfTheChosenKindSaysSo)
{
    auto d = Open();
    // Entry 1 is the section grid, while the working set is of the resistivity-depth kind. The
    // message must name the kind chosen in the box, not the one of the set.
    d->m_sectionType->setCurrentIndex(1);
    d->WorkingSection = Working(&db, {0});
    d->OnAdd();
    EXPECT_TRUE(d->Sections.empty());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().front(), "The parameters of the Section grid are not set");
}

TEST_F(Pseudo3DDialogTest, DeletingTheFirstLeavesNoPickedSectionAndASecondDeleteDoesNothing)
{
    auto d = Open();
    d->WorkingSection = Working(&db, {0, 1});
    d->OnAdd();
    d->OnClickSectionList(0);
    EXPECT_EQ(d->CurrentSection, 0);
    d->OnDelete();
    EXPECT_EQ(d->Sections.size(), 1u);
    // The selection is dropped rather than moved to the section that slid into row 0. Otherwise a
    // repeated Delete would remove a section nobody picked.
    EXPECT_EQ(d->CurrentSection, -1);
    d->OnDelete();
    EXPECT_EQ(d->Sections.size(), 1u);
}

TEST_F(Pseudo3DDialogTest, SettingsRoundTripInTheirKeyOrder)
{
    {
        // The inner block destroys the first dialog before the file is read, so what the second
        // one shows can only come from the settings file.
        auto d = Open();
        d->m_groupName->setText("Group A");
        d->m_inclination->setText("45");
        d->m_template->setText("four");
        d->WorkingSection = Working(&db, {1, 2});
        d->OnAdd();
        d->SaveSettings();
    }
    const zr::ZrIniFile ini(page.GetIniFilePath());
    EXPECT_TRUE(page.GetIniFilePath().endsWith("ZrSec_Survey.ini"));
    // Keys returns the keys in file order, so this pins both the set of keys and their sequence.
    EXPECT_EQ(ini.Keys("Sec_Pseudo3D"),
              QStringList({"GroupName", "MapName", "XYLog", "ZLog", "XYBaseLog", "ZBaseLog", "ColorMode", "TblName",
                           "DrawLegend", "XScale", "YScale", "ZScale", "DipAngle", "DriftAngle", "SectionCount"}));
    EXPECT_EQ(ini.GetString("Sec_Pseudo3D", "TblName"), "four");
    // Each added section has one line, hence a single Line_0. The working set has no channel
    // lists, so no element keys follow DepthCount and ColorCount.
    EXPECT_EQ(ini.Keys("Sec_Pseudo3D_0"),
              QStringList({"SectionType", "DBPath", "LineCount", "Line_0", "XIndex", "YIndex", "YVal", "LineType",
                           "ColorMax", "ColorMin", "Depth", "DepthCount", "Color", "ColorCount", "OffsetIndex"}));

    // Passing false keeps Open from typing "four.tbl" over the template name restored from the
    // file.
    auto again = Open(false);
    EXPECT_EQ(again->m_groupName->text(), "Group A");
    EXPECT_EQ(again->m_inclination->text(), "45");
    EXPECT_EQ(again->m_template->text(), "four");
    ASSERT_EQ(again->Sections.size(), 2u);
    EXPECT_EQ(again->Sections[1]->Lines, std::vector<int>{2});
    // The file holds only the database path; the pointer is found again by matching it with the
    // open databases.
    EXPECT_EQ(again->Sections[1]->Database, &db);
    EXPECT_EQ(dynamic_cast<Pseudo3D_CDI&>(*again->Sections[0]).Depth, "Depth");
    EXPECT_EQ(again->m_list->rowCount(), 2);
}

TEST_F(Pseudo3DDialogTest, DamagedFileReadsTheSectionsItHoldsAndNamesDatabasesNotOpen)
{
    QFile f(page.GetIniFilePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray path = db.GetDbPath().toUtf8();
    // Section 0 has an unknown kind, 1 a database that is not open, 2 a line count far above its
    // two line keys, and 5 follows a gap in the numbering. Reading must therefore go by the
    // entries present: looping up to either count would run for billions of steps, and stopping at
    // the first missing number would lose section 5.
    f.write("[Sec_Pseudo3D]\nSectionCount=1000000000\n"
            "[Sec_Pseudo3D_0]\nSectionType=7\nDBPath=" + path + "\nLineCount=1\nLine_0=0\n"
            "[Sec_Pseudo3D_1]\nSectionType=0\nDBPath=/nowhere/Gone.zdb\nLineCount=1\nLine_0=1\n"
            "[Sec_Pseudo3D_2]\nSectionType=2\nDBPath=" + path + "\nLineCount=4000000000\nLine_0=2\nLine_7=1\n"
            "[Sec_Pseudo3D_5]\nSectionType=1\nDBPath=" + path + "\nLineCount=1\nLine_0=1\n");
    // Closing flushes the text to disk before the dialog reads it.
    f.close();
    auto d = Open();
    ASSERT_EQ(d->Sections.size(), 2u);
    EXPECT_EQ(d->Sections[0]->SectionType, kPseudo3DLine);
    // The lines come from keys Line_0 and Line_7, in that order; the missing numbers between them
    // add nothing.
    EXPECT_EQ(d->Sections[0]->Lines, (std::vector<int>{2, 1}));
    EXPECT_EQ(d->Sections[1]->SectionType, kPseudo3DGriding);
    EXPECT_EQ(d->m_list->rowCount(), 2);
    // One message for the database that is not open; the section of unknown kind is passed over
    // without one.
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains("/nowhere/Gone.zdb"));
}

TEST_F(Pseudo3DDialogTest, PreviewAppendsTblToABareNameAndKeepsTheTypedText)
{
    auto d = Open();
    // The section is already built, so the preview has its cells without reading any line data.
    d->Sections.push_back(p3ddlg::BuiltCdiSection(0.0, 3, 2, "L10", &db, 0));
    d->m_template->setText("four");
    EXPECT_TRUE(d->OnPreview());
    // The suffix goes into TemplateName only. Writing it back to the box would change what the
    // user typed and what the settings save.
    EXPECT_EQ(d->TemplateName, "four.tbl");
    EXPECT_EQ(d->m_template->text(), "four");
    EXPECT_FALSE(d->Sections[0]->ClassColors.empty());

    // No missing.tbl exists in the temporary folder, so the name fails after the suffix has been
    // added.
    d->m_template->setText("missing");
    EXPECT_FALSE(d->OnPreview());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().back(), "The color template does not exist!");
}

TEST_F(Pseudo3DDialogTest, PreviewOrCreateWithoutSectionsSaysSo)
{
    auto d = Open();
    EXPECT_FALSE(d->OnCreate());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().back(), "Please select at least one section map!");
    EXPECT_EQ(page.GetViewCount(), 0);
}

TEST_F(Pseudo3DDialogTest, OffscreenShowsTheGreyPanelAndCreateTwiceNamesTheSecondWithASuffix)
{
    auto d = Open();
    // Without GL the preview has to fall back to the panel, and Create must still work.
    EXPECT_FALSE(d->PreviewChart()->HasGl());
    d->Sections.push_back(p3ddlg::BuiltCdiSection(0.0, 3, 2, "L10", &db, 0));
    d->Sections.push_back(p3ddlg::BuiltCdiSection(100.0, 3, 2, "L20", &db, 1));
    const int before = page.GetViewCount();
    ASSERT_TRUE(d->OnCreate());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    ASSERT_TRUE(d->LastCreate().Ok());
    EXPECT_EQ(d->LastCreate().groupViewName, "Pseudo3D Map");
    EXPECT_GT(page.GetViewCount(), before);

    auto second = Open();
    // The first Create remembered its sections; these are built anew.
    EXPECT_EQ(second->Sections.size(), 2u);
    second->Sections.clear();
    second->Sections.push_back(p3ddlg::BuiltCdiSection(0.0, 3, 2, "L10", &db, 0));
    ASSERT_TRUE(second->OnCreate());
    // The first name is taken by a view on the same page, so the second Create appends _1.
    EXPECT_EQ(second->LastCreate().groupViewName, "Pseudo3D Map_1");
    EXPECT_EQ(ViewNames(-1), QStringList({"Pseudo3D Map", "Pseudo3D Map_1"}));

    // One undo takes the second map view and its groups away.
    const int mapView = second->LastCreate().mapViewId;
    std::vector<zr::model::CBaseGroup*> groups;
    page.GetViewGroups(mapView, groups);
    // Makes sure there were groups to begin with; otherwise the empty list after the undo would
    // prove nothing.
    EXPECT_FALSE(groups.empty());
    page.GetHistory()->Undo();
    EXPECT_EQ(page.GetViewById(mapView), nullptr);
    // Drops the pointers from the first query, so the second result holds only what the page still
    // has.
    groups.clear();
    page.GetViewGroups(mapView, groups);
    EXPECT_TRUE(groups.empty());
}

TEST_F(Pseudo3DDialogTest, ACancelledCreateLeavesThePageAsItWas)
{
    auto d = Open();
    auto fresh = p3ddlg::BuiltCdiSection(0.0, 3, 2, "L10", &db, 0);
    // Marks the section as not yet read, which forces Create through the runner. With the helper's
    // value of 1 there would be nothing to cancel.
    fresh->Built = 0;
    d->Sections.push_back(std::move(fresh));
    // Returning false without calling the work is how a runner reports a cancel.
    d->SetRunner([](const std::function<void()>&) { return false; });
    EXPECT_FALSE(d->OnCreate());
    EXPECT_EQ(page.GetViewCount(), 0);
    // The history must be empty too, or an undo step without any effect would be left behind.
    EXPECT_EQ(page.GetHistory()->GetCount(), 0);
    EXPECT_NE(d->result(), QDialog::Accepted);
    // Nothing saved by a run that did not complete.
    EXPECT_FALSE(QFile::exists(page.GetIniFilePath()));
}

TEST_F(Pseudo3DDialogTest, ViewAnglesAreWrittenWithoutTrailingZeros)
{
    auto d = Open();
    // The first angle goes to the inclination box and the second to the declination box: 40.0
    // becomes "40", while 12.5 keeps its decimal.
    d->ShowViewAngles(40.0, 12.5);
    EXPECT_EQ(d->m_inclination->text(), "40");
    EXPECT_EQ(d->m_declination->text(), "12.5");
}

} // namespace
