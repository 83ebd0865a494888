#include "map/model/import/VectorFileImport.h"

#include "map/items/ItemsFeedback.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/Geometry.h"
#include "map/model/MapProgress.h"
#include "platform/gdal/ZrGdal.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cpl_error.h>
#include <gdal.h>
#include <gdal_priv.h>
#include <ogr_core.h>
#include <ogr_feature.h>
#include <ogr_featurestyle.h>
#include <ogr_geometry.h>
#include <ogrsf_frmts.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zr::mapimport {
namespace {

using model::CBaseGroup;
using model::D2AnnoteFeature;
using model::D2CurveFeature;
using model::D2PointFeature;
using model::D2PolygonFeature;
using model::D2Polyline;

constexpr std::int32_t kVectorFileWhite = 0xFFFFFF;
// Style units: centimetres, at a scale of 100 for point features and 1 for
// lines and areas.
constexpr double kVectorFilePointScale = 100.0;
constexpr double kVectorFileShapeScale = 1.0;
// The progress display counts features in a window that wraps.
constexpr qint64 kVectorFileProgressWrap = 100000;
constexpr qint64 kVectorFileProgressEvery = 1000;

// Text of the drawing is handed over byte for byte: DXF text comes through
// GDAL's ISO-8859-1 conversion (the one conversion that keeps every byte;
// an empty encoding makes GDAL drop every non-ASCII text), the other drivers
// give their bytes unchanged. The program then reads them as it reads every
// file: UTF-8 when valid, else GBK.
QString VectorFileDecode(const char* text, bool viaLatin1)
{
    if (!text || !*text)
        return {};
    if (!viaLatin1)
        return DecodeLocalText(QByteArray(text));
    const QString wide = QString::fromUtf8(text);
    QString out;
    out.reserve(wide.size());
    qsizetype i = 0;
    while (i < wide.size()) {
        const bool narrow = wide[i].unicode() <= 0xFF;
        qsizetype j = i;
        while (j < wide.size() && (wide[j].unicode() <= 0xFF) == narrow)
            ++j;
        // Characters above U+00FF come from the drawing's own \U+ escapes:
        // they are Unicode already.
        out += narrow ? DecodeLocalText(wide.mid(i, j - i).toLatin1()) : wide.mid(i, j - i);
        i = j;
    }
    return out;
}

std::int32_t VectorFileColor(const char* text)
{
    int red = 0, green = 0, blue = 0, transparency = 0;
    OGRStyleTool::GetRGBFromString(text, red, green, blue, transparency);
    return (red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16);
}

// Angle in degrees to tenths, truncated toward zero; what a damaged style
// gives (not a number, out of range) turns into no rotation.
std::int32_t VectorFileTenths(double degrees)
{
    const double tenths = std::trunc(degrees * 10.0);
    if (!std::isfinite(tenths) || tenths > 2147483647.0 || tenths < -2147483648.0)
        return 0;
    return static_cast<std::int32_t>(tenths);
}

struct VectorFileLabel {
    QString text;
    std::int32_t color = 0;
    std::int32_t escapement = 0;
    std::uint8_t italic = 0;
    QString face;
    bool bold = false;
    double size = 2.5;
};

// What a feature's style string says about it, read part by part in order.
struct VectorFileStyle {
    std::int32_t color = 0;
    bool widthGiven = false;
    double width = 0.0;
    std::int32_t fill = kVectorFileWhite;
    bool hasLabel = false;
    std::vector<VectorFileLabel> labels; // the label parts that carry a text
};

bool VectorFileGiven(GBool isNull) { return !isNull; }

void VectorFileReadPen(OGRStylePen& pen, VectorFileStyle& style)
{
    GBool isNull = TRUE;
    const char* color = pen.GetParamStr(OGRSTPenColor, isNull);
    if (VectorFileGiven(isNull))
        style.color = VectorFileColor(color);
    isNull = TRUE;
    const double width = pen.GetParamDbl(OGRSTPenWidth, isNull);
    if (VectorFileGiven(isNull) && std::isfinite(width)) {
        style.width = width;
        style.widthGiven = true;
    }
}

void VectorFileReadLabel(OGRStyleLabel& label, bool viaLatin1, VectorFileStyle& style)
{
    style.hasLabel = true;
    GBool isNull = TRUE;
    const char* text = label.GetParamStr(OGRSTLabelTextString, isNull);
    if (!VectorFileGiven(isNull) || !text || !*text)
        return;
    VectorFileLabel out;
    out.text = VectorFileDecode(text, viaLatin1);
    isNull = TRUE;
    const char* color = label.GetParamStr(OGRSTLabelFColor, isNull);
    out.color = VectorFileGiven(isNull) ? VectorFileColor(color) : style.color;
    isNull = TRUE;
    const double angle = label.GetParamDbl(OGRSTLabelAngle, isNull);
    if (VectorFileGiven(isNull))
        out.escapement = VectorFileTenths(angle);
    isNull = TRUE;
    const int italic = label.GetParamNum(OGRSTLabelItalic, isNull);
    if (VectorFileGiven(isNull))
        out.italic = static_cast<std::uint8_t>(italic & 0xFF);
    isNull = TRUE;
    const char* face = label.GetParamStr(OGRSTLabelFontName, isNull);
    if (VectorFileGiven(isNull) && face && *face)
        out.face = VectorFileDecode(face, viaLatin1);
    isNull = TRUE;
    label.GetParamNum(OGRSTLabelBold, isNull);
    out.bold = VectorFileGiven(isNull); // bold whatever its value
    isNull = TRUE;
    const double size = label.GetParamDbl(OGRSTLabelSize, isNull);
    if (VectorFileGiven(isNull) && std::isfinite(size))
        out.size = size;
    style.labels.push_back(std::move(out));
}

// Points read pens and labels; lines and areas pens and brushes.
VectorFileStyle VectorFileReadStyle(const char* styleString, bool points, bool viaLatin1)
{
    VectorFileStyle style;
    if (!styleString || !*styleString)
        return style; // most files carry no style: no style manager at all
    OGRStyleMgr manager(nullptr);
    if (!manager.InitStyleString(styleString))
        return style;
    const int count = manager.GetPartCount(nullptr);
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<OGRStyleTool> tool(manager.GetPart(i, nullptr));
        if (!tool)
            break;
        tool->SetUnit(OGRSTUCM, points ? kVectorFilePointScale : kVectorFileShapeScale);
        switch (tool->GetType()) {
        case OGRSTCPen:
            VectorFileReadPen(static_cast<OGRStylePen&>(*tool), style);
            break;
        case OGRSTCBrush:
            if (!points) {
                GBool isNull = TRUE;
                const char* fill = static_cast<OGRStyleBrush&>(*tool).GetParamStr(OGRSTBrushFColor, isNull);
                if (VectorFileGiven(isNull))
                    style.fill = VectorFileColor(fill);
            }
            break;
        case OGRSTCLabel:
            if (points)
                VectorFileReadLabel(static_cast<OGRStyleLabel&>(*tool), viaLatin1, style);
            break;
        default:
            break; // symbols and vectors are not drawn from
        }
    }
    return style;
}

// Turns one OGR feature's geometry into features of the layer.
class VectorFileMapper {
public:
    VectorFileMapper(CBaseGroup& layer, bool viaLatin1) : m_layer(layer), m_viaLatin1(viaLatin1) {}

    // False when the geometry gives nothing a map can hold. A point whose
    // labels have no text gives nothing on purpose and counts as mapped.
    bool Map(const OGRGeometry& geometry, const char* styleString)
    {
        OGRwkbGeometryType type = OGR_GT_Flatten(geometry.getGeometryType());
        const OGRGeometry* linear = &geometry;
        std::unique_ptr<OGRGeometry> owned;
        if (OGR_GT_IsNonLinear(type)) {
            owned.reset(geometry.getLinearGeometry());
            if (!owned)
                return false;
            linear = owned.get();
            type = OGR_GT_Flatten(linear->getGeometryType());
        }
        if (linear->IsEmpty())
            return false;
        switch (type) {
        case wkbPoint: {
            const OGRPoint* one = linear->toPoint();
            return MapPoints(&one, 1, styleString);
        }
        case wkbMultiPoint: {
            const OGRMultiPoint& multi = *linear->toMultiPoint();
            return MapPoints(multi.begin(), static_cast<std::size_t>(multi.getNumGeometries()), styleString);
        }
        case wkbLineString:
        case wkbMultiLineString:
            return MapLines(*linear, styleString);
        case wkbPolygon:
        case wkbMultiPolygon:
            return MapPolygons(*linear, styleString);
        default:
            return false; // collections and surfaces of other kinds
        }
    }

private:
    bool MapPoints(const OGRPoint* const* members, std::size_t count, const char* styleString)
    {
        const VectorFileStyle style = VectorFileReadStyle(styleString, true, m_viaLatin1);
        bool made = false;
        for (std::size_t i = 0; i < count; ++i) {
            const OGRPoint& p = *members[i];
            if (p.IsEmpty())
                continue;
            made = true;
            if (style.hasLabel) {
                for (const VectorFileLabel& label : style.labels)
                    AddLabel(p.getX(), p.getY(), label);
                continue;
            }
            auto point = std::make_unique<D2PointFeature>();
            point->x = p.getX();
            point->y = p.getY();
            point->lineColor = style.color;
            point->size = style.widthGiven ? static_cast<float>(style.width) : 1.0f;
            m_layer.AddPoint(std::move(point));
        }
        return made;
    }

    void AddLabel(double x, double y, const VectorFileLabel& label)
    {
        auto annote = std::make_unique<D2AnnoteFeature>();
        annote->x = x;
        annote->y = y;
        annote->color = label.color;
        annote->SetText(label.text);
        annote->font.escapement = label.escapement;
        annote->font.italic = label.italic;
        if (!label.face.isEmpty())
            annote->SetFaceName(label.face);
        if (label.bold)
            annote->font.weight = 700;
        annote->size = label.size;
        m_layer.AddAnnote(std::move(annote));
    }

    void AppendVertices(const OGRSimpleCurve& curve, D2Polyline& part)
    {
        const int count = curve.getNumPoints(); // already in memory: safe to size from
        if (count < 1)
            return;
        const std::size_t values = 2 * static_cast<std::size_t>(count);
        if (m_xy.size() < values)
            m_xy.resize(values);
        // Interleaved x, y: GDAL copies its point array in one block.
        curve.getPoints(m_xy.data(), 2 * sizeof(double), m_xy.data() + 1, 2 * sizeof(double));
        part.AppendVertices(m_xy.data(), count);
    }

    bool MapLines(const OGRGeometry& geometry, const char* styleString)
    {
        std::vector<const OGRLineString*>& members = m_lines;
        members.clear();
        if (OGR_GT_Flatten(geometry.getGeometryType()) == wkbLineString) {
            members.push_back(geometry.toLineString());
        } else {
            const OGRMultiLineString& multi = *geometry.toMultiLineString();
            members.reserve(static_cast<std::size_t>(multi.getNumGeometries()));
            for (const OGRLineString* member : multi)
                if (!member->IsEmpty())
                    members.push_back(member);
        }
        if (members.empty())
            return false;
        const VectorFileStyle style = VectorFileReadStyle(styleString, false, m_viaLatin1);
        auto curve = std::make_unique<D2CurveFeature>();
        curve->lineWidth = style.widthGiven ? style.width : 0.01;
        if (style.color < kVectorFileWhite)
            curve->color = style.color; // white lines would vanish on paper: black
        for (const OGRLineString* member : members) {
            auto part = std::make_unique<D2Polyline>();
            AppendVertices(*member, *part);
            curve->AddPart(std::move(part));
        }
        m_layer.AddCurve(std::move(curve));
        return true;
    }

    bool MapPolygons(const OGRGeometry& geometry, const char* styleString)
    {
        std::vector<const OGRLinearRing*>& rings = m_rings;
        rings.clear();
        const auto take = [&rings](const OGRPolygon& polygon) {
            const OGRLinearRing* ring = polygon.getExteriorRing();
            if (ring && !ring->IsEmpty())
                rings.push_back(ring);
        };
        if (OGR_GT_Flatten(geometry.getGeometryType()) == wkbPolygon) {
            take(*geometry.toPolygon());
        } else {
            // A member without an outer ring is passed over; the members
            // after it are still read.
            const OGRMultiPolygon& multi = *geometry.toMultiPolygon();
            rings.reserve(static_cast<std::size_t>(multi.getNumGeometries()));
            for (const OGRPolygon* member : multi)
                take(*member);
        }
        if (rings.empty())
            return false;
        const VectorFileStyle style = VectorFileReadStyle(styleString, false, m_viaLatin1);
        for (const OGRLinearRing* ring : rings) {
            auto polygon = std::make_unique<D2PolygonFeature>();
            polygon->fillColor = style.fill;
            polygon->lineWidth = style.widthGiven ? style.width : 0.01;
            if (style.color < kVectorFileWhite)
                polygon->lineColor = style.color;
            auto part = std::make_unique<D2Polyline>();
            AppendVertices(*ring, *part);
            polygon->AddPart(std::move(part));
            m_layer.AddPolygon(std::move(polygon));
        }
        return true;
    }

    CBaseGroup& m_layer;
    const bool m_viaLatin1;
    // Scratch reused from feature to feature.
    std::vector<double> m_xy;
    std::vector<const OGRLineString*> m_lines;
    std::vector<const OGRLinearRing*> m_rings;
};

struct VectorFileFeatureDeleter {
    void operator()(OGRFeature* feature) const { OGRFeature::DestroyFeature(feature); }
};
using VectorFileFeaturePtr = std::unique_ptr<OGRFeature, VectorFileFeatureDeleter>;

QString VectorFileTr(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

} // namespace

std::unique_ptr<model::CBaseGroup> ImportVectorFile(const QString& path)
{
    gdal::RegisterDrivers();
    // For this call only: names as the system gives them, and text of
    // shapefiles and drawings handed over unconverted (see VectorFileDecode).
    gdal::ThreadConfig config;
    config.Set("GDAL_FILENAME_IS_UTF8", "NO");
    config.Set("SHAPE_ENCODING", "");
    config.Set("DXF_ENCODING", "ISO-8859-1");
    gdal::QuietErrors quiet;

    const QByteArray name = QFile::encodeName(path);
    GDALDatasetUniquePtr source(GDALDataset::Open(name.constData(), 0));
    if (!source) {
        items::ShowMessage(QStringLiteral("Failed to open the file"), QStringLiteral("打开文件失败"));
        return nullptr;
    }
    const GDALDriver* driver = source->GetDriver();
    const bool viaLatin1 = driver && EQUAL(driver->GetDescription(), "DXF");

    std::optional<model::ScopedGlobalProgress> progress;
    progress.emplace(0);
    model::SetGlobalProgressTitle(VectorFileTr("Import %1 File...", "导入 %1 文件...").arg(path));
    model::StepGlobalProgress(0, kVectorFileProgressWrap);

    const int layers = source->GetLayerCount();
    if (layers > 1) {
        progress.reset();
        items::ShowMessage(QStringLiteral("The file has multiple layers and cannot be processed!"),
                           QStringLiteral("文件包含多个图层，无法处理！"));
        return nullptr;
    }
    OGRLayer* layer = layers == 1 ? source->GetLayer(0) : nullptr;
    if (!layer) {
        progress.reset();
        items::ShowMessage(QStringLiteral("The file has no layer and cannot be processed!"),
                           QStringLiteral("文件没有图层，无法处理！"));
        return nullptr;
    }

    auto result = std::make_unique<CBaseGroup>();
    VectorFileMapper mapper(*result, viaLatin1);
    qint64 counted = 0;
    qint64 unmapped = 0;
    bool damaged = false;
    QString why;
    CPLErrorReset(); // what the drivers said while probing the file is no damage
    layer->ResetReading();
    for (;;) {
        VectorFileFeaturePtr feature{layer->GetNextFeature()};
        // A record the driver cannot read ends its walk early: what came
        // before it would be taken for the whole file.
        if (CPLGetLastErrorType() >= CE_Failure) {
            damaged = true;
            why = gdal::QuietErrors::Last();
            break;
        }
        if (!feature)
            break;
        const OGRGeometry* geometry = feature->GetGeometryRef();
        if (!geometry)
            continue;
        if (counted % kVectorFileProgressEvery == 0
            && !model::StepGlobalProgress(counted % kVectorFileProgressWrap, kVectorFileProgressWrap))
            return nullptr;
        ++counted;
        if (!mapper.Map(*geometry, feature->GetStyleString()))
            ++unmapped;
        // A style or shape GDAL could not read left its defaults; that is no damage of the file.
        if (CPLGetLastErrorType() != CE_None)
            CPLErrorReset();
    }
    source.reset();

    if (damaged) {
        progress.reset();
        items::ShowMessage(QStringLiteral("%1 is damaged and was not imported: %2").arg(path, why),
                           QStringLiteral("文件 %1 已损坏，未导入：%2").arg(path, why));
        return nullptr;
    }
    if (counted == 0)
        return nullptr;
    model::StepGlobalProgress(100, 100);
    progress.reset();
    if (unmapped > 0)
        items::ShowMessage(
            QStringLiteral("%1 features of %2 are of a kind a map cannot hold (collections, empty shapes) and were left out.")
                .arg(unmapped)
                .arg(path),
            QStringLiteral("%2 中有 %1 个要素无法放到地图上（几何集合、空图形），已略去。").arg(unmapped).arg(path));
    return result;
}

} // namespace zr::mapimport
