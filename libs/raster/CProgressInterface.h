#pragma once
// The library's progress window as seen by the code that reports progress.
// It draws nothing itself: the user interface fills its hooks (a dialog with
// a bar and a cancel button) and calls Cancel() when the user asks to stop,
// which runs the cancel handler registered by whoever started the work (for
// a grid load: set the cancel flag of the one grid being loaded).
// Without hooks every call only updates the state kept here.
#include "libs/raster/GridFile.h"
#include <QString>
#include <functional>

class CProgressInterface {
public:
    struct Hooks {
        std::function<void(const QString& title)> setTitle;
        std::function<void(int low, int high)> setRange;
        std::function<void(int pos)> setPos;
        std::function<void(bool show)> show;
    };

    CProgressInterface() = default;
    // Creation never fails; the parent is the UI's business.
    bool Create() { return true; }

    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    void SetTitle(const QString& title);
    void SetProRange(int low, int high);
    void SetPos(int pos);
    void ShowWindow(bool show);

    void SetCancelHandler(std::function<void()> handler) { m_cancelHandler = std::move(handler); }
    // Called by the UI's cancel button; runs the registered handler, if any.
    void Cancel();

    // A grid-read progress callback that drives this window: range
    // 0 .. count - 1, position index, hidden at the last index.
    zr::GridProgressCallback MakeCallback();

    QString Title() const { return m_title; }
    int Low() const { return m_low; }
    int High() const { return m_high; }
    int Pos() const { return m_pos; }
    bool IsShown() const { return m_shown; }

private:
    Hooks m_hooks;
    std::function<void()> m_cancelHandler;
    QString m_title;
    int m_low = 0;
    int m_high = 0;
    int m_pos = 0;
    bool m_shown = false;
};
