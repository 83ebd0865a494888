#pragma once
// Array profile curves: every element of one array (the channels sharing an
// array label) of each selected survey line drawn as a curve offset sideways
// from the line by its value. The layer holds the curves in map coordinates
// and keeps the colour of each element across builds and in the file.
#include "map/model/CBaseGroup.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class CArchive;
class ZrDataBase;

namespace zr::items {

// What the array profile dialog hands the layer before every build.
struct SoundingProfileParam {
    QString ArrayName;     // array label, compared ignoring case
    double Scale = 1.0;    // value units per map unit of offset
    double Base = 0.0;     // value drawn on the line itself
    std::int32_t Smooth = 0;
    double LineWidth = 0.05;
    std::int32_t LineType = -1;
    double DashUnit = 3.0;
    double GapDistance = 0.0; // map units; 0.00001 or less: curves never break

    bool operator==(const SoundingProfileParam&) const = default;
};

class CSoundingProfilePlot : public zr::model::CBaseGroup {
public:
    // Written as "SoundingProfilePlot_1.0.0".
    static constexpr int kArchiveVersion = 10000;
    // More colours than any array has elements; a record claiming more is damaged.
    static constexpr std::int32_t kMaxColors = 1 << 20;

    // Type code 25, data coordinates, editable, no colours.
    CSoundingProfilePlot();
    ~CSoundingProfilePlot() override;

    // The group part, the colours and the settings of `source`; copying onto
    // itself does nothing.
    void CopyPlot(const CSoundingProfilePlot& source);
    CSoundingProfilePlot& operator=(const CSoundingProfilePlot& other)
    {
        CopyPlot(other);
        return *this;
    }

    // Colour k (0x00BBGGRR) draws the k-th element of the array.
    void SetColors(const std::vector<std::int32_t>& colors) { Colors = colors; }
    void SetParameters(SoundingProfileParam param) { Param = std::move(param); }

    // Base record, then the layer's record. A wrong name, a newer version or
    // a damaged record throws CArchiveException and leaves the colours and
    // settings as they were.
    void Serialize(CArchive& ar) override;

    // Rebuilds the curves from the selected lines of `db`; elements beyond
    // the colour list get a random dark colour, appended to the list. The
    // layer changes only when the whole build succeeded: without X or Y
    // columns, with a scale that gives no finite offsets (a message each),
    // or on a cancel on the progress display it keeps its curves and colours
    // and the answer is false.
    bool CreateFromDatabase(ZrDataBase& db);

    SoundingProfileParam Param;
    std::vector<std::int32_t> Colors;
};

} // namespace zr::items
