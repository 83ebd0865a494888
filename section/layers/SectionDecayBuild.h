#pragma once
// The two halves of building a decay-curve chart from a line database.
//
// The worker half (CollectSectionDecay) reads one line, touching no page:
// each time and decay channel with the engine's bulk read, once, and the
// label of each chosen sounding; it gives each sounding's pairs in axis
// units (logarithms on a logarithmic axis), the ranges and the titles. It
// may run on a worker thread while the user interface stays live, and can
// be cancelled.
//
// The page half (CSectionDecayCurve::PlaceSectionDecay) turns the result into
// the layer's frame, title, curves, symbols and companion layers, on the
// user-interface thread inside the run's edit scope.
//
// CSectionDecayCurve::CreateFromDatabase runs both in a row on the calling
// thread.
#include <QString>

#include <cstddef>
#include <functional>
#include <vector>

class ZrDataBase;

namespace zr::section {

class CSectionDecayCurve;

// What the worker half reads of the layer: a copy made on the user-interface
// thread (SectionDecayRequest::FromLayer), so the layer may not be touched
// while the worker runs.
struct SectionDecayRequest {
    int Line = -1;
    int LabelChannel = -1;     // -1: "Point<record>"
    std::vector<int> Points;   // record indices, one curve each
    std::vector<int> TimeChannels;
    std::vector<int> DecayChannels;  // element k pairs with TimeChannels[k]
    int XLog = 0;
    double XLogBase = 10.0;
    int YLog = 0;
    double YLogBase = 10.0;

    static SectionDecayRequest FromLayer(const CSectionDecayCurve& layer);
};

// What the worker half gives the page half.
struct SectionDecayData {
    // Pairs per sounding (the length of the channel lists).
    int PairCount = 0;
    // Sounding-major: Times[k * PairCount + j] is pair j of sounding k in
    // horizontal axis units, Decays likewise vertical; 4294967295.0 where the
    // value is missing, has no logarithm, or its channel is not in the line.
    std::vector<double> Times;
    std::vector<double> Decays;
    // Over every usable value of each axis (a value counts for its own axis
    // even when its partner is missing); 0 to 1 when there is none.
    double XMin = 0.0;
    double XMax = 1.0;
    double YMin = 0.0;
    double YMax = 1.0;
    // One per sounding: the label channel's text of its record, or
    // "Point<record>".
    std::vector<QString> Labels;
    // The line's full name (the title when the layer has none) and the array
    // labels of the last time and decay channels the line has.
    QString LineFullName;
    QString TimeLabel;
    QString DecayLabel;
};

enum class SectionDecayStatus {
    Ok,
    NoDatabase,
    NoLine,
    CountsDiffer,   // the time and decay lists differ in length
    NoChannels,     // no time channels
    NoPoints,
    TooManyValues,  // more points x pairs than kMaxDecayValues
    NotOnPage,      // the layer is not on a section page
    Cancelled,
};

// Points x pairs of one chart at most: five times a whole airborne line of
// 20,000 soundings x 40 gates. Both lists come from stored layers, so their
// product is checked before anything is allocated: a small file could
// otherwise ask for gigabytes of vertices.
inline constexpr std::size_t kMaxDecayValues = std::size_t(1) << 22;

// Progress of the worker half: (done, all); false cancels.
using SectionDecayProgress = std::function<bool(int done, int all)>;

// Reads the line and fills data. Steps the progress once per channel.
SectionDecayStatus CollectSectionDecay(ZrDataBase* db, const SectionDecayRequest& request, SectionDecayData& data,
                                       const SectionDecayProgress& progress = {});

// A status in words for the user, naming the line (English or Chinese by the
// current language); empty for Ok.
QString SectionDecayStatusText(SectionDecayStatus status, const QString& lineName);

} // namespace zr::section
