// "Create a New Layer" and "N-Gon Options": refused inputs keep the dialog
// open with their message, accepted ones are remembered, and New Layer adds
// an undoable layer to the document's page.
#include "map/dialogs/edit/CDlgNSidesPolygon.h"
#include "map/dialogs/edit/CDlgNewGroup.h"
#include "map/dialogs/edit/FeatureDialogs.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CMapDoc.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

using zr::model::CBaseGroup;

namespace layer_dialog_tests {

// Every test gets a document with one layer, "Roads", and a settings file in its own scratch
// directory. The dialogs are driven either directly, through their boxes and accept(), or through
// the functions that open them, with a runner in the user's place.
class LayerDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tests compare message texts, so the language has to be fixed before a dialog is
        // made.
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
        auto page = std::make_unique<zr::model::ZrBasemap>();
        page->SetMapDataRect(zr::model::D2DBox(0, 100, 0, 50));
        auto g = std::make_unique<CBaseGroup>();
        g->SetViewName(zr::model::kViewBaseMap);
        page->AddGroupToView(QStringLiteral("Roads"), std::move(g), true);
        doc.SetBasemap(std::move(page));
        doc.SetModifiedFlag(false);
        // SetUp writes no settings, so a dialog starts here with nothing remembered.
        ini = dir.File(QStringLiteral("map.ini"));
    }
    void TearDown() override
    {
        zr::ZrModalDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        CBaseGroup::WaitForClearing();
    }
    zr::model::ZrBasemap& page() { return *doc.GetBasemap(); }

    zrtest::ScratchDir dir;
    QString ini;
    zr::CMapDoc doc;
};

TEST_F(LayerDialogs, NewLayerRefusesBlankAndTakenNamesAndRemembersTheLast)
{
    CDlgNewGroup dlg(&page());
    // The file has to be named before Initialize, which fills the boxes from it.
    dlg.SetSettingsFile(ini, dir.Path());
    dlg.Initialize();
    EXPECT_EQ(dlg.ViewList()->currentIndex(), -1);
    // With a view chosen, the refusals below can only be due to the name.
    dlg.ViewList()->setCurrentIndex(1);

    dlg.NameEdit()->setText(QStringLiteral("   "));
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("Please input the layer name!")});

    // A name in use is offered for replacing; No keeps the dialog open.
    zr::ZrUiScript::ClearRecords();
    dlg.NameEdit()->setText(QStringLiteral("Roads"));
    // The answer is queued first because accept() asks the question and needs the reply before it
    // returns.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    dlg.accept();
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("This layer already exists, do you want to replace it")});
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions(), QStringList{QStringLiteral("Create a new layer")});
    // The refused attempt must not have been stored: a name is remembered only once it is
    // accepted.
    EXPECT_TRUE(zr::ZrIniFile(ini).GetString(QStringLiteral("NEW_GROUP"), QStringLiteral("GroupName")).isEmpty());

    dlg.NameEdit()->setText(QStringLiteral("Wells"));
    dlg.accept();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetViewName(), QStringLiteral("Data"));
    EXPECT_EQ(dlg.GetLayerName(), QStringLiteral("Wells"));

    // The dialog only hands back the name and does not add the layer, so "Wells" is still free on
    // the page. What the second dialog shows can only come from the settings file.
    CDlgNewGroup again(&page());
    again.SetSettingsFile(ini, dir.Path());
    again.Initialize();
    EXPECT_EQ(again.ViewList()->currentText(), QStringLiteral("Data"));
    EXPECT_EQ(again.NameEdit()->text(), QStringLiteral("Wells"));
}

TEST_F(LayerDialogs, NewLayerAddsAnUndoableCurrentLayer)
{
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CDlgNewGroup&>(d);
        dlg.ViewList()->setCurrentIndex(1);
        dlg.NameEdit()->setText(QStringLiteral("Wells"));
        dlg.accept();
        return d.result();
    });
    CBaseGroup* added = zr::edit::NewLayerOnPage(nullptr, doc);
    ASSERT_NE(added, nullptr);
    // The function returns the page's own layer, not a copy.
    EXPECT_EQ(page().FindGroup(QStringLiteral("Wells")), added);
    EXPECT_EQ(added->GetViewName(), QStringLiteral("Data"));
    // The view decides the coordinates: the second list entry, "Data", gives data coordinates,
    // while the first gives page units, as the replacing test checks.
    EXPECT_EQ(added->GetCoordKind(), zr::model::kCoordData);
    EXPECT_EQ(page().GetCurrentGroupName(), QStringLiteral("Wells"));
    EXPECT_TRUE(doc.IsModified());
    page().GetHistory()->Undo();
    // One Undo removes the layer, so the pointer in added must not be used from here on.
    EXPECT_EQ(page().FindGroup(QStringLiteral("Wells")), nullptr);
    EXPECT_EQ(page().GetGroupCount(), 1);
}

TEST_F(LayerDialogs, ReplacingALayerUndoesBackToTheOldOne)
{
    page().FindGroup(QStringLiteral("Roads"))->movable = true; // marks the old layer
    // "Roads" is taken, so accept() will ask about replacing it; Yes lets the dialog close.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    zr::ZrModalDialog::SetRunner([](QDialog& d) {
        auto& dlg = dynamic_cast<CDlgNewGroup&>(d);
        dlg.ViewList()->setCurrentIndex(0);
        dlg.NameEdit()->setText(QStringLiteral("Roads"));
        dlg.accept();
        return d.result();
    });
    CBaseGroup* added = zr::edit::NewLayerOnPage(nullptr, doc);
    ASSERT_NE(added, nullptr);
    // The mark is missing, which shows that a new layer was made and the old one was not reused.
    EXPECT_FALSE(added->movable);
    EXPECT_EQ(added->GetCoordKind(), zr::model::kCoordPageUnits);
    EXPECT_EQ(page().GetGroupCount(), 1);
    // Undoing until nothing is left keeps the test independent of how many steps a replacement
    // records.
    while (page().GetHistory()->CanUndo())
        page().GetHistory()->Undo();
    const CBaseGroup* back = page().FindGroup(QStringLiteral("Roads"));
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->movable);
    EXPECT_EQ(page().GetGroupCount(), 1);
}

TEST_F(LayerDialogs, SideCountOutsideThreeTo360IsRefused)
{
    struct Case {
        const char* typed;
        bool accepted;
        int remembered; // the count the settings hold afterwards
    };
    // 2 and 361 lie just outside the range, 3 and 360 are its ends, and "x" is no number. A
    // refused entry leaves the default of 5.
    const Case cases[] = {{"2", false, 5}, {"361", false, 5}, {"x", false, 5}, {"3", true, 3}, {"360", true, 360}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // An accepted count is stored, so without this the "360" case would open with the 3 of the
        // case before it and not with 5.
        QFile::remove(ini);
        zr::ZrUiScript::ClearRecords();
        CDlgNSidesPolygon dlg;
        dlg.SetSettingsFile(ini, dir.Path());
        dlg.Initialize();
        EXPECT_EQ(dlg.SidesEdit()->text(), QStringLiteral("5"));
        dlg.SidesEdit()->setText(QString::fromLatin1(c.typed));
        dlg.accept();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dlg.GetSides(), c.remembered);
        if (!c.accepted) {
            ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
            // For text that is no number only the count of messages is checked, not the wording.
            if (c.typed[0] != 'x') {
                EXPECT_EQ(zr::ZrUiScript::ShownMessages().first(),
                          QStringLiteral("Please input an integer between 3 and 360!"));
            }
        }
    }
}

TEST_F(LayerDialogs, HandEditedSideCountsFallBackToFive)
{
    // Two values are too small, one is too large and one is no number. The valid 7 shows that the
    // file is really read and that 5 is not simply always returned.
    for (const char* stored : {"0", "2", "100000", "abc", "7"}) {
        SCOPED_TRACE(stored);
        zr::ZrIniFile file(ini);
        file.SetString(QStringLiteral("NSIDEPOLYGON"), QStringLiteral("SidesNumber"), QString::fromLatin1(stored));
        ASSERT_TRUE(file.Save());
        // QByteArray compares the characters; comparing the two plain pointers would compare
        // addresses.
        const int expected = QByteArray(stored) == "7" ? 7 : 5;
        // The static reader and the dialog must apply the same limits, so both are checked against
        // the same stored text.
        EXPECT_EQ(CDlgNSidesPolygon::RememberedSides(ini), expected);
        CDlgNSidesPolygon dlg;
        dlg.SetSettingsFile(ini, dir.Path());
        dlg.Initialize();
        EXPECT_EQ(dlg.SidesEdit()->text(), QString::number(expected));
    }
    // Cancel keeps the tool's count.
    zr::ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    // An empty result tells the caller to go on with the 8 it passed in.
    EXPECT_FALSE(zr::edit::AskPolygonSides(nullptr, 8).has_value());
}

} // namespace layer_dialog_tests
