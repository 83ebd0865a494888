#pragma once
// CDlgReferenceField: the parameters of the geomagnetic reference field
// tools, laid out by the row's operation: the positions (X and Y in the
// database's system), the height (a column or a constant), the date (a
// column or a typed survey date) and time, the typed point of the point
// calculation with its values shown, the measured and normal field columns,
// the output column and the lines. OK checks the entries and closes; the
// caller runs the tool with Params().
#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/dialogs/geomag/ReferenceFieldJob.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class ZrDataBase;

class CDlgReferenceField : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgReferenceField(ZrDataBase* db, const zr::proc::ReferenceFieldParams& proposed, QWidget* parent = nullptr);

    // OK: a missing or wrong entry is told, naming it, and keeps the dialog
    // open (false); otherwise the dialog closes accepted.
    bool OnOK();
    zr::proc::ReferenceFieldParams Params() const;
    // Point: computes the values at the typed point and shows them; false
    // (the reason shown instead) when they cannot be computed.
    bool OnCalculate();

    QComboBox* XCombo() const { return m_x; }
    QComboBox* HeightCombo() const { return m_heightColumn; }
    QLineEdit* HeightEdit() const { return m_height; }
    QComboBox* DateCombo() const { return m_date; }
    QDateEdit* DateEdit() const { return m_typedDate; }
    QLineEdit* OutputEdit() const { return m_output; }
    QLabel* PointValues() const { return m_values; }

protected:
    void accept() override;

private:
    void build(const zr::proc::ReferenceFieldParams& p);
    bool readNumber(QLineEdit* edit, const QString& what, double lo, double hi, double& value);

    ZrDataBase* m_db = nullptr;
    zr::proc::ReferenceFieldParams m_proposed;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_heightColumn = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_referenceHeight = nullptr;
    QComboBox* m_date = nullptr;
    QDateEdit* m_typedDate = nullptr;
    QComboBox* m_time = nullptr;
    QLineEdit* m_lon = nullptr;
    QLineEdit* m_lat = nullptr;
    QLabel* m_values = nullptr;
    QComboBox* m_field = nullptr;
    QComboBox* m_normal = nullptr;
    QLineEdit* m_output = nullptr;
    QComboBox* m_scope = nullptr;
};
