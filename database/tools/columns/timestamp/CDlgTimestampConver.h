#pragma once
// CDlgTimestampConver: "Timestamp to Date and Time". Converts, on every line,
// a timestamp column (whole seconds since 1970-01-01 00:00:00 UTC) into a
// date column and a time column of the local time in a zone of whole hours
// east of UTC, or such a date and time back into a timestamp. Output columns
// are made by name (an existing column of the name is written over unless it
// is protected); an output named like the column it is computed from is
// refused, as it would be overwritten while read.
#include <QStringList>

#include "libs/dialogex/CZoralDialogEx.h"

class QComboBox;
class QLineEdit;
class ZrDataBase;

class CDlgTimestampConver : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgTimestampConver(ZrDataBase* db, QWidget* parent = nullptr);

    // OK: checks the inputs (a failure leaves the dialog open: false),
    // converts and closes with OK.
    bool OnOK();
    // Points of the last run whose moment lay outside the years 0-9999 and
    // got the null value.
    long long OutsideCount() const { return m_outside; }

    QComboBox* MethodCombo() const { return m_method; }
    QComboBox* TimestampCombo() const { return m_stamp; }
    QComboBox* DateCombo() const { return m_date; }
    QComboBox* TimeCombo() const { return m_time; }
    QLineEdit* ZoneEdit() const { return m_zone; }

    // The refusal of an output named like a column it is computed from.
    static QString SameNameText();

protected:
    void accept() override;

private:
    void saveSettings();

    ZrDataBase* m_db = nullptr;
    long long m_outside = 0;
    QComboBox* m_method = nullptr;
    QComboBox* m_stamp = nullptr;
    QComboBox* m_date = nullptr;
    QComboBox* m_time = nullptr;
    QLineEdit* m_zone = nullptr;
};
