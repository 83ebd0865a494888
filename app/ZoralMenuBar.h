#pragma once
// The main frame's menu bar: reset to one of the two menus of the command
// table (150 without a project, 152 with one); user changes are dropped.
#include <QMenuBar>

namespace zr {
class ZrCommandDispatcher;
}
class QMenu;

class ZoralMenuBar : public QMenuBar {
    Q_OBJECT
public:
    explicit ZoralMenuBar(zr::ZrCommandDispatcher* dispatcher, QWidget* parent = nullptr);

    // Loads menu `menuId` into the bar and makes it the bar's menu.
    void ResetToMenu(int menuId);
    int CurrentMenu() const { return m_menuId; }

    // Removes the first entry whose text (without '&' marks) equals `name`
    // ignoring case, searching each sub-menu passed on the way first,
    // depth first. True when one was removed.
    bool DeleteMenuByName(const QString& name);
    static bool DeleteMenuByName(QMenu* menu, const QString& name);

    // The texts of the top-level menus, without '&' marks.
    QStringList TopLevelTitles() const;

signals:
    // The bar holds a new set of menus (after ResetToMenu).
    void menusReset();

private:
    zr::ZrCommandDispatcher* m_dispatcher;
    int m_menuId = 0;
};
