#pragma once
// Holds back user input aimed at windows other than the progress dialog while
// a step pumps events in "dialog only" mode: the dialog keeps repainting and
// its Cancel works, but no command starts from a click, key or shortcut
// elsewhere. Held events are re-posted, in order, when Release() is called
// (the indicator's End), so nothing the user typed or clicked is lost.
#include <QObject>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

class QEvent;
class QWidget;

namespace zr {

class ZrProgressInputHold : public QObject {
public:
    ZrProgressInputHold();
    ~ZrProgressInputHold() override;

    // Installs the filter on the application for the duration of a pump whose
    // events may reach only `dialog`. Calls nest; the outermost Leave removes it.
    void Enter(QWidget* dialog);
    void Leave();

    // Re-posts the held events to their receivers that still exist.
    void Release();
    int HeldCount() const { return int(m_held.size()); }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool BelongsToDialog(QObject* receiver) const;

    QPointer<QWidget> m_dialog;
    int m_depth = 0;
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
};

} // namespace zr
