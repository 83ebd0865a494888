#pragma once
// CDlgChannelEdit: "Edit Column". Edits name, unit, decimals, data format and
// fiducials of one column of the database (or, for an array element, of every
// element of its array). The caller fills the fields with SetColumn before
// running it; OK writes the database.
#include <QString>

#include "libs/dialogex/CZoralDialogEx.h"

class ZrDataBase;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class CDlgChannelEdit : public CZoralDialogEx {
    Q_OBJECT
public:
    struct Fields {
        QString name;        // for an array element: the array's name
        int dataType = 0;    // 0 value, 1 text
        QString unit;
        int decimals = 2;
        int format = 0;      // position in the shared format list
        QString arrayLabel;
        int basePoint = 1;   // fiducial start + 1
        int increment = 1;
    };

    explicit CDlgChannelEdit(ZrDataBase* db, QWidget* parent = nullptr);

    // Fills the controls from `fields` and remembers the old name.
    void SetColumn(const Fields& fields);
    // The fields of column `column` of the database's current line, as the
    // dialog shows them; false when there is no such column.
    static bool ReadColumn(ZrDataBase& db, int column, Fields& fields);

    // OK: checks the input and writes the database. True when the dialog
    // closed with OK; false when it stays open (the user has been told why).
    bool OnOK();
    // "Add": runs the data-format manager and refills the format list.
    void OnAddFormat();
    // Refills the format list from the shared list, keeping the selected
    // format when it still exists.
    void RefillFormats();

    QLineEdit* NameEdit() const { return m_name; }
    QLabel* NameLabel() const { return m_nameLabel; }
    QComboBox* TypeCombo() const { return m_type; }
    QLineEdit* UnitEdit() const { return m_unit; }
    QLineEdit* DecimalsEdit() const { return m_decimals; }
    QComboBox* FormatCombo() const { return m_format; }
    QLineEdit* ArrayEdit() const { return m_array; }
    QLineEdit* BasePointEdit() const { return m_basePoint; }
    QLineEdit* IncrementEdit() const { return m_increment; }
    QCheckBox* CurrentLineOnly() const { return m_currentOnly; }

    // The largest number of decimal places a column may show.
    static constexpr int kMaxDecimals = 15;

private:
    void accept() override;
    bool apply();

    ZrDataBase* m_db;
    QString m_oldName;
    QString m_arrayLabel;
    int m_oldFormat = 0;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QLineEdit* m_unit = nullptr;
    QLineEdit* m_decimals = nullptr;
    QComboBox* m_format = nullptr;
    QPushButton* m_addFormat = nullptr;
    QLineEdit* m_array = nullptr;
    QLineEdit* m_basePoint = nullptr;
    QLineEdit* m_increment = nullptr;
    QCheckBox* m_currentOnly = nullptr;
};
