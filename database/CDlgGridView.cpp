#include "database/CDlgGridView.h"

#include "database/lines/CDlgLineList.h"
#include "libs/linedb/ZrDataBase.h"

CDlgGridView::CDlgGridView(QWidget* parent) : zr::ZrView(parent) {}

CDlgGridView::~CDlgGridView() = default;

void CDlgGridView::SetDatabaseFile(const QString& path, const QString& name, bool newDatabase)
{
    m_dbPath = path;
    m_dbName = name;
    m_newDatabase = newDatabase;
}

void CDlgGridView::OnInitialUpdate()
{
    if (m_initialised)
        return;
    m_initialised = true;
    auto db = std::make_unique<ZrDataBase>();
    if (m_newDatabase) {
        db->SetCreateDateTime();
        db->SetDbPath(m_dbPath);
        db->SaveFile();
        db->AddDefaultDB();
        db->SaveFile();
        db->SetIndex(0);
    } else if (!db->LoadTempIndex(m_dbPath) && !db->ReadFile(m_dbPath)) {
        return;
    }
    m_db = std::move(db);
    RefreshLineView(m_db->GetIndex(), true);
}

void CDlgGridView::RefreshLineView(int /*line*/, bool refreshList)
{
    if (refreshList && m_lineList)
        m_lineList->RefreshList();
}

bool CDlgGridView::SaveDatabase()
{
    m_newDatabase = false;
    return m_db && m_db->SaveFile();
}
