#pragma once
// Turns the command table into QActions and menu bars and routes every
// triggered command along the chain of targets the frame supplies: the active
// view, its document, the child frame, the main frame, the application. The
// first target that answers an id (ZrCommandTarget::OnUpdateCommand) runs it;
// an id no target answers is disabled. A target whose document is busy with a
// long operation (app/progress/ZrBusyGuard.h) gets no command: the id shows
// disabled and is not run.
//
// Menu 152 is built whole, with "Conventional Electrical" and "TEM"; the frame
// removes those two when it sets up the module menus.
#include "platform/ui/ZrCommandTarget.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <unordered_map>
#include <vector>

class QAction;
class QActionGroup;
class QMenu;
class QMenuBar;
class QTimer;
class QWidget;

namespace zr {

class ZrCommandDispatcher : public QObject {
    Q_OBJECT
public:
    // The ordered targets a command is offered to, first to last. Null
    // entries are skipped.
    using ChainProvider = std::function<std::vector<ZrCommandTarget*>()>;

    explicit ZrCommandDispatcher(QObject* parent = nullptr);
    ~ZrCommandDispatcher() override;

    void SetChainProvider(ChainProvider chain);

    // The one action of an id (for toolbars and accelerators); created on
    // first use, also for ids outside the table (its text is then empty and
    // the caller sets it). Owned by the dispatcher.
    QAction* Action(int id);
    // The command an action of the menus or toolbars runs; 0 for any other.
    static int CommandIdOf(const QAction* action);

    // Clears `bar` and fills it with menu 150 or 152. Entries whose text
    // differs from their action's text get an action of their own that runs
    // the same id. The menus are children of `bar`.
    void FillMenuBar(QMenuBar* bar, int menuId);

    // Adds the accelerator actions to `window` so that their keys work while
    // it (or a child without its own use of the key) has the focus.
    void InstallAccelerators(QWidget* window);

    // Runs `id` on the first target of the chain that answers it. False when
    // no target answers, the answering target disables it or declines it, or
    // its document is busy (then the busy message is shown, as the action
    // would have been disabled by the update pass).
    bool Execute(int id);

    // What the update pass shows for `id`: enabled only when a target answers
    // it, is not busy and leaves it enabled.
    ZrCommandState QueryState(int id);

    // The update pass over every action (also run for a menu about to show
    // and on the idle timer).
    void UpdateActions();
    void UpdateMenu(QMenu* menu);
    // Interval of the idle update pass in ms; 0 stops it. Default 250.
    void SetUpdateInterval(int ms);

    // The recent-project entries (57616..57621) that replace the "Recent
    // Projects" item while its menu shows; an empty list leaves the item
    // (disabled). Entries are routed like any command.
    void SetRecentFilesProvider(std::function<QStringList()> recent);
    // Fills the "Toolbar and Dock Window" sub-menu (the list of toolbars and
    // panes) each time it is about to show; without a filler the placeholder
    // item stays.
    void SetControlMenuFiller(std::function<void(QMenu*)> fill);

signals:
    // After a command ran (Execute returned true).
    void CommandExecuted(int id);

private:
    void OnTriggered(int id);
    void OnMenuAboutToShow(QMenu* menu);
    ZrCommandState StateFor(const std::vector<ZrCommandTarget*>& chain, int id) const;
    std::vector<ZrCommandTarget*> Chain() const;
    void ApplyState(int id, const ZrCommandState& state);
    QAction* NewAction(int id, const QString& text, QObject* owner);
    QAction* AliasAction(int id, const QString& text, QObject* owner);
    void RefreshRecent(QMenu* menu);

    ChainProvider m_chain;
    std::unordered_map<int, QAction*> m_actions;
    std::unordered_map<int, std::vector<QPointer<QAction>>> m_aliases;
    QActionGroup* m_looks = nullptr;
    QTimer* m_timer = nullptr;
    std::function<QStringList()> m_recent;
    std::function<void(QMenu*)> m_controlFiller;
};

} // namespace zr
