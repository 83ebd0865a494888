/*
 * Puts the program's questions to the user behind functions that also work when nobody can answer.
 * Messages, file pickers and the colour picker first look for a scripted answer, then fall back to
 * a fixed one when no window can be shown, and only then open the Qt dialog. The script's queues
 * and records sit in one process-wide state behind a mutex. Whole dialogs do not use those queues:
 * an installed runner handles them, else they are rejected when unattended or really shown.
 */
#include "platform/ui/ZrUiSeams.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>

#include <deque>
#include <mutex>
#include <optional>

namespace zr {

// Named, not anonymous: this folder builds as one unity source with others.
namespace uiseams {

// Each queue is answered from the front, one entry per question. Questions are recorded only while
// `scripted` is set, but answers can be queued before that, since switching the script on clears
// nothing.
struct UiScriptState {
    std::mutex mutex;
    bool scripted = false;
    std::deque<QMessageBox::StandardButton> messageAnswers;
    std::deque<QStringList> fileAnswers;
    std::deque<QColor> colorAnswers;
    QStringList shownMessages;
    QStringList shownCaptions;
    QStringList askedPickers;
};

UiScriptState& UiScript()
{
    static UiScriptState state;
    return state;
}

// Picks the answer given when nobody can choose. Yes|No and Yes|No|Cancel both give Yes, and
// Retry|Cancel gives Cancel. A set with none of the four preferred buttons takes its lowest bit,
// so Save|Discard gives Save.
QMessageBox::StandardButton DefaultMessageButton(QMessageBox::StandardButtons buttons)
{
    for (QMessageBox::StandardButton b : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::Cancel, QMessageBox::No})
        if (buttons.testFlag(b))
            return b;
    for (unsigned bit = QMessageBox::FirstButton; bit <= QMessageBox::LastButton; bit <<= 1)
        if (buttons.testAnyFlag(static_cast<QMessageBox::StandardButton>(bit)))
            return static_cast<QMessageBox::StandardButton>(bit);
    return QMessageBox::NoButton;
}

bool CanShowDialogs()
{
    // Message boxes and pickers are widgets and need a full QApplication. The cast also fails when
    // no application object exists yet.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return false;
    const QString platform = QGuiApplication::platformName();
    // These two platform plugins put nothing on a screen, so a modal dialog would wait for an
    // answer that no user could give.
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// The scripted answer of a picker question, or nothing when not scripted.
// An empty queue answers Cancel.
std::optional<QStringList> ScriptedFileAnswer(const QString& caption)
{
    // The return value has three meanings: nullopt sends the caller on to the real picker, an
    // empty list is Cancel, and a filled list is the choice.
    UiScriptState& s = UiScript();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!s.scripted)
        return std::nullopt;
    // Recorded before the queue is looked at, so a question that ends in Cancel for want of an
    // answer is listed too.
    s.askedPickers << caption;
    if (s.fileAnswers.empty())
        return QStringList();
    QStringList answer = s.fileAnswers.front();
    s.fileAnswers.pop_front();
    return answer;
}

bool UnattendedFileQuestion(const QString& caption)
{
    if (CanShowDialogs())
        return false;
    qWarning("No window can be shown; file question \"%s\" answered with Cancel", qUtf8Printable(caption));
    return true;
}

} // namespace uiseams

using namespace uiseams;

// ================================================================ message boxes

QMessageBox::StandardButton ZrMessageBox::Show(const QString& text, const QString& caption,
                                               QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                                               QWidget* parent)
{
    // Makes sure there is at least one button, so the fallback below is a real answer.
    if (buttons == QMessageBox::NoButton)
        buttons = QMessageBox::Ok;
    const QMessageBox::StandardButton fallback = DefaultMessageButton(buttons);
    {
        // The inner block releases the mutex before the box is run. exec() processes events, and a
        // second question asked from one of them would otherwise block on the same mutex.
        UiScriptState& s = UiScript();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.scripted) {
            s.shownMessages << text;
            s.shownCaptions << caption;
            if (s.messageAnswers.empty())
                return fallback;
            // Returned as queued, without checking that it is among the offered buttons.
            const QMessageBox::StandardButton answer = s.messageAnswers.front();
            s.messageAnswers.pop_front();
            return answer;
        }
    }
    if (!CanShowDialogs()) {
        qWarning("No window can be shown; message \"%s: %s\" answered with its default button",
                 qUtf8Printable(caption), qUtf8Printable(text));
        return fallback;
    }
    QMessageBox box(icon, caption, text, buttons, parent);
    // Pressing Enter thus gives the same answer as an unattended run.
    box.setDefaultButton(fallback);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void ZrMessageBox::Info(const QString& text, const QString& caption, QWidget* parent)
{
    Show(text, caption, QMessageBox::Ok, QMessageBox::Information, parent);
}

void ZrMessageBox::Warning(const QString& text, const QString& caption, QWidget* parent)
{
    Show(text, caption, QMessageBox::Ok, QMessageBox::Warning, parent);
}

bool ZrMessageBox::AskYesNo(const QString& text, const QString& caption, QWidget* parent)
{
    // Unattended, or scripted with an empty queue, this returns true, because Yes is the preferred
    // default of the pair.
    return Show(text, caption, QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, parent) == QMessageBox::Yes;
}

QMessageBox::StandardButton ZrMessageBox::AskYesNoCancel(const QString& text, const QString& caption, QWidget* parent)
{
    // The default without a user is Yes, not Cancel, so callers go ahead with the action they
    // asked about.
    return Show(text, caption, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Question, parent);
}

// ================================================================ file pickers

QString ZrFilePicker::GetOpenFileName(const QString& caption, const QString& dir, const QString& filter,
                                      QWidget* parent)
{
    // value(0) turns an empty list into an empty string, the same result as a cancelled dialog;
    // further entries of a longer answer are ignored.
    if (auto answer = ScriptedFileAnswer(caption))
        return answer->value(0);
    if (UnattendedFileQuestion(caption))
        return QString();
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QStringList ZrFilePicker::GetOpenFileNames(const QString& caption, const QString& dir, const QString& filter,
                                           QWidget* parent)
{
    // Here the whole queued list is one answer, not one answer per path.
    if (auto answer = ScriptedFileAnswer(caption))
        return *answer;
    if (UnattendedFileQuestion(caption))
        return QStringList();
    return QFileDialog::getOpenFileNames(parent, caption, dir, filter);
}

QString ZrFilePicker::GetSaveFileName(const QString& caption, const QString& dir, const QString& filter,
                                      QWidget* parent)
{
    if (auto answer = ScriptedFileAnswer(caption))
        return answer->value(0);
    if (UnattendedFileQuestion(caption))
        return QString();
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

QString ZrFilePicker::GetExistingDirectory(const QString& caption, const QString& dir, QWidget* parent)
{
    if (auto answer = ScriptedFileAnswer(caption))
        return answer->value(0);
    if (UnattendedFileQuestion(caption))
        return QString();
    return QFileDialog::getExistingDirectory(parent, caption, dir);
}

// ================================================================ colour picker

bool ZrColorPicker::GetColor(const QColor& initial, QColor& chosen, QWidget* parent)
{
    {
        UiScriptState& s = UiScript();
        std::lock_guard<std::mutex> lock(s.mutex);
        if (s.scripted) {
            // This picker takes no caption, so its questions are recorded under a fixed word.
            s.askedPickers << QStringLiteral("Color");
            if (s.colorAnswers.empty())
                return false;
            const QColor answer = s.colorAnswers.front();
            s.colorAnswers.pop_front();
            // An invalid colour in the queue stands for Cancel; it uses up its place, and `chosen`
            // keeps its value.
            if (!answer.isValid())
                return false;
            chosen = answer;
            return true;
        }
    }
    if (!CanShowDialogs()) {
        qWarning("No window can be shown; colour question answered with Cancel");
        return false;
    }
    const QColor picked = QColorDialog::getColor(initial, parent);
    if (!picked.isValid())
        return false;
    chosen = picked;
    return true;
}

// ================================================================ script

void ZrUiScript::SetScripted(bool scripted)
{
    UiScriptState& s = UiScript();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.scripted = scripted;
    // Switching off drops unused answers and all records, so nothing carries over into the next
    // script. Records must be read before this call.
    if (!scripted) {
        s.messageAnswers.clear();
        s.fileAnswers.clear();
        s.colorAnswers.clear();
        s.shownMessages.clear();
        s.shownCaptions.clear();
        s.askedPickers.clear();
    }
}

bool ZrUiScript::IsScripted()
{
    UiScriptState& s = UiScript();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.scripted;
}

bool ZrUiScript::IsUnattended()
{
    // Looks only at the platform, not at the script: a scripted run on a real screen is not
    // unattended.
    return !CanShowDialogs();
}

void ZrUiScript::PushMessageAnswer(QMessageBox::StandardButton answer)
{
    UiScriptState& s = UiScript();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.messageAnswers.push_back(answer);
}

void ZrUiScript::PushFileAnswer(const QStringList& paths)
{
    UiScriptState& s = UiScript();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.fileAnswers.push_back(paths);
}

void ZrUiScript::PushFileAnswer(const QString& path)
{
    // An empty path is queued as an empty list, meaning Cancel. No lock is taken here because the
    // list overload takes it, and the mutex cannot be locked twice by one thread.
    PushFileAnswer(path.isEmpty() ? QStringList() : QStringList{path});
}

void ZrUiScript::PushColorAnswer(const QColor& color)
{
    UiScriptState& s = UiScript();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.colorAnswers.push_back(color);
}

QStringList ZrUiScript::ShownMessages()
{
    // The caller gets its own copy, made under the lock, so later questions do not change it.
    UiScriptState& s = UiScript();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.shownMessages;
}

QStringList ZrUiScript::ShownCaptions()
{
    UiScriptState& s = UiScript();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.shownCaptions;
}

QStringList ZrUiScript::AskedPickers()
{
    UiScriptState& s = UiScript();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.askedPickers;
}

// Forgets what was asked but keeps the queued answers and the scripted flag, so a running script
// can be checked in stages.
void ZrUiScript::ClearRecords()
{
    UiScriptState& s = UiScript();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.shownMessages.clear();
    s.shownCaptions.clear();
    s.askedPickers.clear();
}

namespace {
ZrModalDialog::Runner& ModalRunner()
{
    static ZrModalDialog::Runner runner;
    return runner;
}
} // namespace

int ZrModalDialog::Run(QDialog& dialog)
{
    // The runner comes before the unattended test, so it also drives dialogs where no window can
    // be shown. Its return value is passed on as the dialog's result.
    if (ModalRunner())
        return ModalRunner()(dialog);
    if (ZrUiScript::IsUnattended())
        return QDialog::Rejected;
    return dialog.exec();
}

void ZrModalDialog::SetRunner(Runner runner)
{
    ModalRunner() = std::move(runner);
}

namespace {
ZrOpenDialog::Runner& OpenRunner()
{
    static ZrOpenDialog::Runner runner;
    return runner;
}
} // namespace

void ZrOpenDialog::Open(QDialog& dialog, std::function<void(int result)> finished)
{
    // Connected before anything can finish the dialog, as a runner or the reject below may do so
    // before Open returns. The connection fires once, so a dialog opened again does not call the
    // earlier callback.
    QObject::connect(
        &dialog, &QDialog::finished, &dialog,
        [finished = std::move(finished)](int result) {
            if (finished)
                finished(result);
        },
        Qt::SingleShotConnection);
    // Clears the result left by an earlier opening of the same dialog.
    dialog.setResult(0);
    if (OpenRunner()) {
        OpenRunner()(dialog);
        return;
    }
    if (ZrUiScript::IsUnattended()) {
        // Emits finished, so the callback still runs, with Rejected, before Open returns.
        dialog.reject();
        return;
    }
    // Modal for the whole program while shown; hidden (during a pick on a
    // map) it blocks nothing, and shown again it is modal again.
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.show();
    dialog.raise();
    dialog.activateWindow();
}

void ZrOpenDialog::SetRunner(Runner runner)
{
    OpenRunner() = std::move(runner);
}

// Gives Open the form of a blocking call by running a local event loop until the callback arrives.
// Any code other than Accepted is reported as Rejected, so done(2) gives Rejected.
int ZrOpenDialog::OpenAndWait(QDialog& dialog)
{
    // -1 means the callback has not run yet; Rejected is 0 and could not mark that.
    int result = -1;
    QEventLoop wait;
    Open(dialog, [&result, &wait](int r) {
        result = r;
        wait.quit();
    });
    // A dialog already finished inside Open must not enter the loop: its quit() came before exec()
    // and would not end it. A runner that leaves the dialog hidden and unfinished also skips the
    // wait, giving Rejected.
    if (result < 0 && dialog.isVisible())
        wait.exec();
    return result == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
}

} // namespace zr
