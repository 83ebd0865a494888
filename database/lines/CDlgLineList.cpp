#include "database/lines/CDlgLineList.h"

#include "database/CDlgGridView.h"

CDlgLineList::CDlgLineList(CDlgGridView* owner, QWidget* parent) : CZoralDialogEx(parent), m_owner(owner) {}

CDlgLineList::~CDlgLineList() = default;

void CDlgLineList::RefreshList() {}

CDlgLineList* CDlgLineList::Open(CDlgGridView* owner, QWidget* /*grid*/)
{
    return owner ? owner->GetLineList() : nullptr;
}
