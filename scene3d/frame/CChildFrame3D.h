#pragma once
// The window of one open 3-D map. Its file life (names, lock, backup every
// ten minutes, close with its question, clone, rename, delete, save) is the
// one of every document file window (ZrFileFrame); its close box only hides
// it. Inside, a small main window holds the view toolbar (rotate, zoom, pan,
// full page, display settings), the "Layer Properties" dock and the 3-D
// view, which gets the window's display locks. While the window is the
// active one its scene shows in the main frame's 3-D layer tree.
#include <QPointer>
#include <QString>

#include <memory>

#include "map/frame/ZrFileFrame.h"
#include "scene3d/view/C3DDisplayLocks.h"

class CMainFrame;
class QDockWidget;
class QMainWindow;
class QToolBar;

namespace zr::scene3d {

class C3DDoc;
class C3DView;
class CDockLayer;

inline constexpr int kTreeImage3D = 4;
inline constexpr int kLayer3DPane = 33071;
inline constexpr int kView3DToolBar = 428;

class CChildFrame3D : public ZrFileFrame {
    Q_OBJECT
public:
    // A window showing `doc` (its path names the window), added to the main
    // frame's area and activated; the file is locked unless the document
    // opened read-only. Null for a null document.
    static CChildFrame3D* Create(CMainFrame& main, std::unique_ptr<C3DDoc> doc);
    static CChildFrame3D* From(ZrChildFrame* frame);

    ~CChildFrame3D() override;

    C3DDoc* Get3DDoc() const;
    C3DView* Get3DView() const;
    ZrView* GetActiveView() const override;
    C3DDisplayLocks& DisplayLocks() { return m_locks; }

    QToolBar* ViewToolBar() const;
    QDockWidget* PropertiesDock() const;
    // The dock's contents: the display panel and the layer properties.
    CDockLayer* PropertiesPane() const;

    // The window became the active one: its tree item is selected, the
    // status panes cleared, its scene shown in the 3-D layer tree (a
    // maximised window shows the 3-D layer pane alone).
    void OnChildActivate();
    // Another window became the active one: the view stops spinning.
    void OnChildDeactivate();

    // Save as: the file question ("Project As"), then SaveCopyAs.
    bool SaveCopyAsAsked();
    // Writes a copy of the map to `path`; the window keeps its file, lock
    // and modified flag. A file held by another window or program is not
    // written over. False (with a message) when nothing was written.
    bool SaveCopyAs(const QString& path);

protected:
    void OpenCopy(const QString& path) override;
    QString SaveQuestion() const override;
    QString CopyQuestion() const override;
    QString ProposedRename(const QString& folder, const QString& name) const override;
    void focusInEvent(QFocusEvent* event) override;

private:
    explicit CChildFrame3D(CMainFrame& main);
    void BuildInside();

    // The inside goes with the window before the window's own end.
    QPointer<QMainWindow> m_inner;
    QPointer<QToolBar> m_toolBar;
    QPointer<QDockWidget> m_dock;
    QPointer<CDockLayer> m_properties;
    QPointer<C3DView> m_view;
    C3DDisplayLocks m_locks;
    // Set when the window starts to go: activation changes that its end
    // sets off no longer reach the parts already gone.
    bool m_ending = false;
};

} // namespace zr::scene3d
