#pragma once
// The two halves of building the sounding charts (the single-sounding chart
// CSectionPoint and the comparison chart CSectionPointContrast) from a line
// database.
//
// The worker half (CollectSectionPoints) reads one line, touching no page:
// the values of each chosen sounding in axis units (magnitudes when asked,
// logarithms on a logarithmic axis), the ranges, and the slot labels. One
// sounding reads one value per channel; several read each channel they need
// once, whole, with the engine's bulk read. It may run on a worker thread
// while the user interface stays live, and can be cancelled.
//
// The page halves (CSectionPoint::PlaceSectionPoint,
// CSectionPointContrast::PlaceSectionPointContrast) turn the result into
// the layer's frame, title, curves, symbols and axes on the user-interface
// thread inside the run's edit scope.
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

class ZrDataBase;

namespace zr::model {
class CBaseGroup;
}

namespace zr::section {

class CSectionPoint;
class CSectionPointContrast;

// What the worker half reads of a layer: a copy made on the user-interface
// thread (FromLayer), so the layer may not be touched while the worker runs.
struct SectionPointRequest {
    int Line = -1;
    std::vector<int> Points;    // records, one curve each
    std::vector<int> XChannels; // horizontal array elements
    std::vector<int> YChannels; // element k pairs with XChannels[k]
    int XLog = 0;
    double XLogBase = 10.0;
    int XAbs = 0;               // non-zero: a value's magnitude (before its logarithm)
    int YLog = 0;
    double YLogBase = 10.0;
    int YAbs = 0;
    // Slot labels: none when false; else the label channel's text at each
    // record, or the record itself when the channel is negative.
    bool SlotLabels = false;
    int LabelChannel = -1;

    static SectionPointRequest FromLayer(const CSectionPoint& layer);
    static SectionPointRequest FromLayer(const CSectionPointContrast& layer);
};

// What the worker half gives the page half.
struct SectionPointData {
    // The soundings, one curve each.
    int PointCount = 0;
    // Channels per sounding on each axis (the lengths of the channel lists).
    int XCount = 0;
    int YCount = 0;
    // Sounding-major: X[k * XCount + j] is horizontal element j of sounding
    // k in axis units, Y likewise; 4294967295.0 where the value is missing,
    // has no logarithm, or its channel or record is not in the line.
    std::vector<double> X;
    std::vector<double> Y;
    // Over every usable value of each axis (all channels of the axis, paired
    // or not); 0 to 1, with the Has flag false, when there is none.
    double XMin = 0.0;
    double XMax = 1.0;
    double YMin = 0.0;
    double YMax = 1.0;
    bool HasX = false;
    bool HasY = false;
    // One per sounding when slot labels were asked for, else empty.
    std::vector<QString> Labels;
    // The line's full name: the title when the layer has none.
    QString LineFullName;

};

enum class SectionPointStatus {
    Ok,
    NoDatabase,
    NoLine,
    NoPoints,
    TooManyValues, // more soundings x channels than kMaxSectionPointValues
    NotOnPage,     // the layer is not on a section page
    Cancelled,
};

// Soundings x channels of one chart at most: a whole airborne line of
// 20,000 soundings x 100 elements on both axes, with room. Both lists come
// from stored layers, so their product is checked before anything is
// allocated.
inline constexpr std::size_t kMaxSectionPointValues = std::size_t(1) << 23;

// Progress of the worker half: (done, all); false cancels.
using SectionPointProgress = std::function<bool(int done, int all)>;

// Reads the line and fills data.
SectionPointStatus CollectSectionPoints(ZrDataBase* db, const SectionPointRequest& request, SectionPointData& data,
                                        const SectionPointProgress& progress = {});

// The worker half on the calling thread for `layer`, under the program's
// progress display titled `progressTitle`; NotOnPage, with nothing read,
// when the layer is not on a section page.
SectionPointStatus CollectSectionPointsOnPage(const zr::model::CBaseGroup& layer, ZrDataBase& db,
                                              const SectionPointRequest& request, const QString& progressTitle,
                                              SectionPointData& data);

// A status in words for the user, naming the line (English or Chinese by the
// current language); empty for Ok.
QString SectionPointStatusText(SectionPointStatus status, const QString& lineName);

// A channel's text as a slot label: trailing "0" and then "." removed from
// a text with a decimal point ("150.500" gives "150.5", "150" stays "150").
QString SectionSlotLabel(const QString& text);

} // namespace zr::section
