#pragma once
// The graphic scale of plan and section pages: a bar of 1 cm segments
// (striped, divided or bracketed) with the ground distance at each segment
// end, a line naming the unit and, when the map has one, a line naming its
// coordinate system.
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrSecBasemap.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace zr::items {

class CMapScaleBar : public zr::model::CBaseGroup,
                     public zr::model::ZrSurroundItem,
                     public zr::model::ZrViewScaleLayer {
public:
    // Written as "MapScale_1.2.0"; the view id from 1.1.0, the style from 1.2.0.
    static constexpr int kArchiveVersion = 10200;
    static constexpr int kVersionViewId = 10100;
    static constexpr int kVersionStyle = 10200;
    // A bar whose x and y are both above this is not placed yet.
    static constexpr double kUnplacedLimit = 999999.0;
    static constexpr double kUnplaced = 999999.9;
    // Styles 0 .. kStyleCount - 1 draw a bar.
    static constexpr int kStyleCount = 5;
    // Label units.
    enum LabelUnitMode : std::int32_t { kPlain = 0, kThousands = 1, kTenThousands = 2 };

    // Type 6, page units, view "Base Map", editable and movable, not placed,
    // unit "(metre)", no coordinate system, style 0, one decimal, plain
    // labels, no view.
    CMapScaleBar();
    // The base part (CBaseGroup::Copy), then every field below.
    CMapScaleBar& operator=(const CMapScaleBar& other);

    // The bar starts at X - 2 and its bottom edge lies on Y.
    double X = kUnplaced;
    double Y = kUnplaced;
    // Ground length of one centimetre of bar, in the unit of UnitText. Not
    // stored: Build takes it from the page; callers of BuildScaleBar set it.
    double GroundDistance = 0.0;
    QString UnitText = QStringLiteral("(metre)");
    QString CoordSysText = QStringLiteral("*Undefined");
    // 0..4 draw a bar; any other value only the "0" and the caption lines.
    std::int32_t BarStyle = 0;
    // Decimals of the labels; not stored.
    std::int32_t Decimals = 1;
    // LabelUnitMode; not stored.
    std::int32_t LabelUnit = kPlain;
    // On section maps the id of the view whose scale the bar shows; -1 none.
    std::int32_t RefViewId = -1;

    QString GetUnitText() const { return UnitText; }
    void SetCoordinateSystemName(const QString& name) override { CoordSysText = name; }

    // On section pages: the view whose scale the bar shows, and that view's
    // scale (metres per page centimetre) after a resize or a paste: the
    // ground distance becomes it in the bar's unit, and the bar is built.
    int GetScaleViewId() const override { return RefViewId; }
    void ShowViewScale(double scale) override;

    // The styles as the dialogs list them ("Style1" ...), in the user's
    // language.
    static QStringList StyleNames();
    // A picture of a bar of `style` (0 .. kStyleCount - 1) drawn by the bar
    // itself, stretched to the image's width and centred vertically on
    // white; `size` in device pixels. An unknown style gives a white image.
    static QImage StylePreview(int style, QSize size);

    // Base record, then "MapScale_1.2.0": x, y, unit text, coordinate-system
    // text, from 1.1.0 the view id, from 1.2.0 the style (older records keep
    // -1 and 0). Loading accepts the name in any case and refuses a newer
    // version (bad schema); the bar's own fields change only once the whole
    // record was read.
    void Serialize(CArchive& ar) override;

    // Makes the features anew from the fields; texts are measured at the
    // owner page's scale. Always true.
    bool BuildScaleBar();
    // The page's build: the ground distance becomes the page's scale
    // denominator / 100 / the metres of the unit text, and a bar not placed
    // yet is centred under the page rectangle, in the middle of the bottom
    // inner margin (and keeps that place).
    void Build(zr::model::ZrBasemap& page) override;

protected:
    // The reference point moves with the features; scaling leaves it.
    void OffsetOwnGeometry(double dx, double dy) override;

private:
    void BuildOn(const zr::model::ZrBase* page);
    QString SegmentLabel(int position) const;
};

} // namespace zr::items
