/*
 * Keeps a document's path, title, modified flag and file lock in step through new, open, save and
 * close. The defaults here read and write no contents; a subclass does that and can call the base
 * method to record the outcome. Whether a document is busy is decided by two hooks shared by the
 * whole process, not by the document itself.
 */
#include "platform/ui/ZrDocument.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QString>

#include "platform/lock/ZrDocumentLock.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr {

namespace {
// Held in a function-local static, so it exists from the first call, even one made while other
// globals are still being set up.
std::function<bool(const void*)>& DocBusyTest()
{
    static std::function<bool(const void*)> test;
    return test;
}
std::function<bool(const void*, QWidget*)>& DocBusyRefusal()
{
    static std::function<bool(const void*, QWidget*)> refuse;
    return refuse;
}
} // namespace

ZrDocument::ZrDocument(QObject* parent) : QObject(parent) {}

ZrDocument::~ZrDocument() = default;

void ZrDocument::SetPathName(const QString& path)
{
    if (path == m_path)
        return;
    // Stored before the signal, so a slot that calls GetPathName already reads the new path.
    m_path = path;
    emit pathNameChanged(m_path);
}

QString ZrDocument::GetTitle() const
{
    if (!m_title.isEmpty())
        return m_title;
    // "dir/a.map" gives "a.map"; with no path the title is empty, and SaveModified then says
    // "Untitled".
    return QFileInfo(m_path).fileName();
}

void ZrDocument::SetTitle(const QString& title)
{
    m_title = title;
}

void ZrDocument::SetModifiedFlag(bool modified)
{
    // Compares with the stored flag, not IsModified(), which a subclass may answer from its model.
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(m_modified);
}

bool ZrDocument::LockFile(const QString& path)
{
    // The held path is the resolved one: compare resolved forms, or another
    // spelling of the held file (relative, through a link) would be refused
    // as if some other document held it.
    if (m_lock.IsHeld()
        && ZrDocumentLock::LockFilePath(path) == ZrDocumentLock::LockFilePath(m_lock.Path()))
        return true;
    // Take the new file before letting the old one go, so a failure leaves
    // the document holding what it held.
    ZrDocumentLock fresh;
    if (!fresh.Acquire(path))
        return false;
    fresh.Release();
    m_lock.Release();
    return m_lock.Acquire(path);
}

void ZrDocument::UnlockFile()
{
    m_lock.Release();
}

bool ZrDocument::OnNewDocument()
{
    UnlockFile();
    SetPathName(QString());
    SetModifiedFlag(false);
    return true;
}

bool ZrDocument::OnOpenDocument(const QString& path)
{
    // Locking comes first, so a refused open leaves the path and the modified flag as they were.
    if (!LockFile(path))
        return false;
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

bool ZrDocument::OnSaveDocument(const QString& path)
{
    if (path.isEmpty())
        return false;
    SetPathName(path);
    SetModifiedFlag(false);
    return true;
}

void ZrDocument::OnCloseDocument()
{
    UnlockFile();
}

bool ZrDocument::SaveModified()
{
    if (!IsModified())
        return true;
    const QString name = GetTitle().isEmpty() ? tr("Untitled") : GetTitle();
    const auto answer = ZrMessageBox::AskYesNoCancel(tr("Save changes to %1?").arg(name));
    if (answer == QMessageBox::Cancel)
        return false;
    // No leaves the modified flag set; true here means only that the document may close.
    if (answer == QMessageBox::No)
        return true;
    return OnSaveDocument(GetPathName());
}

bool ZrDocument::IsBusy() const
{
    const auto& test = DocBusyTest();
    // An empty std::function throws when called, so it is tested first.
    return test && test(this);
}

bool ZrDocument::RefuseIfBusy(QWidget* parent) const
{
    const auto& refuse = DocBusyRefusal();
    if (refuse)
        return refuse(this, parent);
    // With only the test installed, a busy document is still refused, but without a message.
    return IsBusy();
}

void ZrDocument::SetBusyHooks(std::function<bool(const void*)> isBusy,
                              std::function<bool(const void*, QWidget*)> refuseIfBusy)
{
    DocBusyTest() = std::move(isBusy);
    DocBusyRefusal() = std::move(refuseIfBusy);
}

bool RefuseHeldTarget(const QString& path, const QString& caption, QWidget* parent)
{
    // A path with no file has nothing to overwrite, so the lock is not even asked about.
    if (!QFileInfo::exists(path) || !ZrDocumentLock::IsHeldAnywhere(path))
        return false;
    const QString text =
        IsEnglish() ? QStringLiteral("The file %1 is already occupied by another program and cannot be overwritten!")
                    : QString::fromUtf8("文件%1已被其他程序占用，无法覆盖！");
    ZrMessageBox::Show(text.arg(QFileInfo(path).fileName()), caption, QMessageBox::Ok, QMessageBox::Warning, parent);
    return true;
}

} // namespace zr
