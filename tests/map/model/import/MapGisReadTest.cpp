/*
 * Writes small WMAP text files and checks the layers, extents and messages that reading them
 * gives. The fixture prepares a map scale and a three-colour palette file, then turns a text into
 * a file and reads it with that palette. Shared sample files for lines, areas and points serve
 * both the layer reading and the extent walk, which has looser demands on the records. The last
 * message is global state, cleared once the palette is loaded, so a test can tell silence from a
 * report.
 */
#include <gtest/gtest.h>

#include "map/items/ColorPalette.h"
#include "map/items/ItemsFeedback.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/model/import/MapGisText.h"
#include "platform/text/ZrText.h"
#include "tests/common/TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <array>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

using zr::items::MakeColorRef;
using zr::mapimport::GetWmapFileExtent;
using zr::mapimport::MapGisColours;
using zr::mapimport::ReadWmapTextFile;

const std::int32_t kMapGisRed = std::int32_t(MakeColorRef(255, 0, 0));
const std::int32_t kMapGisGreen = std::int32_t(MakeColorRef(0, 255, 0));
const std::int32_t kMapGisBlue = std::int32_t(MakeColorRef(0, 0, 255));
// White doubles as the answer for a colour number outside the palette.
const std::int32_t kMapGisWhite = std::int32_t(MakeColorRef(255, 255, 255));

// A map at 1:10000 with metres as map units: 100 map units per page centimetre.
class MapGisReadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        map.SetScale(100.0, 100.0);
        // Palette numbers 1, 2, 3: red, green, blue (black, cyan, magenta, yellow).
        QByteArray palette("PCOLOR 3");
        QByteArray count(4, '\0');
        // The stored count is one more than the three records that follow, as in the line files.
        qToLittleEndian<qint32>(4, count.data());
        // The records start at byte 8 + 4 + 144 = 156, and colour number n lies at 156 + 32 * (n -
        // 1), so number 3 is at 220.
        palette += count + QByteArray(144, '\0');
        // Full ink is 255: magenta with yellow gives red, cyan with yellow green, cyan with
        // magenta blue.
        const std::array<std::array<unsigned char, 4>, 3> entries = {
            {{0, 0, 255, 255}, {0, 255, 0, 255}, {0, 255, 255, 0}}};
        for (const auto& e : entries) {
            // A record is 32 bytes long with the four inks first; the rest stays zero.
            QByteArray record(32, '\0');
            for (int i = 0; i < 4; ++i)
                record[i] = char(e[size_t(i)]);
            palette += record;
        }
        palettePath = Write(QStringLiteral("ColorTbl_Zoral.ini"), palette);
        // Held by pointer because the palette path exists only once the file is written above.
        colours = std::make_unique<MapGisColours>(palettePath);
        ASSERT_TRUE(colours->HasPalette());
        zr::items::ClearLastMessage();
    }

    // Returns the full path, so a call can stand directly as an argument of a reader. The file is
    // closed when f goes out of scope, which puts the bytes on disk before the reader opens it.
    // EXPECT is used because ASSERT needs a function that returns void.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.File(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // One default name does for lines, areas and points, since the tag in the first line decides
    // how the file is read and not the suffix. A later call overwrites the file of an earlier one.
    std::unique_ptr<zr::model::CBaseGroup> Read(const QByteArray& text, const QString& name = QStringLiteral("f.wal"))
    {
        return ReadWmapTextFile(map, Write(name, text), colours.get());
    }

    zrtest::ScratchDir dir;
    zr::model::ZrBasemap map;
    QString palettePath;
    std::unique_ptr<MapGisColours> colours;
};

using MapGisXY = std::vector<std::pair<double, double>>;

// A null part gives an empty list, so a missing part shows as a failed comparison and not as a
// crash.
MapGisXY MapGisVertices(const zr::model::D2Polyline* part)
{
    MapGisXY out;
    for (int i = 0; part && i < part->GetCount(); ++i)
        out.emplace_back(part->GetPoint(i)->x, part->GetPoint(i)->y);
    return out;
}

// The line file: the count line says one record more than there are.
const QByteArray kMapGisLineFile = "WMAP9021\n"
                                   "3\n"
                                   "7,8,1,0.5\n"
                                   "2\n"
                                   "10,20\n"
                                   "30.5, -40\n"
                                   "end\n"
                                   "0,0,9,1.0\n"
                                   "1\n"
                                   "5,6\n"
                                   "end\n";

// Three areas, then the style table: style 1 blue, style 2 red.
const QByteArray kMapGisAreaFile = "WMAP9023\r\n"
                                   "3\r\n"
                                   "0,0,2,0.5\r\n"
                                   "x\r\n"
                                   "1\r\n"
                                   "3\r\n"
                                   "0,0\r\n"
                                   "10,0\r\n"
                                   "10,10\r\n"
                                   "end\r\n"
                                   "0,0,2,0.5\r\n"
                                   "x\r\n"
                                   "0\r\n"
                                   "1\r\n"
                                   "50,50\r\n"
                                   "end\r\n"
                                   "0,0,1,2\r\n"
                                   "x\r\n"
                                   "2\r\n"
                                   "1\r\n"
                                   "-5,60\r\n"
                                   "end\r\n"
                                   "unused\r\n"
                                   "2\r\n"
                                   "3\r\n"
                                   "1\r\n"
                                   "not read\r\n"
                                   "1\r\n"
                                   "0\r\n";

// Records 1 and 2 are made; a text of 15 fields and an unknown kind are
// skipped (they still count for the extent).
const QByteArray kMapGisPointFile = "WMAP9022\n"
                                    "4\n"
                                    "100,200,0,0,'Abc',5,0,0,30.56,0,0,0,0,2,0,0\n"
                                    "150,250,0,1,x,3,0,90,0,3,0.5\n"
                                    "-1,2,0,0,'t',1,0,0,0,0,0,0,0,1,0\n"
                                    "3,999,0,7\n";

TEST_F(MapGisReadTest, LinesAreOneFewerThanTheCountWithWidthsOnThePage)
{
    // After the tag and the count, a record is a header with the colour number third and the width
    // fourth, then a vertex count, the vertices and an end line. The count 3 stands for two
    // records.
    const auto layer = Read(kMapGisLineFile);
    ASSERT_TRUE(layer);
    EXPECT_EQ(layer->GetCoordKind(), zr::model::kCoordData);
    ASSERT_EQ(layer->GetCurveCount(), 2);
    const zr::model::D2CurveFeature* first = layer->GetCurve(0);
    EXPECT_EQ(first->color, kMapGisRed);
    // 0.5 map units at 100 map units per centimetre: 0.05 mm on the page.
    EXPECT_DOUBLE_EQ(first->lineWidth, 0.05);
    ASSERT_EQ(first->GetPartCount(), 1);
    EXPECT_EQ(MapGisVertices(first->GetPart(0)),
              (MapGisXY{{10, 20}, {30.5, -40}}));
    const zr::model::D2CurveFeature* second = layer->GetCurve(1);
    EXPECT_EQ(second->color, kMapGisWhite);  // beyond the palette
    // 1.0 map unit is 0.01 cm, or 0.1 mm.
    EXPECT_DOUBLE_EQ(second->lineWidth, 0.1);
    EXPECT_EQ(MapGisVertices(second->GetPart(0)), (MapGisXY{{5, 6}}));
    EXPECT_TRUE(zr::items::LastMessage().isEmpty());
}

TEST_F(MapGisReadTest, AreasTakeTheirFillFromTheStyleTable)
{
    // An area record is a header, a line whose content has no effect here, a style number, a
    // vertex count, the vertices and an end line. After the areas come one unused line, the style
    // count and the styles. A style gives its colour number, then how many lines to skip: style 1
    // is colour 3 with one line skipped, style 2 is colour 1 with none.
    const auto layer = Read(kMapGisAreaFile);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->GetPolygonCount(), 3);
    // The outline comes from the area's own header and the fill from its style: the first area has
    // outline number 2, green, and style 1, whose number 3 is blue. The last area's width is 2 /
    // 100 cm = 0.2 mm.
    const struct {
        std::int32_t fill, outline;
        double width;
        MapGisXY ring;
    } want[] = {
        {kMapGisBlue, kMapGisGreen, 0.05, {{0, 0}, {10, 0}, {10, 10}}},
        // Style 0 is outside the table: neither filled nor outlined.
        {zr::model::kNoColor, zr::model::kNoColor, 0.05, {{50, 50}}},
        {kMapGisRed, kMapGisRed, 0.2, {{-5, 60}}},
    };
    for (int i = 0; i < 3; ++i) {
        const zr::model::D2PolygonFeature* p = layer->GetPolygon(i);
        EXPECT_EQ(p->fillColor, want[i].fill) << i;
        EXPECT_EQ(p->lineColor, want[i].outline) << i;
        EXPECT_DOUBLE_EQ(p->lineWidth, want[i].width) << i;
        EXPECT_EQ(p->fillStyle, -1) << i;
        ASSERT_EQ(p->GetPartCount(), 1) << i;
        EXPECT_EQ(MapGisVertices(p->GetPart(0)), want[i].ring) << i;
    }
}

TEST_F(MapGisReadTest, PointFileMakesTextsAndSymbols)
{
    // The fourth field picks the kind: 0 is a text and 1 a symbol. Unlike in the line file, the
    // count 4 is the true number of records.
    const auto layer = Read(kMapGisPointFile);
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->GetAnnoteCount(), 1);
    ASSERT_EQ(layer->GetPointCount(), 1);
    const zr::model::D2AnnoteFeature* text = layer->GetAnnote(0);
    EXPECT_EQ(text->x, 100);
    EXPECT_EQ(text->y, 200);
    EXPECT_EQ(text->GetText(), QStringLiteral("Abc"));
    EXPECT_EQ(text->size, 5);  // left in map units for the import to convert
    // The ninth field, 30.56 degrees, is 305.6 in tenths of a degree, and the fraction is cut, not
    // rounded.
    EXPECT_EQ(text->font.escapement, 305);
    // For a text the colour number is the 14th field, 2 here.
    EXPECT_EQ(text->color, kMapGisGreen);
    EXPECT_EQ(text->anchor, 8);
    EXPECT_EQ(text->GetFaceName(), QStringLiteral("Arial"));
    EXPECT_FALSE(text->CachedBoundRect().IsEmpty());

    const zr::model::D2PointFeature* symbol = layer->GetPoint(0);
    EXPECT_EQ(symbol->x, 150);
    EXPECT_EQ(symbol->y, 250);
    EXPECT_EQ(symbol->symbolCode, -1);
    EXPECT_EQ(symbol->size, 3.0f);
    // The eighth field, 90 degrees, becomes pi / 2 radians, narrowed to float for the exact
    // comparison.
    EXPECT_EQ(symbol->angle, float(double(90.0f / 180.0f) * 3.141592653589793));
    // For a symbol the colour number is the tenth field, 3 here. It goes to the fill, and the line
    // colour stays 0.
    EXPECT_EQ(symbol->fillColor, kMapGisBlue);
    EXPECT_EQ(symbol->lineColor, 0);
    // The eleventh field, 0.5, is stored as a tenth of itself.
    EXPECT_EQ(symbol->lineWidthRatio, float(0.5 / 10.0));
    // The built-in figure is sized at the page's scale.
    EXPECT_FLOAT_EQ(symbol->halfSize, 3.0f / 20.0f * 100.0f);
}

TEST_F(MapGisReadTest, TextIsTheFieldWithoutItsQuotes)
{
    // A lone quote and an empty field both give an empty text. The last two cases hold Chinese
    // text, one in UTF-8 and one in GBK, and nothing in the file says which, so the reader has to
    // tell them apart by the bytes.
    const struct {
        QByteArray field;
        QString text;
    } cases[] = {
        {"'Abc'", QStringLiteral("Abc")},
        {"'", QString()},
        {"", QString()},
        {"\"x y\"", QStringLiteral("x y")},
        {"'\xe5\x9c\xb0\xe5\xb1\x82'", QStringLiteral("地层")},
        {"'" + zr::UnicodeToGbk(QStringLiteral("断层")) + "'", QStringLiteral("断层")},
    };
    for (const auto& c : cases) {
        // The field stands fifth in a record of 16 fields. An empty one must still count as a
        // field, since a text of 15 fields is skipped and no annotation would be made.
        const auto layer = Read("WMAP9022\n1\n1,2,0,0," + c.field + ",5,0,0,0,0,0,0,0,1,0,0\n");
        ASSERT_TRUE(layer) << c.field.constData();
        ASSERT_EQ(layer->GetAnnoteCount(), 1) << c.field.constData();
        EXPECT_EQ(layer->GetAnnote(0)->GetText(), c.text) << c.field.constData();
    }
}

TEST_F(MapGisReadTest, TagsAreMatchedWithoutRegardToCase)
{
    // Both bodies begin with a line break, so a tag is simply put in front. Each holds one record:
    // the symbol count is exact, the curve count is one higher.
    const QByteArray symbol = "\n1\n1,2,0,1,x,3,0,0,0,1,0.5\n";
    const QByteArray curve = "\n2\n0,0,1,1\n1\n3,4\nend\n";
    // Other letter cases are accepted, but an unknown number, a trailing space or an empty first
    // line does not make a tag. Those files still give a layer without features, not a null
    // result.
    const struct {
        QByteArray text;
        int points, curves;
    } cases[] = {
        {"wmap9022" + symbol, 1, 0},
        {"WMap9022" + symbol, 1, 0},
        {"wmap9021" + curve, 0, 1},
        {"WMAP9024" + curve, 0, 0},
        {"WMAP9021 " + curve, 0, 0},
        {curve, 0, 0},
    };
    for (const auto& c : cases) {
        const auto layer = Read(c.text);
        ASSERT_TRUE(layer) << c.text.constData();
        EXPECT_EQ(layer->GetPointCount(), c.points) << c.text.constData();
        EXPECT_EQ(layer->GetCurveCount(), c.curves) << c.text.constData();
        EXPECT_EQ(layer->GetPolygonCount() + layer->GetAnnoteCount(), 0) << c.text.constData();
    }
}

TEST_F(MapGisReadTest, ColourNumbersOutsideThePaletteGiveWhite)
{
    // 0 and 4 lie just outside the valid numbers 1 to 3, and 99999999999 does not fit in 32 bits,
    // yet gives white like the others.
    const struct {
        const char* number;
        std::int32_t colour;
    } cases[] = {{"1", kMapGisRed}, {"3", kMapGisBlue}, {"0", kMapGisWhite}, {"4", kMapGisWhite},
                 {"-1", kMapGisWhite}, {"99999999999", kMapGisWhite}};
    for (const auto& c : cases) {
        // The count 2 stands for one curve.
        const auto layer = Read("WMAP9021\n2\n0,0," + QByteArray(c.number) + ",1\n1\n1,1\nend\n");
        ASSERT_TRUE(layer && layer->GetCurveCount() == 1) << c.number;
        EXPECT_EQ(layer->GetCurve(0)->color, c.colour) << c.number;
    }
}

TEST_F(MapGisReadTest, DamagedFilesNameTheFileAndLineAndGiveNoLayer)
{
    // extentToo: the extent walk, which needs only the vertices, finds the
    // damage as well and gives an empty extent.
    const struct {
        const char* what;
        QByteArray text;
        int line;
        bool extentToo;
    } cases[] = {
        {"symbol of 10 fields", "WMAP9022\n2\n1,2,0,0,'t',1,0,0,0,0,0,0,0,1,0,0\n1,2,0,1,x,3,0,0,0,1\n", 4, false},
        {"point record of 3 fields", "WMAP9022\n1\n1,2,0\n", 3, false},
        {"point record of 1 field", "WMAP9022\n1\n1\n", 3, true},
        {"more points than lines", "WMAP9022\n3\n1,2,0,7\n", 4, true},
        {"line header of 3 fields", "WMAP9021\n2\n0,0,1\n1\n1,2\nend\n", 3, false},
        {"vertex of one field", "WMAP9021\n2\n0,0,1,1\n2\n1,2\n3\nend\n", 6, true},
        {"vertex with an empty second field", "WMAP9021\n2\n0,0,1,1\n1\n1,  \nend\n", 5, true},
        {"vertex count beyond the file", "WMAP9021\n2\n0,0,1,1\n2147483647\n1,2\n", 6, true},
        {"curve count beyond the file", "WMAP9021\n2147483647\n0,0,1,1\n1\n1,2\nend\n", 7, true},
        {"area without its vertex count", "WMAP9023\n1\n0,0,1,1\nx\n1\n", 6, true},
        {"style entry skipping past the end",
         "WMAP9023\n1\n0,0,1,1\nx\n1\n1\n1,2\nend\nunused\n1\n2\n2147483647\na\nb\n", 15, false},
        {"style count beyond the file", "WMAP9023\n1\n0,0,1,1\nx\n1\n1\n1,2\nend\nunused\n2000000000\n2\n0\n", 13,
         false},
    };
    // A symbol one field short counts as damage here, although a text one field short is merely
    // skipped.
    for (const auto& c : cases) {
        zr::items::ClearLastMessage();
        const QString path = Write(QStringLiteral("bad.wat"), c.text);
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(ReadWmapTextFile(map, path, colours.get())) << c.what;
        // A count of 2147483647 has to end at the first missing line; stepping through that many
        // records could take far longer than a second.
        EXPECT_LT(timer.elapsed(), 1000) << c.what;
        // The message shows the path with the platform's own separators, so the expected text
        // converts it too.
        EXPECT_EQ(zr::items::LastMessage(), QStringLiteral("%1, line %2: the record is incomplete.")
                                                .arg(QDir::toNativeSeparators(path), QString::number(c.line)))
            << c.what;
        // Compared with the flag, so a false also demands that the extent is still found.
        EXPECT_EQ(GetWmapFileExtent(path).IsEmpty(), c.extentToo) << c.what;
    }
}

TEST_F(MapGisReadTest, FilesThatCannotBeOpenedGiveNothingSilently)
{
    const QString missing = dir.File(QStringLiteral("missing.wal"));
    // Unlike a damaged file, a missing one leaves no message: the null layer and the empty extent
    // are the signs a caller gets.
    EXPECT_FALSE(ReadWmapTextFile(map, missing, colours.get()));
    EXPECT_TRUE(GetWmapFileExtent(missing).IsEmpty());
    EXPECT_TRUE(zr::items::LastMessage().isEmpty());
}

TEST_F(MapGisReadTest, WithoutAPaletteStrokesAreBlackAndFillsEmptyToldOnce)
{
    // One palette object serves the three reads below, so its missing file is reported once and
    // told ends at 1. A separate object for each read would report it again.
    MapGisColours none(dir.File(QStringLiteral("none.ini")));
    EXPECT_FALSE(none.HasPalette());
    int told = 0;
    // The handler refers to the local variable told, so it has to be removed before the test ends.
    // That happens ahead of the first ASSERT, which could return early.
    zr::items::SetMessageHandler([&told](const QString&) { ++told; });
    const auto lines = ReadWmapTextFile(map, Write(QStringLiteral("l.wal"), kMapGisLineFile), &none);
    const auto areas = ReadWmapTextFile(map, Write(QStringLiteral("a.wal"), kMapGisAreaFile), &none);
    const auto points = ReadWmapTextFile(map, Write(QStringLiteral("p.wat"), kMapGisPointFile), &none);
    zr::items::SetMessageHandler({});
    EXPECT_EQ(told, 1);
    EXPECT_TRUE(zr::items::LastMessage().contains(QDir::toNativeSeparators(dir.File(QStringLiteral("none.ini")))));
    ASSERT_TRUE(lines && areas && points);
    // The second curve has number 9, which gives white with a palette; without one it is black
    // like the first.
    for (int i = 0; i < lines->GetCurveCount(); ++i)
        EXPECT_EQ(lines->GetCurve(i)->color, 0) << i;
    EXPECT_EQ(areas->GetPolygon(0)->lineColor, 0);
    EXPECT_EQ(areas->GetPolygon(0)->fillColor, zr::model::kNoColor);
    // Style 0 still takes the outline away, so this one is not black although the first area's is.
    EXPECT_EQ(areas->GetPolygon(1)->lineColor, zr::model::kNoColor);
    EXPECT_EQ(points->GetAnnote(0)->color, 0);
    EXPECT_EQ(points->GetPoint(0)->fillColor, zr::model::kNoColor);

    // A read of its own looks for the palette beside the program and tells
    // about it again.
    zr::items::ClearLastMessage();
    // With the palette argument left out, the object above plays no part. The expectation holds
    // while no palette file lies beside the test program.
    EXPECT_TRUE(ReadWmapTextFile(map, Write(QStringLiteral("l2.wal"), kMapGisLineFile)));
    EXPECT_TRUE(zr::items::LastMessage().contains(QStringLiteral("ColorTbl_Zoral.ini")));
}

TEST_F(MapGisReadTest, ExtentCoversEveryVertexAndEveryPointRecord)
{
    const struct {
        const char* what;
        QByteArray text;
        // Given as xmin, xmax, ymin, ymax. In the line file the header's first two fields do not
        // count: the second curve's header starts with 0,0, yet the smallest x is 5, from its
        // vertex.
        zr::model::D2DBox box;
    } cases[] = {
        {"lines", kMapGisLineFile, {5, 30.5, -40, 20}},
        {"areas", kMapGisAreaFile, {-5, 50, 0, 60}},
        {"points, skipped records too", kMapGisPointFile, {-1, 150, 2, 999}},
        {"points of two fields", "WMAP9022\n1\n7,8\n", {7, 7, 8, 8}},
        {"lower-case tag", "wmap9021\n2\n0,0,1,1\n1\n4,5\nend\n", {4, 4, 5, 5}},
    };
    // Two fields are enough for the extent, although the layer reader refuses a point record of
    // three: 7,8 gives a box of no size at that point.
    for (const auto& c : cases) {
        const zr::model::D2DBox box = GetWmapFileExtent(Write(QStringLiteral("e.wal"), c.text));
        EXPECT_EQ(box.xmin, c.box.xmin) << c.what;
        EXPECT_EQ(box.xmax, c.box.xmax) << c.what;
        EXPECT_EQ(box.ymin, c.box.ymin) << c.what;
        EXPECT_EQ(box.ymax, c.box.ymax) << c.what;
    }
    // Four ways to have no extent: an unknown tag, a line count of 1 that stands for no curves, a
    // file without content, and a point record without a y.
    for (const QByteArray& empty : {QByteArray("WMAP9024\n1\n1,2\n"), QByteArray("WMAP9021\n1\n"), QByteArray(),
                                    QByteArray("WMAP9022\n1\n5\n")})
        EXPECT_TRUE(GetWmapFileExtent(Write(QStringLiteral("e.wal"), empty)).IsEmpty()) << empty.constData();
}

TEST_F(MapGisReadTest, NumbersReadAsTheCLibraryReadsThem)
{
    // The longest valid start of the field counts: 1e3abc gives 1000 and 2x gives 2, while abc and
    // +-1 have no number at the start and give 0. Hexadecimal is read too, and an overflow gives a
    // signed HUGE_VAL instead of a damaged record.
    const struct {
        const char* x;
        double value;
    } cases[] = {
        {"  12.5", 12.5}, {"\t-3", -3}, {"+4.25", 4.25}, {"1e3abc", 1000}, {"abc", 0}, {"+-1", 0},
        {"0x10", 16},     {".5", 0.5},  {"7.", 7},       {"1e400", HUGE_VAL}, {"-1e400", -HUGE_VAL},
        {"5 ", 5},        {"-", 0},     {"2x", 2},
    };
    for (const auto& c : cases) {
        // The same text as x and as y: each field takes its own path.
        const auto layer = Read("WMAP9021\n2\n0,0,1,1\n1\n" + QByteArray(c.x) + "," + QByteArray(c.x) + "\nend\n");
        ASSERT_TRUE(layer && layer->GetCurveCount() == 1) << c.x;
        // The comparison is exact, which also works for the overflowed values, as equal infinities
        // compare equal.
        EXPECT_EQ(MapGisVertices(layer->GetCurve(0)->GetPart(0)), (MapGisXY{{c.value, c.value}})) << c.x;
    }
    // A vertex line with other characters than ASCII splits as the text does.
    const auto layer = Read("WMAP9021\n2\n0,0,1,1\n1\n3 \xe7\xb1\xb3,4 \xe7\xb1\xb3\nend\n");
    // The bytes after each number are ignored like the letter in 2x, and the comma between them is
    // still found.
    ASSERT_TRUE(layer && layer->GetCurveCount() == 1);
    EXPECT_EQ(MapGisVertices(layer->GetCurve(0)->GetPart(0)), (MapGisXY{{3, 4}}));
}

} // namespace
