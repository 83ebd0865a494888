#pragma once
// The dialogs that set the lines' selection flags: the hand-picking tool
// (which can also delete lines), interval selection, and selection by task
// number, by line type and by the azimuth of the line's course.
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class QLineEdit;
class QListView;
class QStandardItemModel;
class ZrDataBase;

namespace zr::lines {
// Azimuth of a line's course in degrees clockwise from +Y (0..360) fitted
// from its points; points with a missing x or y are left out. Null for no
// usable point or when all points coincide.
std::optional<double> LineAzimuth(const std::vector<double>& x, const std::vector<double>& y);
// Whether an azimuth lies in the window azimuth +- error (wrapping at 360).
struct AzimuthWindow {
    int low = 0;
    int high = 0;
    bool wrapped = false;
    bool Contains(double az) const;
};
AzimuthWindow MakeAzimuthWindow(int azimuth, int error);
// The task numbers of the lines, each once, shorter texts first and in order
// of first appearance among texts of equal length.
QStringList TaskNumberTexts(const ZrDataBase& db);
} // namespace zr::lines

// "Interval Selection": the first row to mark (1-based) and the rows skipped
// between two marked rows.
class CDlgLineIncreSelect : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgLineIncreSelect(int start, int count, QWidget* parent = nullptr);
    bool OnOK();
    int Start() const { return m_startValue; }
    int Count() const { return m_countValue; }
    QLineEdit* StartEdit() const { return m_start; }
    QLineEdit* CountEdit() const { return m_count; }

private:
    QLineEdit* m_start;
    QLineEdit* m_count;
    int m_startValue = 1;
    int m_countValue = 1;
};

// "Line Selection Tool": marks lines by hand, by interval, all or none, and
// takes lines out for deletion; nothing reaches the database before OK.
class CDlgLineTool : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgLineTool(CDlgGridView* owner, QWidget* parent = nullptr);
    bool OnOK();

    QListView* List() const { return m_list; }
    int RowCount() const;
    int RowLine(int row) const;
    int RowMark(int row) const;
    // Selects rows of the list (as the user's clicks do).
    void SetListSelection(const std::vector<int>& rows);

    void OnSelect();
    void OnDeselect();
    void OnSelectAll();
    void OnDeselectAll();
    // Runs the interval dialog; ApplyInterval does its work.
    void OnInterval();
    void ApplyInterval(int start, int count);
    void OnDelete();
    void OnDeleteSelected();
    const std::vector<int>& DeleteList() const { return m_deleted; }

private:
    void MarkRows(const std::vector<int>& rows, bool selected);
    std::vector<int> ListSelectedRows() const;
    void RemoveRows(std::vector<int> rows);

    QPointer<CDlgGridView> m_owner;
    QListView* m_list;
    QStandardItemModel* m_model;
    std::vector<int> m_deleted;
    int m_intervalStart = 0;
    int m_intervalCount = 1;
};

// "Select Task Number": selects the lines of one task number.
class CDlgLineSelectFlight : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgLineSelectFlight(CDlgGridView* owner, QWidget* parent = nullptr);
    bool OnOK();
    QComboBox* TaskCombo() const { return m_task; }

private:
    QPointer<CDlgGridView> m_owner;
    QComboBox* m_task;
};

// "Select Line Type": the selection becomes exactly the lines of one type.
class CDlgLineSelectType : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgLineSelectType(CDlgGridView* owner, QWidget* parent = nullptr);
    bool OnOK();
    QComboBox* TypeCombo() const { return m_type; }

private:
    QPointer<CDlgGridView> m_owner;
    QComboBox* m_type;
};

// "Select Line Azimuth": selects the lines whose course runs at an azimuth.
class CDlgSelectlineDirect : public CZoralDialogEx {
    Q_OBJECT
public:
    // `owner`, when given, is the view refreshed after OK.
    CDlgSelectlineDirect(ZrDataBase* db, QWidget* parent = nullptr, CDlgGridView* owner = nullptr);
    bool OnOK();
    enum Mode : int { kNew = 0, kAppend = 1 };
    QLineEdit* AzimuthEdit() const { return m_azimuth; }
    QLineEdit* ErrorEdit() const { return m_error; }
    QComboBox* ModeCombo() const { return m_mode; }

private:
    QPointer<CDlgGridView> m_owner;
    ZrDataBase* m_db;
    QLineEdit* m_azimuth;
    QLineEdit* m_error;
    QComboBox* m_mode;
};
