#pragma once
// The two halves of building an empty section from a line database.
//
// The worker half (CollectSectionNull) reads the line and touches no page:
// each column it needs (X, Y and every element channel) is read once with
// the engine's bulk read; the stations are the distinct exact (x, y) of the
// line; the element values are gathered into a sorted array of distinct
// values. It may run on a worker thread while the user interface stays
// live, and can be cancelled.
//
// The page half (CSectionNull::PlaceSectionNull) lays out the frame, title,
// axes and strike symbol on the user-interface thread.
#include <QString>

#include <functional>
#include <vector>

#include "section/layers/SectionFrame.h"

class ZrDataBase;

namespace zr::section {

class CSectionNull;

// What the worker half reads of the layer: a copy made on the user-interface
// thread, so the layer is not touched while the worker runs.
struct SectionNullRequest {
    int Line = -1;
    int XChannel = -1;
    int YChannel = -1;      // -1: YConstant serves as every station's Y
    double YConstant = 0.0;
    int XAxisSet = 0;       // 0: positions start at 0; else the centroid's X is added
    std::vector<int> DepthChannels;

    static SectionNullRequest FromLayer(const CSectionNull& layer);
};

// What the worker half gives the page half.
struct SectionNullData {
    // One station per distinct exact (x, y) (the first record of each; -0.0
    // and 0.0 are one), projected on the line's axis, with the distance
    // offset of the starting point mode.
    SectionLineGeometry Geometry;
    // The distinct usable values of the element channels at the records with
    // usable coordinates, ascending.
    std::vector<double> Levels;
    QString LineFullName;
    // The X channel's name and the first element channel's array label: the
    // axes' titles.
    QString XChannelName;
    QString ArrayLabel;
};

enum class SectionNullStatus {
    Ok,
    NoDatabase,
    NoElements,   // the element channel list is empty
    NoLine,
    NoXChannel,
    Cancelled,
};

// Progress of the worker half: (done, all); false cancels.
using SectionNullProgress = std::function<bool(int done, int all)>;

// Reads the line into data. A line without a usable station is not an
// error: the section gets the horizontal range 0 to 1.
SectionNullStatus CollectSectionNull(ZrDataBase* db, const SectionNullRequest& request, SectionNullData& data,
                                     const SectionNullProgress& progress = {});

// A status in words for the user, naming the line (English or Chinese by
// the current language); empty for Ok.
QString SectionNullStatusText(SectionNullStatus status, const QString& lineName);

} // namespace zr::section
