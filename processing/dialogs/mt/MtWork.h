#pragma once
// The work of the MT functions apart from their dialogs: reading the sounding
// arrays of a database's lines, the element-wise transforms (resistivity and
// phase <-> impedance, tensor rotation, Niblett-Bostick) and the per-station
// 1-D model (forward or Occam inversion) written as a new database. Every
// function here runs on a worker thread: it reads and writes whole columns and
// never touches a widget.
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <vector>

class ZrDataBase;

namespace zr::proc {

// The four MT functions.
enum class MtTool { Convert, Rotate, Bostick, Model1D, Unknown };
MtTool MtToolOf(const QString& function);

// What the dialogs ask for (array fields hold array labels, column fields
// column names; empty: none).
struct MtParams {
    QString frequency;                    // the frequency array (Hz)
    // Conversion: 0 resistivity and phase -> impedance, 1 impedance -> resistivity and phase.
    int direction = 0;
    QString resXY, phaseXY, resYX, phaseYX;
    // Impedance arrays (field units): xx, xy, yx, yy real and imaginary parts.
    QString zRe[4], zIm[4];
    double angle = 0;                     // rotation, degrees clockwise from north
    // Bostick and the 1-D model: one resistivity and phase pair.
    QString rho, phase;
    QString rhoMax, rhoMin, phaseMax, phaseMin; // error bounds (optional)
    QString depthOut = QStringLiteral("Bostick Depth");
    QString resistivityOut = QStringLiteral("Bostick Resistivity");
    QString x, y, station;                // columns (station optional)
    int mode = 0;                         // 1-D: 0 inversion, 1 forward
    int layers = 30;
    double firstDepth = 10, lastDepth = 10000;
    double targetMisfit = 1.0, errorPercent = 5.0, startResistivity = 100;
    int maxIterations = 30;
    QString modelResistivities = QStringLiteral("100, 10, 1000"); // forward: ohm·m, top down
    QString modelThicknesses = QStringLiteral("500, 1000");       // forward: m, one fewer
    int scope = 2;                        // line scope (zrtool::ZrLineScope; all lines)
    QString output;                       // result database (Convert, Rotate, Model1D)
};

// How a worker run reports: progress 0..1 (false: the user cancelled).
using MtStep = std::function<bool(double fraction)>;

// A station left out, for the user.
struct MtSkipped {
    QString line, station, why;
};

// Outcome of a run: false with `error` (empty on a cancel).
struct MtOutcome {
    bool ok = false;
    QString error;
    std::vector<MtSkipped> skipped;
    int stations = 0; // stations worked
};

// The typed layered model of the forward mode: resistivities and thicknesses
// as lists of numbers; false with `error` for a list that is not a model.
bool ParseMtModel(const QString& resistivities, const QString& thicknesses, std::vector<double>& rho,
                  std::vector<double>& thickness, QString& error);

// Conversion and rotation: `db` copied whole to `path` with the transformed
// arrays added (or written over) in the copy, under the MT import's names.
// Rotation writes the rotated tensor over its input arrays and the xy and yx
// apparent resistivities and phases of the rotated tensor beside them.
MtOutcome WriteMtConversion(ZrDataBase& db, const MtParams& p, const std::vector<int>& lines, const QString& path,
                            const MtStep& step);
MtOutcome WriteMtRotation(ZrDataBase& db, const MtParams& p, const std::vector<int>& lines, const QString& path,
                          const MtStep& step);
// Bostick: the depth and resistivity arrays (already declared by the caller,
// `depth` and `resistivity` their member columns, as many as the frequency
// array's) filled on `lines` of `db`. Depths are written as levels below the
// surface (negative downward), the way the resistivity-depth sections read
// depth arrays.
MtOutcome FillMtBostick(ZrDataBase& db, const MtParams& p, const std::vector<int>& lines,
                        const std::vector<int>& depth, const std::vector<int>& resistivity, const MtStep& step);
// The 1-D model of every station of `lines`, stations in parallel, written to
// a new database at `path`: one line per input line (its name), one row per
// station worked: X, Y, Station, Depth[n] (layer tops as levels below the
// surface: 0, then negative downward), Resistivity[n],
// Frequency[m], "Apparent Resistivity Fit"[m], "Phase Fit"[m], Misfit.
MtOutcome WriteMtModels(ZrDataBase& db, const MtParams& p, const std::vector<int>& lines, const QString& path,
                        const MtStep& step);

} // namespace zr::proc
