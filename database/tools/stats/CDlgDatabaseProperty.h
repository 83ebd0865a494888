#pragma once
// CDlgDatabaseProperty: "Statistical Tool (Database Information)". Shows the
// database's path, name, dates, counts, coordinate columns and coordinate
// system, and saves them as a text file. It changes nothing.
#include "libs/dialogex/CZoralDialogEx.h"

class ZrDataBase;

class CDlgDatabaseProperty : public CZoralDialogEx {
    Q_OBJECT
public:
    enum : int {
        kIdPath = 1722,
        kIdName = 1723,
        kIdCreated = 1727,
        kIdModified = 1725,
        kIdLines = 1729,
        kIdColumns = 1736,
        kIdXColumn = 1340,
        kIdYColumn = 1741,
        kIdSystem = 1411,
        kIdUnit = 1744,
        kIdOk = 1,
        kIdSave = 2532,
    };

    // Fills the fields from `db` at once.
    explicit CDlgDatabaseProperty(ZrDataBase* db, QWidget* parent = nullptr);

    // "Save": asks for a text file in the project folder and writes the
    // information; false when cancelled or not written (the user is told).
    bool OnSave();

    // The text of a field ("" for an unknown id).
    QString FieldText(int id) const;
    // The file's text, line by line as saved.
    QString ReportText() const;

private:
    void OnInitDialog();
    void setField(int id, const QString& text);

    ZrDataBase* m_db = nullptr;
    int m_lineCount = 0;
    int m_columnCount = 0;
};
