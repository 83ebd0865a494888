/*
 * Places a page-unit symbol, with an optional text label, for the records of one survey line that
 * fit on a section strip. Rebuild clears the features, reads the needed channels as whole columns,
 * projects each record onto the section line, applies the optional logarithms and turns the result
 * into page coordinates through Frame. Rows with missing values or a position beyond the strip's
 * ends are passed over. Frame and PointParam must be filled, by Serialize, assignment or the
 * caller, before Rebuild runs. ScaleFrame changes the sizes that the next Rebuild uses.
 */
#include "section/layers/CSectionPointPosition.h"

#include "section/layers/OpenDatabases.h"

#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/Feature.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrBasemap.h"
#include "platform/archive/CArchive.h"

#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace zr::section {

namespace {

// Labels stand just above their symbol: the middle of the text's bottom
// edge on the point.
constexpr int kLabelAnchorBottomMiddle = 4;
constexpr int kProgressDelayMs = 500;

// A whole column of the line, read once; rows the channel does not reach
// are missing.
std::vector<double> ReadColumn(const ZrChannel& channel, int rows)
{
    // Every row starts as kPointNullValue, so a row that GetChannelData does not write keeps the
    // value Rebuild tests for when it skips a record.
    std::vector<double> values(static_cast<std::size_t>(rows), kPointNullValue);
    if (rows > 0)
        channel.GetChannelData(values.data(), rows);
    return values;
}

// The label angle in tenths of a degree, truncated, as the font stores it;
// an angle no font can take turns no text.
std::int32_t Escapement(double degrees)
{
    // Cuts toward zero for both signs: 45.67 degrees gives 456.7 and then 456, while -12.34 gives
    // -123.
    const double tenths = std::trunc(degrees * 10.0);
    // The range is tested on the double, because converting a value that std::int32_t cannot hold
    // is undefined behaviour in C++.
    if (!std::isfinite(tenths) || tenths > std::numeric_limits<std::int32_t>::max() ||
        tenths < std::numeric_limits<std::int32_t>::min())
        return 0;
    return static_cast<std::int32_t>(tenths);
}

} // namespace

CSectionPointPosition::CSectionPointPosition()
{
    type = zr::model::kGroupTypeSectionPointPosition;
    SetCoordKind(zr::model::kCoordPageUnits);
    SetViewName(zr::model::kViewBaseMap);
}

CSectionPointPosition& CSectionPointPosition::operator=(const CSectionPointPosition& other)
{
    if (this == &other)
        return *this;
    CSecBaseGroup::operator=(other);
    HorzLog = other.HorzLog;
    HorzLogBase = other.HorzLogBase;
    VertLog = other.VertLog;
    VertLogBase = other.VertLogBase;
    VertDepth = other.VertDepth;
    ElevationOffset = other.ElevationOffset;
    CentreX = other.CentreX;
    CentreY = other.CentreY;
    AxisAngle = other.AxisAngle;
    DistanceOffset = other.DistanceOffset;
    PointParam = other.PointParam;
    return *this;
}

void CSectionPointPosition::Serialize(CArchive& ar)
{
    // The frame is not left to this call: it follows the version tag as part of this class's own
    // record. The loading half must read in the same order as the storing half writes.
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << QStringLiteral("PointPosition_1.1.0");
        WriteSectionFrame(ar, Frame);
        ar << HorzLog << HorzLogBase << CentreX << CentreY << AxisAngle << DistanceOffset;
        PointParam.WriteStored(ar);
        // nSurferIndex is written apart from the other parameters because it belongs to the 1.1.0
        // part. Keeping that part last lets the reader stop before it on an older record.
        ar << PointParam.nSurferIndex << VertLog << VertLogBase << VertDepth << ElevationOffset;
        return;
    }
    const int version = ar.ReadVersionTag(QStringLiteral("PointPosition"), kArchiveVersion, Qt::CaseInsensitive);
    // The reads go to locals, so an exception from a damaged record leaves the fields declared in
    // this class unchanged.
    SectionFrame frame = Frame;
    ReadSectionFrame(ar, frame);
    std::int32_t horzLog = 0;
    double horzLogBase = 0.0, centreX = 0.0, centreY = 0.0, axisAngle = 0.0, distanceOffset = 0.0;
    ar >> horzLog >> horzLogBase >> centreX >> centreY >> axisAngle >> distanceOffset;
    PointPositionParam param = PointParam;
    param.ReadStored(ar);
    // These start from the current members, which is what an older record leaves in place: 1.0.0
    // counts as 10000, below kVersionRelief at 10100.
    std::int32_t vertLog = VertLog, vertDepth = VertDepth;
    double vertLogBase = VertLogBase, elevationOffset = ElevationOffset;
    // Older strips had no relief: their markers stand on the strip's top edge.
    param.nSurferIndex = -1;
    if (version >= kVersionRelief)
        ar >> param.nSurferIndex >> vertLog >> vertLogBase >> vertDepth >> elevationOffset;

    Frame = frame;
    HorzLog = horzLog;
    HorzLogBase = horzLogBase;
    CentreX = centreX;
    CentreY = centreY;
    AxisAngle = axisAngle;
    DistanceOffset = distanceOffset;
    PointParam = param;
    VertLog = vertLog;
    VertLogBase = vertLogBase;
    VertDepth = vertDepth;
    ElevationOffset = elevationOffset;
}

bool CSectionPointPosition::Rebuild()
{
    ZrDataBase* db = FindOpenDatabase(PointParam.strDBPath);
    if (!db) {
        // The overload that clears the features is not reached on this path, so markers of an
        // earlier build are removed here.
        ClearFeatures();
        return false;
    }
    return Rebuild(*db);
}

bool CSectionPointPosition::Rebuild(ZrDataBase& db)
{
    // Clearing comes before the checks, so a false return ahead of the record loop leaves no old
    // markers behind.
    ClearFeatures();
    const PointPositionParam& p = PointParam;
    ZrLine* line = p.nLine >= 0 ? db.GetLine(p.nLine) : nullptr;
    if (!line)
        return false;

    // Set before the channels are looked up, so the frame's horizontal range follows its data
    // limits even when a missing channel then ends the call.
    Frame.HorzEnd = Frame.DataXMax;
    Frame.HorzStart = Frame.DataXMin;
    Frame.HorzFactor = Frame.ScaleX;

    zr::model::SetGlobalProgressTitle(QStringLiteral("Create point location..."));
    zr::model::ScopedGlobalProgress progress(kProgressDelayMs);
    zr::model::StepGlobalProgress(0, 100);

    const ZrChannel* xChannel = line->GetChannel(p.nXIndex);
    // A negative index means that all records share the constant p.dYValue. An index that is set
    // but finds no channel fails the test below.
    const ZrChannel* yChannel = p.nYIndex >= 0 ? line->GetChannel(p.nYIndex) : nullptr;
    // The relief channel is not part of the test below: when it is not found, the markers go to
    // the strip's top edge and the build goes on.
    const ZrChannel* reliefChannel = p.nSurferIndex >= 0 ? line->GetChannel(p.nSurferIndex) : nullptr;
    const bool labels = p.bShowAnnote != 0;
    const ZrChannel* labelChannel = labels ? line->GetChannel(p.nAnnoteChannel) : nullptr;
    if (!xChannel || (p.nYIndex >= 0 && !yChannel) || (labels && !labelChannel))
        return false;

    const int rows = line->GetPointCount();
    const std::vector<double> xs = ReadColumn(*xChannel, rows);
    const std::vector<double> ys = yChannel ? ReadColumn(*yChannel, rows) : std::vector<double>();
    const std::vector<double> reliefs = reliefChannel ? ReadColumn(*reliefChannel, rows) : std::vector<double>();

    const zr::model::D2DBox& r = Frame.PlotRect;
    const double s = std::sin(AxisAngle);
    const double c = std::cos(AxisAngle);
    // The symbols' half height in page centimetres: they sit on their place.
    const double rise = p.dPointSize / 20.0;
    const zr::model::ZrBase* page = GetOwner();
    // Label text is measured at the page's scale, or at 1 while the layer has no owner.
    const double measureScale = page ? page->GetScaleX() : 1.0;

    for (int i = 0; i < rows; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        const double x = xs[k];
        const double y = yChannel ? ys[k] : p.dYValue;
        if (x == kPointNullValue || y == kPointNullValue)
            continue;
        // Distance along the section line: the offset from the centroid projected on the axis
        // direction. With AxisAngle 0, CentreX 100, x 130 and DistanceOffset 5, d is 30 + 5 = 35.
        double d = (y - CentreY) * s + (x - CentreX) * c + DistanceOffset;
        // GetLogVal replaces d in place, and a result of 0 drops the record.
        if (HorzLog != 0 && ProcessTools::GetLogVal(d, HorzLogBase) == 0)
            continue;
        double py = 0.0;
        if (reliefChannel) {
            double v = reliefs[k];
            // No elevation at all (exactly 0, or missing) places no marker.
            if (v == 0.0 || v == kPointNullValue)
                continue;
            // Added after the zero test, which must see the stored elevation: with an offset of
            // 50, a stored 0 would otherwise get a marker at 50.
            v += ElevationOffset;
            if (VertLog != 0) {
                const int ok = VertDepth != 0 ? ProcessTools::GetDepthLogVal(v, VertLogBase)
                                              : ProcessTools::GetLogVal(v, VertLogBase);
                if (ok == 0)
                    continue;
            }
            // Page y grows downward, so higher elevations get a smaller y. With ymax 20, DataYMin
            // 100, ScaleY 0.1, v 150 and rise 0.1, py is 20 - 5 - 0.1 = 14.9.
            py = r.ymax - (v - Frame.DataYMin) * Frame.ScaleY - rise;
        } else {
            // The centre lies half a symbol above the edge, so a symbol of size 4 has its centre
            // 0.2 above ymin.
            py = r.ymin - rise;
        }
        const double px = (d - Frame.DataXMin) * Frame.ScaleX + r.xmin;
        // Records beyond either end of the strip are skipped; a position exactly on an end is
        // kept.
        if (px < r.xmin || px > r.xmax)
            continue;

        auto symbol = std::make_unique<zr::model::D2PointFeature>();
        symbol->pageUnits = true;
        symbol->SetPoint(px, py);
        symbol->symbolCode = p.nPointType;
        symbol->size = static_cast<float>(p.dPointSize);
        symbol->fillColor = p.clrPoint;
        symbol->lineColor = p.clrPoint;
        AddPoint(std::move(symbol));

        // Stepped after the symbol is added, so on a cancel the last record keeps its symbol but
        // gets no label.
        if (!zr::model::StepGlobalProgress(i, rows))
            return false;

        if (!labels)
            continue;
        QString text = labelChannel->GetExportData(i, -1);
        if (text.isEmpty())
            continue;
        auto label = std::make_unique<zr::model::D2AnnoteFeature>();
        label->pageUnits = true;
        label->x = px;
        // py is the symbol's centre, so this is its top edge, where the bottom of the text is
        // anchored.
        label->y = py - rise;
        label->anchor = kLabelAnchorBottomMiddle;
        label->color = p.clrAnnote;
        label->size = p.dAnnoteSize;
        label->font.escapement = Escapement(p.dAnnoteAngle);
        label->offsetX = p.dAnnoteXOffset;
        label->offsetY = p.dAnnoteYOffset;
        label->SetText(std::move(text));
        // Measured last, once the text, size, font and offsets are in place.
        label->SetBoundRect(label->GetTextExtent(measureScale));
        AddAnnote(std::move(label));
    }
    zr::model::StepGlobalProgress(100, 100);
    return true;
}

void CSectionPointPosition::ScaleFrame(double sx, double sy, double cx, double cy, double nx, double ny)
{
    // The base call may change the whole frame, so the vertical scale is saved first and put back
    // after it.
    const double scaleY = Frame.ScaleY;
    CSecBaseGroup::ScaleFrame(sx, sy, cx, cy, nx, ny);
    Frame.ScaleY = scaleY;
    PointParam.dPointSize *= sy;
    PointParam.dAnnoteSize *= sy;
}

} // namespace zr::section
