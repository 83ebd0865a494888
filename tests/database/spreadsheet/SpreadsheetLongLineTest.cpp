#include <gtest/gtest.h>

#include <vector>

#include "database/CDlgGridView.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/spreadsheet/ZrGridModel.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/common/TestSupport.h"

namespace {

// A line longer than the database's storage chunks (8,000 values), so that
// the view's partial reads cross chunk boundaries.
constexpr int kLongLinePoints = 20005;

class SpreadsheetLongLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::ZrUiScript::SetScripted(true);
        path = dir.File(QStringLiteral("long.zdb"));
        ZrDataBase db;
        db.SetDbPath(path);
        db.AddChannel(QStringLiteral("A"), ZR_STYLE_NUMERIC);
        db.AddChannel(QStringLiteral("B"), ZR_STYLE_NUMERIC);
        ASSERT_EQ(db.AddLine(0, QStringLiteral("Line"), QStringLiteral("1")), 0);
        std::vector<double> values(kLongLinePoints);
        for (int i = 0; i < kLongLinePoints; ++i)
            values[size_t(i)] = i == 8000 ? ZR_NULL_VALUE : i * 0.5;
        ASSERT_TRUE(db.GetLine(0)->GetChannel(0)->SetChannelData(values.data(), kLongLinePoints));
        for (int i = 0; i < kLongLinePoints; ++i)
            values[size_t(i)] = -i;
        ASSERT_TRUE(db.GetLine(0)->GetChannel(1)->SetChannelData(values.data(), kLongLinePoints));
        ASSERT_TRUE(db.SaveFile());
    }
    void TearDown() override { zr::ZrUiScript::SetScripted(false); }

    zrtest::ScratchDir dir;
    QString path;
};

TEST_F(SpreadsheetLongLineTest, RangeReadsMatchSingleValues)
{
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    ZrChannel* a = db.GetLine(0)->GetChannel(0);
    struct Case {
        int first;
        int count;
    };
    // Inside one chunk, across chunk ends, the last partial chunk, and ranges
    // reaching outside the column on either side; then whole chunks, read
    // straight into the caller's array, up to and past the column's end.
    const Case cases[] = {{0, 10},     {7990, 20},    {15999, 2},    {19990, 30},           {-5, 10},
                          {kLongLinePoints, 3}, {-3, 2}, {0, 8000},  {8000, 8000},          {8000, 8001},
                          {16000, 4005}, {16000, 6000}, {0, kLongLinePoints}, {-8000, 30000}};
    for (const Case& c : cases) {
        std::vector<double> got(size_t(c.count), 0.0);
        ASSERT_EQ(a->GetValueRange(c.first, c.count, got.data()), c.count);
        for (int i = 0; i < c.count; ++i) {
            const int p = c.first + i;
            const double want = (p < 0 || p >= kLongLinePoints || p == 8000) ? ZR_NULL_VALUE : p * 0.5;
            EXPECT_EQ(got[size_t(i)], want) << c.first << "+" << i;
        }
    }
    double one = 0;
    EXPECT_EQ(a->GetValueRange(0, 0, &one), 0);
    EXPECT_EQ(a->GetValueRange(0, 1, nullptr), 0);
    // Unsaved edits of a column in memory are what a range read gives.
    a->SetValue(8001, 7.0);
    std::vector<double> got(3);
    a->GetValueRange(8000, 3, got.data());
    EXPECT_EQ(got, (std::vector<double>{ZR_NULL_VALUE, 7.0, 8002 * 0.5}));
}

TEST_F(SpreadsheetLongLineTest, ViewShowsEveryPartOfTheLineAndChangesMadeBehindIt)
{
    CDlgGridView view;
    view.SetLayoutScreenSize(1920, 1080);
    view.SetDatabaseFile(path, QStringLiteral("long.zdb"), false);
    view.OnInitialUpdate();
    ASSERT_NE(view.GetDataBase(), nullptr);
    ZrGridModel* m = view.GetGrid()->GridModel();
    EXPECT_EQ(m->DataRows(), kLongLinePoints);
    EXPECT_EQ(m->CellText(0, 0), QStringLiteral("0.00"));
    EXPECT_EQ(m->CellText(7999, 0), QStringLiteral("3999.50"));
    EXPECT_EQ(m->CellText(8000, 0), QStringLiteral("*"));
    EXPECT_EQ(m->CellText(kLongLinePoints - 1, 1), QStringLiteral("-20004.00"));
    EXPECT_EQ(m->CellText(7999, 0), QStringLiteral("3999.50"));
    // Edits through the grid show at once.
    ASSERT_TRUE(m->setData(m->index(8001, 0), QStringLiteral("1.25")));
    EXPECT_EQ(m->CellText(8001, 0), QStringLiteral("1.25"));
    // A tool writes behind the view and refreshes it, as every tool does.
    view.GetDataBase()->GetLine(0)->GetChannel(1)->SetValue(kLongLinePoints - 1, 3.0);
    view.RefreshLineView(view.GetDataBase()->GetIndex(), true);
    EXPECT_EQ(m->CellText(kLongLinePoints - 1, 1), QStringLiteral("3.00"));
}

} // namespace
