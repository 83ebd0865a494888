#pragma once
// CDlgReortLine: "Line/Column Statistical Report". Writes the line/column
// report of the selected lines (DatabaseProcessor::WriteColumnLineReport) to
// a text file and opens it with the desktop's program for it.
#include <QString>

#include "libs/dialogex/CZoralDialogEx.h"

class CDlgGridView;
class QComboBox;
class QLineEdit;
class ZrDataBase;

class CDlgReortLine : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgReortLine(CDlgGridView* view, QWidget* parent = nullptr);
    explicit CDlgReortLine(ZrDataBase* db, QWidget* parent = nullptr);

    // OK: checks the choices (told, dialog open: false), asks for the file
    // (cancel: false, dialog open), writes it, closes with OK and opens it.
    bool OnOK();
    // The path written by the last OK ("" before).
    QString WrittenPath() const { return m_written; }

    QComboBox* ColumnCombo() const { return m_column; }
    QLineEdit* FileEdit() const { return m_file; }

protected:
    void accept() override;

private:
    void build();

    ZrDataBase* m_db = nullptr;
    QComboBox* m_column = nullptr;
    QLineEdit* m_file = nullptr;
    QString m_written;
};
