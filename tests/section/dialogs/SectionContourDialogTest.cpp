// The section contour dialogs driven without exec(): the grid list, the
// proposed levels, the label settings, what a build gives the contour layer,
// what is remembered, and that a failed or declined build changes nothing.
#include "SecDialogTestPage.h"

#include "app/controls/CContourLevelListCtrl.h"
#include "libs/raster/CGrdData.h"
#include "libs/raster/ColorTemplate.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSecContourLabelSet.h"
#include "section/dialogs/CDlgSectionContour.h"
#include "section/dialogs/SectionContourBuild.h"
#include "section/layers/CSectionContour.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/SectionLayerTypes.h"

#include <QByteArray>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFontComboBox>
#include <QIODevice>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::section::CDlgSecContourLabelSet;
using zr::section::CDlgSectionContour;
using zr::section::CDlgSectionContourBase;
using zr::section::CDlgSectionContourProperty;
using zr::section::CSectionContour;
using zr::section::CSectionGrid;
using zr::ZrUiScript;

// A grid of `n` x `n` nodes, 1 apart from (0, 0), whose values rise as a cone
// from `low` at the centre by `slope` per unit of distance.
CGrdData ConeGrid(int n, double low, double slope)
{
    // The size is set before the values, which are handed over row by row as n * n numbers. With n
    // = 21 the centre is node (10, 10), where the value is exactly `low`; the corners are
    // hypot(10, 10), about 14.14, away and hold the maximum.
    CGrdData grid;
    grid.SetCols(n);
    grid.SetRows(n);
    grid.SetXCellSize(1.0);
    grid.SetYCellSize(1.0);
    grid.SetXllCorner(0.0);
    grid.SetYllCorner(0.0);
    // The marker for blank nodes lies far above the values used in these tests, so no node of the
    // cone counts as blank.
    grid.SetNodataValue(1.70141e38);
    std::vector<double> values;
    const double c = (n - 1) / 2.0;
    for (int r = 0; r < n; ++r)
        for (int k = 0; k < n; ++k)
            values.push_back(low + slope * std::hypot(k - c, r - c));
    grid.SetGrdData(std::move(values));
    return grid;
}

// Builds on the shared test page `s` and adds two section grids in different views, so the tests
// can tell which grid a dialog chose and which view received the contours. The contour layer is
// looked for in the view of its grid under the fixed name "Section Contours".
class SectionContourDialogTest : public zr::test::SecDialogTest {
protected:
    void SetUp() override
    {
        // The base class comes first: it provides the page and the views that the following lines
        // use.
        SecDialogTest::SetUp();
        zr::section::RegisterSectionLayerGroupTypes();
        ASSERT_TRUE(dir.isValid());
        s.page->SetFilePath(dir.filePath("Survey.zsec"));
        // "Res" runs from 0 to about 14.14 and "Cond" from 100 to about 128.28, so their value
        // ranges do not overlap.
        res = AddGrid(s.a1, "Res", ConeGrid(21, 0.0, 1.0), "res.grd");
        cond = AddGrid(s.b1, "Cond", ConeGrid(21, 100.0, 2.0), "cond.grd");
        // A heading line followed by one colour per row, in the order red, green, blue: the
        // template goes from blue through green to red.
        WriteTemplate("three.tbl", "red green blue\n0 0 255\n0 255 0\n255 0 0\n");
        s.page->RebuildLayerTree(false);
    }

    // A section grid layer in the view, its image holding the grid and its
    // grid file written beside the map (none when `file` is empty).
    CSectionGrid* AddGrid(int viewId, const char* name, CGrdData grid, const QString& file)
    {
        // The grid exists twice, in the layer's image and in a file. Without the file the dialog
        // can still propose levels, but a build fails; the test of failed builds depends on that
        // difference.
        auto layer = std::make_unique<CSectionGrid>();
        layer->MapName = QString::fromLatin1(name);
        layer->Frame.PlotRect = D2DBox(3.0, 13.0, 3.0, 9.0);
        if (!file.isEmpty()) {
            // The file must be written before the grid is moved into the image below, because the
            // moved-from grid can no longer be relied on.
            EXPECT_TRUE(grid.SaveGrdData(dir.filePath(file)));
            layer->SetGridPath(dir.filePath(file));
        }
        auto image = std::make_unique<CmImage>();
        image->SetGrid(std::move(grid));
        layer->SetImage(std::move(image));
        const zr::model::ParentName* view = s.page->GetViewById(viewId);
        // The page becomes the owner, and the pointer handed back stays usable only while the
        // layer remains on the page.
        return static_cast<CSectionGrid*>(
            s.page->AddGroup(QString::fromLatin1(name), std::move(layer), view->strName, viewId, true));
    }

    void WriteTemplate(const QString& name, const QByteArray& rows)
    {
        // The file is closed when `table` goes out of scope, so the rows are on disk before a
        // dialog reads them. A failed open leaves only this helper, not the calling test.
        QFile table(dir.filePath(name));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write(rows);
    }

    // The creation dialog on the page, its template folder the test's.
    std::unique_ptr<CDlgSectionContour> OpenCreate(CBaseGroup* preselect = nullptr)
    {
        // The page, the document and the preselected grid are set before OnInitDialog, which
        // builds the grid list from them. The template folder and name follow it, so that what it
        // loads cannot replace them.
        auto d = std::make_unique<CDlgSectionContour>();
        d->m_pSecMap = s.page;
        d->m_pDoc = s.doc.get();
        d->m_pGridGroup = preselect;
        d->OnInitDialog();
        // The folder ends in a slash because the file name is appended to it directly.
        d->m_strTblDir = dir.path() + "/";
        d->m_template->setText("three.tbl");
        return d;
    }

    static QStringList Column(const CDlgSectionContourBase& d, int column)
    {
        // Gathers one column from top to bottom, so a test can compare a whole column with a
        // single expected list.
        QStringList texts;
        for (int r = 0; r < d.m_levelList->GetItemCount(); ++r)
            texts << d.m_levelList->GetItemText(r, column);
        return texts;
    }

    static void SetRows(CDlgSectionContourBase& d, const std::vector<QStringList>& rows)
    {
        // Replaces the list's rows without going through Autogenerate, which lets a test use
        // levels that are unsorted or differ in number from the grades.
        d.m_levelList->DeleteAllItems();
        for (const QStringList& row : rows) {
            const int at = d.m_levelList->InsertItem(d.m_levelList->GetItemCount(),
                                                     QString::number(d.m_levelList->GetItemCount() + 1));
            // Column 0 holds the row number, so the given texts start at column 1: value, colour,
            // label flag and line width.
            for (int c = 0; c < row.size(); ++c)
                d.m_levelList->SetItemText(at, c + 1, row[c]);
        }
    }

    CSectionContour* ContoursIn(int viewId) const
    {
        // Gives null both when the view has no layer of that name and when the layer is of another
        // kind.
        return dynamic_cast<CSectionContour*>(s.page->FindGroupInView("Section Contours", viewId));
    }

    int HistoryCount() const { return s.page->GetHistory()->GetCount(); }

    QTemporaryDir dir;
    // The page owns both grids; these are plain pointers for choosing and comparing.
    CSectionGrid* res = nullptr;
    CSectionGrid* cond = nullptr;
};

TEST_F(SectionContourDialogTest, ListsTheSectionGridsWithTheirViewsAndPreselectsTheGivenOne)
{
    auto d = OpenCreate(cond);
    ASSERT_EQ(d->m_gridList->count(), 2);
    QStringList entries;
    for (int i = 0; i < d->m_gridList->count(); ++i)
        entries << d->m_gridList->itemText(i);
    // An entry reads from the inside out: the layer, its view, then the view around it.
    EXPECT_TRUE(entries.contains("Res<-A1<-A"));
    EXPECT_TRUE(entries.contains("Cond<-B1<-B"));
    EXPECT_EQ(d->SelectedGrid(), cond);
    // The defaults.
    EXPECT_EQ(d->m_smoothing->currentIndex(), 0);
    EXPECT_EQ(d->m_colorScheme->currentIndex(), 1);
    EXPECT_EQ(d->m_transform->currentIndex(), 1);
    EXPECT_EQ(d->m_grades->text(), "20");
    EXPECT_EQ(d->m_levelList->m_colorMode, 1);
    // Setting the combo box sends its change signal, and the level list must follow without a
    // handler being called by hand.
    d->m_colorScheme->setCurrentIndex(0);
    EXPECT_EQ(d->m_levelList->m_colorMode, 0);
}

TEST_F(SectionContourDialogTest, APageWithoutSectionGridsOffersNoneAndChangesNothing)
{
    // After these removals `res` and `cond` must not be used in this test any more.
    ASSERT_TRUE(s.page->RemoveGroup(res));
    ASSERT_TRUE(s.page->RemoveGroup(cond));
    auto d = OpenCreate();
    EXPECT_EQ(d->m_gridList->count(), 0);
    const int groups = s.page->GetGroupCount();
    EXPECT_FALSE(d->OnAutogenerate());
    EXPECT_EQ(d->m_levelList->GetItemCount(), 0);
    d->OnBnClickedOk();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(s.page->GetGroupCount(), groups);
    // The removals above record no undo step themselves, so 0 shows that the refused OK added
    // none.
    EXPECT_EQ(HistoryCount(), 0);
}

TEST_F(SectionContourDialogTest, AutogenerateProposesOneRowPerGradeInTheMiddleOfEachClass)
{
    // These are the colours of three.tbl in the same order, but red sits in the low byte here, so
    // blue is 0xFF0000. The expected list is stretched from 3 to 5 colours with the same function
    // for resizing colour lists.
    std::vector<zr::ColorRef> resampled{0xFF0000, 0x00FF00, 0x0000FF};
    zr::ResizeColorList(resampled, 5);
    QStringList templateColours;
    for (zr::ColorRef c : resampled)
        templateColours << QString::number(c);
    const QString single = QString::number(1315860);
    struct Case {
        const char* name;
        int scheme;
        int transform;
        const char* grades;
        CSectionGrid* grid;
        QStringList values;
        QStringList colours;
    };
    // The cone of "Res" runs from 0 to 10 * sqrt(2).
    const double top = 10.0 * std::sqrt(2.0);
    // The middle of class i when the range from 0 to `top` is split into n equal parts. For n = 4
    // a class is about 3.54 wide, so the first level is 1.77 and the last 12.37.
    const auto mid = [top](int i, int n) { return zr::FormatTrimmed((i + 0.5) * top / n, 2); };
    // With a slope of 0 all 25 nodes hold 7. Widened to 6.5 up to 7.5 and cut into three, the
    // range gives the middles 6.67, 7 and 7.33.
    CSectionGrid* flat = AddGrid(s.b2, "Flat", ConeGrid(5, 7.0, 0.0), "flat.grd");
    const std::vector<Case> cases = {
        {"single colour, linear", 0, 0, "4", res, {mid(0, 4), mid(1, 4), mid(2, 4), mid(3, 4)},
         {single, single, single, single}},
        {"template resampled to N", 1, 0, "5", res, {mid(0, 5), mid(1, 5), mid(2, 5), mid(3, 5), mid(4, 5)},
         templateColours},
        // The level makers widen an empty range by 0.5 each way.
        {"minimum equal to maximum", 0, 0, "3", flat, {"6.67", "7", "7.33"}, {single, single, single}},
        {"one value, equalised", 0, 1, "3", flat, {}, {single, single, single}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = OpenCreate(c.grid);
        d->m_colorScheme->setCurrentIndex(c.scheme);
        d->m_transform->setCurrentIndex(c.transform);
        d->m_grades->setText(c.grades);
        ASSERT_TRUE(d->OnAutogenerate());
        // A case without expected values, the equalised one, is checked only for its colours and
        // therefore for its number of rows.
        if (!c.values.isEmpty())
            EXPECT_EQ(Column(*d, CDlgSectionContourBase::kColValue), c.values);
        EXPECT_EQ(Column(*d, CDlgSectionContourBase::kColColor), c.colours);
        const int n = d->m_levelList->GetItemCount();
        EXPECT_EQ(Column(*d, CDlgSectionContourBase::kColId).last(), QString::number(n));
        // New rows start with the label switched off and a line width of 0.15, whatever the colour
        // scheme.
        EXPECT_EQ(Column(*d, CDlgSectionContourBase::kColLabel), QStringList(n, "0"));
        EXPECT_EQ(Column(*d, CDlgSectionContourBase::kColWidth), QStringList(n, "0.15"));
    }
}

TEST_F(SectionContourDialogTest, AutogenerateFindsTheTemplateWithItsSuffixAndStopsWithoutIt)
{
    // The suffix is in capitals: a name that already has one in any case must be used as typed,
    // without a second ".tbl" added.
    WriteTemplate("Plain.TBL", "red green blue\n10 20 30\n");
    struct Case {
        CDlgSectionContourBase* dialog;
        const char* typed;
        bool found;
        QString message;
    };
    auto create = OpenCreate(res);
    ASSERT_TRUE(create->OnAutogenerate()); // a first list that a failure must leave
    // This layer is filled in by hand and never built. The property dialog needs only its grid
    // name and template path to open.
    auto* layer = static_cast<CSectionContour*>(
        s.page->AddGroup("Section Contours", std::make_unique<CSectionContour>(), "A1", s.a1, true));
    layer->GridName = "Res";
    // The property dialog takes its template folder from this path, so the names typed below are
    // searched for in the test's directory.
    layer->ColorTemplate = dir.path() + "/three.tbl";
    auto edit = std::make_unique<CDlgSectionContourProperty>();
    edit->m_pGroup = layer;
    edit->OnInitDialog();
    ASSERT_EQ(edit->SelectedGrid(), res);
    // "three" and "missing" get the suffix added. When the file is not found, the creation dialog
    // names the full path, while the property dialog shows a shorter text.
    const std::vector<Case> cases = {
        {create.get(), "three", true, {}},
        {create.get(), "Plain.TBL", true, {}},
        {create.get(), "missing", false, "Color template file does not exist!\n" + dir.path() + "/missing.tbl"},
        {edit.get(), "missing.tbl", false, "Color template not found!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ZrUiScript::ClearRecords();
        c.dialog->m_template->setText(c.typed);
        // The template is needed only under this scheme; with a single colour a missing file would
        // go unnoticed.
        c.dialog->m_colorScheme->setCurrentIndex(1);
        c.dialog->m_grades->setText("2");
        // The list is noted before the attempt, because a template that cannot be found must leave
        // the rows already there. In the creation dialog those are the two rows of the case
        // before.
        const QStringList before = Column(*c.dialog, CDlgSectionContourBase::kColValue);
        EXPECT_EQ(c.dialog->OnAutogenerate(), c.found);
        if (c.found) {
            EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
            // Two rows also come from Plain.TBL, which has just one colour: the number of grades
            // decides the rows, not the number of colours in the template.
            EXPECT_EQ(c.dialog->m_levelList->GetItemCount(), 2);
        } else {
            EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{c.message});
            EXPECT_EQ(Column(*c.dialog, CDlgSectionContourBase::kColValue), before);
        }
    }
}

TEST_F(SectionContourDialogTest, GradesMustBeAPositiveWholeNumberAndVeryManyAreAskedAbout)
{
    auto d = OpenCreate(res);
    // A single colour keeps the template out of this test, so a message can only be about the
    // grades.
    d->m_colorScheme->setCurrentIndex(0);
    // Zero, a negative number, a word, a fraction and an empty edit are each refused with exactly
    // one message.
    for (const char* bad : {"0", "-3", "ten", "2.5", ""}) {
        SCOPED_TRACE(bad);
        ZrUiScript::ClearRecords();
        d->m_grades->setText(bad);
        EXPECT_FALSE(d->OnAutogenerate());
        EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
        EXPECT_EQ(d->m_levelList->GetItemCount(), 0);
    }
    // Beyond any usable list: refused without a question.
    ZrUiScript::ClearRecords();
    d->m_grades->setText("2000000");
    EXPECT_FALSE(d->OnAutogenerate());
    ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(ZrUiScript::ShownMessages()[0].contains("1000000"));
    // Above 10,000: No leaves the list, Yes fills it.
    d->m_grades->setText("10001");
    ZrUiScript::ClearRecords();
    // 10001 is the smallest count that is asked about. The answer has to be queued before the
    // call, because the question is answered while OnAutogenerate is still running.
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(d->OnAutogenerate());
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(d->m_levelList->GetItemCount(), 0);
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(d->OnAutogenerate());
    EXPECT_EQ(d->m_levelList->GetItemCount(), 10001);
    // Agreed once: the same count is not asked about again.
    ZrUiScript::ClearRecords();
    // No answer is queued this time; the dialog has to remember the count that was agreed to.
    EXPECT_TRUE(d->OnAutogenerate());
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
}

TEST_F(SectionContourDialogTest, ABuildOfVeryManyLevelsAsksFirstAndNoChangesNothing)
{
    // This calls the build function directly, so it covers the question asked before building and
    // not the one asked when levels are proposed. Only the levels are filled in, since the
    // question comes before the other lists matter.
    zr::section::SectionContourSettings settings;
    settings.levels.assign(10001, 1.0);
    zr::section::SectionContourRequest request;
    request.doc = s.doc.get();
    request.page = s.page;
    request.grid = res;
    int asked = 0;
    // Stands in for the message box. It counts its calls, checks that the number of levels is
    // mentioned, and answers No.
    request.ask = [&asked](const QString& text, const QString&) {
        ++asked;
        EXPECT_TRUE(text.contains("10001"));
        return false;
    };
    const int groups = s.page->GetGroupCount();
    EXPECT_EQ(zr::section::PlaceSectionContours(request, settings).result,
              zr::section::SectionContourResult::Declined);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(s.page->GetGroupCount(), groups);
    EXPECT_EQ(HistoryCount(), 0);
    // Ten thousand exactly go on without a question.
    settings.levels.assign(10000, 1.0);
    request.grid = nullptr; // stops before building
    // The outcome is of no interest here. The missing grid ends the call early, and the counter
    // staying at 1 shows that 10000 levels raise no question.
    zr::section::PlaceSectionContours(request, settings);
    EXPECT_EQ(asked, 1);
}

TEST_F(SectionContourDialogTest, ALayerOfTheNameOfAnotherKindIsReplacedOnlyWhenTheUserAgrees)
{
    // A point layer already has the name that the contour layer will want in this view.
    zr::test::AddPointLayer(*s.page, s.a1, "Section Contours");
    zr::section::SectionContourSettings settings;
    // The four lists run in parallel: entry i of each describes the same contour level.
    settings.levels = {2.0, 4.0};
    settings.colors = {255, 255};
    settings.labels = {false, false};
    settings.widths = {0.1, 0.1};
    zr::section::SectionContourRequest request;
    request.doc = s.doc.get();
    request.page = s.page;
    request.grid = res;
    // The order matters: the refusal comes first and must leave the point layer in place, so that
    // the second pass meets the same conflict again.
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "Yes" : "No");
        int asked = 0;
        // Set again in each pass because it refers to that pass's own counter.
        request.ask = [&asked, agree](const QString&, const QString&) {
            ++asked;
            return agree;
        };
        const zr::section::SectionContourOutcome outcome = zr::section::PlaceSectionContours(request, settings);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(outcome.result, agree ? zr::section::SectionContourResult::Built
                                        : zr::section::SectionContourResult::Declined);
        CBaseGroup* named = s.page->FindGroupInView("Section Contours", s.a1);
        ASSERT_NE(named, nullptr);
        // After Yes the name belongs to a contour layer; after No it still belongs to the point
        // layer.
        EXPECT_EQ(named->type == zr::model::kGroupTypeSectionContour, agree);
        EXPECT_EQ(HistoryCount(), agree ? 1 : 0);
    }
    // One undo brings the other layer back.
    s.page->GetHistory()->Undo();
    CBaseGroup* back = s.page->FindGroupInView("Section Contours", s.a1);
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back->type, zr::model::kGroupTypeSectionContour);
    // The single point shows that the undo restored the layer's content and not just an empty
    // layer of that name.
    EXPECT_EQ(back->GetPointCount(), 1);
}

TEST_F(SectionContourDialogTest, LabelSettingsShowTakeAndCorrectTheSixValues)
{
    CDlgSecContourLabelSet d;
    d.m_dLabelSize = 2.5;
    // Only the first three letters of a font name are given, so the dialog has to find a font by
    // the beginning of its name.
    d.m_strLabelFont = d.m_font->itemText(0).left(3);
    // This value is not a colour of its own but means that labels take the colour of their line;
    // the button then shows "Contour Color".
    d.m_nLabelColor = CDlgSecContourLabelSet::kLineColor;
    d.m_nLabelBold = 1;
    d.m_nLabelDecimal = 2;
    d.m_nLabelType = 3;
    d.OnInitDialog();
    EXPECT_EQ(d.m_size->text(), "2.5");
    EXPECT_TRUE(d.m_font->currentText().startsWith(d.m_strLabelFont, Qt::CaseInsensitive));
    EXPECT_EQ(d.m_color->text(), "Contour Color");
    EXPECT_EQ(d.m_bold->currentText(), "Yes");
    EXPECT_EQ(d.m_decimal->text(), "2");
    EXPECT_EQ(d.m_method->currentText(), "Up on Map, Straight");
    // A face this computer lacks keeps its name.
    d.m_strLabelFont = "NoSuchFace Zz";
    // A second OnInitDialog on the same dialog reloads the controls from the changed fields.
    d.OnInitDialog();
    EXPECT_EQ(d.m_font->currentText(), "NoSuchFace Zz");

    // Decimal places: negatives stored as 0; sizes must be positive.
    struct Case {
        const char* size;
        const char* decimals;
        bool accepted;
        int stored;
    };
    // "-2" is accepted and corrected to 0, while text that is no number is refused, as is a size
    // of 0.
    for (const Case& c : {Case{"1.5", "-2", true, 0}, Case{"1.5", "3", true, 3}, Case{"0", "1", false, 0},
                          Case{"1.5", "x", false, 0}}) {
        SCOPED_TRACE(std::string(c.size) + " " + c.decimals);
        // One dialog serves all the cases, so the result is reset; otherwise an earlier acceptance
        // would still be there after a refusal.
        d.setResult(QDialog::Rejected);
        // 7 occurs in none of the inputs, so finding it afterwards proves that a refused OK stored
        // nothing.
        d.m_nLabelDecimal = 7;
        d.m_size->setText(c.size);
        d.m_decimal->setText(c.decimals);
        d.OnBnClickedOk();
        EXPECT_EQ(d.result() == QDialog::Accepted, c.accepted);
        EXPECT_EQ(d.m_nLabelDecimal, c.accepted ? c.stored : 7);
        EXPECT_EQ(d.m_strLabelFont, "NoSuchFace Zz");
    }

    // A white choice asks whether white or the line's colour is meant.
    struct ColourCase {
        QColor chosen;
        QMessageBox::StandardButton answer;
        std::int32_t stored;
        int questions;
    };
    // 0x1000000 is one more than 0xFFFFFF and so cannot be a real colour, which lets it stand for
    // the line's colour. Red, stored as 0x0000FF, shows that red is the low byte.
    for (const ColourCase& c : {ColourCase{Qt::white, QMessageBox::Yes, 0xFFFFFF, 1},
                                ColourCase{Qt::white, QMessageBox::No, 0x1000000, 1},
                                ColourCase{QColor(255, 0, 0), QMessageBox::Yes, 0x0000FF, 0}}) {
        ZrUiScript::ClearRecords();
        ZrUiScript::PushColorAnswer(c.chosen);
        // An answer is queued only where a question is expected, so that none is left over for a
        // later case.
        if (c.questions)
            ZrUiScript::PushMessageAnswer(c.answer);
        d.OnLabelColor();
        EXPECT_EQ(d.m_nLabelColor, c.stored);
        EXPECT_EQ(ZrUiScript::ShownMessages().size(), c.questions);
        // The button has a caption only for the line's colour; a real colour leaves it empty.
        EXPECT_EQ(d.m_color->text().isEmpty(), c.stored != 0x1000000);
    }
}

TEST_F(SectionContourDialogTest, LabelSettingsComeBackOnlyOnOk)
{
    auto d = OpenCreate(res);
    for (const bool ok : {false, true}) {
        // Takes the place of exec() for the nested dialog: it changes two edits and then either
        // presses OK or leaves. The result it returns is all that tells the calling dialog whether
        // to take the values over.
        zr::ZrModalDialog::SetRunner([ok](QDialog& dialog) {
            auto* labels = dynamic_cast<CDlgSecContourLabelSet*>(&dialog);
            if (!labels)
                return int(QDialog::Rejected);
            labels->m_decimal->setText("4");
            labels->m_size->setText("3");
            if (!ok)
                return int(QDialog::Rejected);
            labels->OnBnClickedOk();
            return labels->result();
        });
        d->OnLabelSettings();
        // The refusal is tried first, so the defaults 0 and 1.0 must still be there after it; only
        // the second pass brings 4 and 3.0.
        EXPECT_EQ(d->m_nLabelDecimal, ok ? 4 : 0);
        EXPECT_EQ(d->m_dLabelSize, ok ? 3.0 : 1.0);
    }
}

TEST_F(SectionContourDialogTest, OkBuildsTheViewsContourLayerFromTheRowsAndRemembersTheInputs)
{
    auto d = OpenCreate(res);
    d->m_smoothing->setCurrentIndex(1);
    d->m_colorScheme->setCurrentIndex(0);
    d->m_transform->setCurrentIndex(0);
    d->m_grades->setText("3");
    d->m_nLabelDecimal = 1;
    // Rows in their own order: neither sorted nor checked.
    SetRows(*d, {{"6", "255", "1", "0.3"}, {"2", "65280", "0", "0.1"}, {"4", "16711680", "1", "0.2"}});
    // OK reads the rows, builds the layer in the grid's view and writes the settings, all before
    // it returns, so the checks below need no waiting.
    d->OnBnClickedOk();
    ASSERT_EQ(d->result(), QDialog::Accepted);
    CSectionContour* layer = ContoursIn(s.a1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(d->BuiltLayer(), layer);
    EXPECT_EQ(layer->GridName, "Res");
    // The levels keep the order 6, 2, 4, and the colours, label flags and widths below must stay
    // in step with them.
    EXPECT_EQ(layer->Levels, (std::vector<double>{6, 2, 4}));
    EXPECT_EQ(layer->LevelColors, (std::vector<std::int32_t>{255, 65280, 16711680}));
    EXPECT_EQ(layer->LevelLabels, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(layer->LevelWidths, (std::vector<double>{0.3, 0.1, 0.2}));
    EXPECT_EQ(layer->Smoothing, 1);
    EXPECT_EQ(layer->ColorScheme, 0);
    EXPECT_EQ(layer->ColorTransform, 0);
    EXPECT_EQ(layer->GradeCount, 3);
    EXPECT_EQ(layer->LabelDecimal, 1);
    EXPECT_EQ(layer->ColorTemplate, dir.path() + "/three.tbl");
    EXPECT_GT(layer->GetCurveCount(), 0);
    // First in its view, one undo step that takes it away again.
    EXPECT_EQ(zr::test::LayerNames(*s.page, s.a1).front(), "Section Contours");
    EXPECT_EQ(HistoryCount(), 1);
    EXPECT_TRUE(s.doc->IsModified());

    // The settings are read back from the file through a new object, which shows that they were
    // saved and not just held by the dialog.
    const zr::ZrIniFile ini(s.page->GetIniFilePath());
    const QString sec = "Sec_Contour";
    // The grid is remembered by its position in the list, not by its name, so a stored position
    // can be out of range when the page has changed.
    EXPECT_EQ(ini.GetString(sec, "GridGroup"), QString::number(d->m_gridList->currentIndex()));
    EXPECT_EQ(ini.GetString(sec, "Smooth"), "1");
    EXPECT_EQ(ini.GetString(sec, "ColorMode"), "0");
    EXPECT_EQ(ini.GetString(sec, "ColorName"), "three.tbl");
    EXPECT_EQ(ini.GetString(sec, "LevelCount"), "3");
    EXPECT_EQ(ini.GetString(sec, "LabelSize"), "1.000000");
    EXPECT_EQ(ini.GetString(sec, "LabelDecimal"), "1");
    EXPECT_EQ(ini.GetString(sec, "LevelsSize"), "3");
    // Row keys count from 0, so ItemValue2 is the third row, whose value is 4. Widths are stored
    // as typed, whereas the label size above is written with six decimals.
    EXPECT_EQ(ini.GetString(sec, "ItemValue2"), "4");
    EXPECT_EQ(ini.GetString(sec, "ItemColor1"), "65280");
    EXPECT_EQ(ini.GetString(sec, "ItemLabel0"), "1");
    EXPECT_EQ(ini.GetString(sec, "ItemWidth0"), "0.3");

    // The next dialog opens with them.
    auto again = OpenCreate();
    // Opening the dialog has already loaded the settings once. Loading them again must replace the
    // rows, so the list below still has three entries and not six.
    again->LoadSettings();
    EXPECT_EQ(again->SelectedGrid(), res);
    EXPECT_EQ(again->m_smoothing->currentIndex(), 1);
    EXPECT_EQ(again->m_levelList->m_colorMode, 0);
    EXPECT_EQ(Column(*again, CDlgSectionContourBase::kColValue), (QStringList{"6", "2", "4"}));
    EXPECT_EQ(again->m_nLabelDecimal, 1);

    s.page->GetHistory()->Undo();
    EXPECT_EQ(ContoursIn(s.a1), nullptr);
}

TEST_F(SectionContourDialogTest, ASecondGridOfTheViewRebuildsTheOneLayerWithTheFirstStateUndoable)
{
    // The second grid lies in the same view as "Res", so both builds aim at the same layer name.
    CSectionGrid* second = AddGrid(s.a1, "Res2", ConeGrid(21, 50.0, 1.0), "res2.grd");
    for (CSectionGrid* grid : {res, second}) {
        auto d = OpenCreate(grid);
        d->m_grades->setText("2");
        ASSERT_TRUE(d->OnAutogenerate());
        d->OnBnClickedOk();
        ASSERT_EQ(d->result(), QDialog::Accepted);
    }
    std::vector<CBaseGroup*> layers;
    s.page->GetViewGroups(s.a1, layers);
    int contours = 0;
    // The comparison adds 1 for each contour layer in the view, and a second build must not raise
    // the total above 1.
    for (CBaseGroup* g : layers)
        contours += g->type == zr::model::kGroupTypeSectionContour;
    EXPECT_EQ(contours, 1);
    ASSERT_NE(ContoursIn(s.a1), nullptr);
    EXPECT_EQ(ContoursIn(s.a1)->GridName, "Res2");
    EXPECT_EQ(HistoryCount(), 2);
    // Undoing the second build must bring back the contours of "Res", not remove the layer
    // altogether.
    s.page->GetHistory()->Undo();
    ASSERT_NE(ContoursIn(s.a1), nullptr);
    EXPECT_EQ(ContoursIn(s.a1)->GridName, "Res");
}

TEST_F(SectionContourDialogTest, AFailedBuildTellsAndLeavesANewOrAStyledLayerAsItWas)
{
    // The empty file name leaves this grid without a grid file, so proposing levels from its image
    // succeeds and the failure comes only from the build.
    CSectionGrid* broken = AddGrid(s.a1, "Broken", ConeGrid(5, 0.0, 1.0), QString());
    // A new layer: nothing of it remains.
    {
        auto d = OpenCreate(broken);
        d->m_grades->setText("2");
        ASSERT_TRUE(d->OnAutogenerate());
        // Cleared after the levels were proposed, so entry 0 below is the message of the build
        // itself.
        ZrUiScript::ClearRecords();
        d->OnBnClickedOk();
        EXPECT_EQ(d->result(), QDialog::Rejected);
        ASSERT_FALSE(ZrUiScript::ShownMessages().isEmpty());
        EXPECT_TRUE(ZrUiScript::ShownMessages()[0].startsWith("Failed to create contour!"));
        EXPECT_EQ(ZrUiScript::ShownCaptions()[0], "Zoral");
        EXPECT_EQ(ContoursIn(s.a1), nullptr);
        EXPECT_EQ(HistoryCount(), 0);
    }
    // An existing layer the user styled stays, object, features and all.
    auto d = OpenCreate(res);
    d->m_grades->setText("2");
    ASSERT_TRUE(d->OnAutogenerate());
    d->OnBnClickedOk();
    CSectionContour* styled = ContoursIn(s.a1);
    ASSERT_NE(styled, nullptr);
    // These changes are made directly on the layer and are not stored in the settings, so a layer
    // that was rebuilt or made anew could lose them.
    styled->visible = false;
    styled->LabelSize = 4.0;
    const int curves = styled->GetCurveCount();
    // Taken after the successful build; the failed attempts must not add a step and must not use
    // up this one.
    const int history = HistoryCount();
    for (const bool property : {false, true}) {
        SCOPED_TRACE(property ? "properties" : "creation");
        std::unique_ptr<CDlgSectionContourBase> again;
        if (property) {
            auto p = std::make_unique<CDlgSectionContourProperty>();
            p->m_pGroup = styled;
            p->m_pDoc = s.doc.get();
            p->OnInitDialog();
            again = std::move(p);
        } else {
            again = OpenCreate(broken);
        }
        // The two dialogs word their entries differently, with the layer first in one and the view
        // first in the other, so the entry is found by the part they share.
        for (int i = 0; i < again->m_gridList->count(); ++i)
            if (again->m_gridList->itemText(i).contains("Broken"))
                again->m_gridList->setCurrentIndex(i);
        ASSERT_EQ(again->SelectedGrid(), broken);
        again->m_grades->setText("2");
        ASSERT_TRUE(again->OnAutogenerate());
        again->OnBnClickedOk();
        EXPECT_EQ(again->result(), QDialog::Rejected);
        // The same object must still be there. An equal copy would leave other holders of the
        // pointer, such as the property dialog, with a dead one.
        EXPECT_EQ(ContoursIn(s.a1), styled);
        EXPECT_FALSE(styled->visible);
        EXPECT_EQ(styled->LabelSize, 4.0);
        EXPECT_EQ(styled->GridName, "Res");
        EXPECT_EQ(styled->GetCurveCount(), curves);
        EXPECT_EQ(HistoryCount(), history);
    }
}

TEST_F(SectionContourDialogTest, AStoredGridIndexBeyondTheListLeavesNoSelectionAndOkDoesNothing)
{
    zr::ZrIniFile ini(s.page->GetIniFilePath());
    // The list holds two grids, so a stored position of 5 points to nothing.
    ini.SetString("Sec_Contour", "GridGroup", "5");
    // A damaged count makes no more rows than the file holds keys.
    ini.SetString("Sec_Contour", "LevelsSize", "2000000000");
    ini.SetString("Sec_Contour", "ItemValue0", "12.5");
    // The file has to be saved before a dialog is opened, because the dialog reads it while it
    // initialises.
    ASSERT_TRUE(ini.Save());
    // A grid the caller gives wins over the stored entry.
    EXPECT_EQ(OpenCreate(cond)->SelectedGrid(), cond);
    auto d = OpenCreate();
    EXPECT_EQ(d->m_gridList->currentIndex(), -1);
    EXPECT_EQ(d->SelectedGrid(), nullptr);
    // The file holds three keys, which sets the upper limit. A loop that believed the stored count
    // would try to make two thousand million rows.
    EXPECT_LE(d->m_levelList->GetItemCount(), 3);
    EXPECT_EQ(d->m_levelList->GetItemText(0, CDlgSectionContourBase::kColValue), "12.5");
    // Without a selected grid there is no range to divide, so this stops, and OK below must end
    // just as quietly.
    EXPECT_FALSE(d->OnAutogenerate());
    d->OnBnClickedOk();
    EXPECT_NE(d->result(), QDialog::Accepted);
    EXPECT_EQ(ContoursIn(s.a1), nullptr);
}

TEST_F(SectionContourDialogTest, PropertiesOpenWithTheLayerAndApplyRebuildsItInPlace)
{
    auto create = OpenCreate(res);
    SetRows(*create, {{"3.25", "255", "1", "0.25"}, {"7", "65280", "0", "0.1"}});
    create->m_smoothing->setCurrentIndex(1);
    create->m_transform->setCurrentIndex(0);
    // 7 grades against 2 rows: the number of grades is a setting of its own and must not be worked
    // out from the list.
    create->m_grades->setText("7");
    create->m_nLabelType = 2;
    create->OnBnClickedOk();
    CSectionContour* layer = ContoursIn(s.a1);
    ASSERT_NE(layer, nullptr);
    layer->GridName = "RES"; // the grid is found without regard to case

    CDlgSectionContourProperty d;
    d.m_pGroup = layer;
    d.m_pDoc = s.doc.get();
    d.OnInitDialog();
    // The test sets only the layer and the document; the dialog has to find the page from the
    // layer.
    EXPECT_EQ(d.m_pSecMap, s.page);
    EXPECT_EQ(d.SelectedGrid(), res);
    EXPECT_EQ(d.m_gridList->currentText(), "A1-Res");
    EXPECT_EQ(d.m_ok->text(), "Apply");
    EXPECT_EQ(d.m_smoothing->currentIndex(), 1);
    EXPECT_EQ(d.m_transform->currentIndex(), 0);
    EXPECT_EQ(d.m_grades->text(), "7");
    EXPECT_EQ(d.m_template->text(), "three.tbl");
    // The stored template path comes apart into a folder with its closing slash and the bare file
    // name shown in the edit.
    EXPECT_EQ(d.m_strTblDir, dir.path() + "/");
    EXPECT_EQ(d.m_nLabelType, 2);
    EXPECT_EQ(Column(d, CDlgSectionContourBase::kColValue), (QStringList{"3.25", "7"}));
    EXPECT_EQ(Column(d, CDlgSectionContourBase::kColColor), (QStringList{"255", "65280"}));
    EXPECT_EQ(Column(d, CDlgSectionContourBase::kColLabel), (QStringList{"1", "0"}));
    EXPECT_EQ(Column(d, CDlgSectionContourBase::kColWidth), (QStringList{"0.25", "0.1"}));

    const QString iniBefore = zr::ZrIniFile(s.page->GetIniFilePath()).GetString("Sec_Contour", "ItemValue0");
    const int history = HistoryCount();
    // Hidden after the dialog was opened, so Apply has to keep the layer's state of this moment
    // and not one noted at opening.
    layer->visible = false;
    d.OnBnClickedOk();
    ASSERT_EQ(d.result(), QDialog::Accepted);
    // Looked up again because the rebuild may put another object in place of `layer`; the dialog's
    // own pointer has to follow it.
    CSectionContour* rebuilt = ContoursIn(s.a1);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(d.m_pGroup, rebuilt);
    EXPECT_EQ(rebuilt->Levels, (std::vector<double>{3.25, 7}));
    // The rebuild stores the name as the grid spells it, replacing the "RES" set above.
    EXPECT_EQ(rebuilt->GridName, "Res");
    EXPECT_EQ(rebuilt->LabelType, 2);
    EXPECT_FALSE(rebuilt->visible);
    EXPECT_EQ(HistoryCount(), history + 1);
    // The property dialog writes no settings.
    EXPECT_EQ(zr::ZrIniFile(s.page->GetIniFilePath()).GetString("Sec_Contour", "ItemValue0"), iniBefore);
}

} // namespace
