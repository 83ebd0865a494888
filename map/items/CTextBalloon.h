#pragma once
// A callout on the map: a box with its text fitted inside and a leader line
// with an arrow head from the box to a point of the map, in map units.
#include "map/model/CBaseGroup.h"

#include <QString>

#include <cstdint>

namespace zr::model {
class MapDrawContext;
}

namespace zr::items {

// The settings the "Draw Text on Map" dialog hands the balloon, in record
// order (the names in brackets are the dialog's settings keys).
struct TextBalloonParam {
    QString Text;          // "TEXT"
    double BoxX = 0.0;     // "XArrowLocation": the box corner the leader leaves from
    double BoxY = 0.0;     // "YArrowLocation"
    double TargetX = 0.0;  // "XLocation": the point the arrow points at
    double TargetY = 0.0;  // "YLocation"
    double Width = 0.0;    // box extent from the corner, map units, signed
    double Height = 0.0;
    QString Font;          // face name; empty: the annotations' default face
    std::int32_t Justification = 0; // 0 left, 1 centre, 2 right
    double ArrowSize = 2.5;      // millimetres
    double ArrowThickness = 0.5; // line width of the leader, head and box
    std::int32_t ArrowType = 0;  // 0 filled head, 1 open head, other none
};

class CTextBalloon : public zr::model::CBaseGroup {
public:
    // Written as "TextBalloon_1.0.0", the only version there is.
    static constexpr int kArchiveVersion = 10000;

    // Type code 16, data coordinates, view "Data", editable, empty strings.
    CTextBalloon();
    ~CTextBalloon() override;
    // The base part (CBaseGroup::Copy) and the settings.
    CTextBalloon& operator=(const CTextBalloon& other);

    void SetBalloonParam(TextBalloonParam param) { m_param = std::move(param); }
    const TextBalloonParam& GetBalloonParam() const { return m_param; }

    // Base record, then the balloon's; a wrong name, a newer version or a
    // damaged record throws CArchiveException and leaves the settings as
    // they were.
    void Serialize(CArchive& ar) override;

    // Clears the features and draws the arrow head, the leader, the box and
    // the text fitted into the box, at the context's scale (map units per
    // page centimetre). A balloon without text, with a box of no width or
    // height, or whose text measures nothing gets no text. Always true.
    bool BuildTextBalloon(const zr::model::MapDrawContext& ctx);

    // Converts the corner, the target and the box extent from map to page
    // units (the page converter of its clones).
    void ConvertToPage(const zr::model::MapDrawContext& ctx);

    // It draws its features and nothing else.
    bool CanDrawInBands() const override { return true; }

protected:
    void OffsetOwnGeometry(double dx, double dy) override;
    void ScaleOwnGeometry(double sx, double sy, double x0, double y0, double x1, double y1) override;

private:
    TextBalloonParam m_param;
};

// The height (map units) of text of width-to-height ratio `ratio` fitted
// into a box of width w and height h: |h| when the box is wider than the
// text at that height, else |w| / ratio. 0 when nothing fits (no box, a
// ratio that is not positive, non-finite input).
double BalloonFitHeight(double w, double h, double ratio);

} // namespace zr::items
