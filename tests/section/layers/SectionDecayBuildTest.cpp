// Building decay-curve charts from small lines written by the test.
#include <gtest/gtest.h>

#include <QFile>
#include <QIODevice>
#include <QString>
#include <QTemporaryDir>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "map/model/ParallelChunks.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionAxis.h"
#include "section/layers/CSectionDecayCurve.h"
#include "section/layers/CSectionLineLegend.h"
#include "section/layers/SectionDecayBuild.h"
#include "section/layers/SectionFrame.h"
#include "section/layers/SectionLayerSupport.h"

using namespace zr::section;
using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrSecBasemap;

namespace {

// Marks a missing value on both sides: the soundings are filled with it, and collected decays hold
// it where a value has no logarithm.
constexpr double kDecayNull = ZR_NULL_VALUE;

// One sounding: its label value and its time and decay elements.
struct DecaySounding {
    // time[j] and decay[j] belong to the same gate j. Either list may be shorter than the number
    // of gates; the rest of the columns is then filled with nulls.
    double station = 0.0;
    std::vector<double> time;
    std::vector<double> decay;
};

// Channel indices as handed out by the database: time[e] and decay[e] are the columns of gate e.
// They are known only once the database has been made.
struct DecayColumns {
    int station = -1;
    std::vector<int> time;
    std::vector<int> decay;
};

// Line "L10" of the soundings, `gates` elements per array.
std::unique_ptr<ZrDataBase> MakeDecayDatabase(const std::vector<DecaySounding>& rows, int gates, DecayColumns& c)
{
    auto db = std::make_unique<ZrDataBase>();
    c.station = db->AddChannel(QStringLiteral("Station"), ZR_STYLE_NUMERIC);
    db->AddArrayChannel(QStringLiteral("Time"), gates, 0, c.time, true);
    db->AddArrayChannel(QStringLiteral("Decay"), gates, 0, c.decay, true);
    const int n = int(rows.size());
    ZrLine* line = db->GetLine(db->AddLine(n, QStringLiteral("Line"), QStringLiteral("10")));
    // Columns start out as nulls, so an element that no sounding supplies reads as missing and not
    // as zero.
    std::vector<double> s(std::size_t(n), kDecayNull);
    for (int i = 0; i < n; ++i)
        s[std::size_t(i)] = rows[std::size_t(i)].station;
    line->GetChannel(c.station)->SetChannelData(s.data(), n);
    // Soundings are stored by row but the line by column, so the table is turned here:
    // rows[2].time[1] becomes record 2 of channel c.time[1].
    for (int e = 0; e < gates; ++e) {
        std::vector<double> t(std::size_t(n), kDecayNull), d(std::size_t(n), kDecayNull);
        for (int i = 0; i < n; ++i) {
            const DecaySounding& r = rows[std::size_t(i)];
            if (e < int(r.time.size()))
                t[std::size_t(i)] = r.time[std::size_t(e)];
            if (e < int(r.decay.size()))
                d[std::size_t(i)] = r.decay[std::size_t(e)];
        }
        line->GetChannel(c.time[std::size_t(e)])->SetChannelData(t.data(), n);
        line->GetChannel(c.decay[std::size_t(e)])->SetChannelData(d.data(), n);
    }
    db->SetIndex(0);
    return db;
}

// Soundings whose every value is 0.02, 1, 300 over three gates (decades -2
// to 3 on log axes).
std::vector<DecaySounding> DecayWideSoundings(int count)
{
    // The decays run opposite to the times. Their logarithms reach from about -1.7 to 2.48, which
    // rounds outward to -2 and 3. Sounding i has the station 100 + i.
    std::vector<DecaySounding> rows;
    for (int i = 0; i < count; ++i)
        rows.push_back({100.0 + i, {0.02, 1.0, 300.0}, {300.0, 1.0, 0.02}});
    return rows;
}

// A test calls AddLayer, changes a few settings and then builds from m_db. The build adds its
// companions, the legend and the two axes, to the page, where the helpers look them up by name in
// view 2.
class DecayBuild : public ::testing::Test {
protected:
    void SetUp() override { m_page.SetScale(1.0, 1.0); }

    // A layer on a section page reading line 0, laid out on 0..20 x 0..10,
    // linear axes, no smoothing, no symbols, no template.
    CSectionDecayCurve* AddLayer(const std::vector<DecaySounding>& rows, int gates, std::vector<std::int32_t> points)
    {
        // Frees the database of an earlier call, so a test passes m_db.get() anew for each build
        // instead of keeping the pointer. m_columns is filled at the same time.
        m_db = MakeDecayDatabase(rows, gates, m_columns);
        auto layer = std::make_unique<CSectionDecayCurve>();
        layer->Line = 0;
        layer->LabelChannel = -1;
        layer->Points = std::move(points);
        layer->TimeChannels.assign(m_columns.time.begin(), m_columns.time.end());
        layer->DecayChannels.assign(m_columns.decay.begin(), m_columns.decay.end());
        layer->TimeUnit = QStringLiteral("(ms)");
        layer->DecayUnit = QStringLiteral("(nV/m^2)");
        layer->LayoutRect = D2DBox(0, 20, 0, 10);
        // For this layer zero switches smoothing and symbols on and one switches them off; tests
        // that want either set the field to 0.
        layer->Smoothing = 1;
        layer->SymbolDrawing = 1;
        layer->MeshLineWidth = 0.1;
        // The page owns the layer from here on. The pointer is returned so that a test can change
        // settings before it builds.
        return static_cast<CSectionDecayCurve*>(
            m_page.AddGroup(QStringLiteral("Decay_L10"), std::move(layer), QStringLiteral("Decay_1"), 2, false));
    }

    // A template file of the colours (red, green, blue rows).
    QString WriteTemplate(const std::vector<std::int32_t>& colors)
    {
        // The counter gives each template its own file, t1.tbl, t2.tbl and so on, so a later case
        // does not overwrite an earlier one.
        const QString path = m_dir.filePath(QStringLiteral("t%1.tbl").arg(++m_templates));
        QFile f(path);
        // EXPECT, because ASSERT can only be used in functions that return void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray text("red green blue\n");
        // Red is the lowest byte of a colour: 0x0000FF becomes the row 255 0 0. An empty list
        // leaves the heading alone in the file.
        for (std::int32_t c : colors)
            text += QByteArray::number(c & 0xFF) + ' ' + QByteArray::number((c >> 8) & 0xFF) + ' ' +
                    QByteArray::number((c >> 16) & 0xFF) + '\n';
        f.write(text);
        return path;
    }

    CSectionAxis* Axis(const char* name) const
    {
        // Gives null both when the group is missing and when a group of that name has another
        // type, so tests check the result before they use it.
        return dynamic_cast<CSectionAxis*>(m_page.FindGroupInView(QString::fromLatin1(name), 2));
    }
    CSectionLineLegend* Legend() const
    {
        return dynamic_cast<CSectionLineLegend*>(m_page.FindGroupInView(QStringLiteral("Legend"), 2));
    }
    int GroupsNamed(const QString& name) const
    {
        // Counts over the whole page and not just the view, so a duplicate is found wherever a
        // rebuild might have put it.
        int n = 0;
        for (int i = 0; i < m_page.GetGroupCount(); ++i)
            n += m_page.GetGroupAt(i)->name == name ? 1 : 0;
        return n;
    }

    ZrSecBasemap m_page;
    std::unique_ptr<ZrDataBase> m_db;
    DecayColumns m_columns;
    QTemporaryDir m_dir;
    int m_templates = 0;
};

// A curve's vertices back in axis units.
std::vector<zr::model::D2DPoint> DecayCurveInAxisUnits(const CSectionDecayCurve& layer, int index)
{
    // Reverses the frame's mapping. Page y grows downward, so height is measured up from ymax,
    // which holds for a vertical axis that is not inverted. On a log axis the result is the
    // logarithm: a decay of 100 comes back as 2.
    std::vector<zr::model::D2DPoint> out;
    const zr::model::D2Polyline* part = layer.GetCurve(index)->GetPart(0);
    const SectionFrame& f = layer.Frame;
    for (int i = 0; i < part->GetCount(); ++i) {
        const zr::model::D2DPoint* p = part->GetPoint(i);
        out.push_back({(p->x - f.PlotRect.xmin) / f.ScaleX + f.DataXMin,
                       (f.PlotRect.ymax - p->y) / f.ScaleY + f.DataYMin});
    }
    return out;
}

} // namespace

// ---- what the worker half reads -------------------------------------------------

TEST_F(DecayBuild, MissingValuesAndValuesWithoutLogarithmGiveNoVertexAndNoRange)
{
    // DecaySounding 0: (1, 100) plotted; (2, null) and (3, 0) not; (null, null)
    // neither. DecaySounding 1: (null, 1000) gives no vertex, but its 1000 still
    // counts for the vertical range; (5, 10), (6, 1), (4, 0.5) plotted.
    CSectionDecayCurve* layer = AddLayer({{1, {1, 2, 3, kDecayNull}, {100, kDecayNull, 0, kDecayNull}},
                                          {2, {kDecayNull, 5, 6, 4}, {1000, 10, 1, 0.5}}},
                                         4, {0, 1});
    // The log axis makes the decay of 0 unplottable, while the linear time axis has no such limit.
    layer->YLog = 1;
    layer->SymbolDrawing = 0;
    SectionDecayData data;
    ASSERT_EQ(CollectSectionDecay(m_db.get(), SectionDecayRequest::FromLayer(*layer), data), SectionDecayStatus::Ok);
    // The vertical range is already in axis units: log10(0.5) at the bottom and 3 for the 1000
    // that has no time.
    EXPECT_EQ(data.XMin, 1.0);
    EXPECT_EQ(data.XMax, 6.0);
    EXPECT_DOUBLE_EQ(data.YMin, std::log10(0.5));
    EXPECT_DOUBLE_EQ(data.YMax, 3.0);

    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get())) << layer->GetBuildMessage().toStdString();
    ASSERT_EQ(layer->GetCurveCount(), 2);
    // One flag per curve; these mark the curves that belong to the chart, which matters when the
    // horizontal range is changed later.
    EXPECT_EQ(layer->Flags, (std::vector<bool>{true, true}));
    const auto first = DecayCurveInAxisUnits(*layer, 0);
    const auto second = DecayCurveInAxisUnits(*layer, 1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_NEAR(first[0].x, 1.0, 1e-9);
    EXPECT_NEAR(first[0].y, 2.0, 1e-9);
    // The vertices keep the order of the gates, 5, 6, 4, and are not sorted by time.
    ASSERT_EQ(second.size(), 3u);
    EXPECT_NEAR(second[0].x, 5.0, 1e-9);
    EXPECT_NEAR(second[2].x, 4.0, 1e-9);
    EXPECT_NEAR(second[2].y, std::log10(0.5), 1e-9);
    // One symbol per vertex, outlined in the curve's colour.
    EXPECT_EQ(layer->GetPointCount(), 4);
    // The linear horizontal axis runs 5% beyond the values each way (then
    // to the tick step's liking).
    EXPECT_LE(layer->Frame.DataXMin, 1.0 - 0.25);
    // The values span 6 - 1 = 5, and five per cent of that is the 0.25 used here.
    EXPECT_GE(layer->Frame.DataXMax, 6.0 + 0.25);
}

TEST_F(DecayBuild, LabelsComeFromTheLabelColumnOrNameTheRecord)
{
    // Thirteen soundings give a record with a two-digit number. Record 12 gets a station with a
    // fraction and record 3 none, so the points {12, 3} show a formatted label and an empty one,
    // in the order of the points.
    std::vector<DecaySounding> rows(13, DecaySounding{0.0, {1, 2}, {3, 4}});
    rows[12].station = 512.5;
    rows[3].station = kDecayNull;
    const struct {
        const char* name;
        int labelChannel;  // -2: the station column
        std::vector<QString> labels;
    } cases[] = {
        {"no label column", -1, {QStringLiteral("Point12"), QStringLiteral("Point3")}},
        {"the station column in its format", -2, {QStringLiteral("512.50"), QString()}},
        {"a column the line no longer has", 999, {QStringLiteral("Point12"), QStringLiteral("Point3")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSectionDecayCurve* layer = AddLayer(rows, 2, {12, 3});
        // The station's channel index exists only after AddLayer has made the database, so the
        // table uses -2 for it and the index is put in here.
        layer->LabelChannel = c.labelChannel == -2 ? m_columns.station : c.labelChannel;
        ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
        // A null in an existing label column gives an empty label. The name Point3 appears only
        // when there is no usable column at all.
        EXPECT_EQ(layer->Labels, c.labels);
        ASSERT_NE(Legend(), nullptr);
        EXPECT_EQ(Legend()->Texts, c.labels);
    }
}

TEST_F(DecayBuild, ChannelsTheLineNoLongerHasAreSkipped)
{
    CSectionDecayCurve* layer = AddLayer({{1, {1, 2, 3}, {10, 20, 30}}}, 3, {0, 7});
    // Gate 1 loses its time and gate 2 its decay. Each is half a pair, so neither gate can be
    // plotted and only gate 0, at (1, 10), is left.
    layer->TimeChannels[1] = 999;
    layer->DecayChannels[2] = -4;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    const auto curve = DecayCurveInAxisUnits(*layer, 0);
    ASSERT_EQ(curve.size(), 1u);
    EXPECT_NEAR(curve[0].x, 1.0, 1e-9);
    EXPECT_NEAR(curve[0].y, 10.0, 1e-9);
    // A record beyond the line's end gives an empty curve, still labelled.
    EXPECT_EQ(layer->GetCurve(1)->GetPart(0)->GetCount(), 0);
    // The name is made from the record number, so it needs no data from the line.
    EXPECT_EQ(layer->Labels[1], QStringLiteral("Point7"));
}

TEST_F(DecayBuild, NothingToBuildLeavesNoCurves)
{
    const struct {
        const char* name;
        int line;
        // Zero leaves the channels alone, 1 drops the last time channel so that one time faces two
        // decays, and -1 empties both lists.
        int dropTime;  // time channels removed from the end
        bool noPoints;
        SectionDecayStatus status;
    } cases[] = {
        {"no such line", 5, 0, false, SectionDecayStatus::NoLine},
        {"lists of different lengths", 0, 1, false, SectionDecayStatus::CountsDiffer},
        {"no time channels", 0, -1, false, SectionDecayStatus::NoChannels},
        {"no points", 0, 0, true, SectionDecayStatus::NoPoints},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSectionDecayCurve* layer = AddLayer({{1, {1, 2}, {3, 4}}}, 2, {0});
        // A good build comes first, so that there are curves, a title and flags for the failing
        // one to remove.
        ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
        ASSERT_GT(layer->GetCurveCount(), 0);
        layer->Line = c.line;
        if (c.dropTime > 0)
            layer->TimeChannels.pop_back();
        if (c.dropTime < 0) {
            layer->TimeChannels.clear();
            layer->DecayChannels.clear();
        }
        if (c.noPoints)
            layer->Points.clear();
        SectionDecayData data;
        EXPECT_EQ(CollectSectionDecay(m_db.get(), SectionDecayRequest::FromLayer(*layer), data), c.status);
        // The layer reports the failure by its return value and message, and here it is left empty
        // instead of keeping the former chart.
        EXPECT_FALSE(layer->CreateFromDatabase(m_db.get()));
        EXPECT_FALSE(layer->GetBuildMessage().isEmpty());
        EXPECT_EQ(layer->GetCurveCount(), 0);
        EXPECT_EQ(layer->GetAnnoteCount(), 0);
        EXPECT_TRUE(layer->Flags.empty());
    }
}

TEST_F(DecayBuild, PointsTimesGatesBeyondTheLimitAreRefusedBeforeAllocating)
{
    CSectionDecayCurve* layer = AddLayer({{1, {1, 2}, {3, 4}}}, 2, {0});
    SectionDecayRequest r = SectionDecayRequest::FromLayer(*layer);
    // 2^14 points times 2^13 gates are 2^27 values, about 134 million. The record and the channels
    // are valid ones repeated, so the size alone is the reason to refuse.
    r.Points.assign(std::size_t(1) << 14, 0);
    r.TimeChannels.assign(std::size_t(1) << 13, m_columns.time[0]);
    r.DecayChannels.assign(std::size_t(1) << 13, m_columns.decay[0]);
    SectionDecayData data;
    EXPECT_EQ(CollectSectionDecay(m_db.get(), r, data), SectionDecayStatus::TooManyValues);
    EXPECT_TRUE(data.Times.empty());
}

// A long line whose columns hold runs of one value (gate times repeat down
// a column), zeros of both signs and values without a logarithm: every
// value lands in its own cell as itself or its logarithm, whether the
// columns are turned on one thread or several.
TEST_F(DecayBuild, RepeatedValuesInALongLineEachGiveTheirOwnAxisValue)
{
    constexpr int kSoundings = 70000, kGates = 4; // enough values to be split over threads
    std::vector<DecaySounding> rows;
    for (int i = 0; i < kSoundings; ++i) {
        // Integer division makes the runs: soundings 0 to 6 get 1, 7 to 13 get 2, and the last,
        // 69999, gets 10000.
        const double run = double(1 + i / 7); // runs of seven
        rows.push_back({double(i),
                        {(i / 2) % 2 == 0 ? 0.0 : -0.0, run, -run, i % 5 == 0 ? kDecayNull : 0.001 * run},
                        {run, i % 3 == 0 ? 0.0 : 10.0, 100.0, 1e-3 * (i % 11)}});
    }
    std::vector<std::int32_t> points;
    // Starting from 69999 this picks the 35000 odd soundings. Sounding 5 is among them, so adding
    // it once more below makes it a true repeat and brings the total to 35001.
    for (int i = kSoundings - 1; i >= 0; i -= 2) // every other sounding, backwards
        points.push_back(i);
    points.push_back(5); // a sounding chosen twice
    CSectionDecayCurve* layer = AddLayer(rows, kGates, points);
    layer->XLog = 0;
    layer->YLog = 1;
    const SectionDecayRequest request = SectionDecayRequest::FromLayer(*layer);

    // The thread count is shared by the whole process, so the value found here is put back once
    // both runs are done.
    const int threadsBefore = zr::model::ParallelChunkThreads();
    std::vector<SectionDecayData> results;
    for (int threads : {1, 4}) {
        zr::model::SetParallelChunkThreads(threads);
        // A new result is added for each run. Growing the vector may move the earlier one, so
        // references into it are taken only after the loop.
        results.emplace_back();
        ASSERT_EQ(CollectSectionDecay(m_db.get(), request, results.back()), SectionDecayStatus::Ok);
    }
    zr::model::SetParallelChunkThreads(threadsBefore);

    const SectionDecayData& data = results[0];
    // The cells are stored point by point: gate j of the k-th chosen point is at k * kGates + j,
    // whatever its record number in the line.
    ASSERT_EQ(data.Times.size(), points.size() * kGates);
    for (std::size_t k = 0; k < points.size(); ++k) {
        const DecaySounding& r = rows[std::size_t(points[k])];
        for (std::size_t j = 0; j < std::size_t(kGates); ++j) {
            const double t = data.Times[k * kGates + j];
            const double v = data.Decays[k * kGates + j];
            // Linear times stand as they are, the sign of a zero included.
            EXPECT_EQ(t, r.time[j]) << k << ' ' << j;
            // Needed besides the comparison above, because 0.0 and -0.0 compare equal.
            EXPECT_EQ(std::signbit(t), std::signbit(r.time[j])) << k << ' ' << j;
            // The quotient of two natural logarithms is used and not log10: the comparison is
            // exact, and the two may differ in the last bit. Zeros have no logarithm and must come
            // out as nulls.
            if (r.decay[j] > 0.0)
                EXPECT_EQ(v, std::log(r.decay[j]) / std::log(10.0)) << k << ' ' << j;
            else
                EXPECT_EQ(v, kDecayNull) << k << ' ' << j;
        }
    }
    // The longest run value is 10000, so times reach from -10000 to 10000 and the nulls among them
    // do not count. The smallest decay with a logarithm is 0.001, from soundings whose remainder
    // by 11 is 1.
    EXPECT_EQ(data.XMin, -double(1 + (kSoundings - 1) / 7));
    EXPECT_EQ(data.XMax, double(1 + (kSoundings - 1) / 7));
    EXPECT_EQ(data.YMin, std::log(1e-3) / std::log(10.0));
    EXPECT_EQ(data.YMax, std::log(double(1 + (kSoundings - 1) / 7)) / std::log(10.0));
    // Several threads give the same cells bit for bit and the same ranges.
    const SectionDecayData& split = results[1];
    ASSERT_EQ(split.Times.size(), data.Times.size());
    for (std::size_t i = 0; i < data.Times.size(); ++i) {
        // Bytes are compared because == would accept a zero of the other sign.
        EXPECT_EQ(std::memcmp(&split.Times[i], &data.Times[i], sizeof(double)), 0) << i;
        EXPECT_EQ(std::memcmp(&split.Decays[i], &data.Decays[i], sizeof(double)), 0) << i;
    }
    EXPECT_EQ(split.XMin, data.XMin);
    EXPECT_EQ(split.XMax, data.XMax);
    EXPECT_EQ(split.YMin, data.YMin);
    EXPECT_EQ(split.YMax, data.YMax);
}

// A chart of many soundings rebuilds its legend on one thread while others
// make the curves: each label's box is still its own measure, and every
// curve and symbol is there in the soundings' order.
TEST_F(DecayBuild, LongLegendLabelsKeepTheirOwnBoxesWhileTheCurvesAreMade)
{
    constexpr int kSoundings = 3000; // enough values to be split over threads
    const int threadsBefore = zr::model::ParallelChunkThreads();
    zr::model::SetParallelChunkThreads(4);
    // Puts the thread count back when the test ends, also when an ASSERT below returns early.
    struct Restore {
        int threads;
        ~Restore() { zr::model::SetParallelChunkThreads(threads); }
    } restore{threadsBefore};
    std::vector<DecaySounding> rows;
    std::vector<std::int32_t> points;
    for (int i = 0; i < kSoundings; ++i) {
        // The first decay, 100 + i, is different for each sounding, so the height of a curve's
        // first vertex shows whose curve it is. The stations rise by 25 to give distinct labels.
        rows.push_back({1000.0 + 25.0 * i, {0.1, 1.0, 10.0}, {100.0 + i, 10.0, 1.0}});
        points.push_back(i);
    }
    CSectionDecayCurve* layer = AddLayer(rows, 3, points);
    layer->LabelChannel = m_columns.station;
    layer->SymbolDrawing = 0;
    layer->SymbolCode = -1; // a built-in figure, sized by its layer
    layer->XLog = layer->YLog = 1;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get())) << layer->GetBuildMessage().toStdString();
    ASSERT_EQ(layer->GetCurveCount(), kSoundings);
    // Three plotted gates per sounding give 9000 symbols.
    ASSERT_EQ(layer->GetPointCount(), 3 * kSoundings);
    for (int k = 0; k < kSoundings; ++k)
        EXPECT_NEAR(DecayCurveInAxisUnits(*layer, k)[0].y, std::log10(100.0 + k), 1e-9) << k;
    // The symbols, made apart from the layer, are sized as the layer sizes its own.
    const float half = layer->BuiltInSymbolHalfSize(float(layer->SymbolSize));
    EXPECT_GT(half, 0.0f);
    // Looks at the first two symbols and the very last, which belong to the two ends of the split
    // work.
    for (int i : {0, 1, 3 * kSoundings - 1})
        EXPECT_EQ(layer->GetPoint(i)->halfSize, half) << i;
    const CSectionLineLegend* legend = Legend();
    ASSERT_NE(legend, nullptr);
    ASSERT_EQ(legend->GetAnnoteCount(), kSoundings);
    for (int i = 0; i < kSoundings; ++i) {
        const zr::model::D2AnnoteFeature* label = legend->GetAnnote(i);
        EXPECT_TRUE(label->GetText().startsWith(QString::number(1000 + 25 * i))) << i; // in the channel's format
        // The label is measured again through a copy, on its own, and its cached box has to match
        // that exactly. A box taken from a neighbour measured at the same time would differ for
        // labels of other widths.
        zr::model::D2AnnoteFeature alone(*label);
        const D2DBox own = alone.GetTextExtent(1.0);
        const D2DBox& got = label->CachedBoundRect();
        EXPECT_EQ(got.xmin, own.xmin) << i;
        EXPECT_EQ(got.xmax, own.xmax) << i;
        EXPECT_EQ(got.ymin, own.ymin) << i;
        EXPECT_EQ(got.ymax, own.ymax) << i;
        // Guards against two empty boxes that would agree with each other.
        EXPECT_GT(got.xmax, got.xmin) << i;
    }
}

// ---- decade axes ----------------------------------------------------------------

TEST(SectionDecades, RangeAndMinorTicks)
{
    // lo and hi are changed in place, outward to whole decades: -1.7 becomes -2 and 2.48 becomes
    // 3.
    double lo = std::log10(0.02), hi = std::log10(300.0);
    std::vector<double> decades;
    ASSERT_TRUE(MakeSectionDecades(lo, hi, decades));
    EXPECT_EQ(lo, -2.0);
    EXPECT_EQ(hi, 3.0);
    EXPECT_EQ(decades, (std::vector<double>{-2, -1, 0, 1, 2, 3}));
    // Values within one decade still span one.
    lo = hi = 2.0;
    // Equal ends would give an axis without length, so the upper end moves on by one decade.
    ASSERT_TRUE(MakeSectionDecades(lo, hi, decades));
    EXPECT_EQ(lo, 2.0);
    EXPECT_EQ(hi, 3.0);

    // The bounds are exponents. Between 10 and 100 the nine marks step by a tenth of the
    // difference, 9: 19, 28 and so on to 91, returned as logarithms.
    const std::vector<double> minor = SectionDecadeMinorLogs({1.0, 2.0}, 10.0);
    ASSERT_EQ(minor.size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(minor[std::size_t(i)], std::log10(19.0 + 9.0 * i), 1e-12) << i;
    // A single bound encloses no interval and so has no marks. Six bounds enclose five intervals
    // of nine marks each, 45 in total.
    EXPECT_TRUE(SectionDecadeMinorLogs({1.0}, 10.0).empty());
    EXPECT_EQ(SectionDecadeMinorLogs({-2, -1, 0, 1, 2, 3}, 10.0).size(), 45u);
    // Labels show the value and not its exponent: -2 is written as 0.01.
    EXPECT_EQ(SectionDecadeLabels({-2, 0, 3}, 10.0),
              (std::vector<QString>{QStringLiteral("0.01"), QStringLiteral("1"), QStringLiteral("1000")}));
}

TEST_F(DecayBuild, LogAxesInDecadesWithLabelsAndMinorMesh)
{
    CSectionDecayCurve* layer = AddLayer(DecayWideSoundings(2), 3, {0, 1});
    layer->XLog = layer->YLog = 1;
    layer->MeshMode = 1;
    layer->MeshColor = 0x00FF00;
    layer->MeshLineWidth = 0.15;
    layer->XMeshLength = 2.0;
    layer->YMeshLength = 1.0;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    const SectionFrame& f = layer->Frame;
    EXPECT_EQ(f.DataXMin, -2.0);
    EXPECT_EQ(f.DataXMax, 3.0);
    EXPECT_EQ(f.DataYMin, -2.0);
    EXPECT_EQ(f.DataYMax, 3.0);
    EXPECT_EQ(f.HorzStart, -2.0);
    EXPECT_EQ(f.HorzEnd, 3.0);
    EXPECT_EQ(f.HorzFactor, f.ScaleX);

    // Times and decays hold the same three values, so both axes share one set of labels.
    const std::vector<QString> labels = {QStringLiteral("0.01"), QStringLiteral("0.1"), QStringLiteral("1"),
                                         QStringLiteral("10"),   QStringLiteral("100"), QStringLiteral("1000")};
    for (const char* name : {"X Axis", "Y Axis"}) {
        SCOPED_TRACE(name);
        CSectionAxis* axis = Axis(name);
        ASSERT_NE(axis, nullptr);
        // The axis must use the decades it was given instead of working out ticks of its own.
        EXPECT_EQ(axis->AutoTicks, 0);
        EXPECT_EQ(axis->TickValues, (std::vector<double>{-2, -1, 0, 1, 2, 3}));
        EXPECT_EQ(axis->TickLabels, labels);
        EXPECT_EQ(axis->TickStep, 1.0);
        EXPECT_EQ(axis->MeshDisplay, 1);
        EXPECT_EQ(axis->MeshColor, 0x00FF00);
        EXPECT_EQ(axis->MeshLineWidth, 0.15);
        ASSERT_EQ(axis->MeshPositions.size(), 45u);
        // Between decades 1 and 2: the logarithms of 19, 28, ... 91.
        for (int i = 0; i < 9; ++i) {
            // Index 27 skips the three intervals from -2 to 1, nine marks each, and lands on the
            // first mark between decades 1 and 2.
            const double lv = std::log10(19.0 + 9.0 * i);
            // Mesh positions are page coordinates. Adding 2 measures from the axis start at -2; x
            // then grows from the left edge, while y is taken upward from the bottom edge.
            const double expected = std::string(name) == "X Axis"
                                        ? f.PlotRect.xmin + (lv + 2.0) * f.ScaleX
                                        : f.PlotRect.ymax - (lv + 2.0) * f.ScaleY;
            EXPECT_NEAR(axis->MeshPositions[std::size_t(27 + i)], expected, 1e-9) << i;
        }
    }
    EXPECT_EQ(Axis("X Axis")->Title, QStringLiteral("Time(ms)(log)"));
    EXPECT_EQ(Axis("Y Axis")->Title, QStringLiteral("Decay(nV/m^2)(log)"));
    EXPECT_EQ(Axis("X Axis")->MeshModuleLength, 2.0);
    EXPECT_EQ(Axis("Y Axis")->MeshModuleLength, 1.0);
}

TEST_F(DecayBuild, FirstBuildSizesThePlotByTheMeshAndARebuildKeepsTheRectangle)
{
    // Times 1 .. 1000: three decades; decays over 0.02 .. 300: five.
    std::vector<DecaySounding> rows = {{1, {1.0, 10.0, 1000.0}, {300.0, 1.0, 0.02}}};
    CSectionDecayCurve* layer = AddLayer(rows, 3, {0});
    layer->XLog = layer->YLog = 1;
    layer->MeshMode = 1;
    // Lengths are per decade, so the plot becomes 3 x 6.25 = 18.75 wide and 5 x 1.5 = 7.5 high. A
    // time of exactly 1000 ends its decade and does not open a fourth.
    layer->XMeshLength = 6.25;
    layer->YMeshLength = 1.5;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    // A reference into the layer, so it follows later builds. The copy called plot below is what
    // keeps the first result.
    const D2DBox& r = layer->Frame.PlotRect;
    EXPECT_DOUBLE_EQ(r.xmax - r.xmin, 18.75);
    EXPECT_DOUBLE_EQ(r.ymax - r.ymin, 7.5);
    // The chart's rectangle fitted so that its own proportions hold that
    // plot: the plot from 0.05 to 0.9 of its width, 0.05 to 0.95 of its
    // height.
    EXPECT_DOUBLE_EQ(layer->LayoutRect.xmin, 0.0);
    // The plot takes 0.85 of the chart's width and 0.9 of its height, so the 20 x 10 rectangle
    // becomes about 22.06 x 8.33.
    EXPECT_DOUBLE_EQ(layer->LayoutRect.xmax, 18.75 / 0.85);
    EXPECT_DOUBLE_EQ(layer->LayoutRect.ymax, 7.5 / 0.9);
    EXPECT_DOUBLE_EQ(r.xmin, 0.05 * layer->LayoutRect.xmax);
    EXPECT_DOUBLE_EQ(r.ymin, 0.05 * layer->LayoutRect.ymax);
    // Title: the line's full name over the plot's middle, at the top.
    ASSERT_EQ(layer->GetAnnoteCount(), 1);
    EXPECT_DOUBLE_EQ(layer->GetAnnote(0)->x, (r.xmin + r.xmax) / 2);
    EXPECT_DOUBLE_EQ(layer->GetAnnote(0)->y, 0.0);
    EXPECT_EQ(layer->GetAnnote(0)->anchor, 0);
    EXPECT_DOUBLE_EQ(layer->GetAnnote(0)->size, 1.3 * 7.5 / 3.5);
    EXPECT_EQ(layer->GetAnnote(0)->GetText(), m_db->GetLine(0)->GetLineFullName());

    // A rebuild with nothing changed keeps the rectangle and finds the same
    // plot.
    const D2DBox refitted = layer->LayoutRect;
    const D2DBox plot = r;
    // Clearing the flag makes the next build a rebuild, which takes the rectangle as it stands.
    // The rectangle must match exactly; the plot is worked out again and is compared with a small
    // tolerance.
    layer->FirstBuild = 0;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    EXPECT_EQ(layer->LayoutRect.xmax, refitted.xmax);
    EXPECT_EQ(layer->LayoutRect.ymax, refitted.ymax);
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.xmin, plot.xmin);
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.xmax, plot.xmax);
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.ymin, plot.ymin);
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.ymax, plot.ymax);
}

TEST_F(DecayBuild, InvertedVerticalAxisGrowsDownward)
{
    CSectionDecayCurve* layer = AddLayer({{1, {1, 2}, {10, 20}}}, 2, {0});
    layer->YInverted = 1;
    // A map name given by the user takes the place of the line's full name in the title.
    layer->MapName = QStringLiteral("DecaySounding 1");
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    EXPECT_DOUBLE_EQ(layer->Frame.PlotRect.ymin, 0.9);
    const zr::model::D2Polyline* part = layer->GetCurve(0)->GetPart(0);
    ASSERT_EQ(part->GetCount(), 2);
    // Page y grows downward, so the decay of 20 must lie at a larger y than the decay of 10.
    EXPECT_GT(part->GetPoint(1)->y, part->GetPoint(0)->y);
    EXPECT_EQ(Axis("Y Axis")->Reversed, 1);
    EXPECT_EQ(Axis("X Axis")->Reversed, 1);
    EXPECT_EQ(layer->GetAnnote(0)->GetText(), QStringLiteral("DecaySounding 1"));
}

// ---- colours ------------------------------------------------------------------

TEST_F(DecayBuild, TheTemplateIsFittedToThePoints)
{
    std::vector<std::int32_t> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back(0x010101 * (i + 1));
    // Too many colours are thinned out with the first and last kept. Too few are filled by halving
    // the way to the last one: from 0 and 100 come 50, 75 and, rounded down, 87.
    const struct {
        const char* name;
        std::vector<std::int32_t> colors;  // empty: a template without rows
        bool missing;                      // no template file at all
        int points;
        std::vector<std::int32_t> expected;
    } cases[] = {
        {"ten colours for three points", ten, false, 3, {ten[0], ten[2], ten[9]}},
        {"two reds for five points", {0, 100}, false, 5, {0, 50, 75, 87, 100}},
        {"as many as points", {1, 2, 3}, false, 3, {1, 2, 3}},
        {"one colour repeats", {0x0000FF}, false, 3, {0x0000FF, 0x0000FF, 0x0000FF}},
        {"a template without colours draws black", {}, false, 2, {0, 0}},
        {"no template file draws black", {}, true, 2, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The layer starts without points; the loop then adds one per sounding, so the points
        // match the size of each case.
        CSectionDecayCurve* layer = AddLayer(DecayWideSoundings(c.points), 3, {});
        for (int i = 0; i < c.points; ++i)
            layer->Points.push_back(i);
        layer->TemplatePath =
            c.missing ? m_dir.filePath(QStringLiteral("none.tbl")) : WriteTemplate(c.colors);
        ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
        EXPECT_EQ(layer->Colors, c.expected);
        ASSERT_EQ(layer->GetCurveCount(), c.points);
        for (int i = 0; i < c.points; ++i)
            EXPECT_EQ(layer->GetCurve(i)->color, c.expected[std::size_t(i)]) << i;
        // The legend has to show the fitted colours and not the rows of the template.
        EXPECT_EQ(Legend()->Colors, c.expected);
    }
}

// ---- companions ---------------------------------------------------------------

TEST_F(DecayBuild, ASecondBuildReusesLegendAndAxesAndKeepsTheirStyle)
{
    CSectionDecayCurve* layer = AddLayer(DecayWideSoundings(3), 3, {0, 1, 2});
    layer->SymbolDrawing = 0;
    layer->SymbolCode = -3;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    // Kept so that the second build can be shown to reuse these very objects, by comparing
    // pointers.
    CSectionAxis* x = Axis("X Axis");
    CSectionAxis* y = Axis("Y Axis");
    CSectionLineLegend* legend = Legend();
    ASSERT_NE(x, nullptr);
    ASSERT_NE(y, nullptr);
    ASSERT_NE(legend, nullptr);
    // The text size follows the plot's height: 1 / 3.5 of it.
    const double T = (layer->Frame.PlotRect.ymax - layer->Frame.PlotRect.ymin) / 3.5;
    EXPECT_DOUBLE_EQ(x->LabelSize, T) << "a first build styles the axes";
    EXPECT_EQ(x->AxisKind, CSectionAxis::kHorizontalAxis);
    EXPECT_EQ(y->AxisKind, CSectionAxis::kVerticalAxis);
    EXPECT_EQ(x->AutoTicks, 1);
    EXPECT_EQ(legend->Texts.size(), 3u);
    EXPECT_EQ(legend->SymbolCode, -3);
    // The legend starts at the right edge of the plot and is 2 wide.
    EXPECT_DOUBLE_EQ(legend->LegendRect.xmin, layer->Frame.PlotRect.xmax);
    EXPECT_DOUBLE_EQ(legend->LegendRect.xmax, layer->Frame.PlotRect.xmax + 2.0);

    // Stands for a change made by the user between the builds; with FirstBuild cleared the axis
    // must keep it.
    x->LabelSize = 0.7;
    layer->FirstBuild = 0;
    layer->Points = {2};
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    EXPECT_EQ(Axis("X Axis"), x);
    EXPECT_EQ(Axis("Y Axis"), y);
    EXPECT_EQ(Legend(), legend);
    for (const char* name : {"Legend", "X Axis", "Y Axis"})
        EXPECT_EQ(GroupsNamed(QString::fromLatin1(name)), 1) << name;
    EXPECT_EQ(x->LabelSize, 0.7) << "a rebuild keeps the user's style";
    // Style is kept but content is not: the legend goes from three entries to the one point now
    // chosen.
    EXPECT_EQ(legend->Texts, (std::vector<QString>{QStringLiteral("Point2")}));
    EXPECT_GT(x->GetCurveCount() + x->GetAnnoteCount(), 0) << "rebuilt";
}

TEST_F(DecayBuild, ALegendOfAnotherKindIsReplaced)
{
    CSectionDecayCurve* layer = AddLayer(DecayWideSoundings(1), 3, {0});
    // A plain group takes the name that the build looks for in this view, so finding it by name is
    // not enough and its type has to be checked as well.
    auto other = std::make_unique<CBaseGroup>();
    m_page.AddGroup(QStringLiteral("Legend"), std::move(other), QStringLiteral("Decay_1"), 2, false);
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    ASSERT_NE(Legend(), nullptr);
    EXPECT_EQ(Legend()->type, zr::model::kGroupTypeSectionLineLegend);
    // The plain group must be gone; adding the new legend beside it would give two.
    EXPECT_EQ(GroupsNamed(QStringLiteral("Legend")), 1);
}

// ---- smoothing and the horizontal range ---------------------------------------

TEST_F(DecayBuild, SmoothingKeepsBothEndsAndAddsSamples)
{
    // The decays zigzag, so a curve through them bends and needs more samples than the six
    // vertices.
    std::vector<DecaySounding> rows = {{1, {1, 2, 3, 4, 5, 6}, {1, 4, 2, 5, 3, 6}}};
    CSectionDecayCurve* layer = AddLayer(rows, 6, {0});
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    const zr::model::D2Polyline* raw = layer->GetCurve(0)->GetPart(0);
    ASSERT_EQ(raw->GetCount(), 6);
    // The end points are copied because the next build replaces the curve that raw points into.
    const zr::model::D2DPoint first = *raw->GetPoint(0), last = *raw->GetPoint(5);
    layer->Smoothing = 0;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    const zr::model::D2Polyline* smooth = layer->GetCurve(0)->GetPart(0);
    EXPECT_GT(smooth->GetCount(), 6);
    EXPECT_EQ(smooth->GetPoint(0)->x, first.x);
    EXPECT_EQ(smooth->GetPoint(smooth->GetCount() - 1)->y, last.y);
    const int samples = smooth->GetCount();
    // A page whose scale was never set smooths as at scale 1.
    m_page.SetScale(0.0, 0.0);
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    EXPECT_EQ(layer->GetCurve(0)->GetPart(0)->GetCount(), samples);
}

TEST_F(DecayBuild, ANewHorizontalRangeMovesTheCurvesAndTheirSymbolsOnly)
{
    CSectionDecayCurve* layer = AddLayer({{1, {1, 2}, {10, 20}}}, 2, {0});
    layer->SymbolDrawing = 0;
    ASSERT_TRUE(layer->CreateFromDatabase(m_db.get()));
    // A curve added later by another tool has no flag.
    auto extra = std::make_unique<zr::model::D2CurveFeature>();
    // This becomes curve 1 while Flags still has a single entry, so the layer must treat an index
    // past the end of the flags as a curve that is not its own.
    auto part = std::make_unique<zr::model::D2Polyline>();
    part->AddPoint(5.0, 5.0);
    part->AddPoint(6.0, 5.0);
    extra->AddPart(std::move(part));
    layer->AddCurve(std::move(extra));
    const double titleX = layer->GetAnnote(0)->x;
    // The frame is copied before the change, since the new range rewrites HorzFactor and the
    // checks below need the old start and end.
    const SectionFrame f = layer->Frame;
    const double x0 = layer->GetCurve(0)->GetPart(0)->GetPoint(0)->x;
    const double width = f.PlotRect.xmax - f.PlotRect.xmin;

    // Twice the interval, from the same start: every data x halves its
    // distance from the plot's left edge.
    layer->SetHorizontalRange(f.HorzStart + 2 * (f.HorzEnd - f.HorzStart), f.HorzStart);
    // The plot keeps its width but now covers twice the interval, so the factor is halved.
    EXPECT_DOUBLE_EQ(layer->Frame.HorzFactor, width / (2 * (f.HorzEnd - f.HorzStart)));
    // The left edge is the fixed point: a vertex 4 cm from it ends up 2 cm from it.
    const double moved = f.PlotRect.xmin + (x0 - f.PlotRect.xmin) / 2;
    EXPECT_NEAR(layer->GetCurve(0)->GetPart(0)->GetPoint(0)->x, moved, 1e-9);
    // Symbols are features separate from the curve, so they have to be moved by the same rule or
    // they would come off their vertices.
    EXPECT_NEAR(layer->GetPoint(0)->x, moved, 1e-9);
    EXPECT_EQ(layer->GetAnnote(0)->x, titleX);
    EXPECT_EQ(layer->GetCurve(1)->GetPart(0)->GetPoint(0)->x, 5.0);
}
