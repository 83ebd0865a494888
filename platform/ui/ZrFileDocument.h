#pragma once
// A document that is one archive file (maps, section maps, 3-D maps): how it
// is opened, saved, backed up and held. Files are never rewritten in place
// (platform/archive/AtomicFile.h), so an interrupted or failed write leaves
// the previous file as it was; the backup goes only after a save succeeded.
// A file another window or program holds opens read-only and is then neither
// saved over nor backed up.
//
// A kind of document supplies the reading and writing of its whole file
// (Serialize: a load replaces the contents only when everything was read)
// and what follows a load or precedes a save.
#include <QString>

#include "platform/ui/ZrDocument.h"

class CArchive;

namespace zr {

class ZrFileDocument : public ZrDocument {
    Q_OBJECT
public:
    explicit ZrFileDocument(QObject* parent = nullptr);
    ~ZrFileDocument() override;

    // Reads or writes the whole file. Loading replaces the contents only when
    // everything was read; it throws CArchiveException (bad schema for a
    // foreign or newer file, end of file for a short one) and then the
    // document is unchanged.
    virtual void Serialize(CArchive& ar) = 0;

    // Opens a file: false when it cannot be read ("The opened file is
    // empty!" for an empty one), with the document left as it was. The
    // file's permissions are not touched. A file held by another window or
    // program, or one the document could not read whole, opens read-only
    // (LastError says why).
    bool OnOpenDocument(const QString& path) override;
    // Writes the document to `path` through a temporary file and a rename;
    // the backup is deleted only after that succeeded. False (the old file
    // and the backup kept, the document still modified) when it failed.
    bool OnSaveDocument(const QString& path) override;

    // Writes the backup of the document's file. Skipped (false) for a
    // document without a path or contents, a read-only one, and while the
    // document is busy (a tool may be changing it between progress steps).
    bool WriteBackup();

    bool IsReadOnly() const { return m_readOnly; }
    // The last failure of open, save or backup, or why the document opened
    // read-only, for the caller's message.
    QString LastError() const { return m_lastError; }

    // The window moved the document's file to the trash, or renamed it (the
    // document already has the new path). Files that follow the document's
    // file follow here; nothing by default.
    virtual void OnFileDeleted(const QString& /*path*/) {}
    virtual void OnFileRenamed(const QString& /*oldPath*/, const QString& /*newPath*/) {}
    // The document now stands for the file at `path` (renamed, saved as):
    // what inside it keeps the file's path follows; nothing by default.
    virtual void FollowFilePath(const QString& /*path*/) {}

    // "dir/a.map" -> "dir/a.ma~" (zr::BackupPath).
    static QString BackupPath(const QString& path);

protected:
    // Whether there is anything to write (a page, a scene).
    virtual bool HasContents() const = 0;
    // Before the document is written by a save (not by a backup).
    virtual void BeforeSave() {}
    // Why this document is never written; empty when it may be.
    virtual QString SaveRefusal() const { return QString(); }
    // After a load: why the document must not be written back (part of the
    // file was not read); empty when it may be.
    virtual QString ReadOnlyReason() const { return QString(); }
    // Whether a first byte 0xFF marks an empty file, as for the kinds whose
    // files never begin with a long string.
    virtual bool FirstByteFFIsEmpty() const { return false; }

    QString m_lastError;
    bool m_readOnly = false;
};

} // namespace zr
