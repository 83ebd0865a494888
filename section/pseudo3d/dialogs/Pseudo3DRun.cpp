/*
 * Runs the two stages of making the map: ComputePseudo3DSections fills the sections, on a worker
 * when a database is set, and PlacePseudo3DMap then turns them into features on the page. The
 * sections vector carries the data between the stages, so the compute stage has to come first.
 */
#include "section/pseudo3d/dialogs/Pseudo3DRun.h"

#include "app/progress/ZrBusyGuard.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"

#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zr::pseudo3d {

Pseudo3DCreateResult RunPseudo3DCompute(std::vector<std::unique_ptr<Pseudo3DBase>>& sections,
                                        const Pseudo3DMapSettings& settings, const Pseudo3DRunner& runner,
                                        const void* busyKey, QWidget* parent)
{
    ZrDataBase* db = nullptr;
    for (const std::unique_ptr<Pseudo3DBase>& s : sections)
        if (s && s->Database) {
            db = s->Database;
            break;
        }
    Pseudo3DCreateResult result;
    bool ran = false;
    // Captures locals by reference, so a runner must finish calling it before returning and may
    // not keep it for later.
    auto work = [&] {
        Pseudo3DProgress progress;
        if (db && !runner)
            progress = [db](qint64 step, qint64 total) { return zrtool::WorkerStep(*db, step, total); };
        result = ComputePseudo3DSections(sections, settings, progress);
        ran = true;
    };
    bool completed = false;
    if (runner) {
        completed = runner(work);
    } else if (db) {
        zrtool::ZrWorkerOptions options;
        options.parent = parent;
        options.changesDatabase = false;
        options.busyKey = busyKey;
        completed = zrtool::RunOnWorker(*db, [&work](ZrDataBase&) { work(); }, options)
                    == zrtool::ZrWorkerResult::Completed;
    } else {
        work();
        completed = true;
    }
    // A runner that reports success without calling the work also counts as cancelled. The message
    // is cleared because a compute stopped halfway may have left its own.
    if (!completed || !ran) {
        result.status = Pseudo3DCreateStatus::Cancelled;
        result.message.clear();
    }
    return result;
}

Pseudo3DCreateResult RunPseudo3DPlace(zr::ZrPageDocument* doc, zr::model::ZrSecBasemap& page,
                                      const std::vector<std::unique_ptr<Pseudo3DBase>>& sections,
                                      const Pseudo3DMapSettings& settings)
{
    // Declared before the busy guard and so destroyed after it: the guard is released first, and
    // the scope closes last, with the modified flag already set.
    std::optional<MapEditScope> scope;
    std::optional<ZrBusyGuard> busy;
    if (doc) {
        scope.emplace(doc);
        busy.emplace(doc);
    }
    Pseudo3DCreateResult result = PlacePseudo3DMap(page, sections, settings);
    if (result.Ok() && doc)
        doc->SetModifiedFlag(true);
    return result;
}

} // namespace zr::pseudo3d
