// Column deletion as every tool does it: the profile panes keep their curves
// on the data they were drawn from.
#include "database/charts/CChartCtrl.h"
#include "database/profile/CDlgChartView.h"
#include "database/tools/DeleteColumns.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace deletecolumnstest {

class DeleteColumnsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::ZrUiScript::SetScripted(true);
        zr::ZrUiScript::ClearRecords();
        db = zrdbtest::MakeSample(QString());
        // Columns 7 and 8 beside X, Y, Mag, Note, EM[1..3].
        for (const char* name : {"Seven", "Eight"}) {
            const int c = db->AddChannel(QString::fromLatin1(name), ZR_STYLE_NUMERIC);
            for (int l = 0; l < db->GetLineCount(); ++l) {
                std::vector<double> v(20);
                for (int p = 0; p < 20; ++p)
                    v[size_t(p)] = zrdbtest::SampleValue(l, c, p);
                db->GetLine(l)->GetChannel(c)->SetChannelData(v.data(), 20);
            }
        }
        for (int k = 0; k < 2; ++k) {
            panes.push_back(std::make_unique<CDlgChartView>());
            CDlgChartView::Host host;
            host.database = [this] { return db.get(); };
            host.layout = [this, k](int mode) { layouts[k].push_back(mode); };
            panes.back()->SetHost(std::move(host));
            panes.back()->resize(400, 300);
        }
    }
    void TearDown() override { zr::ZrUiScript::ClearRecords(); }

    std::vector<CDlgChartView*> Panes() const
    {
        std::vector<CDlgChartView*> out;
        for (const auto& p : panes)
            out.push_back(p.get());
        return out;
    }
    static std::vector<std::vector<int>> ChannelsOf(const CDlgChartView& pane)
    {
        std::vector<std::vector<int>> out;
        for (const ProfileCurveGroup& g : pane.Groups())
            out.push_back(g.channels);
        return out;
    }
    // The y values of series `s` against the values of the current line's column.
    ::testing::AssertionResult DrawsColumn(const CDlgChartView& pane, int s, const QString& name) const
    {
        const CChartSeries* series = pane.Chart()->GetSeries(s);
        if (!series)
            return ::testing::AssertionFailure() << "no series " << s;
        if (series->GetName() != name)
            return ::testing::AssertionFailure() << "series named " << series->GetName().toStdString();
        const int c = db->GetChannelIndex(name);
        ZrChannel* ch = db->GetCurLine()->GetChannel(c);
        if (series->GetPointCount() != 20)
            return ::testing::AssertionFailure() << series->GetPointCount() << " points";
        for (int p = 0; p < 20; ++p)
            if (series->GetPoint(size_t(p)).y != ch->GetValue(p))
                return ::testing::AssertionFailure() << "point " << p << " differs";
        return ::testing::AssertionSuccess();
    }

    std::unique_ptr<ZrDataBase> db;
    std::vector<std::unique_ptr<CDlgChartView>> panes;
    std::vector<int> layouts[2];
};

TEST_F(DeleteColumnsTest, CurvesAboveStayOnTheirDataAndCurvesOfTheColumnGo)
{
    CDlgChartView& a = *panes[0];
    a.AddChannelCurve(5);
    a.AddChannelCurve(7);
    a.AddChannelGroup({2, 5, 8});
    CDlgChartView& b = *panes[1];
    b.SetXChannel(7);
    b.AddChannelCurve(1);
    ASSERT_EQ(ChannelsOf(a), (std::vector<std::vector<int>>{{5}, {7}, {2, 8}}));

    EXPECT_EQ(zrtool::DeleteColumns(*db, {5}, Panes()), 1);
    ASSERT_EQ(db->GetChannelCount(), 8);
    EXPECT_EQ(db->GetChannelName(6), QStringLiteral("Seven"));
    // The curve of column 5 went with its group; column 7 is now 6 and its
    // curve still draws the same values.
    EXPECT_EQ(ChannelsOf(a), (std::vector<std::vector<int>>{{6}, {2, 7}}));
    ASSERT_EQ(a.Chart()->GetSeriesCount(), 3);
    EXPECT_TRUE(DrawsColumn(a, 0, QStringLiteral("Seven")));
    EXPECT_TRUE(DrawsColumn(a, 1, QStringLiteral("Mag")));
    EXPECT_TRUE(DrawsColumn(a, 2, QStringLiteral("Eight")));
    // The other pane keeps its curve and its X column.
    EXPECT_EQ(ChannelsOf(b), (std::vector<std::vector<int>>{{1}}));
    EXPECT_EQ(b.XChannel(), 6);

    // A later refresh (as after any tool) finds the same curves.
    a.Refresh();
    EXPECT_EQ(ChannelsOf(a), (std::vector<std::vector<int>>{{6}, {2, 7}}));
    EXPECT_TRUE(DrawsColumn(a, 0, QStringLiteral("Seven")));
}

TEST_F(DeleteColumnsTest, SeveralColumnsInAnyOrderWithRepeatsAndStrayIndices)
{
    CDlgChartView& a = *panes[0];
    a.AddChannelGroup({4, 5, 6});
    a.AddChannelCurve(8);
    a.AddChannelCurve(0);
    panes[1]->SetXChannel(4);
    panes[1]->AddChannelCurve(2);

    EXPECT_EQ(zrtool::DeleteColumns(*db, {4, 6, 99, 5, -1, 6}, Panes()), 3);
    ASSERT_EQ(db->GetChannelCount(), 6);
    EXPECT_EQ(db->GetChannelName(3), QStringLiteral("Note"));
    EXPECT_EQ(db->GetChannelName(4), QStringLiteral("Seven"));
    // The array's group went whole; Eight (8) is now 5.
    EXPECT_EQ(ChannelsOf(a), (std::vector<std::vector<int>>{{5}, {0}}));
    EXPECT_TRUE(DrawsColumn(a, 0, QStringLiteral("Eight")));
    EXPECT_TRUE(DrawsColumn(a, 1, QStringLiteral("X")));
    // A pane plotted against a deleted column goes back to the point number.
    EXPECT_EQ(panes[1]->XChannel(), -1);
    EXPECT_EQ(ChannelsOf(*panes[1]), (std::vector<std::vector<int>>{{2}}));

    // A pane whose last curve went collapses itself.
    layouts[1].clear();
    EXPECT_EQ(zrtool::DeleteColumns(*db, {2}, Panes()), 1);
    EXPECT_TRUE(panes[1]->Groups().empty());
    EXPECT_EQ(layouts[1], std::vector<int>{0});
    EXPECT_EQ(ChannelsOf(a), (std::vector<std::vector<int>>{{4}, {0}}));

    // Without panes the columns still go.
    EXPECT_EQ(zrtool::DeleteColumns(*db, {0}, std::vector<CDlgChartView*>{}), 1);
    EXPECT_EQ(db->GetChannelName(0), QStringLiteral("Y"));
}

} // namespace deletecolumnstest
