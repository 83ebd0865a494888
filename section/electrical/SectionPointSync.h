#pragma once
// Writing edited sounding curves back into their line database: every
// curve's horizontal values into the horizontal element channels at its
// record, then its vertical values into the vertical ones, curves in the
// order given (a later write of the same cell wins). The end result is that
// of writing each value on its own; the work is grouped by line and channel
// instead, so that each channel is read once and written once, whole, in
// one bulk change of the database, and a channel whose values are already
// there is not written at all.
#include <vector>

class ZrDataBase;

namespace zr::section {

// One curve to write: values[i] goes to the i-th channel of its axis's list.
struct PointCurveWrite {
    int line = -1;
    int point = -1;
    const std::vector<double>* x = nullptr;
    const std::vector<double>* y = nullptr;
};

struct PointSyncResult {
    // The lines a curve was written to (ascending, each once); curves on a
    // line the database does not have are skipped.
    std::vector<int> lines;
    // Channels rewritten because a value changed.
    int channelsWritten = 0;
};

// Positions past the shorter of a curve's values and its channel list, a
// channel the line does not have, and a record outside the channel are
// skipped.
PointSyncResult WritePointCurves(ZrDataBase& db, const std::vector<int>& xChannels,
                                 const std::vector<int>& yChannels, const std::vector<PointCurveWrite>& curves);

} // namespace zr::section
