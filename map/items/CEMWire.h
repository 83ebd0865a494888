#pragma once
// The layout of an electromagnetic survey on a plan map: the receiver lines
// of a line database with their names and heading, the stations as symbols,
// and the transmitters (rectangular loops, dipole frames at every station,
// or grounded line sources given by their vertices).
#include "map/model/CBaseGroup.h"

#include <QString>

#include <cstdint>
#include <vector>

class ZrDataBase;

namespace zr::items {

// A rectangular transmitter loop; positions and sizes in map units, the
// azimuth in degrees clockwise from north.
struct EMWire_Loop {
    QString name;
    double centerX = 0.0;
    double centerY = 0.0;
    double length = 0.0;
    double width = 0.0;
    double azimuth = 0.0;
    std::int32_t color = 0;

    bool operator==(const EMWire_Loop&) const = default;
};

// A grounded wire through its vertices (map units); xs and ys are equally long.
struct EMWire_Line {
    QString name;
    std::vector<double> xs;
    std::vector<double> ys;
    std::int32_t color = 0;

    bool operator==(const EMWire_Line&) const = default;
};

// The settings the EM wiring dialog hands the item (its settings keys are the
// field names). The display settings up to TransmitType are set by the
// dialog before the first build; the dipole ones start at the defaults shown.
struct EMWireParam {
    std::int32_t XChannel = -1;
    std::int32_t YChannel = -1;
    std::int32_t DrawLine = 0;       // 0 draw each line's path, 1 not
    std::int32_t LineColor = 0;
    double LineWidth = 0.15;
    std::int32_t LineIDPos = 0;      // 0 start and end, 1 top/right, 2 lower/left
    double LineIDFontSize = 2.0;     // mm, every label of the item
    double LineIDOffset = 0.0;       // mm, from the line ends
    std::int32_t PointSymbol = 0;    // 0 none, 1 short vertical line, 2 circle, 3 diamond
    double PointSize = 1.0;
    std::int32_t PointColor = 0;
    std::int32_t TransmitType = 0;   // 0 loops, 1 dipoles, 2 line sources
    QString DipoleName;              // label of every dipole without a label column
    std::int32_t DipoleID = -1;      // column whose text labels each dipole; -1 none
    double DipoleXOffset = 0.0;      // second frame's centre from the station
    double DipoleYOffset = 0.0;
    double DipoleLength = 0.0;       // along the azimuth
    double DipoleWidth = 0.0;        // across it
    double DipoleAzimuth = 0.0;      // degrees clockwise from north
    std::int32_t DipoleColorType = 0; // non-zero: a random colour per station
    std::int32_t DipoleColor = 0;

    bool operator==(const EMWireParam&) const = default;
};

// The compass suffix of a line of azimuth `azimuth` (degrees clockwise from
// north): " N", " NE", ... by sectors of 22.5 degrees.
QString EMWireCompassSuffix(double azimuth);

// The four corners, then the first again, of a rectangle of `length` along
// the azimuth (degrees clockwise from north) and `width` across it, centred
// on (cx, cy): x then y for each of the five points.
std::vector<double> EMWireRectangle(double cx, double cy, double length, double width, double azimuth);

class CEMWire : public zr::model::CBaseGroup {
public:
    // Written as "EMWire_1.0.0".
    static constexpr int kArchiveVersion = 10000;

    // Type code 41, data coordinates, both transmitter lists empty.
    CEMWire();
    ~CEMWire() override;
    // CopyWire; assigning an item to itself does nothing.
    CEMWire& operator=(const CEMWire& other);

    // Base record, then only the tag: a loaded item shows its stored features
    // and keeps its settings. A wrong name or a newer version throws
    // CArchiveException (badSchema).
    void Serialize(CArchive& ar) override;

    // Copy of the base part of `other`, then every setting and both lists.
    virtual void CopyWire(const CEMWire& other);

    // Empties the item and builds the receiver lines (paths, stations and
    // labels) of the selected lines of `db`, then the transmitters of
    // TransmitType. False when the user cancels on the progress display
    // during the receiver lines; the item then keeps what was built so far.
    bool BuildEMWire(ZrDataBase& db);

    EMWireParam Param;
    std::vector<EMWire_Loop> Loops;
    std::vector<EMWire_Line> LineSources;
};

} // namespace zr::items
