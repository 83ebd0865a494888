#pragma once
// The terrain corrections of gravity stations as line jobs: which zone a
// registry row computes (the mid and far zones from an open grid, the near
// zone from a DEM file, the marine correction from a sea-floor grid), what
// the dialog proposes for a database, the DEM read from a grid file, the
// corrections of a set of stations and the line job that writes them.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "libs/processing/grids/Prisms.h"
#include "processing/dialogs/LineJobRunner.h"

class ZrDataBase;

namespace zr::proc {

struct ProcCall;
struct ProcessingFunction;

enum class TerrainZone {
    MidFar, // DEM from the open grids or a file; a zone round the station may be left out
    Near,   // DEM from a file; the near zone only
    Marine, // sea-floor DEM: the water beside the sounding made rock, seen from the sea surface
};

struct TerrainParams {
    TerrainZone zone = TerrainZone::MidFar;
    // The DEM: open grid `demGrid` (an index into the call's grids), or the
    // file `demFile` when `demGrid` is negative.
    int demGrid = -1;
    QString demFile;
    // Marine: the DEM holds depths below sea level (positive down) instead
    // of elevations.
    bool demDepths = false;
    QString x, y;
    // Station elevation column (marine: water depth under the ship, positive
    // down); empty takes it bilinearly from the DEM.
    QString elevation;
    double density = 2.67;       // g/cm³ (marine: rock less sea water)
    double startRadius = 0;      // mid and far: the zone within this radius is left out
    double innerRadius = 2000;   // DEM cells one by one out to here
    double outerRadius = 20000;  // block-averaged cells out to here
    double hammerRadius = 0;     // Hammer's ring sectors within this radius (0: none)
    double sensorHeight = 0;     // marine: the meter above sea level, m
    QString output;
    int scope = 2; // zrtool::ZrLineScope; all lines
};

// The zone of a registry row by its name; false for a row that is not one.
bool TerrainZoneOf(const char* functionName, TerrainZone& zone);
QString TerrainZoneTitle(TerrainZone zone);
TerrainParams DefaultTerrainParams(TerrainZone zone);

// The proposal for `function` on `db`: defaults, then what was remembered
// for this database (columns still there), else the database's X and Y and a
// column found by name (Elevation/Elev/Height/Z; at sea Depth/WaterDepth).
// The DEM is the active one of `grids` when the zone takes open grids.
TerrainParams ProposedTerrainParams(ZrDataBase& db, const ProcessingFunction& function, const QStringList& grids,
                                    int activeGrid);
void RememberTerrainParams(ZrDataBase& db, const ProcessingFunction& function, const TerrainParams& p);

// Reads the grid file at `path` as a DEM (nulls kept as holes); `depths`
// turns depths below sea level into elevations. False with `error` naming
// the file when it cannot be read.
bool ReadDemGrid(const QString& path, bool depths, DemGrid& dem, QString* error);

// The marine terrain correction (mGal) of stations at sea: the meter at
// `sensorHeight` above sea level, station elevations the sea floor under
// each (null: bilinearly from `seafloor`). Each cell's water between its
// sea floor and the station's is made rock of density `options.density`
// (the Bouguer slab made rock the water down to the station's sea floor):
// deeper water beside the ship adds, shallower takes away. Land above sea
// level counts as sea level. Cells one by one to the inner radius, blocks
// beyond to the outer (Hammer's sectors do not apply). As TerrainCorrection
// for errors.
bool MarineTerrainCorrection(const DemGrid& seafloor, std::span<const TerrainStation> stations,
                             double sensorHeight, const TerrainOptions& options, std::vector<double>& out,
                             QString* error = nullptr, const ProcessingFeedback& feedback = {});

// The corrections of `stations` as `p` asks (zone, radii, density) on `dem`.
bool ComputeTerrainCorrections(const DemGrid& dem, const TerrainParams& p, std::span<const TerrainStation> stations,
                               std::vector<double>& out, QString* error = nullptr,
                               const ProcessingFeedback& feedback = {});

// The line job of `p` over `lines`: inputs X, Y (and the elevation column),
// output `p.output` in mGal; a sample without a position (or elevation) gets
// a null. A sample off the DEM stops the run with a message naming its line,
// its number and the DEM (`demName`).
LineJob MakeTerrainJob(std::shared_ptr<const DemGrid> dem, const TerrainParams& p, std::vector<int> lines,
                       const QString& caption, const QString& demName = QString());

// Tests answer the dialog through this seam (true: OK). Empty: the dialog.
using TerrainCorrectionAnswer = std::function<bool(TerrainParams&)>;
void SetTerrainCorrectionAnswer(TerrainCorrectionAnswer answer);

// The function of the terrain-correction rows.
int RunTerrainCorrection(ProcCall& call);

} // namespace zr::proc
