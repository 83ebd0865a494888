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
