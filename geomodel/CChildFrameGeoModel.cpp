/*
 * Builds and runs the window of an implicit 3D model: a plan pane above a section pane on the
 * left, the 3D view on the right, and a toolbar inside the frame. Create puts a frame together in
 * a fixed order, document first, because the panes are constructed with it. Toolbar clicks go
 * either to the active 2-D view or to the document, and UpdateToolBar then reads the button states
 * back from the same two. Pane sizes are kept as one number per splitter and scaled when the
 * splitter's resize event arrives through the event filter. m_ending, set by the destructor, holds
 * back refreshes during teardown.
 */
#include "geomodel/CChildFrameGeoModel.h"

#include <QAction>
#include <QDockWidget>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QMainWindow>
#include <QResizeEvent>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <utility>

#include "app/CMainFrame.h"
#include "app/project/ZrProjectFile.h"
#include "app/resources/ZrIcons.h"
#include "geomodel/CGeoModelDoc.h"
#include "geomodel/view2d/CGeoModelTabView.h"
#include "geomodel/view2d/CGeoModelView.h"
#include "geomodel/view3d/CGeoModel3DView.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrCommandTarget.h"

namespace zr::geomodel {

namespace {

QString GeoFrameMsg(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// The buttons of the model toolbar (0: a separator): command, the prompt and
// tooltip (split at the line break), and the theme image for a command
// without an image of its own.
struct GeoToolButton {
    int id;
    const char* english;
    const char* chinese;
    const char* themeName;
    QStyle::StandardPixmap fallback;
};
// Buttons appear in the order of the table. An entry with id 0 becomes a separator, and its null
// texts are never read.
constexpr GeoToolButton kGeoToolButtons[] = {
    {kCmdGeoLayerPane, "Hide or display the current layer management area \n Layer Management Area",
     "隐藏或显示当前图层管理区\n图层管理区", "view-list-tree", QStyle::SP_FileDialogListView},
    {kCmdGeo3DSettings, "Open the 3D display setting interface \n3D Display Settings ", "打开三维显示设置界面\n三维显示设置",
     "preferences-system", QStyle::SP_FileDialogDetailedView},
    {0, nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
    {kCmdGeoResetView, "\n Reset View", "\n复位视图", "zoom-fit-best", QStyle::SP_BrowserReload},
    {kCmdGeoPan, "\n Pan", "\n平移", "transform-move", QStyle::SP_ArrowRight},
    {kCmdGeoDragZoom, "\nDrag for Zoom", "\n拉框放大", "zoom-in", QStyle::SP_ArrowUp},
    {0, nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
    {kCmdGeoModeNone, "\n No Operation", "\n无操作", "edit-select", QStyle::SP_DialogNoButton},
    {0, nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
    {kCmdGeoModeRect, "Select data by rectangle\n Rectangle Selection", "矩形选择数据\n矩形选择", "edit-select-all",
     QStyle::SP_TitleBarMaxButton},
    {kCmdGeoModePolygon, "Select data by polygon\n Polygon Selection", "多边形选择数据\n多边形选择", "draw-polygon",
     QStyle::SP_TitleBarShadeButton},
    {0, nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
    {kCmdGeoModeFeature, "\n Add Feature Points", "\n添加特征点", "list-add", QStyle::SP_DialogApplyButton},
    {kCmdGeoModeBoundary, "Draw formation boundary points\n Add Formation Boundary ", "绘制地层界线点\n添加地层界线",
     "draw-freehand", QStyle::SP_DialogResetButton},
    {kCmdGeoModeOccurrence, "\n Add Occurrence", "\n添加产状", "draw-arrow-forward", QStyle::SP_ArrowForward},
    {0, nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
    {kCmdGeoDeleteData, "Delete feature points or occurrences \n Delete Data", "删除特征点或产状\n删除数据",
     "edit-delete", QStyle::SP_TrashIcon},
    {0, nullptr, nullptr, nullptr, QStyle::SP_CustomBase},
    {kCmdGeoCompute, "Implicit Interpolation Calculation", "隐式插值计算", "system-run", QStyle::SP_MediaPlay},
};

// The 2-D views' own commands on the toolbar.
bool GeoFrameIsViewCommand(int id)
{
    // The commands listed here are routed to the active 2-D view in RunToolCommand and
    // UpdateToolBar; any other id goes to the document. A new view command has to be added here to
    // reach the view.
    return id == kCmdGeoResetView || id == kCmdGeoPan || id == kCmdGeoDragZoom || id == kCmdGeoDeleteData;
}

constexpr char kGeoModelExtension[] = ".zrGModel";

// The model windows from their construction to the start of their
// destruction.
std::set<const QObject*>& GeoFramesLiving()
{
    static std::set<const QObject*> frames;
    return frames;
}

} // namespace

CChildFrameGeoModel::CChildFrameGeoModel(CMainFrame& main) : ZrFileFrame(main, ZrDocKind::GeoModel, true)
{
    SetWorkspaceCategory(QStringLiteral("Implicit 3D Model"));
    SetHidesOnClose(true);
    GeoFramesLiving().insert(this);
}

CChildFrameGeoModel::~CChildFrameGeoModel()
{
    // Leaving the set first makes Living answer null while the rest of the teardown runs. m_ending
    // must be set before the dialog is closed, since CloseDisplaySettingsDialog would otherwise
    // refresh the toolbar. The document is then told to drop its pointer to this frame.
    GeoFramesLiving().erase(this);
    m_ending = true;
    CloseDisplaySettingsDialog();
    if (CGeoModelDoc* doc = GetModelDoc())
        doc->SetFrame(nullptr);
}

CChildFrameGeoModel* CChildFrameGeoModel::From(ZrChildFrame* frame) { return qobject_cast<CChildFrameGeoModel*>(frame); }

CChildFrameGeoModel* CChildFrameGeoModel::Living(const QObject* object)
{
    // The lookup compares addresses and reads nothing through the pointer, so it may be asked
    // about an object that is already destroyed. The cast below is reached only for addresses in
    // the set, which the constructor of this class puts there.
    if (!object || GeoFramesLiving().count(object) == 0)
        return nullptr;
    return static_cast<CChildFrameGeoModel*>(const_cast<QObject*>(object));
}

CGeoModelDoc* CChildFrameGeoModel::GetModelDoc() const { return qobject_cast<CGeoModelDoc*>(GetFileDoc()); }

CGeoModel3DView* CChildFrameGeoModel::Get3DViewPane() const { return m_view3d.data(); }

CGeoModelTabView* CChildFrameGeoModel::GetPlanTabPane() const { return m_planTabs.data(); }

CGeoModelTabView* CChildFrameGeoModel::GetSectionTabPane() const { return m_sectionTabs.data(); }

QToolBar* CChildFrameGeoModel::ModelToolBar() const { return m_toolBar.data(); }

// A remembered press stops counting once its pane shows another tab; the plan pane's current view
// then answers, even if the press was in the section pane. The result can be null, so callers
// check it.
ZrView* CChildFrameGeoModel::GetActiveView() const
{
    // The 2-D view pressed last while it is still its pane's current tab;
    // else the plan pane's.
    for (CGeoModelTabView* tabs : {m_planTabs.data(), m_sectionTabs.data()})
        if (tabs && m_pressedView && tabs->ActiveView() == m_pressedView.data())
            return m_pressedView.data();
    return m_planTabs ? m_planTabs->ActiveView() : nullptr;
}

void CChildFrameGeoModel::BuildInside()
{
    // The document must already be attached, as Create does, because the panes below receive this
    // pointer when they are constructed.
    CGeoModelDoc* doc = GetModelDoc();
    // A sub-window has no tool areas: a small main window inside holds the
    // toolbar and the panes.
    m_inner = new QMainWindow;
    m_inner->setObjectName(QStringLiteral("InnerGeoModelWindow"));
    m_columns = new QSplitter(Qt::Horizontal, m_inner);
    m_columns->setObjectName(QStringLiteral("GeoModelColumns"));
    m_columns->setChildrenCollapsible(false);
    m_rows = new QSplitter(Qt::Vertical, m_columns);
    m_rows->setObjectName(QStringLiteral("GeoModelRows"));
    m_rows->setChildrenCollapsible(false);
    m_planTabs = new CGeoModelPlanTabView(doc, m_rows);
    m_sectionTabs = new CGeoModelSecTabView(doc, m_rows);
    m_rows->addWidget(m_planTabs);
    m_rows->addWidget(m_sectionTabs);
    // Pane 2 of the main window's status bar shows where the mouse is in a
    // 2-D view while the window is the active one.
    const auto passStatus = [this](CGeoModelView* view) {
        // The press is only remembered here; GetActiveView decides later whether it still counts.
        connect(view, &CGeoModelView::viewActivated, this, [this](CGeoModelView* v) { m_pressedView = v; });
        connect(view, &CGeoModelView::statusTextChanged, this, [this](const QString& text) {
            if (m_main && m_main->ActiveChildFrame() == this) {
                m_main->SetPaneText(2, text);
                m_main->SetPaneTip(2, text);
            }
        });
    };
    // Tabs that exist now are connected by the loop, later ones through viewAdded. Without both,
    // some views would neither report the mouse position nor become the active view.
    for (CGeoModelTabView* tabs : {m_planTabs.data(), m_sectionTabs.data()}) {
        for (int i = 0; i < tabs->TabCount(); ++i)
            if (CGeoModelView* view = tabs->TabViewAt(i))
                passStatus(view);
        connect(tabs, &CGeoModelTabView::viewAdded, this, passStatus);
    }
    m_view3d = new CGeoModel3DView(doc, m_columns);
    m_columns->addWidget(m_rows);
    m_columns->addWidget(m_view3d);
    // The minimum of 10 matches the lower bound that LayoutClient and ResizeClient put on each
    // share.
    for (QWidget* pane : {static_cast<QWidget*>(m_planTabs.data()), static_cast<QWidget*>(m_sectionTabs.data()),
                          static_cast<QWidget*>(m_view3d.data())})
        pane->setMinimumSize(10, 10);
    m_inner->setCentralWidget(m_columns);
    // The splitter's own resize event is what drives ResizeClient, so the shares follow the area
    // left after the toolbar, not the size of the whole frame.
    m_columns->installEventFilter(this);
    // A pane the user drags keeps its new share through later resizes.
    connect(m_columns, &QSplitter::splitterMoved, this, [this] {
        // Only the left width is stored; the right pane gets the remainder of the client width at
        // the next resize.
        if (m_columns && m_columns->sizes().size() == 2)
            m_columnIdeal = m_columns->sizes().front();
    });
    connect(m_rows, &QSplitter::splitterMoved, this, [this] {
        if (m_rows && m_rows->sizes().size() == 2)
            m_rowIdeal = m_rows->sizes().front();
    });

    m_toolBar = new QToolBar(GeoFrameMsg("Geological Model", "地质模型"), m_inner);
    m_toolBar->setObjectName(QStringLiteral("GeoModelToolBar%1").arg(kGeoModelToolBar));
    m_toolBar->setAllowedAreas(Qt::AllToolBarAreas);
    for (const GeoToolButton& b : kGeoToolButtons) {
        if (b.id == 0) {
            m_toolBar->addSeparator();
            continue;
        }
        const QString text = GeoFrameMsg(b.english, b.chinese);
        // "Select data by polygon\n Polygon Selection" gives the prompt "Select data by polygon"
        // and the tip "Polygon Selection". "\n Pan" has an empty prompt, so the status bar shows
        // the tip instead. A text without a break serves as both.
        const qsizetype br = text.indexOf(QLatin1Char('\n'));
        const QString prompt = (br < 0 ? text : text.left(br)).trimmed();
        const QString tip = (br < 0 ? text : text.mid(br + 1)).trimmed();
        const QIcon icon = HasOwnCommandIcon(b.id) ? CommandIcon(b.id) : ThemedIcon(b.themeName, b.fallback);
        QAction* action = m_toolBar->addAction(icon, tip);
        action->setObjectName(QStringLiteral("Cmd%1").arg(b.id));
        action->setToolTip(tip);
        action->setStatusTip(prompt.isEmpty() ? tip : prompt);
        // UpdateToolBar finds the command of a button through this data. Separators carry none,
        // which reads back as 0 and makes it pass over them.
        action->setData(b.id);
        const int id = b.id;
        connect(action, &QAction::triggered, this, [this, id] { RunToolCommand(id); });
    }
    m_inner->addToolBar(Qt::TopToolBarArea, m_toolBar);
    setWidget(m_inner);
}

CChildFrameGeoModel* CChildFrameGeoModel::Create(CMainFrame& main, std::unique_ptr<CGeoModelDoc> doc)
{
    if (!doc)
        return nullptr;
    auto* frame = new CChildFrameGeoModel(main);
    // The plain pointer is taken before ownership moves into the frame, since `doc` is empty after
    // SetDocument.
    CGeoModelDoc* d = doc.get();
    const QString path = d->GetPathName();
    frame->SetDocument(std::move(doc));
    d->SetFrame(frame);
    frame->BuildInside();
    frame->SetMapFile(QFileInfo(path).fileName(), path);
    // The lock is requested only for a writable document that is not marked as locked and whose
    // path names an existing file.
    if (!d->IsReadOnly() && !d->IsFileLocked() && QFileInfo(path).isFile())
        frame->LockMapFile(path);
    main.AddChildFrame(frame);
    frame->SetTreeImage(kTreeImageGeoModel);
    main.ActivateChildFrame(frame);
    // The splitter's present size becomes the base that later resizes scale from, and both
    // splitters start at equal halves.
    if (frame->m_columns)
        frame->LayoutClient(frame->m_columns->width(), frame->m_columns->height());
    frame->OnChildActivate();
    frame->StartBackupTimer();
    frame->UpdateToolBar();
    frame->ShowReadOnlyNotice();
    return frame;
}

// ---- layout ----

void CChildFrameGeoModel::LayoutClient(int width, int height)
{
    // This resets both shares to half, dropping what the user dragged. A width of 1000 gives 500
    // and 500; a width of 15 gives 10 and 10, since neither side may fall below 10.
    m_clientWidth = width;
    m_clientHeight = height;
    m_columnIdeal = std::max(10, int(width * 0.5));
    m_rowIdeal = std::max(10, int(height * 0.5));
    m_created = true;
    if (m_columns)
        m_columns->setSizes({m_columnIdeal, std::max(10, width - m_columnIdeal)});
    if (m_rows)
        m_rows->setSizes({m_rowIdeal, std::max(10, height - m_rowIdeal)});
}

void CChildFrameGeoModel::ResizeClient(int width, int height)
{
    // An empty size would scale the shares down to the minimum and make the next real size start
    // over with halves, so it is ignored and the user's shares survive.
    if (width <= 0 || height <= 0)
        return;
    // The first real size lays the panes out.
    if (!m_created || m_clientWidth <= 0 || m_clientHeight <= 0) {
        LayoutClient(width, height);
        return;
    }
    // Scales the share and rounds to the nearest pixel: a left pane of 300 in a width of 1000
    // becomes 450 when the width grows to 1500, and the right pane gets 1050. The stored client
    // size may be replaced only after both shares are computed, as it is the divisor.
    m_columnIdeal = std::max(10, int(std::floor(double(width) / m_clientWidth * m_columnIdeal + 0.5)));
    m_rowIdeal = std::max(10, int(std::floor(double(height) / m_clientHeight * m_rowIdeal + 0.5)));
    m_clientWidth = width;
    m_clientHeight = height;
    if (m_columns)
        m_columns->setSizes({m_columnIdeal, std::max(10, width - m_columnIdeal)});
    if (m_rows)
        m_rows->setSizes({m_rowIdeal, std::max(10, height - m_rowIdeal)});
}

bool CChildFrameGeoModel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_columns && event->type() == QEvent::Resize && !m_ending) {
        const QSize size = static_cast<QResizeEvent*>(event)->size();
        // A resize to the size already laid out changes nothing. The event is passed on to the
        // base class in either case.
        if (size.width() != m_clientWidth || size.height() != m_clientHeight)
            ResizeClient(size.width(), size.height());
    }
    return ZrFileFrame::eventFilter(watched, event);
}

// ---- commands ----

void CChildFrameGeoModel::RunToolCommand(int id)
{
    // A view command without an active 2-D view does nothing; it is not offered to the document
    // instead.
    if (GeoFrameIsViewCommand(id)) {
        if (ZrView* view = GetActiveView())
            view->OnCommand(id);
    } else if (CGeoModelDoc* doc = GetModelDoc()) {
        doc->OnCommand(id);
    }
    // Runs even if nothing handled the command: Qt flips a checkable action before it emits
    // triggered, and this sets the button back to the real state.
    UpdateToolBar();
}

void CChildFrameGeoModel::UpdateToolBar()
{
    if (!m_toolBar)
        return;
    for (QAction* action : m_toolBar->actions()) {
        const int id = action->data().toInt();
        if (id == 0)
            continue;
        ZrCommandState state;
        bool known = false;
        if (GeoFrameIsViewCommand(id)) {
            ZrView* view = GetActiveView();
            known = view && view->OnUpdateCommand(id, state);
            if (!view)
                state.enabled = false;
        } else if (CGeoModelDoc* doc = GetModelDoc()) {
            known = doc->OnUpdateCommand(id, state);
        }
        // A command its handler knows follows the reported state. An unknown one stays enabled if
        // it belongs to the document, while an unknown view command needs an active view.
        action->setEnabled(known ? state.enabled : !GeoFrameIsViewCommand(id) || GetActiveView());
        action->setCheckable(state.checkable);
        // setChecked emits toggled but not triggered, so refreshing the buttons does not run their
        // commands again.
        action->setChecked(state.checkable && state.checked);
    }
}

bool CChildFrameGeoModel::OnCommand(int id)
{
    // Unlike RunToolCommand, this asks the document alone, and the answer tells the caller whether
    // the command was handled. The toolbar is refreshed only if it was.
    CGeoModelDoc* doc = GetModelDoc();
    const bool done = doc && doc->OnCommand(id);
    if (done)
        UpdateToolBar();
    return done;
}

bool CChildFrameGeoModel::OnUpdateCommand(int id, ZrCommandState& state)
{
    CGeoModelDoc* doc = GetModelDoc();
    return doc && doc->OnUpdateCommand(id, state);
}

// ---- display settings ----

void CChildFrameGeoModel::SetDisplaySettingsDialog(QWidget* dialog)
{
    // Setting the same dialog again leaves it open; a different one, or null, closes the current
    // dialog first.
    if (m_settingsDialog && m_settingsDialog != dialog)
        CloseDisplaySettingsDialog();
    m_settingsDialog = dialog;
    UpdateToolBar();
}

void CChildFrameGeoModel::CloseDisplaySettingsDialog()
{
    // The model's display parameters hold a pointer to the dialog too, and it has to be cleared
    // before the dialog goes away.
    if (CGeoModelDoc* doc = GetModelDoc(); doc && doc->GetModel())
        doc->GetModel()->GetDisplayParam()->settingsDialog = nullptr;
    if (m_settingsDialog) {
        // The member is cleared before close(), so a call that comes back here while the dialog
        // closes finds nothing left to close. deleteLater puts the deletion off to the event loop,
        // which allows the dialog's own code to be running now.
        QWidget* dialog = m_settingsDialog;
        m_settingsDialog = nullptr;
        dialog->close();
        dialog->deleteLater();
    }
    if (!m_ending)
        UpdateToolBar();
}

// ---- activation ----

void CChildFrameGeoModel::OnChildActivate()
{
    if (!m_main || m_ending)
        return;
    ActivateTreeItem(kTreeImageGeoModel);
    // Clears the status texts left by the window active before; pane 2 is filled again when the
    // mouse moves in a 2-D view.
    for (int pane = 1; pane <= 3; ++pane)
        m_main->SetPaneText(pane, QString());
    // A maximised model window works with the model pane alone.
    if (isMaximized()) {
        m_main->ShowLayerPanes(false, false, false, true);
        if (QDockWidget* pane = m_main->Pane(kGeoModelPane); pane && !pane->isVisible())
            pane->show();
    }
    if (CGeoModelDoc* doc = GetModelDoc())
        doc->ActivateModelTree();
    UpdateToolBar();
}

void CChildFrameGeoModel::focusInEvent(QFocusEvent* event)
{
    ZrFileFrame::focusInEvent(event);
    // Focus can return without a new activation of the window, so the model tree is brought up
    // here as well.
    if (CGeoModelDoc* doc = GetModelDoc(); doc && !m_ending)
        doc->ActivateModelTree();
}

// ---- the file ----

bool CChildFrameGeoModel::IsModelModified() const
{
    const CGeoModelDoc* doc = GetModelDoc();
    return doc && doc->IsModified();
}

bool CChildFrameGeoModel::RenameModelFile(QString& label)
{
    QString name = label.trimmed();
    // "ore" becomes "ore.zrGModel", and a name that already has the extension stays as it is.
    // Empty names and names with a forbidden character go to RenameMap without an extension added.
    if (!HasForbiddenCharacter(name) && !name.isEmpty() && !HasExtension(name, QLatin1String(kGeoModelExtension)))
        name += QLatin1String(kGeoModelExtension);
    if (!RenameMap(name))
        return false;
    // The caller's label takes the completed name only after the rename succeeded; on failure it
    // keeps the text as typed.
    label = name;
    return true;
}

void CChildFrameGeoModel::OpenCopy(const QString& path)
{
    if (!m_main)
        return;
    constexpr int kRecoveryAsk = -1;
    m_main->OpenDocumentOfType(kProjectGeoModel, path, kRecoveryAsk);
}

QString CChildFrameGeoModel::SaveQuestion() const
{
    return GeoFrameMsg("Do you want to save the geological model %1?", "是否保存地质模型%1？").arg(MapName());
}

QString CChildFrameGeoModel::CopyQuestion() const
{
    return GeoFrameMsg("The geological model has been modified. Do you want to save it?",
                       "地质模型已修改，是否保存？");
}

QString CChildFrameGeoModel::ProposedRename(const QString& folder, const QString& name) const
{
    // "b.zrGModel" taken: "b(2).zrGModel", "b(3).zrGModel", ...
    return FreeRenameNameAtDot(folder, name);
}

} // namespace zr::geomodel
