#include "map/dialogs/MapImportCommands.h"

#include "app/CMainFrame.h"
#include "map/dialogs/vectorimport/VectorImportRun.h"

namespace zr::mapimport {

void InstallVectorImportCommands(CMainFrame& frame)
{
    using vectorimport::VectorImportKind;
    // Each makes a new map or finds the one in front once its dialog ends.
    const auto always = [] { return true; };
    const struct {
        int id;
        VectorImportKind kind;
    } commands[] = {
        {vectorimport::kCmdImportDxf, VectorImportKind::Dxf},
        {vectorimport::kCmdImportShp, VectorImportKind::Shp},
        {vectorimport::kCmdImportMapGis, VectorImportKind::MapGis},
        {vectorimport::kCmdImportMapInfo, VectorImportKind::MapInfo},
    };
    for (const auto& c : commands) {
        const VectorImportKind kind = c.kind;
        frame.RegisterCommand(c.id, [&frame, kind] { vectorimport::RunVectorImport(frame, kind); }, always);
    }
}

} // namespace zr::mapimport
