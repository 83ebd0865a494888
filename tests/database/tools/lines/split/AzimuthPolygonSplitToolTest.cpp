// "Split by Azimuth" and "Split by Polygon" on databases: the worked lines,
// every point arriving bit for bit in exactly one new line (or dropped as the
// rules say), the raw lines afterwards, the dialogs' checks and remembered
// inputs, the azimuth list dialog, and the return to the checkpoint on cancel.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <memory>

#include "database/commands/ZrDatabaseCommands.h"
#include "database/tools/PolygonSet.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/lines/split/CDlgSplitAzimuth.h"
#include "database/tools/lines/split/CDlgSplitAzimuth_SelectAngle.h"
#include "database/tools/lines/split/CDlgSplitPlyFile.h"
#include "database/tools/lines/split/ZrLineSplitAzimuthPolygonTools.h"
#include "database/tools/lines/split/ZrLineSplitTools.h"
#include "tests/database/ToolTestSupport.h"
#include "tests/database/tools/lines/split/SplitTestSupport.h"

using namespace splittest;

namespace {

// A track through corner moves: (steps, dx, dy) from (x0, y0), one point per step.
LineSpec AzPolyTrack(double x0, double y0, std::initializer_list<std::tuple<int, double, double>> legs)
{
    // The start point comes on top of the steps, so legs of 10, 4 and 10 steps give 25 points,
    // numbered 0 to 24. The runs expected in the tests count on this numbering.
    LineSpec s;
    s.x = {x0};
    s.y = {y0};
    for (const auto& [steps, dx, dy] : legs)
        for (int i = 0; i < steps; ++i) {
            // Each point builds on the one before it, so a new leg starts from the corner where
            // the last one ended, and that corner is not stored twice.
            s.x.push_back(s.x.back() + dx);
            s.y.push_back(s.y.back() + dy);
        }
    return s;
}

// Pairs are (azimuth, allowed error) in degrees. The opposite direction is not listed: {90, 10}
// also covers tracks running near 270.
std::vector<saLineAngle> AzPolyList(std::initializer_list<std::pair<double, double>> entries)
{
    std::vector<saLineAngle> list;
    for (const auto& [a, e] : entries) {
        saLineAngle s;
        s.azimuth = a;
        s.error = e;
        list.push_back(s);
    }
    return list;
}

// Builds a progress whose callback answers true until the call numbered step, and false from then
// on. With step 2 the first call lets the run go on and the second one stops it.
zr::ZrToolProgress AzPolyCancelAt(int step)
{
    zr::ZrToolProgress p;
    // The counter is shared rather than captured by value, so copies of the callback go on
    // counting together, and the lambda can raise it without being mutable.
    auto count = std::make_shared<int>(0);
    p.step = [count, step](long long, long long) { return ++*count < step; };
    return p;
}

// The whole state a run may change: names, selection, current line, content.
struct AzPolyState {
    QStringList names;
    std::vector<bool> selected;
    int current = -1;
    std::vector<Content> lines;
    // Compares member by member, so a new field counts in the before-and-after checks without
    // further code, as long as AzPolyStateOf fills it.
    bool operator==(const AzPolyState&) const = default;
};

// Call it after a test's own edits and before the run; comparing a second call's result then shows
// whether the run left anything behind.
AzPolyState AzPolyStateOf(ZrDataBase& db)
{
    AzPolyState s;
    s.names = LineNames(db);
    for (int l = 0; l < db.GetLineCount(); ++l) {
        s.selected.push_back(db.GetLineSelect(l));
        s.lines.push_back(Of(db, l));
    }
    s.current = db.GetIndex();
    return s;
}

// Shared ground of the tests: Make builds the database, the two dialog helpers fill in a dialog on
// it, and the test then calls OnOK. Make has to come first, because the helpers hand the current
// m_db to the dialog.
class AzimuthPolygonSplitTest : public ::testing::Test {
protected:
    // A database bound to a file, saved, so that the tool run's checkpoint
    // and return are the real ones.
    ZrDataBase& Make(const std::vector<LineSpec>& lines)
    {
        // The old database goes before the new one is built, so a reference returned by an earlier
        // Make is dead from here on.
        m_db.reset();
        m_db = std::make_unique<ZrDataBase>();
        // The running number gives each database its own file, so one made later in the same test
        // does not land on the file of an earlier one.
        m_db->SetDbPath(m_dir.File(QStringLiteral("split%1.zdb").arg(m_made++)));
        Fill(*m_db, lines);
        EXPECT_TRUE(m_db->SaveFile());
        return *m_db;
    }
    // Text is written as given, and the file is closed when f goes out of scope, so it is complete
    // once the caller has the path. A second call with the same name replaces the content.
    QString PlyFile(const QByteArray& text, const QString& name = QStringLiteral("area.ply"))
    {
        const QString path = m_dir.File(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    // The numbers are combo indexes. Split 0 makes one new line per run and 1 joins the runs of a
    // raw line into one; location 0 takes the inside and 1 the outside; retain 0 keeps the raw
    // lines and 1 replaces them. Scope 0 works on the current line alone.
    std::unique_ptr<CDlgSplitPlyFile> PolyDialog(const QString& path, int split, int location, int retain,
                                                 int scope = 0, zr::ZrToolProgress progress = {})
    {
        auto d = std::make_unique<CDlgSplitPlyFile>(nullptr, m_db.get());
        d->SetProgress(std::move(progress));
        d->FileEdit()->setText(path);
        d->SplitCombo()->setCurrentIndex(split);
        d->LocationCombo()->setCurrentIndex(location);
        d->RetainCombo()->setCurrentIndex(retain);
        d->ScopeCombo()->setCurrentIndex(scope);
        return d;
    }
    // Deviate 0 turns the points off the listed azimuths into pieces of their own, and 1 drops
    // them. Retain and scope follow the same indexes as in PolyDialog.
    std::unique_ptr<CDlgSplitAzimuth> AzDialog(const std::vector<saLineAngle>& list, int decimate, int deviate,
                                               int retain, int scope = 0, zr::ZrToolProgress progress = {})
    {
        auto d = std::make_unique<CDlgSplitAzimuth>(nullptr, m_db.get());
        d->SetProgress(std::move(progress));
        d->SetAzimuthList(list);
        d->DecimateEdit()->setText(QString::number(decimate));
        d->DeviateCombo()->setCurrentIndex(deviate);
        d->RetainCombo()->setCurrentIndex(retain);
        d->ScopeCombo()->setCurrentIndex(scope);
        return d;
    }

    zrtooltest::ScriptedUi m_ui;
    zrtest::ScratchDir m_dir;
    // Declared after m_dir, so it is destroyed before the scratch folder that holds its file.
    std::unique_ptr<ZrDataBase> m_db;
    int m_made = 0;
};

} // namespace

// Runs the dialog over two lines with azimuth 90 and error 10, once keeping everything and once
// dropping both the deviating points and the raw lines.
TEST_F(AzimuthPolygonSplitTest, AzimuthCutsLegsTurnsAndTurnBacks)
{
    // Line 0: east 10, north 4, west 10. Line 1: east 6 then straight back 6.
    const LineSpec legs = AzPolyTrack(0, 0, {{10, 1, 0}, {4, 0, 1}, {10, -1, 0}});
    // Both directions fit the one list entry (90 and 270), so the cut expected at the turning
    // point comes from the reversal and not from leaving the azimuth.
    const LineSpec back = AzPolyTrack(0, 50, {{6, 1, 0}, {6, -1, 0}});
    struct Case {
        int deviate, retain;
        std::vector<std::pair<int, std::vector<std::pair<int, int>>>> pieces; // raw line, runs
    };
    // Runs are inclusive point numbers. A corner point stays with the leg that reaches it: the
    // east leg takes 0 to 10, so the north leg starts at 11 and ends at 14, and the west leg has
    // 15 to 24. The second case lacks 11 to 14 because those points deviate.
    const Case cases[] = {
        {0, 0, {{0, {{0, 10}}}, {0, {{11, 14}}}, {0, {{15, 24}}}, {1, {{0, 6}}}, {1, {{7, 12}}}}},
        {1, 1, {{0, {{0, 10}}}, {0, {{15, 24}}}, {1, {{0, 6}}}, {1, {{7, 12}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviate * 10 + c.retain);
        ZrDataBase& db = Make({legs, back});
        // Gives the two raw lines different flags, so that the check below can tell from which one
        // a piece took its own.
        db.SelectLine(1, false);
        const Content raw0 = Of(db, 0), raw1 = Of(db, 1);
        // The expected content is copied before the run, because with retain 1 the raw lines are
        // gone afterwards.
        std::vector<Content> expected;
        for (const auto& [raw, runs] : c.pieces) {
            Content e;
            for (const auto& [a, b] : runs)
                Append(e, db, raw, a, b - a + 1);
            expected.push_back(e);
        }
        auto d = AzDialog(AzPolyList({{90, 10}}), 1, c.deviate, c.retain, zrtool::kAllLines);
        ASSERT_TRUE(d->OnOK());
        EXPECT_EQ(d->LastResult(), zrsplit::kSplitDone);
        // Kept raw lines stay at indexes 0 and 1 with the pieces behind them; without them the
        // pieces start at 0.
        const int first = c.retain == 0 ? 2 : 0;
        ASSERT_EQ(db.GetLineCount(), first + int(c.pieces.size()));
        for (size_t p = 0; p < c.pieces.size(); ++p) {
            const int raw = c.pieces[p].first;
            EXPECT_EQ(Of(db, first + int(p)), expected[p]) << "piece " << p;
            EXPECT_EQ(db.GetLineFullName(first + int(p)), raw == 0 ? QStringLiteral("L100") : QStringLiteral("L110"));
            // The pieces take the raw line's selection flag.
            EXPECT_EQ(db.GetLineSelect(first + int(p)), raw == 0);
        }
        if (c.retain == 0) {
            // Kept raw lines, both unselected.
            EXPECT_EQ(Of(db, 0), raw0);
            EXPECT_EQ(Of(db, 1), raw1);
            EXPECT_FALSE(db.GetLineSelect(0));
            EXPECT_FALSE(db.GetLineSelect(1));
        }
        // Remembered, the list included.
        const zrtool::ZrToolSettings s(&db, QStringLiteral("LineTools"), QStringLiteral("SplitAzimuth"));
        // Numbers are kept as text, the angles with six decimals, and the entries are numbered
        // from 0 up to the count.
        EXPECT_EQ(s.Read(QStringLiteral("LineAngelCount")), QStringLiteral("1"));
        EXPECT_EQ(s.Read(QStringLiteral("LineAngle0")), QStringLiteral("90.000000"));
        EXPECT_EQ(s.Read(QStringLiteral("ErrorAngle0")), QStringLiteral("10.000000"));
        EXPECT_EQ(s.Read(QStringLiteral("DeviatePoint")), QString::number(c.deviate));
        m_db.reset();
    }
}

// The factor speeds over the points in coarse steps, yet the cut must still fall on the exact
// point, the same one that factor 1 would find.
TEST_F(AzimuthPolygonSplitTest, AzimuthDecimatingFactorFive)
{
    // East to point 22, then north: the coarse step 20-25 changes the class
    // and the single step 22-23 is the first that differs.
    ZrDataBase& db = Make({AzPolyTrack(0, 0, {{22, 1, 0}, {20, 0, 1}})});
    const Content raw = Of(db, 0);
    DatabaseProcessor processor(&db);
    ASSERT_EQ(processor.SplitByAzimuth(kX, kY, zrtool::kCurrentLine, 0, 0, 5, AzPolyList({{90, 10}})), 1);
    // The raw line has 1 + 22 + 20 = 43 points. Step 20-25 moves by (2, 3), about 34 degrees and
    // outside 80 to 100; going back over single steps, 22-23 is the first one north. So 0 to 22
    // make 23 points and 23 to 42 make 20.
    ASSERT_EQ(PointCounts(db), (std::vector<int>{43, 23, 20}));
    EXPECT_EQ(OfLines(db, 1, 3), raw); // every point once, in order, bit for bit
    // "No": the northward part is dropped.
    m_db.reset();
    ZrDataBase& again = Make({AzPolyTrack(0, 0, {{22, 1, 0}, {20, 0, 1}})});
    // Point 22 is the corner and still belongs to the east leg, hence 23 points. They are copied
    // now because this run removes the raw line.
    const Content head = Of(again, 0, 0, 23);
    DatabaseProcessor p2(&again);
    ASSERT_EQ(p2.SplitByAzimuth(kX, kY, zrtool::kCurrentLine, 1, 1, 5, AzPolyList({{90, 10}})), 1);
    ASSERT_EQ(PointCounts(again), (std::vector<int>{23}));
    EXPECT_EQ(Of(again, 0), head);
}

// Deviating points are dropped and the raw line is replaced here, so a cut at a gap would show as
// a second line and a lost point as different content.
TEST_F(AzimuthPolygonSplitTest, AzimuthNullCoordinatesDoNotCutTheLine)
{
    LineSpec east = AzPolyTrack(0, 0, {{30, 1, 0}});
    // Point 12 lacks only x and point 20 only y, so either one missing has to be enough for the
    // step to be passed over.
    east.x[12] = kNull;
    east.y[20] = kNull;
    ZrDataBase& db = Make({east});
    const Content raw = Of(db, 0);
    DatabaseProcessor processor(&db);
    ASSERT_EQ(processor.SplitByAzimuth(kX, kY, zrtool::kCurrentLine, 1, 1, 1, AzPolyList({{90, 10}})), 1);
    ASSERT_EQ(db.GetLineCount(), 1);
    EXPECT_EQ(Of(db, 0), raw);
}

TEST_F(AzimuthPolygonSplitTest, AzimuthNotRetainOfEveryLineLeavesThePlaceholder)
{
    // Only north-south steps and deviating points dropped: nothing is kept.
    ZrDataBase& db = Make({AzPolyTrack(0, 0, {{8, 0, 1}})});
    DatabaseProcessor processor(&db);
    ASSERT_EQ(processor.SplitByAzimuth(kX, kY, zrtool::kAllLines, 1, 1, 1, AzPolyList({{90, 10}})), 1);
    ASSERT_EQ(db.GetLineCount(), 1);
    EXPECT_EQ(db.GetLine(0)->GetPointCount(), 0);
    // With the raw line gone and no piece written, no X or Y column is left for the indexes to
    // point at.
    EXPECT_EQ(db.GetXIndex(), -1);
    EXPECT_EQ(db.GetYIndex(), -1);
}

TEST_F(AzimuthPolygonSplitTest, AzimuthDialogChecksAndRemembersItsList)
{
    Make({AzPolyTrack(0, 0, {{8, 1, 0}})});
    // Starts with an empty list, which OnOK must refuse even though the other inputs are in order.
    auto d = AzDialog({}, 1, 0, 0);
    EXPECT_EQ(d->XCombo()->currentIndex(), kX);
    EXPECT_EQ(d->YCombo()->currentIndex(), kY);
    EXPECT_EQ(d->DecimateEdit()->text(), QStringLiteral("1"));
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(m_ui.Messages().last(), QStringLiteral("Please set at least one azimuth of line!"));
    // The list is valid from here on, so the next refusal can only come from the decimating factor
    // 0.
    d->DecimateEdit()->setText(QStringLiteral("0"));
    d->SetAzimuthList(AzPolyList({{30, 5}}));
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(m_db->GetLineCount(), 1);

    // "Set Azimuth": the list dialog's edits count whatever it returns.
    zr::ZrModalDialog::SetRunner([](QDialog& dialog) {
        // The cast to a reference throws if a different dialog is opened, so the script cannot
        // pass on the wrong one.
        auto& list = dynamic_cast<CDlgSplitAzimuth_SelectAngle&>(dialog);
        list.AzimuthEdit()->setText(QStringLiteral("100"));
        list.ErrorEdit()->setText(QStringLiteral("7.5"));
        list.OnAdd();
        // Returns as if the dialog had been cancelled, to show that the entry just added is taken
        // over all the same.
        return int(QDialog::Rejected);
    });
    d->OnSetAzimuth();
    // The runner is static and would outlive this call, so it is cleared before another dialog can
    // meet it.
    zr::ZrModalDialog::SetRunner({});
    // One entry was handed in and one added, so two prove that the list dialog started from the
    // existing list.
    ASSERT_EQ(d->AzimuthList().size(), 2u);
    // The text shows each azimuth with its opposite, 30 + 180 = 210 and 100 + 180 = 280, and
    // leaves the errors out.
    EXPECT_EQ(d->AzimuthText()->text(), QStringLiteral("(30-210),(100-280)"));
    d->DecimateEdit()->setText(QStringLiteral("3"));
    ASSERT_TRUE(d->OnOK());

    // A new dialog restores the list (its text only after Set Azimuth).
    auto again = std::make_unique<CDlgSplitAzimuth>(nullptr, m_db.get());
    ASSERT_EQ(again->AzimuthList().size(), 2u);
    EXPECT_EQ(again->AzimuthList()[1].azimuth, 100.0);
    EXPECT_EQ(again->AzimuthList()[1].error, 7.5);
    EXPECT_EQ(again->AzimuthText()->text(), QString());
    EXPECT_EQ(again->DecimateEdit()->text(), QStringLiteral("3"));

    // A damaged count cannot make the list huge.
    zrtool::ZrToolSettings s(m_db.get(), QStringLiteral("LineTools"), QStringLiteral("SplitAzimuth"));
    // Only two entries are stored, yet the list below has exactly the maximum size: the count is
    // capped, not matched against the entries present.
    s.Write(QStringLiteral("LineAngelCount"), QStringLiteral("2000000000"));
    auto damaged = std::make_unique<CDlgSplitAzimuth>(nullptr, m_db.get());
    EXPECT_EQ(int(damaged->AzimuthList().size()), CDlgSplitAzimuth::kMaxRememberedEntries);
}

TEST_F(AzimuthPolygonSplitTest, AzimuthListDialog)
{
    CDlgSplitAzimuth_SelectAngle d;
    QTableWidget* table = d.List();
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(table->horizontalHeaderItem(1)->text(), QStringLiteral("Azimuth of Line"));
    struct Entry {
        const char* azimuth;
        const char* error;
        bool ok;
        const char* message;
    };
    // The limits themselves are allowed: azimuth 360 and errors 0 and 90 pass, while -1 and 91 are
    // refused with their own messages.
    const Entry entries[] = {
        {"200", "5", true, nullptr},   {"360", "0", true, nullptr},  {"180", "90", true, nullptr},
        {"-1", "5", false, "The range of the line azimuth is 0-360 degrees!"},
        {"30.5", "91", false, "The allowable error angle range is 0-90 degrees!"},
    };
    for (const Entry& e : entries) {
        d.AzimuthEdit()->setText(QString::fromLatin1(e.azimuth));
        d.ErrorEdit()->setText(QString::fromLatin1(e.error));
        EXPECT_EQ(d.OnAdd(), e.ok) << e.azimuth;
        if (e.message)
            EXPECT_EQ(m_ui.Messages().last(), QString::fromLatin1(e.message));
    }
    // The two refused entries add no row. An azimuth is stored as its direction below 180: 200
    // becomes 20-200, and both 360 and 180 become 0-180, so equal directions may stand in the list
    // twice.
    ASSERT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("1"));
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("20-200"));
    EXPECT_EQ(table->item(1, 1)->text(), QStringLiteral("0-180"));
    EXPECT_EQ(table->item(2, 1)->text(), QStringLiteral("0-180"));
    EXPECT_EQ(table->item(2, 2)->text(), QStringLiteral("90"));
    // The row added last is the chosen one, so Modify or Delete right after Add would act on it.
    EXPECT_EQ(d.ChosenRow(), 2);

    // A click shows the row; typing follows with the opposite direction.
    table->selectRow(0);
    EXPECT_EQ(d.ChosenRow(), 0);
    EXPECT_EQ(d.AzimuthEdit()->text(), QStringLiteral("20"));
    EXPECT_EQ(d.OppositeEdit()->text(), QStringLiteral("200"));
    EXPECT_EQ(d.ErrorEdit()->text(), QStringLiteral("5"));
    // The handler is called by hand because setText is not typing to Qt and emits no textEdited.
    // The opposite stays within the circle: 250 - 180 = 70.
    d.AzimuthEdit()->setText(QStringLiteral("250"));
    d.OnAzimuthEdited();
    EXPECT_EQ(d.OppositeEdit()->text(), QStringLiteral("70"));
    // Text that is not a number clears the opposite field instead of leaving the old 70 in it.
    d.AzimuthEdit()->setText(QStringLiteral("2x"));
    d.OnAzimuthEdited();
    EXPECT_EQ(d.OppositeEdit()->text(), QString());

    // Modify the chosen row; Delete keeps the index, which then names the next row.
    d.AzimuthEdit()->setText(QStringLiteral("45"));
    d.ErrorEdit()->setText(QStringLiteral("12"));
    EXPECT_TRUE(d.OnModify());
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("45-225"));
    EXPECT_EQ(table->item(0, 2)->text(), QStringLiteral("12"));
    // Removes the 45-225 row. The rows behind it move up and are numbered again from 1, which the
    // first cell shows.
    d.OnDelete();
    ASSERT_EQ(d.GetList().size(), 2u);
    EXPECT_EQ(d.ChosenRow(), 0);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("1"));
    // Two rows are left, so these two calls empty the list and leave no chosen row.
    d.OnDelete();
    d.OnDelete();
    EXPECT_TRUE(d.GetList().empty());
    d.OnDelete(); // nothing chosen any more: nothing happens
    EXPECT_FALSE(d.OnModify());
}

TEST_F(AzimuthPolygonSplitTest, PolygonRunsSplitOrNotInsideOrOutside)
{
    // A square 10..20 x -5..5; the line crosses it twice along y = 0 and
    // y = 2 (out 0-9, in 10-20, out 21-29 ... ), with points without
    // coordinates inside the first pass and at the end.
    const QString ply = PlyFile("poly 1\n10 -5\n20 -5\n20 5\n10 5\n");
    LineSpec s;
    for (int i = 0; i < 30; ++i) // 0..29 at x = i
        s.x.push_back(i), s.y.push_back(0);
    // The way back runs from x = 29 down to 1 in steps of 2. Within 10 to 20 lie 19, 17, 15, 13
    // and 11, which are i = 5 to 9 and so points 35 to 39.
    for (int i = 0; i < 15; ++i) // 30..44 back at x = 29 - 2i (in at 35..39, x 19..11)
        s.x.push_back(29 - 2 * i), s.y.push_back(2);
    // A point without coordinates goes with the run it lies in: 14 stays inside, and 45 and 46
    // stay with the outside run that began at 40.
    s.x[14] = kNull;        // inside the first pass
    s.y.push_back(kNull);   // 45, 46: no coordinates at the end
    s.x.push_back(3);
    s.y.push_back(kNull);
    s.x.push_back(kNull);
    // Inside: 10..20 (14 has no coordinates but lies in the run) and 35..39.
    struct Case {
        int split, location;
        std::vector<std::vector<std::pair<int, int>>> lines;
    };
    // The square's edge counts as inside, so points 10 and 20 at x = 10 and x = 20 are in the
    // first run and the outside runs end at 9 and restart at 21.
    const Case cases[] = {
        {0, 0, {{{10, 20}}, {{35, 39}}}},
        {1, 0, {{{10, 20}, {35, 39}}}},
        {0, 1, {{{0, 9}}, {{21, 34}}, {{40, 46}}}},
        {1, 1, {{{0, 9}, {21, 34}, {40, 46}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.split * 10 + c.location);
        // The second line lies wholly outside the square. It would add a new line in the outside
        // cases if the run went beyond the current line.
        ZrDataBase& db = Make({s, AzPolyTrack(100, 100, {{3, 1, 0}})});
        Content expected[3];
        for (size_t l = 0; l < c.lines.size(); ++l)
            for (const auto& [a, b] : c.lines[l])
                Append(expected[l], db, 0, a, b - a + 1);
        auto d = PolyDialog(ply, c.split, c.location, 0);
        ASSERT_TRUE(d->OnOK());
        // Both raw lines are kept, so the new ones start at index 2.
        ASSERT_EQ(db.GetLineCount(), 2 + int(c.lines.size()));
        for (size_t l = 0; l < c.lines.size(); ++l) {
            EXPECT_EQ(Of(db, 2 + int(l)), expected[l]) << "new line " << l;
            EXPECT_EQ(db.GetLineFullName(2 + int(l)), QStringLiteral("L100"));
        }
        // "Retain": the first new line is current.
        EXPECT_EQ(db.GetIndex(), 2);
        m_db.reset();
    }
}

TEST_F(AzimuthPolygonSplitTest, PolygonEdgeCases)
{
    // Two squares with a gap from x = 10 to 20: being inside either one is enough, and being
    // outside means outside both.
    const QString two = PlyFile("poly 1\n0 0\n10 0\n10 10\n0 10\npoly 2\n20 0\n30 0\n30 10\n20 10\n");
    struct Case {
        const char* what;
        LineSpec line;
        int location;
        std::vector<std::pair<int, int>> runs;
    };
    // Points 2 to 4 lie outside both squares. The two before them have no location yet and count
    // as inside until the first located point says otherwise, so they form the run 0 to 1.
    LineSpec leading = AzPolyTrack(50, 5, {{4, 1, 0}});
    leading.x[0] = kNull;
    leading.y[1] = kNull;
    LineSpec none = AzPolyTrack(5, 5, {{3, 1, 0}});
    // By the same rule a line with no located point counts as inside throughout, so asking for the
    // outside gives no run at all.
    none.x.assign(4, kNull);
    // Along y = 5 from x = 8, points 0 to 2 reach x = 10 and points 12 to 16 cover x = 20 to 24; 3
    // to 11 are the gap between. In the second case point 5 lies on the edge x = 0 and makes a run
    // of a single point.
    const Case cases[] = {
        {"wholly inside, last point included", AzPolyTrack(1, 1, {{5, 1, 1}}), 0, {{0, 5}}},
        {"only the last point inside", AzPolyTrack(-5, 5, {{5, 1, 0}}), 0, {{5, 5}}},
        {"leading points without coordinates", leading, 0, {{0, 1}}},
        {"no located point", none, 1, {}},
        {"inside either polygon", AzPolyTrack(8, 5, {{16, 1, 0}}), 0, {{0, 2}, {12, 16}}},
        {"outside both", AzPolyTrack(8, 5, {{16, 1, 0}}), 1, {{3, 11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZrDataBase& db = Make({c.line});
        std::vector<Content> expected;
        for (const auto& [a, b] : c.runs)
            expected.push_back(Of(db, 0, a, b - a + 1));
        DatabaseProcessor processor(&db);
        PolygonSet polygons;
        ASSERT_TRUE(polygons.Read(two));
        // The result 1 means that the run went through, not how many lines it made: it is also 1
        // for the line that yields no run.
        ASSERT_EQ(processor.SplitByPolygon(kX, kY, zrtool::kCurrentLine, 0, 0, c.location, polygons), 1);
        ASSERT_EQ(db.GetLineCount(), 1 + int(c.runs.size()));
        for (size_t r = 0; r < c.runs.size(); ++r)
            EXPECT_EQ(Of(db, 1 + int(r)), expected[r]) << r;
        m_db.reset();
    }
    // "Not Retain" over all lines when nothing is kept: one empty "Defined 0".
    ZrDataBase& db = Make({AzPolyTrack(-50, -50, {{3, 1, 0}}), AzPolyTrack(-60, -50, {{3, 1, 0}})});
    DatabaseProcessor processor(&db);
    PolygonSet polygons;
    ASSERT_TRUE(polygons.Read(two));
    ASSERT_EQ(processor.SplitByPolygon(kX, kY, zrtool::kAllLines, 1, 0, 0, polygons), 1);
    ASSERT_EQ(db.GetLineCount(), 1);
    EXPECT_EQ(db.GetLineStyle(0), QStringLiteral("Defined"));
    EXPECT_EQ(db.GetLine(0)->GetLineNo(), QStringLiteral("0"));
    EXPECT_EQ(db.GetLine(0)->GetPointCount(), 0);
    EXPECT_EQ(db.GetIndex(), 0);
}

TEST_F(AzimuthPolygonSplitTest, PolygonFileMissingOrUnreadable)
{
    ZrDataBase& db = Make({AzPolyTrack(0, 0, {{5, 1, 0}})});
    // Taken once for both attempts, since neither the missing nor the unreadable file may change
    // the database.
    const AzPolyState before = AzPolyStateOf(db);
    auto missing = PolyDialog(m_dir.File(QStringLiteral("nowhere.ply")), 0, 0, 1);
    EXPECT_FALSE(missing->OnOK());
    EXPECT_EQ(m_ui.Messages().last(), QStringLiteral("The polygon file does not exist!"));
    // A file without any polygon header cannot be read: told, nothing
    // changed, and the dialog closes remembering its inputs.
    const QString bad = PlyFile("just some text\n1 2\n", QStringLiteral("bad.ply"));
    // Retain is 1, so a run that went on despite the bad file would show as a replaced line. The
    // name given here is overwritten by the full path in the next statement.
    auto unreadable = PolyDialog(QStringLiteral("bad.ply"), 1, 1, 1);
    unreadable->FileEdit()->setText(bad);
    ASSERT_TRUE(unreadable->OnOK());
    EXPECT_EQ(m_ui.Messages().last(), QStringLiteral("Cannot read PLY file!"));
    EXPECT_EQ(AzPolyStateOf(db), before);
    const zrtool::ZrToolSettings s(&db, QStringLiteral("LineTools"), QStringLiteral("SplitPlyFile"));
    EXPECT_EQ(s.Read(QStringLiteral("PlyFileName")), bad);
    EXPECT_EQ(s.Read(QStringLiteral("Split")), QStringLiteral("1"));
    EXPECT_EQ(s.Read(QStringLiteral("ReservePos")), QStringLiteral("1"));

    // Browse keeps the folder apart and shows the file name alone.
    zr::ZrUiScript::PushFileAnswer(m_dir.File(QStringLiteral("area.ply")));
    // No area.ply was written in this test: Browse takes over the chosen path without reading the
    // file.
    unreadable->OnBrowse();
    EXPECT_EQ(unreadable->FileEdit()->text(), QStringLiteral("area.ply"));
    EXPECT_EQ(unreadable->Folder(), m_dir.Path() + QStringLiteral("/"));
    EXPECT_EQ(unreadable->PolygonPath(), m_dir.File(QStringLiteral("area.ply")));
}

TEST_F(AzimuthPolygonSplitTest, CancelReturnsToTheStartOfTheRun)
{
    const QString ply = PlyFile("poly 1\n2 -5\n6 -5\n6 5\n2 5\n");
    for (int tool = 0; tool < 2; ++tool) {
        SCOPED_TRACE(tool == 0 ? "azimuth" : "polygon");
        ZrDataBase& db = Make({AzPolyTrack(0, 0, {{10, 1, 0}, {4, 0, 1}, {10, -1, 0}}),
                               AzPolyTrack(0, 20, {{10, 1, 0}, {4, 0, 1}, {10, -1, 0}})});
        // An unsaved edit before the run must survive the cancel.
        db.GetLine(1)->GetChannel(kMag)->SetValue(3, 77.5);
        // With the value changed above, both the content and the name now differ from the saved
        // file, so going back to that file instead of the checkpoint would fail the comparison.
        db.SetLineFullName(1, QStringLiteral("Tie"), QStringLiteral("7"));
        // Must come after the two edits, as this is the state the cancel has to bring back.
        const AzPolyState before = AzPolyStateOf(db);
        // The second step comes after the first line's pieces were written.
        bool ran = false;
        if (tool == 0) {
            auto d = AzDialog(AzPolyList({{90, 10}}), 1, 0, 1, zrtool::kAllLines, AzPolyCancelAt(2));
            ran = d->OnOK();
            EXPECT_TRUE(d->WasCancelled());
        } else {
            auto d = PolyDialog(ply, 0, 0, 1, zrtool::kAllLines, AzPolyCancelAt(2));
            ran = d->OnOK();
            EXPECT_TRUE(d->WasCancelled());
        }
        // OnOK also returns true for a cancelled run; WasCancelled is what tells the two apart.
        EXPECT_TRUE(ran);
        EXPECT_EQ(AzPolyStateOf(db), before);
        // The edits made before the run are still not in the file, so the return must not mark the
        // database as saved.
        EXPECT_TRUE(db.IsModified());
        m_db.reset();
    }
}

TEST(AzimuthPolygonSplitCommands, InstalledForTheirCommands)
{
    zr::InstallLineSplitAzimuthPolygonTools();
    EXPECT_TRUE(zr::HasDatabaseTool(zr::kCmdSplitByAzimuth));
    EXPECT_TRUE(zr::HasDatabaseTool(zr::kCmdSplitByPolygon));
}

TEST_F(AzimuthPolygonSplitTest, BulkChangeKeepsEveryLineAndColumn)
{
    // Many new lines in one bulk change reach the file like single changes.
    ZrDataBase& db = Make({AzPolyTrack(0, 0, {{40, 1, 0}})});
    const Content raw = Of(db, 0);
    zrsplit::ZrSplitPlan plan;
    // The 41 points go into pieces of three starting at 0, 3 and so on to 39. That makes 14
    // pieces, the last with min(3, 41 - 39) = 2 points.
    for (int p = 0; p < 41; p += 3) {
        plan.BeginPiece();
        plan.AddRun(p, std::min(3, 41 - p));
    }
    {
        // Bulk changes nest: closing the inner one must leave the outer one open, and it ends only
        // with this outer scope.
        ZrBulkChange outer(db);
        {
            ZrBulkChange inner(db);
            ASSERT_EQ(zrsplit::WritePieces(db, 0, plan, {}, nullptr), zrsplit::kSplitDone);
        }
        EXPECT_TRUE(db.InBulkChange());
        // The raw line is removed inside the same bulk change, so adding and deleting lines are
        // finished together and the 14 pieces remain.
        db.DeleteLine(0, 1);
    }
    EXPECT_FALSE(db.InBulkChange());
    ASSERT_TRUE(db.SaveFile());
    // The path is copied while the database still exists, since db is a dead reference after the
    // reset.
    const QString path = db.GetDbPath();
    m_db.reset();
    // A fresh object reads the file, so the comparison is with what was written to disk and not
    // with content still in memory.
    ZrDataBase reread;
    ASSERT_TRUE(reread.ReadFile(path));
    ASSERT_EQ(reread.GetLineCount(), 14);
    EXPECT_EQ(OfLines(reread, 0, 14), raw);
}
