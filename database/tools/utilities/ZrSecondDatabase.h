#pragma once
// Databases named by a path, for the tools that read a second database or
// write a new one.
//
// Paths are compared as files, never as texts: two spellings of one file
// (a symbolic link, "a/../b", a doubled slash) are the same file, so a file
// is never read twice or merged into itself under another name. A path that
// does not exist yet is compared by its folder's canonical path and its
// file name.
//
// UI thread only.
#include <QString>

#include <memory>

class CChildFrame;
class CMainFrame;
class ZrDataBase;

namespace zrtool {

// The file `path` names, as one text per file: the canonical path when the
// file exists; else the canonical folder (or the cleaned absolute folder
// when that is missing too) followed by the file name. "" for "".
QString FileIdentity(const QString& path);
// Whether `a` and `b` name the same file (false when either is empty).
bool IsSameFile(const QString& a, const QString& b);

// The database window of `frame` showing the file `path`: the first visible
// one from the active window on in z-order; with `hiddenToo`, failing that,
// the first hidden one. Null when none (or no frame).
CChildFrame* DatabaseWindowShowing(const CMainFrame* frame, const QString& path, bool hiddenToo = false);

// A second database by path: the database of the window showing that file
// (a visible one, else a hidden one: its unsaved edits are the database as
// the user knows it), else a temporary database read from the file and
// dropped with this object. Changes to a window's database show in that
// window; a tool that changes it takes a checkpoint on it (ZrToolRun::Include
// with BusyKey()).
class ZrSecondDatabase {
public:
    ZrSecondDatabase();
    ~ZrSecondDatabase();
    ZrSecondDatabase(const ZrSecondDatabase&) = delete;
    ZrSecondDatabase& operator=(const ZrSecondDatabase&) = delete;

    // Finds or reads the database of `path`. False, with Error() set and
    // nothing held, when no window shows it and the file cannot be read.
    bool Open(const CMainFrame* frame, const QString& path);
    // Drops what Open found (a temporary database is deleted, unsaved).
    void Close();

    ZrDataBase* Get() const { return m_db; }
    // The window whose database Get() is; null for a temporary one.
    CChildFrame* Window() const { return m_window; }
    bool IsTemporary() const { return m_owned != nullptr; }
    // The window's document (its busy key), null for a temporary database.
    const void* BusyKey() const;
    // Whether this is the database `db` (same object) or the file of `db`.
    bool IsSameAs(const ZrDataBase& db) const;
    QString Path() const { return m_path; }
    QString Error() const { return m_error; }

private:
    std::unique_ptr<ZrDataBase> m_owned;
    ZrDataBase* m_db = nullptr;
    CChildFrame* m_window = nullptr;
    QString m_path;
    QString m_error;
};

} // namespace zrtool
