/*
 * Adds the sample survey's readings to a 3D scene as symbols floating above a terrain surface,
 * coloured by the total field. The sample database must already be in the folder and the terrain
 * must have its extent, since the symbols are placed relative to it.
 */
#include "tools/ZrSampleSymbols3D.h"

#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/layers/C3DSymbolPlots.h"

#include <memory>
#include <utility>

namespace zr {

bool AddSampleSymbolPlot(const QString& folder, const QString& table, const scene3d::C3DSurface& terrain,
                         scene3d::Zr3DBase& scene, QString& error)
{
    const QString path = folder + QStringLiteral("MagSurvey.zdb");
    ZrDataBase db;
    if (!db.ReadFile(path)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, db.GetLastError());
        return false;
    }
    ZrLine* line = db.GetCurLine();
    // Without a current line both indexes become -1, so that case ends in the same error as a
    // missing column.
    const int z = line ? line->GetChannelIndex(QStringLiteral("Z")) : -1;
    const int mag = line ? line->GetChannelIndex(QStringLiteral("Mag")) : -1;
    if (z < 0 || mag < 0) {
        error = QStringLiteral("%1 has no Z or Mag column").arg(path);
        return false;
    }
    auto symbols = std::make_unique<scene3d::C3DSymbolPlots>();
    symbols->SetName(QStringLiteral("Symbol_MagSurvey_Z"));
    symbols->ZChannel = z;
    symbols->SymbolType = 0;
    symbols->SymbolSize = 2.0f * 8.0f;
    symbols->ColorType = 1;
    symbols->ColorChannel = mag;
    symbols->ColorMode = 1; // equalised: the two dipoles do not wash out the rest
    symbols->ColorTblPath = table;
    if (!symbols->BuildFromDatabase(&db) || symbols->Points().empty()) {
        error = QStringLiteral("cannot plot the readings of %1").arg(path);
        return false;
    }
    // The terrain's placement, shifted so the lowest sphere clears its top.
    symbols->zBase = terrain.zBase;
    symbols->zScale = terrain.zScale;
    // Extent is read after the build, once the points exist. With a terrain top of 357 and a
    // lowest reading of 283 the shift is 114, which puts that reading at 397.
    symbols->zShift = float(terrain.Extent.maxZ + 40.0 - symbols->Extent.minZ);
    scene.AddLayer(std::move(symbols));
    return true;
}

} // namespace zr
