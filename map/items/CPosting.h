#pragma once
// The values of one database column written as text at the X/Y positions of
// the points of the selected lines of a line database.
#include "map/model/CBaseGroup.h"

#include <QString>

#include <cstdint>

class ZrDataBase;

namespace zr::items {

// The settings the "Label Value" dialog hands the layer; defaults are the
// dialog's.
struct PostingParam {
    std::int32_t LabelChannel = -1;  // column posted; -1 nothing to post
    std::int32_t MaskChannel = -1;   // rows where this column is missing are skipped; -1 none
    double CharacterSize = 1.0;      // mm
    std::int32_t LabelColor = 0;
    QString Text;                    // kept for the record, unused
    std::int32_t DecimalPlaces = 2;  // 0..kMaxDecimals
    std::int32_t LabelDirection = 0; // 0 along each line, otherwise on the map's axes
    double DeflectionAngle = 0.0;    // degrees added to the text angle
    std::int32_t LabelLocation = 4;  // annotation anchor code
    double HorizontalOffset = 0.0;   // mm
    double VerticalOffset = 0.0;     // mm, upward
    std::int32_t DrawNull = 0;       // 1: missing values post "*"
    double BaseValue = 0.0;          // subtracted from every number

    bool operator==(const PostingParam&) const = default;
};

class CPosting : public zr::model::CBaseGroup {
public:
    // Written as "MapPosting_1.0.0".
    static constexpr int kArchiveVersion = 10000;
    // Decimal places beyond this are posted with this many.
    static constexpr int kMaxDecimals = 17;

    // Type code 7, data coordinates, the dialog's default settings.
    CPosting();
    ~CPosting() override;
    // The base part and the settings. Assigning a layer to itself does nothing.
    CPosting& operator=(const CPosting& other);

    void SetPostingParam(const PostingParam& param) { Param = param; }

    // Base record, then the layer's record (the settings less the mask
    // column and the decimal places, which a loaded layer keeps at their
    // defaults). Storing always writes 1.0.0. A wrong name, a newer version
    // or a damaged record throws CArchiveException and leaves the settings
    // as they were.
    void Serialize(CArchive& ar) override;

    // Rebuilds one annotation per posted point of the selected lines of `db`.
    // The layer changes only when the whole build succeeded: with no column
    // to post, a column the database does not have, no X or Y column
    // (message), or a cancel on the progress display it keeps everything it
    // held and the answer is false.
    bool BuildPosting(ZrDataBase& db);

    PostingParam Param;
};

// The text of one numeric value: value - base with `decimals` places, as
// "%.*f" prints it.
QString PostingValueText(double value, double base, int decimals);

} // namespace zr::items
