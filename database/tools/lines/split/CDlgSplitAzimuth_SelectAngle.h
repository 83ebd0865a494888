#pragma once
// CDlgSplitAzimuth_SelectAngle: "Set Azimuth of Line", the editor of the
// azimuth list of "Split by Azimuth". The caller fills its list before
// running it and reads the list afterwards, whatever the dialog returned:
// every Add, Modify and Delete takes effect at once.
#include <vector>

#include "database/tools/lines/split/ZrAzimuthSplit.h"
#include "libs/dialogex/CZoralDialogEx.h"

class QLineEdit;
class QPushButton;
class QTableWidget;

class CDlgSplitAzimuth_SelectAngle : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgSplitAzimuth_SelectAngle(QWidget* parent = nullptr);

    void SetList(const std::vector<saLineAngle>& list);
    const std::vector<saLineAngle>& GetList() const { return m_list; }
    // The row the user chose (-1 at the start).
    int ChosenRow() const { return m_chosen; }

    // The buttons and the list, callable without a window. OnAdd and
    // OnModify give false when a check or a range message kept the dialog as
    // it was (or, for Modify, when no row is chosen).
    bool OnAdd();
    bool OnModify();
    void OnDelete();
    // A click on the list: the selected row becomes the chosen row.
    void OnClickList();
    // The azimuth box changed: the opposite box follows.
    void OnAzimuthEdited();
    // Rebuilds the rows from the list.
    void FillList();

    QTableWidget* List() const { return m_table; }
    QLineEdit* AzimuthEdit() const { return m_azimuth; }
    QLineEdit* OppositeEdit() const { return m_opposite; }
    QLineEdit* ErrorEdit() const { return m_error; }

private:
    // The checked and reduced values of the two boxes; false after a message.
    bool readEntry(double& azimuth, double& error);

    std::vector<saLineAngle> m_list;
    int m_chosen = -1;
    bool m_filling = false;
    QTableWidget* m_table = nullptr;
    QLineEdit* m_azimuth = nullptr;
    QLineEdit* m_opposite = nullptr;
    QLineEdit* m_error = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_delete = nullptr;
};
