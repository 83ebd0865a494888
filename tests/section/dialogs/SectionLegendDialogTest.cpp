// The two legend dialogs of a section map.
//
// "Section Map Legend": its rectangle starts beside the reference layer and
// follows a dragged rectangle, Esc keeps it; the starting point is checked
// against the layer's values (none on a curve layer); OK builds "Legend" in
// the layer's view as one undo step and a second OK rebuilds that one; edit
// mode restyles; a page without layers to explain ends the dialog at once.
//
// "Map Legend": the marquee fills corner and size, OK places
// "Legend_<grid>" in "Base Map" from the grid's colours, a second OK
// updates it in place as one undo step, and the inputs are remembered in
// the map's settings file. A marquee too small on the screen is not taken.
#include "SecDialogTestPage.h"

#include "libs/raster/CGrdData.h"
#include "libs/raster/ColorTemplate.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/gridlegend/LegendBarForm.h"
#include "map/items/CLegend.h"
#include "map/items/MapItemTypes.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionAxis.h"
#include "section/dialogs/CDlgSectionLegend.h"
#include "section/dialogs/CDlgSectionMapLegend.h"
#include "section/dialogs/SectionRectanglePick.h"
#include "section/layers/CSectionCDI.h"
#include "section/layers/CSectionLegend.h"
#include "section/layers/CSectionLine.h"
#include "section/layers/SectionLayerTypes.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace section_legend_dialog_tests {

using namespace zr;
using zr::items::CLegend;
using zr::model::D2DBox;
using zr::model::D2DPoint;
using zr::section::CSectionLegend;

// Each helper puts its layer in a different view: AddCdi in A1, AddCurves in B1, AddGrid in B2.
// The dialogs list a layer as view and name, such as "A1-CDI", so the texts the tests look for
// depend on both. The tests call the dialogs' handlers directly instead of running them modally.
class SectionLegendDialogTest : public test::SecDialogTest {
protected:
    void SetUp() override
    {
        // Both registrations come before the page is set up. Undo records clone layers through the
        // type table, so the undo checks below need the legend types in it.
        section::RegisterSectionLayerGroupTypes();
        items::RegisterMapItemGroupTypes();
        test::SecDialogTest::SetUp();
    }
    void TearDown() override
    {
        // The starter is shared by the whole program, and the one set in a test captures that
        // test's locals by reference. Left in place it would point to variables that no longer
        // exist.
        section::SetSectionRectanglePickStarter({});
        test::SecDialogTest::TearDown();
    }

    // A resistivity-depth layer in A1 with `values` class boundaries, its
    // frame (2, 12) x (3, 9) in a layout 20 cm wide.
    section::CSectionCDI* AddCdi(int values)
    {
        auto cdi = std::make_unique<section::CSectionCDI>();
        // A box is given as x min, x max, y min, y max, so the frame's right edge is 12 and its
        // height runs from 3 to 9.
        cdi->Frame.PlotRect = D2DBox(2, 12, 3, 9);
        cdi->LayoutRect = D2DBox(1, 21, 2, 10);
        // Boundaries are 0, 10, 20 and so on. Five of them run from 0 to 40.
        for (int i = 0; i < values; ++i)
            cdi->ClassValues.push_back(10.0 * i);
        // A colour fills the gap between two boundaries, so there is one colour fewer than
        // boundaries: 5 values give 4 colours, and 0 or 1 value gives none.
        for (int i = 0; i + 1 < values; ++i)
            cdi->Colors.push_back(0x010101 * i);
        // The page takes the layer over; the returned pointer is only a view of it and must not be
        // deleted by a test.
        return static_cast<section::CSectionCDI*>(
            s.page->AddGroup(QStringLiteral("CDI"), std::move(cdi), QStringLiteral("A1"), s.a1, false));
    }

    section::CSectionLine* AddCurves()
    {
        // This layer has curve names and colours but no class values. That is what makes its
        // legend a class legend and leaves the starting point nothing to count.
        auto line = std::make_unique<section::CSectionLine>();
        line->Frame.PlotRect = D2DBox(15, 25, 3, 9);
        line->LayoutRect = D2DBox(15, 27, 2, 10);
        line->CurveColors = {0xFF, 0xFF00};
        line->CurveNames = {QStringLiteral("Ch1"), QStringLiteral("Ch2")};
        return static_cast<section::CSectionLine*>(
            s.page->AddGroup(QStringLiteral("Curves"), std::move(line), QStringLiteral("B1"), s.b1, false));
    }

    void OpenCreate(CDlgSectionLegend& d)
    {
        // Page and document are set before OnInitDialog, because that call fills the layer list
        // from the page and works out the starting rectangle.
        d.m_pSecMap = s.page;
        d.m_pDoc = s.doc.get();
        d.OnInitDialog();
    }

    static void SelectLayer(CDlgSectionLegend& d, const QString& text)
    {
        const int at = d.ReferenceLayerList()->findText(text);
        // A fatal assertion in a helper ends only the helper. If the text is missing, the calling
        // test goes on with the layer that was selected before.
        ASSERT_GE(at, 0) << text.toStdString();
        d.ReferenceLayerList()->setCurrentIndex(at);
    }

    // A grid layer of 4 x 3 nodes coloured with `colours` template colours,
    // in view B2.
    model::ZrGrid* AddGrid(const QString& name, int colours)
    {
        // Columns and rows are set before the data, whose 12 values must match 4 x 3 nodes.
        CGrdData g;
        g.SetCols(4);
        g.SetRows(3);
        g.SetXCellSize(1.0);
        g.SetYCellSize(1.0);
        std::vector<double> values(12);
        for (size_t k = 0; k < values.size(); ++k)
            values[k] = 100.0 + double(k);
        // EXPECT is used because this helper returns a pointer, and the ASSERT macros only compile
        // in functions returning void.
        EXPECT_TRUE(g.SetGrdData(std::move(values)));
        auto image = std::make_unique<CmImage>();
        image->SetGrid(std::move(g));
        std::vector<ColorRef> colourTemplate;
        // Every colour differs from the others. The parts stay within 0 to 255 for up to 26
        // colours: at i = 25 they are 250, 5 and 25.
        for (int i = 0; i < colours; ++i)
            colourTemplate.push_back(MakeColorRef(i * 10, 255 - i * 10, i));
        image->SetColorTemplate(colourTemplate);
        auto layer = std::make_unique<model::ZrGrid>();
        layer->type = model::kGroupTypeGrid;
        layer->SetImage(std::move(image));
        return static_cast<model::ZrGrid*>(
            s.page->AddGroup(name, std::move(layer), QStringLiteral("B2"), s.b2, false));
    }
};

// ---- "Section Map Legend" ---------------------------------------------------

TEST_F(SectionLegendDialogTest, TheRectangleStartsBesideTheLayerAndEscKeepsIt)
{
    AddCdi(10);
    CDlgSectionLegend d(CDlgSectionLegend::kCreateMode, nullptr);
    OpenCreate(d);
    ASSERT_FALSE(d.ClosedAtOnce());
    ASSERT_EQ(d.ReferenceLayerList()->count(), 1);
    EXPECT_EQ(d.ReferenceLayerList()->itemText(0), QStringLiteral("A1-CDI"));
    // From the frame's right edge a tenth of the layout's width, over the
    // frame's height.
    EXPECT_DOUBLE_EQ(d.GetRange().xMin, 12.0);
    // The layout runs from 1 to 21, so a tenth of its width is 2, and 12 + 2 gives 14.
    EXPECT_DOUBLE_EQ(d.GetRange().xMax, 14.0);
    EXPECT_DOUBLE_EQ(d.GetRange().yMin, 3.0);
    EXPECT_DOUBLE_EQ(d.GetRange().yMax, 9.0);

    // "Location" hands the pick a completion; Esc never calls it.
    section::RectanglePicked completion;
    QString told;
    // The starter stands in for the mouse pick: it stores the completion and returns at once, so
    // the test decides when, or whether, a rectangle arrives.
    section::SetSectionRectanglePickStarter(
        [&](QDialog&, ZrPageView*, const QString& instruction, section::RectanglePicked done) {
            told = instruction;
            completion = std::move(done);
            return true;
        });
    EXPECT_TRUE(d.OnLocation());
    EXPECT_EQ(told, QStringLiteral("Please hold down the mouse to locate the area"));
    // The completion has not been called yet, which is all that Esc amounts to for the dialog, so
    // the starting rectangle must still be there.
    EXPECT_DOUBLE_EQ(d.GetRange().xMin, 12.0);
    EXPECT_DOUBLE_EQ(d.GetRange().yMax, 9.0);

    // Two corners in either order give the sorted rectangle.
    ASSERT_TRUE(completion);
    // The first corner has the larger x and the larger y. Taken unsorted, it would give xMin 20
    // and yMin 15.
    completion({D2DPoint(20, 15), D2DPoint(18, 11)});
    EXPECT_DOUBLE_EQ(d.GetRange().xMin, 18.0);
    EXPECT_DOUBLE_EQ(d.GetRange().xMax, 20.0);
    EXPECT_DOUBLE_EQ(d.GetRange().yMin, 11.0);
    EXPECT_DOUBLE_EQ(d.GetRange().yMax, 15.0);
}

TEST_F(SectionLegendDialogTest, TheStartingPointIsCheckedAgainstTheLayersValues)
{
    AddCdi(10);
    AddCurves();
    // The table fixes both the limit and the wording. With 10 class values a start of 10 is still
    // accepted and 11 is refused, and the message quotes the count less one, 9. The curve layer
    // has no values, so 0 is accepted, 1 is refused and the message quotes 0 - 1 = -1.
    const struct Case {
        const char* layer;
        int first;
        bool accepted;
        const char* message;
    } cases[] = {
        {"B1-Curves", 1, false, "The starting point cannot be greater than -1"},
        {"B1-Curves", 0, true, ""},
        {"A1-CDI", 10, true, ""},
        {"A1-CDI", 0, true, ""},
        {"A1-CDI", 11, false, "The starting point cannot be greater than 9"},
        {"A1-CDI", -1, false, "The starting point cannot be less than 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layer << " " << c.first);
        // Shown messages add up over the cases. Without clearing, a refusal in an earlier case
        // would spoil the counts in this one.
        ZrUiScript::ClearRecords();
        CDlgSectionLegend d(CDlgSectionLegend::kCreateMode, nullptr);
        OpenCreate(d);
        // The cases share one page, and the accepted ones leave their legend on it. The layer is
        // therefore chosen by its text and not by a list position.
        SelectLayer(d, QString::fromUtf8(c.layer));
        d.StartingPointEdit()->setText(QString::number(c.first));
        EXPECT_EQ(d.OnBnClickedOk(), c.accepted);
        const QStringList shown = ZrUiScript::ShownMessages();
        if (c.accepted) {
            EXPECT_TRUE(shown.isEmpty());
            ASSERT_NE(d.Result(), nullptr);
            EXPECT_EQ(d.Result()->FirstLabel, c.first);
        } else {
            // The count is asserted first, because front() on an empty list is undefined.
            ASSERT_EQ(shown.size(), 1);
            EXPECT_EQ(shown.front(), QString::fromUtf8(c.message));
            EXPECT_EQ(d.Result(), nullptr);
        }
    }
}

TEST_F(SectionLegendDialogTest, NegativeNumbersAreRefusedInOrder)
{
    AddCdi(4);
    const struct Case {
        // The case holds a pointer to the getter and not to an edit, since each pass opens a new
        // dialog with its own edits.
        QLineEdit* (CDlgSectionLegend::*edit)() const;
        const char* message;
    } cases[] = {
        {&CDlgSectionLegend::LabelSizeEdit, "The label size cannot be less than 0"},
        {&CDlgSectionLegend::LabelSpacingEdit, "The spacing size cannot be less than 0"},
        {&CDlgSectionLegend::DecimalsEdit, "The decimal places cannot be less than 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ZrUiScript::ClearRecords();
        CDlgSectionLegend d(CDlgSectionLegend::kCreateMode, nullptr);
        OpenCreate(d);
        (d.*c.edit)()->setText(QStringLiteral("-1"));
        // The starting point is wrong as well in each case, yet only the message of the edit under
        // test may appear. So these three checks come before the starting point's, and the first
        // failure ends the checking.
        d.StartingPointEdit()->setText(QStringLiteral("-1"));
        EXPECT_FALSE(d.OnBnClickedOk());
        ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
        EXPECT_EQ(ZrUiScript::ShownMessages().front(), QString::fromUtf8(c.message));
    }
}

TEST_F(SectionLegendDialogTest, OkBuildsTheViewsLegendOnceAndASecondOkRebuildsIt)
{
    section::CSectionCDI* cdi = AddCdi(5);
    model::CSecHTYStack* history = s.page->GetHistory();
    // The count is taken after the layer was added, so only the steps made by the dialog are
    // measured.
    const int records = history->GetCount();
    CDlgSectionLegend d(CDlgSectionLegend::kCreateMode, nullptr);
    OpenCreate(d);
    d.ReverseList()->setCurrentIndex(1);
    d.DecimalsEdit()->setText(QStringLiteral("2"));
    ASSERT_TRUE(d.OnBnClickedOk());
    CSectionLegend* legend = d.Result();
    ASSERT_NE(legend, nullptr);
    // Finding the legend through the page shows that it was really placed in view A1, and not just
    // kept by the dialog.
    EXPECT_EQ(s.page->FindGroupInView(QStringLiteral("Legend"), s.a1), legend);
    EXPECT_EQ(legend->GetViewName(), QStringLiteral("A1"));
    EXPECT_EQ(legend->Mode, CSectionLegend::kScaleMode);
    EXPECT_EQ(legend->Reverse, 1);
    EXPECT_EQ(legend->Decimals, 2);
    // Label size and spacing were not touched above, so these are the dialog's own starting
    // values.
    EXPECT_DOUBLE_EQ(legend->LabelSize, 3.5);
    EXPECT_EQ(legend->LabelSpacing, 5);
    EXPECT_EQ(legend->Values.size(), cdi->ClassValues.size());
    EXPECT_EQ(legend->Colors.size(), cdi->Colors.size());
    EXPECT_DOUBLE_EQ(legend->LegendRect.xmin, 12.0);
    // The legend must also have produced something to draw. Settings alone, without polygons or
    // curves, would fail here.
    EXPECT_GT(legend->GetPolygonCount() + legend->GetCurveCount(), 0);
    EXPECT_EQ(history->GetCount(), records + 1);
    EXPECT_TRUE(s.doc->IsModified());

    // A second OK rebuilds the same legend: one more step, still one layer.
    CDlgSectionLegend again(CDlgSectionLegend::kCreateMode, nullptr);
    OpenCreate(again);
    again.ReverseList()->setCurrentIndex(0);
    ASSERT_TRUE(again.OnBnClickedOk());
    ASSERT_NE(again.Result(), nullptr);
    EXPECT_EQ(again.Result()->Reverse, 0);
    EXPECT_EQ(history->GetCount(), records + 2);
    // The count covers the whole page, so a duplicate put in another view by mistake would show up
    // too.
    int legends = 0;
    for (int i = 0; i < s.page->GetGroupCount(); ++i)
        legends += s.page->GetGroupAt(i)->type == model::kGroupTypeSectionLegend ? 1 : 0;
    EXPECT_EQ(legends, 1);
    history->Undo();
    // The legend is looked up again by name after the undo, because the pointers from before the
    // undo need not refer to the layer that is now on the page. Reverse must be 1, the value of
    // the first OK.
    auto* back = dynamic_cast<CSectionLegend*>(s.page->FindGroupInView(QStringLiteral("Legend"), s.a1));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Reverse, 1);
}

// Another kind of layer called "Legend" in the view gives way to the
// legend, in the same undo step that brings it back.
TEST_F(SectionLegendDialogTest, ALayerOfAnotherKindNamedLegendIsReplacedInOneStep)
{
    AddCdi(5);
    // The point layer takes the name the legend needs, in the same view.
    test::AddPointLayer(*s.page, s.a1, QStringLiteral("Legend"));
    model::CSecHTYStack* history = s.page->GetHistory();
    const int records = history->GetCount();
    CDlgSectionLegend d(CDlgSectionLegend::kCreateMode, nullptr);
    OpenCreate(d);
    ASSERT_TRUE(d.OnBnClickedOk());
    ASSERT_NE(d.Result(), nullptr);
    EXPECT_EQ(s.page->FindGroupInView(QStringLiteral("Legend"), s.a1), d.Result());
    // Removing the old layer and adding the legend count as one step. Two steps would leave the
    // view without either layer after a single undo.
    EXPECT_EQ(history->GetCount(), records + 1);
    history->Undo();
    const model::CBaseGroup* back = s.page->FindGroupInView(QStringLiteral("Legend"), s.a1);
    ASSERT_NE(back, nullptr);
    // The name alone would also match a legend left behind, so the type tells that the point layer
    // is back.
    EXPECT_NE(back->type, model::kGroupTypeSectionLegend);
}

TEST_F(SectionLegendDialogTest, ACurveLayersLegendNamesItsCurves)
{
    AddCurves();
    CDlgSectionLegend d(CDlgSectionLegend::kCreateMode, nullptr);
    // The curve layer is the only one to explain here, so OK works without choosing a layer first.
    OpenCreate(d);
    ASSERT_TRUE(d.OnBnClickedOk());
    ASSERT_NE(d.Result(), nullptr);
    EXPECT_EQ(d.Result()->Mode, CSectionLegend::kClassMode);
    // Each curve gives one text, in the layer's order.
    EXPECT_EQ(d.Result()->Texts, (std::vector<QString>{QStringLiteral("Ch1"), QStringLiteral("Ch2")}));
    EXPECT_TRUE(d.Result()->Values.empty());
}

TEST_F(SectionLegendDialogTest, EditModeRestylesAndCannotRelocate)
{
    AddCdi(5);
    // The legend is made through the create dialog, so edit mode starts from exactly what an OK
    // leaves on the page.
    CDlgSectionLegend make(CDlgSectionLegend::kCreateMode, nullptr);
    OpenCreate(make);
    ASSERT_TRUE(make.OnBnClickedOk());
    CSectionLegend* legend = make.Result();
    ASSERT_NE(legend, nullptr);
    // This is a copy, not a reference, so the comparison after the edit does not depend on the old
    // legend object.
    const D2DBox rect = legend->LegendRect;

    const int records = s.page->GetHistory()->GetCount();
    CDlgSectionLegend d(CDlgSectionLegend::kEditMode, nullptr);
    // Edit mode is told its legend through m_pGroup, which OpenCreate does not set, so the fields
    // are filled here. They must be set before OnInitDialog.
    d.m_pGroup = legend;
    d.m_pSecMap = s.page;
    d.m_pDoc = s.doc.get();
    d.OnInitDialog();
    EXPECT_FALSE(d.ReferenceLayerList()->isEnabled());
    EXPECT_FALSE(d.LocationButton()->isEnabled());
    EXPECT_EQ(d.LabelSizeEdit()->text(), QStringLiteral("3.5"));
    d.LabelSizeEdit()->setText(QStringLiteral("2"));
    ASSERT_TRUE(d.OnBnClickedOk());
    ASSERT_NE(d.Result(), nullptr);
    EXPECT_DOUBLE_EQ(d.Result()->LabelSize, 2.0);
    EXPECT_DOUBLE_EQ(d.Result()->LegendRect.xmin, rect.xmin);
    // Five boundaries gave four colours, and restyling must keep them although the edit dialog was
    // given none.
    EXPECT_EQ(d.Result()->Colors.size(), 4u);
    EXPECT_EQ(s.page->GetHistory()->GetCount(), records + 1);
}

TEST_F(SectionLegendDialogTest, APageWithoutLayersToExplainEndsTheDialogAtOnce)
{
    CDlgSectionLegend d(CDlgSectionLegend::kCreateMode, nullptr);
    OpenCreate(d);
    // The decision is already made in OnInitDialog, so it can be read without running the dialog.
    EXPECT_TRUE(d.ClosedAtOnce());
    EXPECT_EQ(d.ReferenceLayerList()->count(), 0);
    EXPECT_FALSE(s.doc->IsModified());
}

// ---- the marquee --------------------------------------------------------

// A second corner about a pixel from the first on either axis is not taken
// (the dialog stays hidden and the user drags again: fewer than 3 pixels
// make no marquee); a few pixels both ways are.
TEST_F(SectionLegendDialogTest, AMarqueeTooSmallOnTheScreenIsNotTaken)
{
    model::MapDrawContext* dc = s.page->GetDrawContext();
    ASSERT_NE(dc, nullptr);
    // A screen of 40 pixels per centimetre at zoom 1.
    dc->SetPixelsPerCm(40.0, 40.0);
    dc->SetZoom(1.0);
    // Corners are handed over in page coordinates, while the limit is in pixels. That is why the
    // draw context goes along with every call.
    const D2DPoint first = dc->DeviceToPage(QPoint(100, 100));
    // With no corner taken yet there is no size to measure, so the first one is accepted.
    EXPECT_TRUE(section::AcceptRectangleCorner({}, first, *dc));
    // Both axes must be wide enough: (101, 150) is 50 pixels down but only 1 across and is
    // refused. Direction does not matter: (40, 20) lies 60 to the left and 80 above the first
    // corner and is taken.
    const struct Case {
        QPoint second;
        bool taken;
    } cases[] = {
        {QPoint(101, 150), false}, {QPoint(150, 99), false}, {QPoint(101, 101), false},
        {QPoint(106, 106), true},  {QPoint(40, 20), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.second.x() << ", " << c.second.y());
        EXPECT_EQ(section::AcceptRectangleCorner({first}, dc->DeviceToPage(c.second), *dc), c.taken);
    }
}

// ---- "Map Legend" ---------------------------------------------------------

TEST_F(SectionLegendDialogTest, TheBarMarqueeFillsCornerAndSizeAndOkPlacesIt)
{
    AddGrid(QStringLiteral("Res"), 6);
    CDlgSectionMapLegend d(nullptr);
    d.m_pSecMap = s.page;
    d.m_pDoc = s.doc.get();
    d.OnInitDialog();
    ASSERT_EQ(d.GridList()->count(), 1);
    EXPECT_EQ(d.GridList()->itemText(0), QStringLiteral("B2-Res"));
    // The form's starting values are read before anything is typed or picked.
    EXPECT_EQ(d.Form().fontSize->text(), QStringLiteral("2"));
    EXPECT_EQ(d.Form().decimals->text(), QStringLiteral("0"));
    EXPECT_EQ(d.Form().rounding->currentText(), QStringLiteral("No Rounding"));
    EXPECT_EQ(d.Form().intervalLine->currentText(), QStringLiteral("Draw Border Only"));

    // The corners are given upper right first, so the form must sort them to get the corner (10,
    // 3).
    d.OnRectanglePicked({D2DPoint(12.0, 8.0), D2DPoint(10.0, 3.0)});
    EXPECT_EQ(d.Form().x->text(), QStringLiteral("10.000000"));
    EXPECT_EQ(d.Form().y->text(), QStringLiteral("3.000000"));
    // The form shows the bar's size in millimetres while the page works in centimetres: (12 - 10)
    // x 10 = 20 and (8 - 3) x 10 = 50. The corner stays in centimetres.
    EXPECT_EQ(d.Form().barWidth->text(), QStringLiteral("20.000000"));
    EXPECT_EQ(d.Form().barHeight->text(), QStringLiteral("50.000000"));

    model::CSecHTYStack* history = s.page->GetHistory();
    const int records = history->GetCount();
    ASSERT_TRUE(d.OnOK());
    CLegend* legend = d.m_pLegend;
    ASSERT_NE(legend, nullptr);
    const model::ParentName* base = s.page->GetViewById(legend->GetViewId());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->strName, QStringLiteral("Base Map"));
    EXPECT_EQ(legend->name, QStringLiteral("Legend_Res"));
    // On the way back to the layer the size is divided by ten again, so 20 in the form becomes 2.0
    // on the page.
    EXPECT_DOUBLE_EQ(legend->Width, 2.0);
    EXPECT_DOUBLE_EQ(legend->Height, 5.0);
    EXPECT_DOUBLE_EQ(legend->X, 10.0);
    EXPECT_DOUBLE_EQ(legend->Y, 3.0);
    // The legend stands in "Base Map" but stays linked to B2, the view that holds its grid.
    EXPECT_EQ(legend->LinkedViewId, s.b2);
    EXPECT_EQ(legend->Colors.size(), 6u);
    // Six colours need seven boundaries, one more than there are colours.
    EXPECT_EQ(legend->Values.size(), 7u);
    // The new view and the legend in it share one record; the second undo further down relies on
    // this.
    EXPECT_EQ(history->GetCount(), records + 1);

    // A second OK updates Legend_Res in place, in one undo step.
    CDlgSectionMapLegend again(nullptr);
    again.m_pSecMap = s.page;
    again.m_pDoc = s.doc.get();
    again.OnInitDialog();
    // The same rectangle is picked again, so the title is the only input that differs from the
    // first OK.
    again.OnRectanglePicked({D2DPoint(12.0, 8.0), D2DPoint(10.0, 3.0)});
    again.Form().title->setText(QStringLiteral("Resistivity"));
    ASSERT_TRUE(again.OnOK());
    EXPECT_EQ(history->GetCount(), records + 2);
    int legends = 0;
    for (int i = 0; i < s.page->GetGroupCount(); ++i)
        legends += s.page->GetGroupAt(i)->name == QStringLiteral("Legend_Res") ? 1 : 0;
    EXPECT_EQ(legends, 1);
    EXPECT_EQ(again.m_pLegend->Title, QStringLiteral("Resistivity"));
    history->Undo();
    auto* back = dynamic_cast<CLegend*>(s.page->FindGroupInView(QStringLiteral("Legend_Res"), base->nId));
    ASSERT_NE(back, nullptr);
    // The first OK left the title empty, so an empty title shows that the undo restored the old
    // contents and did not remove the layer.
    EXPECT_TRUE(back->Title.isEmpty());
    // The first step made "Base Map" too: its undo takes both away.
    history->Undo();
    std::vector<int> top;
    s.page->GetChildViews(-1, top);
    for (int id : top)
        EXPECT_NE(s.page->GetViewById(id)->strName, QStringLiteral("Base Map"));
    EXPECT_EQ(s.page->FindGroupInView(QStringLiteral("Legend_Res"), base->nId), nullptr);
}

TEST_F(SectionLegendDialogTest, WithoutAGridOkIsRefusedByItsCheck)
{
    ZrUiScript::ClearRecords();
    CDlgSectionMapLegend d(nullptr);
    d.m_pSecMap = s.page;
    d.OnInitDialog();
    EXPECT_EQ(d.GridList()->count(), 0);
    // The rectangle is filled in first, so that the missing grid is what the check has left to
    // refuse.
    d.OnRectanglePicked({D2DPoint(12.0, 8.0), D2DPoint(10.0, 3.0)});
    EXPECT_FALSE(d.OnOK());
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(d.m_pLegend, nullptr);
}

TEST_F(SectionLegendDialogTest, TheBarsInputsAreRememberedInTheMapsSettings)
{
    QTemporaryDir dir;
    // The settings file belongs to the map's path, so the path is set before a dialog opens. The
    // temporary folder and the file go away with the test.
    s.page->SetFilePath(QDir(dir.path()).filePath(QStringLiteral("Survey.zsec")));
    AddGrid(QStringLiteral("Res"), 4);
    // A second grid is needed so that the remembered choice can differ from the first entry.
    AddGrid(QStringLiteral("Chargeability"), 4);
    {
        // This dialog ends with its block, so the next one can take the values only from the
        // settings file.
        CDlgSectionMapLegend d(nullptr);
        d.m_pSecMap = s.page;
        d.OnInitDialog();
        d.GridList()->setCurrentIndex(1);
        d.OnRectanglePicked({D2DPoint(1.0, 1.0), D2DPoint(2.0, 4.0)});
        d.Form().intervalLine->setCurrentIndex(3);
        d.Form().labelEnds->setCurrentIndex(2);
        d.Form().fontSize->setText(QStringLiteral("3"));
        ASSERT_TRUE(d.OnOK());
    }
    // The file is read directly, which checks the stored form as well: the grid and the label ends
    // are kept as list positions, the interval line as its text.
    const ZrIniFile ini(s.page->GetIniFilePath());
    EXPECT_EQ(ini.GetString(QStringLiteral("SectionMapLegend"), QStringLiteral("Grid")), QStringLiteral("1"));
    EXPECT_EQ(ini.GetString(QStringLiteral("SectionMapLegend"), QStringLiteral("DrawBorder")),
              QStringLiteral("Draw Spacing Lines Only"));
    EXPECT_EQ(ini.GetString(QStringLiteral("SectionMapLegend"), QStringLiteral("BothSides")), QStringLiteral("2"));

    CDlgSectionMapLegend d(nullptr);
    d.m_pSecMap = s.page;
    d.OnInitDialog();
    EXPECT_EQ(d.GridList()->currentIndex(), 1);
    EXPECT_EQ(d.Form().intervalLine->currentIndex(), 3);
    EXPECT_EQ(d.Form().labelEnds->currentIndex(), 2);
    EXPECT_EQ(d.Form().fontSize->text(), QStringLiteral("3"));
    // No rectangle was picked in this dialog. The marquee of the first one was 4 - 1 = 3 high,
    // which is 30 in the form's units.
    EXPECT_EQ(d.Form().barHeight->text(), QStringLiteral("30.000000"));
}

// ---- layout -----------------------------------------------------------------

// Every label, button and list of the axis and both legend dialogs reads
// whole in both languages.
TEST(SectionLegendDialogsLayout, TextsFitInBothLanguages)
{
    // The language applies to the whole program. It is saved here and put back at the end, and
    // since the checks are not fatal, a failed one does not skip that.
    const int language = GetLanguage();
    auto expectFits = [](QDialog& d) {
        // Widths mean something only after the layout has run, so the dialog is sized and shown
        // before its widgets are compared with the width their texts ask for.
        d.adjustSize();
        d.show();
        for (QLabel* label : d.findChildren<QLabel*>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        for (QPushButton* button : d.findChildren<QPushButton*>())
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
        for (QComboBox* list : d.findChildren<QComboBox*>())
            EXPECT_GE(list->width(), list->sizeHint().width()) << list->currentText().toStdString();
        d.hide();
    };
    for (int english : {1, 0}) {
        SCOPED_TRACE(english);
        // The language is set before the dialogs are built, and they are built anew in each pass,
        // so that their texts come out in that language.
        SetLanguage(english);
        CDlgSectionAxis axis;
        axis.OnInitDialog();
        expectFits(axis);
        // Create mode closes at once when it finds no layer to explain. There is no page here, so
        // the legend dialog is opened in edit mode.
        CDlgSectionLegend legend(CDlgSectionLegend::kEditMode, nullptr);
        legend.OnInitDialog();
        expectFits(legend);
        CDlgSectionMapLegend bar(nullptr);
        bar.OnInitDialog();
        expectFits(bar);
    }
    SetLanguage(language);
}

} // namespace section_legend_dialog_tests
