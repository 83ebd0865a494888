#pragma once
// Messages and progress of the map items, which link no widgets: the
// application installs handlers that show a message box and drive the global
// progress display; without handlers messages are only kept and progress
// never cancels.
#include <QString>
#include <functional>

namespace zr::items {

// English text first, Chinese second; the handler gets the one of the
// current language.
void ShowMessage(const QString& english, const QString& chinese);
void SetMessageHandler(std::function<void(const QString&)> handler);
// The last message shown (tests, and callers that report it themselves).
QString LastMessage();
void ClearLastMessage();

// The global progress display as the items see it: same contract as the
// application's (Step returns false once the user cancelled).
struct ProgressHooks {
    std::function<void(const QString&)> setTitle;
    std::function<void(int delayMs)> begin;
    std::function<bool(int i, int n)> step;
    std::function<void()> end;
};
void SetProgressHooks(ProgressHooks hooks);

void SetProgressTitle(const QString& title);
void BeginProgress(int delayMs);
bool StepProgress(int i, int n);
void EndProgress();

} // namespace zr::items
