// "Custom Contours": the levels "Automatic" proposes (their boundaries equal
// a full sort's, their rows, colours and count), the refusals that leave the
// list as it was, the layer OK builds from the rows and where it goes on the
// page, and the inputs remembered only after a successful build.
#include "app/controls/CContourLevelListCtrl.h"
#include "map/dialogs/contour/CDlgContourCustom.h"
#include "map/dialogs/contour/CDlgContourLabelSet.h"
#include "map/dialogs/contour/ContourAutoLevels.h"
#include "map/dialogs/contour/ContourLayerPlacement.h"
#include "map/items/CContour.h"
#include "map/items/GridMatrix.h"
#include "map/items/MapItemTypes.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CMapDoc.h"
#include "platform/ini/ZrIni.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

using zr::items::CContour;
using zr::items::GridMatrix;

namespace {

// Marks a node without a value. Grids made by the helper below use it unless a test passes its own
// null value.
constexpr double kCustomNull = 1.70141e38;

// Makes a grid with its origin at 0, 0 and cells of 1 from values given row by row; there must be
// columns times rows of them. EXPECT is used because the function returns a value, which rules out
// a fatal assertion.
GridMatrix CustomGrid(int columns, int rows, std::vector<double> values, double nullValue = kCustomNull)
{
    GridMatrix g;
    EXPECT_TRUE(g.Assign(columns, rows, 0.0, 0.0, 1.0, 1.0, nullValue, std::move(values)));
    return g;
}

// What sorting every valid value gives.
std::vector<double> CustomSortedQuantiles(const GridMatrix& grid, int count)
{
    // IsValidValue alone decides what is collected, not the grid's extremes. A value very close to
    // the null value therefore counts, as one case below needs.
    std::vector<double> valid;
    for (int r = 0; r < grid.Rows(); ++r)
        for (double v : grid.Row(r))
            if (grid.IsValidValue(v))
                valid.push_back(v);
    std::vector<double> levels;
    zr::items::MakeQuantileLevels(valid, count, levels);
    return levels;
}

// A cone of height 9.5 (floored at 1) over a 21 x 21 grid of cell 1.
void CustomWriteCone(const QString& path)
{
    // The header announces a range of 0 to 10, but the nodes hold 1 to 9.5. The dialog tests
    // expect levels over 1 to 9.5, so the range must come from the nodes and not from this line.
    QByteArray text = "DSAA\n21 21\n0 20\n0 20\n0 10\n";
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c)
            text += QByteArray::number(std::max(1.0, 9.5 - std::hypot(c - 10.0, r - 10.0)), 'g', 12)
                    + (c == 20 ? "\n" : " ");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Replaces whatever the file held before, which one test uses to spoil a grid already built from.
// The file is closed on return, so the next reader sees all the bytes.
void CustomWriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Joins the messages shown so far into one line, to be printed when a check fails.
QString CustomMessages()
{
    return zr::ZrUiScript::ShownMessages().join(QLatin1Char('|'));
}

} // namespace

// Compares the boundaries with those from a plain sort of the valid values, exactly and without a
// tolerance. The cases vary size, share of nulls, repeated values and number of grades, including
// more grades than there are nodes.
TEST(CustomContourLevels, QuantileBoundariesEqualAFullSortOnRandomGridsWithNulls)
{
    struct Case {
        int columns, rows;
        double nullShare; // of the nodes
        int distinct;     // 0: continuous values, else that many values
        int count;        // grades
    };
    const Case cases[] = {
        {100, 80, 0.3, 0, 20},   {100, 80, 0.3, 0, 1},    {100, 80, 0.0, 0, 2},
        {64, 64, 0.5, 7, 20},    {64, 64, 0.1, 1, 20},    {300, 200, 0.2, 0, 257},
        {5, 4, 0.6, 0, 20},      {1, 1, 0.0, 0, 20},      {200, 150, 0.9, 3, 1000},
        {120, 100, 0.05, 5000, 50},
        // Large enough to be cut into parts counted on several threads.
        {1200, 1000, 0.25, 0, 20}, {900, 700, 0.4, 11, 100},
    };
    // A fixed seed makes the same grids on every run, so a failing case can be repeated.
    std::mt19937_64 random(38);
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.columns << "x" << k.rows << " nulls " << k.nullShare << " distinct "
                                        << k.distinct << " grades " << k.count);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        std::vector<double> values(size_t(k.columns) * size_t(k.rows));
        for (double& v : values) {
            // The draw is at least 0 and below 1, so a share of 0.0 never produces a null.
            if (unit(random) < k.nullShare) {
                v = kCustomNull;
                continue;
            }
            // With 7 distinct values the floor gives 0 to 6, hence -7, -3.75 and so on up to 12.5;
            // with 1 the grid is constant at -7. A continuous field runs from -50 towards 9950,
            // and a draw of 0.5 gives 1200.
            const double u = unit(random);
            // A skewed field: most values low, a long tail of high ones.
            v = k.distinct ? std::floor(u * k.distinct) * 3.25 - 7.0 : -50.0 + 1e4 * u * u * u;
        }
        const GridMatrix grid = CustomGrid(k.columns, k.rows, values);
        const std::vector<double> sorted = CustomSortedQuantiles(grid, k.count);
        EXPECT_EQ(zr::contour::EqualizedBoundaries(grid, k.count), sorted);
    }

    // Values the extremes leave out (within 1e-7 of the null value, yet not
    // it) are valid nodes all the same, below the smallest extreme here.
    const GridMatrix nearNull = CustomGrid(3, 2, {-9999.0, -9999.00000005, 5.0, 1.0, 3.0, 2.0}, -9999.0);
    EXPECT_EQ(zr::contour::EqualizedBoundaries(nearNull, 2), CustomSortedQuantiles(nearNull, 2));
    // The first boundary is the smallest valid value, so a difference of only 5e-8 from the null
    // value has to survive.
    EXPECT_EQ(zr::contour::EqualizedBoundaries(nearNull, 2).front(), -9999.00000005);

    // Ranks read directly, a rank asked twice included; out of range: none.
    const GridMatrix small = CustomGrid(3, 2, {4.0, kCustomNull, -1.0, 4.0, 2.5, 9.0});
    // The valid values in order are -1, 2.5, 4, 4 and 9, with ranks counted from 0. The repeated 4
    // takes two ranks, which puts 9 at rank 4.
    EXPECT_EQ(zr::contour::ValuesAtRanks(small, {0, 1, 1, 4}), (std::vector<double>{-1.0, 2.5, 2.5, 9.0}));
    // Five valid nodes end at rank 4. One rank beyond that empties the whole answer, even though
    // rank 0 could be given.
    EXPECT_TRUE(zr::contour::ValuesAtRanks(small, {0, 5}).empty());
    EXPECT_EQ(zr::contour::ValidNodeCount(small), 5);

    // A grid without a valid node gives no boundary either way.
    const GridMatrix empty = CustomGrid(2, 2, {kCustomNull, kCustomNull, kCustomNull, kCustomNull});
    EXPECT_TRUE(zr::contour::EqualizedBoundaries(empty, 5).empty());
    EXPECT_TRUE(zr::contour::LinearBoundaries(empty, 5).empty());
}

// Feeds boundaries from either method into ProposeLevels, which turns each pair of neighbouring
// boundaries into a row at their middle. The rule is the same for linear and equalised classes.
TEST(CustomContourLevels, ProposedRowsSitInTheMiddleOfEachClass)
{
    // Colours are indexed by row below, so there must be at least as many as the longest expected
    // list, which has three rows.
    const std::vector<zr::items::ColorRef> colours = {255, 65280, 16711680};
    struct Case {
        const char* what;
        std::vector<double> grid;
        bool linear;
        int count;
        bool templateColors;
        std::vector<const char*> values;
    };
    // Worked through: a range of 2 to 7 has its middle at 4.5. The constant 7 is widened to 6.5 to
    // 7.5, and its halves have their middles at 6.75 and 7.25. The skewed grid splits at 2, giving
    // (0 + 2) / 2 = 1 and (2 + 100) / 2 = 51. With three valid nodes for 20 grades only three rows
    // remain, the last one on the top value 5.
    const Case cases[] = {
        {"one linear grade: the middle of the range", {2.0, 7.0, 4.0, 5.0}, true, 1, true, {"4.5"}},
        {"a constant grid spreads over one unit", {7.0, 7.0, 7.0, 7.0}, true, 2, true, {"6.75", "7.25"}},
        {"two decimals, trailing zeros cut", {0.0, 25.0, 200.0, 100.0}, true, 2, false, {"50", "150"}},
        {"fewer valid nodes than grades: fewer rows", {1.0, kCustomNull, 3.0, 5.0}, false, 20, true,
         {"2", "4", "5"}},
        {"quantiles of a skewed grid", {0.0, 1.0, 2.0, 100.0}, false, 2, false, {"1", "51"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const GridMatrix grid = CustomGrid(2, 2, k.grid);
        const std::vector<double> bounds = k.linear ? zr::contour::LinearBoundaries(grid, k.count)
                                                    : zr::contour::EqualizedBoundaries(grid, k.count);
        const auto rows = zr::contour::ProposeLevels(bounds, colours, k.templateColors);
        ASSERT_EQ(rows.size(), k.values.size());
        for (size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].value, QString::fromLatin1(k.values[i])) << i;
            EXPECT_EQ(rows[i].label, QStringLiteral("0"));
            EXPECT_EQ(rows[i].width, QStringLiteral("0.15"));
            // Without template colours each row gets the same fixed colour, whatever the list of
            // colours holds.
            const QString colour = k.templateColors ? QString::number(colours[i]) : QStringLiteral("1315860");
            EXPECT_EQ(rows[i].fillColor, colour) << i;
            EXPECT_EQ(rows[i].lineColor, colour) << i;
        }
    }
}

namespace {

// Each test starts with a cone grid and a colour template on disk, an empty page and no settings
// file yet. Because the document, the folder and the settings path belong to the fixture, several
// dialogs opened in one test see what the earlier ones left on the page and in the settings.
class CustomContourDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        zr::items::RegisterMapItemGroupTypes();
        zr::ZrUiScript::SetScripted(true);
        grid = dir.File(QStringLiteral("mag.grd"));
        CustomWriteCone(grid);
        // One heading line, then red, green and blue per row from the lowest level to the highest:
        // blue, green, yellow, red.
        CustomWriteFile(dir.File(QStringLiteral("ramp.tbl")), "red green blue\n0 0 255\n0 255 0\n255 255 0\n255 0 0\n");
        ini = dir.File(QStringLiteral("MapSettings.ini"));
        doc.SetBasemap(std::make_unique<zr::model::ZrBasemap>());
        doc.SetModifiedFlag(false);
    }
    void TearDown() override
    {
        // Runners may capture locals of the test by reference, so none may remain after the test
        // body has ended.
        zr::ZrOpenDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        zr::model::CBaseGroup::WaitForClearing();
    }

    zr::model::ZrBasemap& page() { return *doc.GetBasemap(); }
    zr::model::ZrHtyStack& history() { return *page().GetHistory(); }
    // Makes a new dialog that is never shown; the tests call its handlers directly. Initialize
    // comes last because it works from the document, grids, template and settings file set before
    // it. With remember false no settings file is given, so nothing is restored or stored.
    std::unique_ptr<CDlgContourCustom> dialog(bool remember = true)
    {
        auto dlg = std::make_unique<CDlgContourCustom>();
        dlg->SetMapDocument(&doc);
        dlg->SetOpenGrids({grid}, 0);
        dlg->SetTemplateFolder(dir.Path(), QStringLiteral("ramp.tbl"));
        if (remember)
            dlg->SetSettingsFile(ini, dir.Path());
        dlg->Initialize();
        return dlg;
    }
    // Null when the page has no group of that name and also when the group is not a contour layer.
    CContour* layer(const QString& name) const
    {
        return dynamic_cast<CContour*>(doc.GetBasemap()->FindGroup(name));
    }
    // Reads one column from top to bottom. Column 0 is the row number, 1 the value, 2 the label
    // mark, 3 and 4 the two colours and 5 the line width.
    static QStringList column(const CDlgContourCustom& dlg, int c)
    {
        QStringList out;
        for (int r = 0; r < dlg.LevelList()->GetItemCount(); ++r)
            out << dlg.LevelList()->GetItemText(r, c);
        return out;
    }

    zrtest::ScratchDir dir;
    QString grid;
    QString ini;
    zr::CMapDoc doc;
};

} // namespace

TEST_F(CustomContourDialog, OpensOnTheActiveGridWithTheDefaults)
{
    auto dlg = dialog();
    EXPECT_EQ(dlg->GridCombo()->currentText(), QStringLiteral("mag.grd"));
    // Compared as directories and not as texts, so a different way of writing the same path does
    // not fail the test.
    EXPECT_EQ(QDir(dlg->GridFolder()), QDir(dir.Path()));
    EXPECT_EQ(dlg->SmoothingList()->currentIndex(), 0);
    EXPECT_EQ(dlg->ColorModeList()->currentText(), QStringLiteral("Color Template"));
    EXPECT_EQ(dlg->TemplateEdit()->text(), QStringLiteral("ramp.tbl"));
    EXPECT_EQ(dlg->TransformList()->currentText(), QStringLiteral("Histogram Equalization"));
    EXPECT_EQ(dlg->GradesEdit()->text(), QStringLiteral("20"));
    EXPECT_EQ(dlg->FillList()->currentText(), QStringLiteral("Don't Fill"));
    // No settings file exists yet, so there are no remembered rows to put into the list.
    EXPECT_EQ(dlg->LevelList()->GetItemCount(), 0);
    EXPECT_EQ(dlg->LevelList()->GetColumnCount(), 6);
    const int kinds[] = {0, 1, 3, 2, 2, 1};
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(dlg->LevelList()->ColumnKind(c), kinds[c]) << c;

    // The list's colour mode follows "Color Property".
    EXPECT_EQ(dlg->LevelList()->m_colorMode, 1);
    // Changing the selection is enough: the list is expected to follow without any further call.
    dlg->ColorModeList()->setCurrentIndex(0);
    EXPECT_EQ(dlg->LevelList()->m_colorMode, 0);

    // A name with or without ".grd" names one file; an upper-case suffix stays.
    EXPECT_EQ(dlg->GridPathFor(QStringLiteral("mag")), grid);
    EXPECT_EQ(dlg->GridPathFor(QStringLiteral("mag.grd")), grid);
    EXPECT_EQ(dlg->GridPathFor(QStringLiteral("MAG.GRD")), dir.File(QStringLiteral("MAG.GRD")));
}

TEST_F(CustomContourDialog, AutomaticProposesOneRowPerClass)
{
    auto dlg = dialog();
    // Histogram equalisation over the 441 nodes: 20 rows coloured from the
    // template stretched to 20 colours, lowest first.
    ASSERT_TRUE(dlg->OnAutomatic()) << CustomMessages().toStdString();
    ASSERT_EQ(dlg->LevelList()->GetItemCount(), 20);
    EXPECT_EQ(column(*dlg, 0).front(), QStringLiteral("1"));
    EXPECT_EQ(column(*dlg, 0).back(), QStringLiteral("20"));
    EXPECT_EQ(column(*dlg, 3).front(), QStringLiteral("16711680")); // blue
    EXPECT_EQ(column(*dlg, 3).back(), QStringLiteral("255"));       // red
    // Both colours of a row start out equal; they differ only after someone edits the list.
    EXPECT_EQ(column(*dlg, 3), column(*dlg, 4));
    EXPECT_EQ(column(*dlg, 2), QStringList(20, QStringLiteral("0")));
    EXPECT_EQ(column(*dlg, 5), QStringList(20, QStringLiteral("0.15")));
    const QStringList values = column(*dlg, 1);
    // Equal neighbours are allowed. Only nodes closer than 8.5 to the peak rise above the floor,
    // roughly 227 of the 441, so several of the lowest classes consist wholly of the value 1.
    for (int i = 1; i < values.size(); ++i)
        EXPECT_LE(values[i - 1].toDouble(), values[i].toDouble()) << i;

    // One linear grade in one colour: the middle of 1 .. 9.5, colour 1315860.
    dlg->TransformList()->setCurrentIndex(0);
    dlg->ColorModeList()->setCurrentIndex(0);
    dlg->GradesEdit()->setText(QStringLiteral("1"));
    ASSERT_TRUE(dlg->OnAutomatic());
    // The new proposal replaces the 20 rows and is not appended to them.
    ASSERT_EQ(dlg->LevelList()->GetItemCount(), 1);
    EXPECT_EQ(column(*dlg, 1), QStringList{QStringLiteral("5.25")});
    EXPECT_EQ(column(*dlg, 3), QStringList{QStringLiteral("1315860")});
    EXPECT_EQ(column(*dlg, 4), QStringList{QStringLiteral("1315860")});
}

// Every case first fills the list with 20 valid rows and then spoils one input. The rows still
// being there afterwards shows that the checks are finished before the list is cleared.
TEST_F(CustomContourDialog, AutomaticRefusalsLeaveTheListAsItWas)
{
    // Only the heading line, so the file exists and can be read but yields no colour.
    CustomWriteFile(dir.File(QStringLiteral("empty.tbl")), "red green blue\n");
    struct Case {
        const char* what;
        const char* gridText;
        const char* templateText;
        int colorMode;
        const char* grades;
        const char* message; // the start of the last message
    };
    // The third case is refused although a single colour needs nothing from the template: its
    // existence is checked in either colour mode.
    const Case cases[] = {
        {"missing grid", "nothere", "ramp.tbl", 1, "20", "Grid file does not exist!\n"},
        {"missing template", "mag", "nothere", 1, "20", "Color template file does not exist!\n"},
        {"missing template in one colour", "mag", "nothere", 0, "20", "Color template file does not exist!\n"},
        {"template without a colour", "mag", "empty", 1, "20", "The color template holds no color!\n"},
        {"grades not a whole number", "mag", "ramp.tbl", 1, "2.5", ""},
        {"no grades", "mag", "ramp.tbl", 1, "0", ""},
        {"beyond any list", "mag", "ramp.tbl", 1, "1000001", "\"Number of Grades\" must be"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // No case reaches OK, so no settings are stored and each new dialog opens with the
        // defaults again.
        auto dlg = dialog();
        ASSERT_TRUE(dlg->OnAutomatic());
        ASSERT_EQ(dlg->LevelList()->GetItemCount(), 20);
        // The successful run above is over; from here on, messages belong to the refusal.
        zr::ZrUiScript::ClearRecords();
        dlg->GridCombo()->setCurrentText(QString::fromLatin1(k.gridText));
        dlg->TemplateEdit()->setText(QString::fromLatin1(k.templateText));
        dlg->ColorModeList()->setCurrentIndex(k.colorMode);
        dlg->GradesEdit()->setText(QString::fromLatin1(k.grades));
        EXPECT_FALSE(dlg->OnAutomatic());
        EXPECT_EQ(dlg->LevelList()->GetItemCount(), 20);
        ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().startsWith(QString::fromUtf8(k.message)))
            << CustomMessages().toStdString();
    }
}

// The limit of 10,000 is asked about in two places, when the rows are proposed and again when the
// layer is built. Each question takes one queued answer, and No must leave everything as it was.
TEST_F(CustomContourDialog, ManyGradesAndManyLevelsAreAskedAboutFirst)
{
    auto dlg = dialog();
    dlg->GradesEdit()->setText(QStringLiteral("10001"));
    dlg->TransformList()->setCurrentIndex(0);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(dlg->OnAutomatic());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(dlg->LevelList()->GetItemCount(), 0);

    // 10,000 grades go on without a question.
    zr::ZrUiScript::ClearRecords();
    dlg->GradesEdit()->setText(QStringLiteral("10000"));
    ASSERT_TRUE(dlg->OnAutomatic());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << CustomMessages().toStdString();
    // Linear classes do not depend on the number of nodes, so 10,000 grades give 10,000 rows even
    // on this small grid.
    EXPECT_EQ(dlg->LevelList()->GetItemCount(), 10000);

    // Yes: as many rows as the grid has classes (441 nodes).
    dlg->GradesEdit()->setText(QStringLiteral("10001"));
    dlg->TransformList()->setCurrentIndex(1);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(dlg->OnAutomatic());
    // Equalised classes cannot outnumber the valid nodes, and 21 x 21 makes 441.
    EXPECT_EQ(dlg->LevelList()->GetItemCount(), 441);

    // The build asks again above 10,000 levels; No leaves the page alone.
    dlg->GradesEdit()->setText(QStringLiteral("10001"));
    dlg->TransformList()->setCurrentIndex(0);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_TRUE(dlg->OnAutomatic());
    ASSERT_EQ(dlg->LevelList()->GetItemCount(), 10001);
    zr::ZrUiScript::ClearRecords();
    // Only the question from the build is left to answer here; the Yes queued before was used up
    // by OnAutomatic.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    // Neither the page, the history nor the settings file was touched, so the question comes
    // before all three.
    EXPECT_EQ(page().GetGroupCount(), 0);
    EXPECT_EQ(history().GetCount(), 0);
    EXPECT_FALSE(QFile::exists(ini));
}

// Edits single cells of a proposed list, builds, and finds the edits in the layer's parallel level
// arrays. A second dialog then restores the same rows from the settings, drops one and rebuilds
// the same layer object.
TEST_F(CustomContourDialog, OkBuildsTheListedLevelsAndRebuildsThemInPlace)
{
    auto dlg = dialog();
    dlg->TransformList()->setCurrentIndex(0);
    // Each class spans (9.5 - 1) / 4 = 2.125. The middles are 2.0625, 4.1875, 6.3125 and 8.4375,
    // which the list rounds to two decimals, and the build takes the rounded texts.
    dlg->GradesEdit()->setText(QStringLiteral("4"));
    ASSERT_TRUE(dlg->OnAutomatic());
    dlg->LevelList()->SetItemText(1, 2, QStringLiteral("1"));  // label the second level
    dlg->LevelList()->SetItemText(2, 5, QStringLiteral("0.4")); // a wider third line
    dlg->FillList()->setCurrentIndex(0);                        // filled, still "Contour_"
    // Typed without the suffix, yet the layer gets the same name and the full path of the grid.
    dlg->GridCombo()->setCurrentText(QStringLiteral("mag"));
    ASSERT_TRUE(dlg->OnOK()) << CustomMessages().toStdString();

    CContour* built = layer(QStringLiteral("Contour_mag"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(page().GetGroupCount(), 1);
    EXPECT_EQ(built->LevelMethod, zr::contour::kCustomLevels);
    // Index 0 of the fill list means filled.
    EXPECT_TRUE(built->Polygon);
    EXPECT_EQ(QDir::cleanPath(built->GridName), QDir::cleanPath(grid));
    // Linear over 1 .. 9.5 in four classes: the middles of each, as the
    // list shows them ("%0.2f") and the build reads them.
    EXPECT_EQ(built->LevelValues, (std::vector<double>{2.06, 4.19, 6.31, 8.44}));
    // Rows count from 0, so the edits made in rows 1 and 2 must turn up at the second label and
    // the third width, with their neighbours unchanged.
    EXPECT_EQ(built->LevelLabels, (std::vector<bool>{false, true, false, false}));
    EXPECT_EQ(built->LevelLineWidths, (std::vector<double>{0.15, 0.15, 0.4, 0.15}));
    // The list has no column for the line style, so every level gets the same -1.
    EXPECT_EQ(built->LevelLineStyles, (std::vector<std::int32_t>(4, -1)));
    EXPECT_EQ(built->LevelFillColors, built->LevelLineColors);
    EXPECT_EQ(built->LevelFillColors.front(), 0xFF0000);
    EXPECT_GT(built->GetCurveCount(), 0);
    EXPECT_GT(built->GetPolygonCount(), 0);
    EXPECT_EQ(history().GetCount(), 1);
    // The single undo step is the adding of the whole layer, not one step per level or curve.
    EXPECT_EQ(history().GetRecord(0)->action, zr::model::kHtyAddGroup);
    EXPECT_TRUE(doc.IsModified());

    // A second run on the same grid: the remembered rows come back, and the
    // layer of that name is rebuilt in place without an undo record.
    auto again = dialog();
    ASSERT_EQ(again->LevelList()->GetItemCount(), 4);
    EXPECT_EQ(column(*again, 2), (QStringList{"0", "1", "0", "0"}));
    // Removing the last row makes the rebuild visible: four levels become three.
    again->LevelList()->DeleteItem(3);
    ASSERT_TRUE(again->OnOK()) << CustomMessages().toStdString();
    // The same object as before. Because the layer is refilled and not replaced, pointers to it
    // stay valid.
    EXPECT_EQ(layer(QStringLiteral("Contour_mag")), built);
    EXPECT_EQ(page().GetGroupCount(), 1);
    EXPECT_EQ(history().GetCount(), 1);
    EXPECT_EQ(built->LevelValues.size(), 3u);
}

// Builds a layer with a fixed interval first, then runs the custom dialog on the same grid. Both
// use the same layer name, so the second build must take over the existing layer and change how
// its levels are chosen.
TEST_F(CustomContourDialog, AStandardLayerOfTheNameBecomesACustomOne)
{
    zr::contour::ContourLayerSettings standard;
    standard.gridPath = grid;
    standard.interval = 2.0;
    ASSERT_EQ(zr::contour::PlaceContourLayer(&doc, page(), standard, nullptr), zr::contour::ContourPlacement::Built);
    CContour* before = layer(QStringLiteral("Contour_mag"));
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(before->LevelMethod, 0);
    // The record from adding the standard layer. The count must still be one after the custom
    // build, since a rebuild in place adds none.
    ASSERT_EQ(history().GetCount(), 1);

    auto dlg = dialog(false);
    dlg->GradesEdit()->setText(QStringLiteral("3"));
    ASSERT_TRUE(dlg->OnAutomatic());
    ASSERT_TRUE(dlg->OnOK()) << CustomMessages().toStdString();
    EXPECT_EQ(layer(QStringLiteral("Contour_mag")), before);
    EXPECT_EQ(page().GetGroupCount(), 1);
    EXPECT_EQ(history().GetCount(), 1);
    EXPECT_EQ(before->LevelMethod, zr::contour::kCustomLevels);
    EXPECT_EQ(before->LevelValues.size(), 3u);
    // Collects the levels that were really drawn, so that a curve left over from the standard
    // build at 2, 4, 6 or 8 would stand out.
    std::set<double> traced;
    for (int i = 0; i < before->GetCurveCount(); ++i)
        traced.insert(before->GetCurve(i)->value);
    ASSERT_FALSE(traced.empty());
    // Each drawn value must equal one of the layer's levels exactly. The reverse is not asked for,
    // as a level may have no curve.
    for (double v : traced)
        EXPECT_NE(std::find(before->LevelValues.begin(), before->LevelValues.end(), v), before->LevelValues.end())
            << v;
    // Nothing remembered without a settings file.
    EXPECT_FALSE(QFile::exists(ini));
}

// Takes a snapshot after a good build, spoils the grid file and changes two inputs. The failed
// build must then leave the layer, the history, the modified flag and the settings file as they
// were.
TEST_F(CustomContourDialog, AFailedBuildKeepsTheLayerTheHistoryAndTheStoredInputs)
{
    auto dlg = dialog();
    dlg->GradesEdit()->setText(QStringLiteral("5"));
    ASSERT_TRUE(dlg->OnAutomatic());
    ASSERT_TRUE(dlg->OnOK());
    CContour* built = layer(QStringLiteral("Contour_mag"));
    ASSERT_NE(built, nullptr);
    const int curves = built->GetCurveCount();
    // Gives an empty array if the file cannot be opened; the fatal check after it then stops the
    // test.
    const QByteArray stored = [&] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_TRUE(stored.contains("LevelsSize=5"));
    doc.SetModifiedFlag(false);
    zr::ZrUiScript::ClearRecords();

    // The file still exists under the same name, so the check for a missing grid passes and the
    // failure comes only when its contents are read.
    CustomWriteFile(grid, "not a grid at all");
    // Two inputs that differ from the stored ones. If they were saved or applied before the build
    // succeeded, the comparison of the file or of SmoothType would show it.
    dlg->GradesEdit()->setText(QStringLiteral("7"));
    dlg->SmoothingList()->setCurrentIndex(2);
    EXPECT_FALSE(dlg->OnOK());
    ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().back(), QStringLiteral("Failed to create contour!"));
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions().back(), QStringLiteral("Zoral"));
    EXPECT_EQ(layer(QStringLiteral("Contour_mag")), built);
    EXPECT_EQ(built->GetCurveCount(), curves);
    EXPECT_EQ(built->SmoothType, 0);
    EXPECT_EQ(history().GetCount(), 1);
    EXPECT_FALSE(doc.IsModified());
    QFile f(ini);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), stored);
}

// The label dialog changes only the style held by the custom dialog. That style reaches the layer
// and the settings file with the custom dialog's own OK, and a third step reads it back in a new
// dialog.
TEST_F(CustomContourDialog, LabelSettingsAreTakenOnOkAndComeBackAtTheNextOpening)
{
    auto dlg = dialog();
    const CDlgContourLabelSet::LabelStyle before = dlg->LabelStyle();
    int opened = 0;
    bool acceptIt = false;
    QString font;
    // One runner serves both openings: it makes the same changes each time and looks at acceptIt,
    // captured by reference, to choose between Cancel and OK.
    zr::ZrOpenDialog::SetRunner([&](QDialog& d) {
        auto* labels = qobject_cast<CDlgContourLabelSet*>(&d);
        ASSERT_NE(labels, nullptr);
        ++opened;
        ASSERT_GT(labels->FontList()->count(), 0);
        labels->FontList()->setCurrentIndex(0);
        // Which face comes first depends on the machine, so its name is kept for the later
        // comparisons.
        font = labels->FontList()->currentText();
        labels->SizeEdit()->setText(QStringLiteral("2.5"));
        labels->DecimalsEdit()->setText(QStringLiteral("3"));
        labels->BoldList()->setCurrentIndex(1);
        labels->DirectionList()->setCurrentIndex(3);
        if (acceptIt)
            labels->accept();
        else
            labels->reject();
    });
    dlg->OnLabelSettings();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(dlg->LabelStyle().size, before.size); // Cancel takes nothing
    EXPECT_EQ(dlg->LabelStyle().decimals, before.decimals);
    acceptIt = true;
    dlg->OnLabelSettings();
    EXPECT_EQ(dlg->LabelStyle().size, 2.5);
    EXPECT_EQ(dlg->LabelStyle().font, font);
    EXPECT_EQ(dlg->LabelStyle().decimals, 3);
    EXPECT_TRUE(dlg->LabelStyle().bold);
    EXPECT_EQ(dlg->LabelStyle().direction, 3);

    dlg->GradesEdit()->setText(QStringLiteral("3"));
    ASSERT_TRUE(dlg->OnAutomatic());
    // Marks one level for labelling before the build.
    dlg->LevelList()->SetItemText(0, 2, QStringLiteral("1"));
    ASSERT_TRUE(dlg->OnOK()) << CustomMessages().toStdString();
    const CContour* built = layer(QStringLiteral("Contour_mag"));
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->LabelSize, 2.5);
    EXPECT_EQ(built->LabelDecimal, 3);
    EXPECT_TRUE(built->LabelBold);
    EXPECT_EQ(built->LabelType, 3);

    auto again = dialog();
    EXPECT_EQ(again->LabelStyle().size, 2.5);
    EXPECT_EQ(again->LabelStyle().font, font);
    EXPECT_EQ(again->LabelStyle().decimals, 3);
    EXPECT_TRUE(again->LabelStyle().bold);
    EXPECT_EQ(again->LabelStyle().direction, 3);
    // The number of grades shows that the other inputs were stored together with the label style.
    EXPECT_EQ(again->GradesEdit()->text(), QStringLiteral("3"));
}

// Writes the settings by hand in place of building first, which allows states a build would not
// leave behind: a row without a width, a choice that does not exist and an absurd row count.
TEST_F(CustomContourDialog, StoredRowsComeBackAsStoredAndADamagedCountIsIgnored)
{
    zr::ZrIniFile file;
    const QString section = QStringLiteral("ContourCustom");
    file.SetString(section, QStringLiteral("LevelsSize"), QStringLiteral("3"));
    // Rows are stored under keys ending in the row index, counted from 0, and LevelsSize tells how
    // many to read.
    for (int r = 0; r < 3; ++r) {
        file.SetString(section, QStringLiteral("ItemValue%1").arg(r), QString::number(r * 10));
        file.SetString(section, QStringLiteral("ItemLabel%1").arg(r), QStringLiteral("1"));
        file.SetString(section, QStringLiteral("ItemPolyColor%1").arg(r), QStringLiteral("255"));
        file.SetString(section, QStringLiteral("ItemColor%1").arg(r), QStringLiteral("65280"));
        if (r < 2)
            file.SetString(section, QStringLiteral("ItemWidth%1").arg(r), QStringLiteral("0.3"));
    }
    file.SetString(section, QStringLiteral("Smooth"), QStringLiteral("3"));
    file.SetString(section, QStringLiteral("ColorMode"), QStringLiteral("0"));
    file.SetString(section, QStringLiteral("Polygon"), QStringLiteral("7")); // no such choice: kept
    ASSERT_TRUE(file.SaveAs(ini));

    auto dlg = dialog();
    ASSERT_EQ(dlg->LevelList()->GetItemCount(), 3);
    // No key holds the row number, so this column is made up again while loading.
    EXPECT_EQ(column(*dlg, 0), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(column(*dlg, 1), (QStringList{"0", "10", "20"}));
    // The third row has no stored width and shows an empty cell; the usual 0.15 is not put in its
    // place.
    EXPECT_EQ(column(*dlg, 5), (QStringList{"0.3", "0.3", ""}));
    EXPECT_EQ(dlg->SmoothingList()->currentIndex(), 3);
    EXPECT_EQ(dlg->ColorModeList()->currentIndex(), 0);
    EXPECT_EQ(dlg->LevelList()->m_colorMode, 0);
    // Index 1, "Don't Fill", is the default and stays because the stored 7 lies outside the list.
    EXPECT_EQ(dlg->FillList()->currentIndex(), 1);

    // Two billion still fits a 32-bit signed integer, so it is the size of the count that must be
    // refused and not a failed conversion.
    file.SetString(section, QStringLiteral("LevelsSize"), QStringLiteral("2000000000"));
    ASSERT_TRUE(file.Save());
    // The three rows are still in the file, yet none is loaded: a count that cannot be right
    // discards the whole list.
    EXPECT_EQ(dialog()->LevelList()->GetItemCount(), 0);
}
