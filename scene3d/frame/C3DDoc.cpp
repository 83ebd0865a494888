/*
 * Ties one 3-D map's scene to its file, its view and the single layer tree that all documents
 * share. A load builds the new scene completely before swapping it in, and a save writes the scene
 * with the live view's values or the last ones kept. The tree and the document it shows are
 * process-wide, so a scene is detached before it is replaced or destroyed and the new one attached
 * afterwards. Layer commands are looked up by id in static tables of dialog runners and enablers,
 * and run inside the scene's context.
 */
#include "scene3d/frame/C3DDoc.h"

#include <QStandardItemModel>

#include <map>

#include "platform/archive/AtomicFile.h"
#include "platform/archive/CArchive.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "platform/ui/ZrWaitCursor.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/frame/CChildFrame3D.h"
#include "scene3d/frame/CDlgNew3DLayers.h"
#include "scene3d/view/C3DView.h"

namespace zr::scene3d {

namespace {

QString DocMsg(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// The main frame's 3-D layer tree and the document whose scene it shows.
struct DocTreeState {
    // The QPointer turns null by itself when the model is deleted, but `shown` is a raw pointer;
    // ~C3DDoc clears it through DetachFromTree.
    QPointer<QStandardItemModel> tree;
    C3DDoc* shown = nullptr;
};

DocTreeState& DocTree()
{
    static DocTreeState state;
    return state;
}

// Every runner in the form that also gets the view.
std::map<int, C3DDoc::ViewLayerDialogRunner>& DocLayerDialogs()
{
    static std::map<int, C3DDoc::ViewLayerDialogRunner> runners;
    return runners;
}

} // namespace

C3DDoc::C3DDoc(QObject* parent) : ZrFileDocument(parent) {}

C3DDoc::~C3DDoc()
{
    // Members are destroyed after this body, so m_scene is still alive to let go of the tree.
    DetachFromTree();
}

void C3DDoc::SetLayerTreeModel(QStandardItemModel* tree)
{
    DocTreeState& state = DocTree();
    if (state.tree == tree)
        return;
    // This must run while state.tree is still the old model, because DetachFromTree clears
    // whichever tree is stored there. The new tree starts with no document until one calls
    // AttachLayerTree.
    if (state.shown)
        state.shown->DetachFromTree();
    state.tree = tree;
    state.shown = nullptr;
}

QStandardItemModel* C3DDoc::LayerTreeModel() { return DocTree().tree.data(); }

// `shown` can stay set after the model is deleted, so the tree is tested first.
C3DDoc* C3DDoc::AttachedDocument() { return DocTree().tree ? DocTree().shown : nullptr; }

void C3DDoc::DetachFromTree()
{
    DocTreeState& state = DocTree();
    // Only the shown document may clear the tree; otherwise closing a background map would empty
    // the active map's tree.
    if (state.shown != this)
        return;
    if (m_scene)
        m_scene->SetLayerTree(nullptr);
    if (state.tree)
        state.tree->clear();
    state.shown = nullptr;
}

void C3DDoc::SetScene(std::unique_ptr<Zr3DBase> scene)
{
    if (!scene)
        return;
    // The tree lets go of the old scene's items before the scene goes.
    DetachFromTree();
    m_scene = std::move(scene);
    // The note belongs to the scene read earlier; left in place, ReadOnlyReason would still report
    // it for the new one.
    m_readShortfall.clear();
    AttachLayerTree();
}

void C3DDoc::AttachLayerTree()
{
    DocTreeState& state = DocTree();
    if (!state.tree || !m_scene)
        return;
    // Both tests are needed: the document may be the shown one while its scene does not yet point
    // to this tree.
    if (state.shown == this && m_scene->GetLayerTree() == state.tree)
        return;
    // The other document's scene must drop its tree pointer here, since its own DetachFromTree
    // returns early once `shown` has moved on.
    if (state.shown && state.shown != this) {
        if (Zr3DBase* old = state.shown->GetScene())
            old->SetLayerTree(nullptr);
    }
    state.tree->clear();
    m_scene->SetLayerTree(state.tree);
    state.shown = this;
    m_scene->BuildLayerTree();
}

// Call this while the old view still exists: m_view reads null once the view is deleted, and its
// values can then no longer be copied.
void C3DDoc::SetView(C3DView* view)
{
    // A view going away leaves its last values behind for a later save.
    if (m_view && m_view != view)
        m_state = m_view->ViewState();
    m_view = view;
}

C3DView* C3DDoc::View() const { return m_view.data(); }

C3DViewState C3DDoc::ViewState() const
{
    return m_view ? m_view->ViewState() : m_state;
}

void C3DDoc::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        if (!m_scene)
            throw CArchiveException(CArchiveException::genericException, QStringLiteral("the map has no scene"));
        ZrWaitCursor wait;
        Write3DMap(ar, ViewState(), *m_scene);
        return;
    }
    // The reader fills only the fields the file's version carries; the
    // others keep what the program-wide record held.
    C3DViewState state = LoadedViewState();
    // `state` and `scene` are locals, so an exception here leaves both the document and the
    // program-wide record as they were.
    std::unique_ptr<Zr3DBase> scene = Read3DMap(ar, state);
    if (!scene)
        throw CArchiveException(CArchiveException::genericException, QStringLiteral("the file holds no scene"));
    // Everything was read: only now does the document change.
    LoadedViewState() = state;
    // The record also seeds the next load: a field this file carries and the next file lacks opens
    // there with this map's value.
    m_state = state;
    DetachFromTree();
    m_scene = std::move(scene);
    const QString shortfall = m_scene->ReadShortfall();
    // An empty shortfall also clears the note of an earlier load. The two-argument arg() fills
    // both places in one pass, so a "%2" inside the path is not replaced.
    m_readShortfall = shortfall.isEmpty()
                          ? QString()
                          : DocMsg("%1 was not read whole (%2). It is opened read-only, so that a save "
                                   "cannot drop the layers that were not read.",
                                   "%1 未能完整读取（%2）。已以只读方式打开，以免保存时丢失未读取的图层。")
                                .arg(GetPathName(), shortfall);
    AttachLayerTree();
}

bool C3DDoc::SaveCopyTo(const QString& path)
{
    m_lastError.clear();
    if (path.isEmpty() || !m_scene) {
        m_lastError = DocMsg("The map has no file name.", "地图没有文件名。");
        return false;
    }
    // The copy goes through the same Serialize as a normal save, so a format change there covers
    // both.
    return WriteFileAtomically(path, [this](CArchive& ar) { Serialize(ar); }, &m_lastError);
}

void C3DDoc::SetLayerDialogRunner(int commandId, LayerDialogRunner runner)
{
    // An empty runner has to be caught before wrapping: the lambda around it would not be empty,
    // so HasLayerDialog would answer true and the call would throw.
    if (!runner) {
        SetViewLayerDialogRunner(commandId, {});
        return;
    }
    SetViewLayerDialogRunner(commandId, [runner = std::move(runner)](Zr3DBase& scene, C3DView* view, QWidget*) {
        return runner(scene, view);
    });
}

void C3DDoc::SetViewLayerDialogRunner(int commandId, ViewLayerDialogRunner runner)
{
    // An empty runner erases the entry, so the table holds only callable ones and HasLayerDialog
    // can simply count.
    if (runner)
        DocLayerDialogs()[commandId] = std::move(runner);
    else
        DocLayerDialogs().erase(commandId);
}

bool C3DDoc::HasLayerDialog(int commandId) { return DocLayerDialogs().count(commandId) != 0; }

namespace {

std::map<int, C3DDoc::LayerDialogEnabler>& DocLayerEnablers()
{
    static std::map<int, C3DDoc::LayerDialogEnabler> enablers;
    return enablers;
}

} // namespace

void C3DDoc::SetLayerDialogEnabler(int commandId, LayerDialogEnabler enabler)
{
    if (enabler)
        DocLayerEnablers()[commandId] = std::move(enabler);
    else
        DocLayerEnablers().erase(commandId);
}

bool C3DDoc::CanRunLayerDialog(int commandId, const Zr3DBase& scene)
{
    if (!HasLayerDialog(commandId))
        return false;
    const auto it = DocLayerEnablers().find(commandId);
    // An enabler is asked only once a dialog is registered; without an enabler the command is
    // allowed.
    return it == DocLayerEnablers().end() || it->second(scene);
}

int C3DDoc::CommandOfLayerType(int layerType)
{
    // For example, type 4 gives 33373, while types 9, 10, 14, 15 and 20 have no entry and give 0.
    static const std::map<int, int> kCommands = {
        {0, 33058},  {1, 33059},  {2, 33060},  {3, 33350},  {4, 33373},  {5, 33374},
        {6, 33375},  {7, 33390},  {8, 33392},  {11, 33443}, {12, 33441}, {13, 33465},
        {16, 33483}, {17, 33486}, {18, 33442}, {19, 33578}, {21, 33666},
    };
    const auto it = kCommands.find(layerType);
    return it == kCommands.end() ? 0 : it->second;
}

bool C3DDoc::RunLayerCommand(int commandId)
{
    const auto it = DocLayerDialogs().find(commandId);
    if (it == DocLayerDialogs().end() || !m_scene || !CanRunLayerDialog(commandId, *m_scene))
        return false;
    // The runner is copied so that it stays valid even if its table entry is replaced or erased
    // while the dialog runs.
    const ViewLayerDialogRunner runner = it->second;
    C3DView* view = View();
    if (view)
        view->StopAnimation();
    bool changed = false;
    {
        // The dialog builds its layer in the view's context (or the shared one).
        Gl3DContextScope scope = m_scene->MakeCurrent();
        // The view is passed twice, as the view and as the parent widget. The context scope ends
        // with this block, before the redraw.
        changed = runner(*m_scene, view, view);
    }
    if (view)
        view->FitAndRedraw();
    // A dialog cancelled without a change leaves nothing to save.
    if (changed)
        SetModifiedFlag(true);
    // True means that the dialog ran, not that the scene changed.
    return true;
}

bool C3DDoc::OnCreateLayer()
{
    if (!m_scene)
        return false;
    if (C3DView* view = View())
        view->StopAnimation();
    CDlgNew3DLayers dialog(View());
    if (ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return false;
    return RunLayerCommand(CommandOfLayerType(dialog.LayerType()));
}

bool C3DDoc::OnCommand(int id)
{
    switch (id) {
    case kCmd3DSave:
    case kCmd3DSaveButton:
        if (m_frame)
            m_frame->SaveMap();
        return true;
    case kCmd3DSaveAs:
        if (m_frame)
            m_frame->SaveCopyAsAsked();
        return true;
    case kCmd3DCreateLayer:
        OnCreateLayer();
        return true;
    default:
        break;
    }
    // The id counts as handled even when RunLayerCommand refuses it, for instance when there is no
    // scene.
    if (HasLayerDialog(id)) {
        RunLayerCommand(id);
        return true;
    }
    return false;
}

bool C3DDoc::OnUpdateCommand(int id, ZrCommandState& state)
{
    switch (id) {
    case kCmd3DSave:
    case kCmd3DSaveButton:
    case kCmd3DSaveAs:
        state.enabled = m_frame != nullptr && m_scene != nullptr;
        return true;
    case kCmd3DCreateLayer:
        state.enabled = m_scene != nullptr;
        return true;
    default:
        break;
    }
    if (HasLayerDialog(id)) {
        // The scene is tested first because CanRunLayerDialog takes it by reference.
        state.enabled = m_scene != nullptr && CanRunLayerDialog(id, *m_scene);
        return true;
    }
    return false;
}

} // namespace zr::scene3d
