#pragma once
// The entry points the section tools and the gridding dialogs call.
#include <QString>
#include <functional>
#include <vector>

#include "libs/gridding/GridingParam.h"

namespace zr::gridding {
struct GridRunOptions;
}

// One survey line's station x level matrix, as the section grid builder fills it.
struct SectionGridInput {
    std::vector<double> Positions;            // horizontal coordinate of each station
    std::vector<double> Levels;               // distinct vertical values, ascending
    std::vector<std::vector<double>> Values;  // one row per position, one entry per level; 4294967295.0 = missing
    bool HasTopography = false;
    std::vector<double> Topography;           // one per station, added to the levels
    int YLog = 0;
    double YLogBase = 10.0;
    int YAxisType = 0;                        // 0 regular array, 1 depth array
    double XCellSize = 0.0;
    double YCellSize = 0.0;
};

// Results of the entry points. The grid dialogs answer 0 (nothing made) or -1
// (cancelled) when no grid was written, anything else when one was.
enum GridingResultCode : int {
    GRIDING_FAILED = 0,
    GRIDING_DONE = 1,
    GRIDING_DLG_CANCELLED = -1,
};

// Grids the section into a native grid file at gridPath (overwriting it).
// Non-zero on success; on 0 nothing was written and GridingLastError tells why.
int ArGridingInter(const SectionGridInput& input, const GridingParam& param, const QString& gridPath);
// The same with the run's options: its progress callback and cancel flag
// reach into the gridding, and a cancelled run answers 0 (GridingLastError
// says so) and leaves no file at gridPath, nor any temporary beside it; a
// file already there stays as it was.
int ArGridingInter(const SectionGridInput& input, const GridingParam& param, const QString& gridPath,
                   const zr::gridding::GridRunOptions& options);

// Lets the user edit the options of param->nMethod in place. The dialog layer
// installs the editor; without one the record is left as it is.
void ArGridingAdvance(GridingParam* param);
void SetGridingAdvanceEditor(std::function<void(GridingParam&)> editor);

// The message of the last failed call on this thread, in English and Chinese.
QString GridingLastError(bool chinese = false);
