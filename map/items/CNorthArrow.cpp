#include "map/items/CNorthArrow.h"

#include "map/items/SurroundItemParts.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBase.h"

#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"

#include <QString>

#include <cmath>
#include <numbers>

namespace zr::items {

using zr::model::D2DPoint;

namespace {

constexpr double kArrowDegree = std::numbers::pi / 180.0;

// A point `length` from o in the sheet direction `radians` (counter-clockwise
// from the page's x axis as the sheet is seen; page y grows downward).
D2DPoint ArrowAlong(const D2DPoint& o, double length, double radians)
{
    return {o.x + length * std::cos(radians), o.y - length * std::sin(radians)};
}

D2DPoint ArrowStep(const D2DPoint& o, double length, const D2DPoint& unit)
{
    return {o.x + length * unit.x, o.y + length * unit.y};
}

} // namespace

CNorthArrow::CNorthArrow()
{
    type = zr::model::kGroupTypeNorthArrow;
    editable = true;
    movable = true;
    SetViewName(zr::model::kViewBaseMap);
    SetCoordKind(zr::model::kCoordPageUnits);
}

CNorthArrow& CNorthArrow::operator=(const CNorthArrow& other)
{
    if (this == &other)
        return *this;
    Copy(&other);
    X = other.X;
    Y = other.Y;
    SizeFactor = other.SizeFactor;
    SecondFactor = other.SecondFactor;
    Angle = other.Angle;
    ArrowStyle = other.ArrowStyle;
    return *this;
}

void CNorthArrow::SetAngle(double degrees)
{
    Angle = static_cast<float>(degrees / 180.0 * std::numbers::pi);
}

bool CNorthArrow::AngleForAzimuth(const QString& azimuth, double& degrees)
{
    const double a = zr::Atof(azimuth);
    if (!std::isfinite(a))
        return false;
    degrees = AngleFromAzimuth(a);
    return true;
}

double CNorthArrow::AngleFromAzimuth(double azimuth)
{
    // Whole turns change nothing of the direction; taking them off keeps a
    // huge azimuth from overflowing the arrow's single-precision angle.
    if (std::fabs(azimuth) > 360.0)
        azimuth = std::fmod(azimuth, 360.0);
    return 360.0 - azimuth;
}

double CNorthArrow::Azimuth() const
{
    const double degrees = static_cast<double>(Angle) / kArrowDegree;
    if (!std::isfinite(degrees))
        return 0.0;
    double azimuth = std::fmod(360.0 - degrees, 360.0);
    if (azimuth < 0.0)
        azimuth += 360.0;
    // The single-precision angle gives back 30 as 29.99999...; an azimuth a
    // hair below a whole turn is the top of the sheet.
    const double rounded = std::round(azimuth * 1e4) / 1e4;
    return rounded >= 360.0 ? 0.0 : rounded;
}

QStringList CNorthArrow::StyleNames()
{
    if (zr::IsEnglish())
        return {QStringLiteral("Arrow"), QStringLiteral("Diamond"), QStringLiteral("Arrow Circle")};
    return {QStringLiteral("箭头"), QStringLiteral("菱形"), QStringLiteral("圆形箭头")};
}

void CNorthArrow::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << QStringLiteral("MapNorthArrow_1.0.0") << X << Y << SizeFactor << SecondFactor << Angle << ArrowStyle;
        return;
    }
    ar.ReadVersionTag(QStringLiteral("MapNorthArrow"), kArchiveVersion, Qt::CaseInsensitive);
    double x = 0.0, y = 0.0;
    float size = 0.0f, second = 0.0f, angle = 0.0f;
    std::int32_t style = 0;
    ar >> x >> y >> size >> second >> angle >> style;
    X = x;
    Y = y;
    SizeFactor = size;
    SecondFactor = second;
    Angle = angle;
    ArrowStyle = style;
}

bool CNorthArrow::BuildNorthArrow()
{
    return BuildPlanOn(GetOwner());
}

void CNorthArrow::Build(zr::model::ZrBasemap& page)
{
    BuildPlanOn(&page);
}

bool CNorthArrow::BuildPlanOn(zr::model::ZrBase* page)
{
    if (X > kUnplacedLimit && Y > kUnplacedLimit) {
        if (!page)
            return false;
        const zr::model::D2DBox& r = *page->GetPageRect();
        const zr::model::ZrTemplate& t = *page->GetTemplate();
        if (t.in_Right > 2.5 || (t.in_Bottom <= 2.5 && t.in_Bottom <= t.in_Right)) {
            X = r.xmax + t.DataExtend + t.in_Right - t.in_Right / 2.0;
            Y = r.ymin - t.DataExtend - t.in_Top + 5.0;
        } else {
            X = r.xmin - t.DataExtend - t.in_Left + 5.0;
            Y = r.ymax + t.DataExtend + t.in_Bottom - t.in_Bottom / 2.0;
        }
    }
    BuildShapes(1.0, page);
    return true;
}

bool CNorthArrow::BuildSectionNorthArrow()
{
    BuildShapes(SizeFactor, GetOwner());
    return true;
}

void CNorthArrow::BuildShapes(double k, zr::model::ZrBase* page)
{
    ClearFeatures();
    const D2DPoint o(X, Y);
    const double theta = Angle;
    // The sines and cosines of the stored angle alone in its own (single)
    // precision; those of the angle plus a fixed turn in double.
    const float sinT = std::sin(Angle);
    const float cosT = std::cos(Angle);
    const D2DPoint u(-static_cast<double>(sinT), -static_cast<double>(cosT)); // up the arrow
    const D2DPoint r(static_cast<double>(cosT), -static_cast<double>(sinT));  // its right side
    const D2DPoint tip = ArrowStep(o, k, u);
    switch (ArrowStyle) {
    case kArrow:
        surround::AddRing(*this, {ArrowAlong(o, k, theta + 240.0 * kArrowDegree), o, tip}, surround::kBlack);
        surround::AddRing(*this, {ArrowAlong(o, k, theta + 300.0 * kArrowDegree), o, tip}, surround::kGrey);
        break;
    case kDiamond: {
        const D2DPoint tail = ArrowStep(o, -k, u);
        const D2DPoint left = ArrowStep(o, -0.25 * k, r);
        const D2DPoint right = ArrowStep(o, 0.25 * k, r);
        surround::AddRing(*this, {o, tip, left}, surround::kBlack);
        surround::AddRing(*this, {o, tip, right}, surround::kGrey);
        surround::AddRing(*this, {o, tail, left}, surround::kGrey);
        surround::AddRing(*this, {o, tail, right}, surround::kBlack);
        break;
    }
    case kArrowCircle: {
        auto circle = std::make_unique<zr::model::D2PointFeature>();
        circle->pageUnits = true;
        circle->SetPoint(o.x, o.y);
        circle->symbolCode = -1;
        circle->size = static_cast<float>(10.0 * k);
        circle->fillColor = 0x1000000; // not filled
        circle->lineWidthRatio = 0.01f;
        AddPoint(std::move(circle), page);
        surround::AddRing(*this,
                          {ArrowAlong(o, 0.8 * k, theta + 250.0 * kArrowDegree),
                           ArrowAlong(o, 0.5 * k, theta + 270.0 * kArrowDegree),
                           ArrowAlong(o, 0.8 * k, theta + 290.0 * kArrowDegree), tip},
                          surround::kBlack);
        break;
    }
    default:
        break;
    }
    auto label = surround::PageText(QStringLiteral("North"), o.x + 1.5 * k * u.x, o.y + 1.5 * k * u.y, 4.0 * k, 8);
    // Tenths of a degree, the nearest one: a float angle just below a whole
    // degree is not turned a whole degree less. An angle read from a file
    // that is not finite leaves the word upright.
    const double tenths = std::fmod(theta / kArrowDegree * 10.0, 3600.0);
    label->font.escapement = std::isfinite(tenths) ? static_cast<std::int32_t>(std::lround(tenths)) : 0;
    surround::AddMeasuredText(*this, std::move(label), page);
}

void CNorthArrow::OffsetOwnGeometry(double dx, double dy)
{
    X += dx;
    Y += dy;
}

void CNorthArrow::ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1)
{
    X = (X - x0) * sx + x1;
    Y = (Y - y0) * sy + y1;
}

} // namespace zr::items
