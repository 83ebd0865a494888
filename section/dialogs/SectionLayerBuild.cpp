// The creation path of the section tools: read on a worker, place inside
// one edit scope, record the whole run as one undo step.
#include "section/dialogs/SectionLayerBuild.h"

#include "database/tools/frame/ZrWorkerRun.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/layers/SectionLayerSupport.h"

#include <QString>
#include <QWidget>
#include <QStringList>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ZrDataBase;

namespace zr::section {

namespace {

using zr::model::CBaseGroup;
using zr::model::CSecHTYObject;
using zr::model::CSecHTYGroupObject;
using zr::model::CSecHTYViewObject;
using zr::model::D2DBox;
using zr::model::ParentName;
using zr::model::ZrSecBasemap;

// The type of a whole run's record: none of the page history's own kinds.
constexpr int kSectionBuildRecordType = 100;

// Each job starts as kNotRun, so a worker that stops early leaves a trace that Run can tell from a
// failed read.
enum JobState : int { kRead = 0, kReadFailed = 1, kNotRun = 2 };

// What one job has put on the page so far, so that TakeBack can undo exactly that. The two flags
// tell views made for this job from views that were found, which must not be deleted.
struct PlacedLine {
    CBaseGroup* layer = nullptr;
    int groupId = -1;
    int mapId = -1;
    bool groupNew = false;
    bool mapNew = false;
    // The layers of a replaced map view, out of the page.
    std::unique_ptr<CSecHTYViewObject> cleared;
};

// Takes back what a failed line made: its layer, its new views, and puts
// the layers of the view it was to replace back.
void TakeBack(ZrSecBasemap& page, PlacedLine& line)
{
    // The layer goes first, then the map view, then the group view that contains it. Cleared
    // layers come back last; they exist only for a map view that was already there, so that view
    // has not been deleted and can hold them again.
    if (line.layer)
        page.DetachGroup(line.layer);
    line.layer = nullptr;
    if (line.mapNew)
        page.DeleteView(line.mapId);
    if (line.groupNew)
        page.DeleteView(line.groupId);
    if (line.cleared)
        line.cleared->Undo(&page);
    line.cleared.reset();
}

} // namespace


bool RunSectionRead(ZrDataBase* db, QWidget* parent, const void* busyKey, const SectionLayerBuild::Runner& runner,
                    const std::function<void()>& work)
{
    // A runner set by the caller takes precedence over the worker, with or without a database.
    // Without either, the work runs directly in this call and counts as completed.
    if (runner)
        return runner(work);
    if (!db) {
        work();
        return true;
    }
    zrtool::ZrWorkerOptions options;
    options.parent = parent;
    // The jobs only read, and their layers are made later by Run, after this call has returned.
    options.changesDatabase = false;
    options.busyKey = busyKey;
    // Any result other than Completed becomes false, which Run reports as cancelled.
    return zrtool::RunOnWorker(*db, [&work](ZrDataBase&) { work(); }, options) == zrtool::ZrWorkerResult::Completed;
}

std::optional<SectionBuildTarget> FindSectionBuildTarget(const SectionBuildTargets& targets, SectionTarget target)
{
    // A callback that was not supplied gives nullopt, just like one that finds no map.
    if (target == SectionTarget::NewMap)
        return targets.newMap ? targets.newMap() : std::nullopt;
    return targets.current ? targets.current(true) : std::nullopt;
}

SectionBuildOutcome RunDialogBuild(QWidget& dialog, const SectionBuildTarget& map, ZrDataBase* db,
                                   SectionTarget target, int viewId, const SectionLayerBuild::Runner& runner,
                                   const void* busyKey, std::vector<SectionLayerJob>& jobs)
{
    // Read before hiding, so that a dialog that was not on screen is not brought up by a failed
    // run.
    const bool wasVisible = dialog.isVisible();
    dialog.hide();
    // The build gets the dialog's parent as owner for its messages, because the dialog itself is
    // hidden while it runs.
    SectionLayerBuild build(map.doc, *map.page, db, dialog.parentWidget());
    build.SetTarget(target, viewId);
    if (map.finish)
        build.SetFinish(map.finish);
    if (runner)
        build.SetRunner(runner);
    build.SetBusyKey(busyKey);
    SectionBuildOutcome outcome = build.Run(jobs);
    // The dialog returns only if nothing was placed, which leaves the user's entries there for
    // another try. After a partly successful run it stays hidden.
    if (outcome.placed <= 0 && wasVisible)
        dialog.show();
    return outcome;
}

QString SectionBuildFailureText(const QStringList& failures)
{
    if (failures.isEmpty())
        return QString();
    return Tr("These lines were not built:\n", "以下测线未能生成：\n") + failures.join(QLatin1Char('\n'));
}

SectionLayerBuild::SectionLayerBuild(zr::ZrPageDocument* doc, ZrSecBasemap& page, ZrDataBase* db, QWidget* parent)
    : m_doc(doc), m_page(page), m_db(db), m_parent(parent)
{
}

bool SectionLayerBuild::RunWorker(std::vector<SectionLayerJob>& jobs, std::vector<int>& status,
                                  std::vector<QString>& why)
{
    auto work = [&jobs, &status, &why, this] {
        for (size_t i = 0; i < jobs.size(); ++i) {
            // A false step means stop: the remaining jobs keep kNotRun. Without a database there
            // is no worker to report to, so the step is left out.
            if (m_db && !zrtool::WorkerStep(*m_db, static_cast<long long>(i), static_cast<long long>(jobs.size())))
                return;
            // A job without a read function counts as read. A failed read leaves its reason in why
            // and the loop goes on, so one bad line does not stop the others.
            if (jobs[i].read && !jobs[i].read(m_db, why[i])) {
                status[i] = kReadFailed;
                continue;
            }
            status[i] = kRead;
        }
    };
    return RunSectionRead(m_db, m_parent, m_busyKey, m_runner, work);
}

SectionBuildOutcome SectionLayerBuild::Run(std::vector<SectionLayerJob>& jobs)
{
    SectionBuildOutcome outcome;
    outcome.groupName = jobs.empty() ? QString() : jobs.front().groupName;
    std::vector<int> status(jobs.size(), kNotRun);
    std::vector<QString> why(jobs.size());
    if (!RunWorker(jobs, status, why)) {
        outcome.cancelled = true;
        return outcome;
    }
    // A worker that stopped early without the runner saying so was
    // cancelled as well: nothing of the run goes on the page.
    for (int s : status) {
        // Tested before the edit scope opens and before any line is placed, so a cancelled run
        // needs nothing taken back.
        if (s == kNotRun) {
            outcome.cancelled = true;
            return outcome;
        }
    }

    // Held by pointer so that it can be ended before the finish callback and the message at the
    // end.
    std::unique_ptr<MapEditScope> scope;
    if (m_doc)
        scope = std::make_unique<MapEditScope>(m_doc);

    // Collects the parts of all the lines and is pushed once at the end, which makes the whole run
    // a single undo step.
    auto record = std::make_unique<zr::model::CSecHTYCompoundObject>(kSectionBuildRecordType);
    QString groupName = outcome.groupName;
    for (size_t i = 0; i < jobs.size(); ++i) {
        SectionLayerJob& job = jobs[i];
        const QString lineName = job.lineName;
        if (status[i] == kReadFailed) {
            outcome.failures << QStringLiteral("%1: %2").arg(lineName, why[i]);
            continue;
        }
        PlacedLine line;
        // Group view.
        QString thisGroup = groupName;
        if (m_target == SectionTarget::IntoGroupView && m_page.GetViewById(m_viewId)) {
            line.groupId = m_viewId;
        } else if (m_target == SectionTarget::IntoGroupView) {
            // The chosen group view has gone since, so a top-level view with the job's own group
            // name is found or made instead.
            thisGroup = job.groupName;
            // FindOrAddView gives just an id, so the view count tells whether a view was made: 4
            // before and 5 after means a new one. The same test is used for the other views below.
            const int before = m_page.GetViewCount();
            line.groupId = m_page.FindOrAddView(thisGroup, -1, *m_page.GetPageRect(), zr::model::kViewKindSectionSet,
                                                zr::model::kSecTreeImageSectionSet);
            line.groupNew = m_page.GetViewCount() > before;
        } else if (m_target == SectionTarget::AddToView) {
            line.groupId = m_viewId;
            if (!m_page.GetViewById(m_viewId)) {
                outcome.failures << QStringLiteral("%1: %2").arg(
                    lineName, Tr("the view to add to no longer exists", "要添加到的视图已不存在"));
                // Nothing has been made for this line yet, so it can be skipped without TakeBack.
                continue;
            }
        } else {
            if (thisGroup.isEmpty())
                thisGroup = job.groupName;
            thisGroup = FreeSectionViewName(m_page, thisGroup, -1);
            const int before = m_page.GetViewCount();
            line.groupId = m_page.FindOrAddView(thisGroup, -1, *m_page.GetPageRect(), zr::model::kViewKindSectionSet,
                                                zr::model::kSecTreeImageSectionSet);
            line.groupNew = m_page.GetViewCount() > before;
        }
        // Map view.
        QString mapName = job.mapName;
        // For NewMap and IntoGroupView the name stays as given, so a map view of that name in the
        // group is found and its layers are replaced. The other targets ask for a free name within
        // the group first.
        if (m_target != SectionTarget::NewMap && m_target != SectionTarget::IntoGroupView)
            mapName = FreeSectionViewName(m_page, mapName, line.groupId);
        // A copy rather than a reference, since the next step may add to the page's views.
        const D2DBox groupRect = m_page.GetViewById(line.groupId)->rcView;
        {
            const int before = m_page.GetViewCount();
            line.mapId = m_page.FindOrAddView(mapName, line.groupId, groupRect, zr::model::kViewKindSection,
                                              zr::model::kSecTreeImageSection);
            line.mapNew = m_page.GetViewCount() > before;
        }
        // A map view that already holds layers gives them up to the new one;
        // they go back with the same Undo that takes the new layer away.
        if (!line.mapNew) {
            std::vector<CBaseGroup*> old;
            m_page.GetViewGroups(line.mapId, old);
            if (!old.empty()) {
                line.cleared = std::make_unique<CSecHTYViewObject>(zr::model::kSecHtyClearView);
                line.cleared->viewId = line.mapId;
                std::vector<std::unique_ptr<CBaseGroup>> taken;
                // The loop runs over the separate list in old, so detaching layers does not
                // disturb it. Ownership passes to the cleared record, which keeps the layers alive
                // for TakeBack or a later Undo.
                for (CBaseGroup* layer : old) {
                    if (auto owned = m_page.DetachGroup(layer))
                        taken.push_back(std::move(owned));
                }
                line.cleared->SetLayers(std::move(taken));
            }
        }
        const QString mapViewName = m_page.GetViewById(line.mapId)->strName;
        std::unique_ptr<CBaseGroup> made = job.makeLayer ? job.makeLayer() : nullptr;
        QString reason;
        bool ok = made != nullptr;
        if (ok) {
            // The layer is stored in line before place runs, so that TakeBack can detach it when
            // place fails. A layer that could not be made ends in the same failure branch.
            line.layer = m_page.AddGroup(mapViewName, std::move(made), mapViewName, line.mapId, true);
            ok = line.layer && (!job.place || job.place(*line.layer, m_page, reason));
        }
        if (!ok) {
            TakeBack(m_page, line);
            if (reason.isEmpty())
                reason = Tr("the layer could not be made", "无法生成图层");
            outcome.failures << QStringLiteral("%1: %2").arg(lineName, reason);
            continue;
        }
        // Views and layer take their final places.
        D2DBox rect = job.layerRect ? job.layerRect(*line.layer) : *line.layer->GetMapExtent();
        ParentName* mapView = m_page.GetViewById(line.mapId);
        // Here the map view keeps its rectangle and the layer's rectangle is scaled into it. For
        // the other targets the view takes the layer's rectangle instead and the views of the
        // group are arranged anew.
        if (m_target == SectionTarget::NewMap || m_target == SectionTarget::IntoGroupView) {
            m_page.RescaleView(line.mapId, rect, mapView->rcView);
        } else if (!rect.IsEmpty()) {
            mapView->rcView = rect;
            std::vector<int> children;
            m_page.GetChildViews(line.groupId, children);
            // With a single map view the group takes the same rectangle; with several it keeps its
            // own before they are arranged.
            if (children.size() == 1)
                m_page.GetViewById(line.groupId)->rcView = rect;
            m_page.ArrangeChildViews(line.groupId);
        }
        // The record of this line.
        if (line.cleared)
            record->parts.push_back(std::move(line.cleared));
        // The group is tested first because the map view of a new group lies inside it; recording
        // both would cover the map view twice.
        if (line.groupNew) {
            record->parts.push_back(zr::model::RecordCreatedViews(m_page, line.groupId));
        } else if (line.mapNew) {
            record->parts.push_back(zr::model::RecordCreatedViews(m_page, line.mapId));
        } else if (!record->parts.empty() && record->parts.back()->type == zr::model::kSecHtyClearView &&
                   static_cast<CSecHTYViewObject&>(*record->parts.back()).viewId == line.mapId) {
            // The exchange of the view's layers covers the new layer too.
        } else {
            // The map view was there but empty, so only the layer is recorded. It is named by its
            // key, not by a pointer.
            auto added = std::make_unique<CSecHTYGroupObject>(zr::model::kSecHtyAddGroup);
            added->key = ZrSecBasemap::ViewGroupKey(line.layer->GetName(), line.layer->GetViewId());
            record->parts.push_back(std::move(added));
        }
        // A name made for a new group carries over to the next line and to the outcome. The other
        // two targets keep the name of the first job.
        if (m_target != SectionTarget::AddToView && m_target != SectionTarget::IntoGroupView)
            groupName = thisGroup;
        ++outcome.placed;
    }
    outcome.groupName = groupName;

    // If every line failed, the record is dropped unused, so the history gets no empty step and
    // the document is not marked.
    if (outcome.placed > 0) {
        if (zr::model::CSecHTYStack* history = m_page.GetHistory())
            history->Push(std::move(record));
        if (m_doc)
            m_doc->SetModifiedFlag(true);
    }
    // The views render again once the scope has ended.
    scope.reset();
    if (outcome.placed > 0 && m_finish)
        m_finish();
    // Comes last, so the message box does not hold up the edit scope or the finish callback. Lines
    // that were placed stay on the page even when others are listed here.
    if (m_report && !outcome.failures.isEmpty())
        ZrMessageBox::Warning(SectionBuildFailureText(outcome.failures), QStringLiteral("Tip!"), m_parent);
    return outcome;
}

} // namespace zr::section
