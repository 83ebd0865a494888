// "North Arrow": the azimuth turned into the arrow's angle, one arrow per
// page however often OK is pressed, the checks, the remembered inputs, the
// middle picked on an offscreen map view, and "Insert North Arrow" run from
// a main frame.
#include <gtest/gtest.h> // first: the frame test support uses it

#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/layout/CDlgNorthArrow.h"
#include "map/dialogs/layout/LayoutCommands.h"
#include "map/items/CNorthArrow.h"
#include "map/model/ZrBasemap.h"
#include "map/view/MapPickSession.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/dialogs/MapDialogTestSupport.h"
#include "tests/map/dialogs/layout/LayoutArrowTestSupport.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>


#include <cmath>
#include <memory>
#include <numbers>

namespace layout_arrow_tests {

// Drives one dialog class through two fixtures: directly on a document, and through the main
// frame's command. In both, text typed into the fields becomes an arrow group on the page when OK
// succeeds, and the tests read that group back under its key. The directly made dialogs of one
// test share a settings file, which is how one dialog's inputs reach the next. Angles are in
// degrees in the tables but in radians on the arrow, and this factor joins the two.
constexpr double kDegree = std::numbers::pi / 180.0;

// The inherited view stays null until ShowView is called, so only the picking test has one. The
// other tests show that OK works without a view.
class LayoutArrowDialog : public layouttest::LayoutPickFixture {
protected:
    // Returns a dialog whose fields are already filled from the settings file. Messages recorded
    // while it was being set up are cleared, so a test sees only those it causes itself.
    std::unique_ptr<CDlgNorthArrow> Dialog()
    {
        auto dlg = std::make_unique<CDlgNorthArrow>();
        dlg->SetMapDocument(doc.get());
        dlg->SetView(view);
        dlg->SetSettingsFile(ini, dir.path());
        dlg->Initialize();
        zr::ZrUiScript::ClearRecords();
        return dlg;
    }
    // Gives null both when the key is absent and when the group under it is not an arrow.
    zr::items::CNorthArrow* Arrow() const
    {
        return dynamic_cast<zr::items::CNorthArrow*>(Page().FindGroup(zr::model::kKeyNorthArrow));
    }
    // Counts by type over all groups, so it also finds an arrow stored under another key, which
    // Arrow() would not see.
    int ArrowGroups() const
    {
        int n = 0;
        for (const auto& [key, group] : Page().Groups())
            n += dynamic_cast<const zr::items::CNorthArrow*>(group.get()) != nullptr;
        return n;
    }
};

TEST_F(LayoutArrowDialog, AzimuthBecomesThreeSixtyMinusItAndOkTwiceLeavesOneArrow)
{
    const struct {
        const char* azimuth;
        double angle;
    } cases[] = {
        {"10", 350.0}, {"", 360.0}, {"0", 360.0}, {"-15", 375.0}, {"12.5deg", 347.5}, {"abc", 360.0}, {"730", 350.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.azimuth);
        double angle = 0.0;
        ASSERT_TRUE(zr::items::CNorthArrow::AngleForAzimuth(QString::fromUtf8(c.azimuth), angle));
        EXPECT_NEAR(angle, c.angle, 1e-9);
    }

    auto dlg = Dialog();
    dlg->XEdit()->setText(QStringLiteral("4"));
    dlg->YEdit()->setText(QStringLiteral("5"));
    dlg->StyleList()->setCurrentIndex(zr::items::CNorthArrow::kDiamond);
    dlg->AzimuthEdit()->setText(QStringLiteral("10"));
    ASSERT_TRUE(dlg->OnOK());
    zr::items::CNorthArrow* first = Arrow();
    ASSERT_NE(first, nullptr);
    // 350 degrees is about 6.1087 radians, the unit the arrow keeps.
    EXPECT_NEAR(first->Angle, 350.0 * kDegree, 1e-5);
    EXPECT_EQ(first->ArrowStyle, zr::items::CNorthArrow::kDiamond);
    EXPECT_DOUBLE_EQ(first->X, 4.0);
    EXPECT_DOUBLE_EQ(first->Y, 5.0);
    // Some styles may be drawn with polygons and others with labels, so the two counts are added.
    EXPECT_GT(first->GetPolygonCount() + first->GetAnnoteCount(), 0) << "the arrow was built";

    const int groups = Page().GetGroupCount();
    dlg->AzimuthEdit()->clear();
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_EQ(Page().GetGroupCount(), groups);
    EXPECT_EQ(ArrowGroups(), 1);
    // The arrow is looked up again because the second OK may have put a new group in place of the
    // one that first points to.
    ASSERT_NE(Arrow(), nullptr);
    EXPECT_NEAR(Arrow()->Angle, 360.0 * kDegree, 1e-5);
}

TEST_F(LayoutArrowDialog, RefusedInputsKeepTheDialogAndThePageAsTheyWere)
{
    auto dlg = Dialog();
    const struct {
        const char* x;
        const char* y;
        const char* azimuth;
    } cases[] = {{"", "5", "0"}, {"4", "five", "0"}, {"4", "5", "inf"}, {"4", "5", "nan"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.azimuth);
        dlg->XEdit()->setText(QString::fromUtf8(c.x));
        dlg->YEdit()->setText(QString::fromUtf8(c.y));
        dlg->AzimuthEdit()->setText(QString::fromUtf8(c.azimuth));
        // Cleared in each round, otherwise the message from the previous row would satisfy the
        // check below.
        zr::ZrUiScript::ClearRecords();
        EXPECT_FALSE(dlg->OnOK());
        EXPECT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty()) << "the user is told";
        EXPECT_EQ(Arrow(), nullptr);
        EXPECT_FALSE(doc->IsModified());
    }
    EXPECT_TRUE(zr::ZrIniFile(ini).GetString(QStringLiteral("NorthArrow"), QStringLiteral("XLocation")).isEmpty())
        << "nothing remembered";
}

TEST_F(LayoutArrowDialog, RemembersItsInputsAndAnEmptyStoredStyleKeepsArrow)
{
    {
        auto dlg = Dialog();
        EXPECT_EQ(dlg->StyleList()->count(), 3);
        EXPECT_EQ(dlg->StyleList()->currentIndex(), zr::items::CNorthArrow::kArrow);
        EXPECT_EQ(dlg->AzimuthEdit()->text(), QStringLiteral("0"));
        EXPECT_TRUE(dlg->XEdit()->text().isEmpty());
        dlg->StyleList()->setCurrentIndex(zr::items::CNorthArrow::kArrowCircle);
        dlg->AzimuthEdit()->setText(QStringLiteral("7.5"));
        dlg->XEdit()->setText(QStringLiteral("3.25"));
        // The leading blank does not survive being stored and read: the next dialog shows "6".
        dlg->YEdit()->setText(QStringLiteral(" 6"));
        ASSERT_TRUE(dlg->OnOK());
    }
    {
        auto again = Dialog();
        EXPECT_EQ(again->StyleList()->currentIndex(), zr::items::CNorthArrow::kArrowCircle);
        EXPECT_EQ(again->AzimuthEdit()->text(), QStringLiteral("7.5"));
        EXPECT_EQ(again->XEdit()->text(), QStringLiteral("3.25"));
        EXPECT_EQ(again->YEdit()->text(), QStringLiteral("6"));
    }
    // Empty or unusable stored styles leave "Arrow" selected.
    for (const char* stored : {"", "7", "-1", "x"}) {
        SCOPED_TRACE(stored);
        zr::ZrIniFile file(ini);
        file.SetString(QStringLiteral("NorthArrow"), QStringLiteral("Style"), QString::fromUtf8(stored));
        ASSERT_TRUE(file.Save());
        EXPECT_EQ(Dialog()->StyleList()->currentIndex(), zr::items::CNorthArrow::kArrow);
    }
}

TEST_F(LayoutArrowDialog, LocationPicksThePageMiddleAndEscKeepsTheFields)
{
    // Must come before Dialog(), which hands the view over as it is at that moment.
    ASSERT_NO_FATAL_FAILURE(ShowView());
    auto dlg = Dialog();
    dlg->show();
    dlg->AzimuthEdit()->setText(QStringLiteral("25"));
    dlg->StyleList()->setCurrentIndex(1);
    // Two picks in a row show that a finished session can be started again and that the later pick
    // overwrites the fields.
    for (const QPoint& at : {QPoint(120, 90), QPoint(300, 250)}) {
        SCOPED_TRACE(at.x());
        ASSERT_TRUE(dlg->OnLocation());
        EXPECT_FALSE(dlg->isVisible());
        Click(at);
        EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
        EXPECT_TRUE(dlg->isVisible());
        // The click is turned into page centimetres through the page's own drawing context and
        // then printed with three decimals, the form in which the dialog fills its fields.
        const zr::model::D2DPoint page = PageAt(at);
        EXPECT_EQ(dlg->XEdit()->text(), QString::asprintf("%0.3f", page.x));
        EXPECT_EQ(dlg->YEdit()->text(), QString::asprintf("%0.3f", page.y));
    }
    EXPECT_EQ(dlg->AzimuthEdit()->text(), QStringLiteral("25"));
    EXPECT_EQ(dlg->StyleList()->currentIndex(), 1);

    const QString x = dlg->XEdit()->text();
    // Esc ends the session like a click does and brings the dialog back, but the coordinates of
    // the last pick stay.
    ASSERT_TRUE(dlg->OnLocation());
    Esc();
    EXPECT_FALSE(zr::MapPickSession::Instance().IsRunning());
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_EQ(dlg->XEdit()->text(), x);
    EXPECT_EQ(Arrow(), nullptr) << "picking places nothing";
}

// ---------------------------------------------------------------------------
// The command on a main frame.

class LayoutArrowCommand : public mapdlgtest::MapCommandTest {
protected:
    // The base class makes the frame, so the commands can be installed only after its SetUp.
    void SetUp() override
    {
        MapCommandTest::SetUp();
        zr::items::RegisterMapItemGroupTypes();
        zr::layout::InstallArrowAndScaleCommands(*frame);
    }
    // Uses the document without a check, so call it only once a map window is open.
    zr::items::CNorthArrow* Arrow() const
    {
        return dynamic_cast<zr::items::CNorthArrow*>(doc->GetBasemap()->FindGroup(zr::model::kKeyNorthArrow));
    }
};

TEST_F(LayoutArrowCommand, OkPlacesTheArrowAndMarksTheMapCancelChangesNothing)
{
    EXPECT_FALSE(Enabled(zr::document::kCmdInsertNorthArrow)) << "no map window";
    ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
    // Opening the window may already have marked the document, so the mark is cleared to make the
    // later checks speak for the dialog alone.
    doc->SetModifiedFlag(false);
    ASSERT_TRUE(Enabled(zr::document::kCmdInsertNorthArrow));

    QPointer<CDlgNorthArrow> dlg = dynamic_cast<CDlgNorthArrow*>(OpenByCommand(zr::document::kCmdInsertNorthArrow));
    ASSERT_FALSE(dlg.isNull());
    dlg->XEdit()->setText(QStringLiteral("2"));
    dlg->YEdit()->setText(QStringLiteral("3"));
    dlg->reject();
    // Carries out pending deleteLater calls at once. The cancelled dialog is then gone before the
    // command is run again, and the QPointer does not keep a stale address.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Arrow(), nullptr);
    EXPECT_FALSE(doc->IsModified());

    dlg = dynamic_cast<CDlgNorthArrow*>(OpenByCommand(zr::document::kCmdInsertNorthArrow));
    ASSERT_FALSE(dlg.isNull());
    dlg->XEdit()->setText(QStringLiteral("2"));
    dlg->YEdit()->setText(QStringLiteral("3"));
    dlg->AzimuthEdit()->setText(QStringLiteral("10"));
    dlg->accept();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(lastResult, int(QDialog::Accepted));
    ASSERT_NE(Arrow(), nullptr);
    EXPECT_NEAR(Arrow()->Angle, 350.0 * kDegree, 1e-5);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(LayoutArrowCommand, ClosingTheMapWindowRejectsTheOpenDialog)
{
    // A fatal failure inside a helper only leaves that helper, so the wrapper is needed to stop
    // the test as well.
    ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
    ASSERT_NO_FATAL_FAILURE(ExpectClosingTheMapRejects(OpenByCommand(zr::document::kCmdInsertNorthArrow)));
}

} // namespace layout_arrow_tests
