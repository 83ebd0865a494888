// The decay-curve layer's record (every version it was written in), its
// typed copy, and what its frame operations do to it.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <climits>
#include <cstdint>
#include <vector>

#include "SectionRecordTestSupport.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "platform/archive/CArchive.h"
#include "section/layers/CSectionDecayCurve.h"
#include "section/layers/SectionFrame.h"

using namespace zr::section;
using zr::model::D2DBox;
using namespace secrecordtest;

namespace {

// Every stored field set apart from its default and from the others.
void FillDecay(CSectionDecayCurve& l)
{
    // Corners go in as xmin, xmax, ymin, ymax, the order in which the record stores them too. A
    // field added to the layer needs a value here, a line in ExpectSameStored and a place in
    // DecayRecord, or the tests pass without looking at it.
    l.LayoutRect = D2DBox(1.5, 30.5, 2.5, 20.5);
    l.DatabasePath = QStringLiteral("/data/tem.gdb");
    l.Line = 3;
    l.LabelChannel = 4;
    l.Points = {12, 40, 7};
    l.TimeChannels = {10, 11};
    l.TimeArrayName = QStringLiteral("Time");
    l.TimeUnit = QStringLiteral("(ms)");
    l.DecayChannels = {20, 21};
    l.DecayArrayName = QStringLiteral("Decay");
    l.DecayUnit = QStringLiteral("(nV/m^2)");
    // Negative here and in SymbolCode, so that a reader which loses the sign is noticed.
    l.LineType = -3;
    l.LineWidth = 0.35;
    l.TemplatePath = QStringLiteral("/t/Rainbow.tbl");
    l.Smoothing = 0;
    l.SymbolDrawing = 0;
    l.SymbolCode = -5;
    l.SymbolColor = 0x00FFFF;
    l.SymbolSize = 0.45;
    l.XLog = 1;
    l.XLogBase = 2.5;
    l.YLog = 1;
    l.YLogBase = 3.5;
    l.YInverted = 1;
    l.MapName = QStringLiteral("Title");
    l.MeshMode = 1;
    l.MeshColor = 0x808000;
    l.MeshLineWidth = 0.15;
    l.XMeshLength = 6.25;
    l.YMeshLength = 3.75;
    l.Colors = {0x0000FF, 0x00FF00, 0xFF0000};
    // The empty label sits between two others: a reader or writer that skipped empty strings would
    // shorten the list and move "Point7" up.
    l.Labels = {QStringLiteral("a"), QString(), QStringLiteral("Point7")};
    l.Flags = {true, false, true};
    // The frame's numbers agree with each other. The plot is 24 wide and 15 high, the data ranges
    // are both 5, so ScaleX is 24 / 5 = 4.8 and ScaleY is 15 / 5 = 3.0; HorzStart to HorzEnd spans
    // 4, so HorzFactor is 24 / 4 = 6.0. Change one and the others have to follow.
    l.Frame.PlotRect = D2DBox(3.0, 27.0, 4.0, 19.0);
    l.Frame.DataXMin = -2.0;
    l.Frame.DataXMax = 3.0;
    l.Frame.DataYMin = -1.0;
    l.Frame.DataYMax = 4.0;
    l.Frame.ScaleX = 4.8;
    l.Frame.ScaleY = 3.0;
    l.Frame.HorzEnd = 2.5;
    l.Frame.HorzStart = -1.5;
    l.Frame.HorzFactor = 6.0;
}

// Compares what the record holds and leaves out FirstBuild, which the callers check themselves
// because loading and copying treat it differently. Doubles are compared exactly: they are stored
// in binary, so no rounding is excused.
void ExpectSameStored(const CSectionDecayCurve& a, const CSectionDecayCurve& b)
{
    EXPECT_EQ(a.LayoutRect.xmin, b.LayoutRect.xmin);
    EXPECT_EQ(a.LayoutRect.xmax, b.LayoutRect.xmax);
    EXPECT_EQ(a.LayoutRect.ymin, b.LayoutRect.ymin);
    EXPECT_EQ(a.LayoutRect.ymax, b.LayoutRect.ymax);
    EXPECT_EQ(a.DatabasePath, b.DatabasePath);
    EXPECT_EQ(a.Line, b.Line);
    EXPECT_EQ(a.LabelChannel, b.LabelChannel);
    EXPECT_EQ(a.Points, b.Points);
    EXPECT_EQ(a.TimeChannels, b.TimeChannels);
    EXPECT_EQ(a.TimeArrayName, b.TimeArrayName);
    EXPECT_EQ(a.TimeUnit, b.TimeUnit);
    EXPECT_EQ(a.DecayChannels, b.DecayChannels);
    EXPECT_EQ(a.DecayArrayName, b.DecayArrayName);
    EXPECT_EQ(a.DecayUnit, b.DecayUnit);
    EXPECT_EQ(a.LineType, b.LineType);
    EXPECT_EQ(a.LineWidth, b.LineWidth);
    EXPECT_EQ(a.TemplatePath, b.TemplatePath);
    EXPECT_EQ(a.Smoothing, b.Smoothing);
    EXPECT_EQ(a.SymbolDrawing, b.SymbolDrawing);
    EXPECT_EQ(a.SymbolCode, b.SymbolCode);
    EXPECT_EQ(a.SymbolColor, b.SymbolColor);
    EXPECT_EQ(a.SymbolSize, b.SymbolSize);
    EXPECT_EQ(a.XLog, b.XLog);
    EXPECT_EQ(a.XLogBase, b.XLogBase);
    EXPECT_EQ(a.YLog, b.YLog);
    EXPECT_EQ(a.YLogBase, b.YLogBase);
    EXPECT_EQ(a.YInverted, b.YInverted);
    EXPECT_EQ(a.MapName, b.MapName);
    EXPECT_EQ(a.MeshMode, b.MeshMode);
    EXPECT_EQ(a.MeshColor, b.MeshColor);
    EXPECT_EQ(a.MeshLineWidth, b.MeshLineWidth);
    EXPECT_EQ(a.XMeshLength, b.XMeshLength);
    EXPECT_EQ(a.YMeshLength, b.YMeshLength);
    EXPECT_EQ(a.Colors, b.Colors);
    EXPECT_EQ(a.Labels, b.Labels);
    EXPECT_EQ(a.Flags, b.Flags);
    ExpectSameFrame(a.Frame, b.Frame);
}

// Lists written with their own length.
constexpr std::int32_t kDecayRealCount = INT32_MIN;

// The record as the version `version` wrote it, with the tag `tag`, after
// the base record of a new layer; the retired int and the placeholders hold
// a marker, so a misread shifts the fields that follow. listCount replaces
// the length of the points list.
QByteArray DecayRecord(int version, const QString& tag, const CSectionDecayCurve& l,
                       std::int32_t listCount = kDecayRealCount, std::int32_t marker = 777)
{
    // The version number packs the three parts of the tag, so 1.1.4 is 10104. The tag and the
    // version come in separately and nothing here ties them together, which lets a test put a
    // foreign tag on an otherwise valid body. Fields are written in file order, and later versions
    // put theirs in the middle as well as at the end.
    return HandMadeRecord<CSectionDecayCurve>([&](CArchive& ar) {
        // Only the written length can be replaced; the elements that follow are still the real
        // ones. INT32_MIN means "use the real length", so that one value cannot itself be tried as
        // a damaged count. The cast keeps the count at 32 bits, whatever the width of size().
        const auto ints = [&](const std::vector<std::int32_t>& v, std::int32_t count) {
            ar << (count != kDecayRealCount ? count : std::int32_t(v.size()));
            for (std::int32_t x : v)
                ar << x;
        };
        const D2DBox& a = l.LayoutRect;
        ar << tag << a.xmin << a.xmax << a.ymin << a.ymax;
        // Version 1.1.3 put these three strings ahead of Line, so a reader that picks the wrong
        // branch goes astray from here on.
        if (version >= 10103)
            ar << l.DatabasePath << l.TimeArrayName << l.DecayArrayName;
        ar << l.Line << l.LabelChannel << l.TimeUnit << l.DecayUnit << l.LineType << l.LineWidth << l.TemplatePath;
        ar << l.Smoothing << l.SymbolDrawing << l.SymbolCode << l.SymbolColor << l.SymbolSize;
        ar << l.XLog << l.XLogBase << l.YLog << l.YLogBase;
        if (version >= 10100)
            ar << l.MapName;
        // The retired int exists in 1.1.0 and 1.1.1 only. From 1.1.2 on it is gone, and the mesh
        // line width comes in after the mesh colour instead.
        if (version >= 10100 && version < 10102)
            ar << marker;
        if (version >= 10100)
            ar << l.MeshMode << l.MeshColor;
        if (version >= 10102)
            ar << l.MeshLineWidth;
        if (version >= 10100)
            ar << l.XMeshLength << l.YMeshLength;
        // The two placeholders came with 1.1.1, so that version alone carries three markers: the
        // retired int and these two.
        if (version >= 10101)
            ar << marker << marker;
        if (version >= 10104)
            ar << l.YInverted;
        WriteSectionFrame(ar, l.Frame);
        ints(l.Points, listCount);
        ints(l.TimeChannels, kDecayRealCount);
        ints(l.DecayChannels, kDecayRealCount);
        ints(l.Colors, kDecayRealCount);
        ar << std::int32_t(l.Labels.size());
        for (const QString& s : l.Labels)
            ar << s;
        // The flags end the record, which is why cutting off its last bytes damages them and
        // nothing before them.
        if (version >= 10101) {
            ar << std::int32_t(l.Flags.size());
            for (bool b : l.Flags)
                ar << b;
        }
    });
}

} // namespace

TEST(SectionDecayArchive, EveryStoredFieldRoundTrips)
{
    CSectionDecayCurve full;
    FillDecay(full);
    // Differs from the 1 of a new layer, so a flag that slipped into the record would show up in
    // the loaded layer.
    full.FirstBuild = 0;
    CSectionDecayCurve back;
    LoadRecord(back, StoreRecord(full));
    ExpectSameStored(back, full);
    EXPECT_EQ(back.FirstBuild, 1) << "not stored: a loaded layer keeps its first-build flag";
    // The layer writes what the versioned writer above writes, the
    // placeholders as 0.
    EXPECT_EQ(StoreRecord(full), DecayRecord(10104, QStringLiteral("SectionDecayCurve_1.1.4"), full,
                                             kDecayRealCount, 0));
    EXPECT_EQ(back.type, zr::model::kGroupTypeSectionDecayCurve);
}

TEST(SectionDecayArchive, OlderVersionsReadWhatTheyHold)
{
    // One source and one reader state serve all versions; each field is then expected to come from
    // one or the other, depending on the version that introduced it.
    CSectionDecayCurve full;
    FillDecay(full);
    // What a reader holds before reading, apart from both the file and the defaults.
    CSectionDecayCurve before;
    before.DatabasePath = QStringLiteral("old path");
    before.TimeArrayName = QStringLiteral("old time");
    before.DecayArrayName = QStringLiteral("old decay");
    before.MapName = QStringLiteral("old title");
    before.MeshMode = 7;
    before.MeshColor = 0x123456;
    before.MeshLineWidth = 9.5;
    before.XMeshLength = 8.5;
    before.YMeshLength = 7.5;
    before.YInverted = 5;
    // Neither empty nor equal to the stored three flags, so both clearing the list and filling it
    // from a 1.0.0 record would be noticed.
    before.Flags = {false};

    // The last tag is in lower case on purpose: the tag has to be recognised whatever its case.
    const struct {
        const char* tag;
        int version;
    } cases[] = {
        {"SectionDecayCurve_1.0.0", 10000}, {"SectionDecayCurve_1.1.0", 10100},
        {"SectionDecayCurve_1.1.1", 10101}, {"SectionDecayCurve_1.1.2", 10102},
        {"SectionDecayCurve_1.1.3", 10103}, {"sectiondecaycurve_1.1.4", 10104},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        CSectionDecayCurve l;
        // Each version starts from a fresh copy of the reader's state; otherwise values loaded by
        // the previous case would pass for kept ones.
        l = before;
        LoadRecord(l, DecayRecord(c.version, QString::fromLatin1(c.tag), full));
        // Picks the layer a field must match. For 1.1.0, from(10100).MapName is the stored
        // "Title", while from(10103).DatabasePath is still "old path". The return type is spelled
        // out so that a reference comes back and not a copy of the layer.
        const auto from = [&](int since) -> const CSectionDecayCurve& { return c.version >= since ? full : before; };

        // Always there.
        EXPECT_EQ(l.LayoutRect.ymax, full.LayoutRect.ymax);
        EXPECT_EQ(l.LabelChannel, full.LabelChannel);
        EXPECT_EQ(l.DecayUnit, full.DecayUnit);
        EXPECT_EQ(l.TemplatePath, full.TemplatePath);
        EXPECT_EQ(l.SymbolColor, full.SymbolColor);
        EXPECT_EQ(l.SymbolSize, full.SymbolSize);
        EXPECT_EQ(l.YLogBase, full.YLogBase);
        ExpectSameFrame(l.Frame, full.Frame);
        EXPECT_EQ(l.Points, full.Points);
        EXPECT_EQ(l.DecayChannels, full.DecayChannels);
        EXPECT_EQ(l.Colors, full.Colors);
        EXPECT_EQ(l.Labels, full.Labels);
        // From the version that added them; before, the reader's own.
        EXPECT_EQ(l.DatabasePath, from(10103).DatabasePath);
        EXPECT_EQ(l.TimeArrayName, from(10103).TimeArrayName);
        EXPECT_EQ(l.DecayArrayName, from(10103).DecayArrayName);
        EXPECT_EQ(l.MapName, from(10100).MapName);
        EXPECT_EQ(l.MeshMode, from(10100).MeshMode);
        EXPECT_EQ(l.MeshColor, from(10100).MeshColor);
        EXPECT_EQ(l.MeshLineWidth, from(10102).MeshLineWidth);
        EXPECT_EQ(l.XMeshLength, from(10100).XMeshLength);
        EXPECT_EQ(l.YMeshLength, from(10100).YMeshLength);
        EXPECT_EQ(l.YInverted, from(10104).YInverted);
        EXPECT_EQ(l.Flags, from(10101).Flags);
    }
}

TEST(SectionDecayArchive, ForeignNewerOrDamagedRecordsThrowAndChangeNothing)
{
    CSectionDecayCurve full;
    FillDecay(full);
    const QByteArray good = StoreRecord(full);
    const QString tag = QStringLiteral("SectionDecayCurve_1.1.4");
    // The first three bodies are valid 1.1.4 records, so only the tag can be the reason for
    // refusal. The two counts, 134217727 and -134217728, replace the length of the points list and
    // must be refused as bad data, not by reading on until the bytes run out. The cut in the
    // middle does run out, hence the different cause.
    const struct {
        const char* name;
        QByteArray bytes;
        CArchiveException::Cause cause;
    } cases[] = {
        {"version 1.1.5", DecayRecord(10104, QStringLiteral("SectionDecayCurve_1.1.5"), full),
         CArchiveException::badSchema},
        {"version 1.2.0", DecayRecord(10104, QStringLiteral("SectionDecayCurve_1.2.0"), full),
         CArchiveException::badSchema},
        {"another layer's tag", DecayRecord(10104, QStringLiteral("SectionLine_1.1.4"), full),
         CArchiveException::badSchema},
        {"a count beyond the bytes", DecayRecord(10104, tag, full, 0x7FFFFFF), CArchiveException::badSchema},
        {"a negative count", DecayRecord(10104, tag, full, -1 - 0x7FFFFFF), CArchiveException::badSchema},
        // The flag count promises more than is left.
        {"truncated", good.left(good.size() - 2), CArchiveException::badSchema},
        {"cut in the middle", good.left(good.size() / 2), CArchiveException::endOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSectionDecayCurve l;
        // The path stands near the front of the record and the points far behind it. With a
        // damaged points count the path has already been read when the load fails, so a loader
        // that wrote straight into the layer would lose "kept".
        l.DatabasePath = QStringLiteral("kept");
        l.Points = {5};
        try {
            LoadRecord(l, c.bytes);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, c.cause);
        }
        EXPECT_EQ(l.DatabasePath, QStringLiteral("kept"));
        EXPECT_EQ(l.Points, (std::vector<std::int32_t>{5}));
    }
}

TEST(SectionDecayArchive, TheTypeTableMakesAndCopiesTheLayer)
{
    TypeTableMade<CSectionDecayCurve> t;
    // A fatal failure inside the helper returns from the helper only; this wrapper stops the test
    // as well, before the pointers in t are used.
    ASSERT_NO_FATAL_FAILURE(
        MakeThroughTypeTable(zr::model::kGroupTypeSectionDecayCurve, QStringLiteral("CSectionDecayCurve"), t));
    CSectionDecayCurve* layer = t.layer;
    EXPECT_TRUE(t.made->editable);
    EXPECT_EQ(layer->FirstBuild, 1);
    EXPECT_TRUE(layer->LayoutRect.IsEmpty());
    EXPECT_TRUE(layer->Frame.PlotRect.IsEmpty());

    CSectionDecayCurve source;
    FillDecay(source);
    // Unlike the record, the typed copy takes the first-build flag and the built curves along, so
    // both are set apart from a new layer's state before copying.
    source.FirstBuild = 0;
    AddOneCurve(source);
    // The copy goes in through t.made and is checked through layer, so both have to refer to the
    // same object.
    t.cls->copy(*t.made, source);
    ExpectSameStored(*layer, source);
    EXPECT_EQ(layer->FirstBuild, 0);
    EXPECT_EQ(layer->GetCurveCount(), 1);
}

TEST(SectionDecayFrame, ScalingTakesTheRectanglesAndTheLengthsAlong)
{
    CSectionDecayCurve l;
    FillDecay(l);
    // Coordinates are multiplied by their axis factor and then moved by 1: xmin 1.5 * 2 + 1 = 4,
    // ymax 20.5 * 0.5 + 1 = 11.25, plot xmax 27 * 2 + 1 = 55. Line widths and the symbol size are
    // lengths, so they are scaled but not moved: 0.35 * 0.5 = 0.175.
    l.ScaleFrame(2.0, 0.5, 0.0, 0.0, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(l.LayoutRect.xmin, 4.0);
    EXPECT_DOUBLE_EQ(l.LayoutRect.ymax, 11.25);
    EXPECT_DOUBLE_EQ(l.Frame.PlotRect.xmax, 55.0);
    EXPECT_DOUBLE_EQ(l.LineWidth, 0.175);
    EXPECT_DOUBLE_EQ(l.SymbolSize, 0.225);
    EXPECT_DOUBLE_EQ(l.MeshLineWidth, 0.075);
    // Works on the already scaled layer and moves the layout and plot rectangles together. The
    // plot's ymin went from 4 to 4 * 0.5 + 1 = 3 above, and the shift by 2 makes it 5.
    l.OffsetFrame(-1.0, 2.0);
    EXPECT_DOUBLE_EQ(l.LayoutRect.xmin, 3.0);
    EXPECT_DOUBLE_EQ(l.LayoutRect.ymax, 13.25);
    EXPECT_DOUBLE_EQ(l.Frame.PlotRect.ymin, 5.0);
}
