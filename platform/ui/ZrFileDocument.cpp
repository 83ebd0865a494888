#include "platform/ui/ZrFileDocument.h"

#include <QFile>

#include "platform/archive/AtomicFile.h"
#include "platform/archive/CArchive.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {

constexpr qint64 kFileDocReadAheadBytes = qint64(256) << 10;

QString FileDocInUse(const QString& path)
{
    return QStringLiteral("%1 is in use by another program; it is opened read-only.").arg(path);
}

} // namespace

ZrFileDocument::ZrFileDocument(QObject* parent) : ZrDocument(parent) {}

ZrFileDocument::~ZrFileDocument() = default;

QString ZrFileDocument::BackupPath(const QString& path)
{
    return zr::BackupPath(path);
}

bool ZrFileDocument::OnOpenDocument(const QString& path)
{
    m_lastError.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = file.errorString();
        return false;
    }
    char first = 0;
    const bool empty = file.size() == 0 || !file.peek(&first, 1) ||
                       (FirstByteFFIsEmpty() && static_cast<unsigned char>(first) == 0xFF);
    if (empty) {
        m_lastError = QStringLiteral("The opened file is empty!");
        ZrMessageBox::Warning(m_lastError);
        return false;
    }
    // The contents may keep files relative to the document's folder, so the
    // loader is given the path it will have; on failure the old one returns.
    const QString oldPath = GetPathName();
    const QString oldLock = LockedPath();
    try {
        // Files are read in blocks: large ones are millions of small fields.
        CArchive ar(&file, CArchive::load, kFileDocReadAheadBytes);
        SetPathName(path);
        Serialize(ar);
    } catch (const CArchiveException& e) {
        SetPathName(oldPath);
        m_lastError = QString::fromUtf8(e.what());
        return false;
    }
    // A file another window or program holds is shown but never written
    // from here, so the two cannot overwrite each other; nor is a file the
    // document could not read whole, which a save would cut short.
    const bool held = oldLock != path && !LockFile(path);
    const QString reason = ReadOnlyReason();
    m_readOnly = held || !reason.isEmpty();
    if (held)
        m_lastError = FileDocInUse(path);
    else if (!reason.isEmpty())
        m_lastError = reason;
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

bool ZrFileDocument::OnSaveDocument(const QString& path)
{
    m_lastError.clear();
    if (path.isEmpty()) {
        m_lastError = QStringLiteral("The map has no file name.");
        return false;
    }
    if (m_readOnly && path == GetPathName()) {
        const QString reason = ReadOnlyReason();
        m_lastError = reason.isEmpty() ? FileDocInUse(path) : reason;
        return false;
    }
    if (const QString refusal = SaveRefusal(); !refusal.isEmpty()) {
        m_lastError = refusal;
        return false;
    }
    BeforeSave();
    if (!WriteFileAtomically(path, [this](CArchive& ar) { Serialize(ar); }, &m_lastError))
        return false;
    // The new file is safely in place: the backup is no longer needed.
    QFile::remove(BackupPath(path));
    // The document now shows the file it wrote, and holds it.
    if (LockedPath() != path)
        m_readOnly = !LockFile(path);
    return ZrDocument::OnSaveDocument(path);
}

bool ZrFileDocument::WriteBackup()
{
    if (GetPathName().isEmpty() || !HasContents() || m_readOnly || !SaveRefusal().isEmpty() || IsBusy())
        return false;
    m_lastError.clear();
    return WriteFileAtomically(BackupPath(GetPathName()), [this](CArchive& ar) { Serialize(ar); }, &m_lastError);
}

} // namespace zr
