/*
 * Loads a numbered menu into the bar through the command dispatcher, removes entries by name and
 * lists the top-level titles. Names are compared without their '&' marks and without regard to
 * case. Removal from the whole bar and from a single menu share one recursive walk, which goes
 * from a widget's actions into their sub-menus.
 */
#include "app/ZoralMenuBar.h"

#include <QMenu>

#include "app/commands/ZrCommandDispatcher.h"

namespace {
// Menu text without its '&' marks ("&&" is a literal '&').
QString MenuBarPlainText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            // The bounds check makes a single '&' at the very end count as a mark, so it is
            // dropped. "&File" becomes "File" and "R&&D" becomes "R&D".
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += text.at(i);
    }
    return out;
}

bool MenuBarSameName(const QString& entry, const QString& name)
{
    return MenuBarPlainText(entry).compare(MenuBarPlainText(name), Qt::CaseInsensitive) == 0;
}

// One level of the walk: the first matching entry is removed and ends this
// level; every sub-menu passed before it is searched the same way first.
bool MenuBarDeleteIn(QWidget* owner, const QString& name)
{
    bool removed = false;
    // The list is a copy, so removing an action from the owner does not disturb the loop.
    const QList<QAction*> actions = owner->actions();
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        if (MenuBarSameName(action->text(), name)) {
            // removeAction only detaches the entry; its sub-menu is destroyed later, from the
            // event loop.
            owner->removeAction(action);
            if (QMenu* sub = action->menu())
                sub->deleteLater();
            return true;
        }
        if (QMenu* sub = action->menu())
            removed = MenuBarDeleteIn(sub, name) || removed;
    }
    return removed;
}
} // namespace

ZoralMenuBar::ZoralMenuBar(zr::ZrCommandDispatcher* dispatcher, QWidget* parent)
    : QMenuBar(parent), m_dispatcher(dispatcher)
{
}

void ZoralMenuBar::ResetToMenu(int menuId)
{
    if (m_dispatcher)
        m_dispatcher->FillMenuBar(this, menuId);
    m_menuId = menuId;
    // Sent after m_menuId is set, so a listener already reads the new number from CurrentMenu().
    emit menusReset();
}

bool ZoralMenuBar::DeleteMenuByName(const QString& name)
{
    return MenuBarDeleteIn(this, name);
}

bool ZoralMenuBar::DeleteMenuByName(QMenu* menu, const QString& name)
{
    return menu && MenuBarDeleteIn(menu, name);
}

QStringList ZoralMenuBar::TopLevelTitles() const
{
    QStringList titles;
    for (QAction* action : actions()) {
        if (!action->isSeparator())
            titles << MenuBarPlainText(action->text());
    }
    return titles;
}
