/*
 * Puts a section page document and its view into a child window of the main frame and keeps the
 * frame's tree, status panes and layer pane in step with it. Create is the way in: it hands view
 * and document to the new window, locks the file, registers the window and then activates it. The
 * kind stored at construction decides the tree root, the tree image, the pane caption and the type
 * under which a copy opens. The small overrides supply the questions and the rename proposal for
 * the file handling in ZrPageFrame.
 */
#include "section/frame/CChildFrameSec.h"

#include <QDockWidget>
#include <QFileInfo>

#include "app/CMainFrame.h"
#include "app/project/ZrProjectFile.h"
#include "map/view/ZrPageDocument.h"
#include "map/view/ZrPageView.h"
#include "platform/text/ZrLanguage.h"

namespace zr {

namespace {

// Both texts are read as UTF-8, and a `%1` in them is left for the caller to fill, as SaveQuestion
// does with the map name.
QString SecFrameMsg(const char* english, const char* chinese)
{
    return IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

// The docking pane of section layers.
constexpr int kSecFrameLayerPane = 32775;

} // namespace

CChildFrameSec::CChildFrameSec(CMainFrame& main, SecMapKind kind)
    : ZrPageFrame(main, ZrDocKind::Section, true), m_kind(kind)
{
    SetWorkspaceCategory(RootName(kind));
}

QString CChildFrameSec::RootName(SecMapKind kind)
{
    return kind == SecMapKind::Integrated ? QStringLiteral("Integrated Map") : QStringLiteral("Section Map");
}

int CChildFrameSec::TreeImageOf(SecMapKind kind)
{
    return kind == SecMapKind::Integrated ? kTreeImageIntegrated : kTreeImageSection;
}

// The test here is for Section, so Unset yields the integrated caption, while RootName and
// TreeImageOf give Unset the section's name and image. Create never stores Unset in a window.
QString CChildFrameSec::PaneCaption(SecMapKind kind)
{
    return kind == SecMapKind::Section ? QStringLiteral("Section Map Layer Management Area")
                                       : QStringLiteral("Integrated Map Layer Management Area");
}

CChildFrameSec* CChildFrameSec::Create(CMainFrame& main, std::unique_ptr<ZrPageDocument> doc, ZrPageView* view,
                                       SecMapKind kind)
{
    // The view is owned from the moment of the call, so it is deleted even on this early return;
    // the document goes with its unique_ptr.
    if (!doc || !view) {
        delete view;
        return nullptr;
    }
    // Anything but Integrated, Unset included, becomes a section window.
    const SecMapKind k = kind == SecMapKind::Integrated ? SecMapKind::Integrated : SecMapKind::Section;
    auto* frame = new CChildFrameSec(main, k);
    const QString path = doc->GetPathName();
    // The move below empties `doc`, so the path and a plain pointer are taken first for the naming
    // and locking steps.
    ZrPageDocument* pageDoc = doc.get();
    frame->SetView(view);
    frame->SetDocument(std::move(doc));
    frame->SetMapFile(QFileInfo(path).fileName(), path);
    // Only a file that exists on disk and is neither read-only nor already locked gets locked, so
    // a new map whose path has no file yet is left without a lock.
    if (!pageDoc->IsReadOnly() && !pageDoc->IsFileLocked() && QFileInfo(path).isFile())
        frame->LockMapFile(path);
    // The read-out of the section view goes to the status bar's third pane.
    connect(view, &ZrPageView::cursorTextChanged, frame, [frame](const QString& text) {
        // Each section window has such a connection; the test keeps a window in the background
        // from overwriting the active one's read-out. With `frame` as context, the connection ends
        // when the window is destroyed.
        if (frame->m_main && frame->m_main->ActiveChildFrame() == frame) {
            frame->m_main->SetPaneText(2, text);
            frame->m_main->SetPaneTip(2, text);
        }
    });
    main.AddChildFrame(frame);
    frame->SetTreeImage(TreeImageOf(k));
    main.ActivateChildFrame(frame);
    view->OnInitialUpdate();
    // Called directly after the view's initial update, so the tree item, the cleared pane and the
    // layer tree are set for this window before Create returns.
    frame->OnChildActivate();
    frame->StartBackupTimer();
    frame->ShowReadOnlyNotice();
    return frame;
}

// A null argument gives null too, so the result of a window search can be passed in untested.
CChildFrameSec* CChildFrameSec::From(ZrChildFrame* frame) { return qobject_cast<CChildFrameSec*>(frame); }

void CChildFrameSec::OpenCopy(const QString& path)
{
    if (!m_main)
        return;
    // The document type comes from the window's kind, not from the extension in `path`.
    constexpr int kRecoveryAsk = -1;
    m_main->OpenDocumentOfType(m_kind == SecMapKind::Integrated ? kProjectIntegrated : kProjectSection, path,
                               kRecoveryAsk);
}

QString CChildFrameSec::SaveQuestion() const
{
    return SecFrameMsg("Whether to save the section map %1?", "是否保存剖面图%1？").arg(MapName());
}

QString CChildFrameSec::CopyQuestion() const
{
    return SecFrameMsg("The section map has been modified, whether to save it", "剖面图已修改，是否保存");
}

QString CChildFrameSec::FreeSectionRenameName(const QString& folder, const QString& name)
{
    return FreeRenameNameAtDot(folder, name);
}

QString CChildFrameSec::ProposedRename(const QString& folder, const QString& name) const
{
    return FreeSectionRenameName(folder, name);
}

void CChildFrameSec::OnChildActivate()
{
    if (!m_main)
        return;
    ActivateTreeItem(TreeImageOf(m_kind));
    m_main->SetPaneText(1, QString());
    if (ZrPageDocument* doc = GetPageDoc())
        doc->AttachLayerTree();
    // A maximised section window works with the section layer pane alone.
    if (isMaximized()) {
        m_main->ShowLayerPanes(false, false, false, true);
        if (QDockWidget* pane = m_main->Pane(kSecFrameLayerPane)) {
            pane->setWindowTitle(PaneCaption(m_kind));
            // Only a hidden pane is shown and raised; one already visible keeps its place among
            // tabbed panes.
            if (!pane->isVisible()) {
                pane->show();
                pane->raise();
            }
        }
    }
}

} // namespace zr
