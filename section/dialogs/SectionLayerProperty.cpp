// The property path of the section tools: read on a worker, then record,
// rename, write and rebuild inside one edit scope; a failed rebuild is taken
// back at once.
#include "section/dialogs/SectionLayerProperty.h"

#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLayerBuild.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>

// Applies a property dialog's changes to a layer that already stands on a section page.
// RebuildOnPage finds the page through the layer's owner and passes a job to RunDialogRebuild,
// which hides the dialog and calls Run; the result travels back up and decides whether the dialog
// is done. Recording for undo exchanges the view's layers, so a layer pointer taken before it must
// not be used after it: Run sets the caller's reference anew, by name and view, on each way out
// past the recording.
class ZrDataBase;

namespace zr::section {

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ParentName;
using zr::model::ZrSecBasemap;

SectionLayerProperty::SectionLayerProperty(zr::ZrPageDocument* doc, ZrSecBasemap& page, ZrDataBase* db,
                                           QWidget* parent)
    : m_doc(doc), m_page(page), m_db(db), m_parent(parent)
{
}

// The return value tells whether the reading ran to its end, `readOk` whether it succeeded; Run
// needs them apart because a cancelled reading is silent while a failed one is reported. A job
// without `read` counts as completed and good.
bool SectionLayerProperty::RunWorker(SectionPropertyJob& job, bool& readOk)
{
    readOk = true;
    if (!job.read)
        return true;
    bool finished = false;
    // The work holds references to this function's locals, so it must have ended before
    // RunSectionRead returns. `finished` is set last, so a runner that answers true without having
    // run the work still counts as cancelled.
    auto work = [&job, &readOk, &finished, this] {
        readOk = job.read(m_db, m_why);
        finished = true;
    };
    return RunSectionRead(m_db, m_parent, m_busyKey, m_runner, work) && finished;
}

SectionPropertyResult SectionLayerProperty::Run(CBaseGroup*& layer, SectionPropertyJob& job)
{
    m_why.clear();
    // The pointer is compared with what the page finds, so a different layer that now bears the
    // same name in that view is not edited in its place.
    if (!layer || m_page.FindGroupInView(layer->GetName(), layer->GetViewId()) != layer)
        return SectionPropertyResult::Gone;
    const QString oldName = layer->GetName();
    const int viewId = layer->GetViewId();

    bool readOk = true;
    if (!RunWorker(job, readOk))
        return SectionPropertyResult::Cancelled;
    if (!readOk) {
        if (m_why.isEmpty())
            m_why = Tr("the line could not be read", "无法读取测线");
        ZrMessageBox::Warning(m_why, QString(), m_parent);
        return SectionPropertyResult::Failed;
    }

    // The scope opens only after the reading has succeeded, so a cancelled or failed reading
    // returns without ever starting an edit.
    std::unique_ptr<MapEditScope> scope;
    if (m_doc)
        scope = std::make_unique<MapEditScope>(m_doc);
    zr::model::CSecHTYStack* history = m_page.GetHistory();
    // The history's length before the recording marks where takeBack discards from: with 4 entries
    // before, it passes 4 and the earlier ones (0 to 3) stay.
    const int before = history ? history->GetCount() : 0;
    // The view's layers are exchanged for clones; the record keeps the
    // layers as they were, so one Undo brings the whole view back.
    const bool recorded = history && history->RecordDeleteView(viewId);
    // Undo comes first, as it needs the record that DiscardFrom then drops, and the failed step is
    // not left in the history. The layer is looked up under its old name because the undo also
    // takes back a rename.
    auto takeBack = [&] {
        if (recorded) {
            history->Undo();
            history->DiscardFrom(before);
        }
        layer = m_page.FindGroupInView(oldName, viewId);
    };
    // Looked up only now, since the recording has put clones in place of the layers; from here on
    // `layer` is stale and the work goes on with `edited`.
    CBaseGroup* edited = m_page.FindGroupInView(oldName, viewId);
    const ParentName* view = m_page.GetViewById(viewId);
    if (!edited || !view) {
        takeBack();
        return SectionPropertyResult::Gone;
    }
    // `name` follows the new name only when RenameGroup accepts it, so that the lookup at the end
    // asks for the name the layer really has.
    QString name = oldName;
    if (!job.newName.isEmpty() && job.newName != oldName) {
        // A copy: the page overwrites the record's name before it looks the
        // pane's item up by the old one.
        const QString oldViewName = view->strName;
        m_page.RenameView(oldViewName, viewId, job.newName);
        if (m_page.RenameGroup(edited, job.newName))
            name = job.newName;
    }
    // The fields are written before the rebuild so that it can work from the new settings.
    if (job.write)
        job.write(*edited);
    QString why;
    if (job.rebuild && !job.rebuild(*edited, m_page, why)) {
        takeBack();
        m_why = why.isEmpty() ? Tr("the layer could not be rebuilt", "无法重建图层") : why;
        // The edit scope ends before the message box opens, so it is not held while the user reads
        // the message.
        scope.reset();
        ZrMessageBox::Warning(m_why, QString(), m_parent);
        return SectionPropertyResult::Failed;
    }
    // The view keeps its rectangle: its layers are mapped from where the
    // rebuild laid the layer out onto it.
    if (job.layerRect) {
        // The view is fetched again because the rebuild was handed the page and may have changed
        // its views. With a layout 200 wide and a view 100 wide, the layers are drawn at half
        // their width.
        const D2DBox from = job.layerRect(*edited);
        if (const ParentName* v = m_page.GetViewById(viewId))
            m_page.RescaleView(viewId, from, v->rcView);
    }
    m_page.RebuildLayerTree(true);
    if (m_doc)
        m_doc->SetModifiedFlag(true);
    layer = m_page.FindGroupInView(name, viewId);
    return SectionPropertyResult::Applied;
}

SectionPropertyResult RunDialogRebuild(QWidget& dialog, zr::ZrPageDocument* doc, zr::model::ZrSecBasemap& page,
                                       ZrDataBase* db, const SectionLayerProperty::Runner& runner,
                                       const void* busyKey, zr::model::CBaseGroup*& layer, SectionPropertyJob& job)
{
    // Visibility is noted before hide(), after which isVisible() would be false. The dialog's
    // parent, not the hidden dialog, becomes the parent of the progress and message windows.
    const bool wasVisible = dialog.isVisible();
    dialog.hide();
    SectionLayerProperty property(doc, page, db, dialog.parentWidget());
    if (runner)
        property.SetRunner(runner);
    property.SetBusyKey(busyKey);
    const SectionPropertyResult result = property.Run(layer, job);
    if ((result == SectionPropertyResult::Cancelled || result == SectionPropertyResult::Failed) && wasVisible)
        dialog.show();
    return result;
}

bool SectionPropertyHooks::RebuildOnPage(QWidget& dialog, zr::model::CBaseGroup*& layer, ZrDataBase* db,
                                         const std::function<SectionPropertyJob()>& makeJob)
{
    // A null layer, or one whose owner is not a section page, ends as Gone and answers true: with
    // nothing left to edit, the dialog has no reason to stay open.
    auto* page = layer ? dynamic_cast<zr::model::ZrSecBasemap*>(layer->GetOwner()) : nullptr;
    if (!page) {
        m_result = SectionPropertyResult::Gone;
        return true;
    }
    SectionPropertyJob job = makeJob();
    m_result = RunDialogRebuild(dialog, m_doc, *page, db, m_runner, m_busyKey, layer, job);
    return m_result == SectionPropertyResult::Applied || m_result == SectionPropertyResult::Gone;
}

} // namespace zr::section
