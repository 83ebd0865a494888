/*
 * Connects the workspace tree to the main frame and gives the tree its place in a bordered widget.
 * The tree talks to a host object, which passes activation, commands and layer panes on to the
 * frame and looks up renaming and opening in tables of functions keyed by document category. The
 * bar owns both host and tree, and hands out the tree's windows by category. A separate function
 * registers the frame commands that hide, show and close map and grid windows.
 */
#include "app/workspace/CWorkSpaceBar.h"

#include <QDockWidget>
#include <QPainter>
#include <QResizeEvent>

#include "app/CMainFrame.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

constexpr int kMapLayerPane = 33052;
constexpr int kSectionLayerPane = 32775;

// Maps and grids share one layer pane, section and integrated maps the other. The result 0 means
// the category has none, and callers test it before asking the frame for a pane.
int LayerPaneOf(const QString& category)
{
    if (category == QLatin1String("Map") || category == QLatin1String("Grid"))
        return kMapLayerPane;
    if (category == QLatin1String("Section Map") || category == QLatin1String("Integrated Map"))
        return kSectionLayerPane;
    return 0;
}

} // namespace

// ---- Host -------------------------------------------------------------------

void ZrFrameWorkspaceHost::ActivateDocument(ZrChildFrame* frame)
{
    // Activation is skipped for the window that is already active, so a click on its tree item
    // does not activate it again.
    if (m_frame && frame && m_frame->ActiveChildFrame() != frame)
        m_frame->ActivateChildFrame(frame);
}

ZrChildFrame* ZrFrameWorkspaceHost::ActiveDocument() const
{
    return m_frame ? m_frame->ActiveChildFrame() : nullptr;
}

bool ZrFrameWorkspaceHost::CommandAvailable(int id) const
{
    // An id the frame does not know counts as unavailable. For a known one the frame fills in the
    // same state it uses for updating commands, so the tree agrees with the frame.
    if (!m_frame || !m_frame->HasCommand(id))
        return false;
    ZrCommandState state;
    m_frame->OnUpdateCommand(id, state);
    return state.enabled;
}

void ZrFrameWorkspaceHost::RunCommand(int id, ZrChildFrame*)
{
    // The frame's document commands read the tree's selection, which the
    // tree has made the clicked document.
    if (m_frame)
        m_frame->OnCommand(id);
}

bool ZrFrameWorkspaceHost::RenameDocument(ZrChildFrame* frame, const QString& newName, QString& finalName)
{
    // A null frame is treated like a category without a renamer: the message appears and finalName
    // stays untouched. The test for an empty function matters because calling one would throw.
    const auto it = frame ? m_renamers.find(frame->WorkspaceCategory()) : m_renamers.end();
    if (it == m_renamers.end() || !it->second) {
        ZrMessageBox::Show(IsEnglish() ? QStringLiteral("Documents of this kind cannot be renamed yet.")
                                       : QStringLiteral("此类文档暂时无法重命名。"),
                           QStringLiteral("Zoral"), QMessageBox::Ok, QMessageBox::Warning, m_frame);
        return false;
    }
    return it->second(frame, newName, finalName);
}

bool ZrFrameWorkspaceHost::LayerPaneVisible(const QString& category) const
{
    const int id = LayerPaneOf(category);
    QDockWidget* pane = id && m_frame ? m_frame->Pane(id) : nullptr;
    return pane && pane->isVisible();
}

void ZrFrameWorkspaceHost::ToggleLayerPane(const QString& category)
{
    const int id = LayerPaneOf(category);
    // A category without a layer pane gives a null pane, and nothing happens.
    if (QDockWidget* pane = id && m_frame ? m_frame->Pane(id) : nullptr) {
        pane->setVisible(!pane->isVisible());
        // A pane just shown may sit behind others in a tab group; raising brings it to the front.
        if (pane->isVisible())
            pane->raise();
    }
}

bool ZrFrameWorkspaceHost::CanOpenCategory(const QString& category) const
{
    const auto it = m_openers.find(category);
    // An entry holding an empty function does not count, matching the test in OpenDocument, which
    // does nothing in that case.
    return it != m_openers.end() && it->second;
}

void ZrFrameWorkspaceHost::OpenDocument(const QString& category, const QString& path)
{
    const auto it = m_openers.find(category);
    if (it != m_openers.end() && it->second)
        it->second(path);
}

// A later call for the same category replaces the earlier function; an empty one withdraws
// renaming.
void ZrFrameWorkspaceHost::SetRenamer(const QString& category, Renamer renamer)
{
    m_renamers[category] = std::move(renamer);
}

void ZrFrameWorkspaceHost::SetOpener(const QString& category, Opener opener)
{
    m_openers[category] = std::move(opener);
}

// Call this after the map windows have registered their close commands, or the plain close would
// be registered here first. The commands hold the bare frame pointer, so they must not outlive the
// frame.
void RegisterWorkspaceCommands(CMainFrame* frame)
{
    if (!frame)
        return;
    // Grid windows are also of document kind Map; only MapFrameKind tells the two apart. With just
    // grids open, 10452 is enabled and 10402 is not.
    const auto hasMaps = [frame](int kind) {
        for (ZrChildFrame* f : frame->ChildFramesInZOrder()) {
            if (f->DocKind() == ZrDocKind::Map && f->MapFrameKind() == kind)
                return true;
        }
        return false;
    };
    const struct {
        int hideAll, showAll, hide, close, kind, image;
    } kinds[] = {
        {10402, 10403, 10407, 10409, kMapFrameMap, kTreeImageMap},
        {10452, 10453, 10458, 10460, kMapFrameGrid, kTreeImageGrid},
    };
    for (const auto& k : kinds) {
        // Copied so that the lambdas hold plain values; the table and k are gone by the time a
        // command runs.
        const int kind = k.kind;
        const int image = k.image;
        frame->RegisterCommand(k.hideAll, [frame, kind] { frame->HideMapWindows(kind); },
                               [hasMaps, kind] { return hasMaps(kind); });
        frame->RegisterCommand(k.showAll, [frame, kind, image] { frame->ShowMapWindows(kind, image); },
                               [hasMaps, kind] { return hasMaps(kind); });
        frame->RegisterCommand(k.hide, [frame] { frame->HideSelectedMapWindow(); });
        // The map windows install their own close (with its save question)
        // before the tree exists; it is not replaced here.
        if (!frame->HasCommand(k.close))
            frame->RegisterCommand(k.close, [frame] { frame->CloseSelectedMapWindow(); });
    }
}

// ---- Bar --------------------------------------------------------------------

CWorkSpaceBar::CWorkSpaceBar(std::unique_ptr<ZrWorkspaceHost> host, QWidget* parent)
    : QWidget(parent), m_host(std::move(host)), m_tree(new CZrProTreeCtrl(m_host.get(), this))
{
    setObjectName(QStringLiteral("WorkSpaceBar"));
    m_tree->setFrameShape(QFrame::NoFrame);
}

CWorkSpaceBar::~CWorkSpaceBar()
{
    // The tree talks to the host until it is gone.
    delete m_tree;
    m_tree = nullptr;
}

void CWorkSpaceBar::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_tree)
        m_tree->setGeometry(1, 1, qMax(0, width() - 2), qMax(0, height() - 2));
}

void CWorkSpaceBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CWorkSpaceBar::Collect(const char* category, std::vector<ZrChildFrame*>& frames) const
{
    if (!m_tree)
        return;
    for (ZrChildFrame* f : m_tree->FramesIn(QString::fromLatin1(category)))
        frames.push_back(f);
}

void CWorkSpaceBar::CollectDatabaseFrames(std::vector<ZrChildFrame*>& f) const { Collect("Database", f); }
void CWorkSpaceBar::CollectGridFrames(std::vector<ZrChildFrame*>& f) const { Collect("Grid", f); }
void CWorkSpaceBar::CollectMapFrames(std::vector<ZrChildFrame*>& f) const { Collect("Map", f); }
void CWorkSpaceBar::CollectSectionFrames(std::vector<ZrChildFrame*>& f) const { Collect("Section Map", f); }
void CWorkSpaceBar::CollectIntegratedFrames(std::vector<ZrChildFrame*>& f) const { Collect("Integrated Map", f); }
void CWorkSpaceBar::Collect3DFrames(std::vector<ZrChildFrame*>& f) const { Collect("3D Map", f); }
void CWorkSpaceBar::CollectGeoModelFrames(std::vector<ZrChildFrame*>& f) const { Collect("Implicit 3D Model", f); }

} // namespace zr
