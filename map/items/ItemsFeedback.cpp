/*
 * Routes messages and progress from the items to handlers kept, with the last message, in one
 * function-local static. Each handler is tested before it is called, so the items also run with
 * none installed.
 */
#include "map/items/ItemsFeedback.h"

#include "platform/text/ZrLanguage.h"

namespace zr::items {
namespace {
struct Feedback {
    std::function<void(const QString&)> message;
    QString last;
    ProgressHooks progress;
};
Feedback& state()
{
    static Feedback f;
    return f;
}
} // namespace

void ShowMessage(const QString& english, const QString& chinese)
{
    Feedback& f = state();
    // Stored before the handler runs, so the handler can already read it through LastMessage().
    f.last = zr::IsEnglish() ? english : chinese;
    if (f.message)
        f.message(f.last);
}

void SetMessageHandler(std::function<void(const QString&)> handler) { state().message = std::move(handler); }
QString LastMessage() { return state().last; }
void ClearLastMessage() { state().last.clear(); }

void SetProgressHooks(ProgressHooks hooks) { state().progress = std::move(hooks); }

void SetProgressTitle(const QString& title)
{
    if (state().progress.setTitle)
        state().progress.setTitle(title);
}

void BeginProgress(int delayMs)
{
    if (state().progress.begin)
        state().progress.begin(delayMs);
}

bool StepProgress(int i, int n)
{
    // Without a step hook the answer is true, meaning carry on.
    return state().progress.step ? state().progress.step(i, n) : true;
}

void EndProgress()
{
    if (state().progress.end)
        state().progress.end();
}

} // namespace zr::items
