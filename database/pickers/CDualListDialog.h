#pragma once
// CDualListDialog: the base of the pickers that move items between an
// "Unselected" and a "Selected" list with ">", "<", ">>" and "<<". Items
// keep their text and their Qt::UserRole data when they move.
#include <QString>

#include "libs/dialogex/CZoralDialogEx.h"

class QListWidget;

class CDualListDialog : public CZoralDialogEx {
    Q_OBJECT
public:
    // Labels over the lists and tooltips of the four buttons.
    struct Texts {
        QString unselected;
        QString selected;
        QString add;
        QString remove;
        QString addAll;
        QString removeAll;
    };

    void OnAdd();       // ">": the highlighted Unselected items, in list order
    void OnRemove();    // "<"
    void OnAddAll();    // ">>"
    void OnRemoveAll(); // "<<"

    QListWidget* UnselectedList() const { return m_unselected; }
    QListWidget* SelectedList() const { return m_selected; }

    // Moves the highlighted items (or all) of `from` to the end of `to`, in
    // list order.
    static void MoveItems(QListWidget* from, QListWidget* to, bool all);

protected:
    // Makes the lists, the buttons between them and OK, Cancel and Help
    // below; each list is at least `listHeight` high.
    CDualListDialog(const Texts& texts, int listHeight, QWidget* parent);

    QListWidget* m_unselected = nullptr;
    QListWidget* m_selected = nullptr;
};
