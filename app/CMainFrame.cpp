#include "app/CMainFrame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QDockWidget>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <algorithm>

#include "app/ZoralMenuBar.h"
#include "app/ZrMenuRows.h"
#include "app/ZrAppPaths.h"
#include "app/commands/ZrCommandDispatcher.h"
#include "app/commands/ZrCommandReference.h"
#include "app/commands/ZrCommandTable.h"
#include "app/resources/ZrIcons.h"
#include "app/progress/ZrBusyGuard.h"
#include "app/progress/ZrDelayedProgress.h"
#include "app/workspace/CZrProTreeCtrl.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZoralTools.h"
#include "platform/ini/ZrIni.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "platform/ui/ZrView.h"

using zr::ZrChildFrame;
using zr::ZrDocKind;

ZrLayerClipItem::~ZrLayerClipItem() = default;

void LayerClipboard::Clear()
{
    views.clear();
    groups.clear();
}

namespace zr_frame_detail {

// A status-bar pane that asks for its width but gives way on a narrow
// window. How far it gives way is its own: the coordinate-system pane down to
// the width of its name (a long system name is then shortened with "…", the
// tooltip holding it whole), the position and scale panes never below their
// whole text, so a read-out is never cut.
class StatusPane : public QLabel {
public:
    // No text squeezes the other panes beyond this: a longer one is shortened.
    static constexpr int kMaxKeptWidth = 420;

    StatusPane(int width, const QString& name, bool keepsText, QWidget* parent)
        : QLabel(parent), m_width(width), m_name(name), m_keepsText(keepsText)
    {
        setFrameShape(QFrame::StyledPanel);
        setTextFormat(Qt::PlainText);
    }
    QString Name() const { return m_name; }
    // The width the whole of `text` takes in the pane, frame and margins included.
    int WidthFor(const QString& text) const
    {
        return fontMetrics().horizontalAdvance(text) + 2 * frameWidth() + 2 * margin() + 8;
    }
    QSize sizeHint() const override
    {
        return {std::max(m_width, std::min(WidthFor(text()), kMaxKeptWidth)), QLabel::sizeHint().height()};
    }
    QSize minimumSizeHint() const override
    {
        const int named = WidthFor(m_name);
        const int kept = m_keepsText ? std::max(named, WidthFor(text())) : named;
        return {std::min(kept, kMaxKeptWidth), QLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        drawFrame(&p);
        const QRect r = contentsRect().adjusted(4 + margin(), 0, -4 - margin(), 0);
        const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, r.width());
        style()->drawItemText(&p, r, int(alignment()) | Qt::AlignVCenter, palette(), isEnabled(), shown,
                              foregroundRole());
    }

private:
    int m_width;
    QString m_name;
    bool m_keepsText;
};

// The message pane: menu prompts and the windows' messages. It keeps its
// room on a narrow window; the fixed panes give way first.
class MessagePane : public QLabel {
public:
    static constexpr int kMinWidth = 260;
    explicit MessagePane(QWidget* parent) : QLabel(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setTextFormat(Qt::PlainText);
    }
    QSize sizeHint() const override { return {kMinWidth, QLabel::sizeHint().height()}; }
    QSize minimumSizeHint() const override { return {kMinWidth, QLabel::minimumSizeHint().height()}; }
};

// English and Chinese of the frame's own captions.
QString Caption(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

struct StatusPaneLayout {
    int id;
    int width;
    const char* english;
    const char* chinese;
    bool keepsText;  // never narrower than its text
};

const StatusPaneLayout kStatusPaneLayouts[] = {
    {33276, 600, "Coordinate System", "坐标系", false},
    {33277, 580, "Coordinate Position", "坐标位置", true},
    {33278, 150, "Display Scale Bar", "显示比例尺", true},
};

struct ToolButton {
    int id;            // 0: separator
    const char* tip;
};

struct ToolBarLayout {
    int resource;
    const char* caption;  // empty: untitled
    const char* chinese;
    std::vector<ToolButton> buttons;
};

const std::vector<ToolBarLayout>& ToolBarLayouts()
{
    static const std::vector<ToolBarLayout> layouts = {
        {150, "Standard Tools", "标准工具",
         {{33081, "Save All"}, {33076, "Save"}, {0, nullptr}, {32868, "New Database"},
          {32884, "Open Database"}, {0, nullptr}, {57635, "Cut"}, {57634, "Copy"}, {57637, "Paste"},
          {0, nullptr}, {2328, "Last Step"}, {2329, "Next Step"}, {0, nullptr}, {57607, "Print"},
          {33273, "Help"}}},
        {230, "Map Tools", "地图工具",
         {{33106, "Main Data Area"}, {33047, "Layer Management"}, {0, nullptr},
          {33048, "View Selection Tool"}, {33004, "Layer Selection Tool"}, {33049, "Cursor"},
          {33122, "Map and Database Linkage"}, {0, nullptr}, {32997, "Move"},
          {32990, "Marquee Zoom in"}, {32993, "Zoom in"}, {32991, "Zoom out"},
          {32988, "Interactive Zoom"}, {0, nullptr}, {33072, "Activate Current Map"},
          {33073, "Activate All Maps"}, {33074, "Activate Other Maps"}, {0, nullptr},
          {32996, "Layer Centered"}, {32994, "Full Page"}, {33219, "All Maps are Full Page"}}},
        // The drawing tools of the map editor fill this bar.
        {462, "CAD Tools", "CAD 工具", {}},
        {331, "Line List Tools", "测线列表工具",
         {{33087, "Line List"}, {33092, "Previous Line"}, {33093, "Next Line"},
          {33223, "Last Grid"}, {33224, "Next Grid"}}},
        {382, "Integrated Map Typesetting", "综合图排版",
         {{33240, "Select Multiple Layers to Sort"}, {33264, "Select Multiple Views to Sort"},
          {0, nullptr}, {33241, "Align Left"}, {33243, "Column Align Center"},
          {33242, "Align Right"}, {0, nullptr}, {33244, "Align Top"},
          {33245, "Row Align Center"}, {33246, "Align Bottom"}, {0, nullptr},
          {33247, "Set Uniform Width"}, {33249, "Set Uniform Height"},
          {33250, "Set Uniform Size"}, {57667, "Help"}, {33351, "Vertical Arrangement"},
          {33352, "Horizontal Arrangement"}}},
        {337, "", "",
         {{32869, "New Project"}, {0, nullptr}, {32871, "Open Project"}, {33114, nullptr},
          {33115, nullptr}, {33159, "Distance Measurement"}, {33160, "Angle Measurement"}}},
    };
    return layouts;
}

struct PaneLayout {
    int controlId;
    const char* caption;
    const char* chinese;
};

// The workspace pane first, then the four layer panes.
const PaneLayout kPaneLayouts[] = {
    {32817, "Main Data Area", "主数据区"},
    {33052, "2D Map Layer Management Area", "二维地图图层管理区"},
    {32775, "Section Map Layer Management Area", "剖面图图层管理区"},
    {33071, "3D Map Layer Management Area", "三维地图图层管理区"},
    {33547, "Geological Model Layer Management Area", "地质模型图层管理区"},
};

constexpr int kWorkspacePane = 32817;
// In the order the layer-pane service walks them: 3-D, 2-D, section, model.
constexpr int kLayerPanes[] = {33071, 33052, 32775, 33547};

std::function<bool(const QUrl&)>& UrlOpener()
{
    static std::function<bool(const QUrl&)> opener;
    return opener;
}

bool OpenUrl(const QUrl& url)
{
    const auto& opener = UrlOpener();
    if (opener)
        return opener(url);
    return QDesktopServices::openUrl(url);
}

QCursor CrosshairCursorShape()
{
    QPixmap pix(32, 32);
    pix.fill(Qt::transparent);
    {
        QPainter p(&pix);
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(15, 0, 15, 31);
        p.drawLine(0, 15, 31, 15);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(15, 0, 15, 31);
        p.drawLine(0, 15, 31, 15);
    }
    return QCursor(pix, 15, 15);
}

QPalette LookPalette(int id)
{
    QPalette pal = QApplication::style()->standardPalette();
    auto tint = [&pal](const QColor& window, const QColor& base, const QColor& text,
                       const QColor& highlight) {
        // Setting a role for every group would make disabled text look like
        // enabled text; the disabled group is derived afterwards.
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(g, QPalette::Window, window);
            pal.setColor(g, QPalette::Button, window);
            pal.setColor(g, QPalette::Base, base);
            pal.setColor(g, QPalette::AlternateBase, window.lighter(105));
            pal.setColor(g, QPalette::Highlight, highlight);
            pal.setColor(g, QPalette::HighlightedText, Qt::white);
            pal.setColor(g, QPalette::Light, window.lighter(130));
            pal.setColor(g, QPalette::Midlight, window.lighter(115));
            pal.setColor(g, QPalette::Mid, window.darker(130));
            pal.setColor(g, QPalette::Dark, window.darker(160));
            pal.setColor(g, QPalette::Shadow, window.darker(250));
        }
        for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive}) {
            pal.setColor(g, QPalette::WindowText, text);
            pal.setColor(g, QPalette::ButtonText, text);
            pal.setColor(g, QPalette::Text, text);
        }
        pal.setColor(QPalette::Disabled, QPalette::Base, window);
    };
    switch (id) {
    case 33102: tint(QColor(0x35, 0x35, 0x35), QColor(0x25, 0x25, 0x25), QColor(0xe6, 0xe6, 0xe6), QColor(0x2a, 0x82, 0xda)); break;
    case 33103: tint(QColor(0xe4, 0xe6, 0xea), Qt::white, Qt::black, QColor(0x6d, 0x87, 0xa8)); break;
    case 33104: tint(QColor(0xdc, 0xef, 0xf1), Qt::white, Qt::black, QColor(0x2f, 0x9c, 0xa8)); break;
    default: tint(QColor(0xdb, 0xe6, 0xf4), Qt::white, Qt::black, QColor(0x33, 0x77, 0xd4)); break;
    }
    return pal;
}

// Between two colours: `amount` 0 gives `a`, 1 gives `b`.
QColor Blend(const QColor& a, const QColor& b, double amount)
{
    auto mix = [amount](int x, int y) { return int(x + (y - x) * amount + 0.5); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

// Disabled text is drawn half-way towards its background in every look, so
// an entry that cannot be chosen never looks like one that can.
void MarkDisabledText(QPalette& pal)
{
    const struct {
        QPalette::ColorRole text;
        QPalette::ColorRole background;
    } pairs[] = {{QPalette::WindowText, QPalette::Window},
                 {QPalette::ButtonText, QPalette::Button},
                 {QPalette::Text, QPalette::Base},
                 {QPalette::PlaceholderText, QPalette::Base}};
    for (const auto& p : pairs) {
        const QColor active = pal.color(QPalette::Active, p.text);
        const QColor back = pal.color(QPalette::Active, p.background);
        pal.setColor(QPalette::Disabled, p.text, Blend(active, back, 0.55));
    }
    // The classic look draws disabled text etched with the light colour;
    // it must not vanish into the background either.
    pal.setColor(QPalette::Disabled, QPalette::Light, pal.color(QPalette::Active, QPalette::Light));
}

// The tooltip of a toolbar button: the text the toolbar gives it, else the
// command's menu text without its access-key marks, else its number.
QString ButtonTip(const ToolButton& button, const QAction* action)
{
    if (button.tip)
        return QString::fromUtf8(button.tip);
    QString text = action->text();
    // "Name(&N)" keeps "Name"; "&Name" keeps "Name".
    static const QRegularExpression accessKey(QStringLiteral("\\(&.\\)$"));
    text.remove(accessKey);
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    text = text.trimmed();
    if (text.isEmpty())
        text = QCoreApplication::translate("CMainFrame", "Command %1").arg(button.id);
    return text;
}

// The width a pane opens with: its longest caption (all five panes share
// the column), the float and close buttons, and the title's margins.
int PaneOpeningWidth(const QDockWidget* pane)
{
    const QFontMetrics fm(pane->font());
    int widest = 0;
    for (const PaneLayout& layout : kPaneLayouts)
        widest = std::max(widest, fm.horizontalAdvance(Caption(layout.caption, layout.chinese)));
    const QStyle* style = pane->style();
    const int button = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, pane)
                       + 2 * style->pixelMetric(QStyle::PM_DockWidgetTitleBarButtonMargin, nullptr, pane);
    const int margins = 2 * style->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, pane)
                        + 2 * style->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, pane);
    return std::max(240, widest + 2 * button + margins + 24);
}

bool LookInRange(int id)
{
    return id >= 33095 && id <= 33105;
}

void OpenDialogHelp(const QString& helpPath, QWidget* dialog);
} // namespace zr_frame_detail

using namespace zr_frame_detail;

// ---------------------------------------------------------------------------
// Construction

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("CMainFrame"));
    setWindowIcon(zr::AppIcon());
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MdiArea"));
    setCentralWidget(m_mdi);
    connect(m_mdi, &QMdiArea::subWindowActivated, this, &CMainFrame::OnSubWindowActivated);

    // Document windows refuse to close while a long operation works on their
    // document, with the busy guard's message.
    zr::ZrDocument::SetBusyHooks(&ZrBusyGuard::IsBusy, [](const void* doc, QWidget* parent) {
        return ZrBusyGuard::RefuseIfBusy(doc, parent);
    });

    m_dispatcher = std::make_unique<zr::ZrCommandDispatcher>();
    m_dispatcher->SetChainProvider([this] { return CommandChain(); });
    m_progress = std::make_unique<ZrDelayedProgress>(this);

    m_timer0 = new QTimer(this);
    m_timer0->setInterval(300000);
    connect(m_timer0, &QTimer::timeout, this, [this] {
        if (m_autoSave)
            m_autoSave();
        else
            OnAutoSaveTimer();
    });
    // Timer 1 runs from creation; nothing acts on it.
    m_timer1 = new QTimer(this);
    m_timer1->setInterval(60000);

    m_look = StoredLook();
    RegisterOwnCommands();
}

CMainFrame::~CMainFrame()
{
    SetCrosshairCursor(0);
    // Document windows go before the dispatcher and the handlers they may
    // use; also those already closed and waiting for deletion, which have
    // left the area's list.
    std::vector<QPointer<QMdiSubWindow>> frames;
    for (QMdiSubWindow* w : m_mdi->findChildren<QMdiSubWindow*>()) {
        disconnect(w, nullptr, this, nullptr);
        frames.emplace_back(w);
    }
    for (const auto& w : frames)
        delete w.data();
    m_progress.reset();
}

bool CMainFrame::OnCreate()
{
    m_timer1->start();
    resize(1280, 800);

    m_menuBar = new ZoralMenuBar(m_dispatcher.get(), this);
    m_menuBar->setObjectName(QStringLiteral("ZoralMenuBar"));
    // The menus show in as many rows as the width needs: none of them may
    // end up behind an overflow button.
    setMenuWidget(new ZrMenuRows(m_menuBar, this));
    connect(m_menuBar, &ZoralMenuBar::menusReset, this, &CMainFrame::HookWindowMenu);
    m_menuBar->ResetToMenu(zr::ZrCommandTable::kMenuNoProject);

    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    // The message pane is a pane of its own in front of the fixed ones, so
    // their widths can never squeeze the prompts out.
    auto* message = new MessagePane(bar);
    message->setObjectName(QStringLiteral("StatusMessagePane"));
    bar->addPermanentWidget(message, 1);
    connect(bar, &QStatusBar::messageChanged, message, &QLabel::setText);
    for (int i = 0; i < 3; ++i) {
        const StatusPaneLayout& layout = kStatusPaneLayouts[i];
        // Until a document window writes into it, a pane names what it shows.
        const QString name = Caption(layout.english, layout.chinese);
        m_statusPanes[i] = new StatusPane(layout.width, name, layout.keepsText, bar);
        m_statusPanes[i]->setObjectName(QStringLiteral("StatusPane%1").arg(layout.id));
        m_statusPanes[i]->setText(name);
        m_statusPanes[i]->setToolTip(name);
        bar->addPermanentWidget(m_statusPanes[i]);
    }

    // Panes appear and move at once: the sliding animation only delays them.
    setDockOptions(QMainWindow::AllowNestedDocks | QMainWindow::AllowTabbedDocks);
    m_dispatcher->InstallAccelerators(this);
    // Menus show the same images as the toolbar buttons, and the field's
    // own commands (grids, contours, profiles, sections, 3-D) theirs.
    for (int id : zr::CommandsWithImages()) {
        if (QAction* action = m_dispatcher->Action(id); action && action->icon().isNull())
            action->setIcon(zr::CommandIcon(id));
    }
    m_dispatcher->SetControlMenuFiller([this](QMenu* menu) {
        for (const auto& [id, tb] : m_toolbars) {
            if (!tb->windowTitle().isEmpty())
                menu->addAction(tb->toggleViewAction());
        }
        for (const auto& layout : kPaneLayouts) {
            if (QDockWidget* pane = Pane(layout.controlId))
                menu->addAction(pane->toggleViewAction());
        }
    });

    OnApplicationLook(m_look);

    // The program folder for everyone who looks for files beside the program.
    ProcessTools::m_strExePATH = zr::ZrAppPaths::ProgramFolder();
    return true;
}

QWidget* CMainFrame::MakeWorkspaceBar(QWidget* pane)
{
    auto* bar = new zr::CWorkSpaceBar(std::make_unique<zr::ZrFrameWorkspaceHost>(this), pane);
    m_workspaceBar = bar;
    // Windows opened before the pane existed are listed in creation order,
    // without activating any of them.
    const QSignalBlocker quiet(bar->Tree());
    for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (auto* f = qobject_cast<ZrChildFrame*>(w))
            bar->Tree()->AddDocument(f);
    }
    SetWorkspaceOrder([this](const QString& category) {
        std::vector<ZrChildFrame*> out;
        if (m_workspaceBar) {
            for (ZrChildFrame* f : m_workspaceBar->Tree()->FramesIn(category)) {
                if (f->WorkspaceCategory() == category)
                    out.push_back(f);
            }
        }
        // A window whose category changed after it was listed still counts.
        for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
            auto* f = qobject_cast<ZrChildFrame*>(w);
            if (f && f->WorkspaceCategory() == category && std::find(out.begin(), out.end(), f) == out.end())
                out.push_back(f);
        }
        return out;
    });
    SetTreeSelection([this] { return m_workspaceBar ? m_workspaceBar->Tree()->SelectedFrame() : nullptr; });
    zr::RegisterWorkspaceCommands(this);
    return bar;
}

bool CMainFrame::CreateToolbarsAndPanes()
{
    if (!m_panesPending) {
        for (const auto& [id, tb] : m_toolbars) {
            if (id != 337)
                tb->show();
        }
        if (QDockWidget* ws = Pane(kWorkspacePane))
            ws->show();
        return true;
    }

    for (const ToolBarLayout& layout : ToolBarLayouts()) {
        if (m_toolbars.count(layout.resource))
            continue;
        const auto maker = m_toolbarMakers.find(layout.resource);
        QToolBar* tb = maker != m_toolbarMakers.end() && maker->second ? maker->second() : nullptr;
        if (tb)
            tb->setWindowTitle(Caption(layout.caption, layout.chinese));
        else
            tb = new QToolBar(Caption(layout.caption, layout.chinese), this);
        tb->setObjectName(QStringLiteral("ToolBar%1").arg(layout.resource));
        // The frame takes toolbars at the top, right and bottom, not the left
        // (the panes' side).
        tb->setAllowedAreas(Qt::TopToolBarArea | Qt::RightToolBarArea | Qt::BottomToolBarArea);
        tb->setIconSize(QSize(16, 16));
        tb->setToolButtonStyle(Qt::ToolButtonIconOnly);
        for (const ToolButton& button : layout.buttons) {
            if (button.id == 0) {
                tb->addSeparator();
                continue;
            }
            QAction* action = m_dispatcher->Action(button.id);
            if (!action)
                return false;
            if (action->text().isEmpty() && button.tip)
                action->setText(QString::fromUtf8(button.tip));
            action->setToolTip(ButtonTip(button, action));
            if (action->icon().isNull())
                action->setIcon(zr::CommandIcon(button.id));
            tb->addAction(action);
        }
        m_toolbars[layout.resource] = tb;
        if (layout.resource == 337) {
            // Created but never offered.
            tb->hide();
            continue;
        }
        addToolBar(Qt::TopToolBarArea, tb);
        tb->show();
    }

    for (const PaneLayout& layout : kPaneLayouts) {
        if (m_panes.count(layout.controlId))
            continue;
        auto* pane = new QDockWidget(Caption(layout.caption, layout.chinese), this);
        pane->setObjectName(QStringLiteral("Pane%1").arg(layout.controlId));
        pane->setAllowedAreas(Qt::AllDockWidgetAreas);
        pane->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable
                          | QDockWidget::DockWidgetFloatable);
        const auto contents = m_paneContents.find(layout.controlId);
        if (layout.controlId == kWorkspacePane)
            pane->setWidget(MakeWorkspaceBar(pane));
        else if (contents != m_paneContents.end() && contents->second)
            pane->setWidget(contents->second(pane));
        else
            pane->setWidget(new QWidget(pane));
        pane->widget()->resize(200, 200);
        addDockWidget(Qt::LeftDockWidgetArea, pane);
        m_panes[layout.controlId] = pane;
        pane->setVisible(layout.controlId == kWorkspacePane);
        // Panes shown or hidden change the tabs that share a column.
        connect(pane, &QDockWidget::visibilityChanged, this, [this] {
            if (!m_dockTabFitPending) {
                m_dockTabFitPending = true;
                QTimer::singleShot(0, this, &CMainFrame::FitDockTabs);
            }
        });
    }
    // The layer panes share the space of the workspace pane as tabs.
    if (QDockWidget* ws = Pane(kWorkspacePane)) {
        for (int id : kLayerPanes) {
            if (QDockWidget* pane = Pane(id))
                tabifyDockWidget(ws, pane);
        }
        ws->raise();
        // Wide enough for the longest caption with the title-bar buttons.
        resizeDocks({ws}, {PaneOpeningWidth(ws)}, Qt::Horizontal);
    }
    m_panesPending = false;
    return true;
}

void CMainFrame::FitDockTabs()
{
    m_dockTabFitPending = false;
    // The tab bars the frame puts under panes that share a place.
    for (QTabBar* tabs : findChildren<QTabBar*>(Qt::FindDirectChildrenOnly)) {
        // A caption is never shortened: with too little room the bar scrolls.
        tabs->setElideMode(Qt::ElideNone);
        tabs->setUsesScrollButtons(true);
        if (!tabs->isVisible() || tabs->count() < 2)
            continue;
        // The width of every tab at its whole caption.
        const int needed = tabs->sizeHint().width();
        if (needed <= tabs->width())
            continue;
        // The column grows to show every caption whole, up to half the frame.
        for (const auto& [id, pane] : m_panes) {
            const QRect r = pane->geometry();
            const bool above = r.left() < tabs->geometry().right() && tabs->geometry().left() < r.right();
            if (!pane->isVisible() || pane->isFloating() || !above || tabifiedDockWidgets(pane).isEmpty())
                continue;
            const int width = std::min(needed + std::max(0, pane->width() - tabs->width()), this->width() / 2);
            resizeDocks({pane}, {width}, Qt::Horizontal);
            break;
        }
    }
}

void CMainFrame::HideToolbarsAndPanes()
{
    for (const auto& [id, tb] : m_toolbars)
        tb->hide();
    for (const auto& [id, pane] : m_panes)
        pane->hide();
}

void CMainFrame::ResetModuleMenus()
{
    if (!m_menuBar)
        return;
    setUpdatesEnabled(false);
    m_menuBar->ResetToMenu(zr::ZrCommandTable::kMenuProject);
    // Their commands stay in the table, but no menu offers them.
    m_menuBar->DeleteMenuByName(QStringLiteral("Conventional Electrical"));
    m_menuBar->DeleteMenuByName(QStringLiteral("TEM"));
    setUpdatesEnabled(true);
    update();
}

void CMainFrame::TileChildFrames(bool horizontal)
{
    std::vector<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::StackingOrder)) {
        if (!w->isHidden() && !w->isMinimized())
            windows.push_back(w);
    }
    if (windows.empty())
        return;
    const QRect area = m_mdi->viewport()->rect();
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = windows[size_t(i)];
        w->showNormal();
        QRect r;
        if (horizontal) {
            // One above the other, each as wide as the area.
            const int top = area.top() + area.height() * i / n;
            const int bottom = area.top() + area.height() * (i + 1) / n;
            r = QRect(area.left(), top, area.width(), bottom - top);
        } else {
            // Side by side, each as tall as the area.
            const int left = area.left() + area.width() * i / n;
            const int right = area.left() + area.width() * (i + 1) / n;
            r = QRect(left, area.top(), right - left, area.height());
        }
        w->setGeometry(r);
    }
}

namespace zr_frame_detail {
// Marks the menu that lists the windows, and the entries it lists.
const char* const kWindowMenuProperty = "zrWindowMenu";
const char* const kWindowEntryProperty = "zrWindowEntry";

// A window's caption as the menu shows it: '&' is a letter, not a mark.
QString WindowEntryText(int number, const QString& title)
{
    QString shown = title;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return number <= 9 ? QStringLiteral("&%1 %2").arg(number).arg(shown) : shown;
}
} // namespace zr_frame_detail

void CMainFrame::HookWindowMenu()
{
    if (!m_menuBar)
        return;
    for (QAction* top : m_menuBar->actions()) {
        QMenu* menu = top->menu();
        if (!menu || menu->property(kWindowMenuProperty).toBool())
            continue;
        const QList<QAction*> items = menu->actions();
        const bool arranges = std::any_of(items.begin(), items.end(), [](const QAction* a) {
            return zr::ZrCommandDispatcher::CommandIdOf(a) == zr::ZrCmd::kWindowCascade;
        });
        if (!arranges)
            continue;
        menu->setProperty(kWindowMenuProperty, true);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { FillWindowList(menu); });
    }
}

std::vector<ZrChildFrame*> CMainFrame::WindowListFrames() const
{
    std::vector<ZrChildFrame*> frames;
    for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        auto* f = qobject_cast<ZrChildFrame*>(w);
        if (f && f->DocKind() != ZrDocKind::None && IsFrameVisible(f))
            frames.push_back(f);
    }
    return frames;
}

void CMainFrame::FillWindowList(QMenu* menu)
{
    if (!menu)
        return;
    for (QAction* a : menu->actions()) {
        if (a->property(kWindowEntryProperty).toBool()) {
            menu->removeAction(a);
            a->deleteLater();
        }
    }
    const std::vector<ZrChildFrame*> frames = WindowListFrames();
    if (frames.empty())
        return;
    const ZrChildFrame* active = ActiveChildFrame();
    auto* separator = new QAction(menu);
    separator->setSeparator(true);
    separator->setProperty(kWindowEntryProperty, true);
    menu->addAction(separator);
    int number = 0;
    for (ZrChildFrame* f : frames) {
        QString title = f->windowTitle();
        title.replace(QStringLiteral("[*]"), f->isWindowModified() ? QStringLiteral("*") : QString());
        auto* entry = new QAction(WindowEntryText(++number, title), menu);
        entry->setProperty(kWindowEntryProperty, true);
        entry->setCheckable(true);
        entry->setChecked(f == active);
        entry->setStatusTip(QDir::toNativeSeparators(f->GetFilePath()));
        QPointer<ZrChildFrame> target(f);
        connect(entry, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            ActivateChildFrame(target);
            // A minimised window comes back as it was before.
            if (target->isMinimized())
                target->showNormal();
            target->setFocus();
        });
        menu->addAction(entry);
    }
}

void CMainFrame::ResetToNoProjectMenu()
{
    if (m_menuBar)
        m_menuBar->ResetToMenu(zr::ZrCommandTable::kMenuNoProject);
}

QToolBar* CMainFrame::ToolBar(int resource) const
{
    const auto it = m_toolbars.find(resource);
    return it == m_toolbars.end() ? nullptr : it->second;
}

QDockWidget* CMainFrame::Pane(int controlId) const
{
    const auto it = m_panes.find(controlId);
    return it == m_panes.end() ? nullptr : it->second;
}

void CMainFrame::SetPaneContents(int controlId, std::function<QWidget*(QDockWidget*)> make)
{
    m_paneContents[controlId] = make;
    if (QDockWidget* pane = Pane(controlId); pane && make) {
        QWidget* old = pane->widget();
        pane->setWidget(make(pane));
        delete old;
    }
}

void CMainFrame::SetPaneText(int pane, const QString& text)
{
    if (pane == 0)
        statusBar()->showMessage(text);
    else if (pane >= 1 && pane <= 3 && m_statusPanes[pane - 1])
        m_statusPanes[pane - 1]->setText(text);
}

void CMainFrame::SetPaneTip(int pane, const QString& tip)
{
    if (pane >= 1 && pane <= 3 && m_statusPanes[pane - 1])
        m_statusPanes[pane - 1]->setToolTip(tip);
}

QString CMainFrame::CoordinateSystemPaneText(const QString& name)
{
    if (name.trimmed().isEmpty())
        return Caption("Coordinate System: Not Set", "坐标系：未设置");
    return Caption("Coordinate System: %1", "坐标系：%1").arg(name);
}

void CMainFrame::ResetDocumentPanes()
{
    for (int i = 0; i < 3; ++i) {
        if (auto* pane = static_cast<StatusPane*>(m_statusPanes[i])) {
            pane->setText(pane->Name());
            pane->setToolTip(pane->Name());
        }
    }
}

QString CMainFrame::PaneTip(int pane) const
{
    if (pane >= 1 && pane <= 3 && m_statusPanes[pane - 1])
        return m_statusPanes[pane - 1]->toolTip();
    return QString();
}

QString CMainFrame::PaneText(int pane) const
{
    if (pane == 0)
        return statusBar()->currentMessage();
    if (pane >= 1 && pane <= 3 && m_statusPanes[pane - 1])
        return m_statusPanes[pane - 1]->text();
    return QString();
}

// ---------------------------------------------------------------------------
// Commands

void CMainFrame::RegisterCommand(int id, std::function<void()> run, std::function<bool()> enabled)
{
    Handler& h = m_handlers[id];
    h.run = std::move(run);
    h.enabled = std::move(enabled);
    m_pending.erase(id);
}

void CMainFrame::RegisterPendingCommand(int id)
{
    RegisterCommand(id, [] {}, [] { return false; });
    m_pending.insert(id);
}

void CMainFrame::RegisterUpdate(int id, std::function<void(zr::ZrCommandState&)> update)
{
    m_handlers[id].update = std::move(update);
}

void CMainFrame::UnregisterCommand(int id)
{
    m_handlers.erase(id);
    m_pending.erase(id);
}

bool CMainFrame::HasCommand(int id) const
{
    return m_handlers.count(id) != 0;
}

bool CMainFrame::OnCommand(int id)
{
    const auto it = m_handlers.find(id);
    if (it == m_handlers.end())
        return false;
    // Copy: the handler may re-register itself.
    const Handler h = it->second;
    if (h.enabled && !h.enabled())
        return false;
    if (h.run)
        h.run();
    return true;
}

bool CMainFrame::OnUpdateCommand(int id, zr::ZrCommandState& state)
{
    const auto it = m_handlers.find(id);
    if (it == m_handlers.end())
        return false;
    const Handler& h = it->second;
    state.enabled = h.enabled ? h.enabled() : true;
    if (h.update)
        h.update(state);
    return true;
}

std::vector<zr::ZrCommandTarget*> CMainFrame::CommandChain() const
{
    std::vector<zr::ZrCommandTarget*> chain;
    if (ZrChildFrame* frame = ActiveChildFrame()) {
        if (zr::ZrView* view = frame->GetActiveView())
            chain.push_back(view);
        if (zr::ZrDocument* doc = frame->GetDocument())
            chain.push_back(doc);
        chain.push_back(frame);
    }
    chain.push_back(const_cast<CMainFrame*>(this));
    if (m_appTarget)
        chain.push_back(m_appTarget);
    return chain;
}

void CMainFrame::RegisterOwnCommands()
{
    for (int id = 33095; id <= 33105; ++id) {
        RegisterCommand(id, [this, id] { OnApplicationLook(id); });
        RegisterUpdate(id, [this, id](zr::ZrCommandState& s) {
            s.checkable = true;
            s.checked = m_look == id;
        });
    }
    RegisterCommand(
        33106,
        [this] {
            if (QDockWidget* ws = Pane(kWorkspacePane))
                ws->setVisible(!ws->isVisible());
        },
        [this] { return Pane(kWorkspacePane) != nullptr; });
    RegisterUpdate(33106, [this](zr::ZrCommandState& s) {
        QDockWidget* ws = Pane(kWorkspacePane);
        s.checkable = true;
        s.checked = ws && ws->isVisible();
    });
    RegisterProjectCommands();
    // Entries of the table whose handler does nothing stay enabled.
    for (const zr::ZrCommandInfo& info : zr::ZrCommandTable::Commands()) {
        if (info.area == zr::ZrCommandArea::EmptyHandler)
            RegisterCommand(info.id, [] {});
    }
    // The status-bar panes are always enabled; the windows write their texts.
    for (int id = 33276; id <= 33278; ++id)
        RegisterCommand(id, [] {});

    // What the windowing framework answered: exit, the status bar, and the
    // arrangement of the document windows.
    RegisterCommand(zr::ZrCmd::kAppExit, [this] { close(); });
    RegisterCommand(zr::ZrCmd::kViewStatusBar, [this] { statusBar()->setVisible(!statusBar()->isVisible()); });
    RegisterUpdate(zr::ZrCmd::kViewStatusBar, [this](zr::ZrCommandState& s) {
        s.checkable = true;
        s.checked = statusBar()->isVisible();
    });
    RegisterCommand(zr::ZrCmd::kWindowCascade, [this] { m_mdi->cascadeSubWindows(); });
    RegisterCommand(zr::ZrCmd::kWindowTileHorz, [this] { TileChildFrames(true); });
    RegisterCommand(zr::ZrCmd::kWindowTileVert, [this] { TileChildFrames(false); });

    // F1 reaches the frame as command 57670 from its accelerator; the key
    // goes no further.
    RegisterCommand(zr::ZrCmd::kHelp, [this] { OnHelpF1(); });
    RegisterCommand(33273, [this] { OnHelpOnline(); });
    for (int id : {57667, 33416, 33417, 33418})
        RegisterCommand(id, [this, id] { OnHelpDocument(id); });
    // The dialogs' F1 and "Help" buttons open their topics in the HTML help.
    CZoralDialogEx::SetHelpHandler(&OpenDialogHelp);
}

// ---------------------------------------------------------------------------
// Visual look

int CMainFrame::StoredLook()
{
    auto settings = zr::ZrAppPaths::OpenSettings();
    bool ok = false;
    const int look = settings->value(zr::ZrAppPaths::LookKey(), kDefaultLook).toInt(&ok);
    return ok ? look : kDefaultLook;
}

void CMainFrame::OnApplicationLook(int id)
{
    m_look = id;
    ApplyLookStyle(id);
    auto settings = zr::ZrAppPaths::OpenSettings();
    settings->setValue(zr::ZrAppPaths::LookKey(), id);
    settings->sync();
    if (m_dispatcher)
        m_dispatcher->UpdateActions();
}

void CMainFrame::ApplyLookStyle(int id)
{
    // The classic look keeps the plain style; every other look is the
    // modern style, tinted for the four colour schemes.
    const QString styleName = id == 33095 ? QStringLiteral("Windows") : QStringLiteral("Fusion");
    QStyle* current = QApplication::style();
    if (!current || current->name().compare(styleName, Qt::CaseInsensitive) != 0) {
        if (QStyle* style = QStyleFactory::create(styleName))
            QApplication::setStyle(style);
    }
    const bool tinted = !LookInRange(id) || (id >= 33101 && id <= 33104);
    QPalette pal = tinted ? LookPalette(id) : QApplication::style()->standardPalette();
    MarkDisabledText(pal);
    QApplication::setPalette(pal);
    // The dark look takes the dark variant of the icon theme.
    zr::InstallIconTheme(id == 33102);
}

// ---------------------------------------------------------------------------
// Progress

int CMainFrame::BeginProgress(int delayMs)
{
    return m_progress->Begin(delayMs) ? 1 : 0;
}

int CMainFrame::StepProgress(int i, int n)
{
    return m_progress->Step(i, n) ? 1 : 0;
}

int CMainFrame::StepProgressCount(long long done, long long total)
{
    const long long clamped = std::clamp(done, 0LL, std::max(total, 0LL));
    const int permille = total > 0 ? static_cast<int>(clamped / total * 1000 + (clamped % total) * 1000 / total) : 1000;
    return StepProgress(permille, 1000);
}

int CMainFrame::SetProgressText(const QString& text, int pumpMode)
{
    return m_progress->SetText(text, pumpMode) ? 1 : 0;
}

int CMainFrame::EndProgress()
{
    return m_progress->End() ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Project seams

bool CMainFrame::OpenProject(const QString& path)
{
    m_lastProjectRequest = path;
    if (m_projectOpener)
        return m_projectOpener(path);
    return OpenProjectFile(path);
}

void CMainFrame::SetProjectOpener(std::function<bool(const QString&)> opener)
{
    m_projectOpener = std::move(opener);
}

void CMainFrame::SetProjectLocation(const QString& folder, const QString& fileName)
{
    ProcessTools::m_strProjectDir = folder.isEmpty() ? QString() : zr::WithTrailingSlash(folder);
    ProcessTools::m_strProjectName = fileName;
}

QString CMainFrame::ProjectDir() const
{
    return ProcessTools::m_strProjectDir;
}

QString CMainFrame::ProjectName() const
{
    return ProcessTools::m_strProjectName;
}

void CMainFrame::StartAutoSaveTimer()
{
    m_timer0->start();
}

void CMainFrame::StopAutoSaveTimer()
{
    m_timer0->stop();
}

bool CMainFrame::AutoSaveTimerActive() const
{
    return m_timer0->isActive();
}

bool CMainFrame::Timer1Active() const
{
    return m_timer1->isActive();
}

QString CMainFrame::ProductTitle()
{
    if (zr::IsEnglish())
        return QStringLiteral("Zoral Vuzididurod Software V2024");
    return QStringLiteral("Zoral 地球物理软件 V2024");
}

QString CMainFrame::AppTitle()
{
    return QStringLiteral("Zoral Vuzididurod Software");
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // A long operation is still running over a document: closing now would
    // pull the document from under it.
    if (ZrBusyGuard::RefuseIfAnyBusy(this)) {
        event->ignore();
        return;
    }
    // An open project asks to save first; its windows close with it.
    if (m_projectOpen && !m_closeHandler) {
        if (!AskSaveBeforeClose()) {
            event->ignore();
            return;
        }
        CloseProjectDocuments();
    }
    if (m_closeHandler) {
        if (!m_closeHandler()) {
            event->ignore();
            return;
        }
    } else {
        std::vector<QPointer<ZrChildFrame>> frames;
        for (ZrChildFrame* f : ChildFramesInZOrder())
            frames.emplace_back(f);
        for (const auto& f : frames) {
            if (f && !f->CloseFrame(false)) {
                event->ignore();
                return;
            }
        }
    }
    StopAutoSaveTimer();
    SetCrosshairCursor(0);
    event->accept();
}

// ---------------------------------------------------------------------------
// Child-window lookups

QRect CMainFrame::NewChildGeometry(const QRect& area, const QRect& after, const QSize& minimum, int step)
{
    // Before the frame is laid out its area has no real size: the size of
    // the frame's first opening stands in.
    const QSize room = area.width() >= 320 && area.height() >= 240 ? area.size() : QSize(1200, 640);
    const QSize usable(std::min(room.width(), kUsableChildSize.width()),
                       std::min(room.height(), kUsableChildSize.height()));
    QSize size(std::max(room.width() * 3 / 4, usable.width()), std::max(room.height() * 3 / 4, usable.height()));
    size = size.expandedTo(minimum).boundedTo(room);
    const QPoint origin = area.width() >= 320 && area.height() >= 240 ? area.topLeft() : QPoint(0, 0);
    QRect r(origin, size);
    if (after.isValid()) {
        r.moveTopLeft(after.topLeft() + QPoint(step, step));
        // Past the area's edge the steps start again at its corner.
        if (r.right() > origin.x() + room.width() - 1 || r.bottom() > origin.y() + room.height() - 1)
            r.moveTopLeft(origin);
    }
    return r;
}

ZrChildFrame* CMainFrame::ActiveChildFrame() const
{
    return qobject_cast<ZrChildFrame*>(m_mdi->currentSubWindow());
}

void CMainFrame::AddChildFrame(ZrChildFrame* frame)
{
    if (!frame)
        return;
    m_mdi->addSubWindow(frame);
    // The window's caption shows the image its document has in the tree.
    if (const zr::ZrWorkspaceCategoryInfo* category = zr::FindWorkspaceCategory(frame->WorkspaceCategory()))
        frame->setWindowIcon(zr::CZrProTreeCtrl::Image(category->image));
    connect(frame, &QObject::destroyed, this, &CMainFrame::ForgetFrame);
    frame->installEventFilter(this);
    // Its normal place and size come first, so that it never comes up, or
    // back from maximised or hidden, at the few pixels of its title bar.
    ZrChildFrame* active = ActiveChildFrame();
    if (active && (!IsFrameVisible(active) || active == frame))
        active = nullptr;
    QRect after;
    if (active && !active->isMaximized() && !active->isMinimized())
        after = active->geometry();
    const int step = frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame);
    frame->setGeometry(NewChildGeometry(m_mdi->viewport()->rect(), after, frame->minimumSizeHint(), step));
    m_activation.insert(m_activation.begin(), QPointer<ZrChildFrame>(frame));
    // Maximised like the window in front of it; beside windows the user has
    // arranged (cascaded, tiled) it opens normal, one step down from the
    // active one.
    if (!active || active->isMaximized())
        frame->showMaximized();
    else
        frame->show();
    if (m_workspaceBar)
        m_workspaceBar->Tree()->AddDocument(frame);
    m_mdi->setActiveSubWindow(frame);
}

void CMainFrame::OnSubWindowActivated(QMdiSubWindow* window)
{
    // The frame itself losing the focus to a tool window or a dialog leaves
    // the current window as it is; only a change of window clears the panes
    // (the window that takes over writes its own texts after this).
    ZrChildFrame* current = ActiveChildFrame();
    if (current && !IsFrameVisible(current))
        current = nullptr;
    if (!current || current != m_paneOwner) {
        m_paneOwner = current;
        ResetDocumentPanes();
    }
    auto* frame = qobject_cast<ZrChildFrame*>(window);
    if (!frame)
        return;
    std::erase_if(m_activation, [frame](const QPointer<ZrChildFrame>& p) { return !p || p == frame; });
    m_activation.insert(m_activation.begin(), QPointer<ZrChildFrame>(frame));
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    // A window hidden while in front (the tree's Hide, the close box) may
    // stay the area's current one; what it wrote goes with it.
    if (event->type() == QEvent::Hide && watched == m_paneOwner) {
        m_paneOwner = nullptr;
        ResetDocumentPanes();
    } else if (event->type() == QEvent::Show && !m_paneOwner && watched == ActiveChildFrame()) {
        // Shown again while still the current one: its texts are welcome.
        m_paneOwner = watched;
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::ForgetFrame(QObject* frame)
{
    if (frame && frame == m_paneOwner) {
        m_paneOwner = nullptr;
        ResetDocumentPanes();
    }
    std::erase_if(m_activation, [](const QPointer<ZrChildFrame>& p) { return p.isNull(); });
}

std::vector<ZrChildFrame*> CMainFrame::ChildFramesInZOrder() const
{
    std::vector<ZrChildFrame*> order;
    const QList<QMdiSubWindow*> all = m_mdi->subWindowList(QMdiArea::CreationOrder);
    auto add = [&](ZrChildFrame* f) {
        if (f && all.contains(f) && std::find(order.begin(), order.end(), f) == order.end())
            order.push_back(f);
    };
    add(ActiveChildFrame());
    for (const auto& p : m_activation)
        add(p.data());
    // Windows put into the area by other means come last, newest first.
    for (auto it = all.crbegin(); it != all.crend(); ++it)
        add(qobject_cast<ZrChildFrame*>(*it));
    return order;
}

bool CMainFrame::IsFrameVisible(const ZrChildFrame* frame) const
{
    return frame && frame->isVisibleTo(const_cast<CMainFrame*>(this));
}

ZrChildFrame* CMainFrame::NextChildFrame(const ZrChildFrame* after) const
{
    if (!after)
        return nullptr;
    const auto order = ChildFramesInZOrder();
    const auto it = std::find(order.begin(), order.end(), after);
    if (it == order.end() || it + 1 == order.end())
        return nullptr;
    return *(it + 1);
}

ZrChildFrame* CMainFrame::NextVisibleChildFrame(const ZrChildFrame* after) const
{
    if (!after)
        return nullptr;
    const auto order = ChildFramesInZOrder();
    auto it = std::find(order.begin(), order.end(), after);
    if (it == order.end())
        return nullptr;
    for (++it; it != order.end(); ++it) {
        if (IsFrameVisible(*it))
            return *it;
    }
    return nullptr;
}

void CMainFrame::ActivateChildFrame(ZrChildFrame* target)
{
    ZrChildFrame* active = ActiveChildFrame();
    if (!target || target == active)
        return;
    if (target->DocKind() == ZrDocKind::None || !IsFrameVisible(target))
        return;
    if (!m_mdi->subWindowList().contains(target))
        return;
    // A database window's lines list is not closed: it hides while another
    // window is active and comes back with its own.
    if (active && active->DocKind() == ZrDocKind::GeoModel)
        active->CloseDisplaySettingsDialog();
    // One redraw for the switch.
    setUpdatesEnabled(false);
    m_mdi->setActiveSubWindow(target);
    OnSubWindowActivated(target);
    setUpdatesEnabled(true);
    update();
}

void CMainFrame::CloseLineList(ZrChildFrame* frame)
{
    if (frame && frame->DocKind() == ZrDocKind::Database)
        frame->CloseLineList();
}

ZrChildFrame* CMainFrame::FindFrame(const std::function<bool(const ZrChildFrame*)>& test, int activate)
{
    for (ZrChildFrame* f : ChildFramesInZOrder()) {
        if (IsFrameVisible(f) && test(f)) {
            if (activate == 1)
                ActivateChildFrame(f);
            return f;
        }
    }
    return nullptr;
}

namespace zr_frame_detail {
bool IsDatabaseFrame(const ZrChildFrame* f)
{
    return f->DocKind() == ZrDocKind::Database;
}
bool IsGridFrame(const ZrChildFrame* f)
{
    return f->DocKind() == ZrDocKind::Map && f->MapFrameKind() == zr::kMapFrameGrid;
}
bool IsMapFrame(const ZrChildFrame* f)
{
    return f->DocKind() == ZrDocKind::Map && f->MapFrameKind() == zr::kMapFrameMap;
}
} // namespace zr_frame_detail

ZrChildFrame* CMainFrame::FindDatabaseFrame(int activate)
{
    return FindFrame(IsDatabaseFrame, activate);
}

ZrChildFrame* CMainFrame::FindGridFrame(int activate)
{
    return FindFrame(IsGridFrame, activate);
}

ZrChildFrame* CMainFrame::FindMapFrame(int activate)
{
    return FindFrame(IsMapFrame, activate);
}

ZrChildFrame* CMainFrame::FindAnyMapFrame(int activate)
{
    return FindFrame([](const ZrChildFrame* f) { return f->DocKind() == ZrDocKind::Map; }, activate);
}

ZrChildFrame* CMainFrame::FindSectionFrame(int activate)
{
    return FindFrame([](const ZrChildFrame* f) { return f->DocKind() == ZrDocKind::Section; }, activate);
}

ZrChildFrame* CMainFrame::Find3DFrame(int activate)
{
    return FindFrame([](const ZrChildFrame* f) { return f->DocKind() == ZrDocKind::Scene3D; }, activate);
}

ZrChildFrame* CMainFrame::FindGeoModelFrame(int activate)
{
    return FindFrame([](const ZrChildFrame* f) { return f->DocKind() == ZrDocKind::GeoModel; }, activate);
}

ZrChildFrame* CMainFrame::FindByPath(const std::function<bool(const ZrChildFrame*)>& test,
                                     const QString& path, bool activeMayBeHidden) const
{
    if (path.isEmpty())
        return nullptr;
    const ZrChildFrame* active = ActiveChildFrame();
    const auto order = ChildFramesInZOrder();
    // An exact match first: on a case-sensitive file system two paths that
    // differ in case are two files, and a tool must not write into the wrong
    // one. Failing that, a window whose path differs only in letter case.
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (ZrChildFrame* f : order) {
            const bool shown = IsFrameVisible(f) || (activeMayBeHidden && f == active);
            if (shown && test(f) && f->GetFilePath().compare(path, cs) == 0)
                return f;
        }
    }
    return nullptr;
}

ZrChildFrame* CMainFrame::FindDatabaseFrameByName(const QString& path) const
{
    return FindByPath(IsDatabaseFrame, path, false);
}

ZrChildFrame* CMainFrame::FindGridFrameByName(const QString& path) const
{
    return FindByPath(IsGridFrame, path, false);
}

ZrDataBase* CMainFrame::GetDatabaseByName(const QString& path) const
{
    ZrChildFrame* f = FindByPath(IsDatabaseFrame, path, true);
    return f ? f->GetDataBase() : nullptr;
}

CGrdData* CMainFrame::GetGridDataByName(const QString& path) const
{
    if (path.isEmpty())
        return nullptr;
    const auto order = ChildFramesInZOrder();
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
        for (ZrChildFrame* f : order) {
            if (IsFrameVisible(f) && IsGridFrame(f) && f->GetFilePath().compare(path, cs) == 0) {
                if (CGrdData* grid = f->GetGridData())
                    return grid;
            }
        }
    }
    return nullptr;
}

std::vector<ZrChildFrame*> CMainFrame::FramesUnderCategory(const QString& category) const
{
    if (m_workspaceOrder)
        return m_workspaceOrder(category);
    std::vector<ZrChildFrame*> out;
    for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        auto* f = qobject_cast<ZrChildFrame*>(w);
        if (f && f->WorkspaceCategory() == category)
            out.push_back(f);
    }
    return out;
}

void CMainFrame::SetWorkspaceOrder(std::function<std::vector<ZrChildFrame*>(const QString&)> order)
{
    m_workspaceOrder = std::move(order);
}

void CMainFrame::ListNames(const QString& category, const std::function<bool(const ZrChildFrame*)>& test,
                           QStringList& names, int& index) const
{
    names.clear();
    index = 0;
    const ZrChildFrame* active = ActiveChildFrame();
    for (ZrChildFrame* f : FramesUnderCategory(category)) {
        if (!f || !IsFrameVisible(f) || !test(f))
            continue;
        names << f->GetFilePath();
        if (f == active)
            index = int(names.size()) - 1;
    }
}

void CMainFrame::GetOpenDatabaseNames(QStringList& names, int& index) const
{
    ListNames(QStringLiteral("Database"), IsDatabaseFrame, names, index);
}

void CMainFrame::GetOpenGridNames(QStringList& names, int& index) const
{
    ListNames(QStringLiteral("Grid"), [](const ZrChildFrame* f) { return f->DocKind() == ZrDocKind::Map; },
              names, index);
}

void CMainFrame::GetOpenDatabases(std::vector<ZrDataBase*>& databases) const
{
    databases.clear();
    for (ZrChildFrame* f : FramesUnderCategory(QStringLiteral("Database"))) {
        if (!f || !IsFrameVisible(f) || !IsDatabaseFrame(f))
            continue;
        if (ZrDataBase* db = f->GetDataBase())
            databases.push_back(db);
    }
}

ZrDataBase* CMainFrame::GetActiveDatabase()
{
    if (ZrChildFrame* f = FindDatabaseFrame(1))
        return f->GetDataBase();
    if (!PromptOpenDatabase())
        return nullptr;
    ZrChildFrame* f = FindDatabaseFrame(1);
    return f ? f->GetDataBase() : nullptr;
}

bool CMainFrame::RequireActiveDatabase()
{
    ZrChildFrame* active = ActiveChildFrame();
    if (active && IsDatabaseFrame(active) && IsFrameVisible(active))
        return true;
    if (FindDatabaseFrame(1))
        return true;
    return PromptOpenDatabase();
}

bool CMainFrame::PromptOpenDatabase()
{
    CloseLineList(ActiveChildFrame());
    const QString path = zr::ZrFilePicker::GetOpenFileName(tr("Open Database"), ProjectDir(),
                                                           QStringLiteral("Database (*.zdb)"), this);
    if (path.isEmpty())
        return false;
    return m_openDatabase ? m_openDatabase(path) : false;
}

QString CMainFrame::NoMapMessage()
{
    return QStringLiteral("There is no map in the current project, please create or open a map!");
}

QString CMainFrame::NoGridMessage()
{
    return QStringLiteral("There is no grid in the current project, please create a new or open a grid!");
}

QString CMainFrame::NoDatabaseMessage()
{
    return QStringLiteral("Please open a database!");
}

ZrChildFrame* CMainFrame::RequireMapFrame()
{
    if (ZrChildFrame* f = FindMapFrame(1))
        return f;
    zr::ZrMessageBox::Show(NoMapMessage(), AppTitle(), QMessageBox::Ok, QMessageBox::Information, this);
    return nullptr;
}

bool CMainFrame::RequireOpenGrids(QStringList& names, int& index)
{
    GetOpenGridNames(names, index);
    if (!names.isEmpty())
        return true;
    zr::ZrMessageBox::Show(NoGridMessage(), AppTitle(), QMessageBox::Ok, QMessageBox::Information, this);
    return false;
}

ZrDataBase* CMainFrame::RequireDatabase()
{
    if (ZrDataBase* db = GetActiveDatabase())
        return db;
    zr::ZrMessageBox::Show(NoDatabaseMessage(), AppTitle(), QMessageBox::Ok, QMessageBox::Information, this);
    return nullptr;
}

void CMainFrame::HideMapWindow(ZrChildFrame* frame)
{
    if (!frame || frame->DocKind() != ZrDocKind::Map)
        return;
    // Out of the maximised or minimised state first, so that it comes back
    // normal when shown again.
    frame->setWindowState(frame->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    frame->hide();
    frame->SetTreeImage(zr::kTreeImageHidden);
}

void CMainFrame::HideMapWindows(int kind)
{
    std::vector<QPointer<ZrChildFrame>> frames;
    for (ZrChildFrame* f : ChildFramesInZOrder()) {
        if (f->DocKind() == ZrDocKind::Map && f->MapFrameKind() == kind)
            frames.emplace_back(f);
    }
    for (const auto& f : frames) {
        if (f)
            HideMapWindow(f);
    }
}

void CMainFrame::ShowMapWindows(int kind, int image)
{
    std::vector<QPointer<ZrChildFrame>> frames;
    for (ZrChildFrame* f : ChildFramesInZOrder()) {
        if (f->DocKind() == ZrDocKind::Map && f->MapFrameKind() == kind)
            frames.emplace_back(f);
    }
    for (const auto& f : frames) {
        if (!f)
            continue;
        f->showNormal();
        f->SetTreeImage(image);
    }
}

bool CMainFrame::CloseSelectedMapWindow()
{
    ZrChildFrame* f = m_treeSelection ? m_treeSelection() : nullptr;
    if (!f || f->DocKind() != ZrDocKind::Map)
        return false;
    return f->CloseFrame(false);
}

void CMainFrame::HideSelectedMapWindow()
{
    ZrChildFrame* f = m_treeSelection ? m_treeSelection() : nullptr;
    if (!f)
        return;
    ZrChildFrame* next = NextVisibleChildFrame(f);
    HideMapWindow(f);
    if (next && !next->isHidden()) {
        next->show();
        m_mdi->setActiveSubWindow(next);
        OnSubWindowActivated(next);
    }
}

void CMainFrame::SetCrosshairCursor(int on)
{
    m_crosshair = on;
    if (on && !m_crosshairPushed) {
        QApplication::setOverrideCursor(CrosshairCursorShape());
        m_crosshairPushed = true;
    } else if (!on && m_crosshairPushed) {
        QApplication::restoreOverrideCursor();
        m_crosshairPushed = false;
    }
}

// ---------------------------------------------------------------------------
// Settings-file paths

QString CMainFrame::ProjectStem(const QString& projectName)
{
    const int dot = int(projectName.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? QString() : projectName.left(dot);
}

QString CMainFrame::GetMapSettingsIniPath() const
{
    return ProjectDir() + QStringLiteral("ZrMap_%1.ini").arg(ProjectStem(ProjectName()));
}

QString CMainFrame::GetEulerSettingsIniPath() const
{
    return ProjectDir() + QStringLiteral("ZrEuler_%1.ini").arg(ProjectStem(ProjectName()));
}

QString CMainFrame::Get3DSettingsIniPath() const
{
    // The most recently activated visible 3-D window, not activated. A 3-D
    // map not saved yet has no file to sit beside: the project's file then.
    for (ZrChildFrame* f : ChildFramesInZOrder()) {
        if (IsFrameVisible(f) && f->DocKind() == ZrDocKind::Scene3D) {
            const QString path = f->GetFilePath();
            if (!path.isEmpty())
                return path + QStringLiteral(".ini");
            break;
        }
    }
    return ProjectDir() + QStringLiteral("Zr3D_%1.ini").arg(ProjectStem(ProjectName()));
}

void CMainFrame::SetupImageAssistDirectory()
{
    const QString projectDir = ProjectDir();
    m_imageAssistDir = projectDir + QStringLiteral("imgasst/");
    // Without a project the folder would land in the current directory.
    if (!projectDir.isEmpty() && !QFileInfo::exists(m_imageAssistDir))
        QDir().mkpath(m_imageAssistDir);
    if (m_assistHandler)
        m_assistHandler(m_imageAssistDir);
}

// ---------------------------------------------------------------------------
// Help

void CMainFrame::SetUrlOpener(std::function<bool(const QUrl&)> opener)
{
    UrlOpener() = std::move(opener);
}

bool CMainFrame::OpenUrlWithDesktop(const QUrl& url)
{
    return OpenUrl(url);
}

namespace zr_frame_detail {
// The program's folder as the database library knows it (set at creation).
QString HelpProgramFolder()
{
    return ProcessTools::m_strExePATH.isEmpty() ? zr::ZrAppPaths::ProgramFolder()
                                                : zr::WithTrailingSlash(ProcessTools::m_strExePATH);
}

// The folder of the HTML help shipped with the program, below its folder.
QString HelpFolder()
{
    return HelpProgramFolder() + QStringLiteral("help/Zoral Help/");
}

// The help's home page; empty when the help is not installed.
QUrl HelpHomePage()
{
    const QString home = HelpFolder() + QStringLiteral("HomePage.htm");
    return QFileInfo(home).isFile() ? QUrl::fromLocalFile(home) : QUrl();
}

// A command's entry in the command reference; empty for an id the table
// does not know or when the reference is not installed.
QUrl CommandHelpTopic(int id)
{
    const QString reference = HelpFolder() + zr::ZrCommandReferenceFile();
    if (id <= 0 || !zr::ZrCommandTable::Find(id) || !QFileInfo(reference).isFile())
        return QUrl();
    QUrl url = QUrl::fromLocalFile(reference);
    url.setFragment(zr::ZrCommandAnchor(id));
    return url;
}

// Opens a help page; tells the user when the help is missing or nothing on
// the desktop can show it.
void OpenHelpUrl(const QUrl& url, QWidget* parent)
{
    QString problem;
    if (url.isEmpty())
        problem = QStringLiteral("Help document not found (%1)!").arg(QStringLiteral("Zoral Help/HomePage.htm"));
    else if (!OpenUrl(url))
        problem = QStringLiteral("There is no associated application!");
    if (!problem.isEmpty())
        zr::ZrMessageBox::Show(problem, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Information, parent);
}

// A dialog's help: its own topic page when the help has one, else the entry
// of the command that opened the dialog, else the home page.
void OpenDialogHelp(const QString& helpPath, QWidget* dialog)
{
    const QString topic = CZoralDialogEx::ResolveHelpTopic(HelpProgramFolder(), helpPath);
    QUrl url = topic.isEmpty() ? QUrl() : QUrl::fromLocalFile(topic);
    if (url.isEmpty()) {
        if (const auto* ex = qobject_cast<const CZoralDialogEx*>(dialog))
            url = CommandHelpTopic(ex->CommandId());
    }
    if (url.isEmpty())
        url = HelpHomePage();
    OpenHelpUrl(url, dialog);
}
} // namespace zr_frame_detail

void CMainFrame::OnHelpF1()
{
    OpenHelpUrl(HelpHomePage(), this);
}

void CMainFrame::OnHelpOnline()
{
    OpenHelpUrl(HelpHomePage(), this);
}

void CMainFrame::OnHelpDocument(int id)
{
    QString key;
    switch (id) {
    case 57667: key = QStringLiteral("UserPath"); break;
    case 33416: key = QStringLiteral("ElectricalPath"); break;
    case 33417: key = QStringLiteral("TutorialsPath"); break;
    case 33418: key = QStringLiteral("VersionUpdate"); break;
    default: return;
    }
    const QString section = QStringLiteral("HelpFile");
    const QString program = HelpProgramFolder();
    // The user's own "Zoral.ini" may name other documents; the installed one
    // gives the defaults. Read afresh at every command.
    QString value;
    const QString userIni = zr::ZrAppPaths::UserConfigFolder() + QStringLiteral("Zoral.ini");
    const QString installIni = program + QStringLiteral("Zoral.ini");
    if (QFileInfo::exists(userIni) && zr::ZrIniFile(userIni).HasKey(section, key))
        value = zr::GetPrivateProfileString(section, key, QString(), userIni);
    else
        value = zr::GetPrivateProfileString(section, key, QString(), installIni);
    // A document named there that is not installed (the program ships its
    // help as HTML) gives the help's home page.
    const QString path = program + zr::NormalizeSeparators(value);
    const bool named = !value.trimmed().isEmpty() && QFileInfo(path).isFile();
    OpenHelpUrl(named ? QUrl::fromLocalFile(path) : HelpHomePage(), this);
}

// ---------------------------------------------------------------------------
// Services

QString CMainFrame::GetDefaultColorTable()
{
    return ZoralTools::GetDefaultTblColor();
}

int CMainFrame::ShellDeleteFile(const QString& path, bool permanent)
{
    constexpr int kNotFound = 2;
    constexpr int kFailed = 5;
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return kNotFound;
    if (permanent)
        return QFile::remove(path) ? 0 : kFailed;
    // The trash lives in the user's data folder; without that folder the
    // trash would be set up relative to the current directory.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty() || !QDir().mkpath(data))
        return kFailed;
    // Never fall back to a permanent delete when the trash cannot take it.
    return QFile::moveToTrash(path) ? 0 : kFailed;
}

void CMainFrame::ShowLayerPanes(bool show, bool delay, bool activate, bool hideAll)
{
    (void)delay;
    for (int id : kLayerPanes) {
        QDockWidget* pane = Pane(id);
        if (!pane)
            continue;
        if (hideAll) {
            pane->hide();
            continue;
        }
        pane->setVisible(show);
        if (show && activate)
            pane->raise();
    }
}
