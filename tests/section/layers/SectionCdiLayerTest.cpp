// The resistivity-depth layer's record: every version it was written in.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <climits>
#include <cstdint>
#include <functional>
#include <vector>

#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "SectionRecordTestSupport.h"
#include "platform/archive/CArchive.h"
#include "section/layers/CSectionCDI.h"
#include "section/layers/SectionFrame.h"

using namespace zr::section;
using zr::model::D2DBox;
using namespace secrecordtest;

namespace {

// Every stored field set apart from its default and from the others.
void FillCdi(CSectionCDI& l)
{
    l.MapName = QStringLiteral("Title");
    l.DatabasePath = QStringLiteral("/data/em.gdb");
    l.Line = 3;
    l.XChannel = 4;
    l.YChannel = 5;
    l.YConstant = 123.5;
    l.DepthArrayName = QStringLiteral("Depth");
    l.DepthChannels = {10, 11, 12};
    l.ColorArrayName = QStringLiteral("Res");
    l.ColorChannels = {20, 21, 22};
    l.TopoChannel = 6;
    l.ShowDepthLine = 1;
    l.ShowColor = 1;
    l.MaxVal = 900.25;
    l.MinVal = 1.75;
    l.LayoutRect = D2DBox(1.5, 30.5, 2.5, 20.5);
    l.Legend = 1;
    l.RenderMode = 1;
    l.ColorMode = 1;
    l.TemplatePath = QStringLiteral("/t/Rainbow.tbl");
    l.XLog = 1;
    l.YLog = 1;
    l.XLogBase = 2.5;
    l.YLogBase = 3.5;
    l.XAxisSet = 2;
    l.YAxisType = 1;
    l.ShowPointPosition = 1;
    l.PointParam.strDBPath = QStringLiteral("/data/pts.gdb");
    l.PointParam.nLine = 7;
    l.PointParam.dAnnoteYOffset = 0.625;
    l.Colors = {0x0000FF, 0x00FF00, 0xFF0000};
    // One more value than there are colours: four class bounds enclose the three classes that
    // Colors paints.
    l.ClassValues = {1.0, 10.0, 100.0, 1000.0};
    l.Flags = {true, false, true};
    // The frame's numbers agree with one another: ScaleX is the plot width over the data range,
    // (27 - 3) / (990 + 10) = 0.024, ScaleY is about 15 / 225, and HorzFactor is 24 / (900 - 100)
    // = 0.03.
    l.Frame.PlotRect = D2DBox(3.0, 27.0, 4.0, 19.0);
    l.Frame.DataXMin = -10.0;
    l.Frame.DataXMax = 990.0;
    l.Frame.DataYMin = -200.0;
    l.Frame.DataYMax = 25.0;
    l.Frame.ScaleX = 0.024;
    l.Frame.ScaleY = 0.0666;
    l.Frame.HorzEnd = 900.0;
    l.Frame.HorzStart = 100.0;
    l.Frame.HorzFactor = 0.03;
    l.Geometry.CentreX = 5000.5;
    l.Geometry.CentreY = 7000.25;
    l.Geometry.DistanceOffset = 12.5;
    l.Geometry.AxisAngle = 0.3;
    l.Geometry.Stations = {{1.0, 2.0, -3.0}, {4.0, 5.0, 6.0}};
}

// The line and axis fields go through the shared helper, the rest are compared here one by one.
// The checks here are non-fatal, so a single run reports each field that differs, and doubles must
// match exactly, not just closely.
void ExpectSameStored(const CSectionCDI& a, const CSectionCDI& b)
{
    ExpectSameLineAndAxes(a, b);
    EXPECT_EQ(a.DepthArrayName, b.DepthArrayName);
    EXPECT_EQ(a.DepthChannels, b.DepthChannels);
    EXPECT_EQ(a.ColorArrayName, b.ColorArrayName);
    EXPECT_EQ(a.ColorChannels, b.ColorChannels);
    EXPECT_EQ(a.TopoChannel, b.TopoChannel);
    EXPECT_EQ(a.ShowDepthLine, b.ShowDepthLine);
    EXPECT_EQ(a.ShowColor, b.ShowColor);
    EXPECT_EQ(a.MaxVal, b.MaxVal);
    EXPECT_EQ(a.MinVal, b.MinVal);
    EXPECT_EQ(a.Legend, b.Legend);
    EXPECT_EQ(a.RenderMode, b.RenderMode);
    EXPECT_EQ(a.ColorMode, b.ColorMode);
    EXPECT_EQ(a.TemplatePath, b.TemplatePath);
    EXPECT_EQ(a.ShowPointPosition, b.ShowPointPosition);
    EXPECT_EQ(a.PointParam, b.PointParam);
    EXPECT_EQ(a.Colors, b.Colors);
    EXPECT_EQ(a.ClassValues, b.ClassValues);
    EXPECT_EQ(a.Flags, b.Flags);
}

// Lists written with their own length.
constexpr std::int32_t kCdiRealCount = INT32_MIN;

// The record as the version `version` wrote it, with the tag `tag`, after
// the base record of a new layer; the dropped ints hold a marker, so a
// misread shifts the fields that follow. listCount replaces the length of
// the channel and colour lists.
QByteArray CdiRecord(int version, const QString& tag, const CSectionCDI& l, std::int32_t listCount = kCdiRealCount,
                     std::int32_t marker = 777)
{
    return HandMadeRecord<CSectionCDI>([&](CArchive& ar) {
        // Writes a list as its count followed by its elements. A replaced count changes only the
        // number in front: with 0x7FFFFFF the record claims 134217727 entries while the three real
        // ones still follow.
        const auto ints = [&](const std::vector<std::int32_t>& v) {
            // INT32_MIN stands for "use the real length", so it can't itself be tested as a bad
            // count; the negative count used below is -134217728 and therefore does reach the
            // record.
            ar << (listCount != kCdiRealCount ? listCount : std::int32_t(v.size()));
            for (std::int32_t x : v)
                ar << x;
        };
        ar << tag << l.DatabasePath << l.Line << l.XChannel;
        // Fields added by later versions sit in the middle of the record, not at its end, so each
        // condition has to stay at its place in the sequence.
        if (version >= 10104)
            ar << l.YChannel << l.YConstant;
        ar << l.DepthArrayName;
        ints(l.DepthChannels);
        ar << l.ColorArrayName;
        ints(l.ColorChannels);
        ar << l.TopoChannel << l.ShowDepthLine << l.ShowColor << marker;
        ar << l.MaxVal << l.MinVal;
        ar << l.LayoutRect.xmin << l.LayoutRect.xmax << l.LayoutRect.ymin << l.LayoutRect.ymax;
        ar << l.Legend << l.RenderMode << l.ColorMode << l.TemplatePath << l.XLog << l.YLog << l.XLogBase << l.YLogBase;
        // Version 10102 alone has three reserved ints in a row here; from 10103 on there are two.
        if (version == 10102)
            ar << marker;
        if (version >= 10102)
            ar << marker << marker;
        // XAxisSet came later than YAxisType but is stored before it. A 10104 record goes from the
        // reserved ints straight to YAxisType.
        if (version >= 10105)
            ar << l.XAxisSet;
        if (version >= 10102)
            ar << l.YAxisType;
        // A block that came and went: one int and three doubles, present from 10102 up to and
        // including 10105 and gone in 10200. The doubles are fixed numbers because the layer has
        // no field for them.
        if (version >= 10102 && version <= 10105)
            ar << marker << 1.5 << 2.5 << 3.5;
        const SectionFrame& f = l.Frame;
        ar << f.PlotRect.xmin << f.PlotRect.xmax << f.PlotRect.ymin << f.PlotRect.ymax;
        ar << f.DataXMin << f.DataXMax << f.DataYMin << f.DataYMax << f.ScaleX << f.ScaleY;
        // A 10100 record skips this block and goes from the scales straight to the colours,
        // although the block precedes them in later records.
        if (version >= 10101) {
            ar << f.HorzEnd << f.HorzStart << f.HorzFactor;
            // The flags and the class values below write their true size, so listCount damages
            // only the channel and colour lists.
            ar << std::int32_t(l.Flags.size());
            for (bool b : l.Flags)
                ar << b;
        }
        if (version >= 10100) {
            ints(l.Colors);
            ar << std::int32_t(l.ClassValues.size());
            for (double v : l.ClassValues)
                ar << v;
        }
        if (version >= 10200) {
            ar << l.MapName << l.ShowPointPosition;
            l.PointParam.WriteStored(ar);
        }
        // The geometry closes the record, so bytes cut from the end of a current record are
        // missing from here first.
        if (version >= 10300)
            WriteSectionLineGeometry(ar, l.Geometry);
    });
}

} // namespace

TEST(SectionCdiArchive, EveryStoredFieldRoundTrips)
{
    CSectionCDI full;
    FillCdi(full);
    // The two objects start with opposite values, so a FirstBuild that slipped into the record
    // would turn the reader's 0 into 1.
    full.FirstBuild = 1;
    CSectionCDI back;
    back.FirstBuild = 0;
    LoadRecord(back, StoreRecord(full));
    ExpectSameStored(back, full);
    EXPECT_EQ(back.FirstBuild, 0) << "not stored: the reading object's stays";
    // What the layer writes is what the versioned writer above writes, the
    // reserved ints as 0.
    EXPECT_EQ(StoreRecord(full), CdiRecord(10300, QStringLiteral("MapCDI_1.3.0"), full, kCdiRealCount, 0));
    EXPECT_EQ(back.type, zr::model::kGroupTypeSectionCDI);
}

// Reads one hand-made record per version into a layer preset with odd values. A field the version
// holds must come out as in full, a field it lacks must keep the preset, so neither a reset to
// defaults nor a shifted read can pass.
TEST(SectionCdiArchive, OlderVersionsReadWhatTheyHold)
{
    CSectionCDI full;
    FillCdi(full);
    // What a reader holds before reading, apart from both the file and the defaults.
    CSectionCDI before;
    before.YChannel = -7;
    before.YConstant = -8.5;
    before.XAxisSet = 9;
    before.YAxisType = 9;
    before.Frame.HorzEnd = -1.0;
    before.Frame.HorzStart = -2.0;
    before.Frame.HorzFactor = -3.0;
    before.Flags = {false};
    before.Colors = {0x123456};
    before.ClassValues = {-5.0};
    before.MapName = QStringLiteral("old title");
    before.PointParam.nLine = 42;
    before.Geometry.CentreX = -4.0;
    before.Geometry.Stations = {{9, 9, 9}};

    // The tag and the number must name the same version, since the number only steers the writer
    // and the reader sees only the tag. The last tag is in lower case and must load all the same.
    const struct {
        const char* tag;
        int version;
    } cases[] = {
        {"MapCDI_1.0.0", 10000}, {"MapCDI_1.1.0", 10100}, {"MapCDI_1.1.1", 10101},
        {"MapCDI_1.1.2", 10102}, {"MapCDI_1.1.3", 10103}, {"MapCDI_1.1.4", 10104},
        {"MapCDI_1.1.5", 10105}, {"MapCDI_1.2.0", 10200}, {"mapcdi_1.3.0", 10300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        CSectionCDI l;
        // Only the fields that some version lacks are preset; the others are in each record and
        // get overwritten.
        l.YChannel = before.YChannel;
        l.YConstant = before.YConstant;
        l.XAxisSet = before.XAxisSet;
        l.YAxisType = before.YAxisType;
        l.Frame.HorzEnd = before.Frame.HorzEnd;
        l.Frame.HorzStart = before.Frame.HorzStart;
        l.Frame.HorzFactor = before.Frame.HorzFactor;
        l.Flags = before.Flags;
        l.Colors = before.Colors;
        l.ClassValues = before.ClassValues;
        l.MapName = before.MapName;
        l.PointParam = before.PointParam;
        l.Geometry = before.Geometry;
        LoadRecord(l, CdiRecord(c.version, QString::fromLatin1(c.tag), full));
        // Picks the object that holds the expected value. For a 10102 record, from(10101) is full,
        // so HorzEnd must be 900, while from(10104) is before, so YChannel must still be -7.
        const auto from = [&](int since) -> const CSectionCDI& { return c.version >= since ? full : before; };

        // Always there.
        EXPECT_EQ(l.DatabasePath, full.DatabasePath);
        EXPECT_EQ(l.DepthChannels, full.DepthChannels);
        EXPECT_EQ(l.ColorChannels, full.ColorChannels);
        EXPECT_EQ(l.MaxVal, full.MaxVal);
        EXPECT_EQ(l.LayoutRect.ymax, full.LayoutRect.ymax);
        EXPECT_EQ(l.YLogBase, full.YLogBase);
        // PlotRect follows directly after the ints and doubles that vary by version, so a reader
        // that takes one too many or too few there fails here; ScaleY is the last field of a 1.0.0
        // record.
        EXPECT_EQ(l.Frame.PlotRect.xmin, full.Frame.PlotRect.xmin);
        EXPECT_EQ(l.Frame.ScaleY, full.Frame.ScaleY);
        // From the version that added them; before, the reader's own.
        EXPECT_EQ(l.YChannel, from(10104).YChannel);
        EXPECT_EQ(l.YConstant, from(10104).YConstant);
        EXPECT_EQ(l.XAxisSet, from(10105).XAxisSet);
        EXPECT_EQ(l.YAxisType, from(10102).YAxisType);
        EXPECT_EQ(l.Frame.HorzEnd, from(10101).Frame.HorzEnd);
        EXPECT_EQ(l.Frame.HorzFactor, from(10101).Frame.HorzFactor);
        EXPECT_EQ(l.Flags, from(10101).Flags);
        EXPECT_EQ(l.Colors, from(10100).Colors);
        EXPECT_EQ(l.ClassValues, from(10100).ClassValues);
        EXPECT_EQ(l.MapName, from(10200).MapName);
        EXPECT_EQ(l.PointParam, from(10200).PointParam);
        EXPECT_EQ(l.Geometry.CentreX, from(10300).Geometry.CentreX);
        EXPECT_EQ(l.Geometry.Stations.size(), from(10300).Geometry.Stations.size());
    }
}

// A failed load must throw the expected cause and leave the target as it was, however far the
// reading got before the fault.
TEST(SectionCdiArchive, ForeignNewerOrDamagedRecordsThrowAndChangeNothing)
{
    CSectionCDI full;
    FillCdi(full);
    const auto expectCause = [](const QByteArray& bytes, CArchiveException::Cause cause) {
        CSectionCDI l;
        // One field from near the start of the record and one from near its end. In the truncated
        // record both have been passed by the time the fault appears, so a reader that assigned
        // fields as it went would lose "kept".
        l.DatabasePath = QStringLiteral("kept");
        l.Colors = {5};
        try {
            LoadRecord(l, bytes);
            // Reached only when the load did not throw. The failure is non-fatal, so the two
            // checks after the catch still run.
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, cause);
        }
        EXPECT_EQ(l.DatabasePath, QStringLiteral("kept"));
        EXPECT_EQ(l.Colors, (std::vector<std::int32_t>{5}));
    };
    const QByteArray good = StoreRecord(full);
    // The first two records have a sound 1.3.0 body and differ only in the tag, so the tag alone
    // must get them refused. A count that cannot be true is reported as badSchema, data that
    // simply runs out as endOfFile.
    const struct {
        const char* name;
        QByteArray bytes;
        CArchiveException::Cause cause;
    } cases[] = {
        {"version 1.3.1", CdiRecord(10300, QStringLiteral("MapCDI_1.3.1"), full), CArchiveException::badSchema},
        {"another layer's tag", CdiRecord(10300, QStringLiteral("MapGrid_1.3.0"), full), CArchiveException::badSchema},
        {"a count beyond the bytes", CdiRecord(10300, QStringLiteral("MapCDI_1.3.0"), full, 0x7FFFFFF),
         CArchiveException::badSchema},
        {"a negative count", CdiRecord(10300, QStringLiteral("MapCDI_1.3.0"), full, -1 - 0x7FFFFFF),
         CArchiveException::badSchema},
        // The station count promises more than is left.
        {"truncated", good.left(good.size() - 4), CArchiveException::badSchema},
        {"cut in the middle", good.left(good.size() / 2), CArchiveException::endOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        expectCause(c.bytes, c.cause);
    }
}

TEST(SectionCdiArchive, TheTypeTableMakesAndCopiesTheLayer)
{
    TypeTableMade<CSectionCDI> t;
    // Stops the test if the helper fails fatally, because the pointers in t are dereferenced
    // below.
    ASSERT_NO_FATAL_FAILURE(MakeThroughTypeTable(zr::model::kGroupTypeSectionCDI, QStringLiteral("CSectionCDI"), t));
    CSectionCDI source;
    FillCdi(source);
    // The copy goes through the type table's function rather than the class's own assignment, and
    // its result is then read through the typed pointer t.layer.
    t.cls->copy(*t.made, source);
    ExpectSameStored(*t.layer, source);
}
