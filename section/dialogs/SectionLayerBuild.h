#pragma once
// The one way a section creation dialog puts layers built from survey lines
// on a section page.
//
// A run has two halves. The first reads the database (and grids) for every
// line on a worker thread and touches no page; the user sees progress with
// Cancel and the database window is busy meanwhile. The second runs on the
// user-interface thread inside one edit scope of the section document: for
// each line that was read it makes the group view and the map view, adds the
// layer, lets the layer turn what was read into features, and fits the
// views. The whole run is one step of the page's undo history, including
// the layers a replaced map view held.
//
// A cancelled run changes nothing. A line whose reading or placing failed
// leaves nothing of its own behind (its layer, the views made for it, and
// the layers of a view it would have replaced are back as they were); the
// other lines are placed, and the user is told which lines failed and why.
#include "map/model/Geometry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <memory>
#include <optional>
#include <vector>

class QWidget;
class ZrDataBase;

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
class CBaseGroup;
class ZrSecBasemap;
} // namespace zr::model

namespace zr::section {

// Where the layers go.
enum class SectionTarget {
    // A group view per line beside what the page holds; each view takes the
    // extent of the layer built in it.
    CurrentMap,
    // A new page: each layer is fitted onto its map view.
    NewMap,
    // One existing view receives every line's map view.
    AddToView,
    // Layers loaded into one group view: the given view, else the top-level
    // view of the job's group name (any case, any kind) or a new one. Each
    // layer goes into the map view of its name there, which is reused (its
    // layers replaced) when it exists, and is fitted from its page rectangle
    // onto that map view.
    IntoGroupView,
};

// One line's layer.
struct SectionLayerJob {
    // Named in the failure message.
    QString lineName;
    // The top-level group view (made unique among the top-level views,
    // the changed name kept for the next lines); unused with AddToView.
    QString groupName;
    // The map view inside the group view, and the layer's name.
    QString mapName;
    // Worker half: reads (and grids) without touching any page; false when
    // it failed (`why` says so) or was cancelled (the database's cancel
    // flag). May be empty: nothing to read.
    std::function<bool(ZrDataBase* db, QString& why)> read;
    // The layer, detached; created on the user-interface thread.
    std::function<std::unique_ptr<zr::model::CBaseGroup>()> makeLayer;
    // Page half: the layer is on the page in its map view; it turns what
    // was read into features. False when it failed (`why` says so).
    std::function<bool(zr::model::CBaseGroup& layer, zr::model::ZrSecBasemap& page, QString& why)> place;
    // The layer's page rectangle once placed; empty: its map extent.
    std::function<zr::model::D2DBox(const zr::model::CBaseGroup& layer)> layerRect;
};

struct SectionBuildOutcome {
    bool cancelled = false;
    int placed = 0;
    // "<line>: <why>" of each line that failed, in line order.
    QStringList failures;
    // The group name after the run (with its suffixes), for the next run.
    QString groupName;
};

// The section map a build goes to.
struct SectionBuildTarget {
    zr::ZrPageDocument* doc = nullptr; // may be null (a page alone)
    zr::model::ZrSecBasemap* page = nullptr;
    // Run after the layers are placed (end a drawing tool, redraw).
    std::function<void()> finish;
};

// How a creation dialog finds its section map: the current one (activate:
// made the active window, opened when there is none) and a new one.
// nullopt: none, the build stops with the dialog open.
struct SectionBuildTargets {
    std::function<std::optional<SectionBuildTarget>(bool activate)> current;
    std::function<std::optional<SectionBuildTarget>()> newMap;
};

class SectionLayerBuild {
public:
    // `doc` may be null (a page alone, as tests hold it): no edit scope and
    // no modified flag then. `db` is the database the jobs read (may be
    // null for jobs that read nothing).
    SectionLayerBuild(zr::ZrPageDocument* doc, zr::model::ZrSecBasemap& page, ZrDataBase* db,
                      QWidget* parent = nullptr);

    void SetTarget(SectionTarget target, int viewId = -1)
    {
        m_target = target;
        m_viewId = viewId;
    }

    // Runs the worker half; the default runs it on a worker thread with the
    // progress dialog. A runner answers false when the user cancelled.
    using Runner = std::function<bool(const std::function<void()>& work)>;
    void SetRunner(Runner runner) { m_runner = std::move(runner); }

    // Called on the user-interface thread after a run that placed a layer,
    // once the edit scope has ended (ending a drawing tool, redrawing).
    void SetFinish(std::function<void()> finish) { m_finish = std::move(finish); }

    // The database window's document, busy while the worker reads (null:
    // none).
    void SetBusyKey(const void* key) { m_busyKey = key; }

    // Whether the failure message is shown (the default) or only returned.
    void SetReportFailures(bool report) { m_report = report; }

    SectionBuildOutcome Run(std::vector<SectionLayerJob>& jobs);

private:
    bool RunWorker(std::vector<SectionLayerJob>& jobs, std::vector<int>& status, std::vector<QString>& why);

    zr::ZrPageDocument* m_doc;
    zr::model::ZrSecBasemap& m_page;
    ZrDataBase* m_db;
    QWidget* m_parent;
    SectionTarget m_target = SectionTarget::CurrentMap;
    int m_viewId = -1;
    Runner m_runner;
    std::function<void()> m_finish;
    bool m_report = true;
    const void* m_busyKey = nullptr;
};

// Runs the reading half of a build or a rebuild: through `runner` when
// there is one, else on a worker thread with progress and Cancel (the
// database window of `busyKey` busy meanwhile), or at once without a
// database. False when the run did not complete (cancelled).
bool RunSectionRead(ZrDataBase* db, QWidget* parent, const void* busyKey, const SectionLayerBuild::Runner& runner,
                    const std::function<void()>& work);

// What a creation dialog is given to build with and what its last build
// did; the dialogs take it beside their widget base.
class SectionBuildHooks {
public:
    // How the dialog finds the current and a new section map.
    void SetTargets(SectionBuildTargets targets) { m_targets = std::move(targets); }
    // How the build runs its reading half (see SectionLayerBuild::SetRunner).
    void SetRunner(SectionLayerBuild::Runner runner) { m_runner = std::move(runner); }
    // The database window kept busy while the lines are read.
    void SetBusyKey(const void* key) { m_busyKey = key; }
    // The last run's outcome (tests, and callers that report further).
    const SectionBuildOutcome& LastOutcome() const { return m_outcome; }

protected:
    SectionBuildTargets m_targets;
    SectionLayerBuild::Runner m_runner;
    const void* m_busyKey = nullptr;
    SectionBuildOutcome m_outcome;
};

// The section map a creation dialog builds on: a new one for NewMap, else
// the current one (made the active window); nullopt when there is none.
std::optional<SectionBuildTarget> FindSectionBuildTarget(const SectionBuildTargets& targets, SectionTarget target);

// A creation dialog's build of `jobs` on `map`. The dialog is out of the way
// while the layers are built; it is shown again (when it was visible) unless
// a layer was placed, so that the caller can save its settings and accept.
// An empty runner keeps the default progress run; a null busy key marks no
// database window busy.
SectionBuildOutcome RunDialogBuild(QWidget& dialog, const SectionBuildTarget& map, ZrDataBase* db,
                                   SectionTarget target, int viewId, const SectionLayerBuild::Runner& runner,
                                   const void* busyKey, std::vector<SectionLayerJob>& jobs);

// The message naming the lines that failed; empty for none.
QString SectionBuildFailureText(const QStringList& failures);

} // namespace zr::section
