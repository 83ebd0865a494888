#pragma once
// The 3-D gravity and magnetic forward model: a density model and a
// susceptibility model (voxel files, either may be left out) seen on an
// observation grid (an open grid's nodes or a typed extent and spacing, at a
// typed height), the gravity and total-field grids written as native grids.
#include <QString>
#include <QStringList>

#include <functional>

#include "libs/processing/grids/Prisms.h"
#include "libs/raster/GridFile.h"

namespace zr::proc {

struct ProcCall;

struct ForwardParams {
    QString densityModel;        // voxel file of densities (g/cm³); empty: none
    QString susceptibilityModel; // voxel file of susceptibilities (SI); empty: none
    // The observation grid: open grid `observationGrid` (an index into the
    // open grids), or, when negative, the typed extent and spacing.
    int observationGrid = -1;
    double xMin = 0, xMax = 0, yMin = 0, yMax = 0, spacing = 0;
    double height = 0; // elevation of the observations, m
    double inclination = 90, declination = 0, intensity = 50000;
    QString gravityGrid;    // output paths
    QString totalFieldGrid;
};

// Reads the voxel file at `path` as a model of densities (`density`) or
// susceptibilities: its cell edges and values, cells of exactly 0 skipped
// (they add nothing). False with `error` naming the file when it cannot be
// read, holds rock classes instead of a property, or is draped under a
// relief surface.
bool ReadForwardModel(const QString& path, bool density, VoxelModel& model, QString* error);

// Fills the typed observation grid from `model`'s horizontal extent: about
// 50 intervals along the longer side at a round spacing, the height one
// smallest horizontal cell above the model's top; output paths beside the
// model file.
void ProposeForwardGrid(const VoxelModel& model, const QString& modelPath, ForwardParams& p);

// The observation grid's nodes: the open grid's (`grids`), or the typed
// extent's. False with `error` on a bad extent or spacing, an unreadable
// grid, or more than 25 × 10^6 nodes.
bool ForwardObservationGrid(const ForwardParams& p, const QStringList& grids, GridGeometry& geometry,
                            QString* error);

// What a run produced: per set (0 gravity, 1 total field) the status (0
// written, -1 not) and the path.
struct ForwardOutcome {
    int status[2] = {-1, -1};
    QString path[2];
};

// Reads the models, refuses more than kMaxForwardPairs cell–station pairs of
// either before any work, computes on the observation grid and writes the
// grids (each whole or not at all). `progress` (done, total) answers false
// to cancel. False with `error` (empty when cancelled).
bool RunForward(const ForwardParams& p, const QStringList& grids, ForwardOutcome& outcome, QString* error,
                const std::function<bool(long long, long long)>& progress = {});

// Tests answer the dialog through this seam (true: OK). Empty: the dialog.
using ForwardModelAnswer = std::function<bool(ForwardParams&)>;
void SetForwardModelAnswer(ForwardModelAnswer answer);

// The function of GraMag3DForwardDlg: sets call.status/result of the sets
// written (gravity first), noting the files it made.
int RunForwardModel(ProcCall& call);

} // namespace zr::proc
