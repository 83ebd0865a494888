#pragma once
// The settings of a point-location strip: which line of which database
// supplies the points, which channels hold their position, relief and
// label, and how symbols and labels look. Every section layer that can carry
// point locations holds one, their dialogs edit and remember it, and the
// point-location layer is built from it. A plain record with value semantics.
#include <QString>

#include <cstdint>

class CArchive;
class CXMLSetting;
class CXMLElement;

namespace zr::section {

// The null value of the line database: a missing sample or an unset constant.
inline constexpr double kPointNullValue = 4294967295.0;

struct PointPositionParam {
    // Full path of the database whose line supplies the points.
    QString strDBPath;
    // Line index in that database; -1 none.
    std::int32_t nLine = -1;
    // Channel indexes within the line; -1 none.
    std::int32_t nXIndex = -1;
    // -1: every point takes the fixed dYValue as its Y.
    std::int32_t nYIndex = -1;
    double dYValue = kPointNullValue;
    // Relief (elevation) channel; -1: the symbols stand on the strip's top edge.
    std::int32_t nSurferIndex = -1;
    // -1 .. -15 the built-in shapes ("Circle" .. "Long Line"); 0 and above
    // the point feature's special symbols.
    std::int32_t nPointType = 0;
    // COLORREF (0x00BBGGRR) filling and outlining the symbols.
    std::int32_t clrPoint = 0x0000FF;
    // Millimetres.
    double dPointSize = 2.0;
    // 1: a label beside each point.
    std::int32_t bShowAnnote = 0;
    std::int32_t nAnnoteChannel = -1;
    std::int32_t clrAnnote = 0x141414;
    // Millimetres.
    double dAnnoteSize = 2.5;
    // Degrees; 90 is vertical text.
    double dAnnoteAngle = 90.0;
    double dAnnoteXOffset = 0.0;
    double dAnnoteYOffset = 0.0;

    bool operator==(const PointPositionParam&) const = default;

    // The fields the layers store, in this order: path; line, X channel,
    // Y channel (ints); constant Y (double); symbol code, symbol colour
    // (ints); symbol size (double); label flag, label channel, label colour
    // (ints); label size, angle, offset X, offset Y (doubles). The relief
    // channel is not among them (the point-location layer stores it apart).
    // Reading changes the record only once all of it was read; a truncated
    // record throws CArchiveException.
    void WriteStored(CArchive& ar) const;
    void ReadStored(CArchive& ar);
};

// The dialogs remember the record in the database's settings under keys
// named by a prefix ("SectionGriding:") and the suffixes "PtDBPath",
// "PtLine", "PtXIndex", "PtYIndex", "PtYValue", "PtSurferIndex",
// "PtPointType", "PtclrPoint", "PtPointSize", "PtShowAnnote",
// "PtAnnoteChannel", "PtclrAnnote", "PtAnnoteSize", "PtAnnoteAngle",
// "PtAnnoteXOffset", "PtAnnoteYOffset", in that order. withRelief false
// leaves out "PtSurferIndex" (the curve map does not remember it).
// Integers are written "%d", doubles "%lf", the path as it stands.
void WritePointSettings(CXMLSetting& settings, const CXMLElement& element, const QString& prefix,
                        const PointPositionParam& param, bool withRelief = true);
// An empty or missing value leaves its field as it is; integers are read as
// leading integers, doubles as leading numbers, the path unchanged.
void ReadPointSettings(const CXMLSetting& settings, const CXMLElement& element, const QString& prefix,
                       PointPositionParam& param, bool withRelief = true);

} // namespace zr::section
