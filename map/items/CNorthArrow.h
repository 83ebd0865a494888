#pragma once
// The north arrow of plan and section maps: two to four filled triangles
// (or a circle with a dart) and the word "North", turned by the map's
// declination.
#include "map/model/CBaseGroup.h"
#include "map/model/ZrBasemap.h"

#include <QString>
#include <QStringList>

#include <cstdint>

namespace zr::items {

class CNorthArrow : public zr::model::CBaseGroup, public zr::model::ZrSurroundItem {
public:
    // Written as "MapNorthArrow_1.0.0".
    static constexpr int kArchiveVersion = 10000;
    // An arrow whose x and y are both above this is not placed yet.
    static constexpr double kUnplacedLimit = 99999.0;
    static constexpr double kUnplaced = 99999.9;
    // Styles the dialogs offer; any other draws only the word.
    enum Style : std::int32_t { kArrow = 0, kDiamond = 1, kArrowCircle = 2 };

    // Type 21, page units, view "Base Map", editable and movable, not placed,
    // size and second factor 1, angle 0, style 0.
    CNorthArrow();
    // The base part (CBaseGroup::Copy), then the six fields.
    CNorthArrow& operator=(const CNorthArrow& other);

    // The centre of the arrow (page units).
    double X = kUnplaced;
    double Y = kUnplaced;
    // Every length of the section arrow is multiplied by it.
    float SizeFactor = 1.0f;
    // Kept and stored; no builder reads it.
    float SecondFactor = 1.0f;
    // Radians, counter-clockwise on the sheet; 0 points straight up.
    float Angle = 0.0f;
    std::int32_t ArrowStyle = kArrow;

    void SetStyle(int style) { ArrowStyle = style; }
    void SetPosition(double x, double y)
    {
        X = x;
        Y = y;
    }
    void SetSize(double factor) { SizeFactor = static_cast<float>(factor); }
    // Callers pass 360 minus the declination, so a positive declination
    // turns the arrow clockwise.
    void SetAngle(double degrees);
    // The angle in degrees for an azimuth the user typed (degrees clockwise
    // from the top of the sheet): 360 minus the azimuth, an empty text
    // counting 0 and a text that is no number its leading number. False for
    // an azimuth that is not a finite number.
    static bool AngleForAzimuth(const QString& azimuth, double& degrees);
    // The same for a finite azimuth in degrees.
    static double AngleFromAzimuth(double azimuth);
    // The azimuth the arrow shows, the other way round: 360 minus its angle
    // in degrees, within [0, 360); 0 for an angle read from a file that is
    // not finite.
    double Azimuth() const;
    // The styles as the dialogs list them, in the user's language.
    static QStringList StyleNames();

    // Base record, then "MapNorthArrow_1.0.0": x, y (double), size factor,
    // second factor, angle (float), style. Loading accepts the name in any
    // case and refuses a newer version (bad schema); the arrow's own fields
    // change only once the whole record was read.
    void Serialize(CArchive& ar) override;

    // The plan arrow, unit size: an arrow not placed yet first goes into
    // the right inner margin of the owner page (or the bottom one when
    // that is wider and the right one is 2.5 cm or less) and keeps that
    // place. False, with the features untouched, when an unplaced arrow
    // has no owner page.
    bool BuildNorthArrow();
    // The section arrow at its position, every length times SizeFactor.
    bool BuildSectionNorthArrow();
    void Build(zr::model::ZrBasemap& page) override;

protected:
    // The centre moves and scales with the features.
    void OffsetOwnGeometry(double dx, double dy) override;
    void ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1) override;

private:
    bool BuildPlanOn(zr::model::ZrBase* page);
    void BuildShapes(double k, zr::model::ZrBase* page);
};

} // namespace zr::items
