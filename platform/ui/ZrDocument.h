#pragma once
// The document of a document window: it owns its model (a subclass holds it),
// knows the file it shows and whether it has unsaved changes, and holds that
// file exclusively (ZrDocumentLock) while it is open.
#include <QObject>
#include <QString>
#include <functional>

class QWidget;

#include "platform/lock/ZrDocumentLock.h"
#include "platform/ui/ZrCommandTarget.h"

namespace zr {

class ZrDocument : public QObject, public ZrCommandTarget {
    Q_OBJECT
public:
    explicit ZrDocument(QObject* parent = nullptr);
    ~ZrDocument() override;

    // Full path of the document's file; empty for a document not yet saved.
    QString GetPathName() const { return m_path; }
    virtual void SetPathName(const QString& path);
    // The title shown for the document: set explicitly, else the file name.
    QString GetTitle() const;
    void SetTitle(const QString& title);

    // A document whose model keeps its own changed state answers from it.
    virtual bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified = true);

    // Exclusive hold of the document's file while it is open. False when
    // this process or another already holds the path. A document holds at
    // most one file: locking another path lets the first go.
    bool LockFile(const QString& path);
    void UnlockFile();
    bool IsFileLocked() const { return m_lock.IsHeld(); }
    QString LockedPath() const { return m_lock.Path(); }

    // Life cycle, overridden by the documents. The defaults: a new document
    // has no path and no changes; opening locks the file and takes its path
    // (false when the file is held elsewhere); saving clears the modified
    // flag; closing lets the file go.
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const QString& path);
    virtual bool OnSaveDocument(const QString& path);
    virtual void OnCloseDocument();
    // Asked before the document goes away: true when it may close. The
    // default asks to save a modified document (Yes saves to its path, No
    // discards, Cancel keeps it open).
    virtual bool SaveModified();

    // True while a long operation works on this document. Commands and
    // closing leave a busy document alone.
    bool IsBusy() const;
    // When busy: tells the user (one short message) and returns true, so the
    // caller does nothing. Otherwise false, silently.
    bool RefuseIfBusy(QWidget* parent = nullptr) const;
    // The application installs its busy guard here: the test, and the refusal
    // that shows its message. Without them no document is ever busy.
    static void SetBusyHooks(std::function<bool(const void*)> isBusy,
                             std::function<bool(const void*, QWidget*)> refuseIfBusy);

    // Commands routed to this document are refused while it is busy.
    const void* CommandBusyKey() const override { return this; }

signals:
    void modifiedChanged(bool modified);
    void pathNameChanged(const QString& path);

private:
    QString m_path;
    QString m_title;
    bool m_modified = false;
    ZrDocumentLock m_lock;
};

// Before a new document is written over the file at `path`: true, after
// telling the user under `caption`, when the file exists and a document of
// this process or another process holds it, so it must stay as it is.
bool RefuseHeldTarget(const QString& path, const QString& caption, QWidget* parent);

} // namespace zr
