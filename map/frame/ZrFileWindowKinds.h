#pragma once
// What the main frame does alike for each kind of file window that has its
// own workspace-tree category (3-D maps, geological models): listing the
// kind's windows in window order, finding one by its file, the offer to
// restore a backup before an open, the tree's commands on one or all windows
// of the kind, the shell's frame maker and the tree's opener and renamer.
// A kind is told apart by its window class; each caller passes its own
// texts, command ids and tree images.
#include <QMetaObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "app/ZrDocTemplates.h"
#include "map/frame/ZrFileFrame.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrDocument.h"

class CMainFrame;

namespace zr {

// Recovery modes of an open when a backup lies beside the file.
inline constexpr int kFileRecoveryAsk = -1;    // ask, once per batch of opens
inline constexpr int kFileRecoveryKeep = 0;    // leave both files alone
inline constexpr int kFileRecoveryRestore = 1; // restore without asking

// One kind of file window.
struct ZrFileWindowKind {
    // The windows of the kind: this class or one derived from it.
    const QMetaObject* type = nullptr;
    // The tree image of a shown window.
    int shownImage = 0;
    // What a window lets go of before it hides (its modeless dialogs, its
    // activation); may be null.
    void (*letGo)(ZrFileFrame* window) = nullptr;
    // Whether two paths name the same file (a window shows at most one).
    bool (*sameFile)(const QString& a, const QString& b) = nullptr;
};

// The windows of the kind (hidden ones too unless `visibleOnly`), the active
// first, then from the most recently activated.
std::vector<ZrFileFrame*> FileWindowsOfKind(const CMainFrame& frame, const ZrFileWindowKind& kind, bool visibleOnly);
// The window of the kind showing `path`, or null.
ZrFileFrame* FindFileWindowOfKind(const CMainFrame& frame, const ZrFileWindowKind& kind, const QString& path,
                                  bool visibleOnly);
// The window of the kind selected in the workspace tree, else the active
// one when it is of the kind, else null.
ZrFileFrame* SelectedFileWindowOfKind(const CMainFrame& frame, const ZrFileWindowKind& kind);

// A kind whose windows are of class W, with the lookups giving W.
template <class W>
struct ZrFileWindowKindOf : ZrFileWindowKind {
    constexpr ZrFileWindowKindOf(int image, void (*letGoFn)(ZrFileFrame*),
                                 bool (*sameFileFn)(const QString&, const QString&))
        : ZrFileWindowKind{&W::staticMetaObject, image, letGoFn, sameFileFn}
    {
    }
    std::vector<W*> Windows(const CMainFrame& frame, bool visibleOnly = false) const
    {
        std::vector<W*> out;
        for (ZrFileFrame* w : FileWindowsOfKind(frame, *this, visibleOnly))
            out.push_back(static_cast<W*>(w));
        return out;
    }
    W* FindByPath(const CMainFrame& frame, const QString& path, bool visibleOnly = false) const
    {
        return static_cast<W*>(FindFileWindowOfKind(frame, *this, path, visibleOnly));
    }
    W* Selected(const CMainFrame& frame) const { return static_cast<W*>(SelectedFileWindowOfKind(frame, *this)); }
};

// One window per file: the window of the kind showing `path` is shown again
// when hidden and activated; false when there is none.
bool BringFileWindowForward(CMainFrame& frame, const ZrFileWindowKind& kind, const QString& path);
// Before a new file of the kind is made at `path`: a window showing it is
// offered to be replaced (`openQuestion`, %1 the file name, under
// `openCaption`) and then closes without saving; an existing file is offered
// to be replaced (`fileQuestion`, %1 the native path, under `caption`); a
// file another program holds is refused. False when refused.
bool ClearNewFileTarget(CMainFrame& frame, const ZrFileWindowKind& kind, const QString& path,
                        const QString& openQuestion, const QString& openCaption, const QString& fileQuestion,
                        const QString& caption);
// A new file's window saves at once: the file exists on disk from its first
// moment. A save that fails says why and leaves the window with its changes.
void SaveNewFileWindow(ZrFileFrame* window, const QString& path);
// Says why `path` did not open: `message` with the native path (%1) and the
// document's `error` (%2). Nothing for a missing or empty file, or one the
// document has reported itself.
void ReportFailedOpen(CMainFrame& frame, const QString& path, const QString& error, const QString& message);
// Renames a window's file from the tree: `extension` added when missing;
// nothing when the name is the same ignoring case. `rename` renames the file
// (it may change the name it is given); `finalName` is the name the file got.
bool RenameFileWindow(ZrFileFrame* window, const QString& typed, const QString& extension, QString& finalName,
                      const std::function<bool(QString&)>& rename);

// Hides `window` (tree image 5) and brings the next shown window forward.
void HideFileWindow(CMainFrame& frame, const ZrFileWindowKind& kind, ZrFileFrame* window);
// The tree's operations on all windows of a kind. Each window is guarded: a
// window that goes while another closes is passed over. Close stops at the
// first window that stays open; delete goes on and is false when any file
// stayed.
void HideAllFileWindows(CMainFrame& frame, const ZrFileWindowKind& kind);
void ShowAllFileWindows(CMainFrame& frame, const ZrFileWindowKind& kind);
bool CloseAllFileWindows(CMainFrame& frame, const ZrFileWindowKind& kind);
bool DeleteAllFileWindows(CMainFrame& frame, const ZrFileWindowKind& kind);

// The offer to restore the backup beside a file before it opens; a restore
// is one rename. Once the user restored one backup, the rest of the batch of
// opens restore without asking; opens outside an explicit batch (the
// project's, the tree's) forget that answer once the current event is done.
// One per kind of window.
class ZrBackupOffer {
public:
    // `question` is asked in ask mode unless the batch answered already.
    void Offer(CMainFrame& frame, const QString& path, int recoveryMode, const QString& question);
    // An explicit batch of opens (the open command's files).
    void BeginBatch() { m_inBatch = true; }
    void EndBatch();

private:
    void ScheduleBatchEnd(CMainFrame& frame);

    int m_answer = 0;
    bool m_endScheduled = false;
    bool m_inBatch = false;
};

// The workspace tree's commands of a kind: new and open (with a project),
// hide all, show all, close all, delete all (with a window of the kind), and
// clone, hide, close and delete of the selected window.
struct ZrFileTreeCommandIds {
    int newFile;
    int open;
    int hideAll;
    int showAll;
    int closeAll;
    int deleteAll;
    int clone;
    int hide;
    int close;
    int remove;
};
void RegisterFileTreeCommands(CMainFrame& frame, const ZrFileWindowKind& kind, const ZrFileTreeCommandIds& ids,
                              std::function<void()> newFile, std::function<void()> open);

// Gives the tree's `category` its opener and renamer once the main frame has
// its workspace; false until then.
bool HookFileTreeCategory(CMainFrame& frame, const QString& category, std::function<bool(const QString&)> open,
                          std::function<bool(ZrChildFrame*, const QString&, QString&)> rename);

// The shell makes the windows of `docKind` as W over a document of class D.
template <class D, class W>
void SetFileFrameMaker(ZrDocKind docKind)
{
    ZrDocTemplates::SetFrameMaker(docKind,
                                  [](CMainFrame& main, std::unique_ptr<ZrDocument> document, int) -> ZrChildFrame* {
                                      auto* doc = qobject_cast<D*>(document.get());
                                      if (!doc)
                                          return nullptr;
                                      document.release();
                                      return W::Create(main, std::unique_ptr<D>(doc));
                                  });
}

} // namespace zr
