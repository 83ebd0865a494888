#pragma once
// The one way a section property dialog rebuilds the layer it edits.
//
// The line is read first, on a worker thread, touching no page (progress
// with Cancel, the database window busy). Then, inside one edit scope of the
// section document: the layer's whole view is recorded for undo (its layers
// are replaced on the page by clones the edit goes on with), the layer is
// found again by name and view, the view and the layer take the new name,
// the dialog's fields are written, the layer is rebuilt, and the view's
// layers are mapped from the rectangle the builder used onto the view's
// rectangle, so that the view keeps its place and size. All of it is one
// step of the page's undo history.
//
// A rebuild that fails undoes its record at once, so the layer keeps what it
// showed, and the user is told why. A cancelled or failed reading changes
// nothing.
#include "map/model/Geometry.h"

#include <QString>

#include <functional>
#include <utility>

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

struct SectionPropertyJob {
    // The new name of the layer and its view; empty keeps them.
    QString newName;
    // Worker half: reads the line without touching any page; false when it
    // failed (`why` says so) or was cancelled. May be empty.
    std::function<bool(ZrDataBase* db, QString& why)> read;
    // Writes the dialog's fields into the layer on the page.
    std::function<void(zr::model::CBaseGroup& layer)> write;
    // Rebuilds the layer from what was read; false when it failed (`why`
    // says so).
    std::function<bool(zr::model::CBaseGroup& layer, zr::model::ZrSecBasemap& page, QString& why)> rebuild;
    // The rectangle the rebuilt layer was laid out in; an empty one leaves
    // the view's layers where the rebuild put them.
    std::function<zr::model::D2DBox(const zr::model::CBaseGroup& layer)> layerRect;
};

enum class SectionPropertyResult {
    Applied,
    // The layer has no page or was not found again: nothing changed.
    Gone,
    Cancelled,
    // Reading or rebuilding failed: nothing changed, the user was told.
    Failed,
};

class SectionLayerProperty {
public:
    // `doc` may be null (a page alone, as tests hold it): no edit scope and
    // no modified flag then.
    SectionLayerProperty(zr::ZrPageDocument* doc, zr::model::ZrSecBasemap& page, ZrDataBase* db,
                         QWidget* parent = nullptr);

    // As SectionLayerBuild::SetRunner: runs the worker half; false when the
    // user cancelled.
    using Runner = std::function<bool(const std::function<void()>& work)>;
    void SetRunner(Runner runner) { m_runner = std::move(runner); }
    void SetBusyKey(const void* key) { m_busyKey = key; }

    // `layer` is the layer on the page; afterwards it is the layer the page
    // holds under the (new) name, the edited one when applied.
    SectionPropertyResult Run(zr::model::CBaseGroup*& layer, SectionPropertyJob& job);

    // Why the last run failed (empty otherwise).
    const QString& Why() const { return m_why; }

private:
    bool RunWorker(SectionPropertyJob& job, bool& readOk);

    zr::ZrPageDocument* m_doc;
    zr::model::ZrSecBasemap& m_page;
    ZrDataBase* m_db;
    QWidget* m_parent;
    Runner m_runner;
    const void* m_busyKey = nullptr;
    QString m_why;
};

// A property dialog's rebuild of `layer` (see SectionLayerProperty::Run)
// with the dialog out of the way; it is shown again (when it was visible)
// after a cancelled or failed rebuild, so that the user may try again. An
// empty runner keeps the default progress run.
SectionPropertyResult RunDialogRebuild(QWidget& dialog, zr::ZrPageDocument* doc, zr::model::ZrSecBasemap& page,
                                       ZrDataBase* db, const SectionLayerProperty::Runner& runner,
                                       const void* busyKey, zr::model::CBaseGroup*& layer, SectionPropertyJob& job);

// What a property dialog is given to rebuild its layer with and how its
// last Apply ended; the dialogs take it beside their widget base.
class SectionPropertyHooks {
public:
    // The document of the layer's page (may stay null: no edit scope, no
    // modified flag).
    void SetDocument(zr::ZrPageDocument* doc) { m_doc = doc; }
    // How Apply runs its reading half (see SectionLayerProperty::SetRunner).
    void SetRunner(SectionLayerProperty::Runner runner) { m_runner = std::move(runner); }
    void SetBusyKey(const void* key) { m_busyKey = key; }

    // How the last Apply ended (Gone before any).
    SectionPropertyResult LastResult() const { return m_result; }

protected:
    // Apply's rebuild of `layer` on its page through RunDialogRebuild, the
    // job made only when the layer still has a page; `layer` is afterwards
    // the layer the page holds (null when it is gone). True when the dialog
    // is done: applied, or the layer is gone.
    bool RebuildOnPage(QWidget& dialog, zr::model::CBaseGroup*& layer, ZrDataBase* db,
                       const std::function<SectionPropertyJob()>& makeJob);

    // The same on a dialog's typed layer pointer.
    template <class Layer>
    bool RebuildLayer(QWidget& dialog, Layer*& group, ZrDataBase* db,
                      const std::function<SectionPropertyJob()>& makeJob)
    {
        zr::model::CBaseGroup* layer = group;
        const bool done = RebuildOnPage(dialog, layer, db, makeJob);
        group = dynamic_cast<Layer*>(layer);
        return done;
    }

    zr::ZrPageDocument* m_doc = nullptr;
    SectionLayerProperty::Runner m_runner;
    const void* m_busyKey = nullptr;
    SectionPropertyResult m_result = SectionPropertyResult::Gone;
};

} // namespace zr::section
