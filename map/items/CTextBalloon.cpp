#include "map/items/CTextBalloon.h"

#include "map/model/FeatureRenderSupport.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"

#include "platform/archive/CArchive.h"

#include <QSize>

#include <cmath>
#include <memory>

namespace zr::items {

using zr::model::D2DPoint;
using zr::model::D2Polyline;

namespace {

// 15 degrees: the angle of each barb of the arrow head off the leader.
constexpr double kBarbAngle = 0.2617993877991494;
// The em height, in pixels, the text is measured at for its fit.
constexpr double kMeasurePixels = 250.0;

std::unique_ptr<D2Polyline> BalloonLine(std::initializer_list<D2DPoint> points)
{
    auto line = std::make_unique<D2Polyline>();
    for (const D2DPoint& p : points)
        line->AddPoint(p.x, p.y);
    return line;
}

std::unique_ptr<zr::model::D2CurveFeature> BalloonCurve(std::initializer_list<D2DPoint> points, double width)
{
    auto curve = std::make_unique<zr::model::D2CurveFeature>();
    curve->lineWidth = width;
    curve->AddPart(BalloonLine(points));
    return curve;
}

// Width of the text in the face per unit of annotation size, measured with
// the font the annotations are drawn with: the size is the em height (the
// font's character height, not its taller cell), so a text of size f is
// ratio x f wide when drawn. 0 when it measures nothing.
double BalloonTextRatio(const QString& text, const QString& face)
{
    zr::model::D2AnnoteFeature probe;
    if (!face.isEmpty())
        probe.SetFaceName(face);
    zr::model::ZrLogFont font = probe.font;
    font.height = -static_cast<int>(kMeasurePixels);
    const QSize s = zr::model::render_detail::MeasureAnnoteText(zr::model::render_detail::AnnoteFont(font), text);
    const double ratio = s.width() / kMeasurePixels;
    return ratio > 0.0 && std::isfinite(ratio) ? ratio : 0.0;
}

} // namespace

double BalloonFitHeight(double w, double h, double ratio)
{
    const double aw = std::fabs(w);
    const double ah = std::fabs(h);
    if (!(aw > 0.0) || !(ah > 0.0) || !(ratio > 0.0) || !std::isfinite(aw) || !std::isfinite(ah) ||
        !std::isfinite(ratio))
        return 0.0;
    return aw > ah * ratio ? ah : aw / ratio;
}

CTextBalloon::CTextBalloon()
{
    type = zr::model::kGroupTypeTextBalloon;
    editable = true;
    SetCoordKind(zr::model::kCoordData);
    SetViewName(zr::model::kViewData);
}

CTextBalloon::~CTextBalloon() = default;

CTextBalloon& CTextBalloon::operator=(const CTextBalloon& other)
{
    if (this == &other)
        return *this;
    Copy(&other);
    m_param = other.m_param;
    return *this;
}

void CTextBalloon::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    const TextBalloonParam& p = m_param;
    if (ar.IsStoring()) {
        ar << QStringLiteral("TextBalloon_1.0.0");
        ar << p.Text << p.BoxX << p.BoxY << p.TargetX << p.TargetY << p.Width << p.Height << p.Font
           << p.Justification << p.ArrowSize << p.ArrowThickness << p.ArrowType;
        return;
    }
    ar.ReadVersionTag(QStringLiteral("TextBalloon"), kArchiveVersion, Qt::CaseInsensitive);
    TextBalloonParam in;
    ar >> in.Text >> in.BoxX >> in.BoxY >> in.TargetX >> in.TargetY >> in.Width >> in.Height >> in.Font >>
        in.Justification >> in.ArrowSize >> in.ArrowThickness >> in.ArrowType;
    m_param = std::move(in);
}

bool CTextBalloon::BuildTextBalloon(const zr::model::MapDrawContext& ctx)
{
    const TextBalloonParam& p = m_param;
    const double s = ctx.GetScaleX();
    const D2DPoint b(p.BoxX, p.BoxY);
    const D2DPoint t(p.TargetX, p.TargetY);
    const double w = p.Width;
    const double h = p.Height;
    const double k = p.ArrowThickness;
    ClearFeatures();

    const double len = s * p.ArrowSize / 10.0;
    const double theta = zr::model::GetLineAngle(t, b);
    const D2DPoint right(t.x + len * std::cos(theta - kBarbAngle), t.y + len * std::sin(theta - kBarbAngle));
    const D2DPoint left(t.x + len * std::cos(theta + kBarbAngle), t.y + len * std::sin(theta + kBarbAngle));
    // A head of no finite size (a damaged record) is left out.
    if (!std::isfinite(len)) {
    } else if (p.ArrowType == 0) {
        auto head = std::make_unique<zr::model::D2PolygonFeature>();
        head->lineWidth = k;
        head->fillColor = 0;
        head->AddPart(BalloonLine({left, t, right}));
        AddPolygon(std::move(head));
    } else if (p.ArrowType == 1) {
        AddCurve(BalloonCurve({left, t, right}, k));
    }
    AddCurve(BalloonCurve({t, b}, k));
    AddCurve(BalloonCurve({b, D2DPoint(b.x, b.y + h), D2DPoint(b.x + w, b.y + h), D2DPoint(b.x + w, b.y), b}, k));

    // A text that fits nowhere (no text, a box of no extent, a scale or
    // text that measures nothing) is left out rather than given no size.
    if (p.Text.isEmpty() || !(s > 0.0) || !std::isfinite(s))
        return true;
    const double fit = BalloonFitHeight(w, h, BalloonTextRatio(p.Text, p.Font));
    const double sizeMm = fit / s * 10.0;
    if (!(sizeMm > 0.0) || !std::isfinite(sizeMm))
        return true;
    auto a = std::make_unique<zr::model::D2AnnoteFeature>();
    a->SetText(p.Text);
    if (!p.Font.isEmpty())
        a->SetFaceName(p.Font);
    a->size = sizeMm > 0.15 ? sizeMm - 0.1 : sizeMm;
    const double aw = std::fabs(w);
    const double ah = std::fabs(h);
    const double leftX = w < 0.0 ? b.x + w : b.x;
    const double topY = h > 0.0 ? b.y + h : b.y;
    switch (p.Justification) {
    case 0: a->anchor = 6; a->x = leftX; a->y = topY - ah / 2.0; break;
    case 1: a->anchor = 8; a->x = leftX + aw / 2.0; a->y = topY - ah / 2.0; break;
    case 2: a->anchor = 2; a->x = leftX + aw; a->y = topY - ah / 2.0; break;
    default: a->anchor = 7; a->x = leftX; a->y = topY; break;
    }
    AddAnnote(std::move(a));
    return true;
}

void CTextBalloon::ConvertToPage(const zr::model::MapDrawContext& ctx)
{
    TextBalloonParam& p = m_param;
    const D2DPoint corner = ctx.MapToPage(D2DPoint(p.BoxX, p.BoxY));
    const D2DPoint far = ctx.MapToPage(D2DPoint(p.BoxX + p.Width, p.BoxY + p.Height));
    const D2DPoint target = ctx.MapToPage(D2DPoint(p.TargetX, p.TargetY));
    p.BoxX = corner.x;
    p.BoxY = corner.y;
    p.Width = far.x - corner.x;
    p.Height = far.y - corner.y;
    p.TargetX = target.x;
    p.TargetY = target.y;
}

void CTextBalloon::OffsetOwnGeometry(double dx, double dy)
{
    m_param.BoxX += dx;
    m_param.BoxY += dy;
    m_param.TargetX += dx;
    m_param.TargetY += dy;
}

void CTextBalloon::ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1)
{
    m_param.BoxX = (m_param.BoxX - x0) * sx + x1;
    m_param.BoxY = (m_param.BoxY - y0) * sy + y1;
    m_param.TargetX = (m_param.TargetX - x0) * sx + x1;
    m_param.TargetY = (m_param.TargetY - y0) * sy + y1;
    m_param.Width *= sx;
    m_param.Height *= sy;
}

} // namespace zr::items
