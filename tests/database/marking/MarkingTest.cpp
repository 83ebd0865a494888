/*
 * Checks how points of a line are marked in a chart and how those marks become nulls in the
 * database. A chart loads one line as records with a keep flag, a selection turns flags off or on,
 * and the marking dialog collects the flags line by line and writes them to a mask column on Save
 * Complete, 1 for kept and null for marked. A second dialog carries the nulls of a reference
 * column over to other columns. The tests share the fixture's database and a scripted user
 * interface, so answers must be queued before the call that asks for them. Refused or cancelled
 * writes are checked by comparing a dump of the database from before and after.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDialog>
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <vector>

#include "database/marking/CDlgApplyMask.h"
#include "database/marking/CDlgPointMarking.h"
#include "database/marking/CMarkingChart.h"
#include "database/marking/ZrMarkingCommands.h"
#include "tests/database/columns/ColumnTestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

namespace {

// The null value is an ordinary large number, so it lies above any upper limit used here, and a
// limit check marks null points as too high.
constexpr double kNullV = 4294967295.0;
// Columns of the column tests' database: 0 X, 1 Y, 2 Mag, ...; lines 100,
// 110, 120 with 6 points; value l * 1000 + c * 10 + p.
constexpr int kY = 1;
constexpr int kMag = 2;
constexpr int kTail = 12;

// Joins googletest's fixture to the view and database of the column tests, and adds helpers that
// read and write whole columns and mark points as a user would.
class MarkingTest : public ::testing::Test, public coltest::ViewFixture {
protected:
    // Returns a copy, so a column read before a command can be compared with the same column
    // afterwards.
    std::vector<double> Column(int line, int column)
    {
        std::vector<double> v;
        ZrLine* l = Db().GetLine(line);
        ZrChannel* ch = l->GetChannel(column);
        for (int p = 0; p < l->GetPointCount(); ++p)
            v.push_back(ch->GetValue(p));
        return v;
    }
    // Writes from point 0 for as many values as are given; further points of the line keep theirs.
    void SetColumn(int line, int column, const std::vector<double>& values)
    {
        ZrChannel* ch = Db().GetLine(line)->GetChannel(column);
        for (size_t p = 0; p < values.size(); ++p)
            ch->SetValue(static_cast<int>(p), values[p]);
    }
    // Marks points [first, last] (0-based) of the shown line through the
    // chart's selection: the horizontal axis is the point number, so point
    // p sits at x = p + 1.
    static void MarkPoints(CMarkingChart& chart, int first, int last, bool mark = true)
    {
        // The quarter on either side keeps neighbours out and gives a single point a selection of
        // some width, since one of zero width changes nothing. Points 1 to 2 select x from 1.75 to
        // 3.25, which holds x 2 and 3. The wide y range leaves no point out, null ones included.
        chart.SetSelection(first + 1 - 0.25, last + 1 + 0.25, -1e30, 1e30);
        if (mark)
            chart.DeleteSelected();
        else
            chart.RestoreSelected();
    }
    // Builds the column values expected for a list of keep flags: {1, 0} becomes 1.0 and null.
    static std::vector<double> Mask(std::initializer_list<int> keep)
    {
        std::vector<double> v;
        for (int k : keep)
            v.push_back(k ? 1.0 : kNullV);
        return v;
    }
    // A marking dialog on the point-number axis whose writes are never
    // cancelled.
    std::unique_ptr<CDlgPointMarking> MarkingDialog(const QString& mask)
    {
        // Horizontal entry 0 is the point number, which MarkPoints relies on. Empty progress
        // callbacks stand in for the dialog's own, so no write waits on a progress window.
        auto d = std::make_unique<CDlgPointMarking>(&Db());
        d->SetProgress({});
        d->HorizontalCombo()->setCurrentIndex(0);
        d->MaskCombo()->setEditText(mask);
        return d;
    }
    // Answers "go on" for the given number of steps and then asks to stop: 1 allows one step and
    // refuses the second, 0 refuses the first. The counter is held by shared_ptr because
    // std::function copies its lambda, and all copies must count down together.
    static zr::MarkProgress CancelAfter(int steps)
    {
        zr::MarkProgress p;
        auto left = std::make_shared<int>(steps);
        p.step = [left](long long, long long) { return (*left)-- > 0; };
        return p;
    }
};

// ---- the chart ----------------------------------------------------------------

TEST_F(MarkingTest, ChartLoadsRecordsAndMarksOnlyInsideTheSelection)
{
    SetColumn(0, kY, {5, kNullV, 7, 8, 9, 10});
    CMarkingChart chart;
    // Horizontal choice 0 is the point number, so the six points lie at x 1 to 6. The flags passed
    // in are taken as they are, with point 2 already marked.
    ASSERT_TRUE(chart.LoadProfileWithMarks(&Db(), 0, 0, kY, {1, 1, 0, 1, 1, 1}));
    ASSERT_EQ(chart.Records().size(), 6u);
    EXPECT_EQ(chart.Records()[1].y, kNullV); // a null point keeps its record
    // The drawn series leaves the null point out, while the records keep it so that flags and
    // points stay in step.
    EXPECT_EQ(chart.Series().front().points.size(), 5u);
    EXPECT_EQ(chart.KeepFlags(), (std::vector<int>{1, 1, 0, 1, 1, 1}));

    // Bounds included; y limits count too.
    chart.SetSelection(4.0, 6.0, 8.0, 100.0);
    EXPECT_EQ(chart.DeleteSelected(), 3); // x 4, 5, 6 with y 8, 9, 10
    EXPECT_EQ(chart.KeepFlags(), (std::vector<int>{1, 1, 0, 0, 0, 0}));
    chart.SetSelection(3.0, 4.0, 0.0, 8.0);
    // Points 2 and 3, with y 7 and 8, lie inside and were both marked. The return value is the
    // number of points changed.
    EXPECT_EQ(chart.RestoreSelected(), 2);
    EXPECT_EQ(chart.KeepFlags(), (std::vector<int>{1, 1, 1, 1, 0, 0}));

    // A selection of zero width changes nothing.
    chart.SetSelection(2.0, 2.0, 0.0, 100.0);
    EXPECT_FALSE(chart.HasSelection());
    EXPECT_EQ(chart.DeleteSelected(), 0);

    // Bad loads leave the chart as it was.
    EXPECT_FALSE(chart.LoadProfileWithMarks(&Db(), 3, 0, kY, {1}));
    // A horizontal choice of -1, an empty flag list and a null database are refused too. The check
    // after them finds the flags of the last good load.
    EXPECT_FALSE(chart.LoadProfileWithMarks(&Db(), 0, -1, kY, {1}));
    EXPECT_FALSE(chart.LoadProfileWithMarks(&Db(), 0, 0, kY, {}));
    EXPECT_FALSE(chart.LoadProfile(nullptr, 0, 0, kY, 1, 0, -1));
    EXPECT_EQ(chart.KeepFlags(), (std::vector<int>{1, 1, 1, 1, 0, 0}));
}

TEST_F(MarkingTest, ChartLoadMarksByLimitsOrByTheMaskColumnsNulls)
{
    SetColumn(0, kY, {5, kNullV, 7, 8, 9, 10});
    SetColumn(0, kTail, {1, 1, kNullV, 1, kNullV, 1});
    CMarkingChart chart;
    // With no mask column, given as -1, the limits decide: 5 is below 6 and marked, 10 and the
    // null are above 9 and marked, and 9 itself is kept.
    ASSERT_TRUE(chart.LoadProfile(&Db(), 0, 0, kY, 9.0, 6.0, -1));
    // Above 9 or below 6; the null value is above any limit.
    EXPECT_EQ(chart.KeepFlags(), (std::vector<int>{0, 0, 1, 1, 1, 0}));
    // With a mask column the limits are ignored: the 5 and the 10 are kept, and points 2 and 4 are
    // marked because Tail is null there.
    ASSERT_TRUE(chart.LoadProfile(&Db(), 0, 0, kY, 9.0, 6.0, kTail));
    EXPECT_EQ(chart.KeepFlags(), (std::vector<int>{1, 1, 0, 1, 0, 1}));
    // Adds marks without clearing old ones. The null, 9 and 10 exceed 8.5, while point 2 keeps its
    // mark although its 7 is within the limits.
    chart.MarkOutside(8.5, -1e30);
    EXPECT_EQ(chart.KeepFlags(), (std::vector<int>{1, 0, 0, 1, 0, 0}));
}

TEST_F(MarkingTest, ChartSelectsByPixelsAndPaintsMarkedJoinsRed)
{
    // The zigzag gives each join between neighbouring points its own place in the picture, so its
    // colour can be probed at the midpoint.
    SetColumn(0, kY, {0, 10, 0, 10, 0, 10});
    CMarkingChart chart;
    chart.resize(400, 300);
    ASSERT_TRUE(chart.LoadProfileWithMarks(&Db(), 0, 0, kY, std::vector<int>(6, 1)));
    chart.RenderChart();
    // A small rectangle around point 2 (x 3, y 0).
    const QPoint p2 = chart.DataToPixel(3.0, 0.0);
    // Four pixels to each side of point 2 reach no other point, so exactly one is marked.
    ASSERT_TRUE(chart.SelectPixels(QRect(p2 - QPoint(4, 4), p2 + QPoint(4, 4))));
    EXPECT_EQ(chart.DeleteSelected(), 1);
    EXPECT_EQ(chart.KeepFlags(), (std::vector<int>{1, 1, 0, 1, 1, 1}));

    // Painting: the joins 1-2 and 2-3 are red, the join 4-5 is not.
    const QImage image = chart.grab().toImage();
    // Works from the chart's records, so the probed place follows from the loaded data and not
    // from fixed pixels.
    const auto midpoint = [&](int a, int b) {
        const auto& r = chart.Records();
        return chart.DataToPixel((r[a].x + r[b].x) / 2, (r[a].y + r[b].y) / 2);
    };
    const auto isRed = [&](QPoint p) {
        // The join passes within a pixel of its computed midpoint.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (image.pixelColor(p + QPoint(dx, dy)) == QColor(255, 0, 0))
                    return true;
        return false;
    };
    // One marked point colours the joins on both its sides, while the join between two kept points
    // stays as it was.
    EXPECT_TRUE(isRed(midpoint(1, 2)));
    EXPECT_TRUE(isRed(midpoint(2, 3)));
    EXPECT_FALSE(isRed(midpoint(4, 5)));
    EXPECT_TRUE(chart.IsMarkLayerValid());

    // A null point between a marked and a kept one is skipped: the join runs
    // from point 1 to point 3 over it.
    {
        SetColumn(1, kY, {0, 10, kNullV, 10, 0, 10});
        CMarkingChart gap;
        gap.resize(400, 300);
        // Point 1 is marked, point 2 is null and point 3 is kept. The join runs from x 2 to x 4 at
        // y 10, so its middle is at x 3. It is level, so probing one pixel up and down is enough.
        ASSERT_TRUE(gap.LoadProfileWithMarks(&Db(), 1, 0, kY, {1, 0, 1, 1, 1, 1}));
        const QImage shot = gap.grab().toImage();
        const QPoint mid = gap.DataToPixel(3.0, 10.0);
        bool red = false;
        for (int dy = -1; dy <= 1; ++dy)
            red = red || shot.pixelColor(mid + QPoint(0, dy)) == QColor(255, 0, 0);
        EXPECT_TRUE(red);
    }
    // Marks are painted over a stored picture of the chart. Marking point 0 and painting again
    // must therefore leave the number of full renders as it was.
    const int renders = chart.RenderCount();
    chart.SetSelection(0.5, 1.5, -100, 100);
    chart.DeleteSelected();
    chart.grab();
    EXPECT_EQ(chart.RenderCount(), renders); // marks repaint from the cached picture
}

TEST_F(MarkingTest, ChartToolsAndTheLinkedViewRectangle)
{
    CMarkingChart chart, overview;
    chart.resize(400, 300);
    // The linked chart shows which part of the x axis this one displays. It is brought up to date
    // when a selection is made, as the checks on ViewRect show.
    chart.SetLinkedChart(&overview);
    ASSERT_TRUE(chart.LoadProfileWithMarks(&Db(), 0, 0, kY, std::vector<int>(6, 1)));
    chart.RenderChart();
    chart.OnToolCommand(CMarkingChart::kCmdMove);
    EXPECT_EQ(chart.ToolMode(), CMarkingChart::kModeMove);
    chart.OnToolCommand(CMarkingChart::kCmdZoomInBar);
    EXPECT_EQ(chart.ToolMode(), CMarkingChart::kModeZoomInBar);
    // Reset goes back to the select tool as well as to a zoom of 1.
    chart.OnToolCommand(CMarkingChart::kCmdReset);
    EXPECT_EQ(chart.ToolMode(), CMarkingChart::kModeSelect);
    EXPECT_EQ(chart.Zoom(), 1.0);
    const QPoint a = chart.DataToPixel(2.0, 12.0);
    ASSERT_TRUE(chart.SelectPixels(QRect(a, a + QPoint(20, 20))));
    EXPECT_TRUE(overview.HasViewRect());
    EXPECT_DOUBLE_EQ(overview.ViewRect().left(), chart.ViewMinX());
    EXPECT_DOUBLE_EQ(overview.ViewRect().right(), chart.ViewMaxX());
    // A rectangle outside the plot keeps the previous selection.
    const double minX = chart.SelMinX();
    // The rectangle lies wholly above and left of the widget. It is refused, and the earlier
    // selection survives.
    EXPECT_FALSE(chart.SelectPixels(QRect(-50, -50, 10, 10)));
    EXPECT_EQ(chart.SelMinX(), minX);
}

// The mouse and keyboard paths: a left drag selects (or zooms), Delete marks,
// the space bar moves while held.
TEST_F(MarkingTest, ChartMouseAndKeyboard)
{
    SetColumn(0, kY, {0, 10, 0, 10, 0, 10});
    CMarkingChart chart;
    chart.resize(400, 300);
    ASSERT_TRUE(chart.LoadProfileWithMarks(&Db(), 0, 0, kY, std::vector<int>(6, 1)));
    chart.RenderChart();
    // Sends the events as Qt would deliver them: the move names no button of its own but reports
    // the left one as held, and the release reports none held. sendEvent returns after the chart
    // has handled the event, so its state can be checked at once.
    const auto drag = [&](QPoint from, QPoint to) {
        QMouseEvent press(QEvent::MouseButtonPress, from, chart.mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&chart, &press);
        QMouseEvent move(QEvent::MouseMove, to, chart.mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&chart, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, chart.mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(&chart, &release);
    };
    const auto key = [&](QEvent::Type type, int k) {
        QKeyEvent e(type, k, Qt::NoModifier);
        QApplication::sendEvent(&chart, &e);
    };
    // Points 3 and 5 (y 10, x 4 and 6).
    const QPoint a = chart.DataToPixel(3.5, 10.0) - QPoint(0, 5);
    // The drag runs from x 3.5 to 6.5 and from just above y 10 down to 9. Point 4 lies in that x
    // range too, but its y of 0 keeps it out.
    const QPoint b = chart.DataToPixel(6.5, 9.0);
    drag(a, b);
    ASSERT_TRUE(chart.HasSelection());
    key(QEvent::KeyPress, Qt::Key_Delete);
    EXPECT_EQ(chart.KeepFlags(), (std::vector<int>{1, 1, 1, 0, 1, 0}));

    // Zoom to area: a drag under 3 pixels does nothing, a real one zooms.
    chart.OnToolCommand(CMarkingChart::kCmdZoomArea);
    const QPoint c(chart.PlotLeft() + 50, chart.PlotTop() + 50);
    // The drag is 40 pixels high but 2 wide, so one short side is enough for it to be ignored.
    drag(c, c + QPoint(2, 40));
    EXPECT_EQ(chart.Zoom(), 1.0);
    // An area a quarter of the plot in each direction zooms about four times; the tolerance covers
    // rounding to whole pixels.
    drag(c, c + QPoint(chart.PlotWidth() / 4, chart.PlotHeight() / 4));
    EXPECT_NEAR(chart.Zoom(), 4.0, 0.2);

    // Space: move while held, then back.
    key(QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(chart.ToolMode(), CMarkingChart::kModeMove);
    key(QEvent::KeyRelease, Qt::Key_Space);
    // Release returns to the tool in use before the key was pressed, here zoom to area, and not to
    // the default select tool.
    EXPECT_EQ(chart.ToolMode(), CMarkingChart::kModeZoomArea);
    // Delete and Restore in the menu only with a selection.
    CMarkingChart empty;
    // Built without a parent, the menu belongs to the caller, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(empty.BuildContextMenu(nullptr));
    for (QAction* action : menu->actions()) {
        const int command = action->data().toInt();
        if (command == CMarkingChart::kCmdDelete || command == CMarkingChart::kCmdRestore) {
            EXPECT_FALSE(action->isEnabled());
        }
    }
}

// ---- the marking dialog ---------------------------------------------------------

TEST_F(MarkingTest, MaskColumnMasksExactlyTheMarkedPoints)
{
    struct Case {
        const char* name;
        int status;
        std::vector<std::vector<double>> expected; // lines in database order
    };
    const Case cases[] = {
        // Reset: line 100 visited with points 1-2 marked, line 110 with point 5.
        {"reset", CDlgPointMarking::kStatusReset,
         {Mask({1, 0, 0, 1, 1, 1}), Mask({1, 1, 1, 1, 1, 0}), Mask({1, 1, 1, 1, 1, 1})}},
        // Null: everything marked except the points restored on visited lines.
        {"null", CDlgPointMarking::kStatusNull,
         {Mask({0, 1, 1, 0, 0, 0}), Mask({0, 0, 0, 0, 0, 1}), Mask({0, 0, 0, 0, 0, 0})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open();
        const QString name = QStringLiteral("Mask_%1").arg(QString::fromUtf8(c.name));
        auto d = MarkingDialog(name);
        // The status comes before marks and moves, since it sets the state that lines start from.
        d->OnStatusChanged(c.status);
        ASSERT_EQ(d->CurrentLine(), 0);
        const bool mark = c.status == CDlgPointMarking::kStatusReset;
        MarkPoints(*d->Chart(), 1, 2, mark);
        d->OnNextLine();
        ASSERT_EQ(d->CurrentLine(), 1);
        MarkPoints(*d->Chart(), 5, 5, mark);
        ASSERT_TRUE(d->OnSaveComplete());
        EXPECT_EQ(d->result(), QDialog::Accepted);
        // The column did not exist before; saving creates it, so its index is looked up
        // afterwards.
        const int column = Db().GetChannelIndex(name);
        ASSERT_GE(column, 0);
        for (int l = 0; l < 3; ++l)
            EXPECT_EQ(Column(l, column), c.expected[static_cast<size_t>(l)]) << "line " << l;
    }
}

TEST_F(MarkingTest, AppendKeepsUnvisitedLinesAndStartsFromTheMaskColumn)
{
    SetColumn(0, kTail, Mask({1, 0, 1, 1, 1, 1}));
    SetColumn(2, kTail, Mask({0, 0, 1, 1, 1, 1}));
    auto d = MarkingDialog(QStringLiteral("Tail"));
    d->OnStatusChanged(CDlgPointMarking::kStatusAppend);
    EXPECT_EQ(d->Keep(), (std::vector<int>{1, 0, 1, 1, 1, 1}));
    EXPECT_EQ(d->Chart()->KeepFlags(), (std::vector<int>{1, 0, 1, 1, 1, 1}));
    MarkPoints(*d->Chart(), 4, 4);
    ASSERT_TRUE(d->OnSaveComplete()); // Append asks nothing
    // Point 1 was null in the column already and point 4 was marked here; both end up null.
    EXPECT_EQ(Column(0, kTail), Mask({1, 0, 1, 1, 0, 1}));
    EXPECT_EQ(Column(1, kTail)[0], coltest::Value(1, kTail, 0)); // never visited: untouched
    EXPECT_EQ(Column(2, kTail), Mask({0, 0, 1, 1, 1, 1}));
}

TEST_F(MarkingTest, AppendIsRefusedWithoutAnExistingMaskColumn)
{
    auto d = MarkingDialog(QStringLiteral("NoSuchColumn"));
    // Marks a point before the status change, so the test can tell that the refusal puts the
    // status back to Reset without reloading the chart.
    MarkPoints(*d->Chart(), 0, 0);
    d->OnStatusChanged(CDlgPointMarking::kStatusAppend);
    EXPECT_EQ(d->StatusCombo()->currentIndex(), CDlgPointMarking::kStatusReset);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().last().contains(QStringLiteral("Append")));
    EXPECT_EQ(d->Chart()->KeepFlags(), (std::vector<int>{0, 1, 1, 1, 1, 1})); // marks kept
}

// Names are compared whole, with their case and trailing spaces. A near miss must not be taken for
// an existing column, because saving would then overwrite the data in it.
TEST_F(MarkingTest, MaskColumnIsFoundByItsExactNameOnly)
{
    const std::vector<double> mag0 = Column(0, kMag);
    struct Case {
        const char* text;
        int found; // FindMaskColumn
    };
    const Case cases[] = {{"Mag", kMag}, {"Ma", -1}, {"mag", -1}, {"MAG", -1}, {"Mag ", -1}, {"Tail", kTail}};
    {
        auto d = MarkingDialog(QString());
        for (const Case& c : cases) {
            d->MaskCombo()->setEditText(QString::fromUtf8(c.text));
            EXPECT_EQ(d->FindMaskColumn(), c.found) << c.text;
        }
    }
    // No name: the input check refuses, nothing is written.
    {
        const QString before = zrdbtest::Dump(Db());
        auto d = MarkingDialog(QString());
        EXPECT_FALSE(d->OnSaveComplete());
        EXPECT_EQ(zrdbtest::Dump(Db()), before);
    }
    // A prefix is a new column; the column it begins is untouched.
    {
        // "Ma" is the beginning of "Mag" but a name of its own, so one column is added and Mag
        // keeps the values copied in `mag0`.
        const int before = Db().GetChannelCount();
        auto d = MarkingDialog(QStringLiteral("Ma"));
        MarkPoints(*d->Chart(), 0, 0);
        ASSERT_TRUE(d->OnSaveComplete());
        EXPECT_EQ(Db().GetChannelCount(), before + 1);
        EXPECT_EQ(Column(0, Db().GetChannelIndex(QStringLiteral("Ma"))), Mask({0, 1, 1, 1, 1, 1}));
        EXPECT_EQ(Column(0, kMag), mag0);
    }
    // A case variant of another column's name is refused with a free name.
    {
        const QString before = zrdbtest::Dump(Db());
        // The name differs from Mag in case alone, so the save neither overwrites Mag nor creates
        // a second column beside it. The box is filled with a name that can be used.
        auto d = MarkingDialog(QStringLiteral("mag"));
        EXPECT_FALSE(d->OnSaveComplete());
        EXPECT_EQ(d->MaskCombo()->currentText(), QStringLiteral("mag_1"));
        EXPECT_EQ(zrdbtest::Dump(Db()), before);
    }
    // The exact name asks before overwriting; No proposes a free name.
    {
        const QString before = zrdbtest::Dump(Db());
        auto d = MarkingDialog(QStringLiteral("Mag"));
        // The answer is queued before the save that asks the question.
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
        EXPECT_FALSE(d->OnSaveComplete());
        EXPECT_EQ(d->MaskCombo()->currentText(), QStringLiteral("Mag_1"));
        EXPECT_EQ(zrdbtest::Dump(Db()), before);
        // The refusal put "Mag_1" in the box, so the name is typed again. With Yes, the values of
        // Mag are replaced by the mask: null at point 3 and 1 elsewhere.
        d->MaskCombo()->setEditText(QStringLiteral("Mag"));
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        MarkPoints(*d->Chart(), 3, 3);
        ASSERT_TRUE(d->OnSaveComplete());
        EXPECT_EQ(Column(0, kMag), Mask({1, 1, 1, 0, 1, 1}));
    }
}

// A database without lines, and a line without points, give empty charts and
// no writes, whatever is pressed.
TEST_F(MarkingTest, EmptyDatabaseAndEmptyLine)
{
    ZrDataBase empty;
    CDlgPointMarking d(&empty);
    d.SetProgress({});
    d.MaskCombo()->setEditText(QStringLiteral("M"));
    // Each handler is called without a current line. None may fail, and the save is refused, so no
    // column is added.
    d.OnNextLine();
    d.OnPreviousLine();
    d.OnApplyLimits();
    d.OnReturnAll();
    d.OnStatusChanged(CDlgPointMarking::kStatusNull);
    EXPECT_FALSE(d.OnSaveComplete());
    EXPECT_EQ(empty.GetChannelCount(), 0);
    EXPECT_EQ(d.CurrentLine(), -1);

    const int line = Db().AddLine(0, QStringLiteral("Line"), QStringLiteral("900"));
    // The dialog opens on the database's current line, so this makes it start on the line without
    // points.
    Db().SetIndex(line);
    auto m = MarkingDialog(QStringLiteral("M"));
    ASSERT_EQ(m->CurrentLine(), line);
    EXPECT_TRUE(m->Chart()->Records().empty());
    m->OnReturnAll();
    EXPECT_EQ(m->Min(), 0.0);
    EXPECT_EQ(m->Max(), 0.0);
    MarkPoints(*m->Chart(), 0, 0);
    // A line without points does not stop the save. Its limits are 0, marking does nothing, and
    // the other lines get a mask with all points kept.
    ASSERT_TRUE(m->OnSaveComplete());
    EXPECT_EQ(Column(0, Db().GetChannelIndex(QStringLiteral("M"))), std::vector<double>(6, 1.0));
}

TEST_F(MarkingTest, UniqueColumnNames)
{
    auto d = MarkingDialog(QString());
    Db().AddChannel(QStringLiteral("Mag_1"), 0);
    // A trailing "_" with or without a number is cut off before a free number is sought, so
    // "Mag_1" and "Mag_" both lead to "Mag_2", as "Mag_1" is taken. "Mag_x" has no number at its
    // end and stays whole. A number is added even when the name itself is free, as "New" shows.
    const std::pair<const char*, const char*> cases[] = {
        {"Mag", "Mag_2"}, {"Mag_1", "Mag_2"}, {"Mag_", "Mag_2"}, {"Mag_x", "Mag_x_1"}, {"New", "New_1"}, {"", "_1"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(d->MakeUniqueColumnName(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
}

// A cancelled write is undone completely, whether it was overwriting a column (Mag) or adding one
// (Fresh). The edit made beforehand is not saved to file, so reloading the file could not bring
// this state back.
TEST_F(MarkingTest, CancelledWriteRestoresTheDatabase)
{
    // An unsaved edit before the tool survives the cancel.
    SetColumn(0, kMag, {1, 2, 3, 4, 5, 6});
    const QString before = zrdbtest::Dump(Db());
    const int columns = Db().GetChannelCount();
    for (const char* name : {"Mag", "Fresh"}) {
        SCOPED_TRACE(name);
        auto d = MarkingDialog(QString::fromUtf8(name));
        // The first step goes through and the second is refused, so the write has begun when it is
        // cancelled.
        d->SetProgress(CancelAfter(1));
        MarkPoints(*d->Chart(), 0, 2);
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
        EXPECT_FALSE(d->OnSaveComplete());
        EXPECT_TRUE(d->WasCancelled());
        EXPECT_EQ(Db().GetChannelCount(), columns);
        EXPECT_EQ(zrdbtest::Dump(Db()), before);
        // The checkpoint that served the undo must be gone, or it would stay behind for later
        // commands.
        EXPECT_FALSE(Db().HasCheckpoint());
        // The marks stay for another try.
        EXPECT_EQ(d->Chart()->KeepFlags(), (std::vector<int>{0, 0, 0, 1, 1, 1}));
    }
}

TEST_F(MarkingTest, NavigationRemembersEachLinesLimitsAndMarks)
{
    auto d = MarkingDialog(QStringLiteral("M"));
    EXPECT_EQ(d->LineOrder(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(d->Min(), coltest::Value(0, kY, 0));
    EXPECT_EQ(d->Max(), coltest::Value(0, kY, 5));
    EXPECT_TRUE(d->LineLabel()->text().contains(QStringLiteral("100")));
    // Apply with Max below the top two points marks them; null counts as above.
    SetColumn(0, kY, {5, 6, 7, 8, 9, kNullV});
    // The column was changed behind the dialog's back, so the chart has to load it again.
    d->OnDisplayChanged();
    d->MinEdit()->setText(QStringLiteral("not a number"));
    d->MaxEdit()->setText(QStringLiteral("8"));
    // A Min that cannot be read does not stop Apply. Max 8 marks the 9 and the null, while the 8
    // is on the limit and stays.
    d->OnApplyLimits();
    EXPECT_EQ(d->Chart()->KeepFlags(), (std::vector<int>{1, 1, 1, 1, 0, 0}));
    d->OnPreviousLine(); // at the first line: stores it and stays
    EXPECT_EQ(d->CurrentLine(), 0);
    // Once a line has been stored the status can no longer be changed, since stored marks depend
    // on the state they started from.
    EXPECT_FALSE(d->StatusCombo()->isEnabled());
    EXPECT_EQ(d->States().at(0).keep, (std::vector<int>{1, 1, 1, 1, 0, 0}));
    d->OnNextLine();
    EXPECT_EQ(d->CurrentLine(), 1);
    EXPECT_EQ(d->Max(), 8.0); // the limits carry over
    EXPECT_EQ(d->Chart()->KeepFlags(), std::vector<int>(6, 1));
    d->OnPreviousLine();
    EXPECT_EQ(d->Chart()->KeepFlags(), (std::vector<int>{1, 1, 1, 1, 0, 0}));
    // Clears the marks, sets both limits from the line's values and stores the result for the line
    // at once, without a move to another line.
    d->OnReturnAll();
    EXPECT_EQ(d->Chart()->KeepFlags(), std::vector<int>(6, 1));
    // The null is no value: the limits are those of the values present.
    EXPECT_EQ(d->Max(), 9.0);
    EXPECT_EQ(d->Min(), 5.0);
    EXPECT_EQ(d->MaxEdit()->text().toDouble(), 9.0);
    EXPECT_EQ(d->States().at(0).keep, std::vector<int>(6, 1));
}

TEST_F(MarkingTest, RunPointMarkingWritesOnlyOnSaveComplete)
{
    const QString before = zrdbtest::Dump(Db());
    // The function plays the user while the modal dialog runs, so it is registered before
    // RunPointMarking. This first user marks everything and rejects, and not even an empty column
    // may be left behind.
    Answer<CDlgPointMarking>([](CDlgPointMarking& d) {
        d.SetProgress({});
        d.MaskCombo()->setEditText(QStringLiteral("M"));
        d.Chart()->SetAllMarked(true);
        d.reject();
    });
    EXPECT_EQ(zr::RunPointMarking(View()), QDialog::Rejected);
    EXPECT_EQ(zrdbtest::Dump(Db()), before);
    Answer<CDlgPointMarking>([](CDlgPointMarking& d) {
        d.SetProgress({});
        d.MaskCombo()->setEditText(QStringLiteral("M"));
        d.Chart()->SetAllMarked(true);
        d.OnSaveComplete();
    });
    EXPECT_EQ(zr::RunPointMarking(View()), QDialog::Accepted);
    const int column = Db().GetChannelIndex(QStringLiteral("M"));
    ASSERT_GE(column, 0);
    EXPECT_EQ(Column(0, column), std::vector<double>(6, kNullV));
    EXPECT_EQ(Column(2, column), std::vector<double>(6, 1.0));
    // The name is remembered for the next run.
    CDlgPointMarking again(&Db());
    EXPECT_EQ(again.MaskCombo()->currentText(), QStringLiteral("M"));
}

// ---- masking by a reference column ------------------------------------------------

TEST_F(MarkingTest, ApplyMaskNullsTheChosenColumnsWhereTheReferenceIsNull)
{
    struct Case {
        const char* name;
        int reference;            // column
        // These lists have an empty entry at 0, so column c sits at c + 1. The reference list has
        // none, and its position is the column itself.
        int applied[3];           // list positions (column + 1, 0 none)
        std::vector<int> changed; // columns that follow the reference's nulls
    };
    const Case cases[] = {
        {"one column", kTail, {kMag + 1, 0, 0}, {kMag}},
        {"only the third list", kTail, {0, 0, kY + 1}, {kY}},
        {"two columns", kTail, {kY + 1, 0, kMag + 1}, {kY, kMag}},
        {"reference itself", kTail, {kTail + 1, kMag + 1, 0}, {kTail, kMag}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a fresh database, since the one before has put nulls into its columns.
        Open();
        const std::vector<double> ref = {1, kNullV, 3, kNullV, 5, 6};
        for (int l = 0; l < 3; ++l)
            SetColumn(l, kTail, l == 1 ? std::vector<double>(6, 7.0) : ref);
        // The reference has a value at point 0 where Mag is null. Masking adds nulls and does not
        // bring values back, so the null must remain.
        SetColumn(0, kMag, {kNullV, 2, 3, 4, 5, 6}); // already null stays null
        // Indexed by line, then column. Column 3 holds text and gets an empty entry, so that later
        // columns keep their index.
        std::vector<std::vector<std::vector<double>>> before(3);
        for (int l = 0; l < 3; ++l)
            for (int col = 0; col <= kTail; ++col)
                before[static_cast<size_t>(l)].push_back(col == 3 ? std::vector<double>() : Column(l, col));
        CDlgApplyMask d(&View());
        d.SetProgress({});
        d.ReferenceCombo()->setCurrentIndex(c.reference);
        for (int k = 0; k < 3; ++k)
            d.AppliedCombo(k)->setCurrentIndex(c.applied[k]);
        ASSERT_TRUE(d.OnApplyMask());
        EXPECT_EQ(d.result(), QDialog::Accepted);
        for (int l = 0; l < 3; ++l) {
            // Goes through the numeric columns up to Tail and not just the chosen ones, so a write
            // to the wrong column is noticed.
            for (int col = 0; col <= kTail; ++col) {
                if (col == 3)
                    continue; // the text column
                std::vector<double> expected = before[static_cast<size_t>(l)][static_cast<size_t>(col)];
                const bool follows = std::find(c.changed.begin(), c.changed.end(), col) != c.changed.end();
                if (follows && l != 1)
                    expected[1] = expected[3] = kNullV;
                EXPECT_EQ(Column(l, col), expected) << "line " << l << " column " << col;
            }
        }
    }
}

TEST_F(MarkingTest, ApplyMaskRefusesBadChoicesAndRestoresOnCancel)
{
    SetColumn(0, kTail, {kNullV, 1, 1, 1, 1, 1});
    const QString before = zrdbtest::Dump(Db());
    struct Case {
        int reference;
        int applied[3];
        const char* message;
    };
    // The cases are no reference, no column to mask, and column 1 chosen in the first and third
    // list with an empty one between. The empty entry may be repeated, a column may not.
    const Case cases[] = {
        {-1, {1, 0, 0}, "Current mask reference channel is empty"},
        {kTail, {0, 0, 0}, "All entries of applied channel cannot be empty"},
        {kTail, {2, 0, 2}, "The applied channel cannot be selected repeatedly"},
    };
    for (const Case& c : cases) {
        CDlgApplyMask d(&View());
        d.SetProgress({});
        d.ReferenceCombo()->setCurrentIndex(c.reference);
        for (int k = 0; k < 3; ++k)
            d.AppliedCombo(k)->setCurrentIndex(c.applied[k]);
        EXPECT_FALSE(d.OnApplyMask());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().last(), QString::fromUtf8(c.message));
        EXPECT_EQ(zrdbtest::Dump(Db()), before);
    }
    CDlgApplyMask d(&View());
    // The very first step is refused. The dialog reports the cancel, and the database and its
    // checkpoint are as they were before.
    d.SetProgress(CancelAfter(0));
    d.ReferenceCombo()->setCurrentIndex(kTail);
    d.AppliedCombo(0)->setCurrentIndex(kMag + 1);
    EXPECT_FALSE(d.OnApplyMask());
    EXPECT_TRUE(d.WasCancelled());
    EXPECT_EQ(zrdbtest::Dump(Db()), before);
    EXPECT_FALSE(Db().HasCheckpoint());
}

TEST_F(MarkingTest, ApplyMaskRemembersListPositions)
{
    {
        // The inner scope ends this dialog before the next one is built, so the second can know
        // the choices just from what OK stored.
        CDlgApplyMask d(&View());
        d.SetProgress({});
        d.ReferenceCombo()->setCurrentIndex(kTail);
        d.AppliedCombo(1)->setCurrentIndex(kMag + 1);
        ASSERT_TRUE(d.OnApplyMask());
    }
    {
        CDlgApplyMask d(&View());
        EXPECT_EQ(d.ReferenceCombo()->currentIndex(), kTail);
        EXPECT_EQ(d.AppliedCombo(0)->currentIndex(), 0);
        EXPECT_EQ(d.AppliedCombo(1)->currentIndex(), kMag + 1);
    }
    // A remembered position past the lists falls back to the first entry.
    Db().DeleteChannel(kTail);
    // With Tail gone its remembered position 12 is past the end of the reference list and falls
    // back to 0. Mag's position 3 still exists and is restored.
    CDlgApplyMask d(&View());
    EXPECT_EQ(d.ReferenceCombo()->currentIndex(), 0);
    EXPECT_EQ(d.AppliedCombo(1)->currentIndex(), kMag + 1);
}

} // namespace
