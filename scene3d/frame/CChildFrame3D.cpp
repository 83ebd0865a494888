/*
 * Builds and runs the sub-window of one 3-D map. Create makes the inner widgets first, then takes
 * over the document and links document, frame and view to each other, and only then adds the
 * window to the main frame, so that activation finds everything in place. From then on the toolbar
 * sends command numbers to the view, a layer change in the dock redraws the view and marks the
 * document as modified, and activation or focus attaches the document's layer tree. View and
 * display panel work on one set of display locks held by the window, so the destructor has to cut
 * those links before the members go.
 */
#include "scene3d/frame/CChildFrame3D.h"

#include <QAction>
#include <QDir>
#include <QDockWidget>
#include <QFrame>
#include <QScrollArea>
#include <QScrollBar>
#include <QFileInfo>
#include <QFocusEvent>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>

#include "app/CMainFrame.h"
#include "app/project/ZrProjectFile.h"
#include "platform/lock/ZrDocumentLock.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/panes/CDlgDock3DDisplay.h"
#include "scene3d/panes/CDlgDockLayer.h"
#include "scene3d/panes/CDockLayer.h"
#include "scene3d/view/C3DView.h"
#include "scene3d/view/View3DIcons.h"

namespace zr::scene3d {

namespace {

QString FrameMsg(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// The buttons of the view toolbar: command, text, prompt.
struct ToolButton3D {
    // 0 marks a separator: BuildInside adds one and skips the null texts of that row.
    int id;
    const char* english;
    const char* chinese;
    const char* promptEnglish;
    const char* promptChinese;
};
constexpr ToolButton3D kToolButtons3D[] = {
    {C3DView::kCmdRotate, "Rotate", "旋转", "Use the Mouse to Rotate", "用鼠标旋转"},
    {C3DView::kCmdZoom, "Zoom", "缩放", "Use the Mouse to Zoom", "用鼠标缩放"},
    {C3DView::kCmdPan, "Pan", "平移", "Use the Mouse to Pan", "用鼠标平移"},
    {C3DView::kCmdFullPage, "Full Page", "全图", "Restore to Default Location", "恢复到默认位置"},
    {0, nullptr, nullptr, nullptr, nullptr},
    {C3DView::kCmdDisplayPanel, "3D Display Settings", "三维显示设置", "3D Display Settings", "三维显示设置"},
};

// Goes into the dock's object name, which becomes "LayerProperties32801".
constexpr int kPropertiesDockId = 32801;

} // namespace

CChildFrame3D::CChildFrame3D(CMainFrame& main) : ZrFileFrame(main, ZrDocKind::Scene3D, true)
{
    SetWorkspaceCategory(QStringLiteral("3D Map"));
    SetHidesOnClose(true);
}

CChildFrame3D::~CChildFrame3D()
{
    m_ending = true;
    // The panel lets go of the locks, which go with this object, before
    // the inside does.
    if (m_properties) {
        m_properties->DisplayPanel()->SetLocks(nullptr);
        // The hook captures this window, so it is emptied while the window is still whole; the
        // panel is a child widget and lives on until the base class deletes its children.
        m_properties->LayerDialog()->SetChangedHook({});
    }
    // The view goes before the document it borrows the scene from; the
    // document keeps the view's last values.
    if (C3DDoc* doc = Get3DDoc()) {
        // The document was handed to the base part of the frame in Create and is still reachable
        // here; without these two calls it would keep pointers to a view and a window that are
        // about to go.
        doc->SetView(nullptr);
        doc->SetFrame(nullptr);
    }
}

// Gives null for a null frame as well as for a window of another kind, so a caller can pass
// whatever happens to be active.
CChildFrame3D* CChildFrame3D::From(ZrChildFrame* frame) { return qobject_cast<CChildFrame3D*>(frame); }

C3DDoc* CChildFrame3D::Get3DDoc() const { return qobject_cast<C3DDoc*>(GetDocument()); }

// A QPointer turns null when its widget is deleted, so this getter and the four below answer null
// rather than with a dead pointer.
ZrView* CChildFrame3D::GetActiveView() const { return m_view.data(); }

C3DView* CChildFrame3D::Get3DView() const { return m_view.data(); }

QToolBar* CChildFrame3D::ViewToolBar() const { return m_toolBar.data(); }

QDockWidget* CChildFrame3D::PropertiesDock() const { return m_dock.data(); }

CDockLayer* CChildFrame3D::PropertiesPane() const { return m_properties.data(); }

// Create runs this before the document is set, so nothing here may use the document directly; the
// lambdas look it up at the time they fire.
void CChildFrame3D::BuildInside()
{
    // A sub-window has no dock areas: a small main window inside holds the
    // toolbar, the dock and the view.
    m_inner = new QMainWindow;
    m_inner->setObjectName(QStringLiteral("Inner3DWindow"));
    m_view = new C3DView(m_inner);
    // The display panel gets the same address further down, so both read and change one set of
    // locks.
    m_view->SetDisplayLocks(&m_locks);
    m_inner->setCentralWidget(m_view);

    m_toolBar = new QToolBar(FrameMsg("3D View", "三维视图"), m_inner);
    m_toolBar->setObjectName(QStringLiteral("ViewToolBar%1").arg(kView3DToolBar));
    for (const ToolButton3D& b : kToolButtons3D) {
        if (b.id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* action = m_toolBar->addAction(View3DIcon(b.id), FrameMsg(b.english, b.chinese));
        action->setObjectName(QStringLiteral("Cmd%1").arg(b.id));
        action->setToolTip(FrameMsg(b.promptEnglish, b.promptChinese));
        action->setStatusTip(FrameMsg(b.promptEnglish, b.promptChinese));
        // The row is only a loop reference, so the number is copied for the lambda, which runs
        // long after the loop has ended.
        const int id = b.id;
        connect(action, &QAction::triggered, this, [this, id] {
            if (m_view)
                m_view->OnCommand(id);
        });
    }
    m_inner->addToolBar(Qt::TopToolBarArea, m_toolBar);

    m_dock = new QDockWidget(FrameMsg("Layer Properties", "图层属性"), m_inner);
    m_dock->setObjectName(QStringLiteral("LayerProperties%1").arg(kPropertiesDockId));
    // The display panel drives this window's view and its locks; a change
    // of the shown layer redraws the view and is a change of the map.
    m_properties = new CDockLayer(m_dock);
    m_properties->setMinimumWidth(200);
    m_properties->DisplayPanel()->SetLocks(&m_locks);
    m_properties->DisplayPanel()->SetView(m_view);
    m_properties->LayerDialog()->SetChangedHook([this] {
        if (m_view)
            m_view->Redraw();
        if (C3DDoc* doc = Get3DDoc())
            doc->MarkSceneModified();
    });
    // The panels are taller than a small window: they scroll rather than
    // push the window beyond the main frame.
    auto* scroller = new QScrollArea(m_dock);
    scroller->setWidgetResizable(true);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The scroll area takes the panel over from the dock and deletes it with itself.
    scroller->setWidget(m_properties);
    // With the horizontal bar off, anything wider than the area could not be reached, so the
    // minimum is the panel's hint plus the vertical bar. A hint of 260 and a bar of 16 give 276.
    scroller->setMinimumWidth(m_properties->sizeHint().width() + scroller->verticalScrollBar()->sizeHint().width());
    m_dock->setWidget(scroller);
    m_inner->addDockWidget(Qt::LeftDockWidgetArea, m_dock);
    // The first function tells whether the dock is out, the second flips it. Both ask isHidden,
    // because isVisible would also be false whenever the window around the dock is hidden.
    m_view->SetPropertiesDockHooks([this] { return m_dock && !m_dock->isHidden(); },
                                   [this] {
                                       if (m_dock)
                                           m_dock->setVisible(m_dock->isHidden());
                                   });
    // The inner window was made without a parent; it becomes a child of the sub-window here and is
    // deleted with it.
    setWidget(m_inner);
}

CChildFrame3D* CChildFrame3D::Create(CMainFrame& main, std::unique_ptr<C3DDoc> doc)
{
    if (!doc)
        return nullptr;
    auto* frame = new CChildFrame3D(main);
    frame->BuildInside();
    // Taken before the move below, after which `doc` is empty.
    C3DDoc* d = doc.get();
    const QString path = d->GetPathName();
    frame->SetDocument(std::move(doc));
    d->SetFrame(frame);
    d->SetView(frame->m_view.data());
    frame->SetMapFile(QFileInfo(path).fileName(), path);
    // A path with no file behind it, as for a new map that has not been written yet, takes no lock
    // here.
    if (!d->IsReadOnly() && !d->IsFileLocked() && QFileInfo(path).isFile())
        frame->LockMapFile(path);
    main.AddChildFrame(frame);
    frame->SetTreeImage(kTreeImage3D);
    main.ActivateChildFrame(frame);
    frame->m_view->OnInitialUpdate();
    // Called directly, so that the status panes and the layer tree are this map's even when the
    // activation above brings no signal.
    frame->OnChildActivate();
    frame->StartBackupTimer();
    frame->ShowReadOnlyNotice();
    return frame;
}

void CChildFrame3D::OnChildActivate()
{
    if (!m_main || m_ending)
        return;
    ActivateTreeItem(kTreeImage3D);
    // Pane 0 keeps its text; panes 1 to 3 are emptied.
    for (int pane = 1; pane <= 3; ++pane)
        m_main->SetPaneText(pane, QString());
    // A maximised 3-D window works with the 3-D layer pane alone.
    if (isMaximized()) {
        m_main->ShowLayerPanes(false, false, false, true);
        if (QDockWidget* pane = m_main->Pane(kLayer3DPane); pane && !pane->isVisible()) {
            pane->show();
            pane->raise();
        }
    }
    if (C3DDoc* doc = Get3DDoc())
        doc->AttachLayerTree();
}

void CChildFrame3D::OnChildDeactivate()
{
    if (!m_ending && m_view)
        m_view->StopAnimation();
}

void CChildFrame3D::focusInEvent(QFocusEvent* event)
{
    // Focus can return without the window being activated anew, so the layer tree is attached here
    // too, after the base class has handled the event.
    ZrFileFrame::focusInEvent(event);
    if (C3DDoc* doc = Get3DDoc(); doc && !m_ending)
        doc->AttachLayerTree();
}

void CChildFrame3D::OpenCopy(const QString& path)
{
    if (!m_main)
        return;
    constexpr int kRecoveryAsk = -1;
    // The main frame opens the copy by its file type, for which the installer in Zr3DWindows.cpp
    // registers Open3DMapFile.
    m_main->OpenDocumentOfType(kProjectScene3D, path, kRecoveryAsk);
}

QString CChildFrame3D::SaveQuestion() const
{
    return FrameMsg("Do you want to save the 3D map %1?", "是否保存三维地图%1？").arg(MapName());
}

QString CChildFrame3D::CopyQuestion() const
{
    return FrameMsg("The 3D map has been revised. Do you want to save it?", "三维地图已修改，是否保存？");
}

QString CChildFrame3D::ProposedRename(const QString& folder, const QString& name) const
{
    return FreeRenameNameAtDot(folder, name);
}

bool CChildFrame3D::SaveCopyAsAsked()
{
    QString path = ZrFilePicker::GetSaveFileName(FrameMsg("Project As", "另存为"), QFileInfo(MapPath()).path(),
                                                 FrameMsg("Project (*.zr3d)", "工程 (*.zr3d)"), m_main);
    if (path.isEmpty())
        return false;
    // "pit" becomes "pit.zr3d", while "pit.v2" already has a suffix and stays as it is.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".zr3d");
    return SaveCopyAs(path);
}

bool CChildFrame3D::SaveCopyAs(const QString& chosen)
{
    C3DDoc* doc = Get3DDoc();
    if (!doc || chosen.isEmpty() || doc->RefuseIfBusy(m_main))
        return false;
    const QString caption = FrameMsg("Save as", "另存为");
    const QString path = QFileInfo(chosen).absoluteFilePath();
    // Both sides are made absolute, so a relative spelling of the window's own file is still
    // recognised. That choice is an ordinary save, and it is settled before the lock test below,
    // which this window's own lock might otherwise trip.
    if (path == QFileInfo(MapPath()).absoluteFilePath())
        return SaveMap();
    if (ZrDocumentLock::IsHeldAnywhere(path)) {
        ShowError(FrameMsg("%1 is in use by another window or program.", "%1 正被其他窗口或程序使用。")
                      .arg(QDir::toNativeSeparators(path)),
                  caption);
        return false;
    }
    if (!doc->SaveCopyTo(path)) {
        ShowError(FrameMsg("The map %1 was not saved:\n%2", "地图 %1 未保存：\n%2")
                      .arg(QDir::toNativeSeparators(path), doc->LastError()),
                  caption);
        return false;
    }
    return true;
}

} // namespace zr::scene3d
