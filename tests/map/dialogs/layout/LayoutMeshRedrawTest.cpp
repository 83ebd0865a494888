// "Redraw Mesh Lines": the dialog over a settings block (what it shows,
// which fields its styles require, what OK stores) and the command on a map
// window (enabled with a page in front, Cancel leaves the page's grid as it
// was, OK replaces it, a spacing the lines refuse is reported); and the
// wizard's detail step finding the project's settings through its parent.
#include <gtest/gtest.h>

#include "map/dialogs/document/BaseMapWizard.h"
#include "map/dialogs/document/MapDocumentCommands.h"
#include "map/dialogs/layout/BaseMapDetailsStep.h"
#include "map/dialogs/layout/CDlgBasemapFullMapStyle.h"
#include "map/dialogs/layout/CDlgReDrawGrid.h"
#include "map/dialogs/layout/LayoutCommands.h"
#include "map/dialogs/layout/MeshLineSettingsBlock.h"
#include "map/items/CRefGridLine.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/dialogs/MapDialogTestSupport.h" // after gtest, which it uses

#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <cstdint>
#include <memory>

namespace {

using Block = zr::layout::MeshLineSettingsBlock;
using zr::document::kCmdRedrawMeshLines;

// Runs the dialog alone, without a frame or map window. OK writes into param through the pointer
// set in Make(), so a later dialog opens over what the previous one stored.
class LayoutMeshRedraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::ZrUiScript::SetScripted(true);
        // Three page centimetres at 10 map units each give the 30. No data range is set, so the
        // degree spacings have nothing to follow and come out as 1.
        page.SetScale(10.0, 10.0); // automatic plane spacing 30
    }
    void TearDown() override { zr::ZrUiScript::SetScripted(false); }

    // Param and page have to be set before Initialize(), which fills the controls from both.
    std::unique_ptr<CDlgReDrawGrid> Make()
    {
        auto dialog = std::make_unique<CDlgReDrawGrid>();
        dialog->SetParam(&param);
        dialog->SetPage(&page);
        dialog->Initialize();
        return dialog;
    }

    zr::model::ZrBasemap page;
    // Initialised from page, which therefore has to be declared before it. This happens when the
    // fixture is constructed, before SetUp() sets the scale.
    zr::items::MeshLineParam param = zr::document::MeshLineDefaults(page);
};

TEST_F(LayoutMeshRedraw, APageWithoutMeshLinesShowsTheDefaultsAndOkStoresTheAutomaticSpacings)
{
    auto dialog = Make();
    Block* block = dialog->Block();
    EXPECT_EQ(block->PlaneStyleList()->currentText(), QStringLiteral("Solid"));
    EXPECT_EQ(block->LonLatStyleList()->currentText(), QStringLiteral("Solid"));
    EXPECT_EQ(block->PlaneWeightEdit()->text(), QStringLiteral("100"));
    EXPECT_EQ(block->LonLatWeightEdit()->text(), QStringLiteral("100"));
    EXPECT_EQ(block->PlaneLabelSizeEdit()->text(), QStringLiteral("2.8"));
    EXPECT_EQ(block->LonLatLabelSizeEdit()->text(), QStringLiteral("2.8"));
    EXPECT_EQ(block->LonLatColorButton()->ShownColor(), 255u) << "red";
    EXPECT_EQ(block->DecimalsEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(block->PlaneSpacingEdit()->text(), QStringLiteral("30"));
    EXPECT_EQ(block->LonSpacingEdit()->text(), QStringLiteral("1")) << "not a geographic range";
    EXPECT_EQ(block->LatSpacingEdit()->text(), QStringLiteral("1"));

    // From here on the values differ from the defaults, so the checks after OK show that the
    // fields were really read. The two list choices are stored as plain indexes.
    block->DecimalsEdit()->setText(QStringLiteral("20"));
    block->VertexLabelingList()->setCurrentIndex(3);
    block->AzimuthLabelingList()->setCurrentIndex(4);
    ASSERT_TRUE(dialog->OnOK());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << "no spacing question here";
    EXPECT_DOUBLE_EQ(param.PlaneSpacing, 30.0);
    EXPECT_DOUBLE_EQ(param.LonSpacing, 1.0);
    EXPECT_DOUBLE_EQ(param.LatSpacing, 1.0);
    EXPECT_EQ(param.Decimals, 20);
    EXPECT_EQ(param.VertexLabeling, 3);
    EXPECT_EQ(param.AzimuthLabeling, 4);
    // A new dialog over the same param shows the stored value, so it survives the way back into
    // the field as well.
    EXPECT_EQ(Make()->Block()->DecimalsEdit()->text(), QStringLiteral("20"));
}

// The plane grid and the graticule follow the same rule, so one loop runs both. Cross and border
// ticks enable the size field and demand a positive number; the dotted style disables it, skips
// the check and stores 0.
TEST_F(LayoutMeshRedraw, TickAndCrossStylesRequireTheirSizeAndOtherStylesDropIt)
{
    // Member pointers name the style list, the size field and the stored value of one grid, which
    // lets the loop body be written once.
    struct Side {
        QComboBox* (Block::*style)() const;
        QLineEdit* (Block::*size)() const;
        double zr::items::MeshLineParam::*stored;
    };
    const Side sides[] = {{&Block::PlaneStyleList, &Block::PlaneSizeEdit, &zr::items::MeshLineParam::PlaneStyleSize},
                          {&Block::LonLatStyleList, &Block::LonLatSizeEdit,
                           &zr::items::MeshLineParam::LonLatStyleSize}};
    for (const Side& side : sides) {
        auto dialog = Make();
        Block* block = dialog->Block();
        QComboBox* style = (block->*side.style)();
        QLineEdit* size = (block->*side.size)();
        for (const int chosen : {Block::kStyleCross, Block::kStyleBorderTicks}) {
            // Changing the index is enough to switch the size field on or off; no other call is
            // needed.
            style->setCurrentIndex(chosen);
            EXPECT_TRUE(size->isEnabled()) << chosen;
            size->clear();
            EXPECT_FALSE(dialog->OnOK()) << chosen;
            const auto failed = dialog->FirstFailedCheck();
            // Asserted rather than expected, because the next line reads through the optional.
            ASSERT_TRUE(failed.has_value());
            // The failed check names its control, here the size field of the side under test and
            // not that of the other grid.
            EXPECT_EQ(failed->control, size);
            size->setText(QStringLiteral("-0.5"));
            EXPECT_FALSE(dialog->OnOK()) << "must be positive";
            size->setText(QStringLiteral("0.5"));
            // The dialog object survives a successful OK, so the next style is tried on the same
            // one.
            EXPECT_TRUE(dialog->OnOK()) << chosen;
            EXPECT_DOUBLE_EQ(param.*side.stored, 0.5);
        }
        style->setCurrentIndex(Block::kStyleDotted);
        EXPECT_FALSE(size->isEnabled());
        size->clear();
        EXPECT_TRUE(dialog->OnOK()) << "the dotted style has no size to check";
        // The 0.5 stored under the cross and tick styles is overwritten, so no stale size stays
        // behind a style without one.
        EXPECT_DOUBLE_EQ(param.*side.stored, 0.0);
    }
}

// A style of none lifts the checks of its own grid only. Empty fields then read as 0 and are
// stored that way, which also replaces the automatic spacings.
TEST_F(LayoutMeshRedraw, AGridSwitchedOffMayLeaveItsFieldsEmpty)
{
    auto dialog = Make();
    Block* block = dialog->Block();
    block->PlaneStyleList()->setCurrentIndex(Block::kStyleNone);
    block->LonLatStyleList()->setCurrentIndex(Block::kStyleNone);
    for (QLineEdit* edit : {block->PlaneLabelSizeEdit(), block->PlaneSpacingEdit(), block->PlaneWeightEdit(),
                            block->LonLatLabelSizeEdit(), block->LonSpacingEdit(), block->LatSpacingEdit(),
                            block->LonLatWeightEdit(), block->PlaneOffsetEdit(), block->LonLatOffsetEdit()})
        edit->clear();
    ASSERT_TRUE(dialog->OnOK());
    EXPECT_EQ(param.PlaneStyle, 0);
    EXPECT_EQ(param.LonLatStyle, 0);
    EXPECT_DOUBLE_EQ(param.PlaneSpacing, 0.0);
    EXPECT_DOUBLE_EQ(param.LatSpacing, 0.0);
    EXPECT_DOUBLE_EQ(param.PlaneLabelOffset, 0.0);

    // Switched on again, the same empty fields are refused.
    block->LonLatStyleList()->setCurrentIndex(Block::kStyleSolid);
    EXPECT_FALSE(dialog->OnOK());
    // The plane grid is still off and its empty fields are passed over, so the first failure
    // belongs to the graticule.
    EXPECT_EQ(dialog->FirstFailedCheck()->control, block->LonLatLabelSizeEdit());
}

// The label offsets and the decimals have no check of their own, so the conversion has to cope
// with whatever is typed. An infinite value becomes 0 instead of reaching the line geometry.
TEST_F(LayoutMeshRedraw, NumbersThatAreNotFiniteAreStoredAsZeroWhereNothingChecksThem)
{
    auto dialog = Make();
    dialog->Block()->PlaneOffsetEdit()->setText(QStringLiteral("inf"));
    // 1e999 is beyond the range of a double, whose largest value is about 1.8e308.
    dialog->Block()->LonLatOffsetEdit()->setText(QStringLiteral("1e999"));
    // Does not fit a 32-bit int, which ends at 2147483647.
    dialog->Block()->DecimalsEdit()->setText(QStringLiteral("99999999999"));
    ASSERT_TRUE(dialog->OnOK());
    EXPECT_DOUBLE_EQ(param.PlaneLabelOffset, 0.0);
    EXPECT_DOUBLE_EQ(param.LonLatLabelOffset, 0.0);
    EXPECT_GT(param.Decimals, 0) << "saturated, not wrapped";
}

// ---- the command on a map window ---------------------------------------

class LayoutMeshCommand : public mapdlgtest::MapCommandTest {
protected:
    // The base SetUp() goes first, as the frame that receives the commands is used right after it.
    void SetUp() override
    {
        MapCommandTest::SetUp();
        zr::layout::InstallMeshLineCommands(*frame);
    }
    // Dereferences the document without a check, so a test has to open a map window before it
    // calls this.
    zr::model::ZrBasemap& Page() const { return *doc->GetBasemap(); }
    // Mesh lines every 50 map units in colour 42, the document unmodified.
    zr::items::CRefGridLine* PlaceGrid()
    {
        // The page takes ownership through the move. The returned pointer is only borrowed and
        // stays valid as long as the page keeps this grid; a test that replaces the grid has to
        // look it up again.
        auto mesh = std::make_unique<zr::items::CRefGridLine>();
        mesh->Param.PlaneSpacing = 50.0;
        mesh->Param.PlaneColor = 42;
        auto* placed = dynamic_cast<zr::items::CRefGridLine*>(Page().PlaceMeshLines(std::move(mesh)));
        // Cleared after placing, so that a later IsModified() speaks for the command alone.
        doc->SetModifiedFlag(false);
        return placed;
    }
    // Null when the command opened no dialog or one of another type, which the tests check before
    // use.
    CDlgReDrawGrid* OpenRedraw()
    {
        return dynamic_cast<CDlgReDrawGrid*>(OpenByCommand(kCmdRedrawMeshLines));
    }
};

// In the wizard a picked colour reaches the settings at once and survives Cancel. Here the pick
// changes the button while the grid on the page keeps its colour 42, so the command must not let
// the dialog edit the grid's own settings.
TEST_F(LayoutMeshCommand, EnabledOnlyWithAMapInFrontAndCancelAfterAColourLeavesTheGrid)
{
    EXPECT_FALSE(Enabled(kCmdRedrawMeshLines)) << "no map window";
    ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
    EXPECT_TRUE(Enabled(kCmdRedrawMeshLines));
    zr::items::CRefGridLine* grid = PlaceGrid();
    ASSERT_NE(grid, nullptr);

    // Held by a QPointer because the dialog may be destroyed when it closes.
    QPointer<CDlgReDrawGrid> dialog = OpenRedraw();
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(dialog->Block()->PlaneSpacingEdit()->text(), QStringLiteral("50")) << "the page's settings";
    EXPECT_EQ(dialog->Block()->PlaneColorButton()->ShownColor(), 42u);
    zr::ZrUiScript::PushColorAnswer(QColor(0, 255, 0));
    dialog->Block()->PlaneColorButton()->click();
    EXPECT_EQ(dialog->Block()->PlaneColorButton()->ShownColor(), 0x00FF00u);
    dialog->reject();
    EXPECT_EQ(lastResult, int(QDialog::Rejected));
    // The same pointer shows that the grid was not replaced by an equal one.
    EXPECT_EQ(Page().FindMeshLines(), grid);
    EXPECT_EQ(grid->Param.PlaneColor, 42);
    EXPECT_FALSE(doc->IsModified());
}

// OK puts a new grid in the place of the old one instead of adding a second: the number of groups
// stays as it was, with the changed spacing and colour on the grid that is found afterwards.
TEST_F(LayoutMeshCommand, OkReplacesTheGridWithTheEditedSettings)
{
    ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
    PlaceGrid();
    // Counted with the first grid already placed, so an added group would make the numbers differ.
    const int groups = Page().GetGroupCount();
    QPointer<CDlgReDrawGrid> dialog = OpenRedraw();
    ASSERT_FALSE(dialog.isNull());
    zr::ZrUiScript::PushColorAnswer(QColor(0, 255, 0));
    dialog->Block()->PlaneColorButton()->click();
    dialog->Block()->PlaneSpacingEdit()->setText(QStringLiteral("40"));
    dialog->accept();
    EXPECT_EQ(lastResult, int(QDialog::Accepted));
    // Looked up afresh, since OK may have destroyed the grid that PlaceGrid() made.
    auto* placed = dynamic_cast<zr::items::CRefGridLine*>(Page().FindMeshLines());
    ASSERT_NE(placed, nullptr);
    EXPECT_DOUBLE_EQ(placed->Param.PlaneSpacing, 40.0);
    EXPECT_EQ(placed->Param.PlaneColor, 0x00FF00);
    // The lines have to be generated along with the settings, or the map would show no mesh.
    EXPECT_GT(placed->GetCurveCount(), 0);
    EXPECT_EQ(Page().GetGroupCount(), groups);
    EXPECT_TRUE(doc->IsModified());
}

// 0.001 is positive and passes the field checks; it is refused later, when the lines are to be
// made. The old grid may therefore go only after the new one has succeeded.
TEST_F(LayoutMeshCommand, ASpacingTheLinesRefuseIsReportedAndTheOldGridStays)
{
    ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
    zr::items::CRefGridLine* grid = PlaceGrid();
    QPointer<CDlgReDrawGrid> dialog = OpenRedraw();
    ASSERT_FALSE(dialog.isNull());
    dialog->Block()->PlaneSpacingEdit()->setText(QStringLiteral("0.001"));
    dialog->accept();
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    // Only this part of the sentence is compared, which leaves the rest of the wording free to
    // change.
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QStringLiteral("lines across the map frame")));
    EXPECT_EQ(Page().FindMeshLines(), grid);
    EXPECT_DOUBLE_EQ(grid->Param.PlaneSpacing, 50.0);
    EXPECT_FALSE(doc->IsModified());
}

// The dialog works on a page of the map window, so it has to end as rejected when that window
// goes.
TEST_F(LayoutMeshCommand, ClosingTheMapRejectsTheOpenDialog)
{
    ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
    ASSERT_NO_FATAL_FAILURE(ExpectClosingTheMapRejects(OpenByCommand(kCmdRedrawMeshLines)));
}

// No settings file is handed to the dialog here. It gets the map window as parent and has to find
// the project's file from there.
TEST_F(LayoutMeshCommand, TheDetailStepRemembersTheNorthArrowInTheProjectsMapSettings)
{
    ASSERT_NO_FATAL_FAILURE(OpenMapWindow());
    // Set before the dialog is made, because the place of the settings file follows from the
    // project location.
    frame->SetProjectLocation(dir.path(), QStringLiteral("Survey.zr"));
    zr::document::BaseMapDetails details;
    {
        // The window is the parent and the unique_ptr the owner. The inner scope deletes the
        // dialog while the window still exists, so the parent never gets to delete it a second
        // time.
        std::unique_ptr<QDialog> made(zr::layout::MakeBasemapDetailsDialog(Page(), details, window));
        auto* dialog = dynamic_cast<CDlgBasemapFullMapStyle*>(made.get());
        ASSERT_NE(dialog, nullptr);
        dialog->NorthArrowStyleList()->setCurrentIndex(1);
        dialog->AzimuthEdit()->setText(QStringLiteral("7.5"));
        EXPECT_TRUE(dialog->OnNext());
    }
    // Fetched before the project location is cleared on the next line, as the path depends on it.
    const QString ini = frame->GetMapSettingsIniPath();
    frame->SetProjectLocation(QString(), QString());
    EXPECT_EQ(zr::GetPrivateProfileString(QStringLiteral("NEW_BASEMAP"), QStringLiteral("NorthArrow"), QString(), ini),
              QStringLiteral("7.5"));
    EXPECT_EQ(zr::GetPrivateProfileString(QStringLiteral("NEW_BASEMAP"), QStringLiteral("NorthArrowType"), QString(),
                                          ini),
              QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(details.declination, 7.5);
    EXPECT_EQ(details.northArrowStyle, 1);
}

} // namespace
