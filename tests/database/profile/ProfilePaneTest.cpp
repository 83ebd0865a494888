// The profile pane: which curves it draws and where, the colours they take,
// how its groups follow inserted and deleted columns, and image output.
#include "database/charts/CChartCtrl.h"
#include "database/profile/CDlgChartView.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace profiletest {

constexpr int kX = 0, kY = 1, kMag = 2, kEm1 = 4, kEm2 = 5, kEm3 = 6;
const QColor kBlue(0, 0, 255), kRed(255, 0, 0), kGreen(0, 255, 0);

class ProfilePaneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::ZrUiScript::SetScripted(true);
        zr::ZrUiScript::ClearRecords();
        db = zrdbtest::MakeSample(QString());
        pane = std::make_unique<CDlgChartView>();
        CDlgChartView::Host host;
        host.database = [this] { return db.get(); };
        host.layout = [this](int mode) { layouts.push_back(mode); };
        pane->SetHost(std::move(host));
        pane->resize(400, 300);
        pane->Chart()->SetSmoothing(false);
    }
    void TearDown() override { zr::ZrUiScript::ClearRecords(); }

    // Pixels of exactly `colour` strictly inside the plot, and how many of
    // them lie in the left and right parts, upper and lower halves.
    struct Where {
        int total = 0, leftLow = 0, leftHigh = 0, rightLow = 0, rightHigh = 0;
    };
    Where Find(const QImage& image, const QColor& colour) const
    {
        const QRect plot = pane->Chart()->PlotRect().adjusted(2, 2, -2, -2);
        Where w;
        for (int y = plot.top(); y <= plot.bottom(); ++y) {
            for (int x = plot.left(); x <= plot.right(); ++x) {
                if (image.pixelColor(x, y) != colour)
                    continue;
                ++w.total;
                // A curve through the middle touches every quarter there.
                if (std::abs(x - plot.center().x()) < 10)
                    continue;
                const bool left = x < plot.center().x();
                const bool low = y > plot.center().y();
                (left ? (low ? w.leftLow : w.leftHigh) : (low ? w.rightLow : w.rightHigh)) += 1;
            }
        }
        return w;
    }

    std::unique_ptr<ZrDataBase> db;
    std::unique_ptr<CDlgChartView> pane;
    std::vector<int> layouts;
};

std::vector<std::vector<int>> ChannelsOf(const CDlgChartView& pane)
{
    std::vector<std::vector<int>> out;
    for (const ProfileCurveGroup& g : pane.Groups())
        out.push_back(g.channels);
    return out;
}

TEST_F(ProfilePaneTest, ChosenChannelsAreDrawnInPaletteColoursWhereTheirValuesLie)
{
    pane->AddChannelCurve(kMag);
    QImage one = pane->RenderImage();
    const Where mag = Find(one, kBlue);
    // Mag rises along the line: low on the left, high on the right.
    EXPECT_GT(mag.total, 100);
    EXPECT_GT(mag.leftLow, 20);
    EXPECT_GT(mag.rightHigh, 20);
    EXPECT_EQ(mag.leftHigh, 0);
    EXPECT_EQ(mag.rightLow, 0);
    EXPECT_EQ(Find(one, kRed).total, 0);

    // A falling curve on its own axis, in the second colour.
    std::vector<double> falling(20);
    for (int p = 0; p < 20; ++p)
        falling[size_t(p)] = 50.0 - p;
    db->GetCurLine()->GetChannel(kY)->SetChannelData(falling.data(), 20);
    pane->AddChannelCurve(kY);
    const QImage two = pane->RenderImage();
    const Where y = Find(two, kRed);
    EXPECT_GT(y.leftHigh, 20);
    EXPECT_GT(y.rightLow, 20);
    EXPECT_EQ(y.leftLow, 0);
    EXPECT_EQ(y.rightHigh, 0);
    EXPECT_EQ(pane->Chart()->GetSeriesCount(), 2);
    EXPECT_EQ(pane->Chart()->GetTitle(), db->GetCurLine()->GetLineFullName());
    // The first curve opened the pane.
    ASSERT_FALSE(layouts.empty());
    EXPECT_EQ(layouts.front(), 1);

    // Removing the last curve empties the chart and collapses the pane.
    pane->RemoveChannelCurve(kMag);
    pane->RemoveChannelCurve(kY);
    EXPECT_TRUE(pane->Groups().empty());
    EXPECT_EQ(Find(pane->RenderImage(), kBlue).total, 0);
    EXPECT_EQ(layouts.back(), 0);
}

TEST_F(ProfilePaneTest, AddingHeldChannelsChangesNothingAndArraysMakeOneGroup)
{
    pane->AddChannelCurve(kMag);
    pane->AddChannelCurve(kMag);
    pane->AddChannelGroup({kEm2, kMag});
    pane->AddChannelGroup({kEm1, kEm2, kEm3});
    ASSERT_EQ(ChannelsOf(*pane), (std::vector<std::vector<int>>{{kMag}, {kEm2}, {kEm1, kEm3}}));
    EXPECT_TRUE(pane->IsInMultiChannelGroup(kEm3));
    EXPECT_FALSE(pane->IsInMultiChannelGroup(kEm2));
    const CChartCtrl* chart = pane->Chart();
    ASSERT_EQ(chart->GetSeriesCount(), 4);
    EXPECT_EQ(chart->GetSeries(3)->GetGroupName(), QStringLiteral("EM"));
    EXPECT_EQ(chart->GetSeries(0)->GetGroupName(), QString());
    // Colours in palette order: blue, red, green, then the fourth entry.
    EXPECT_EQ(chart->GetSeries(0)->GetColour(), kBlue);
    EXPECT_EQ(chart->GetSeries(1)->GetColour(), kRed);
    EXPECT_EQ(chart->GetSeries(2)->GetColour(), kGreen);
    EXPECT_EQ(chart->GetSeries(3)->GetColour(), ColourFromRef(ZrProfilePalette::Colours()[3]));

    // A removed curve's colour goes to the next curve added.
    pane->RemoveChannelGroup(kEm1);
    pane->RemoveChannelCurve(kMag);
    pane->AddChannelCurve(kX);
    ASSERT_EQ(ChannelsOf(*pane), (std::vector<std::vector<int>>{{kEm2}, {kX}}));
    EXPECT_EQ(pane->Groups()[1].colours, (std::vector<std::int32_t>{0xFF0000}));
}

TEST_F(ProfilePaneTest, NullValuesAndAOnePointLineKeepTheAxesSane)
{
    std::vector<double> nulls(20, ZR_NULL_VALUE);
    db->GetCurLine()->GetChannel(kY)->SetChannelData(nulls.data(), 20);
    pane->AddChannelCurve(kY);
    const CChartSeries* s = pane->Chart()->GetSeries(0);
    ASSERT_NE(s, nullptr);
    // No value at all: the Y extent is [0, 1] with its margin.
    EXPECT_DOUBLE_EQ(s->GetYAxis()->Minimum(), -0.1);
    EXPECT_DOUBLE_EQ(s->GetYAxis()->Maximum(), 1.1);

    const int one = db->AddLine(1, QStringLiteral("Line"), QStringLiteral("900"));
    db->SetIndex(one);
    pane->Refresh();
    EXPECT_DOUBLE_EQ(pane->Chart()->FindXAxis()->Minimum(), 0.0);
    EXPECT_DOUBLE_EQ(pane->Chart()->FindXAxis()->Maximum(), 1.0);
}

TEST_F(ProfilePaneTest, GroupsFollowColumnsInsertedAndDeletedByAnyTool)
{
    pane->AddChannelCurve(kMag);
    pane->AddChannelGroup({kEm1, kEm2, kEm3});
    pane->AddChannelCurve(kX);

    ASSERT_GE(db->InsertChannel(QStringLiteral("Before"), ZR_STYLE_NUMERIC, 0), 0);
    pane->Refresh();
    EXPECT_EQ(ChannelsOf(*pane), (std::vector<std::vector<int>>{{3}, {5, 6, 7}, {1}}));
    // The curves still show the same channels.
    EXPECT_EQ(pane->Chart()->GetSeries(0)->GetName(), QStringLiteral("Mag"));

    db->DeleteChannel(6); // EM[2]
    pane->Refresh();
    EXPECT_EQ(ChannelsOf(*pane), (std::vector<std::vector<int>>{{3}, {5, 6}, {1}}));
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());

    db->DeleteChannel(3); // Mag: its group goes, and the user hears of it
    pane->Refresh();
    EXPECT_EQ(ChannelsOf(*pane), (std::vector<std::vector<int>>{{4, 5}, {1}}));
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    // Links were mended: every group uses its own axis again.
    EXPECT_EQ(pane->Groups()[0].yAxisLink, 0);
    EXPECT_EQ(pane->Groups()[1].yAxisLink, 1);
    // The deleted curve's colour (blue) is free again.
    EXPECT_FALSE(pane->Palette().IsUsed(0));

    // A renamed column keeps its curve.
    ASSERT_TRUE(db->SetChannelName(1, QStringLiteral("Easting")));
    pane->Refresh();
    EXPECT_EQ(ChannelsOf(*pane), (std::vector<std::vector<int>>{{4, 5}, {1}}));

    // Every column deleted: the curves go without another message.
    db->DeleteChannelAll();
    pane->Refresh();
    EXPECT_TRUE(pane->Groups().empty());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
}

TEST(ProfileGroups, RenumberAndLinkRepair)
{
    auto make = [](std::vector<int> channels, int link, std::vector<std::int32_t> colours) {
        ProfileCurveGroup g;
        g.channels = std::move(channels);
        g.colours = std::move(colours);
        g.yAxisLink = link;
        return g;
    };
    ZrProfilePalette palette;
    const auto& p = ZrProfilePalette::Colours();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(palette.Take(), p[size_t(i)]);
    std::vector<ProfileCurveGroup> groups{make({2}, 0, {p[0]}), make({4, 5, 6}, 1, {p[1]}), make({0}, 0, {p[3]})};

    zr::profile::OnChannelInserted(groups, 4);
    EXPECT_EQ(groups[1].channels, (std::vector<int>{5, 6, 7}));
    EXPECT_EQ(groups[0].channels, (std::vector<int>{2}));

    // Deleting channel 6 takes the middle curve; the colour list (one entry
    // for three curves) is never read or erased past its end.
    EXPECT_EQ(zr::profile::OnChannelDeleted(groups, 6, palette), 0);
    EXPECT_EQ(groups[1].channels, (std::vector<int>{5, 6}));
    EXPECT_EQ(groups[1].colours, (std::vector<std::int32_t>{p[1]}));
    EXPECT_TRUE(palette.IsUsed(1));

    // Group 0 goes with channel 2; group 2 was linked to it and gets its own axis.
    EXPECT_EQ(zr::profile::OnChannelDeleted(groups, 2, palette), 1);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].channels, (std::vector<int>{4, 5}));
    EXPECT_EQ(groups[0].yAxisLink, 0);
    EXPECT_EQ(groups[1].yAxisLink, 1);
    EXPECT_FALSE(palette.IsUsed(0));
    EXPECT_EQ(palette.Take(), p[0]);

    struct Case {
        std::vector<std::int32_t> colours;
        std::size_t position;
        std::int32_t want;
    };
    const Case cases[] = {{{}, 0, 7}, {{1, 2}, 1, 2}, {{1, 2}, 2, 7}, {{1}, 1000000, 7}};
    for (const Case& c : cases) {
        ProfileCurveGroup g;
        g.colours = c.colours;
        EXPECT_EQ(g.ColourAt(c.position, 7), c.want) << c.position;
    }
}

TEST(ProfileGroups, PaletteRunsOutIntoRandomColours)
{
    ZrProfilePalette palette;
    for (int i = 0; i < ZrProfilePalette::kSize; ++i)
        EXPECT_EQ(palette.Take(), ZrProfilePalette::Colours()[size_t(i)]);
    // The 40th colour is outside the palette only by chance; what matters is
    // that nothing is reused and the marks stay.
    palette.Take();
    for (int i = 0; i < ZrProfilePalette::kSize; ++i)
        EXPECT_TRUE(palette.IsUsed(i));
    // Green is listed twice: releasing it frees the first entry only.
    palette.Release(0x00FF00);
    EXPECT_FALSE(palette.IsUsed(2));
    EXPECT_TRUE(palette.IsUsed(5));
    EXPECT_EQ(ColourFromRef(0xFF0000), kBlue);
    EXPECT_EQ(RefFromColour(kRed), 0x0000FF);
}

TEST_F(ProfilePaneTest, StoredGroupsWithShortColourListsOrBadChannelsAreTamed)
{
    ProfileCurveGroup g;
    g.channels = {kEm1, kEm2, 999, -4, kEm3};
    g.colours = {0x0000FF};
    EXPECT_TRUE(pane->RestoreGroup(g));
    ProfileCurveGroup bad;
    bad.channels = {99, 1000};
    bad.colours = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(pane->RestoreGroup(bad));
    ProfileCurveGroup zeroBase;
    zeroBase.channels = {kMag};
    zeroBase.log = 1;
    zeroBase.logBase = 0.0;
    zeroBase.yAxisLink = 1; // its own axis
    EXPECT_TRUE(pane->RestoreGroup(zeroBase));
    pane->Refresh();
    ASSERT_EQ(ChannelsOf(*pane), (std::vector<std::vector<int>>{{kEm1, kEm2, kEm3}, {kMag}}));
    ASSERT_EQ(pane->Groups()[0].colours.size(), 3u);
    EXPECT_DOUBLE_EQ(pane->Groups()[1].logBase, 10.0);
    EXPECT_EQ(pane->Chart()->GetSeries(0)->GetColour(), kRed);
    EXPECT_EQ(pane->Chart()->GetSeriesCount(), 4);
    EXPECT_GT(Find(pane->RenderImage(), kRed).total, 50);
}

TEST_F(ProfilePaneTest, SavesThePictureInTheFormatOfTheExtension)
{
    pane->AddChannelCurve(kMag);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        bool saved;
        QByteArray magic;
    };
    const Case cases[] = {{"a.png", true, "\x89PNG"}, {"b.BMP", true, "BM"}, {"c.bmp", true, "BM"},
                          {"d.jpg", false, {}}, {"e", false, {}}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        EXPECT_EQ(pane->SaveImage(path), c.saved) << c.name;
        QFile f(path);
        EXPECT_EQ(f.exists(), c.saved) << c.name;
        if (!c.saved)
            continue;
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.read(c.magic.size()), c.magic) << c.name;
        const QImage back(path);
        EXPECT_EQ(back.size(), QSize(400, 300)) << c.name;
        EXPECT_GT(Find(back.convertToFormat(QImage::Format_RGB32), kBlue).total, 100) << c.name;
    }
}

TEST_F(ProfilePaneTest, TheWheelZoomsOnlyUnderALockAndClicksPickThePane)
{
    CDlgChartView* clicked = nullptr;
    CDlgChartView::Host host;
    host.database = [this] { return db.get(); };
    host.makeCurrent = [&clicked](CDlgChartView* p) { clicked = p; };
    pane->SetHost(std::move(host));
    pane->AddChannelCurve(kMag);
    auto wheel = [this](int delta) {
        const QPointF at(200, 150);
        QWheelEvent e(at, pane->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(pane.get(), &e);
    };
    wheel(120);
    EXPECT_EQ(pane->Chart()->GetZoom(), std::make_pair(1.0, 1.0));
    EXPECT_FALSE(pane->IsCommandEnabled(CDlgChartView::kCmdUnlock));
    ASSERT_TRUE(pane->OnPaneCommand(CDlgChartView::kCmdZoomLock));
    EXPECT_FALSE(pane->IsCommandEnabled(CDlgChartView::kCmdZoomLock));
    wheel(120);
    EXPECT_DOUBLE_EQ(pane->Chart()->GetZoom().first, 1.2);
    wheel(-120);
    wheel(-120);
    EXPECT_DOUBLE_EQ(pane->Chart()->GetZoom().first, 1.0); // never below 1
    wheel(120);
    ASSERT_TRUE(pane->OnPaneCommand(CDlgChartView::kCmdInitialStatus));
    EXPECT_EQ(pane->Chart()->GetZoom(), std::make_pair(1.0, 1.0));
    EXPECT_EQ(pane->Chart()->GetSeriesCount(), 1);
    ASSERT_TRUE(pane->OnPaneCommand(CDlgChartView::kCmdUnlock));
    EXPECT_FALSE(pane->OnPaneCommand(12345));

    QTest::mouseClick(pane.get(), Qt::LeftButton, {}, QPoint(100, 100));
    EXPECT_EQ(clicked, pane.get());
}

TEST_F(ProfilePaneTest, OutputProfileCurvesSavesWhereTheUserChose)
{
    pane->AddChannelCurve(kMag);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    zr::ZrUiScript::PushFileAnswer(dir.filePath(QStringLiteral("out")));
    ASSERT_TRUE(pane->OnPaneCommand(CDlgChartView::kCmdOutputImage));
    QFile bmp(dir.filePath(QStringLiteral("out.bmp")));
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    EXPECT_EQ(bmp.read(2), QByteArray("BM"));
    // Cancelled: nothing written, nothing said.
    zr::ZrUiScript::PushFileAnswer(QString());
    ASSERT_TRUE(pane->OnPaneCommand(CDlgChartView::kCmdOutputImage));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
}

} // namespace profiletest
