#pragma once
// CDlgGridView: the spreadsheet view of a database window. It owns the
// window's database and shows one line of it at a time, one column per
// channel and one row per point. Every tool that changes a database calls
// RefreshLineView afterwards.
#include <QString>

#include <memory>

#include "platform/ui/ZrView.h"

class ZrDataBase;
class CDlgLineList;

class CDlgGridView : public zr::ZrView {
    Q_OBJECT
public:
    explicit CDlgGridView(QWidget* parent = nullptr);
    ~CDlgGridView() override;

    // Set by the code that opens the window, before OnInitialUpdate: the
    // database file and whether it is to be created rather than read.
    void SetDatabaseFile(const QString& path, const QString& name, bool newDatabase);
    QString DatabasePath() const { return m_dbPath; }
    QString DatabaseName() const { return m_dbName; }
    bool IsNewDatabase() const { return m_newDatabase; }
    void SetNewDatabase(bool isNew) { m_newDatabase = isNew; }

    // First call only: creates the grid and loads (or creates) the database.
    // GetDataBase() stays null when loading failed; the user has been told.
    void OnInitialUpdate() override;

    // The database shown; owned by this view; null until loaded.
    ZrDataBase* GetDataBase() const { return m_db.get(); }

    // Shows line `line` again from the database; with `refreshList` the open
    // lines list is brought in step too.
    void RefreshLineView(int line, bool refreshList);

    // Saves the database (and clears the new-database flag).
    bool SaveDatabase();

    // The lines list open over this view, or null; at most one.
    CDlgLineList* GetLineList() const { return m_lineList; }
    void SetLineList(CDlgLineList* list) { m_lineList = list; }

    // Running number for names of lines that other code generates.
    unsigned& GeneratedLineCounter() { return m_generatedLines; }

private:
    bool m_initialised = false;
    std::unique_ptr<ZrDataBase> m_db;
    QString m_dbPath;
    QString m_dbName;
    bool m_newDatabase = false;
    CDlgLineList* m_lineList = nullptr;
    unsigned m_generatedLines = 0;
};
