#pragma once
// The dialogs that create, edit, rename and delete lines. Each works on the
// database of the owner view and writes into it on OK (OnOK returns whether
// the dialog accepted); the caller refreshes the view afterwards. Refusals
// tell the user why and keep the dialog open.
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class ZrDataBase;

// "New Line": type, number, version, task number, date and selection of a new line.
class CDlgLineNew : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgLineNew(CDlgGridView* owner, QWidget* parent = nullptr);
    bool OnOK();

    QLineEdit* NumberEdit() const { return m_number; }
    QComboBox* TypeCombo() const { return m_type; }
    QCheckBox* SelectCheck() const { return m_select; }
    QLineEdit* VersionEdit() const { return m_version; }
    QLineEdit* TaskEdit() const { return m_task; }
    QLineEdit* DateEdit() const { return m_date; }

    // "year/month/day/hour:minute" without leading zeros.
    static QString DefaultDate();

private:
    QPointer<CDlgGridView> m_owner;
    QLineEdit* m_number;
    QComboBox* m_type;
    QCheckBox* m_select;
    QLineEdit* m_version;
    QLineEdit* m_task;
    QLineEdit* m_date;
};

// "Edit Current Line": the identity and task fields of the current line.
class CDlgLineEdit : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgLineEdit(CDlgGridView* owner, QWidget* parent = nullptr);
    bool OnOK();

    QLineEdit* NumberEdit() const { return m_number; }
    QComboBox* TypeCombo() const { return m_type; }
    QLineEdit* VersionEdit() const { return m_version; }
    QLineEdit* TaskEdit() const { return m_task; }
    QLineEdit* DateEdit() const { return m_date; }
    QCheckBox* SelectCheck() const { return m_select; }

private:
    QPointer<CDlgGridView> m_owner;
    QLineEdit* m_number;
    QComboBox* m_type;
    QLineEdit* m_version;
    QLineEdit* m_task;
    QLineEdit* m_date;
    QCheckBox* m_select;
};

// "Edit Line": type, task number and date of all lines or of the selected ones.
class CDlgLineEditAll : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgLineEditAll(CDlgGridView* owner, QWidget* parent = nullptr);
    bool OnOK();

    QComboBox* TypeCombo() const { return m_type; }
    QLineEdit* TaskEdit() const { return m_task; }
    QLineEdit* DateEdit() const { return m_date; }
    QRadioButton* AllRadio() const { return m_all; }
    QRadioButton* SelectedRadio() const { return m_selected; }

private:
    QPointer<CDlgGridView> m_owner;
    QComboBox* m_type;
    QLineEdit* m_task;
    QLineEdit* m_date;
    QRadioButton* m_all;
    QRadioButton* m_selected;
};

// Picks lines one by one; the result lists them in the order they were ticked.
class CDlgLinePick : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgLinePick(ZrDataBase& db, QWidget* parent = nullptr);
    bool OnOK();
    QListWidget* List() const { return m_list; }
    // Ticks (or unticks) the row of a line, as a click on its box does.
    void SetPicked(int row, bool picked);
    const std::vector<int>& PickedLines() const { return m_picked; }

private:
    void OnItemChanged(QListWidgetItem* item);
    QListWidget* m_list;
    std::vector<int> m_picked;
};

// "Rename Line": gives a run of lines numbers start, start + increment, ...
class CDlgLineNameEdit : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgLineNameEdit(CDlgGridView* owner, QWidget* parent = nullptr);
    bool OnOK();

    enum Scope : int { kListSelection = 0, kSelectedLines = 1, kAllLines = 2 };
    QComboBox* ScopeCombo() const { return m_scope; }
    QComboBox* TypeCombo() const { return m_type; }
    QLineEdit* StartEdit() const { return m_start; }
    QLineEdit* IncrementEdit() const { return m_incre; }
    QLineEdit* VersionEdit() const { return m_version; }

    // How the lines of "List Selection" are picked: null when cancelled.
    using LinePicker = std::function<std::optional<std::vector<int>>(ZrDataBase& db, QWidget* parent)>;
    static void SetLinePicker(LinePicker picker);

    // The number text of the k-th renamed line: start + k x increment with as
    // many decimals as the start or the increment is typed with.
    static QString NumberText(const QString& start, const QString& increment, long long k);

private:
    void LoadSettings();
    void SaveSettings();
    QPointer<CDlgGridView> m_owner;
    QComboBox* m_scope;
    QComboBox* m_type;
    QLineEdit* m_start;
    QLineEdit* m_incre;
    QLineEdit* m_version;
};

// "Delete Line": which lines to delete (current, all selected, one chosen).
class CDlgLineDelete : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgLineDelete(QWidget* parent = nullptr);
    enum Choice : int { kCurrentLine = 0, kSelectedLines = 1, kSpecifiedLine = 2 };
    bool OnOK();
    int Choice() const { return m_chosen; }
    QComboBox* ChoiceCombo() const { return m_choice; }

private:
    QComboBox* m_choice;
    int m_chosen = kCurrentLine;
};

// "Delete Current Line": asks whether to delete the current line.
class CDlgLineDeleteCurrent : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgLineDeleteCurrent(QWidget* parent = nullptr);
};

// "Delete Specified Line": deletes the line chosen in the list.
class CDlgLineDeleteSpecific : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgLineDeleteSpecific(CDlgGridView* owner, QWidget* parent = nullptr);
    bool OnOK();
    QComboBox* LineCombo() const { return m_combo; }
    // The line of each entry, in entry order.
    const std::vector<int>& EntryLines() const { return m_lines; }

private:
    QPointer<CDlgGridView> m_owner;
    QComboBox* m_combo;
    std::vector<int> m_lines;
};

namespace zr::lines {
// Deletes the current line of the owner's database and makes the line that
// takes its place in the sorted order current (the one above it when it was
// the last); refreshes the view and its list.
void DeleteCurrentLine(CDlgGridView& owner);
// Shows the current line again and brings the lines list in step: the end
// of every change a line dialog makes. Nothing for a null owner.
void RefreshOwner(CDlgGridView* owner);
// Sets every line's selection flag to `flags` (one per line), writing only
// what changes.
void ApplySelection(ZrDataBase& db, const std::vector<char>& flags);
} // namespace zr::lines
