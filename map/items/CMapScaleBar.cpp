#include "map/items/CMapScaleBar.h"

#include "map/items/SurroundItemParts.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapProgress.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBase.h"

#include "libs/geodesy/CUnitList.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"

#include <QColor>
#include <QPainter>
#include <QPoint>

#include <algorithm>
#include <cmath>

namespace zr::items {

namespace {

constexpr std::int32_t kScaleBarLight = 0xF0FBFF;
constexpr double kScaleBarHeight = 0.15;
constexpr double kScaleBarLabelRise = 0.39;
constexpr double kScaleBarTextSize = 2.8;
// The decimals the labels can show; more would only print noise.
constexpr int kScaleBarMaxDecimals = 15;

// The page window every style preview is drawn in (centimetres around the
// bar's reference point): the widest bar with its end labels and caption,
// so that all five come out at one scale.
constexpr double kPreviewLeft = -2.6;
constexpr double kPreviewRight = 2.6;
constexpr double kPreviewTop = -0.8;
constexpr double kPreviewBottom = 0.55;
constexpr double kPreviewAnchor = 10.0;

} // namespace

CMapScaleBar::CMapScaleBar()
{
    type = zr::model::kGroupTypeMapScaleBar;
    editable = true;
    movable = true;
    SetViewName(zr::model::kViewBaseMap);
    SetCoordKind(zr::model::kCoordPageUnits);
}

CMapScaleBar& CMapScaleBar::operator=(const CMapScaleBar& other)
{
    if (this == &other)
        return *this;
    Copy(&other);
    X = other.X;
    Y = other.Y;
    GroundDistance = other.GroundDistance;
    UnitText = other.UnitText;
    CoordSysText = other.CoordSysText;
    BarStyle = other.BarStyle;
    Decimals = other.Decimals;
    LabelUnit = other.LabelUnit;
    RefViewId = other.RefViewId;
    return *this;
}

void CMapScaleBar::Serialize(CArchive& ar)
{
    CBaseGroup::Serialize(ar);
    if (ar.IsStoring()) {
        ar << QStringLiteral("MapScale_1.2.0") << X << Y << UnitText << CoordSysText << RefViewId << BarStyle;
        return;
    }
    const int version = ar.ReadVersionTag(QStringLiteral("MapScale"), kArchiveVersion, Qt::CaseInsensitive);
    double x = 0.0, y = 0.0;
    QString unit, coordSys;
    // Fields an older record lacks keep the values of a new bar.
    std::int32_t viewId = -1;
    std::int32_t style = 0;
    ar >> x >> y >> unit >> coordSys;
    if (version >= kVersionViewId)
        ar >> viewId;
    if (version >= kVersionStyle)
        ar >> style;
    X = x;
    Y = y;
    UnitText = unit;
    CoordSysText = coordSys;
    RefViewId = viewId;
    BarStyle = style;
}

QString CMapScaleBar::SegmentLabel(int position) const
{
    const int decimals = std::clamp<int>(Decimals, 0, kScaleBarMaxDecimals);
    const double value = position * GroundDistance;
    switch (LabelUnit) {
    case kPlain:
        return QString::number(value, 'f', decimals);
    case kThousands:
        return QString::number(value / 1000.0, 'f', decimals) + QStringLiteral("Thousand");
    case kTenThousands:
        return QString::number(value / 10000.0, 'f', decimals) + QStringLiteral("Ten Thousand");
    default:
        return QString();
    }
}

bool CMapScaleBar::BuildScaleBar()
{
    BuildOn(GetOwner());
    return true;
}

void CMapScaleBar::ShowViewScale(double scale)
{
    // The view's scale is in metres; a bar in kilometres shows a thousandth.
    GroundDistance = scale / CUnitList().findRatioInProj(UnitText);
    BuildScaleBar();
}

QStringList CMapScaleBar::StyleNames()
{
    QStringList names;
    for (int i = 1; i <= kStyleCount; ++i)
        names.push_back((zr::IsEnglish() ? QStringLiteral("Style%1") : QStringLiteral("样式%1")).arg(i));
    return names;
}

QImage CMapScaleBar::StylePreview(int style, QSize size)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(Qt::white);
    if (style < 0 || style >= kStyleCount)
        return image;

    // A bar of one unit per centimetre, built as the page builds it. Its
    // reference point stays off the page's axes: ring vertices on them count
    // as unset and are not drawn.
    CMapScaleBar bar;
    bar.X = kPreviewAnchor;
    bar.Y = kPreviewAnchor;
    bar.BarStyle = style;
    bar.GroundDistance = 1.0;
    bar.Decimals = 0;
    bar.UnitText = QStringLiteral("m");
    bar.BuildScaleBar();
    bar.PrepareDrawCaches();

    // Stretched to the full width; the height follows and is centred.
    const double pxPerCm = image.width() / (kPreviewRight - kPreviewLeft);
    const double height = (kPreviewBottom - kPreviewTop) * pxPerCm;
    zr::model::MapDrawContext ctx;
    ctx.SetPixelsPerCm(pxPerCm, pxPerCm);
    ctx.SetZoom(1.0);
    const double left = kPreviewAnchor + kPreviewLeft;
    const double top = kPreviewAnchor + kPreviewTop;
    ctx.GetDeviceOrigin() = QPoint(static_cast<int>(std::lround(-left * pxPerCm)),
                                   static_cast<int>(std::lround((image.height() - height) / 2.0 - top * pxPerCm)));
    ctx.SetDeviceRect({0, 0, image.width(), image.height()});
    // Drawn apart from any page: progress goes to a feedback of its own.
    zr::model::MapRenderFeedback feedback;
    ctx.SetFeedback(&feedback);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    ctx.AttachDC(&painter);
    bar.DrawGdiPlus(&painter, &ctx, 255);
    ctx.AttachDC(nullptr);
    return image;
}

void CMapScaleBar::Build(zr::model::ZrBasemap& page)
{
    GroundDistance = page.GetScaleDenominator() / 100.0 / CUnitList().findRatioInProj(UnitText);
    if (X > kUnplacedLimit && Y > kUnplacedLimit) {
        const zr::model::D2DBox& r = *page.GetPageRect();
        const zr::model::ZrTemplate& t = *page.GetTemplate();
        X = (r.xmin + r.xmax) / 2.0;
        Y = r.ymax + t.DataExtend + t.in_Bottom / 2.0;
    }
    BuildOn(&page);
}

void CMapScaleBar::BuildOn(const zr::model::ZrBase* page)
{
    ClearFeatures();
    const double x = X;
    const double y = Y;
    const double labelY = y - kScaleBarLabelRise;
    const auto label = [&](const QString& text, double at) {
        surround::AddMeasuredText(*this, surround::PageText(text, at, labelY, kScaleBarTextSize, 8), page);
    };
    const auto stripe = [&](double h, std::int32_t fill) {
        surround::AddRing(*this, {{h, y}, {h + 1.0, y}, {h + 1.0, y - kScaleBarHeight}, {h, y - kScaleBarHeight}},
                          fill, 0.1);
    };
    const auto cell = [&](double h, double g, double width, std::int32_t fill, double border) {
        const double half = kScaleBarHeight / 2.0;
        surround::AddRing(*this, {{h, g}, {h + width, g}, {h + width, g - half}, {h, g - half}}, fill, border);
    };

    label(QStringLiteral("0"), x - 2.0);
    double centre = x - 2.0;
    switch (BarStyle) {
    case 0:
    case 1:
    case 2: {
        // Left to right; style 1 starts on grey.
        const int count = BarStyle == 0 ? 4 : (BarStyle == 1 ? 3 : 2);
        for (int i = 0; i < count; ++i) {
            const bool black = (BarStyle == 1) ? (i % 2 == 1) : (i % 2 == 0);
            const double h = x - 2.0 + i;
            stripe(h, black ? surround::kBlack : surround::kGrey);
            label(SegmentLabel(i + 1), h + 1.0);
        }
        centre = x - 2.0 + count / 2.0;
        break;
    }
    case 3: {
        // The first centimetre in fifths, two rows of alternating cells.
        const double upper = y - kScaleBarHeight / 2.0;
        for (int row = 0; row < 2; ++row) {
            for (int i = 0; i < 5; ++i) {
                const bool odd = i % 2 == 0; // cells 1, 3, 5
                const bool black = (row == 0) == odd;
                cell(x - 2.0 + 0.2 * i, row == 0 ? y : upper, 0.2, black ? surround::kBlack : kScaleBarLight, 0.1);
            }
        }
        label(SegmentLabel(1), x - 1.0);
        for (int segment = 0; segment < 2; ++segment) {
            const double h = x - 1.0 + segment;
            cell(h, y, 1.0, segment == 0 ? kScaleBarLight : surround::kBlack, 0.01);
            cell(h, upper, 1.0, segment == 0 ? surround::kBlack : kScaleBarLight, 0.01);
            label(SegmentLabel(segment + 2), h + 1.0);
        }
        centre = x - 0.5;
        break;
    }
    case 4:
        for (int i = 0; i < 2; ++i) {
            const double h = x - 2.0 + i;
            surround::AddLine(*this,
                              {{h, y - kScaleBarHeight}, {h, y}, {h + 1.0, y}, {h + 1.0, y - kScaleBarHeight}}, 0.1);
            label(SegmentLabel(i + 1), h + 1.0);
        }
        centre = x - 1.0;
        break;
    default:
        break;
    }

    surround::AddMeasuredText(
        *this, surround::PageText(QStringLiteral("Unit:%1").arg(UnitText), centre, y + 0.1, kScaleBarTextSize, 0), page);
    if (CoordSysText != QLatin1String("*Undefined") && CoordSysText != QLatin1String("unknow") && !CoordSysText.isEmpty())
        surround::AddMeasuredText(*this,
                                  surround::PageText(QStringLiteral("Coordinate System: %1").arg(CoordSysText), centre,
                                                     y + 0.4, kScaleBarTextSize, 0),
                                  page);
}

void CMapScaleBar::OffsetOwnGeometry(double dx, double dy)
{
    X += dx;
    Y += dy;
}

} // namespace zr::items
