// The records of the sounding charts (every version they were written in),
// their typed copies, and what their frame operations do to them.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include <climits>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "SectionRecordTestSupport.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/MapGroupType.h"
#include "platform/archive/CArchive.h"
#include "section/layers/CSectionPoint.h"
#include "section/layers/CSectionPointContrast.h"
#include "section/layers/SectionFrame.h"
#include "section/layers/SectionLayerSupport.h"

using namespace zr::section;
using zr::model::CBaseGroup;
using zr::model::D2DBox;
using namespace secrecordtest;

namespace {

// Lists written with their own length.
constexpr std::int32_t kPtRealCount = INT32_MIN;

// The scales agree with the rectangles. PlotRect is 24 wide and 15 high, and the data spans 5 each
// way, giving 24 / 5 = 4.8 and 15 / 5 = 3.0. The horizontal range from -1.5 to 2.5 spans 4, giving
// 24 / 4 = 6.0. Change one of these numbers and the ones derived from it need changing too.
void FillFrame(SectionFrame& f)
{
    f.PlotRect = D2DBox(3.0, 27.0, 4.0, 19.0);
    f.DataXMin = -2.0;
    f.DataXMax = 3.0;
    f.DataYMin = -1.0;
    f.DataYMax = 4.0;
    f.ScaleX = 4.8;
    f.ScaleY = 3.0;
    f.HorzEnd = 2.5;
    f.HorzStart = -1.5;
    f.HorzFactor = 6.0;
}

// Writes a 32-bit count and then the elements. A count passed in replaces the number alone: the
// elements of v still follow in full, so a record can announce a length its bytes do not match.
// INT32_MIN stands for the real length, which leaves other negative counts, such as -5, free to be
// written as they are.
void WriteInts(CArchive& ar, const std::vector<int>& v, std::int32_t count = kPtRealCount)
{
    ar << (count != kPtRealCount ? count : std::int32_t(v.size()));
    for (int x : v)
        ar << std::int32_t(x);
}

// ---- single sounding ----------------------------------------------------------

// Every stored field set apart from its default and from the others.
void FillPoint(CSectionPoint& l)
{
    l.m_strDBPath = QStringLiteral("/data/mt.gdb");
    l.m_rcFrame = D2DBox(1.5, 30.5, 2.5, 20.5);
    l.m_arrXChannel = {10, 11, 12};
    l.m_arrYChannel = {20, 21};
    SectionPointParam& p = l.m_Param;
    p.strMapName = QStringLiteral("Title");
    p.nLine = 3;
    p.nPoint = 41;
    p.strXLabel = QStringLiteral("Frequency");
    p.strXText = QStringLiteral("x extra");
    p.nXLog = 1;
    p.dXLogBase = 2.5;
    p.nXAbs = 1;
    p.strYLabel = QStringLiteral("Rho");
    p.strYText = QStringLiteral("y extra");
    p.nYLog = 1;
    p.dYLogBase = 3.5;
    p.nYAbs = 1;
    p.clrCurve = 0x00FF00;
    // Negative style numbers, here and in nPointType, show that the sign survives storing and
    // loading.
    p.nCurveType = -3;
    p.dCurveWidth = 0.35;
    p.nSmooth = 1;
    p.nPointType = -5;
    p.dPointSize = 0.45;
    p.clrPoint = 0xFF0000;
    p.nReferGrid = 1;
    p.clrGrid = 0x808000;
    p.dGridSize = 0.15;
    p.dGridXLength = 6.25;
    p.dGridYLength = 3.75;
    l.Flags = {true, false};
    FillFrame(l.Frame);
}

// Compares what the record stores. The first-build flag and the curves are left out, because
// loading and copying treat them differently; tests that care about them check them separately.
// The checks are non-fatal, so one run lists every field that differs.
void ExpectSamePoint(const CSectionPoint& a, const CSectionPoint& b)
{
    EXPECT_EQ(a.m_strDBPath, b.m_strDBPath);
    EXPECT_EQ(a.m_rcFrame.xmin, b.m_rcFrame.xmin);
    EXPECT_EQ(a.m_rcFrame.xmax, b.m_rcFrame.xmax);
    EXPECT_EQ(a.m_rcFrame.ymin, b.m_rcFrame.ymin);
    EXPECT_EQ(a.m_rcFrame.ymax, b.m_rcFrame.ymax);
    EXPECT_EQ(a.m_arrXChannel, b.m_arrXChannel);
    EXPECT_EQ(a.m_arrYChannel, b.m_arrYChannel);
    const SectionPointParam &p = a.m_Param, &q = b.m_Param;
    EXPECT_EQ(p.strMapName, q.strMapName);
    EXPECT_EQ(p.nLine, q.nLine);
    EXPECT_EQ(p.nPoint, q.nPoint);
    EXPECT_EQ(p.strXLabel, q.strXLabel);
    EXPECT_EQ(p.strXText, q.strXText);
    EXPECT_EQ(p.nXLog, q.nXLog);
    EXPECT_EQ(p.dXLogBase, q.dXLogBase);
    EXPECT_EQ(p.nXAbs, q.nXAbs);
    EXPECT_EQ(p.strYLabel, q.strYLabel);
    EXPECT_EQ(p.strYText, q.strYText);
    EXPECT_EQ(p.nYLog, q.nYLog);
    EXPECT_EQ(p.dYLogBase, q.dYLogBase);
    EXPECT_EQ(p.nYAbs, q.nYAbs);
    EXPECT_EQ(p.clrCurve, q.clrCurve);
    EXPECT_EQ(p.nCurveType, q.nCurveType);
    EXPECT_EQ(p.dCurveWidth, q.dCurveWidth);
    EXPECT_EQ(p.nSmooth, q.nSmooth);
    EXPECT_EQ(p.nPointType, q.nPointType);
    EXPECT_EQ(p.dPointSize, q.dPointSize);
    EXPECT_EQ(p.clrPoint, q.clrPoint);
    EXPECT_EQ(p.nReferGrid, q.nReferGrid);
    EXPECT_EQ(p.clrGrid, q.clrGrid);
    EXPECT_EQ(p.dGridSize, q.dGridSize);
    EXPECT_EQ(p.dGridXLength, q.dGridXLength);
    EXPECT_EQ(p.dGridYLength, q.dGridYLength);
    EXPECT_EQ(a.Flags, b.Flags);
    ExpectSameFrame(a.Frame, b.Frame);
}

// The record as the version `version` wrote it after the base record of a
// new layer; the retired int holds a marker, so a misread shifts the fields
// that follow. xCount replaces the length of the horizontal channel list.
QByteArray PointRecord(int version, const QString& tag, const CSectionPoint& l, std::int32_t xCount = kPtRealCount)
{
    // The tag and the layout are chosen independently: version decides which fields are written,
    // tag is written as given. That lets a test put a foreign or newer tag on an otherwise
    // well-formed 1.0.3 body.
    return HandMadeRecord<CSectionPoint>([&](CArchive& ar) {
        const SectionPointParam& p = l.m_Param;
        const D2DBox& a = l.m_rcFrame;
        ar << tag << l.m_strDBPath << a.xmin << a.xmax << a.ymin << a.ymax;
        WriteSectionFrame(ar, l.Frame);
        WriteSectionFlags(ar, l.Flags);
        WriteInts(ar, l.m_arrXChannel, xCount);
        WriteInts(ar, l.m_arrYChannel);
        ar << p.strMapName << p.nLine << p.nPoint << p.strXLabel << p.strXText << p.nXLog << p.dXLogBase;
        ar << p.strYLabel << p.strYText << p.nYLog << p.dYLogBase;
        ar << std::int32_t(p.clrCurve) << p.nCurveType << p.dCurveWidth;
        // The version checks follow the position of the fields, not the order in which they were
        // added: this 1.0.3 field sits in the middle, while the 1.0.1 pair closes the record.
        // Moving a write to group it by version would change the bytes.
        if (version >= 10003)
            ar << p.nSmooth;
        ar << p.nPointType << p.dPointSize << std::int32_t(p.clrPoint);
        // Records 1.0.0 and 1.0.1 have an extra int here. A reader that forgot to skip it would
        // take 777 for nReferGrid, where FillPoint put 1, and the grid colour and lengths after it
        // would be shifted as well.
        if (version < 10002)
            ar << std::int32_t(777);
        ar << p.nReferGrid << std::int32_t(p.clrGrid);
        // The grid size comes in with the same version that drops the retired int, so a 1.0.2
        // record lacks the int before nReferGrid and gains a double after clrGrid.
        if (version >= 10002)
            ar << p.dGridSize;
        ar << p.dGridXLength << p.dGridYLength;
        if (version >= 10001)
            ar << p.nXAbs << p.nYAbs;
    });
}

// ---- comparison ---------------------------------------------------------------

void FillContrast(CSectionPointContrast& l)
{
    // Path, frame rectangle, channel lists and section frame have the same values as in FillPoint,
    // so the scaling test can expect the same numbers from both layers.
    l.m_strDBPath = QStringLiteral("/data/mt.gdb");
    l.m_rcFrame = D2DBox(1.5, 30.5, 2.5, 20.5);
    l.m_arrXChannel = {10, 11, 12};
    l.m_arrYChannel = {20, 21};
    l.m_strMapName = QStringLiteral("Compare");
    l.m_nLine = 2;
    l.m_nPointIdChannel = 4;
    // The points are out of order, so a load or copy that sorted them would fail the comparison.
    l.m_arrPoint = {7, 3, 19, 5};
    l.m_strXLabel = QStringLiteral("Frequency");
    l.m_bIsXLog = 1;
    l.m_dXLog = 2.5;
    l.m_bXAbs = 1;
    l.m_strYLabel = QStringLiteral("Rho");
    l.m_bIsYLog = 1;
    l.m_dYLog = 3.5;
    l.m_bYAbs = 1;
    l.m_clrCurve = 0x00FF00;
    l.m_nCurveStyle = -3;
    l.m_dCurveWidth = 0.35;
    l.m_nCurveSmooth = 1;
    l.m_nShowPointId = 0;
    l.m_nSymbolStyle = -5;
    l.m_dSymbolWidth = 0.45;
    l.m_clrSymbol = 0xFF0000;
    l.m_nYInvert = 1;
    l.Flags = {true, true, false};
    FillFrame(l.Frame);
}

// As with ExpectSamePoint, the first-build flag and the curves are not compared here; the callers
// look at them.
void ExpectSameContrast(const CSectionPointContrast& a, const CSectionPointContrast& b)
{
    EXPECT_EQ(a.m_strDBPath, b.m_strDBPath);
    EXPECT_EQ(a.m_rcFrame.xmin, b.m_rcFrame.xmin);
    EXPECT_EQ(a.m_rcFrame.ymax, b.m_rcFrame.ymax);
    EXPECT_EQ(a.m_arrXChannel, b.m_arrXChannel);
    EXPECT_EQ(a.m_arrYChannel, b.m_arrYChannel);
    EXPECT_EQ(a.m_strMapName, b.m_strMapName);
    EXPECT_EQ(a.m_nLine, b.m_nLine);
    EXPECT_EQ(a.m_nPointIdChannel, b.m_nPointIdChannel);
    EXPECT_EQ(a.m_arrPoint, b.m_arrPoint);
    EXPECT_EQ(a.m_strXLabel, b.m_strXLabel);
    EXPECT_EQ(a.m_bIsXLog, b.m_bIsXLog);
    EXPECT_EQ(a.m_dXLog, b.m_dXLog);
    EXPECT_EQ(a.m_bXAbs, b.m_bXAbs);
    EXPECT_EQ(a.m_strYLabel, b.m_strYLabel);
    EXPECT_EQ(a.m_bIsYLog, b.m_bIsYLog);
    EXPECT_EQ(a.m_dYLog, b.m_dYLog);
    EXPECT_EQ(a.m_bYAbs, b.m_bYAbs);
    EXPECT_EQ(a.m_clrCurve, b.m_clrCurve);
    EXPECT_EQ(a.m_nCurveStyle, b.m_nCurveStyle);
    EXPECT_EQ(a.m_dCurveWidth, b.m_dCurveWidth);
    EXPECT_EQ(a.m_nCurveSmooth, b.m_nCurveSmooth);
    EXPECT_EQ(a.m_nShowPointId, b.m_nShowPointId);
    EXPECT_EQ(a.m_nSymbolStyle, b.m_nSymbolStyle);
    EXPECT_EQ(a.m_dSymbolWidth, b.m_dSymbolWidth);
    EXPECT_EQ(a.m_clrSymbol, b.m_clrSymbol);
    EXPECT_EQ(a.m_nYInvert, b.m_nYInvert);
    EXPECT_EQ(a.Flags, b.Flags);
    ExpectSameFrame(a.Frame, b.Frame);
}

// Counterpart of PointRecord for the comparison layer, without a retired int. pointCount replaces
// the length of the point list, the third list in the record, so both channel lists before it
// still read normally when that count is bad.
QByteArray ContrastRecord(int version, const QString& tag, const CSectionPointContrast& l,
                          std::int32_t pointCount = kPtRealCount)
{
    return HandMadeRecord<CSectionPointContrast>([&](CArchive& ar) {
        const D2DBox& a = l.m_rcFrame;
        ar << tag << l.m_strDBPath << a.xmin << a.xmax << a.ymin << a.ymax;
        WriteSectionFrame(ar, l.Frame);
        WriteSectionFlags(ar, l.Flags);
        WriteInts(ar, l.m_arrXChannel);
        WriteInts(ar, l.m_arrYChannel);
        WriteInts(ar, l.m_arrPoint, pointCount);
        ar << l.m_strMapName << std::int32_t(l.m_nLine) << std::int32_t(l.m_nPointIdChannel);
        ar << l.m_strXLabel << std::int32_t(l.m_bIsXLog) << l.m_dXLog;
        ar << l.m_strYLabel << std::int32_t(l.m_bIsYLog) << l.m_dYLog;
        ar << std::int32_t(l.m_clrCurve) << std::int32_t(l.m_nCurveStyle) << l.m_dCurveWidth;
        if (version >= 10002)
            ar << std::int32_t(l.m_nCurveSmooth);
        ar << std::int32_t(l.m_nShowPointId) << std::int32_t(l.m_nSymbolStyle) << l.m_dSymbolWidth;
        ar << std::int32_t(l.m_clrSymbol);
        // The 1.0.3 field comes before the 1.0.1 pair, so the absolute-value choices remain the
        // last two ints of the record from 1.0.1 on.
        if (version >= 10003)
            ar << std::int32_t(l.m_nYInvert);
        if (version >= 10001)
            ar << std::int32_t(l.m_bXAbs) << std::int32_t(l.m_bYAbs);
    });
}

// Loading `bytes` throws with `cause`.
template <class Layer>
void ExpectLoadThrows(Layer& layer, const QByteArray& bytes, CArchiveException::Cause cause)
{
    // A load that returns normally reaches ADD_FAILURE, which records the failure without leaving
    // the caller's loop. Other exception types are not caught here and pass on to the test
    // framework. The layer belongs to the caller, who can then check that it is unchanged.
    try {
        LoadRecord(layer, bytes);
        ADD_FAILURE() << "loaded";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, cause);
    }
}

} // namespace

TEST(SectionPointArchive, EveryStoredFieldRoundTrips)
{
    CSectionPoint full;
    FillPoint(full);
    // Set to 0, against the 1 of a new layer, so that the check after loading can tell a stored
    // flag from one left alone.
    full.m_bNewLayout = 0;
    CSectionPoint back;
    LoadRecord(back, StoreRecord(full));
    ExpectSamePoint(back, full);
    EXPECT_EQ(back.m_bNewLayout, 1) << "not stored: a loaded layer keeps its first-build flag";
    // The round trip alone would also pass if storing and loading swapped the same two fields or
    // both missed one. Comparing the bytes with a record written field by field pins the order and
    // the current tag as well.
    EXPECT_EQ(StoreRecord(full), PointRecord(10003, QStringLiteral("SectionPoint_1.0.3"), full));
    EXPECT_EQ(back.type, zr::model::kGroupTypeSectionPoint);
}

TEST(SectionPointArchive, OlderVersionsReadWhatTheyHold)
{
    CSectionPoint full;
    FillPoint(full);
    // What a reader holds before reading, apart from both the file and the defaults.
    CSectionPoint before;
    before.m_Param.nSmooth = 7;
    before.m_Param.dGridSize = 9.5;
    before.m_Param.nXAbs = 5;
    before.m_Param.nYAbs = 6;
    // The last tag is in lower case, so recognising a tag must not depend on its case.
    const struct {
        const char* tag;
        int version;
    } cases[] = {
        {"SectionPoint_1.0.0", 10000},
        {"SectionPoint_1.0.1", 10001},
        {"SectionPoint_1.0.2", 10002},
        {"sectionpoint_1.0.3", 10003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        CSectionPoint l;
        // The assignment puts 7, 9.5, 5 and 6 into the reader before it loads. With the 1.0.1
        // record, for example, both absolute-value choices become the file's 1, while the grid
        // size stays 9.5 and the smoothing stays 7.
        l = before;
        LoadRecord(l, PointRecord(c.version, QString::fromLatin1(c.tag), full));
        // Picks the expected source for a field added in version `since`: the file's parameters if
        // the record is at least that new, otherwise what the reader held before.
        const auto from = [&](int since) -> const SectionPointParam& {
            return c.version >= since ? full.m_Param : before.m_Param;
        };
        // Always there, including the fields after the retired int.
        ExpectSameFrame(l.Frame, full.Frame);
        EXPECT_EQ(l.Flags, full.Flags);
        EXPECT_EQ(l.m_arrYChannel, full.m_arrYChannel);
        EXPECT_EQ(l.m_Param.nPoint, full.m_Param.nPoint);
        EXPECT_EQ(l.m_Param.clrPoint, full.m_Param.clrPoint);
        EXPECT_EQ(l.m_Param.nReferGrid, full.m_Param.nReferGrid);
        EXPECT_EQ(l.m_Param.clrGrid, full.m_Param.clrGrid);
        EXPECT_EQ(l.m_Param.dGridYLength, full.m_Param.dGridYLength);
        // From the version that added them; before, the reader's own.
        EXPECT_EQ(l.m_Param.nXAbs, from(10001).nXAbs);
        EXPECT_EQ(l.m_Param.nYAbs, from(10001).nYAbs);
        EXPECT_EQ(l.m_Param.dGridSize, from(10002).dGridSize);
        EXPECT_EQ(l.m_Param.nSmooth, from(10003).nSmooth);
    }
}

TEST(SectionContrastArchive, EveryStoredFieldRoundTrips)
{
    CSectionPointContrast full;
    FillContrast(full);
    full.m_bNewLayout = 0;
    CSectionPointContrast back;
    LoadRecord(back, StoreRecord(full));
    ExpectSameContrast(back, full);
    EXPECT_EQ(back.m_bNewLayout, 1);
    // Checks the written bytes too, for the same reason as in the single sounding's round trip.
    EXPECT_EQ(StoreRecord(full), ContrastRecord(10003, QStringLiteral("SectionContrast_1.0.3"), full));
    EXPECT_EQ(back.type, zr::model::kGroupTypeSectionPointContrast);
}

TEST(SectionContrastArchive, OlderVersionsReadWhatTheyHold)
{
    CSectionPointContrast full;
    FillContrast(full);
    CSectionPointContrast before;
    before.m_nCurveSmooth = 7;
    before.m_nYInvert = 5;
    // 8 and 9 differ both from the 1 in the file and from the 0 expected of a 1.0.0 record, so a
    // value that was read, reset or left alone can be told apart.
    before.m_bXAbs = 8;
    before.m_bYAbs = 9;
    const struct {
        const char* tag;
        int version;
    } cases[] = {
        {"SectionContrast_1.0.0", 10000},
        {"SectionContrast_1.0.1", 10001},
        {"SectionContrast_1.0.2", 10002},
        {"sectioncontrast_1.0.3", 10003},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        CSectionPointContrast l;
        l = before;
        LoadRecord(l, ContrastRecord(c.version, QString::fromLatin1(c.tag), full));
        ExpectSameFrame(l.Frame, full.Frame);
        EXPECT_EQ(l.m_arrPoint, full.m_arrPoint);
        EXPECT_EQ(l.m_nShowPointId, full.m_nShowPointId);
        EXPECT_EQ(l.m_clrSymbol, full.m_clrSymbol);
        // Smoothing and the inverted axis keep the reader's 7 and 5 when the record is too old to
        // hold them, unlike the absolute-value choices below, which fall back to 0.
        EXPECT_EQ(l.m_nCurveSmooth, c.version >= 10002 ? full.m_nCurveSmooth : before.m_nCurveSmooth);
        EXPECT_EQ(l.m_nYInvert, c.version >= 10003 ? full.m_nYInvert : before.m_nYInvert);
        // A record from before the absolute-value choices takes values as
        // they stand, whatever the reader held.
        EXPECT_EQ(l.m_bXAbs, c.version >= 10001 ? full.m_bXAbs : 0);
        EXPECT_EQ(l.m_bYAbs, c.version >= 10001 ? full.m_bYAbs : 0);
    }
}

// Each case pairs a bad record of both layers with the cause expected from loading it. Both count
// cases expect badSchema rather than endOfFile: 0x7FFFFFF announces 134217727 ints, so the count
// has to be refused against the bytes that are left, before the elements are read.
TEST(SectionPointArchive, ForeignNewerOrDamagedRecordsThrowAndChangeNothing)
{
    CSectionPoint point;
    FillPoint(point);
    CSectionPointContrast contrast;
    FillContrast(contrast);
    // Cutting three bytes off leaves one byte of the final int, so every earlier field still reads
    // well and the failure comes at the very end. A loader must therefore finish reading before it
    // changes the layer.
    const QByteArray goodPoint = StoreRecord(point), goodContrast = StoreRecord(contrast);
    const QString pointTag = QStringLiteral("SectionPoint_1.0.3"), contrastTag = QStringLiteral("SectionContrast_1.0.3");
    const struct {
        const char* name;
        QByteArray point;
        QByteArray contrast;
        CArchiveException::Cause cause;
    } cases[] = {
        {"a newer version", PointRecord(10003, QStringLiteral("SectionPoint_1.0.4"), point),
         ContrastRecord(10003, QStringLiteral("SectionContrast_1.1.0"), contrast), CArchiveException::badSchema},
        {"another layer's tag", PointRecord(10003, contrastTag, point), ContrastRecord(10003, pointTag, contrast),
         CArchiveException::badSchema},
        {"a count beyond the bytes", PointRecord(10003, pointTag, point, 0x7FFFFFF),
         ContrastRecord(10003, contrastTag, contrast, 0x7FFFFFF), CArchiveException::badSchema},
        {"a negative count", PointRecord(10003, pointTag, point, -5),
         ContrastRecord(10003, contrastTag, contrast, -5), CArchiveException::badSchema},
        {"cut short", goodPoint.left(goodPoint.size() - 3), goodContrast.left(goodContrast.size() - 3),
         CArchiveException::endOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CSectionPoint p;
        // The path precedes the lists in the record. In the count and cut-short cases a loader
        // that assigned fields as it read them would already have replaced this value when it
        // threw.
        p.m_strDBPath = QStringLiteral("kept");
        p.m_arrXChannel = {5};
        ExpectLoadThrows(p, c.point, c.cause);
        EXPECT_EQ(p.m_strDBPath, QStringLiteral("kept"));
        EXPECT_EQ(p.m_arrXChannel, (std::vector<int>{5}));
        CSectionPointContrast q;
        q.m_strDBPath = QStringLiteral("kept");
        // Here the seeded list is the one whose count the bad records falsify.
        q.m_arrPoint = {5};
        ExpectLoadThrows(q, c.contrast, c.cause);
        EXPECT_EQ(q.m_strDBPath, QStringLiteral("kept"));
        EXPECT_EQ(q.m_arrPoint, (std::vector<int>{5}));
    }
}

TEST(SectionPointArchive, TheTypeTableMakesAndCopiesBothLayers)
{
    {
        TypeTableMade<CSectionPoint> t;
        // A fatal failure inside the helper returns from the helper alone. This wrapper ends the
        // test as well, before t.layer and t.made are used.
        ASSERT_NO_FATAL_FAILURE(
            MakeThroughTypeTable(zr::model::kGroupTypeSectionPoint, QStringLiteral("CSectionPoint"), t));
        CSectionPoint* layer = t.layer;
        EXPECT_TRUE(t.made->editable);
        EXPECT_EQ(layer->m_bNewLayout, 1);
        EXPECT_TRUE(layer->m_rcFrame.IsEmpty());
        EXPECT_TRUE(layer->Frame.PlotRect.IsEmpty());
        EXPECT_TRUE(layer->m_arrXChannel.empty() && layer->m_Param.strMapName.isEmpty());

        CSectionPoint source;
        FillPoint(source);
        source.m_bNewLayout = 0;
        AddOneCurve(source);
        // The copy goes through base-class references, as the table offers it. Unlike loading, it
        // takes over the first-build flag, so 0 is expected below, and the curves come along too.
        t.cls->copy(*t.made, source);
        ExpectSamePoint(*layer, source);
        EXPECT_EQ(layer->m_bNewLayout, 0);
        EXPECT_EQ(layer->GetCurveCount(), 1);
        // The page's clone goes through the same table.
        std::unique_ptr<CBaseGroup> clone = zr::model::CloneGroup(&source);
        // cloned merely points into the object that clone owns. The assertion after it stops the
        // test if the clone came out as another type, before the pointer is dereferenced.
        auto* cloned = dynamic_cast<CSectionPoint*>(clone.get());
        ASSERT_NE(cloned, nullptr);
        ExpectSamePoint(*cloned, source);
    }
    {
        TypeTableMade<CSectionPointContrast> t;
        ASSERT_NO_FATAL_FAILURE(MakeThroughTypeTable(zr::model::kGroupTypeSectionPointContrast,
                                                     QStringLiteral("CSectionPointContrast"), t));
        CSectionPointContrast* layer = t.layer;
        EXPECT_EQ(layer->m_bNewLayout, 1);
        EXPECT_TRUE(layer->m_arrPoint.empty());

        CSectionPointContrast source;
        FillContrast(source);
        source.m_bNewLayout = 0;
        AddOneCurve(source);
        t.cls->copy(*t.made, source);
        ExpectSameContrast(*layer, source);
        EXPECT_EQ(layer->m_bNewLayout, 0);
        EXPECT_EQ(layer->GetCurveCount(), 1);
    }
}

TEST(SectionPointFrame, ScalingTakesTheRectanglesAndTheLengthsAlong)
{
    CSectionPoint p;
    FillPoint(p);
    // Expected coordinates are the old value times its factor plus 1: xmin 1.5 * 2 + 1 = 4, ymax
    // 20.5 * 0.5 + 1 = 11.25, and the plot's xmax 27 * 2 + 1 = 55.
    p.ScaleFrame(2.0, 0.5, 0.0, 0.0, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(p.m_rcFrame.xmin, 4.0);
    EXPECT_DOUBLE_EQ(p.m_rcFrame.ymax, 11.25);
    EXPECT_DOUBLE_EQ(p.Frame.PlotRect.xmax, 55.0);
    // Lengths take the factor 0.5 and no shift: 0.35 becomes 0.175, 0.45 becomes 0.225 and 0.15
    // becomes 0.075.
    EXPECT_DOUBLE_EQ(p.m_Param.dCurveWidth, 0.175);
    EXPECT_DOUBLE_EQ(p.m_Param.dPointSize, 0.225);
    EXPECT_DOUBLE_EQ(p.m_Param.dGridSize, 0.075);
    // The offset acts on the frame already scaled, so the order of the two calls matters. xmin
    // goes from 4 to 3, and the plot's ymin goes from 4 to 3 by scaling, then to 5.
    p.OffsetFrame(-1.0, 2.0);
    EXPECT_DOUBLE_EQ(p.m_rcFrame.xmin, 3.0);
    EXPECT_DOUBLE_EQ(p.Frame.PlotRect.ymin, 5.0);

    CSectionPointContrast c;
    FillContrast(c);
    c.ScaleFrame(2.0, 0.5, 0.0, 0.0, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(c.m_rcFrame.xmin, 4.0);
    EXPECT_DOUBLE_EQ(c.m_dCurveWidth, 0.175);
    EXPECT_DOUBLE_EQ(c.m_dSymbolWidth, 0.225);
    c.OffsetFrame(-1.0, 2.0);
    // 20.5 was scaled to 11.25, and the offset adds 2.
    EXPECT_DOUBLE_EQ(c.m_rcFrame.ymax, 13.25);
}
