// Histogram Analysis: the one-pass binning against the per-bin test on random
// values and on every bin bound, nulls never binned, the dialog's automatic
// range, statistics, checks, pointer readout, keys, log axis, the drawn bars
// and the saved picture.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>

#include <qcustomplot.h>

#include <random>
#include <vector>

#include "database/tools/statistics/CDlgHistogram.h"
#include "database/tools/statistics/ZrHistogramBins.h"
#include "database/tools/stats/ZrArrayStatistics.h"
#include "tests/database/tools/statistics/StatisticsTestSupport.h"

namespace {

using stattest::N;

// Every value tested against every bin, bounds formed as the binning forms
// them; nulls never count.
std::vector<int> PerBinCounts(const std::vector<double>& v, double start, double end, int bins)
{
    std::vector<int> counts(size_t(bins), 0);
    const double w = (end - start) / bins;
    for (int j = 0; j < bins; ++j) {
        const double lower = start + j * w;
        const double upper = j == bins - 1 ? end : start + (j + 1) * w;
        for (double x : v) {
            if (x == N)
                continue;
            if (j == bins - 1 ? (lower <= x && x <= end) : (lower <= x && x < upper))
                ++counts[size_t(j)];
        }
    }
    return counts;
}

std::unique_ptr<CDlgHistogram> OpenHistogram(ZrDataBase& db, int column = 0)
{
    auto d = std::make_unique<CDlgHistogram>(&db);
    d->SetProgress({});
    d->ColumnCombo()->setCurrentIndex(column);
    d->OnInitDialog();
    return d;
}

} // namespace

TEST(HistogramBinsTest, OnePassEqualsThePerBinTest)
{
    std::mt19937_64 rng(7);
    struct Range {
        double start, end;
        int bins;
    };
    // Awkward widths (not exact in binary), a huge offset, a tiny range.
    const std::vector<Range> ranges = {{0, 5, 5},        {-3.7, 12.1, 512}, {0.1, 0.7, 3},   {1e9, 1e9 + 1, 7},
                                       {-1, 1, 1},       {2.5, 2.5000001, 50}, {-1000, 1000, 333}};
    for (const Range& r : ranges) {
        std::uniform_real_distribution<double> inside(r.start - 0.1 * (r.end - r.start), r.end + 0.1 * (r.end - r.start));
        std::vector<double> v(20000);
        for (double& x : v)
            x = inside(rng);
        // Every bound, the values just beside it, the ends, and nulls.
        for (int j = 0; j <= r.bins; ++j) {
            const double b = HistogramBinLower(r.start, r.end, r.bins, j);
            v.insert(v.end(), {b, std::nextafter(b, -1e300), std::nextafter(b, 1e300)});
        }
        v.insert(v.end(), {r.start, r.end, N, N, std::nan("")});
        EXPECT_EQ(HistogramCounts(v.data(), v.size(), r.start, r.end, r.bins), PerBinCounts(v, r.start, r.end, r.bins))
            << r.start << " " << r.end << " " << r.bins;
    }
    // A range covering the null value still never bins it.
    const std::vector<double> nulls = {N, N, 1.0};
    const std::vector<int> c = HistogramCounts(nulls.data(), nulls.size(), 0.0, 5e9, 4);
    EXPECT_EQ(c, (std::vector<int>{1, 0, 0, 0}));
    EXPECT_TRUE(HistogramCounts(nulls.data(), nulls.size(), 1.0, 1.0, 4).empty());
}

TEST(HistogramBinsTest, MedianAndModeFromOneSortedCopyMatchTheHelpers)
{
    std::mt19937_64 rng(11);
    std::uniform_int_distribution<int> small(-50, 50);
    std::vector<double> v(5001);
    for (double& x : v)
        x = small(rng) * 0.25;
    v[3] = N;
    v[10] = -0.0;
    double median = 0, mode = 0;
    ArrayMedianMode(v.data(), int(v.size()), &median, &mode);
    EXPECT_EQ(median, ArrayMedian(v.data(), int(v.size())));
    EXPECT_EQ(mode, ArrayMode(v.data(), int(v.size())));
    const std::vector<double> none = {N, N};
    ArrayMedianMode(none.data(), 2, &median, &mode);
    EXPECT_EQ(median, N);
    EXPECT_EQ(mode, N);
}

TEST(HistogramDialogTest, AutomaticRangeStatisticsAndPointer)
{
    zrtooltest::ScriptedUi ui;
    // Line 1 is not selected.
    stattest::StatDb s({"Mag"}, {{{0.2, 1.7, 3.9}}, {{100, 200, 300}}}, {true, false});
    ASSERT_TRUE(s.Ok());
    auto d = OpenHistogram(s.Db());
    EXPECT_EQ(d->Values().size(), 3u);
    EXPECT_EQ(d->StartText(), QStringLiteral("0.000"));
    EXPECT_EQ(d->EndText(), QStringLiteral("5.000"));
    EXPECT_EQ(d->StatText(CDlgHistogram::kItems), QStringLiteral("3"));
    EXPECT_EQ(d->StatText(CDlgHistogram::kMinimum), QStringLiteral("0.200"));
    EXPECT_EQ(d->StatText(CDlgHistogram::kMaximum), QStringLiteral("3.900"));
    EXPECT_EQ(d->StatText(CDlgHistogram::kMedian), QStringLiteral("1.700"));
    EXPECT_EQ(d->StatText(CDlgHistogram::kMode), QStringLiteral("0.200"));
    d->CountEdit()->setText(QStringLiteral("5"));
    d->DrawRange();
    EXPECT_EQ(d->BinCounts(), (std::vector<int>{1, 1, 0, 1, 0}));

    // A negative minimum: the range starts below it, so every value is binned.
    stattest::StatDb neg({"Mag"}, {{{-3.7, 0.5, 1.2}}});
    auto g = OpenHistogram(neg.Db());
    EXPECT_EQ(g->StartText(), QStringLiteral("-4.000"));
    EXPECT_EQ(g->EndText(), QStringLiteral("3.000"));
    long long binned = 0;
    for (int c : g->BinCounts())
        binned += c;
    EXPECT_EQ(binned, 3);

    // The pointer: 4 values of which one null, a bar of 2 reads 50.00%.
    stattest::StatDb p({"Mag"}, {{{1.0, 1.5, N, 3.0}}});
    auto h = OpenHistogram(p.Db());
    h->CountEdit()->setText(QStringLiteral("2"));
    h->DrawRange(); // 1 .. 4 in two bins: {1, 1.5} and {3}
    EXPECT_EQ(h->BinCounts(), (std::vector<int>{2, 1}));
    h->OnChartPress(0.4);
    EXPECT_EQ(h->Highlighted(), 0);
    EXPECT_EQ(h->PercentReadout(), QStringLiteral("50.00%"));
    EXPECT_EQ(h->RangeReadout(), QStringLiteral("1.0 - 2.5"));
    // Left of the first bar nothing changes; at the closing point it clears.
    h->OnChartPress(-0.5);
    EXPECT_EQ(h->Highlighted(), 0);
    h->OnChartPress(2.2);
    EXPECT_EQ(h->Highlighted(), -1);
    EXPECT_TRUE(h->PercentReadout().isEmpty());

    // All nulls: no items, N/A, and no bar of nulls.
    stattest::StatDb n({"Mag"}, {{{N, N, N}}});
    auto e = OpenHistogram(n.Db());
    EXPECT_EQ(e->StatText(CDlgHistogram::kItems), QStringLiteral("0"));
    for (auto st : {CDlgHistogram::kMinimum, CDlgHistogram::kMaximum, CDlgHistogram::kMean, CDlgHistogram::kMedian,
                    CDlgHistogram::kMode, CDlgHistogram::kStdDev, CDlgHistogram::kSkewness, CDlgHistogram::kKurtosis})
        EXPECT_EQ(e->StatText(st), QStringLiteral("N/A"));
    for (int c : e->BinCounts())
        EXPECT_EQ(c, 0);
}

TEST(HistogramDialogTest, ChecksOfCountAndRange)
{
    zrtooltest::ScriptedUi ui;
    stattest::StatDb s({"Mag"}, {{{0.2, 1.7, 3.9}}});
    auto d = OpenHistogram(s.Db());
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {{"", "Please enter a positive integer!"},
                          {"0", "Please enter an integer from 1 to 512!"},
                          {"513", "Please enter an integer from 1 to 512!"}};
    for (const Case& c : cases) {
        zr::ZrUiScript::ClearRecords();
        d->CountEdit()->setText(QString::fromLatin1(c.text));
        d->OnCountKillFocus();
        EXPECT_EQ(ui.Messages(), QStringList{QString::fromLatin1(c.message)}) << c.text;
        // The edit reverts to the count in force.
        EXPECT_EQ(d->CountEdit()->text(), QStringLiteral("50"));
    }
    zr::ZrUiScript::ClearRecords();
    d->CountEdit()->setText(QStringLiteral("512"));
    d->OnCountKillFocus();
    EXPECT_TRUE(ui.Messages().isEmpty());
    EXPECT_EQ(d->BinCounts().size(), 512u);

    // Start 10 with end 5 is refused on leaving the start edit.
    d->StartEdit()->setText(QStringLiteral("10"));
    d->OnStartKillFocus();
    EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("Please enter a valid number!")});
    EXPECT_EQ(d->StartEdit()->text(), QStringLiteral("0.000"));
    // An accepted start redraws over the new range: 1.7 and 3.9 remain.
    d->CountEdit()->setText(QStringLiteral("2"));
    d->OnCountKillFocus();
    d->StartEdit()->setText(QStringLiteral("1"));
    d->OnStartKillFocus();
    EXPECT_EQ(d->StartText(), QStringLiteral("1"));
    EXPECT_EQ(d->BinCounts(), (std::vector<int>{1, 1}));
}

TEST(HistogramDialogTest, KeysLogAxisBarsAndPicture)
{
    zrtooltest::ScriptedUi ui;
    std::vector<double> v;
    for (int i = 0; i < 400; ++i)
        v.push_back((i * 37) % 100);
    stattest::StatDb s({"Mag"}, {{v}});
    auto d = OpenHistogram(s.Db());
    d->resize(900, 600);
    d->show();
    QApplication::processEvents();

    // Esc does not close; Enter in the count edit applies the count at once.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(d.get(), &esc);
    EXPECT_TRUE(d->isVisible());
    d->CountEdit()->setFocus();
    d->CountEdit()->setText(QStringLiteral("10"));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(d->CountEdit(), &enter);
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->BinCounts().size(), 10u);

    // The log box changes the count axis only.
    const std::vector<int> bins = d->BinCounts();
    d->LogCheck()->setChecked(true);
    EXPECT_EQ(d->Chart()->yAxis->scaleType(), QCPAxis::stLogarithmic);
    EXPECT_EQ(d->BinCounts(), bins);
    d->LogCheck()->setChecked(false);
    EXPECT_EQ(d->Chart()->yAxis->scaleType(), QCPAxis::stLinear);

    // Neighbouring bars alternate the two greys.
    const QImage image = d->Chart()->toPixmap(d->Chart()->width(), d->Chart()->height()).toImage();
    QCustomPlot* plot = d->Chart();
    const int y = int(plot->yAxis->coordToPixel(bins[0] * 0.5));
    for (int j = 0; j < 10; ++j) {
        const int x = int(plot->xAxis->coordToPixel(j + 0.5));
        const QRgb expected = j % 2 == 0 ? qRgb(0x1E, 0x1E, 0x1E) : qRgb(0x8A, 0x8A, 0x8A);
        EXPECT_EQ(image.pixel(x, y) & 0xFFFFFF, expected & 0xFFFFFF) << "bin " << j;
    }

    // "Output Histogram" writes a BMP of the chart's size.
    const QString path = s.File(QStringLiteral("hist"));
    zr::ZrUiScript::PushFileAnswer(path);
    EXPECT_TRUE(d->OnOutputHistogram());
    QImage saved;
    ASSERT_TRUE(saved.load(path + QStringLiteral(".bmp"), "BMP"));
    EXPECT_EQ(saved.size(), d->Chart()->size());
    d->hide();
}
