#pragma once
// One seam for each modal question the program asks the user: message boxes,
// file and folder pickers, colour pickers. Under test a queue of scripted
// answers replaces the dialogs, so modal flows run headless; every question
// asked while scripted is recorded for the test to check.
#include <QColor>
#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

namespace zr {

class ZrMessageBox {
public:
    // Shows a modal message box and returns the button pressed. The caption
    // defaults to "Tip!". With a scripted answer queued, returns it instead;
    // scripted with an empty queue, returns the default button (the first of
    // Ok, Yes, Cancel, No present in `buttons`).
    static QMessageBox::StandardButton Show(const QString& text,
                                            const QString& caption = QStringLiteral("Tip!"),
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                            QMessageBox::Icon icon = QMessageBox::Information,
                                            QWidget* parent = nullptr);
    static void Info(const QString& text, const QString& caption = QStringLiteral("Tip!"), QWidget* parent = nullptr);
    static void Warning(const QString& text, const QString& caption = QStringLiteral("Tip!"), QWidget* parent = nullptr);
    // Yes/No question; true for Yes.
    static bool AskYesNo(const QString& text, const QString& caption = QStringLiteral("Tip!"), QWidget* parent = nullptr);
    // Yes/No/Cancel question.
    static QMessageBox::StandardButton AskYesNoCancel(const QString& text,
                                                      const QString& caption = QStringLiteral("Tip!"),
                                                      QWidget* parent = nullptr);
};

class ZrFilePicker {
public:
    // Empty text (or list) when cancelled. `filter` uses Qt's form
    // "Databases (*.zdb);;All files (*)".
    static QString GetOpenFileName(const QString& caption, const QString& dir,
                                   const QString& filter, QWidget* parent = nullptr);
    static QStringList GetOpenFileNames(const QString& caption, const QString& dir,
                                        const QString& filter, QWidget* parent = nullptr);
    static QString GetSaveFileName(const QString& caption, const QString& dir,
                                   const QString& filter, QWidget* parent = nullptr);
    static QString GetExistingDirectory(const QString& caption, const QString& dir,
                                        QWidget* parent = nullptr);
};

class ZrColorPicker {
public:
    // False when cancelled; `chosen` is set only on true.
    static bool GetColor(const QColor& initial, QColor& chosen, QWidget* parent = nullptr);
};

// The one way the program runs a dialog of its own modally. Tests install
// a runner that fills the dialog and presses its OK (or answers Rejected);
// without one, the dialog is run with exec(), except where no window can be
// shown (ZrUiScript::IsUnattended), where it is answered Rejected at once.
class ZrModalDialog {
public:
    using Runner = std::function<int(QDialog& dialog)>;
    static int Run(QDialog& dialog);
    // An empty function restores the default.
    static void SetRunner(Runner runner);
};

// A dialog that stays up while the user works elsewhere in the program (it
// may hide itself while the user picks points on a map) is never run with
// exec(): it is shown application-modal without an event loop of its own and
// `finished` runs once, with the dialog's result, when it ends. Tests install
// a runner that is handed the dialog instead of showing it: it fills the
// dialog, presses its buttons or leaves it open for the test to go on with.
// Without one, where no window can be shown (ZrUiScript::IsUnattended), the
// dialog is rejected at once.
class ZrOpenDialog {
public:
    using Runner = std::function<void(QDialog& dialog)>;
    static void Open(QDialog& dialog, std::function<void(int result)> finished);
    // Open, then waits in a local event loop (the program stays live) until
    // the dialog has ended, for a command whose caller needs the answer.
    // Returns the dialog's result; Rejected when the dialog was closed
    // without one (a runner that leaves it open ends the wait at once).
    static int OpenAndWait(QDialog& dialog);
    // An empty function restores the default.
    static void SetRunner(Runner runner);
};

// The test hook shared by the three seams. Outside scripted mode, where no
// window can be shown (no QApplication, or the offscreen/minimal platforms of
// unattended runs), a question is not put on screen: it is logged and answered
// as an empty scripted queue would answer it, so nothing waits for a user who
// is not there.
class ZrUiScript {
public:
    // Turns scripted mode on or off; turning it off clears queues and records.
    static void SetScripted(bool scripted);
    static bool IsScripted();
    // True where no window can be shown (no QApplication, or the offscreen
    // and minimal platforms of unattended runs): a dialog of its own that a
    // caller would run modally must not be run then, nobody could end it.
    static bool IsUnattended();
    static void PushMessageAnswer(QMessageBox::StandardButton answer);
    // One answer for the next file or folder question; an empty list means Cancel.
    static void PushFileAnswer(const QStringList& paths);
    static void PushFileAnswer(const QString& path);
    // An invalid colour means Cancel.
    static void PushColorAnswer(const QColor& color);
    // Texts of the message boxes shown (or answered) while scripted, oldest first.
    static QStringList ShownMessages();
    static QStringList ShownCaptions();
    // Captions of the file, folder and colour questions answered while scripted.
    static QStringList AskedPickers();
    static void ClearRecords();
};

// RAII helper for tests: scripted mode for one scope.
class ZrScriptedUi {
public:
    ZrScriptedUi() { ZrUiScript::SetScripted(true); }
    ~ZrScriptedUi() { ZrUiScript::SetScripted(false); }
};

} // namespace zr
