#pragma once
// The document of one 3-D map (".zr3d"): it owns the map's scene for its
// whole life, reads and writes the map file (C3DMapFile) with the file life
// every document file has (ZrFileDocument: atomic saves, backup, lock,
// read-only when held), and shows its scene in the main frame's 3-D layer
// tree while its window is the active one. Saving needs no GL.
//
// A map whose scene could not be read whole (a layer's reader stopped) opens
// read-only: a save would silently drop the layers not read.
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

#include "platform/ui/ZrFileDocument.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DSceneOwner.h"

class QStandardItemModel;
class QWidget;

namespace zr::scene3d {

class C3DView;
class CChildFrame3D;
class Zr3DBase;

// Commands the 3-D document answers.
inline constexpr int kCmd3DSave = 2330;
inline constexpr int kCmd3DSaveButton = 33076;
inline constexpr int kCmd3DSaveAs = 33075;
inline constexpr int kCmd3DSurface = 33058;
inline constexpr int kCmd3DCreateLayer = 33064;

class C3DDoc : public ZrFileDocument, public Zr3DSceneOwner {
    Q_OBJECT
public:
    explicit C3DDoc(QObject* parent = nullptr);
    ~C3DDoc() override;

    // ---- the scene ----
    Zr3DBase* GetScene() const override { return m_scene.get(); }
    // Takes the scene over (null is ignored), replacing the current one, and
    // shows it in the layer tree.
    void SetScene(std::unique_ptr<Zr3DBase> scene);
    void AttachLayerTree() override;
    void MarkSceneModified() override { SetModifiedFlag(true); }

    // The tree of the main frame's 3-D layer pane every document shows its
    // scene in (not owned); null: none. A tree about to go is forgotten.
    static void SetLayerTreeModel(QStandardItemModel* tree);
    static QStandardItemModel* LayerTreeModel();
    // The document whose scene the tree shows, or null.
    static C3DDoc* AttachedDocument();

    // The window showing the document (set by the window); its save
    // commands act through it.
    void SetFrame(CChildFrame3D* frame) { m_frame = frame; }
    CChildFrame3D* Frame() const { return m_frame; }

    // ---- the view ----
    // The view of the document's window (the frame sets it); the camera and
    // display values a save writes come from it.
    void SetView(C3DView* view);
    C3DView* View() const;
    // What the map stores of its view: the view's values while it lives,
    // else those the file carried (or the defaults of a new map).
    C3DViewState ViewState() const;

    // ---- the file ----
    void Serialize(CArchive& ar) override;
    // Writes a copy of the map to `path` (Save as): the map keeps its path,
    // name, lock and modified flag. False, with LastError, when it failed.
    bool SaveCopyTo(const QString& path);

    // ---- commands ----
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, ZrCommandState& state) override;
    // The layer dialog of a command (33058 "3D Surface", ...): runs modally
    // on the scene and answers whether the scene changed; the document then
    // refits and redraws, and marks the map modified when it changed.
    // Installed where the dialog exists; a command without one is not
    // offered.
    using LayerDialogRunner = std::function<bool(Zr3DBase& scene, QWidget* parent)>;
    static void SetLayerDialogRunner(int commandId, LayerDialogRunner runner);
    // The same for a dialog that needs the window's view as well (the colour
    // bar picks its corner on it; the north arrow is drawn in it). The view
    // is null when the document has none; the parent is then null too.
    using ViewLayerDialogRunner = std::function<bool(Zr3DBase& scene, C3DView* view, QWidget* parent)>;
    static void SetViewLayerDialogRunner(int commandId, ViewLayerDialogRunner runner);
    static bool HasLayerDialog(int commandId);
    // When a command can run on a scene beyond having one (3D Voxel Relief
    // needs a voxel layer); none: whenever there is a scene.
    using LayerDialogEnabler = std::function<bool(const Zr3DBase& scene)>;
    static void SetLayerDialogEnabler(int commandId, LayerDialogEnabler enabler);
    // Whether a layer command can run on `scene` now.
    static bool CanRunLayerDialog(int commandId, const Zr3DBase& scene);
    // The command of a layer type of the new-layer list (0 surface -> 33058,
    // ...); 0 for a type without one.
    static int CommandOfLayerType(int layerType);
    // Runs a layer command: stops the view's spin, opens a context scope,
    // runs the dialog, then refits, redraws and marks a changed map
    // modified. False when the command has no dialog.
    bool RunLayerCommand(int commandId);
    // "Create Layer": the new-layer dialog, then the command of the chosen
    // kind. False when cancelled or the kind has no dialog yet.
    bool OnCreateLayer();

protected:
    bool HasContents() const override { return m_scene != nullptr; }
    QString ReadOnlyReason() const override { return m_readShortfall; }
    // A 3-D map file begins with its tag, never with a long string.
    bool FirstByteFFIsEmpty() const override { return true; }

private:
    void DetachFromTree();

    std::unique_ptr<Zr3DBase> m_scene;
    QPointer<C3DView> m_view;
    CChildFrame3D* m_frame = nullptr;
    // The camera and display values the file carried (the defaults for a
    // new map): what a save without a view writes.
    C3DViewState m_state;
    QString m_readShortfall;
};

} // namespace zr::scene3d
