#pragma once
// The computation of "Extract 3D Coordinate of Drillhole Trace" without any
// window: every sample row of the target database's selected lines gets the
// 3-D position of its depth on its hole's trace, written into three columns.
//
// The caller computes the traces (ComputeDrillHoleTraces, showing its message
// about holes without survey), makes or picks the three target columns and
// wraps the run in its tool frame (checkpoint, restore on cancel or failure).
#include "scene3d/drillholes/DrillHoleTypes.h"

#include <QString>

#include <cstdint>
#include <vector>

class ZrDataBase;

namespace zr::scene3d::drillholes {

// Which depth of a sample interval is placed, in the order of the dialog's list.
enum class DrillSampleLocation : int { Start = 0, Centre = 1, CutOff = 2 };

struct DrillTraceExtractInput {
    int sampleID = -1, sampleFrom = -1, sampleTo = -1; // columns of the target
    DrillSampleLocation location = DrillSampleLocation::Centre;
    int xChannel = -1, yChannel = -1, zChannel = -1; // target columns to fill
};

enum class DrillExtractStatus { Done, Cancelled, Failed };

struct DrillTraceExtractResult {
    DrillExtractStatus status = DrillExtractStatus::Done;
    QString message;            // why it failed (names the table and column)
    std::int64_t placed = 0;    // rows that got a position
    std::int64_t skipped = 0;   // rows kept as they were (no ID, depth or trace)
};

// The progress title of the run.
QString DrillTraceExtractTitle();

// Runs the extraction on `target`. For every selected line the three columns
// start from their current values (slots past a column's end as null); rows
// without an ID, without the chosen depth or without a trace keep them; the
// others get PointAtDepth. Each line's three columns are then written whole
// (SetChannelData), all inside one bulk change. Progress and cancel go
// through the global progress display, checked every few thousand rows and
// after each line; a cancel returns Cancelled before the current line is
// written, and the caller's checkpoint (SetCheckpoint / ResumeDB, as the tool
// frame's run does) takes back the lines written before it. Fails, writing
// nothing, for a null target, a column the target lacks, or two target
// columns that are the same column; a column the database refuses to take
// fails the run there (the checkpoint takes back the lines before it).
DrillTraceExtractResult ExtractDrillTraceCoordinates(ZrDataBase* target, const std::vector<DrillHoleTrace>& traces,
                                                     const DrillTraceExtractInput& input);

} // namespace zr::scene3d::drillholes
