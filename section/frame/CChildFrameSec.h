#pragma once
// The document window of a section map (".zsec") or an integrated map
// (".zmap"): a page window (file life in ZrPageFrame) listed in the
// workspace tree under "Section Map" or "Integrated Map". Its close box
// hides it; the map stays open, locked and backed up.
#include <QString>

#include <memory>

#include "map/frame/ZrPageFrame.h"

class CMainFrame;

namespace zr {

class ZrPageDocument;
class ZrPageView;

enum class SecMapKind : int {
    Unset = -1,
    Section = 0,    // ".zsec", root "Section Map"
    Integrated = 1, // ".zmap", root "Integrated Map"
};

// Tree images of section windows.
inline constexpr int kTreeImageSection = 6;
inline constexpr int kTreeImageIntegrated = 7;

class CChildFrameSec : public ZrPageFrame {
    Q_OBJECT
public:
    // Makes the window of `kind` for `doc` shown by `view` (taken over): its
    // item in the workspace tree, shown, activated, the file locked and the
    // backup timer started. Name and path come from the document's path. A
    // file held by another program is shown read-only with a message. Null
    // for a null document or view.
    static CChildFrameSec* Create(CMainFrame& main, std::unique_ptr<ZrPageDocument> doc, ZrPageView* view,
                                  SecMapKind kind);
    // The section window behind a document window; null for other windows.
    static CChildFrameSec* From(ZrChildFrame* frame);

    SecMapKind Kind() const { return m_kind; }
    // The workspace root of a kind: "Section Map" or "Integrated Map".
    static QString RootName(SecMapKind kind);
    static int TreeImageOf(SecMapKind kind);
    // The layer pane's caption while a window of the kind is active.
    static QString PaneCaption(SecMapKind kind);
    // The first free "base(N).ext" in `folder` for a taken `name`, N from 2,
    // the extension being the name's last dot and what follows it; `name`
    // itself when nothing of that name is there.
    static QString FreeSectionRenameName(const QString& folder, const QString& name);

    // The window became the active one: tree item, layer tree, pane caption.
    void OnChildActivate();

protected:
    // A copy opens as a window of the same kind.
    void OpenCopy(const QString& path) override;
    QString SaveQuestion() const override;
    QString CopyQuestion() const override;
    QString ProposedRename(const QString& folder, const QString& name) const override;

private:
    CChildFrameSec(CMainFrame& main, SecMapKind kind);

    SecMapKind m_kind;
};

} // namespace zr
