#pragma once
// CDlgDataFormatManage: "Data Format Management". Lists the shared date, time
// and longitude/latitude formats with an example of each, and adds, changes
// and deletes the user's own. Every change is saved when its button is
// pressed; OK and Cancel only close the dialog. Deleting a format keeps the
// columns of open databases on their formats (see ZrFormatKeys.h).
#include "libs/dialogex/CZoralDialogEx.h"

struct DataFormat;
class CZrListCtrl;
class QComboBox;
class QLineEdit;
class QPushButton;

class CDlgDataFormatManage : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgDataFormatManage(QWidget* parent = nullptr);

    // The row click: shows the format of row `row` (-1: the list's selection).
    void OnRowClicked(int row = -1);
    // A change of "Format Type": rebuilds the three part lists.
    void OnTypeChanged();
    void OnNew();
    void OnModify();
    void OnDelete();

    // The list position of the format last chosen or added; -1 before any.
    int CurrentPosition() const { return m_position; }
    // The text a format's example shows.
    static QString ExampleText(int position);

    CZrListCtrl* List() const { return m_list; }
    QLineEdit* NameEdit() const { return m_name; }
    QComboBox* TypeCombo() const { return m_type; }
    QComboBox* PartCombo(int i) const { return m_parts[i]; }
    QLineEdit* SeparatorEdit(int i) const { return m_seps[i]; }
    QPushButton* ModifyButton() const { return m_modify; }
    QPushButton* DeleteButton() const { return m_delete; }

    // Selects in part list `i` the item carrying part code `code`.
    void SelectPart(int i, int code);
    // Selects the type item carrying type code `code`.
    void SelectType(int code);

private:
    void RefreshList();
    void BuildPartLists();
    // Reads and checks the inputs shared by New and Modify; false (the user
    // told) when they are not usable.
    bool ReadInputs(DataFormat& format);
    bool SaveList();

    int m_position = -1;
    CZrListCtrl* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QComboBox* m_parts[3] = {nullptr, nullptr, nullptr};
    QLineEdit* m_seps[2] = {nullptr, nullptr};
    QPushButton* m_new = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_delete = nullptr;
};
