// The curve-map layer's record (every version it was written in), its copy
// through the type table, and its frame operations.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <climits>
#include <cstdint>
#include <vector>

#include "SectionRecordTestSupport.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "platform/archive/CArchive.h"
#include "section/layers/CSectionLine.h"
#include "section/layers/SectionFrame.h"

using namespace zr::section;
using zr::model::D2DBox;
using namespace secrecordtest;

namespace {

// Every stored field set apart from its default and from the others.
void FillLine(CSectionLine& l)
{
    SectionLineParam& p = l.Param;
    l.DatabasePath = QStringLiteral("/data/em.gdb");
    l.LayoutRect = D2DBox(1.5, 30.5, 2.5, 20.5);
    // Four channels here against three entries in each curve list below. Channels and colours are
    // both lists of 32-bit ints, so their different lengths and values show it if a reader or a
    // copy mixes them up.
    l.ArrayChannels = {20, 21, 22, 23};
    l.ShowPointPosition = 1;
    l.PointParam.strDBPath = QStringLiteral("/data/pts.gdb");
    l.PointParam.nLine = 7;
    l.PointParam.dAnnoteYOffset = 0.625;
    l.CurveFlags = {true, false, true};
    l.CurveColors = {0x0000FF, 0x00FF00, 0xFF0000};
    l.CurveNames = {QStringLiteral("Res[0]"), QStringLiteral("Res[1]"), QStringLiteral("Res[2]")};
    FillFrameAndGeometry(l.Frame, l.Geometry);
    p.MapName = QStringLiteral("Title");
    p.Line = 3;
    p.XChannel = 4;
    p.YChannel = 5;
    p.YConstant = 123.5;
    p.XUnit = QStringLiteral("m");
    p.XLog = 1;
    p.XLogBase = 2.5;
    p.XAxisSet = 2;
    p.Radio = 1;
    p.Single = 6;
    p.ColorSingle = 0x102030;
    p.Array = QStringLiteral("Res");
    p.ArrayColorTbl = QStringLiteral("/t/Rainbow.tbl");
    p.YUnit = QStringLiteral("ohm.m");
    p.YLog = 1;
    p.YLogBase = 3.5;
    p.SecLineType = -2;
    p.SecLineWidth = 0.35;
    p.Smooth = 1;
    p.ShowPoint = -3;
    p.PointSize = 1.75;
    p.ColorPoint = 0x405060;
    p.ReferGrid = 1;
    p.GridColor = 0x708090;
    p.GridWidth = 0.15;
    p.XReferGridSize = 2.25;
    p.YReferGridSize = 3.75;
    p.Invert = 1;
    p.Legend = 1;
}

// Uses EXPECT checks throughout, so one run reports every field that differs instead of stopping
// at the first. FirstBuild is left out because it is not part of the record; the tests that care
// about it check it themselves.
void ExpectSameStored(const CSectionLine& a, const CSectionLine& b)
{
    EXPECT_EQ(a.DatabasePath, b.DatabasePath);
    EXPECT_EQ(a.LayoutRect.xmin, b.LayoutRect.xmin);
    EXPECT_EQ(a.LayoutRect.xmax, b.LayoutRect.xmax);
    EXPECT_EQ(a.LayoutRect.ymin, b.LayoutRect.ymin);
    EXPECT_EQ(a.LayoutRect.ymax, b.LayoutRect.ymax);
    EXPECT_EQ(a.ArrayChannels, b.ArrayChannels);
    EXPECT_EQ(a.Param, b.Param);
    EXPECT_EQ(a.ShowPointPosition, b.ShowPointPosition);
    EXPECT_EQ(a.PointParam, b.PointParam);
    EXPECT_EQ(a.CurveFlags, b.CurveFlags);
    EXPECT_EQ(a.CurveColors, b.CurveColors);
    EXPECT_EQ(a.CurveNames, b.CurveNames);
    ExpectSameFrame(a.Frame, b.Frame);
    ExpectSameGeometry(a.Geometry, b.Geometry);
}

// Lists written with their own length.
constexpr std::int32_t kRealCount = INT32_MIN;

// The record as the version `version` wrote it, with the tag `tag`, after
// the base record of a new layer; the retired and reserved ints hold a
// marker, so a misread shifts the fields that follow. listCount replaces
// the length of the array channel list.
QByteArray LineRecord(int version, const QString& tag, const CSectionLine& l, std::int32_t listCount = kRealCount,
                      std::int32_t marker = 777)
{
    return HandMadeRecord<CSectionLine>([&](CArchive& ar) {
        const SectionLineParam& p = l.Param;
        const SectionFrame& f = l.Frame;
        const D2DBox& a = l.LayoutRect;
        // Writes the length and then all the values, whatever length was asked for. With a count
        // of 0x7FFFFFF the four channels still follow, so the record differs from a good one in
        // that one int and a failed load can be put down to the count.
        const auto ints = [&](const std::vector<std::int32_t>& v, std::int32_t count) {
            // The marker for "own length" is INT32_MIN, so other negative numbers remain usable as
            // deliberately bad counts, such as the -5 in the damaged records.
            ar << (count != kRealCount ? count : std::int32_t(v.size()));
            for (std::int32_t x : v)
                ar << x;
        };
        // Each flag goes out as a bool, not as a 32-bit int, so the flags can't share the helper
        // above; only their count is an int.
        const auto flags = [&] {
            ar << std::int32_t(l.CurveFlags.size());
            for (bool b : l.CurveFlags)
                ar << b;
        };
        const auto names = [&] {
            ar << std::int32_t(l.CurveNames.size());
            for (const QString& n : l.CurveNames)
                ar << n;
        };
        ar << tag << l.DatabasePath;
        ar << a.xmin << a.xmax << a.ymin << a.ymax;
        // Before 10200 the record is a different, shorter layout: parameters first, with the
        // channel list in their midst, then the frame written field by field. The two layouts
        // share the tag, the path and the rectangle, so a reader has to choose between them right
        // after those.
        if (version < 10200) {
            ar << p.Line << p.XChannel << p.Radio << p.Single << p.ColorSingle << p.Array;
            ints(l.ArrayChannels, listCount);
            ar << p.ArrayColorTbl << p.SecLineWidth << p.Legend << p.XLog << p.YLog << p.XLogBase << p.YLogBase;
            ar << f.PlotRect.xmin << f.PlotRect.xmax << f.PlotRect.ymin << f.PlotRect.ymax;
            ar << f.DataXMin << f.DataXMax << f.DataYMin << f.DataYMax << f.ScaleX << f.ScaleY;
            // Byte order is not the order in which versions added things. Colours and names came
            // with 10100, yet in a 10101 record the horizontal values and flags stand before them.
            // A 10000 record ends at ScaleY, a 10100 record goes on with colours and names, and a
            // 10101 record puts its own additions in between.
            if (version >= 10101) {
                ar << f.HorzEnd << f.HorzStart << f.HorzFactor;
                flags();
            }
            if (version >= 10100) {
                ints(l.CurveColors, kRealCount);
                names();
            }
            return;
        }
        // From 10200 the frame and the four lists come first and the channel list is the last of
        // them. Later additions are partly appended and partly put in the middle, so each version
        // test below must stay at its exact place.
        WriteSectionFrame(ar, f);
        flags();
        ints(l.CurveColors, kRealCount);
        names();
        ints(l.ArrayChannels, listCount);
        ar << p.MapName << p.Line << p.XChannel << p.XUnit << p.XLog << p.XLogBase;
        ar << p.Radio << p.Single << p.ColorSingle << p.Array << p.ArrayColorTbl << p.YUnit;
        ar << p.YLog << p.YLogBase << p.SecLineType << p.SecLineWidth;
        if (version >= 10203)
            ar << p.Smooth;
        ar << p.ShowPoint << p.PointSize << p.ColorPoint;
        // This int exists in 10200 and 10201 alone. A reader that didn't skip it would put 777
        // into ReferGrid and shift all that follows. Version 10202 drops it and, two fields
        // further on, gains GridWidth.
        if (version < 10202)
            ar << marker;
        ar << p.ReferGrid << p.GridColor;
        if (version >= 10202)
            ar << p.GridWidth;
        ar << p.XReferGridSize << p.YReferGridSize;
        if (version >= 10204)
            ar << p.Invert;
        ar << p.Legend;
        // Two reserved ints from 10201 on, so a 10201 record holds three markers in all: the
        // retired one above and this pair. A current record made by the layer has zeros here,
        // which is why the round trip test passes a marker of 0.
        if (version >= 10201)
            ar << marker << marker;
        // The Y channel and constant were appended when they were added, so they lie far from
        // XChannel in the bytes although they are neighbours in meaning.
        if (version >= 10205)
            ar << p.YChannel << p.YConstant;
        if (version >= 10206)
            ar << p.XAxisSet;
        if (version >= 10300) {
            ar << l.ShowPointPosition;
            l.PointParam.WriteStored(ar);
        }
        // The geometry is the end of the record. Cutting a few bytes off a current record
        // therefore damages the station list, which the truncated case below relies on.
        if (version >= 10400)
            WriteSectionLineGeometry(ar, l.Geometry);
    });
}

} // namespace

// Writing and reading could share the same mistake and still agree with each other, so the stored
// bytes are also compared with those of the hand-written writer above.
TEST(SectionLineArchive, EveryStoredFieldRoundTrips)
{
    CSectionLine full;
    FillLine(full);
    // The writer holds 0 and the reader 1, so the reader's 1 can survive only if the flag is
    // neither stored nor reset by loading.
    full.FirstBuild = 0;
    CSectionLine back;
    back.FirstBuild = 1;
    LoadRecord(back, StoreRecord(full));
    ExpectSameStored(back, full);
    EXPECT_EQ(back.FirstBuild, 1) << "not stored: the reading object's stays";
    // What the layer writes is what the versioned writer writes, the
    // reserved pair as zeros.
    EXPECT_EQ(StoreRecord(full), LineRecord(10400, QStringLiteral("SectionLine_1.4.0"), full, kRealCount, 0));
    EXPECT_EQ(back.type, zr::model::kGroupTypeSectionLine);
}

// Each version is loaded into a layer already filled with other values, and each field is then
// expected from one of three sources: the file, the older layout's defaults, or what the layer
// held before.
TEST(SectionLineArchive, OlderVersionsReadWhatTheyHold)
{
    CSectionLine full;
    FillLine(full);
    // What a reader holds before reading, apart from both the file and the
    // older layout's defaults.
    CSectionLine before;
    // The three sources must differ for a field, or the check couldn't tell them apart. Smooth,
    // for example, is 1 in the file, 0 as the older default and 5 here.
    before.Param.Smooth = 5;
    before.Param.GridWidth = 0.7;
    before.Param.Invert = 5;
    before.Param.YChannel = -7;
    before.Param.YConstant = -8.5;
    before.Param.XAxisSet = 9;
    before.Param.MapName = QStringLiteral("old title");
    before.Param.XUnit = QStringLiteral("old unit");
    before.Param.GridColor = 0x111111;
    before.Param.XReferGridSize = 9.5;
    before.Param.Legend = 0;
    before.Frame.HorzEnd = -1.0;
    before.Frame.HorzStart = -2.0;
    before.Frame.HorzFactor = -3.0;
    before.CurveFlags = {false};
    before.CurveColors = {0x123456};
    before.CurveNames = {QStringLiteral("old")};
    before.ShowPointPosition = 3;
    before.PointParam.nLine = 42;
    before.Geometry.CentreX = -4.0;
    before.Geometry.Stations = {{9, 9, 9}};

    // The older layout's own defaults.
    CSectionLine old;
    // Starts from the prefilled layer, so whatever is not reset below is expected to survive an
    // old record. XAxisSet stays 9, for instance, and the curve names stay "old" after a 10000
    // record.
    old = before;
    old.Param.MapName.clear();
    old.Param.XUnit.clear();
    old.Param.YUnit.clear();
    old.Param.SecLineType = 0;
    old.Param.Smooth = 0;
    old.Param.ShowPoint = 0;
    old.Param.PointSize = 1.0;
    old.Param.ColorPoint = 0xFF;
    old.Param.ReferGrid = 0;
    old.Param.GridColor = 0xFFFF14;
    old.Param.GridWidth = 0.1;
    old.Param.XReferGridSize = 6.25;
    old.Param.YReferGridSize = 6.25;
    old.Param.Invert = 0;
    old.Param.YChannel = -1;
    old.Param.YConstant = 0.0;

    // The number is major * 10000 + minor * 100 + patch, so 1.2.3 becomes 10203. The last tag is
    // in lower case on purpose: tags must be matched without regard to case.
    const struct {
        const char* tag;
        int version;
    } cases[] = {
        {"SectionLine_1.0.0", 10000}, {"SectionLine_1.1.0", 10100}, {"SectionLine_1.1.1", 10101},
        {"SectionLine_1.2.0", 10200}, {"SectionLine_1.2.1", 10201}, {"SectionLine_1.2.2", 10202},
        {"SectionLine_1.2.3", 10203}, {"SectionLine_1.2.4", 10204}, {"SectionLine_1.2.5", 10205},
        {"SectionLine_1.2.6", 10206}, {"SectionLine_1.3.0", 10300}, {"sectionline_1.4.0", 10400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        CSectionLine l;
        l = before;
        LoadRecord(l, LineRecord(c.version, QString::fromLatin1(c.tag), full));
        const bool table = c.version >= 10200;
        // What the version holds comes from the file; the rest is the
        // older layout's default, or else what the reader held.
        const CSectionLine& rest = table ? before : old;
        // Takes the version that first stored a field. For Invert, from(10204) gives the file's 1
        // for a 10300 record, the earlier 5 for a 10203 record and the older default 0 for a 10101
        // record. The return type is spelled out because a deduced one would copy the whole layer.
        const auto from = [&](int since) -> const CSectionLine& { return c.version >= since ? full : rest; };
        const SectionLineParam& p = l.Param;

        // Always there.
        EXPECT_EQ(l.DatabasePath, full.DatabasePath);
        // One late value of a group is enough here: ymax is the last of the four edges, so a slip
        // in reading any edge before it would show up in it.
        EXPECT_EQ(l.LayoutRect.ymax, full.LayoutRect.ymax);
        EXPECT_EQ(l.ArrayChannels, full.ArrayChannels);
        EXPECT_EQ(p.Line, full.Param.Line);
        EXPECT_EQ(p.Radio, full.Param.Radio);
        EXPECT_EQ(p.ColorSingle, full.Param.ColorSingle);
        EXPECT_EQ(p.ArrayColorTbl, full.Param.ArrayColorTbl);
        EXPECT_EQ(p.SecLineWidth, full.Param.SecLineWidth);
        EXPECT_EQ(p.Legend, full.Param.Legend);
        EXPECT_EQ(p.YLogBase, full.Param.YLogBase);
        EXPECT_EQ(l.Frame.PlotRect.xmin, full.Frame.PlotRect.xmin);
        EXPECT_EQ(l.Frame.ScaleY, full.Frame.ScaleY);
        // Only in the current layout (or the older layout's defaults).
        EXPECT_EQ(p.MapName, from(10200).Param.MapName);
        EXPECT_EQ(p.XUnit, from(10200).Param.XUnit);
        EXPECT_EQ(p.YUnit, from(10200).Param.YUnit);
        EXPECT_EQ(p.SecLineType, from(10200).Param.SecLineType);
        EXPECT_EQ(p.ShowPoint, from(10200).Param.ShowPoint);
        EXPECT_EQ(p.PointSize, from(10200).Param.PointSize);
        EXPECT_EQ(p.ColorPoint, from(10200).Param.ColorPoint);
        EXPECT_EQ(p.ReferGrid, from(10200).Param.ReferGrid);
        EXPECT_EQ(p.GridColor, from(10200).Param.GridColor);
        EXPECT_EQ(p.XReferGridSize, from(10200).Param.XReferGridSize);
        EXPECT_EQ(p.YReferGridSize, from(10200).Param.YReferGridSize);
        // From the version that added them.
        EXPECT_EQ(p.GridWidth, from(10202).Param.GridWidth);
        EXPECT_EQ(p.Smooth, from(10203).Param.Smooth);
        EXPECT_EQ(p.Invert, from(10204).Param.Invert);
        EXPECT_EQ(p.YChannel, from(10205).Param.YChannel);
        EXPECT_EQ(p.YConstant, from(10205).Param.YConstant);
        EXPECT_EQ(p.XAxisSet, from(10206).Param.XAxisSet);
        EXPECT_EQ(l.ShowPointPosition, from(10300).ShowPointPosition);
        EXPECT_EQ(l.PointParam, from(10300).PointParam);
        EXPECT_EQ(l.Geometry.CentreX, from(10400).Geometry.CentreX);
        EXPECT_EQ(l.Geometry.Stations.size(), from(10400).Geometry.Stations.size());
        // Although part of the frame, the horizontal values joined the record later than the rest
        // of it. For 10000 and 10100 the expected HorzEnd is the prefilled -1.0.
        EXPECT_EQ(l.Frame.HorzEnd, from(10101).Frame.HorzEnd);
        EXPECT_EQ(l.Frame.HorzFactor, from(10101).Frame.HorzFactor);
        EXPECT_EQ(l.CurveFlags, from(10101).CurveFlags);
        EXPECT_EQ(l.CurveColors, from(10100).CurveColors);
        EXPECT_EQ(l.CurveNames, from(10100).CurveNames);
    }
}

// Loads into a new layer instead of a prefilled one. The record carries no curve lists, so they
// stay empty here, where the test above expects the old entries to stay.
TEST(SectionLineArchive, TheOldestLayoutGivesItsDefaults)
{
    CSectionLine full;
    FillLine(full);
    CSectionLine l;
    LoadRecord(l, LineRecord(10000, QStringLiteral("SectionLine_1.0.0"), full));
    EXPECT_EQ(l.Param.Legend, full.Param.Legend) << "the record holds the legend flag";
    EXPECT_EQ(l.Param.XReferGridSize, 6.25);
    EXPECT_EQ(l.Param.YReferGridSize, 6.25);
    EXPECT_EQ(l.Param.GridColor, 0xFFFF14);
    EXPECT_EQ(l.Param.Line, full.Param.Line);
    EXPECT_TRUE(l.CurveColors.empty());
    EXPECT_TRUE(l.CurveNames.empty());
    EXPECT_TRUE(l.CurveFlags.empty());
}

// A load has to be all or nothing. The path stands near the start of the record and the legend
// flag near its end, so a reader that assigned fields as it went would have changed the path by
// the time a later count fails.
TEST(SectionLineArchive, ForeignNewerOrDamagedRecordsThrowAndChangeNothing)
{
    CSectionLine full;
    FillLine(full);
    const QByteArray good = StoreRecord(full);
    // The first three cases have a sound 10400 body, so the tag alone must cause the refusal, even
    // when just the patch number is newer. The huge count must give badSchema, which means it is
    // checked against the bytes left and not found out by running off the end. A cause of none
    // accepts whichever cause is thrown.
    const struct {
        const char* name;
        QByteArray bytes;
        CArchiveException::Cause cause;
    } cases[] = {
        {"version 1.5.0", LineRecord(10400, QStringLiteral("SectionLine_1.5.0"), full), CArchiveException::badSchema},
        {"version 1.4.1", LineRecord(10400, QStringLiteral("SectionLine_1.4.1"), full), CArchiveException::badSchema},
        {"another layer's tag", LineRecord(10400, QStringLiteral("MapCDI_1.3.0"), full), CArchiveException::badSchema},
        {"a count beyond the bytes", LineRecord(10400, QStringLiteral("SectionLine_1.4.0"), full, 0x7FFFFFF),
         CArchiveException::badSchema},
        {"a negative count", LineRecord(10400, QStringLiteral("SectionLine_1.4.0"), full, -5),
         CArchiveException::badSchema},
        {"an old record's count beyond the bytes", LineRecord(10101, QStringLiteral("SectionLine_1.1.1"), full, 0x7FFFFFF),
         CArchiveException::badSchema},
        // The station count promises more than is left.
        {"truncated", good.left(good.size() - 4), CArchiveException::badSchema},
        // Where the cut falls decides whether a count or a value runs out first.
        {"cut in the middle", good.left(good.size() / 2), CArchiveException::none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSectionLine l;
        l.DatabasePath = QStringLiteral("kept");
        l.CurveColors = {5};
        l.Param.Legend = 4;
        // Returning normally counts as a failure. Other exception types are not caught here and
        // would end the whole test, leaving the remaining cases unrun.
        try {
            LoadRecord(l, c.bytes);
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& e) {
            if (c.cause != CArchiveException::none)
                EXPECT_EQ(e.m_cause, c.cause);
        }
        EXPECT_EQ(l.DatabasePath, QStringLiteral("kept"));
        EXPECT_EQ(l.CurveColors, (std::vector<std::int32_t>{5}));
        EXPECT_EQ(l.Param.Legend, 4);
    }
}

TEST(SectionLineArchive, TheTypeTableMakesAndCopiesTheLayer)
{
    TypeTableMade<CSectionLine> t;
    // A fatal check inside a helper returns from the helper alone. The wrapper ends this test as
    // well, so the pointers in t are not used after a failed creation.
    ASSERT_NO_FATAL_FAILURE(MakeThroughTypeTable(zr::model::kGroupTypeSectionLine, QStringLiteral("CSectionLine"), t));
    EXPECT_EQ(t.layer->FirstBuild, 1);
    CSectionLine source;
    FillLine(source);
    // The copy goes through the table's function and the general pointer, while the check reads
    // through the typed one, so both have to lead to the same object.
    t.cls->copy(*t.made, source);
    ExpectSameStored(*t.layer, source);
}

TEST(SectionLineFrame, ScalingCarriesTheAreaAndTheStrokeSizes)
{
    CSectionLine l;
    FillLine(l);
    // Round numbers replace the rectangles from FillLine so the results can be worked out by hand;
    // the stroke sizes keep their FillLine values.
    l.Frame.PlotRect = D2DBox(2, 12, 1, 6);
    l.LayoutRect = D2DBox(0, 20, 0, 10);
    // Each edge is multiplied by its factor and then moved by 1: xmax 20 * 2 + 1 = 41, ymax 10 *
    // 0.5 + 1 = 6, plot xmin 2 * 2 + 1 = 5. Stroke sizes have no position, so they are just
    // multiplied, here by 0.5: the line width goes from 0.35 to 0.175.
    l.ScaleFrame(2.0, 0.5, 0.0, 0.0, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(l.LayoutRect.xmax, 41.0);
    EXPECT_DOUBLE_EQ(l.LayoutRect.ymax, 6.0);
    EXPECT_DOUBLE_EQ(l.Frame.PlotRect.xmin, 5.0);
    EXPECT_DOUBLE_EQ(l.Param.SecLineWidth, 0.175);
    EXPECT_DOUBLE_EQ(l.Param.PointSize, 0.875);
    EXPECT_DOUBLE_EQ(l.Param.GridWidth, 0.075);
    // Works on the scaled result, so the layout's xmin goes from 0 to 1 by scaling and back to 0
    // here, and ymin from 1 to 3. The plot rectangle must move along with it, from 5 to 4.
    l.OffsetFrame(-1.0, 2.0);
    EXPECT_DOUBLE_EQ(l.LayoutRect.xmin, 0.0);
    EXPECT_DOUBLE_EQ(l.LayoutRect.ymin, 3.0);
    EXPECT_DOUBLE_EQ(l.Frame.PlotRect.xmin, 4.0);
}
