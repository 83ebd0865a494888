#pragma once
// A new database file that a tool writes (a sub-database, a resampled
// database, a grid turned into a database), made build-first-then-swap:
//
//   ZrNewDatabaseFile file(&frame, target);
//   if (file.IsOccupiedBy(db)) ... refuse           // the source's own file
//   if (!file.ConfirmReplace(question, caption, this)) return;   // before the work
//   ... the work writes the database to file.TempPath() (e.g. SaveSubFile) ...
//   ok ? file.Commit(caption, this) : file.Discard();
//   if committed: open file.Target()
//
// The work writes beside the target under a temporary name of its own; only
// a complete file is renamed over the target. The window showing the target
// is closed (without saving: the user said Yes to replacing it) just before
// the rename, not before the work, so a cancel or a failure leaves the old
// file and its window as they were, and no file of the run behind. A commit
// that fails removes the new file and shows why.
//
// A work that builds the new database in a ZrDataBase of its own (SetDbPath
// with TempPath(), then SaveFile) deletes that object before Commit: a
// database still bound to the temporary name would keep a journal under it.
//
// UI thread only, except TempPath() which the work may read on its thread.
#include <QString>

class CMainFrame;
class QWidget;
class ZrDataBase;

namespace zrtool {

// ---- names typed for new databases -------------------------------------------

// The name with ".zdb" added unless it ends in it (in any case); an
// extension written twice or more ("a.zdb.ZDB") is kept once.
QString WithDatabaseExtension(const QString& name);
// Whether a file name (already with its extension) may name a new database:
// none of \ / : * ? " < > | nor a control character, and more than the
// extension alone.
bool IsFitDatabaseFileName(const QString& name);
// "File name cannot contains any of the following characters:\ / : * ? < > |"
QString ForbiddenFileNameText();

// ---- the new file --------------------------------------------------------------

class ZrNewDatabaseFile {
public:
    // `frame` (may be null) holds the windows that may show the target.
    ZrNewDatabaseFile(CMainFrame* frame, const QString& target);
    // Discards the temporary file unless committed.
    ~ZrNewDatabaseFile();
    ZrNewDatabaseFile(const ZrNewDatabaseFile&) = delete;
    ZrNewDatabaseFile& operator=(const ZrNewDatabaseFile&) = delete;

    // The target, absolute.
    QString Target() const { return m_target; }
    // Where the work writes: a name of this run in the target's folder that
    // no file holds when the object is made.
    QString TempPath() const { return m_temp; }

    // Whether the target is the file of `db` (any spelling of it).
    bool IsOccupiedBy(const ZrDataBase& db) const;
    // "The file is occupied, please change the path or file name!"
    static QString OccupiedText();

    // Whether replacing needs the user's word: a file exists at the target,
    // or a database window shows it.
    bool NeedsReplaceQuestion() const;
    // Asks `question` (Yes / No, information icon) when NeedsReplaceQuestion;
    // true when nothing had to be asked or the answer was Yes. Nothing is
    // closed or removed yet.
    bool ConfirmReplace(const QString& question, const QString& caption, QWidget* parent = nullptr);
    // For a target the user named to be written over (an output name typed
    // or chosen in the tool's own dialog): Commit replaces an existing file
    // without a question.
    void AgreeToReplace() { m_replaceAgreed = true; }

    // After the work wrote TempPath() completely: closes the window showing
    // the target (without saving; only after a Yes of ConfirmReplace), then
    // renames the new file (and its settings file) over the target. False,
    // with the message shown under `caption`, the new file removed and the
    // old file as it was, when the new file is missing, the target is in use
    // by another program, the window stays (busy) or the rename fails.
    bool Commit(const QString& caption, QWidget* parent = nullptr);
    // Removes what the work left at TempPath() (the file, its journal and
    // settings file). The target and its window are untouched.
    void Discard();
    bool IsCommitted() const { return m_committed; }
    // Why the last Commit failed ("" after a success).
    QString Error() const { return m_error; }

    // Commit without the message box (tests, and callers that report
    // themselves): false with Error().
    bool CommitQuietly();

private:
    CMainFrame* m_frame = nullptr;
    QString m_target;
    QString m_temp;
    QString m_error;
    bool m_replaceAgreed = false;
    bool m_committed = false;
};

} // namespace zrtool
