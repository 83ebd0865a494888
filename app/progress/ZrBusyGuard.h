#pragma once
// Marks a document as being worked on by a long operation for the lifetime of
// the guard. A progress step lets pending events through, so menu commands can
// run in the middle of an operation; while a document is busy:
//  - the command dispatcher refuses commands routed to it,
//  - the frame refuses to close it (and refuses to quit while any is busy),
// each answering with BusyMessage() through RefuseIfBusy/RefuseIfAnyBusy.
//
//   ZrBusyGuard busy(doc);            // before Begin
//   frame->BeginProgress(500);
//   for (...) if (!frame->StepProgress(i, n)) break;
//   frame->EndProgress();             // guard released at scope end
//
// Guards nest (a count per document). The key is the document's address
// (ZrDocument* converts to const void*). UI thread only.
#include <QString>

class QWidget;

class ZrBusyGuard {
public:
    explicit ZrBusyGuard(const void* doc);
    ~ZrBusyGuard();
    ZrBusyGuard(const ZrBusyGuard&) = delete;
    ZrBusyGuard& operator=(const ZrBusyGuard&) = delete;

    // True while at least one guard on `doc` lives. Null is never busy.
    static bool IsBusy(const void* doc);
    static bool IsAnyBusy();

    // "The document is busy, please wait for the current operation to finish."
    static QString BusyMessage();
    // When `doc` is busy: shows BusyMessage() (ZrMessageBox, the application's
    // display name as caption) and returns true, so the caller does nothing.
    // Otherwise returns false without a message.
    static bool RefuseIfBusy(const void* doc, QWidget* parent = nullptr);
    // The same for "any document" (quitting, closing the project).
    static bool RefuseIfAnyBusy(QWidget* parent = nullptr);

private:
    const void* m_doc;
};
