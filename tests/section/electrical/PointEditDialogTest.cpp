// The single-sounding editor driven without exec(): how it opens, how it
// steps through the soundings, when Refresh keeps the chart's edited curves,
// what "Sync to Database" writes, and what "Display to Section Map" builds
// and remembers.
#include "section/electrical/CDlgSectionPointEdit.h"

#include "ChartDialogTestSupport.h"
#include "DecayDialogTestSupport.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogStore.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/electrical/CSecChartPointEdit.h"
#include "section/electrical/SectionPointJob.h"
#include "section/electrical/SectionPointSync.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

using zr::model::D2DBox;
using zr::model::ZrSecBasemap;
using zr::section::CDlgSectionPointEdit;
using zr::section::CSecChartPointEdit;
using zr::section::SectionPointSettings;

namespace {

using decaytest::kFirstDecay;
using decaytest::kFirstShort;
using decaytest::kFirstTime;
using decaytest::Range;

// Fixture shared by the dialog tests. The base supplies the database and page; this class swaps in
// a recording job maker and keeps what the dialog reports, so a test can inspect both vectors
// straight after calling a handler.
class PointEditDialogTest : public charttest::ChartCreationTest {
protected:
    // SetUpPage runs inside ASSERT_NO_FATAL_FAILURE because a fatal failure in a helper only
    // leaves that helper; without the wrapper SetUp would go on with a half-built page.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SetUpPage());
        // The maker is installed process-wide and captures this fixture. It copies the settings
        // and returns a stub job, so Display can run to its end without real chart drawing.
        zr::section::SetSectionPointJobMaker([this](const SectionPointSettings& s, ZrDataBase*) {
            built.push_back(s);
            return charttest::StubChartJob(s.frame, 12.0, 10.0);
        });
    }
    void TearDown() override
    {
        // Uninstalled before the base tears down: each test gets its own fixture object, and a
        // maker left behind would push into a destroyed vector.
        zr::section::SetSectionPointJobMaker({});
        ChartCreationTest::TearDown();
    }

    // Opens an editor the way the program would, minus exec(). Targets, runner and callback are
    // set before OnInitDialog, so the dialog is fully wired when its opening code runs. The caller
    // owns the dialog, which must not outlive the fixture because its callback captures it.
    std::unique_ptr<CDlgSectionPointEdit> Open(ZrDataBase* on)
    {
        auto d = std::make_unique<CDlgSectionPointEdit>(on);
        d->SetTargets(charttest::PageTargets(&page, nullptr));
        // The inline runner finishes the job within the handler call, which is why tests can check
        // the built settings on the next line without waiting.
        d->SetRunner(charttest::Inline());
        d->SetLinesWritten([this](const std::vector<int>& lines) { written.push_back(lines); });
        d->OnInitDialog();
        return d;
    }
    std::unique_ptr<CDlgSectionPointEdit> Open() { return Open(&db); }

    // Selects by exact text. A text that is not in the list gives index -1 and so clears the
    // selection. Tests call the matching OnSelchange handler themselves afterwards.
    static void Choose(QComboBox* list, const QString& text) { list->setCurrentIndex(list->findText(text)); }

    // Where the editor stands: line entry and sounding.
    static std::pair<int, int> At(const CDlgSectionPointEdit& d)
    {
        return {d.m_lineList->currentIndex(), d.m_pointList->currentIndex()};
    }

    // Reads one stored value. All three arguments are zero-based positions, line being the place
    // in the database rather than the line number, and nothing is checked for null, so they must
    // exist.
    double Value(int line, int channel, int point) { return db.GetLine(line)->GetChannel(channel)->GetValue(point); }

    // One copy of the settings per chart job made, in order; its size tells how often Display got
    // as far as building.
    std::vector<SectionPointSettings> built;
    // One list of line positions per callback from the dialog, so an empty vector means nothing
    // was reported as written.
    std::vector<std::vector<int>> written;
};

} // namespace

TEST_F(PointEditDialogTest, OpensOnTheFirstSoundingWithTheLinesFirstTwoArraysApplied)
{
    auto d = Open();
    // All three lines are listed, including the one without soundings.
    ASSERT_EQ(d->m_lineList->count(), 3);
    EXPECT_EQ(d->m_lineList->currentIndex(), 0);
    ASSERT_EQ(d->m_pointList->count(), decaytest::kSoundings);
    // Soundings are shown from 1 but held from 0: entry 0 reads "1", and the map name and caption
    // below end in "|1" for m_nPoint 0.
    EXPECT_EQ(d->m_pointList->itemText(0), "1");
    EXPECT_EQ(d->m_pointList->currentIndex(), 0);
    EXPECT_EQ(d->m_nLineSel, 0);
    EXPECT_EQ(d->m_nPoint, 0);
    const QString line = db.GetLineFullName(0);
    EXPECT_EQ(d->m_mapName->text(), "Single Point Section Curve_" + line + "|1");
    EXPECT_EQ(d->m_groupName->text(), "Single Point Section Curve Map");
    EXPECT_EQ(d->m_caption->text(), line + "|1");
    // Both axes offer the same arrays, even "Short", whose length differs from the other two.
    for (QComboBox* list : {d->m_xList, d->m_yList}) {
        QStringList shown;
        for (int i = 0; i < list->count(); ++i)
            shown << list->itemText(i);
        EXPECT_EQ(shown, QStringList({"Time", "Decay", "Short"}));
    }
    EXPECT_EQ(d->m_xList->currentText(), "Time");
    EXPECT_EQ(d->m_yList->currentText(), "Decay");
    // An axis is held as the channel numbers of its array's elements, so the ten elements of
    // "Time" are the ten channels from kFirstTime on.
    EXPECT_EQ(d->m_arrXChannel, Range(kFirstTime, 10));
    EXPECT_EQ(d->m_arrYChannel, Range(kFirstDecay, 10));
    // The opening Refresh gave the chart its configuration.
    EXPECT_EQ(d->m_chart->m_arrXChannel, d->m_arrXChannel);
    EXPECT_EQ(d->m_chart->m_arrYChannel, d->m_arrYChannel);
    EXPECT_EQ(d->m_chart->m_strTitle, d->m_mapName->text());
    EXPECT_EQ(d->m_chart->m_clrMinorGrid, 0xFFFF14u);
    const CSecChartPointEdit::PointCurve* shown = d->m_chart->CurrentCurve();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->nLine, 0);
    EXPECT_EQ(shown->nPoint, 0);
    ASSERT_EQ(shown->vecX.size(), 10u);
    // The test data stores 1 plus the channel number, so element 2 of an array must read 1 + first
    // channel + 2. A curve read from the wrong channel would show a different number.
    EXPECT_EQ(shown->vecX[2], 1.0 + kFirstTime + 2);
    EXPECT_EQ(shown->vecY[2], 1.0 + kFirstDecay + 2);
    // The defaults.
    EXPECT_TRUE(d->m_xLog->isChecked());
    EXPECT_TRUE(d->m_yLog->isChecked());
    EXPECT_EQ(d->m_xLogBase->text(), "10");
    EXPECT_EQ(d->m_curveType->currentText(), "Solid");
    EXPECT_EQ(d->m_curveWidth->text(), "0.01");
    EXPECT_EQ(d->m_pointType->count(), 16);
    EXPECT_EQ(d->m_pointType->currentText(), "Circle");
    EXPECT_EQ(d->m_pointSize->text(), "2");
    EXPECT_EQ(d->m_pointColor->ShownColor(), 200u);
    EXPECT_EQ(d->m_curveColor->ShownColor(), 0u);
    EXPECT_EQ(d->m_meshMode->currentText(), "Logarithmic Display");
    EXPECT_EQ(d->m_meshColor->ShownColor(), 0xFFFF14u);
    EXPECT_EQ(d->m_meshSize->text(), "0.1");
    EXPECT_EQ(d->m_yMeshLength->text(), "6.25");
    // Opening has to be silent; a message here would mean the opening Refresh had rejected the
    // default inputs.
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
    // The log boxes lead their base and mesh-length fields.
    d->m_xLog->setChecked(false);
    // The handler is called directly after the box is changed. Only the horizontal fields may go
    // grey; the vertical mesh length must stay enabled.
    d->OnXLog();
    EXPECT_FALSE(d->m_xLogBase->isEnabled());
    EXPECT_FALSE(d->m_xMeshLength->isEnabled());
    EXPECT_TRUE(d->m_yMeshLength->isEnabled());
}

TEST_F(PointEditDialogTest, BadInputGivesMessagesOrAnEmptyChartNeverACrash)
{
    // No database: nothing to open, and every handler is harmless.
    auto none = Open(nullptr);
    // Open discards the result of OnInitDialog, so it is called once more to see that it reports
    // failure.
    EXPECT_FALSE(none->OnInitDialog());
    none->OnNextPoint();
    none->OnLastPoint();
    none->OnRefresh();
    none->OnBnClickedOk();
    none->OnXArrayUnit();
    EXPECT_TRUE(none->m_chart->m_vecCurves.empty());

    // A database without arrays: empty axis lists, and Refresh and Display
    // stop at their checks.
    ZrDataBase plain;
    // A single plain numeric channel: the database is valid and has a line, but offers no array
    // for either axis.
    plain.AddChannel("X", ZR_STYLE_NUMERIC);
    ASSERT_GE(plain.AddLine(3, "L", "1"), 0);
    plain.SetIndex(0);
    auto d = Open(&plain);
    EXPECT_EQ(d->m_xList->count(), 0);
    // Messages from opening are dropped so that the counts below start at zero.
    zr::ZrUiScript::ClearRecords();
    d->OnRefresh();
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    d->OnDisplayToMap();
    // The record is not cleared in between: one message from Refresh plus two from Display make
    // three.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 3);
    // Even with Yes queued as an answer, Display must not reach the job maker.
    EXPECT_TRUE(built.empty());

    // Arrays of different lengths and a base that is no positive number.
    auto e = Open();
    Choose(e->m_xList, "Short");
    e->OnSelchangeXAxis();
    e->OnRefresh();
    // Unequal lengths do not stop Refresh: the chart takes the 8 elements of "Short" although the
    // vertical axis still has 10.
    EXPECT_EQ(e->m_chart->m_arrXChannel, Range(kFirstShort, 8));
    e->m_yLogBase->setText("-2");
    zr::ZrUiScript::ClearRecords();
    e->OnRefresh();
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    // The rejected "-2" must not reach the chart, which keeps the base 10 it got from the earlier
    // Refresh.
    EXPECT_EQ(e->m_chart->m_dYLogBase, 10.0);
}

TEST_F(PointEditDialogTest, StepsThroughTheSoundingsAcrossLinesAndStopsAtBothEnds)
{
    const int last = decaytest::kSoundings - 1;
    // One step from a starting place to the expected one, each pair being line entry and sounding,
    // both from 0.
    struct Step {
        const char* what;
        std::pair<int, int> from;
        bool next;
        std::pair<int, int> to;
    };
    const Step steps[] = {
        {"within a line forwards", {0, 2}, true, {0, 3}},
        {"within a line backwards", {1, 2}, false, {1, 1}},
        {"last sounding to the next line", {0, last}, true, {1, 0}},
        {"first sounding to the previous line's last", {1, 0}, false, {0, last}},
        {"first sounding of the first line", {0, 0}, false, {0, 0}},
        // L30 has no soundings: L20 ends the survey.
        {"last sounding of the last line with soundings", {1, last}, true, {1, last}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // A fresh editor for each step, so no case inherits the position of the one before.
        auto d = Open();
        const QString mapName = "kept";
        d->m_lineList->setCurrentIndex(s.from.first);
        // The line goes first, because a sounding index only has meaning within the chosen line.
        d->OnSelchangeLine();
        d->m_pointList->setCurrentIndex(s.from.second);
        d->OnSelchangePoint();
        // Set after both selection handlers, since choosing a sounding writes a new map name and
        // would overwrite this marker before the step under test.
        d->m_mapName->setText(mapName);
        if (s.next)
            d->OnNextPoint();
        else
            d->OnLastPoint();
        EXPECT_EQ(At(*d), s.to);
        EXPECT_EQ(d->m_nLineSel, s.to.first);
        EXPECT_EQ(d->m_nPoint, s.to.second);
        EXPECT_EQ(d->m_caption->text(), QString("%1|%2").arg(db.GetLineFullName(s.to.first)).arg(s.to.second + 1));
        // Stepping leaves the map name as it was.
        EXPECT_EQ(d->m_mapName->text(), mapName);
    }
}

TEST_F(PointEditDialogTest, RefreshDropsTheEditedCurvesOnlyWhenTheElementsChange)
{
    // A change made between two Refresh calls, and whether an edited curve in the chart's cache
    // should survive it.
    struct Case {
        const char* what;
        std::function<void(CDlgSectionPointEdit&)> change;
        bool kept;
    };
    const Case cases[] = {
        {"nothing", [](CDlgSectionPointEdit&) {}, true},
        {"log flags and bases",
         [](CDlgSectionPointEdit& d) {
             d.m_xLog->setChecked(false);
             d.m_yLogBase->setText("2");
         },
         true},
        {"styles", [](CDlgSectionPointEdit& d) { d.m_curveWidth->setText("0.5"); }, true},
        {"another horizontal array",
         [](CDlgSectionPointEdit& d) {
             Choose(d.m_xList, "Short");
             d.OnSelchangeXAxis();
         },
         false},
        {"fewer vertical elements", [](CDlgSectionPointEdit& d) { d.m_arrYChannel.pop_back(); }, false},
        {"other elements of as many",
         [](CDlgSectionPointEdit& d) { d.m_arrXChannel.front() = kFirstShort; }, false},
    };
    // Each case opens its own editor, whose opening Refresh has already given the chart the
    // default arrays; the second Refresh then compares against those. The case with as many
    // elements but a different first one shows that comparing lengths alone is not enough.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto d = Open();
        // An edited curve of another sounding in the chart's cache.
        CSecChartPointEdit::PointCurve edited;
        edited.nLine = 1;
        edited.nPoint = 4;
        edited.vecX.assign(10, 7.0);
        edited.vecY.assign(10, 8.0);
        d->m_chart->m_vecCurves.push_back(edited);
        c.change(*d);
        d->OnRefresh();
        bool found = false;
        // The values are compared too: a curve for the same sounding reread from the database
        // would not hold ten times 7.0.
        for (const auto& curve : d->m_chart->m_vecCurves)
            found = found || (curve.nLine == 1 && curve.nPoint == 4 && curve.vecX == edited.vecX);
        EXPECT_EQ(found, c.kept);
        // Kept or dropped, the chart must end up with the dialog's current elements.
        EXPECT_EQ(d->m_chart->m_arrXChannel, d->m_arrXChannel);
        EXPECT_EQ(d->m_chart->m_arrYChannel, d->m_arrYChannel);
    }
    // Both lists empty: nothing to keep curves for.
    auto d = Open();
    // Dialog and chart are both emptied, so their lists compare equal, yet the curve must still
    // go: equality keeps the cache only when there are elements.
    d->m_arrXChannel.clear();
    d->m_arrYChannel.clear();
    d->m_chart->m_arrXChannel.clear();
    d->m_chart->m_arrYChannel.clear();
    d->m_chart->m_vecCurves.push_back({1, 4, {1.0}, {2.0}});
    d->OnRefresh();
    for (const auto& curve : d->m_chart->m_vecCurves)
        EXPECT_FALSE(curve.nLine == 1 && curve.nPoint == 4);
}

TEST_F(PointEditDialogTest, SyncWritesEveryCachedCurveAfterItsQuestionOnly)
{
    auto d = Open();
    // Removes the curve loaded at opening, leaving exactly the two built below.
    d->m_chart->m_vecCurves.clear();
    CSecChartPointEdit::PointCurve a{0, 1, std::vector<double>(10), std::vector<double>(10)};
    CSecChartPointEdit::PointCurve b{1, 5, std::vector<double>(10), std::vector<double>(10)};
    for (int i = 0; i < 10; ++i) {
        a.vecX[std::size_t(i)] = 100.0 + i;
        a.vecY[std::size_t(i)] = 200.0 + i;
        b.vecX[std::size_t(i)] = 300.0 + i;
        // b is unedited: the values it was read with.
        b.vecY[std::size_t(i)] = Value(1, kFirstDecay + i, 5);
    }
    d->m_chart->m_vecCurves = {a, b};

    // First round: the question is answered with Cancel, so neither the database nor the callback
    // may see anything.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    d->OnBnClickedOk();
    EXPECT_EQ(Value(0, kFirstTime, 1), 1.0 + kFirstTime);
    EXPECT_TRUE(written.empty());

    // Restarts the records, so that caption 0 below is this round's question and message 1 is the
    // report of success.
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Ok);
    d->OnBnClickedOk();
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Value(0, kFirstTime + i, 1), 100.0 + i);
        EXPECT_EQ(Value(0, kFirstDecay + i, 1), 200.0 + i);
        EXPECT_EQ(Value(1, kFirstTime + i, 5), 300.0 + i);
        // Writing back the values b was read with leaves them as they were, while its horizontal
        // values above did change.
        EXPECT_EQ(Value(1, kFirstDecay + i, 5), 1.0 + kFirstDecay + i);
    }
    // Other soundings and channels are untouched.
    EXPECT_EQ(Value(0, kFirstTime, 0), 1.0 + kFirstTime);
    EXPECT_EQ(Value(0, kFirstShort, 1), 1.0 + kFirstShort);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0], std::vector<int>({0, 1}));
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions().value(0), "Sync to database");
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().value(1), "Successfully modify database!");
    // Syncing is not the accepting action, although its handler is the OK button's; Accepted is
    // reserved for Display.
    EXPECT_FALSE(d->result() == QDialog::Accepted);
}

// Tests the writer without a dialog. Several curves may address the same cell, and the outcome
// must match writing them one after another; when that final outcome equals what is stored, no
// channel counts as written, even if an earlier curve had a different value.
TEST(PointSyncTest, WritesAsValueByValueWouldInCacheOrder)
{
    ZrDataBase db;
    db.AddChannel("Name", 1); // a text channel
    std::vector<int> elements;
    // The text channel is number 0, so the three elements of "A" become channels 1 to 3.
    ASSERT_TRUE(db.AddArrayChannel("A", 3, 0, elements));
    ASSERT_GE(db.AddLine(4, "L", "1"), 0);
    ZrLine* line = db.GetLine(0);
    line->GetChannel(0)->SetData(2, "keep");
    // Four records of 5.0 per element: any cell that still reads 5.0 was not written, and record 7
    // lies beyond the line's end.
    for (int c = 1; c <= 3; ++c) {
        std::vector<double> v(4, 5.0);
        line->GetChannel(c)->SetChannelData(v.data(), 4);
    }
    // Curves refer to these vectors by pointer, so the vectors must live until the write is done.
    const std::vector<double> first{1.0, 2.0, 3.0};
    const std::vector<double> later{9.0};
    const std::vector<double> text{42.0};
    std::vector<zr::section::PointCurveWrite> curves{
        {0, 1, &first, &text}, {0, 1, &later, nullptr}, // the later curve's value wins where it has one
        {0, 7, &first, nullptr},                        // a record outside the line
        {5, 1, &first, nullptr},                        // a line the database does not have
    };
    // X: the array and a channel the line does not have; Y: the text channel.
    const auto result = zr::section::WritePointCurves(db, {1, 2, 3, 99}, {0}, curves);
    EXPECT_EQ(result.lines, std::vector<int>({0}));
    // At record 1 the first curve gives 1, 2, 3 to channels 1 to 3; the later one has a single
    // value and replaces only channel 1, leaving 9, 2, 3.
    EXPECT_EQ(line->GetChannel(1)->GetValue(1), 9.0);
    EXPECT_EQ(line->GetChannel(2)->GetValue(1), 2.0);
    EXPECT_EQ(line->GetChannel(3)->GetValue(1), 3.0);
    EXPECT_EQ(line->GetChannel(1)->GetValue(0), 5.0);
    // A number written to a text channel is stored as plain text, 42.0 as "42", and the other
    // records keep theirs.
    EXPECT_EQ(line->GetChannel(0)->GetData(1), "42");
    EXPECT_EQ(line->GetChannel(0)->GetData(2), "keep");
    // The curve for record 7 must not lengthen the channel.
    EXPECT_EQ(line->GetChannel(1)->GetChannelPointCount(), 4);
    // Writing the same values again rewrites no channel.
    EXPECT_EQ(zr::section::WritePointCurves(db, {1, 2, 3}, {}, {{0, 1, &first, nullptr}, {0, 1, &later, nullptr}})
                  .channelsWritten,
              0);
}

TEST_F(PointEditDialogTest, DisplayBuildsTheChartRemembersItsInputsAndNamesAGroupAnew)
{
    auto d = Open();
    // Every input changed here differs from its default, so the settings and the remembered values
    // below cannot match by accident.
    Choose(d->m_xList, "Short");
    d->OnSelchangeXAxis();
    d->m_xLog->setChecked(false);
    d->m_yLogBase->setText("2");
    d->m_pointList->setCurrentIndex(3);
    d->OnSelchangePoint();
    d->m_curveType->setCurrentIndex(2);
    d->m_pointType->setCurrentIndex(0);
    // Settings are kept only once a chart was built.
    const zr::section::SectionDialogStore store(&db, "SectionDraw", "SectionDraw:SectionPointEdit", "SectionPointEdit:");
    d->OnRefresh();
    // Refresh alone must store nothing, even though it took the new inputs.
    EXPECT_TRUE(store.Read("XChannel").isEmpty());

    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    d->OnDisplayToMap();
    ASSERT_EQ(built.size(), 1u);
    EXPECT_EQ(d->result(), QDialog::Accepted);
    const SectionPointSettings& s = built[0];
    EXPECT_EQ(s.dbPath, db.GetDbPath());
    EXPECT_EQ(s.xChannels, Range(kFirstShort, 8));
    EXPECT_EQ(s.yChannels, Range(kFirstDecay, 10));
    // The sounding with index 3 is named "|4", while nPoint below stays 3.
    EXPECT_EQ(s.param.strMapName, "Single Point Section Curve_" + db.GetLineFullName(0) + "|4");
    EXPECT_EQ(s.param.nLine, 0);
    EXPECT_EQ(s.param.nPoint, 3);
    EXPECT_EQ(s.param.strXLabel, "Short");
    EXPECT_EQ(s.param.strYLabel, "Decay");
    // The flag is off but the base still travels along as 10; the two are independent.
    EXPECT_EQ(s.param.nXLog, 0);
    EXPECT_EQ(s.param.dXLogBase, 10.0);
    EXPECT_EQ(s.param.nYLog, 1);
    EXPECT_EQ(s.param.dYLogBase, 2.0);
    // The curve type is passed as a negative number: list index 2 arrives as -3. The point type
    // below is passed as its plain index.
    EXPECT_EQ(s.param.nCurveType, -3);
    EXPECT_EQ(s.param.nPointType, 0);
    EXPECT_EQ(s.param.dCurveWidth, 0.01);
    EXPECT_EQ(s.param.dPointSize, 2.0);
    EXPECT_EQ(s.param.clrPoint, 200u);
    EXPECT_EQ(s.param.nReferGrid, 1);
    EXPECT_EQ(s.param.clrGrid, 0xFFFF14u);
    EXPECT_EQ(s.param.dGridSize, 0.1);
    EXPECT_EQ(s.param.dGridXLength, 6.25);
    // The chart's frame comes from the page rectangle, not from a field in the dialog.
    EXPECT_EQ(s.frame.xmin, page.GetPageRect()->xmin);
    EXPECT_EQ(s.frame.xmax, page.GetPageRect()->xmax);
    EXPECT_EQ(s.frame.ymax, page.GetPageRect()->ymax);
    // The position in the axis list is remembered, not a channel number: Time is 0, Decay 1, Short
    // 2.
    EXPECT_EQ(store.Read("XChannel"), "2");
    EXPECT_EQ(store.Read("YLogBase"), "2");
    EXPECT_EQ(store.Read("PointType"), "0");

    // A second editor opens with the remembered inputs (the first sounding
    // of the remembered line) and builds beside the first group.
    auto again = Open();
    EXPECT_EQ(again->m_xList->currentText(), "Short");
    EXPECT_FALSE(again->m_xLog->isChecked());
    // The sounding is not remembered: the first editor stood at index 3, this one starts at 0.
    EXPECT_EQ(again->m_pointList->currentIndex(), 0);
    EXPECT_EQ(again->m_chart->m_arrXChannel, Range(kFirstShort, 8));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    again->OnDisplayToMap();
    ASSERT_EQ(built.size(), 2u);
    // Both editors propose the same group name. The second finds it taken and gets "_1"; the
    // missing "_2" shows that the suffix rises by one group at a time.
    EXPECT_NE(page.FindView("Single Point Section Curve Map", -1), nullptr);
    EXPECT_NE(page.FindView("Single Point Section Curve Map_1", -1), nullptr);
    EXPECT_EQ(page.FindView("Single Point Section Curve Map_2", -1), nullptr);

    // Cancel builds nothing; no map at hand leaves the dialog open.
    auto third = Open();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Cancel);
    third->OnDisplayToMap();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    third->OnDisplayToMap();
    // Still the two jobs of the first two editors: neither Cancel nor No added one.
    EXPECT_EQ(built.size(), 2u);
    EXPECT_NE(third->result(), QDialog::Accepted);
}

TEST_F(PointEditDialogTest, AFirstArrayWithoutPositiveValuesOpensOnALinearAxis)
{
    // Depths below the surface in "Time" at the first sounding.
    ZrLine* line = db.GetLine(0);
    // Overwrites record 0 in all ten channels of "Time" with -2 minus the channel number, so none
    // is positive. This has to happen before Open, because the axis kind is chosen while opening.
    for (int c = kFirstTime; c < kFirstTime + 10; ++c)
        line->GetChannel(c)->SetValue(0, -2.0 - c);
    auto d = Open();
    EXPECT_FALSE(d->m_xLog->isChecked());
    EXPECT_FALSE(d->m_xLogBase->isEnabled());
    EXPECT_TRUE(d->m_yLog->isChecked());
    EXPECT_EQ(d->m_chart->m_nXLog, 0);
    // Each axis is judged on its own: "Decay" still has positive values and stays logarithmic.
    EXPECT_EQ(d->m_chart->m_nYLog, 1);
    const CSecChartPointEdit::PointCurve* shown = d->m_chart->CurrentCurve();
    ASSERT_NE(shown, nullptr);
    // The negative values are plotted as they are, neither dropped nor replaced.
    EXPECT_EQ(shown->vecX.front(), -2.0 - kFirstTime);

    // Remembered axes keep their remembered logarithms.
    zr::section::SectionDialogStore store(&db, "SectionDraw", "SectionDraw:SectionPointEdit", "SectionPointEdit:");
    // Stores list positions, 0 for "Time" and 1 for "Decay", under the same names the dialog uses,
    // so the next editor finds them.
    store.WriteNumber("XChannel", 0);
    store.WriteNumber("YChannel", 1);
    store.WriteNumber("XLog", 1);
    auto again = Open();
    // "Time" still has no positive value at this sounding, so the box can be checked only because
    // the stored flag outranks the choice made from the data.
    EXPECT_TRUE(again->m_xLog->isChecked());
}
