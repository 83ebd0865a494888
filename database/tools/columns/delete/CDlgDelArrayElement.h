#pragma once
// CDlgDelArrayElement: "Delete Array Channel". The user moves the elements
// of one array from "Retain" to "Delete" (one by one, all, or every n-th
// through "Interval Selection"); OK deletes the columns of those element
// numbers in every array of the current line, database-wide.
#include <QString>
#include <QStringList>

#include <vector>

#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class ZrDataBase;

// "Interval Selection": a starting number (shown 1-based) and an interval.
class CDlgDelArrayElement_SpaceSelect : public CZoralDialogEx {
    Q_OBJECT
public:
    // `start` 0-based.
    CDlgDelArrayElement_SpaceSelect(int start, int interval, QWidget* parent = nullptr);

    // OK: both boxes whole numbers (else told, stays open: false); the start
    // becomes the number minus 1 and both are raised to 0 when negative.
    bool OnOK();
    int Start() const { return m_start; }
    int Interval() const { return m_interval; }
    QLineEdit* StartEdit() const { return m_startEdit; }
    QLineEdit* IntervalEdit() const { return m_intervalEdit; }

protected:
    void accept() override;

private:
    QLineEdit* m_startEdit = nullptr;
    QLineEdit* m_intervalEdit = nullptr;
    int m_start = 0;
    int m_interval = 1;
};

class CDlgDelArrayElement : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgDelArrayElement(CDlgGridView* view, QWidget* parent = nullptr);
    explicit CDlgDelArrayElement(ZrDataBase* db, QWidget* parent = nullptr);

    // The text of an element entry: the column's name and " {%g}" of the
    // last value before the column's first missing value (" {*}" when the
    // first value is missing).
    static QString EntryText(const QString& name, double value);
    // The value EntryText shows for a column with these values.
    static double LeadingValue(const std::vector<double>& values);

    // Refills both lists for the chosen array: every element in "Retain".
    void FillLists();
    // ">" / "<": the highlighted entries to the other list, in element order.
    void MoveSelectedToDelete();
    void MoveSelectedToRetain();
    // ">>" / "<<": every entry.
    void MoveAllToDelete();
    void MoveAllToRetain();
    // Moves the "Retain" entries at positions start, start + interval + 1,
    // ... to "Delete" (start 0-based, negative values taken as 0).
    void MoveInterval(int start, int interval);
    // "Interval": asks for the start and interval, then MoveInterval.
    void OnInterval();

    // OK: refused with "The array unit to delete is not selected!" when
    // "Delete" is empty (false); otherwise deletes the columns and closes
    // with OK.
    bool OnOK();
    static QString NothingChosenText();

    // Element numbers of the entries of each list, top first.
    std::vector<int> RetainElements() const;
    std::vector<int> DeleteElements() const;
    // The columns OK deletes for element numbers `elements`, ascending.
    std::vector<int> ColumnsOfElements(std::vector<int> elements) const;

    QComboBox* ArrayCombo() const { return m_array; }
    QListWidget* RetainList() const { return m_retain; }
    QListWidget* DeleteList() const { return m_delete; }
    const QStringList& Arrays() const { return m_arrays; }

protected:
    void accept() override;

private:
    void build();
    static void moveEntry(QListWidget* from, int row, QListWidget* to, bool beforeGreater);

    CDlgGridView* m_view = nullptr;
    ZrDataBase* m_db = nullptr;
    QStringList m_arrays;
    QComboBox* m_array = nullptr;
    QListWidget* m_retain = nullptr;
    QListWidget* m_delete = nullptr;
    int m_intervalStart = 0;
    int m_interval = 1;
};
