/*
 * Creates QActions for command ids, builds menus from them and offers each trigger to the first
 * target in the chain that answers the id. An id has at most one primary action, owned by the
 * dispatcher, and may have aliases with other texts, owned by their menus. StateFor works out what
 * the targets say and ApplyState writes it to the primary and its aliases; this runs on a timer,
 * before a menu shows and after a trigger. Execute asks the targets again rather than relying on
 * the shown state. Until SetChainProvider is called the chain is empty and the actions stay
 * disabled.
 */
#include "app/commands/ZrCommandDispatcher.h"

#include "app/commands/ZrCommandTable.h"
#include "app/progress/ZrBusyGuard.h"
#include "libs/dialogex/CZoralDialogEx.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include <unordered_set>

namespace zr {

namespace cmddispatch {

// Dynamic property names that mark actions and menus with their role, so later passes can
// recognise them without separate lists.
const char* const kIdProperty = "zrCommandId";
const char* const kBaseTextProperty = "zrBaseText";
const char* const kBuiltMenuProperty = "zrBuiltMenu";
const char* const kRecentMenuProperty = "zrRecentMenu";
const char* const kRecentEntryProperty = "zrRecentEntry";
const char* const kRecentPlaceholderProperty = "zrRecentPlaceholder";
const char* const kControlMenuProperty = "zrControlMenu";

// The text of a menu item as a status-bar prompt: no mnemonic marks, no
// trailing blanks ("Toolbar and Dock Window(&T)" -> "Toolbar and Dock Window").
QString PromptFromText(const QString& text)
{
    QString s = text;
    static const QRegularExpression mnemonicSuffix(QStringLiteral("\\(&[^&)]\\)"));
    s.remove(mnemonicSuffix);
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // "&&" stands for a literal ampersand and a single one is only a mark, so "Cut && &Paste"
        // gives "Cut & Paste".
        if (s[i] == u'&') {
            if (i + 1 < s.size() && s[i + 1] == u'&') {
                out += u'&';
                ++i;
            }
            continue;
        }
        out += s[i];
    }
    return out.trimmed();
}

int IdOf(const QAction* action)
{
    const QVariant v = action->property(kIdProperty);
    // 0 means no command, so it cannot serve as an id: UpdateMenu skips such actions.
    return v.isValid() ? v.toInt() : 0;
}

bool IsTargetBusy(const ZrCommandTarget* target)
{
    const void* key = target->CommandBusyKey();
    return key != nullptr && ZrBusyGuard::IsBusy(key);
}

} // namespace cmddispatch

ZrCommandDispatcher::ZrCommandDispatcher(QObject* parent)
    : QObject(parent)
    , m_looks(new QActionGroup(this))
    , m_timer(new QTimer(this))
{
    // A radio mark on the current look; the frame's update handler decides
    // which one, so the group may also have none checked.
    m_looks->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    connect(m_timer, &QTimer::timeout, this, &ZrCommandDispatcher::UpdateActions);
    m_timer->start(250);
}

ZrCommandDispatcher::~ZrCommandDispatcher() = default;

void ZrCommandDispatcher::SetChainProvider(ChainProvider chain)
{
    m_chain = std::move(chain);
}

std::vector<ZrCommandTarget*> ZrCommandDispatcher::Chain() const
{
    if (!m_chain)
        return {};
    return m_chain();
}

QAction* ZrCommandDispatcher::NewAction(int id, const QString& text, QObject* owner)
{
    auto* action = new QAction(text, owner);
    action->setProperty(cmddispatch::kIdProperty, id);
    // ApplyState may replace the text and needs this copy to put it back; FillMenuBar compares
    // menu texts with it.
    action->setProperty(cmddispatch::kBaseTextProperty, text);
    const ZrCommandInfo* info = ZrCommandTable::Find(id);
    QString prompt = info && info->prompt[0] ? QString::fromUtf8(info->prompt) : cmddispatch::PromptFromText(text);
    action->setStatusTip(prompt);
    action->setEnabled(false); // until a target answers it
    connect(action, &QAction::triggered, this, [this, id] { OnTriggered(id); });
    return action;
}

QAction* ZrCommandDispatcher::Action(int id)
{
    if (auto it = m_actions.find(id); it != m_actions.end())
        return it->second;
    const ZrCommandInfo* info = ZrCommandTable::Find(id);
    QAction* action = NewAction(id, info ? QString::fromUtf8(info->text) : QString(), this);
    QList<QKeySequence> keys;
    for (const ZrAccelerator& acc : ZrCommandTable::Accelerators())
        if (acc.id == id)
            keys.append(QKeySequence(QString::fromLatin1(acc.keys), QKeySequence::PortableText));
    if (!keys.isEmpty())
        action->setShortcuts(keys);
    if (ZrCommandTable::InLookRange(id)) {
        action->setCheckable(true);
        m_looks->addAction(action);
    }
    // The action must be in the map before ApplyState, which looks it up there by id.
    m_actions.emplace(id, action);
    ApplyState(id, QueryState(id));
    return action;
}

QAction* ZrCommandDispatcher::AliasAction(int id, const QString& text, QObject* owner)
{
    QAction* alias = NewAction(id, text, owner);
    auto& list = m_aliases[id];
    // Aliases die with their menu and leave null pointers here, which are dropped before the new
    // one is added.
    std::erase_if(list, [](const QPointer<QAction>& p) { return p.isNull(); });
    list.emplace_back(alias);
    return alias;
}

int ZrCommandDispatcher::CommandIdOf(const QAction* action)
{
    return action ? cmddispatch::IdOf(action) : 0;
}

void ZrCommandDispatcher::FillMenuBar(QMenuBar* bar, int menuId)
{
    if (!bar)
        return;
    bar->clear();
    // The old menus may be the ones whose command is rebuilding the bar
    // (closing a project from the File menu): delete them later.
    for (QMenu* old : bar->findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        if (old->property(cmddispatch::kBuiltMenuProperty).toBool())
            old->deleteLater();

    // Innermost open popup last: Popup pushes, End pops, and items go to the menu on top. Popup,
    // Item, Popup, Item, End, Item, End puts the third item back in the first menu.
    std::vector<QMenu*> stack;
    for (const ZrMenuNode& node : ZrCommandTable::Menu(menuId)) {
        switch (node.kind) {
        case ZrMenuNodeKind::Popup: {
            const QString title = QString::fromUtf8(node.text);
            QMenu* menu = stack.empty() ? new QMenu(title, bar) : new QMenu(title, stack.back());
            // Only top-level menus are marked for deletion at the next fill; sub-menus are
            // children of their parent menu and go with it.
            if (stack.empty()) {
                menu->setProperty(cmddispatch::kBuiltMenuProperty, true);
                bar->addMenu(menu);
            } else {
                stack.back()->addMenu(menu);
            }
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { OnMenuAboutToShow(menu); });
            stack.push_back(menu);
            break;
        }
        case ZrMenuNodeKind::End:
            if (!stack.empty())
                stack.pop_back();
            break;
        case ZrMenuNodeKind::Item: {
            if (stack.empty())
                break;
            QMenu* menu = stack.back();
            const QString text = QString::fromUtf8(node.text);
            // Called for each item, even one that ends up with an alias, because the primary's
            // base text decides between the two; the first recent id also gets its primary this
            // way.
            QAction* primary = Action(node.id);
            QAction* item = nullptr;
            if (node.id == ZrCmd::kRecentFirst) {
                // Stands for the recent projects; never runs a command itself.
                item = new QAction(text, menu);
                item->setEnabled(false);
                item->setProperty(cmddispatch::kRecentPlaceholderProperty, true);
                menu->setProperty(cmddispatch::kRecentMenuProperty, true);
            } else if (primary->property(cmddispatch::kBaseTextProperty).toString() == text) {
                item = primary;
            } else {
                item = AliasAction(node.id, text, menu);
            }
            if (node.id == ZrCmd::kToolbarList)
                menu->setProperty(cmddispatch::kControlMenuProperty, true);
            menu->addAction(item);
            break;
        }
        }
    }
}

void ZrCommandDispatcher::InstallAccelerators(QWidget* window)
{
    if (!window)
        return;
    std::unordered_set<int> done;
    for (const ZrAccelerator& acc : ZrCommandTable::Accelerators()) {
        // An id with several keys appears once per key, and Action has already given it all of
        // them.
        if (!done.insert(acc.id).second)
            continue;
        QAction* action = Action(acc.id);
        if (!window->actions().contains(action))
            window->addAction(action);
    }
}

ZrCommandState ZrCommandDispatcher::StateFor(const std::vector<ZrCommandTarget*>& chain, int id) const
{
    for (ZrCommandTarget* target : chain) {
        if (!target)
            continue;
        // Each target starts from a fresh state, so one that does not answer cannot leave its
        // changes to the next.
        ZrCommandState state;
        if (!target->OnUpdateCommand(id, state))
            continue;
        // Busy overrides the target's own answer, and the search still ends here: targets further
        // down the chain are not asked.
        if (cmddispatch::IsTargetBusy(target))
            state.enabled = false;
        return state;
    }
    ZrCommandState none;
    none.enabled = false;
    return none;
}

ZrCommandState ZrCommandDispatcher::QueryState(int id)
{
    return StateFor(Chain(), id);
}

bool ZrCommandDispatcher::Execute(int id)
{
    for (ZrCommandTarget* target : Chain()) {
        if (!target)
            continue;
        ZrCommandState state;
        // The first answering target settles the outcome: if it is busy, disables the id or
        // declines in OnCommand, the command is not offered further down the chain.
        if (!target->OnUpdateCommand(id, state))
            continue;
        if (cmddispatch::IsTargetBusy(target)) {
            ZrBusyGuard::RefuseIfBusy(target->CommandBusyKey(), QApplication::activeWindow());
            return false;
        }
        if (!state.enabled)
            return false;
        // The command may close the frame that owns this dispatcher.
        const QPointer<ZrCommandDispatcher> self(this);
        // Dialogs the command opens know it, for their help.
        const CZoralDialogEx::CommandScope scope(id);
        if (!target->OnCommand(id))
            return false;
        if (self)
            emit CommandExecuted(id);
        return true;
    }
    return false;
}

void ZrCommandDispatcher::OnTriggered(int id)
{
    const QPointer<ZrCommandDispatcher> self(this);
    Execute(id);
    if (!self)
        return;
    // A checkable action toggled itself when triggered; show what the target
    // says now (the command may also have closed the window that answered).
    ApplyState(id, QueryState(id));
}

void ZrCommandDispatcher::ApplyState(int id, const ZrCommandState& state)
{
    auto apply = [&](QAction* action) {
        if (!action)
            return;
        action->setEnabled(state.enabled);
        // Members of the look group were made checkable in Action and stay so; for the rest,
        // aliases of a look included, the target's state decides.
        if (action->actionGroup() != m_looks)
            action->setCheckable(state.checkable);
        // setChecked emits toggled but not triggered, so an update pass does not run commands.
        if (action->isCheckable())
            action->setChecked(state.checked);
        // An empty text in the state means the base text, so a label that a target changed earlier
        // returns to normal.
        const QString text = state.text.isEmpty() ? action->property(cmddispatch::kBaseTextProperty).toString() : state.text;
        if (action->text() != text)
            action->setText(text);
    };
    if (auto it = m_actions.find(id); it != m_actions.end())
        apply(it->second);
    if (auto it = m_aliases.find(id); it != m_aliases.end())
        for (const QPointer<QAction>& alias : it->second)
            apply(alias.data());
}

void ZrCommandDispatcher::UpdateActions()
{
    const auto chain = Chain();
    for (const auto& [id, action] : m_actions)
        ApplyState(id, StateFor(chain, id));
    for (auto& [id, list] : m_aliases) {
        std::erase_if(list, [](const QPointer<QAction>& p) { return p.isNull(); });
        // The first loop has already updated aliases whose id has a primary; ids with aliases
        // alone, such as later recent entries, are done here.
        if (!list.empty() && !m_actions.count(id))
            ApplyState(id, StateFor(chain, id));
    }
}

void ZrCommandDispatcher::UpdateMenu(QMenu* menu)
{
    if (!menu)
        return;
    const auto chain = Chain();
    std::unordered_set<int> done;
    for (QAction* action : menu->actions()) {
        const int id = cmddispatch::IdOf(action);
        // ApplyState reaches all actions of an id, so a second action with the same id needs no
        // new query. Separators, sub-menus and the recent placeholder have id 0.
        if (id != 0 && done.insert(id).second)
            ApplyState(id, StateFor(chain, id));
    }
}

void ZrCommandDispatcher::SetUpdateInterval(int ms)
{
    if (ms <= 0) {
        m_timer->stop();
        return;
    }
    m_timer->start(ms);
}

void ZrCommandDispatcher::SetRecentFilesProvider(std::function<QStringList()> recent)
{
    m_recent = std::move(recent);
}

void ZrCommandDispatcher::SetControlMenuFiller(std::function<void(QMenu*)> fill)
{
    m_controlFiller = std::move(fill);
}

void ZrCommandDispatcher::RefreshRecent(QMenu* menu)
{
    QAction* placeholder = nullptr;
    for (QAction* action : menu->actions()) {
        if (action->property(cmddispatch::kRecentEntryProperty).toBool()) {
            menu->removeAction(action);
            action->deleteLater();
        } else if (!placeholder && action->property(cmddispatch::kRecentPlaceholderProperty).toBool()) {
            placeholder = action;
        }
    }
    if (!placeholder)
        return;
    const QStringList paths = m_recent ? m_recent() : QStringList();
    const int count = std::min<int>(paths.size(), ZrCmd::kRecentLast - ZrCmd::kRecentFirst + 1);
    // Entries go after the placeholder, in list order.
    const auto all = menu->actions();
    const auto at = all.indexOf(placeholder);
    // A null position makes insertAction append, which covers a placeholder at the end of the
    // menu.
    QAction* before = at + 1 < all.size() ? all[at + 1] : nullptr;
    int shown = 0;
    for (int i = 0; i < count; ++i) {
        if (paths[i].isEmpty())
            continue;
        // '&' in a path is a literal character, not a mnemonic mark.
        QString shownPath = QDir::toNativeSeparators(paths[i]);
        shownPath.replace(u'&', QStringLiteral("&&"));
        // The shown number skips empty paths but the id does not: for "a", "", "b" the last entry
        // reads 2 and runs kRecentFirst + 2. The path is filled in last, so a "%1" within it stays
        // as it is.
        const QString text = QStringLiteral("&%1 %2").arg(shown + 1).arg(shownPath);
        QAction* entry = AliasAction(ZrCmd::kRecentFirst + i, text, menu);
        entry->setProperty(cmddispatch::kRecentEntryProperty, true);
        entry->setStatusTip(QDir::toNativeSeparators(paths[i]));
        menu->insertAction(before, entry);
        ++shown;
    }
    // Hidden rather than removed, the placeholder still marks the position for the next refresh.
    placeholder->setVisible(shown == 0);
}

void ZrCommandDispatcher::OnMenuAboutToShow(QMenu* menu)
{
    if (menu->property(cmddispatch::kRecentMenuProperty).toBool())
        RefreshRecent(menu);
    // clear() deletes actions that the menu owns and no other widget shows; primaries belong to
    // the dispatcher and survive.
    if (menu->property(cmddispatch::kControlMenuProperty).toBool() && m_controlFiller) {
        menu->clear();
        m_controlFiller(menu);
    }
    // Comes last because aliases just added start disabled; this gives them their real state
    // before the menu is seen.
    UpdateMenu(menu);
}

} // namespace zr
