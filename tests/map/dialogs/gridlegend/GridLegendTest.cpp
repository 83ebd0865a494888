// "Load Grid Legend": offered on a map holding a grid layer, the rectangle
// dragged on the map either way, the legend built from the grid's colours
// and rebuilt in place with undo, another layer of the legend's name replaced
// only after a Yes, the input checks, and the inputs kept per map.
// FrameTestSupport.h builds on GoogleTest's fixture.
#include <gtest/gtest.h>

#include "../open/OpenTestSupport.h"

#include "app/commands/ZrCommandDispatcher.h"
#include "libs/raster/CGrdData.h"
#include "libs/raster/ColorTemplate.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/GridLayerCommands.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/gridlegend/CDlgColorLegend.h"
#include "map/dialogs/gridlegend/GridLegendCommands.h"
#include "map/items/CLegend.h"
#include "map/items/MapItemTypes.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapPickSession.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/view/MapTestPage.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

using namespace zr;
using zr::items::CLegend;
using zr::model::D2DBox;
using zr::model::D2DPoint;

namespace grid_legend_tests {

// Stored list indexes (the legend keeps its lists that way) select an item
// only when they name one.
TEST(GridLegendSettings, AStoredIndexSelectsOnlyAnItemThatIsThere)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("ZrMap_a.ini"));
    struct Case {
        const char* stored;
        int selected;
    };
    // Surrounding blanks are accepted, but 3 is one past the end of a three-item list and 1.5 is
    // not cut down to 1. Each refused text leaves the list on the item it had.
    const Case cases[] = {{"2", 2}, {" 1 ", 1}, {"3", 0}, {"-1", 0}, {"abc", 0}, {"1.5", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        mapdlg::MapDialogSettings write(ini, QStringLiteral("Map_ColorLegend"), QString());
        write.SetText(QStringLiteral("Style"), QString::fromUtf8(c.stored));
        ASSERT_TRUE(write.Write());
        // A second settings object does the reading, so the value has to pass through the file and
        // cannot come from the writer's memory.
        const mapdlg::MapDialogSettings read(ini, QStringLiteral("Map_ColorLegend"), QString());
        QComboBox list;
        list.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        list.setCurrentIndex(0);
        // The return value tells whether an item was selected. The list starts at 0, so the
        // expected index can double as the expected answer as long as no case stores a valid 0.
        EXPECT_EQ(read.ApplyIndex(&list, QStringLiteral("Style")), c.selected != 0);
        EXPECT_EQ(list.currentIndex(), c.selected);
    }
}

// Map windows on maps of 0..1000 x 0..800 metres drawn on the page
// rectangle 1..20 x 1..28.7 cm, each saved beside the project.
class GridLegendTest : public opentest::OpenersTest {
protected:
    void SetUp() override
    {
        OpenersTest::SetUp();
        // The undo history copies legends through their registered class.
        items::RegisterMapItemGroupTypes();
        // In scripted mode messages are recorded and answered from a queue, so accept() can be
        // called without a message box waiting for a click.
        ZrUiScript::SetScripted(true);
        gridlayer::InstallGridLegendCommands(*frame);
    }
    void TearDown() override
    {
        // The grid tool command is static on the view class and would outlive this frame, so it is
        // replaced by an empty one.
        CDlgMapView::SetGridToolCommand(gridlegend::kCmdLoadGridLegend, {});
        // The pick session is shared by the whole process. It is cancelled before the windows
        // close so that no pick is left pointing at a view that is going away.
        MapPickSession::Instance().Cancel();
        // The tests leave their maps modified, so the windows are closed without saving.
        for (CChildFrameMap* w : Windows())
            w->CloseWithoutSaving();
        Settle();
        ZrUiScript::SetScripted(false);
        OpenersTest::TearDown();
    }

    CChildFrameMap* OpenMap(const QString& name)
    {
        auto made = std::make_unique<CMapDoc>();
        made->OnNewDocument();
        // D2DBox takes both x limits first and then both y limits.
        made->SetBasemap(test::MakeTestPage(D2DBox(0, 1000, 0, 800), D2DBox(1, 20, 1, 28.7), 100, 10000));
        // The page gets the file path as well as the document, because the settings file of a map
        // is derived from its page; a page without a path has none.
        made->GetBasemap()->SetFilePath(File(name));
        made->SetPathName(File(name));
        // The document moves into the window here. From now on it is reached through the window
        // and not through made.
        CChildFrameMap* w = CChildFrameMap::Create(*frame, std::move(made), kMapFrameMap);
        // This function returns a value, so a fatal ASSERT is not possible; callers assert on the
        // returned pointer themselves.
        EXPECT_NE(w, nullptr);
        if (w)
            w->GetMapDoc()->SetModifiedFlag(false);
        return w;
    }

    // A grid layer of 8 x 6 nodes valued 100 + node index (one null node),
    // coloured with `colours` template colours; type 22 or 32.
    static model::ZrGrid* AddGrid(CChildFrameMap* w, const QString& name, int colours,
                                  int type = model::kGroupTypeGrid)
    {
        CGrdData g;
        g.SetCols(8);
        g.SetRows(6);
        g.SetXCellSize(10.0);
        g.SetYCellSize(10.0);
        std::vector<double> values(48);
        for (size_t k = 0; k < values.size(); ++k)
            values[k] = 100.0 + double(k);
        // The null replaces 105, which is neither end of the range, so the grid still runs from
        // 100 to 147.
        values[5] = g.GetNodataValue();
        EXPECT_TRUE(g.SetGrdData(std::move(values)));
        auto image = std::make_unique<CmImage>();
        image->SetGrid(std::move(g));
        // Each channel changes differently with i, so a swap of red, green and blue would show. Up
        // to 26 colours keep the green value from going below zero.
        std::vector<ColorRef> template_;
        for (int i = 0; i < colours; ++i)
            template_.push_back(MakeColorRef(i * 10, 255 - i * 10, i));
        image->SetColorTemplate(template_);
        auto layer = std::make_unique<model::ZrGrid>();
        layer->name = name;
        // Both kinds of grid layer share one class, and only this number tells them apart.
        layer->type = type;
        layer->SetImage(std::move(image));
        // The page owns the layer after this call. The cast is sound because the object handed in
        // was built as a ZrGrid just above.
        return static_cast<model::ZrGrid*>(Page(w)->AddGroupToView(name, std::move(layer), false));
    }

    // The dialog opened on the active view of `w`, left open; lastResult
    // takes its result.
    CDlgColorLegend* OpenDialog(CChildFrameMap* w)
    {
        // The dialog stays open after the call and may be deleted later by its owner; a QPointer
        // then turns null instead of dangling.
        QPointer<CDlgColorLegend> opened;
        ZrOpenDialog::SetRunner([&opened](QDialog& d) {
            opened = qobject_cast<CDlgColorLegend*>(&d);
            d.show();
        });
        gridlegend::OpenGridLegend(*w->GetMapView());
        // The runner captures the local pointer by reference, so it has to be removed before this
        // function returns.
        ZrOpenDialog::SetRunner({});
        // The dialog is also the context object of the connection, so the connection ends together
        // with it.
        if (opened)
            QObject::connect(opened, &QDialog::finished, opened, [this](int r) { lastResult = r; });
        return opened;
    }

    // The bar typed in: 30 x 8 mm at (5, 10) cm.
    static void TypeBar(CDlgColorLegend& dlg)
    {
        // The position is typed in centimetres and the size in millimetres, so this bar covers 3
        // by 0.8 cm of the page.
        dlg.XEdit()->setText(QStringLiteral("5"));
        dlg.YEdit()->setText(QStringLiteral("10"));
        dlg.BarWidthEdit()->setText(QStringLiteral("30"));
        dlg.BarHeightEdit()->setText(QStringLiteral("8"));
    }

    static CLegend* LegendOf(CChildFrameMap* w, const QString& grid)
    {
        // The cast gives null both when no layer has the name and when the layer is something
        // other than a legend. Tests that must tell the two apart also call FindGroup.
        return dynamic_cast<CLegend*>(Page(w)->FindGroup(QStringLiteral("Legend_") + grid));
    }
    static int GroupsNamed(CChildFrameMap* w, const QString& name)
    {
        // FindGroup cannot show a duplicate, so the layers are counted to prove that a legend was
        // replaced and not added a second time.
        int n = 0;
        for (int i = 0; i < Page(w)->GetGroupCount(); ++i)
            n += Page(w)->GetGroupAt(i)->name == name ? 1 : 0;
        return n;
    }
    bool Enabled(int id) { return frame->Dispatcher() && frame->Dispatcher()->QueryState(id).enabled; }

    // The starting value is neither Accepted nor Rejected, so -1 means that no dialog has finished
    // yet in this test.
    int lastResult = -1;
};

TEST_F(GridLegendTest, OfferedWithAGridLayerAndOpensOnTheGridLayersWithDefaults)
{
    CChildFrameMap* w = OpenMap(QStringLiteral("north.map"));
    ASSERT_NE(w, nullptr);
    Activate(w);
    EXPECT_FALSE(Enabled(gridlegend::kCmdLoadGridLegend)) << "no grid layer to explain";
    AddGrid(w, QStringLiteral("mag_GRD"), 4);
    // This layer is no grid and must be missing from the dialog's list.
    auto plain = std::make_unique<model::CBaseGroup>();
    plain->name = QStringLiteral("notes");
    Page(w)->AddGroupToView(QStringLiteral("notes"), std::move(plain), false);
    AddGrid(w, QStringLiteral("section_GRD"), 4, model::kGroupTypeSectionGrid);
    EXPECT_TRUE(Enabled(gridlegend::kCmdLoadGridLegend));

    QPointer<CDlgColorLegend> dlg;
    ZrOpenDialog::SetRunner([&dlg](QDialog& d) { dlg = qobject_cast<CDlgColorLegend*>(&d); });
    // The command goes through the dispatcher here, unlike in OpenDialog, so its registration is
    // tested along with the dialog.
    ASSERT_TRUE(frame->Dispatcher()->Execute(gridlegend::kCmdLoadGridLegend));
    ZrOpenDialog::SetRunner({});
    ASSERT_TRUE(dlg);
    QStringList listed;
    for (int i = 0; i < dlg->GridList()->count(); ++i)
        listed << dlg->GridList()->itemText(i);
    // In the page's group order, grid layers of both kinds only.
    QStringList expected;
    // The expected list is read from the page, so the test does not depend on where AddGroupToView
    // places a new layer.
    for (int i = 0; i < Page(w)->GetGroupCount(); ++i)
        if (Page(w)->GetGroupAt(i)->name != QStringLiteral("notes"))
            expected << Page(w)->GetGroupAt(i)->name;
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(dlg->GridList()->currentIndex(), 0);
    EXPECT_EQ(dlg->FontSizeEdit()->text(), QStringLiteral("2"));
    EXPECT_EQ(dlg->DecimalsEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg->LabelCountEdit()->text(), QStringLiteral("10"));
    EXPECT_EQ(dlg->StyleList()->currentText(), QStringLiteral("Vertical"));
    EXPECT_EQ(dlg->IntervalLineList()->currentText(), QStringLiteral("Draw Border Only"));
    EXPECT_EQ(dlg->RoundingList()->currentText(), QStringLiteral("Round to Units Digit"));
    EXPECT_EQ(dlg->LabelEndsList()->currentText(), QStringLiteral("Label Start and End"));
    // The bar's size has no default. It has to be typed or dragged before OK can succeed, which is
    // why the other tests call TypeBar.
    EXPECT_TRUE(dlg->BarWidthEdit()->text().isEmpty());
    dlg->reject();
}

// The corners dragged either way give the same bar: its upper left corner
// in page centimetres and its size in millimetres, with six decimals.
TEST_F(GridLegendTest, TheRectangleGivesTheSameBarWhicheverWayItIsDragged)
{
    CChildFrameMap* w = OpenMap(QStringLiteral("north.map"));
    ASSERT_NE(w, nullptr);
    AddGrid(w, QStringLiteral("mag_GRD"), 4);
    CDlgColorLegend* dlg = OpenDialog(w);
    ASSERT_NE(dlg, nullptr);
    const model::MapDrawContext* dc = Page(w)->GetDrawContext();
    ASSERT_NE(dc, nullptr);
    // The pick delivers map coordinates, so the page points are converted first. Page y grows
    // downwards, and the corners lie 3 cm and 0.8 cm apart, which must come out as 30 and 8 mm.
    const D2DPoint upperLeft = dc->PageToMap(D2DPoint(5, 10));
    const D2DPoint lowerRight = dc->PageToMap(D2DPoint(8, 10.8));
    const std::vector<std::vector<D2DPoint>> drags = {{upperLeft, lowerRight}, {lowerRight, upperLeft}};
    for (const auto& drag : drags) {
        // The fields are emptied before each drag, otherwise the second one could pass on the text
        // left by the first.
        for (QLineEdit* e : {dlg->XEdit(), dlg->YEdit(), dlg->BarWidthEdit(), dlg->BarHeightEdit()})
            e->clear();
        dlg->OnRectanglePicked(drag, *w->GetMapView());
        EXPECT_EQ(dlg->XEdit()->text(), QStringLiteral("5.000000"));
        EXPECT_EQ(dlg->YEdit()->text(), QStringLiteral("10.000000"));
        EXPECT_EQ(dlg->BarWidthEdit()->text(), QStringLiteral("30.000000"));
        EXPECT_EQ(dlg->BarHeightEdit()->text(), QStringLiteral("8.000000"));
    }

    // The real drag: the dialog hides with the instruction and comes back
    // with the rectangle of the two clicks.
    CDlgMapView* view = w->GetMapView();
    // Older records are dropped so that the first message below is the one shown by this call.
    ZrUiScript::ClearRecords();
    ASSERT_TRUE(dlg->OnMarqueeLocate());
    EXPECT_EQ(ZrUiScript::ShownMessages().value(0),
              QStringLiteral("Please use the left mouse to marquee the legend bar range."));
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(view->PickMode(), MapPickMode::Rectangle);
    // The first click lies to the lower right of the second, so this pick also runs against the
    // usual direction.
    const QPoint first(260, 220);
    const QPoint second(90, 70);
    const D2DPoint a = dc->MapToPage(dc->DeviceToMap(first));
    const D2DPoint b = dc->MapToPage(dc->DeviceToMap(second));
    // The rectangle is made of two separate clicks, not of one press, move and release.
    QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, first);
    QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, second);
    EXPECT_EQ(view->PickMode(), MapPickMode::None);
    EXPECT_TRUE(dlg->isVisible());
    // The expected numbers come from the same context that converts the clicks. The smaller page x
    // is the left edge, and the factor 10 below turns page centimetres into millimetres.
    EXPECT_EQ(dlg->XEdit()->text(), QString::asprintf("%0.6f", std::min(a.x, b.x)));
    EXPECT_EQ(dlg->BarHeightEdit()->text(), QString::asprintf("%0.6f", std::fabs(a.y - b.y) * 10));
    EXPECT_EQ(lastResult, -1) << "the dialog stays open after the pick";
    dlg->reject();
}

// OK: the legend of the grid's 16 colours and 17 boundaries (the first the
// grid's minimum) at the typed place; a second OK rebuilds it in place and
// undo brings the first one back.
TEST_F(GridLegendTest, OkBuildsTheLegendAndASecondOkRebuildsItUndoably)
{
    CChildFrameMap* w = OpenMap(QStringLiteral("north.map"));
    ASSERT_NE(w, nullptr);
    model::ZrGrid* grid = AddGrid(w, QStringLiteral("mag_GRD"), 16);
    const CmImage& image = *grid->GetImage();
    ASSERT_EQ(image.GetColorCount(), 16);

    CDlgColorLegend* dlg = OpenDialog(w);
    ASSERT_NE(dlg, nullptr);
    TypeBar(*dlg);
    dlg->TitleEdit()->setText(QStringLiteral("First"));
    dlg->StyleList()->setCurrentIndex(1); // horizontal keeps the lists in ascending order
    // Index 0 and, for the label ends, index 3 differ from the entries a fresh dialog shows, so
    // the checks below prove that the choices were carried over and not the defaults.
    dlg->RoundingList()->setCurrentIndex(0);
    dlg->LabelEndsList()->setCurrentIndex(3);
    dlg->accept();
    ASSERT_EQ(lastResult, int(QDialog::Accepted));
    CLegend* first = LegendOf(w, QStringLiteral("mag_GRD"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->type, model::kGroupTypeLegend);
    EXPECT_EQ(first->GridName, QStringLiteral("mag_GRD"));
    EXPECT_EQ(first->Title, QStringLiteral("First"));
    // The typed 30 mm are stored as 3 cm, so size and position share one unit in the legend.
    EXPECT_DOUBLE_EQ(first->Width, 3.0);
    EXPECT_DOUBLE_EQ(first->Height, 0.8);
    EXPECT_DOUBLE_EQ(first->X, 5.0);
    EXPECT_DOUBLE_EQ(first->Y, 10.0);
    EXPECT_DOUBLE_EQ(first->TextSize, 2.0);
    EXPECT_EQ(first->Orientation, 1);
    // This choice and the text size and label count were not touched, so these checks show the
    // dialog's defaults reaching the legend.
    EXPECT_EQ(first->FrameStyle, 1);
    EXPECT_EQ(first->Rounding, 0);
    EXPECT_EQ(first->Ends, 3);
    EXPECT_EQ(first->MaxLabelCount, 10);
    ASSERT_EQ(first->Colors.size(), 16u);
    // Each colour lies between two boundaries, so there is one value more than there are colours:
    // colour i runs from Values[i] to Values[i + 1].
    ASSERT_EQ(first->Values.size(), 17u);
    EXPECT_DOUBLE_EQ(first->Values.front(), image.GetGrdData().GetMinData());
    const unsigned char* rgb = image.GetClrTmpl();
    ASSERT_NE(rgb, nullptr);
    for (int i = 0; i < 16; ++i) {
        // Red is the lowest byte of the packed colour. Bytes of 10, 245 and 1 give 10 + 62720 +
        // 65536 = 128266.
        EXPECT_EQ(first->Colors[size_t(i)], rgb[3 * i] + rgb[3 * i + 1] * 256 + rgb[3 * i + 2] * 65536) << i;
        double lower = 0, upper = 0;
        image.GetGrdRangeForClrIndex(i, lower, upper);
        EXPECT_DOUBLE_EQ(first->Values[size_t(i) + 1], upper) << i;
    }
    EXPECT_DOUBLE_EQ(first->Values.back(), image.GetGrdData().GetMaxData());
    EXPECT_GT(first->GetPolygonCount(), 0);
    EXPECT_TRUE(w->GetMapDoc()->IsModified());

    model::ZrHtyStack* history = Page(w)->GetHistory();
    // The count is taken after the first legend was added, so the difference below belongs to the
    // rebuild alone.
    const int records = history->GetCount();
    dlg = OpenDialog(w);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->TitleEdit()->text(), QStringLiteral("First")) << "remembered";
    EXPECT_EQ(dlg->StyleList()->currentIndex(), 1);
    // The bar is not typed again. This accept can only succeed because the position and size were
    // remembered from the first one.
    dlg->TitleEdit()->setText(QStringLiteral("Second"));
    dlg->accept();
    ASSERT_EQ(lastResult, int(QDialog::Accepted));
    EXPECT_EQ(GroupsNamed(w, QStringLiteral("Legend_mag_GRD")), 1);
    EXPECT_EQ(LegendOf(w, QStringLiteral("mag_GRD"))->Title, QStringLiteral("Second"));
    // The rebuild must make exactly one record, otherwise a single undo would stop halfway between
    // the two legends.
    EXPECT_EQ(history->GetCount(), records + 1);

    history->Undo();
    // The legend is looked up again after the undo instead of using the pointer from before,
    // because the history works with copies and may have put another object in its place.
    ASSERT_NE(LegendOf(w, QStringLiteral("mag_GRD")), nullptr);
    EXPECT_EQ(LegendOf(w, QStringLiteral("mag_GRD"))->Title, QStringLiteral("First"));
    history->Undo();
    EXPECT_EQ(LegendOf(w, QStringLiteral("mag_GRD")), nullptr) << "the first legend's addition was recorded";
}

// A layer of the legend's name that is no legend is never filled as one:
// replacing it is asked first; No keeps the dialog open and the layer.
TEST_F(GridLegendTest, AnotherLayerOfTheLegendsNameIsReplacedOnlyAfterYes)
{
    CChildFrameMap* w = OpenMap(QStringLiteral("north.map"));
    ASSERT_NE(w, nullptr);
    AddGrid(w, QStringLiteral("mag_GRD"), 4);
    auto other = std::make_unique<model::CBaseGroup>();
    other->name = QStringLiteral("Legend_mag_GRD");
    // The pointer is kept so that the check after No can compare identity: the very same layer
    // must still be there, not an equal one.
    model::CBaseGroup* kept = Page(w)->AddGroupToView(QStringLiteral("Legend_mag_GRD"), std::move(other), false);
    ASSERT_NE(kept, nullptr);

    CDlgColorLegend* dlg = OpenDialog(w);
    ASSERT_NE(dlg, nullptr);
    TypeBar(*dlg);
    ZrUiScript::ClearRecords();
    // The answer has to be queued before accept(), because the question is asked and answered
    // inside that call.
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    dlg->accept();
    EXPECT_EQ(lastResult, -1) << "the dialog stays open";
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(Page(w)->FindGroup(QStringLiteral("Legend_mag_GRD")), kept);
    EXPECT_EQ(LegendOf(w, QStringLiteral("mag_GRD")), nullptr);

    // No was used up by the first attempt, and the same open dialog asks again on the second one.
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    dlg->accept();
    EXPECT_EQ(lastResult, int(QDialog::Accepted));
    ASSERT_NE(LegendOf(w, QStringLiteral("mag_GRD")), nullptr);
    EXPECT_EQ(GroupsNamed(w, QStringLiteral("Legend_mag_GRD")), 1);
    // Undo takes the legend away and brings the replaced layer back.
    Page(w)->GetHistory()->Undo();
    // Replacing a foreign layer takes two undo steps here, one more than rebuilding an existing
    // legend.
    Page(w)->GetHistory()->Undo();
    model::CBaseGroup* back = Page(w)->FindGroup(QStringLiteral("Legend_mag_GRD"));
    ASSERT_NE(back, nullptr);
    // The name alone would also fit the legend, so the type proves that the plain layer is back.
    EXPECT_EQ(back->type, model::kGroupTypeBase);
}

// Each failed check keeps the dialog open and the page without a legend.
TEST_F(GridLegendTest, InputsThatFailTheirCheckKeepTheDialogOpen)
{
    CChildFrameMap* w = OpenMap(QStringLiteral("north.map"));
    ASSERT_NE(w, nullptr);
    AddGrid(w, QStringLiteral("mag_GRD"), 4);
    struct Case {
        const char* name;
        // A pointer to the getter picks the field, so one loop can spoil a different edit in each
        // case.
        QLineEdit* (CDlgColorLegend::*edit)() const;
        const char* text;
    };
    // 1e999 is too large for a double and becomes infinite, so a check for a positive number alone
    // would accept it. The number of decimals has to be whole, so 1.5 is refused and not rounded.
    const Case cases[] = {
        {"font size zero", &CDlgColorLegend::FontSizeEdit, "0"},
        {"negative width", &CDlgColorLegend::BarWidthEdit, "-1"},
        {"empty height", &CDlgColorLegend::BarHeightEdit, ""},
        {"infinite height", &CDlgColorLegend::BarHeightEdit, "1e999"},
        {"fractional decimals", &CDlgColorLegend::DecimalsEdit, "1.5"},
        {"no labels", &CDlgColorLegend::LabelCountEdit, "0"},
        {"x not a number", &CDlgColorLegend::XEdit, "abc"},
        {"y empty", &CDlgColorLegend::YEdit, ""},
    };
    CDlgColorLegend* dlg = OpenDialog(w);
    ASSERT_NE(dlg, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All the checked fields are made valid again in each round, so that a refusal can only
        // come from the one field spoilt below.
        TypeBar(*dlg);
        dlg->FontSizeEdit()->setText(QStringLiteral("2"));
        dlg->DecimalsEdit()->setText(QStringLiteral("0"));
        dlg->LabelCountEdit()->setText(QStringLiteral("10"));
        (dlg->*c.edit)()->setText(QString::fromUtf8(c.text));
        EXPECT_FALSE(dlg->OnOK());
        EXPECT_EQ(LegendOf(w, QStringLiteral("mag_GRD")), nullptr);
    }
    // No grid chosen.
    TypeBar(*dlg);
    // Index -1 clears the selection of a combo box, which leaves the legend without a grid while
    // the other inputs are valid.
    dlg->GridList()->setCurrentIndex(-1);
    EXPECT_FALSE(dlg->OnOK());
    dlg->GridList()->setCurrentIndex(0);
    // With the grid chosen again the same inputs pass, so the refusal before came from the missing
    // grid, and the failed rounds did not leave the dialog unusable.
    EXPECT_TRUE(dlg->OnOK());
    dlg->reject();
}

// The inputs live in each map's own settings file: another map of the same
// project opens on the defaults, and a map without a file remembers nothing.
TEST_F(GridLegendTest, SettingsOfOneMapDoNotShowInAnother)
{
    CChildFrameMap* north = OpenMap(QStringLiteral("north.map"));
    CChildFrameMap* south = OpenMap(QStringLiteral("south.map"));
    ASSERT_NE(north, nullptr);
    ASSERT_NE(south, nullptr);
    // Both maps use the same layer name, so settings kept per layer instead of per map would leak
    // from one to the other.
    AddGrid(north, QStringLiteral("mag_GRD"), 4);
    AddGrid(south, QStringLiteral("mag_GRD"), 4);

    CDlgColorLegend* dlg = OpenDialog(north);
    ASSERT_NE(dlg, nullptr);
    TypeBar(*dlg);
    dlg->TitleEdit()->setText(QStringLiteral("North"));
    dlg->FontSizeEdit()->setText(QStringLiteral("3.5"));
    dlg->IntervalLineList()->setCurrentIndex(3);
    dlg->accept();
    ASSERT_EQ(lastResult, int(QDialog::Accepted));
    // The file is read directly to pin down what is stored: the list as its index and the width as
    // the typed text in millimetres. Changing either form would make existing settings files read
    // differently.
    const ZrIniFile ini(Page(north)->GetIniFilePath());
    EXPECT_EQ(ini.GetString(QStringLiteral("Map_ColorLegend"), QStringLiteral("Title")), QStringLiteral("North"));
    EXPECT_EQ(ini.GetString(QStringLiteral("Map_ColorLegend"), QStringLiteral("DrawBorder")), QStringLiteral("3"));
    EXPECT_EQ(ini.GetString(QStringLiteral("Map_ColorLegend"), QStringLiteral("Width")), QStringLiteral("30"));
    // The frame's general map settings must stay free of these inputs, or each map would start
    // with them.
    EXPECT_TRUE(ZrIniFile(frame->GetMapSettingsIniPath()).GetString(QStringLiteral("Map_ColorLegend"),
                                                                     QStringLiteral("Title")).isEmpty());

    dlg = OpenDialog(south);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->TitleEdit()->text().isEmpty());
    EXPECT_EQ(dlg->FontSizeEdit()->text(), QStringLiteral("2"));
    // South falls back to index 1 although north has just stored 3.
    EXPECT_EQ(dlg->IntervalLineList()->currentIndex(), 1);
    dlg->reject();

    dlg = OpenDialog(north);
    ASSERT_NE(dlg, nullptr);
    EXPECT_EQ(dlg->TitleEdit()->text(), QStringLiteral("North"));
    EXPECT_EQ(dlg->FontSizeEdit()->text(), QStringLiteral("3.5"));
    EXPECT_EQ(dlg->IntervalLineList()->currentIndex(), 3);
    // The height comes back as typed, 8 and not 8.000000, because the text itself is stored.
    EXPECT_EQ(dlg->BarHeightEdit()->text(), QStringLiteral("8"));
    dlg->reject();

    // This page was never given a path, so there is no settings file to name and the result is
    // empty.
    model::ZrBasemap unsaved;
    EXPECT_TRUE(CDlgColorLegend::MapSettingsFile(&unsaved).isEmpty());
}

// A grid layer without an image gets a legend of no colours.
TEST_F(GridLegendTest, AGridWithoutImageGivesAnEmptyBar)
{
    CChildFrameMap* w = OpenMap(QStringLiteral("north.map"));
    ASSERT_NE(w, nullptr);
    // No image is set, and the type is left at its default, which the dialog must still list as a
    // grid layer.
    auto bare = std::make_unique<model::ZrGrid>();
    bare->name = QStringLiteral("bare_GRD");
    Page(w)->AddGroupToView(QStringLiteral("bare_GRD"), std::move(bare), false);
    CDlgColorLegend* dlg = OpenDialog(w);
    ASSERT_NE(dlg, nullptr);
    TypeBar(*dlg);
    dlg->accept();
    // A missing image is no input error: the dialog closes as accepted and the legend is added.
    ASSERT_EQ(lastResult, int(QDialog::Accepted));
    CLegend* legend = LegendOf(w, QStringLiteral("bare_GRD"));
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->Colors.empty());
    // With no colours there is not even a lower boundary, so the rule of one value more than
    // colours does not apply here.
    EXPECT_TRUE(legend->Values.empty());
}

// Every label and button reads whole in both languages.
TEST(GridLegendLayout, TextsFitInBothLanguages)
{
    // Pictures of the dialog are saved only when this variable names a folder; otherwise the test
    // writes nothing.
    const QString shots = qEnvironmentVariable("ZR_DIALOG_SHOTS");
    for (int language : {1, 0}) {
        SCOPED_TRACE(language);
        // The language is set before the dialog is built, so that its texts are made in that
        // language.
        SetLanguage(language);
        CDlgColorLegend d;
        d.Initialize();
        // The widgets have their final widths only after the layout has run, so the dialog is
        // sized and shown before it is measured.
        d.adjustSize();
        d.show();
        // The size hint is the width a widget asks for to show its content; a label narrower than
        // that would cut its text.
        for (QLabel* label : d.findChildren<QLabel*>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        for (QPushButton* button : d.findChildren<QPushButton*>())
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        for (QComboBox* list : d.findChildren<QComboBox*>())
            EXPECT_GE(list->width(), list->sizeHint().width()) << list->currentText().toStdString();
        if (!shots.isEmpty())
            d.grab().save(QDir(shots).filePath(QStringLiteral("grid-legend-%1.png").arg(language)));
        d.hide();
    }
    // The language holds for the whole process, and other tests compare visible texts such as list
    // entries, so it is put back at the end.
    SetLanguage(1);
}

} // namespace grid_legend_tests
