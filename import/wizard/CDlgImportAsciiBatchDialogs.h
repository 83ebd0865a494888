#pragma once
// The two small settings dialogs of batch line naming: the line type and
// numbers of "Define line name", and the column of "Specify column as line
// name".
#include <QStringList>

#include "libs/dialogex/CZoralDialogEx.h"

class QComboBox;
class QLineEdit;

class CDlgImportAsciiThreeBatch_UserLine : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgImportAsciiThreeBatch_UserLine(const QString& type, int start, int increment, QWidget* parent = nullptr);

    // OK: refuses an increment below 1 (message, stays open).
    void accept() override;
    QString LineType() const { return m_type; }
    int StartLine() const { return m_start; }
    int Increment() const { return m_increment; }

    QComboBox* TypeCombo() const { return m_typeCombo; }
    QLineEdit* StartEdit() const { return m_startEdit; }
    QLineEdit* IncrementEdit() const { return m_incrementEdit; }

private:
    QString m_type;
    int m_start = 0;
    int m_increment = 1;
    QComboBox* m_typeCombo = nullptr;
    QLineEdit* m_startEdit = nullptr;
    QLineEdit* m_incrementEdit = nullptr;
};

class CDlgImportAsciiThreeBatch_Channel : public CZoralDialogEx {
    Q_OBJECT
public:
    // `selected` < 1 selects the first name.
    CDlgImportAsciiThreeBatch_Channel(const QStringList& names, int selected, QWidget* parent = nullptr);

    // OK: refuses no selection (message, stays open).
    void accept() override;
    int Selected() const { return m_selected; }
    QComboBox* Combo() const { return m_combo; }

private:
    int m_selected = -1;
    QComboBox* m_combo = nullptr;
};
