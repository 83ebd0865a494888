#pragma once
// Documents are never rewritten in place: a save or a backup goes to a
// temporary file beside the target, is flushed to disk and renamed over it,
// so an interrupted or failed write leaves the previous file as it was. The
// backup of a document ("a.map" -> "a.ma~", zr::BackupPath) is put back by
// one rename, so there is never a moment without either file.
#include <QString>

#include <functional>

class CArchive;

namespace zr {

// Writes `path` through a temporary file beside it: `write` fills the
// archive, the file is flushed and fsynced, takes the permissions of the
// file it replaces and is renamed over it. False (with `error`) when any
// step failed; the target is then untouched and no temporary file stays.
bool WriteFileAtomically(const QString& path, const std::function<void(CArchive&)>& write, QString* error = nullptr);

// Replaces the file by its backup (zr::BackupPath) in one atomic rename.
bool RecoverFromBackup(const QString& path, QString* error = nullptr);

// Test seam: called before the rename with the temporary file's path;
// returning false makes the write fail there.
void SetAtomicWriteBeforeRenameHook(std::function<bool(const QString&)> hook);

// Writes any object with Serialize(CArchive&) to `path` the way a document
// is saved: the backups of the map, section, model and 3-D windows. An empty
// path writes nothing; false when the write failed, the previous file then
// stays as it was.
template <typename T>
bool SaveObjectToFile(T& object, const QString& path, QString* error = nullptr)
{
    if (path.isEmpty())
        return false;
    return WriteFileAtomically(path, [&object](CArchive& ar) { object.Serialize(ar); }, error);
}

} // namespace zr
