#pragma once
// CDlgNewChannel: "Add/Insert Column". Asks for the name, data type,
// protection, unit, decimals and data format of a new column; the column
// commands then append or insert it.
#include <QString>

#include "libs/dialogex/CZoralDialogEx.h"

class ZrDataBase;
class QCheckBox;
class QComboBox;
class QLineEdit;

class CDlgNewChannel : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgNewChannel(ZrDataBase* db, QWidget* parent = nullptr);

    // OK: checks the input; true when the dialog closed with OK.
    bool OnOK();

    // Results, valid after OK.
    QString Name() const { return m_resultName; }
    int DataType() const { return m_resultType; }
    bool Protect() const { return m_resultProtect; }
    QString Unit() const { return m_resultUnit; }
    int Decimals() const { return m_resultDecimals; }
    int Format() const { return m_resultFormat; }

    QLineEdit* NameEdit() const { return m_name; }
    QComboBox* TypeCombo() const { return m_type; }
    QCheckBox* ProtectCheck() const { return m_protect; }
    QLineEdit* UnitEdit() const { return m_unit; }
    QLineEdit* DecimalsEdit() const { return m_decimals; }
    QComboBox* FormatCombo() const { return m_format; }

private:
    void accept() override;

    ZrDataBase* m_db;
    QLineEdit* m_name = nullptr;
    QComboBox* m_type = nullptr;
    QCheckBox* m_protect = nullptr;
    QLineEdit* m_unit = nullptr;
    QLineEdit* m_decimals = nullptr;
    QComboBox* m_format = nullptr;
    QString m_resultName;
    int m_resultType = 0;
    bool m_resultProtect = false;
    QString m_resultUnit;
    int m_resultDecimals = 2;
    int m_resultFormat = 0;
};
