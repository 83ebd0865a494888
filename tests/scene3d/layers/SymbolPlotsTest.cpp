// The symbol plot layer without GL: which rows become symbols (decimation,
// masks, nulls, clipping), the colour classes, the four shapes, the arrays
// that are compiled and the layer's records, old and damaged ones included.
#include "SurfaceTestSupport.h"
#include "TestSupport.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/items/ItemsFeedback.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DSymbolPlots.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

using namespace zr::scene3d;

namespace {

// Columns X, Y, Z, V (value) and M (mask).
constexpr int kSymX = 0, kSymY = 1, kSymZ = 2, kSymV = 3, kSymM = 4;

// One line per entry of `rows`; row r of line l sits at x = l * 100000 + r,
// y = 3.5e6 + r, z = r, v = r / 10, mask set. `edit` may change values.
std::unique_ptr<ZrDataBase> MakeSymbolSurvey(const std::vector<int>& rows,
                                       const std::function<void(int line, int column, std::vector<double>&)>& edit = {})
{
    // The channels are added in the order of the kSym constants, so a column's index equals its
    // constant. Z is not set as a current column here; NewSymbolLayer names it on the layer
    // instead.
    auto db = std::make_unique<ZrDataBase>();
    for (const char* name : {"X", "Y", "Z", "V", "M"})
        db->AddChannel(QString::fromLatin1(name), ZR_STYLE_NUMERIC);
    db->SetXIndex(kSymX);
    db->SetYIndex(kSymY);
    for (size_t l = 0; l < rows.size(); ++l) {
        const int index = db->AddLine(rows[l], QStringLiteral("Line"), QString::number(10 + l));
        ZrLine* line = db->GetLine(index);
        // The layer takes its symbols from selected lines, so every line starts selected and a
        // test deselects what it wants left out.
        line->SetLineSelect(true);
        for (int c = 0; c < 5; ++c) {
            std::vector<double> v(size_t(rows[l]));
            for (int r = 0; r < rows[l]; ++r) {
                const double values[5] = {double(l) * 100000 + r, 3.5e6 + r, double(r), r / 10.0, 1.0};
                v[size_t(r)] = values[c];
            }
            // The edit runs before the values reach the channel, so nulls it puts in are part of
            // the survey from the start. An empty function is skipped, as calling one would throw.
            if (edit)
                edit(int(l), c, v);
            line->GetChannel(c)->SetChannelData(v.data(), int(v.size()));
        }
    }
    db->SetIndex(0);
    return db;
}

// Sets what the tests share and leaves the colours, mask and clipping at their defaults. The size
// of 2 gives symbols a half width of 1, which keeps the expected corner coordinates simple.
std::unique_ptr<C3DSymbolPlots> NewSymbolLayer()
{
    auto layer = std::make_unique<C3DSymbolPlots>();
    layer->SetName(QStringLiteral("Symbols"));
    layer->ZChannel = kSymZ;
    layer->SymbolSize = 2.0f;
    return layer;
}

// The database x of every kept symbol (anchor added back).
std::vector<double> KeptSymbolX(const C3DSymbolPlots& layer)
{
    // Points are stored relative to the lower corner of the extent, so that corner is added back.
    // Rounding removes float remainders, and since the order of the points is kept, comparing the
    // result also checks the order of lines and rows.
    std::vector<double> x;
    for (const SymbolPoint& p : layer.Points())
        x.push_back(std::round(double(p.x) + layer.Extent.minX));
    return x;
}

QByteArray StoreSymbols(C3DLayer& layer)
{
    // The archive goes out of scope before the buffer is read, so nothing it may still hold is
    // missing from the returned bytes.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        EXPECT_TRUE(layer.Serialize(ar));
    }
    return buffer.data();
}

void LoadSymbols(C3DLayer& layer, const QByteArray& bytes)
{
    // The buffer needs a modifiable array that outlives it, hence the local copy declared first.
    // Exceptions from Serialize pass through to the caller, which the tests of damaged records
    // depend on.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    layer.Serialize(ar);
}

// The base part, then whatever `body` writes, as another program lays it out.
QByteArray SymbolRecord(const D3DBox& extent, const std::function<void(CArchive&)>& body)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        // A plain base layer carrying the symbol plots' code writes the common part alone, leaving
        // the whole layer part to the body, which may then be old, foreign or damaged.
        C3DLayer base(layer3d::kSymbolPlots);
        base.Extent = extent;
        base.Serialize(ar);
        body(ar);
    }
    return buffer.data();
}

// The box takes the maximum before the minimum on each axis, so x runs from 500 to 510 and z from
// 100 to 120.
const D3DBox kSymbolBox(510.0, 500.0, 3500010.0, 3500000.0, 120.0, 100.0);

// A 2.0.x body: the fields of 2.1.0, points as three doubles. Counts are
// written as given; at most four entries of each follow.
void SymbolBody20(CArchive& ar, const QString& tag, std::int32_t levels, std::int32_t colors, std::int32_t points)
{
    // The order and width of these fields are the layout itself. Among them 4.0f comes back as
    // SymbolSize and the 3 after the colour as ColorChannel.
    ar << tag << std::int32_t(2) << std::int32_t(0) << std::int32_t(1) << 4.0f << -1.0 << -1.0 << std::int32_t(1)
       << std::int32_t(0x0000FF) << std::int32_t(3) << std::int32_t(0) << QStringLiteral("colors/rainbow.tbl");
    ar << levels;
    // The count above goes out as given, but no more than four entries follow. A huge count
    // therefore promises data that is not there, and a negative one writes no entries at all.
    for (int i = 0; i < std::min(levels, 4); ++i)
        ar << 100.0 + 10.0 * i;
    ar << colors;
    for (int i = 0; i < std::min(colors, 4); ++i)
        ar << std::int32_t(0x10 * (i + 1));
    ar << points;
    // Point i is (i, 2i, 5 + i), so point 1 is (1, 2, 6).
    for (int i = 0; i < std::min(points, 4); ++i)
        ar << 1.0 * i << 2.0 * i << 5.0 + i;
}

} // namespace

TEST(SymbolPlots, DecimationKeepsEveryRowBelow20000AndEverySecondFromRowZeroOfEachLine)
{
    struct Case {
        std::vector<int> rows;
        std::int64_t step;
        std::vector<int> keptPerLine;
    };
    // The totals are 10000, 10000, 19999 and 20000, so the last two cases sit on either side of
    // the limit. The step depends on the total of all lines, not on the length of one.
    const Case cases[] = {
        {{10000}, 1, {10000}},
        {{6000, 4000}, 1, {6000, 4000}},
        {{9999, 10000}, 1, {9999, 10000}},
        {{7001, 6999, 6000}, 2, {3501, 3500, 3000}},
    };
    for (const Case& c : cases) {
        std::int64_t total = 0;
        for (int r : c.rows)
            total += r;
        EXPECT_EQ(SymbolDecimationStep(total), c.step) << total;
        auto db = MakeSymbolSurvey(c.rows);
        auto layer = NewSymbolLayer();
        ASSERT_TRUE(layer->BuildFromDatabase(db.get()));
        std::vector<double> expected;
        // Counting restarts at row 0 in each line. The odd 7001 rows of the first line matter
        // here: counting on across lines would keep row 1 of the second line instead of row 0.
        for (size_t l = 0; l < c.rows.size(); ++l)
            for (int r = 0; r < c.rows[l]; r += int(c.step))
                expected.push_back(double(l) * 100000 + r);
        EXPECT_EQ(KeptSymbolX(*layer), expected) << total;
        EXPECT_EQ(layer->Points().size(), expected.size());
    }
    // The limit is checked at its exact edge. An empty survey must give 1 as well, because a step
    // of 0 would never move through the rows.
    EXPECT_EQ(SymbolDecimationStep(19999), 1);
    EXPECT_EQ(SymbolDecimationStep(20000), 2);
    EXPECT_EQ(SymbolDecimationStep(10001), 1);
    EXPECT_EQ(SymbolDecimationStep(0), 1);
}

TEST(SymbolPlots, MasksNullsAndUnselectedLinesLeaveRowsOut)
{
    // Rows 1 to 4 of the first line each lose a different column: mask, y, z and colour value.
    // Rows 0 and 5 are left, so a missing check for one of the columns shows up as one particular
    // extra row.
    auto db = MakeSymbolSurvey({6, 4}, [](int line, int column, std::vector<double>& v) {
        if (line == 0 && column == kSymM)
            v[1] = ZR_NULL_VALUE;
        if (line == 0 && column == kSymY)
            v[2] = ZR_NULL_VALUE;
        if (line == 0 && column == kSymZ)
            v[3] = ZR_NULL_VALUE;
        if (line == 0 && column == kSymV)
            v[4] = ZR_NULL_VALUE;
    });
    db->GetLine(1)->SetLineSelect(false);
    auto layer = NewSymbolLayer();
    // The mask column is stored as its index plus one, which leaves 0 free to mean that there is
    // no mask.
    layer->MaskChannel = kSymM + 1;
    // With classes switched on, the colour column is read as well, so a null in it removes the
    // row.
    layer->ColorType = 1;
    layer->ColorChannel = kSymV;
    const zrtest::ScratchDir dir;
    layer->ColorTblPath = surfacetest::WriteTemplate(dir.File(QStringLiteral("three.tbl")));
    ASSERT_TRUE(layer->BuildFromDatabase(db.get()));
    EXPECT_EQ(KeptSymbolX(*layer), (std::vector<double>{0, 5}));
    // The extent is the tight box of the kept rows, in database units.
    EXPECT_DOUBLE_EQ(layer->Extent.minX, 0);
    // Row 5 is the last one kept and sets the upper bounds. The deselected second line would have
    // pushed x past 100000.
    EXPECT_DOUBLE_EQ(layer->Extent.maxX, 5);
    EXPECT_DOUBLE_EQ(layer->Extent.minY, 3.5e6);
    EXPECT_DOUBLE_EQ(layer->Extent.maxY, 3.5e6 + 5);
    EXPECT_DOUBLE_EQ(layer->Extent.maxZ, 5);
    // Without a mask column every row with values is kept.
    layer->MaskChannel = 0;
    // The second build on the same layer has to replace the earlier points rather than add to
    // them. Row 1 returns because the mask was its only gap.
    ASSERT_TRUE(layer->BuildFromDatabase(db.get()));
    EXPECT_EQ(KeptSymbolX(*layer), (std::vector<double>{0, 1, 5}));
}

TEST(SymbolPlots, OneClipBoundAloneClipsNothingAndClippedRowsStillSpanTheClasses)
{
    const zrtest::ScratchDir dir;
    const QString table = surfacetest::WriteTemplate(dir.File(QStringLiteral("three.tbl")));
    struct Case {
        double low, high;
        size_t kept;
    };
    // A bound of -1 counts as not set, and clipping needs both. With 3 and 6 the rows 3, 4, 5 and
    // 6 remain, so the bounds themselves are kept.
    const Case cases[] = {{-1, -1, 10}, {3, -1, 10}, {-1, 6, 10}, {3, 6, 4}, {-1, -1, 10}};
    for (const Case& c : cases) {
        auto db = MakeSymbolSurvey({10});
        auto layer = NewSymbolLayer();
        layer->ClipMin = c.low;
        layer->ClipMax = c.high;
        layer->ColorType = 1;
        layer->ColorChannel = kSymV;
        layer->ColorTblPath = table;
        ASSERT_TRUE(layer->BuildFromDatabase(db.get()));
        EXPECT_EQ(layer->Points().size(), c.kept) << c.low << " " << c.high;
        // Linear classes over every value read, the clipped rows' included.
        ASSERT_EQ(layer->Levels.size(), 4u);
        EXPECT_DOUBLE_EQ(layer->Levels.front(), 0.0);
        // With the bounds 3 and 6 the kept rows reach no further than 0.6, yet the last break
        // stays at 0.9, the value of clipped row 9.
        EXPECT_DOUBLE_EQ(layer->Levels.back(), 0.9);
    }
    // A row dropped for a null value does not widen the classes.
    auto db = MakeSymbolSurvey({10}, [](int, int column, std::vector<double>& v) {
        if (column == kSymZ)
            v[9] = ZR_NULL_VALUE;
    });
    auto layer = NewSymbolLayer();
    layer->ColorType = 1;
    layer->ColorChannel = kSymV;
    layer->ColorTblPath = table;
    ASSERT_TRUE(layer->BuildFromDatabase(db.get()));
    EXPECT_DOUBLE_EQ(layer->Levels.back(), 0.8);
}

TEST(SymbolPlots, ValuesOnInnerBreaksTakeTheLowerClassAndValuesPastTheEndsTheEndColours)
{
    C3DSymbolPlots layer;
    layer.ColorType = 1;
    layer.FixedColor = 0x123456;
    // Four breaks bound three classes, and an inner break belongs to the class below it: 10 still
    // gives 0xA and 10.5 gives 0xB. NaN fits no class and gives 0, not the single colour.
    layer.Levels = {0, 10, 20, 30};
    layer.Colors = {0xA, 0xB, 0xC};
    const struct {
        float value;
        std::uint32_t colour;
    } cases[] = {
        {-5, 0xA}, {0, 0xA}, {5, 0xA}, {10, 0xA}, {10.5f, 0xB}, {20, 0xB},
        {29, 0xC}, {30, 0xC}, {1e30f, 0xC}, {std::numeric_limits<float>::quiet_NaN(), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layer.GetValueColor(c.value), c.colour) << c.value;
    // A single colour ignores the classes.
    layer.ColorType = 0;
    EXPECT_EQ(layer.GetValueColor(15), 0x123456u);
    // A template without colours leaves no class: the single colour draws.
    layer.ColorType = 1;
    // Colours and breaks are emptied together because they belong together: there is one break
    // more than there are colours, or none of either.
    layer.Colors.clear();
    layer.Levels.clear();
    EXPECT_EQ(layer.GetValueColor(15), 0x123456u);
}

TEST(SymbolPlots, TheFourShapesHaveTheirVertexCountsAndHalfTheSymbolSizeAsRadius)
{
    struct Case {
        int type;
        int vertices;
    };
    // The cube's 36 vertices are six faces of two triangles with three corners each. Types from 4
    // upwards fall back to the sphere, as the unknown type 7 shows.
    const Case cases[] = {{0, 300}, {1, 36}, {2, 120}, {3, 60}, {4, 300}, {7, 300}};
    const double size = 6.0, r = 3.0;
    for (const Case& c : cases) {
        const SymbolMesh mesh = MakeSymbolMesh(c.type, size);
        ASSERT_EQ(mesh.VertexCount(), c.vertices) << c.type;
        ASSERT_EQ(mesh.normals.size(), mesh.vertices.size());
        const bool sphere = c.type == 0 || c.type >= 4;
        // The largest coordinate found on any axis. It must equal the radius for all shapes, so
        // each touches the box of the symbol size without leaving it.
        double reach = 0;
        for (int k = 0; k < mesh.VertexCount(); ++k) {
            // Vertices and normals lie in flat arrays with three values per vertex, so vertex k
            // starts at index 3k in both.
            const double* v = &mesh.vertices[size_t(k) * 3];
            const double* n = &mesh.normals[size_t(k) * 3];
            // Normals of any other length would change the brightness of the lit symbols.
            EXPECT_NEAR(std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), 1.0, 1e-6) << c.type;
            for (int a = 0; a < 3; ++a)
                reach = std::max(reach, std::abs(v[a]));
            if (sphere)
                EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), r, 1e-6);
        }
        EXPECT_NEAR(reach, r, 1e-6) << c.type;
    }
    // Type 4 ("Point") is drawn with the sphere.
    EXPECT_EQ(MakeSymbolMesh(4, size).vertices, MakeSymbolMesh(0, size).vertices);
    // The cone's base circle has the cylinder's radius.
    const SymbolMesh cone = MakeSymbolMesh(3, size);
    double base = 0;
    // Looks at the vertices on the bottom plane z = -3 and takes their greatest distance from the
    // axis. If none lay there, base would stay 0 and the check below would fail.
    for (int k = 0; k < cone.VertexCount(); ++k)
        if (cone.vertices[size_t(k) * 3 + 2] == -r)
            base = std::max(base, std::hypot(cone.vertices[size_t(k) * 3], cone.vertices[size_t(k) * 3 + 1]));
    EXPECT_NEAR(base, r, 1e-9);
}

TEST(SymbolPlots, CompiledArraysCarryTheClassColourWithTheOpacityRelativeToTheAnchor)
{
    const zrtest::ScratchDir dir;
    // Three rows have the values 0, 0.1 and 0.2. The breaks fall at about 0, 0.067, 0.133 and 0.2,
    // so each row lands in a class of its own: red, green and blue in turn.
    auto db = MakeSymbolSurvey({3});
    auto layer = NewSymbolLayer();
    layer->SymbolType = 1;
    layer->ColorType = 1;
    layer->ColorChannel = kSymV;
    layer->ColorTblPath = surfacetest::WriteTemplate(dir.File(QStringLiteral("three.tbl")));
    layer->Opacity = 0.5f;
    ASSERT_TRUE(layer->BuildFromDatabase(db.get()));
    const SymbolPlotGeometry g = layer->Geometry(0, 3);
    ASSERT_EQ(g.VertexCount(), 3 * 36);
    const float expected[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}; // red, green, blue
    for (int s = 0; s < 3; ++s) {
        // Each vertex has four colour values, the last being the opacity. A cube takes 36
        // vertices, so symbol s starts at index s × 36 × 4.
        const float* colour = &g.colors[size_t(s) * 36 * 4];
        EXPECT_EQ(colour[0], expected[s][0]);
        EXPECT_EQ(colour[1], expected[s][1]);
        EXPECT_EQ(colour[2], expected[s][2]);
        EXPECT_EQ(colour[3], 0.5f);
    }
    // Vertex 0 of symbol 2: the cube's corner (-1, 1, -1) around row 2,
    // whose y is 3.5e6 + 2 in the database and 2 from the anchor.
    const float* v = &g.vertices[size_t(2) * 36 * 3];
    EXPECT_FLOAT_EQ(v[0], 2 - 1);
    EXPECT_FLOAT_EQ(v[1], 2 + 1);
    EXPECT_FLOAT_EQ(v[2], 2 - 1);
    EXPECT_DOUBLE_EQ(layer->Anchor().y, 3.5e6);
    // Out-of-range requests are clamped.
    EXPECT_EQ(layer->Geometry(2, 100).VertexCount(), 36);
    EXPECT_EQ(layer->Geometry(-4, 0).VertexCount(), 0);
}

TEST(SymbolPlots, TemplatesWithoutColoursOrFewerValuesThanColoursKeepOneBreakMoreThanColours)
{
    const zrtest::ScratchDir dir;
    // The file has its header line and no colour row, so it can be read but offers nothing to
    // build classes from.
    const QString empty = surfacetest::WriteText(dir.File(QStringLiteral("empty.tbl")), "red green blue\n");
    const QString three = surfacetest::WriteTemplate(dir.File(QStringLiteral("three.tbl")));
    auto db = MakeSymbolSurvey({2});
    // No colour in the template: the symbols draw in the single colour.
    auto layer = NewSymbolLayer();
    layer->ColorType = 1;
    layer->ColorChannel = kSymV;
    layer->FixedColor = 0x00FF00;
    layer->ColorTblPath = empty;
    ASSERT_TRUE(layer->BuildFromDatabase(db.get()));
    EXPECT_TRUE(layer->Colors.empty());
    EXPECT_TRUE(layer->Levels.empty());
    // Green is the middle byte of the colour, so this holds whether red or blue is stored first.
    EXPECT_EQ(layer->Geometry(0, 1).colors[1], 1.0f);
    // Equalised classes from two values and three colours: two classes.
    layer->ColorTblPath = three;
    layer->ColorMode = 1;
    ASSERT_TRUE(layer->BuildFromDatabase(db.get()));
    // The reader refuses records that break this rule, so a build that broke it would save a layer
    // that could not be opened again.
    EXPECT_EQ(layer->Levels.size(), layer->Colors.size() + 1);
    EXPECT_EQ(layer->Colors.size(), 2u);
    // Either way the record reads back.
    C3DSymbolPlots back;
    LoadSymbols(back, StoreSymbols(*layer));
    EXPECT_EQ(back.Colors, layer->Colors);
    EXPECT_EQ(back.Levels, layer->Levels);
}

// Separates a build with nothing to show, which succeeds, from builds that cannot be done, which
// return false and leave the layer's points in place.
TEST(SymbolPlots, EmptySelectionsAndMissingCoordinatesOrTemplates)
{
    zr::items::ClearLastMessage();
    // Nothing selected: no symbol, an invalid extent, still a layer.
    auto db = MakeSymbolSurvey({5});
    db->GetLine(0)->SetLineSelect(false);
    auto layer = NewSymbolLayer();
    ASSERT_TRUE(layer->BuildFromDatabase(db.get()));
    EXPECT_TRUE(layer->Points().empty());
    EXPECT_TRUE(layer->Extent.IsInvalid());
    // Widening by the symbol size must not turn an invalid box into one that looks valid.
    EXPECT_TRUE(layer->GetExtent().IsInvalid());

    // No Y column: refused with the message, the layer as it was.
    auto full = MakeSymbolSurvey({5});
    // The layer is filled with five points first, so that the refused builds below have something
    // they could wrongly clear.
    ASSERT_TRUE(layer->BuildFromDatabase(full.get()));
    full->SetYIndex(-1);
    EXPECT_FALSE(layer->BuildFromDatabase(full.get()));
    EXPECT_EQ(zr::items::LastMessage(), QStringLiteral("The database does not specify the X and Y columns!"));
    EXPECT_EQ(layer->Points().size(), 5u);

    // A template that cannot be read: refused, naming the file.
    full->SetYIndex(kSymY);
    layer->ColorType = 1;
    layer->ColorChannel = kSymV;
    layer->ColorTblPath = QStringLiteral("/nowhere/missing.tbl");
    EXPECT_FALSE(layer->BuildFromDatabase(full.get()));
    // This failure is reported through the layer's own error text, while the missing column above
    // is checked in the shared message.
    EXPECT_TRUE(layer->LastError().contains(QStringLiteral("/nowhere/missing.tbl")));
    EXPECT_EQ(layer->Points().size(), 5u);
}

TEST(SymbolPlots, ExtentIsWidenedBySymbolSizeWithHeightsMapped)
{
    C3DSymbolPlots layer;
    layer.Extent = D3DBox(10, 0, 20, 5, 100, 50);
    layer.SymbolSize = 2;
    layer.zBase = 40;
    layer.zShift = 10;
    layer.zScale = 2;
    // Heights are mapped as (z - zBase + zShift) × zScale and widened afterwards, so the symbol
    // size itself is not scaled: 100 becomes 140 and then 142, and 50 becomes 40 and then 38. In x
    // and y the full size of 2 is added on both sides.
    const D3DBox box = layer.GetExtent();
    EXPECT_EQ(box, D3DBox(12, -2, 22, 3, (100 - 40 + 10) * 2 + 2, (50 - 40 + 10) * 2 - 2));
}

TEST(SymbolPlots, RecordRoundTripKeepsFieldsPointsAndTheTemplateFolder)
{
    const QString exe = ProcessTools::m_strExePATH;
    auto db = MakeSymbolSurvey({4});
    auto layer = NewSymbolLayer();
    const zrtest::ScratchDir dir;
    layer->ColorType = 1;
    layer->ColorChannel = kSymV;
    layer->ColorMode = 0;
    // The template lies in the scratch folder, and its path must come back exactly as it was set.
    layer->ColorTblPath = surfacetest::WriteTemplate(dir.File(QStringLiteral("three.tbl")));
    layer->MaskChannel = kSymM + 1;
    layer->SymbolType = 2;
    // Both bounds are set so that they differ from -1 in the record, but they are wide enough to
    // keep all four rows.
    layer->ClipMin = -10;
    layer->ClipMax = 10;
    // Three different bytes, so a colour read with its components swapped would not compare equal.
    layer->FixedColor = 0x00ABCDEF;
    ASSERT_TRUE(layer->BuildFromDatabase(db.get()));
    const QByteArray bytes = StoreSymbols(*layer);
    EXPECT_TRUE(bytes.contains("3DSymbolPlots_2.1.0"));

    auto back = std::make_unique<C3DSymbolPlots>();
    back->Name = layer->Name;
    LoadSymbols(*back, bytes);
    EXPECT_EQ(back->ZChannel, layer->ZChannel);
    EXPECT_EQ(back->MaskChannel, layer->MaskChannel);
    EXPECT_EQ(back->SymbolType, 2);
    EXPECT_EQ(back->SymbolSize, layer->SymbolSize);
    EXPECT_EQ(back->ClipMin, -10);
    EXPECT_EQ(back->ClipMax, 10);
    EXPECT_EQ(back->ColorType, 1);
    EXPECT_EQ(back->FixedColor, 0x00ABCDEF);
    EXPECT_EQ(back->ColorChannel, kSymV);
    EXPECT_EQ(back->ColorTblPath, layer->ColorTblPath);
    EXPECT_EQ(back->Levels, layer->Levels);
    EXPECT_EQ(back->Colors, layer->Colors);
    // The comparison is exact: the points are stored as they are held in memory, without a
    // conversion that could round them.
    EXPECT_EQ(back->Points(), layer->Points());
    EXPECT_EQ(back->Extent, layer->Extent);
    // Loading never builds: the first draw does.
    EXPECT_EQ(back->BuiltOpacity, -1.0f);
    EXPECT_EQ(back->CompileCount(), 0);
    ProcessTools::m_strExePATH = exe;
}

TEST(SymbolPlots, OlderRecordsReadAsTheirWritersLaidThemOut)
{
    // 2.0.x, its tag in another case: points are doubles and coloured by z.
    const QByteArray v20 = SymbolRecord(kSymbolBox, [](CArchive& ar) { SymbolBody20(ar, QStringLiteral("3dsymbolplots_2.0.1"), 4, 3, 2); });
    C3DSymbolPlots layer;
    LoadSymbols(layer, v20);
    ASSERT_EQ(layer.Points().size(), 2u);
    // The old layout has no separate colour value for a point. The reader repeats z as the fourth
    // member, which is why 6 appears twice.
    EXPECT_EQ(layer.Points()[1], (SymbolPoint{1, 2, 6, 6}));
    EXPECT_EQ(layer.SymbolSize, 4.0f);
    EXPECT_EQ(layer.ColorChannel, 3);
    EXPECT_EQ(layer.Extent, kSymbolBox);
    EXPECT_EQ(layer.Levels.size(), 4u);

    // 1.0.0: its own order of fields, the box after the colours.
    const D3DBox oldBox(9, 1, 8, 2, 7, 3);
    const QByteArray v10 = SymbolRecord(kSymbolBox, [&](CArchive& ar) {
        // The three channel and type numbers 4, 2 and 3 differ from one another, so fields read in
        // the wrong order are noticed.
        ar << QStringLiteral("3DSymbolPlots_1.0.0") << std::int32_t(4) << std::int32_t(2) << std::int32_t(3) << 3.0f
           << std::int32_t(0xFF) << std::int32_t(5) << QStringLiteral("C:\\zoral\\colors\\a.tbl") << std::int32_t(1)
           << std::int32_t(1);
        // Points come before breaks and colours here, the reverse of the 2.0 layouts, and each
        // list starts with its own count.
        ar << std::int32_t(1) << 1.5 << 2.5 << 3.5;
        ar << std::int32_t(3) << 0.0 << 1.0 << 2.0;
        ar << std::int32_t(2) << std::int32_t(0x11) << std::int32_t(0x22);
        oldBox.Write(ar);
        ar << 0.0 << 0.0;
    });
    C3DSymbolPlots old;
    LoadSymbols(old, v10);
    EXPECT_EQ(old.ZChannel, 4);
    EXPECT_EQ(old.MaskChannel, 2);
    EXPECT_EQ(old.SymbolType, 3);
    EXPECT_EQ(old.FixedColor, 0xFF);
    EXPECT_EQ(old.ColorChannel, 5);
    EXPECT_EQ(old.ColorTblPath, QStringLiteral("C:\\zoral\\colors\\a.tbl"));
    EXPECT_EQ(old.ColorMode, 1);
    EXPECT_EQ(old.ColorType, 1);
    // The two zeros that end the record are not taken as clip bounds. Both stay at -1, so an old
    // layer is shown unclipped.
    EXPECT_EQ(old.ClipMin, -1.0);
    EXPECT_EQ(old.ClipMax, -1.0);
    EXPECT_EQ(old.Points(), (std::vector<SymbolPoint>{{1.5f, 2.5f, 3.5f, 3.5f}}));
    EXPECT_EQ(old.Colors, (std::vector<std::uint32_t>{0x11, 0x22}));
    EXPECT_EQ(old.Extent, oldBox);
}

TEST(SymbolPlots, DamagedOrForeignRecordsAreRefusedWithoutAllocatingAndChangeNothing)
{
    // At three doubles a point, this count claims about 51.5 GB, so the reader has to hold it
    // against the bytes left before reserving memory.
    const std::int32_t huge = std::numeric_limits<std::int32_t>::max();
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The cases built with 4 breaks and 3 colours are consistent in those counts, so they fail for
    // the reason they name. The last case drops five bytes, which cuts into the final double of
    // the second point.
    const Case cases[] = {
        {"points past the end", SymbolRecord(kSymbolBox, [&](CArchive& ar) { SymbolBody20(ar, QStringLiteral("3DSymbolPlots_2.0.0"), 4, 3, huge); })},
        {"levels past the end", SymbolRecord(kSymbolBox, [&](CArchive& ar) { SymbolBody20(ar, QStringLiteral("3DSymbolPlots_2.0.0"), huge, 3, 1); })},
        {"negative count", SymbolRecord(kSymbolBox, [&](CArchive& ar) { SymbolBody20(ar, QStringLiteral("3DSymbolPlots_2.0.0"), -2, 3, 1); })},
        {"breaks not colours + 1", SymbolRecord(kSymbolBox, [&](CArchive& ar) { SymbolBody20(ar, QStringLiteral("3DSymbolPlots_2.0.0"), 3, 3, 1); })},
        {"breaks without colours", SymbolRecord(kSymbolBox, [&](CArchive& ar) { SymbolBody20(ar, QStringLiteral("3DSymbolPlots_2.0.0"), 2, 0, 1); })},
        {"newer version", SymbolRecord(kSymbolBox, [&](CArchive& ar) { SymbolBody20(ar, QStringLiteral("3DSymbolPlots_2.2.0"), 4, 3, 1); })},
        {"foreign tag", SymbolRecord(kSymbolBox, [&](CArchive& ar) { SymbolBody20(ar, QStringLiteral("3DLinePath_2.0.0"), 4, 3, 1); })},
        {"old points past the end", SymbolRecord(kSymbolBox, [&](CArchive& ar) {
             ar << QStringLiteral("3DSymbolPlots_1.0.0") << std::int32_t(0) << std::int32_t(0) << std::int32_t(0)
                << 1.0f << std::int32_t(0) << std::int32_t(0) << QString() << std::int32_t(0) << std::int32_t(0)
                << huge;
         })},
        {"cut short", SymbolRecord(kSymbolBox, [&](CArchive& ar) { SymbolBody20(ar, QStringLiteral("3DSymbolPlots_2.0.0"), 4, 3, 2); }).chopped(5)},
    };
    for (const Case& c : cases) {
        C3DSymbolPlots layer;
        layer.Name = QStringLiteral("Kept");
        // The layer is given contents beforehand. A reader that filled the members as it went
        // would have overwritten some of them by the time it met the damage, so the values must be
        // gathered first and taken over at the end.
        layer.SetPoints({{1, 2, 3, 4}});
        layer.ZChannel = 7;
        bool refused = false;
        try {
            LoadSymbols(layer, c.bytes);
        } catch (const CArchiveException& e) {
            refused = true;
            // The cause is the same for all cases, including the record cut short, so callers can
            // treat a damaged record like one of an unknown version.
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema) << c.what;
        }
        EXPECT_TRUE(refused) << c.what;
        EXPECT_EQ(layer.Points(), (std::vector<SymbolPoint>{{1, 2, 3, 4}})) << c.what;
        EXPECT_EQ(layer.ZChannel, 7) << c.what;
    }
}

TEST(SymbolPlots, TheSceneReadsTheLayerByItsCode)
{
    // The scene creates layers by their code from what has been registered, so registration has to
    // come before the request.
    RegisterSymbolPlotLayer();
    auto made = Zr3DBase::CreateLayerForType(layer3d::kSymbolPlots);
    ASSERT_NE(dynamic_cast<C3DSymbolPlots*>(made.get()), nullptr);
    // The code is written into saved maps, so its number is fixed here: changing it would leave
    // existing files pointing at another type.
    EXPECT_EQ(made->LayerType, 1);
}
