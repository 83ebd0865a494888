/*
 * Offers the current line's channels in a combo box and keeps the picked row as the channel index.
 * The combo is filled once, in the constructor, so it shows the line that was current then.
 */
#include "database/pickers/CDlgSelectChannel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "database/CDlgGridView.h"
#include "database/columns/ZrColumnUi.h"
#include "database/columns/ZrDialogText.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

using zr::Lang;

CDlgSelectChannel::CDlgSelectChannel(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Lang("Select Column", "选择数据列"));
    m_combo = new QComboBox(this);
    m_combo->setMinimumContentsLength(16);
    auto* label = new QLabel(Lang("Data Column", "数据列"), this);
    label->setBuddy(m_combo);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_combo, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(zr::MakeOkCancelHelp(this));

    ZrLine* line = db ? db->GetCurLine() : nullptr;
    int first = -1;
    if (line) {
        const int x = db->GetXIndex();
        const int y = db->GetYIndex();
        for (int i = 0; i < line->GetChannelCount(); ++i) {
            ZrChannel* ch = line->GetChannel(i);
            // A null channel still gets a blank entry, so that combo row i stays channel i; OnOK
            // relies on this.
            m_combo->addItem(ch ? ch->GetChannelName() : QString());
            if (first < 0 && i != x && i != y)
                first = i;
        }
    }
    // With X at 0 and Y at 1, row 2 is preselected. Without a line, or with only X and Y columns,
    // first is still -1 and the combo starts with no choice.
    m_combo->setCurrentIndex(first);
    adjustSize();
}

CDlgSelectChannel::CDlgSelectChannel(CDlgGridView* view)
    : CDlgSelectChannel(view ? view->GetDataBase() : nullptr, view)
{
}

bool CDlgSelectChannel::HasColumns() const
{
    return m_combo->count() > 0;
}

void CDlgSelectChannel::accept()
{
    OnOK();
}

bool CDlgSelectChannel::OnOK()
{
    // OK is accepted without a choice too, so -1 can be the result.
    m_channel = m_combo->currentIndex();
    QDialog::accept();
    return true;
}
