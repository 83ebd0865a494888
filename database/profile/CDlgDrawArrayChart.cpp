/*
 * Collects the distinct array labels of the current line into a combo box, turns the picked label
 * into channel indices, and hands these to a profile pane as one curve group. The label and the
 * index list are the state the handlers share: a pick in the list rebuilds both, and the element
 * picker then works on that index list. OK goes through the accept override to the drawing step,
 * which alone closes the dialog with success.
 */
#include "database/profile/CDlgDrawArrayChart.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

#include "database/CDlgGridView.h"
#include "database/charts/CChartCtrl.h"
#include "database/columns/ZrColumnUi.h"
#include "database/columns/ZrDialogText.h"
#include "database/frame/CChildFrame.h"
#include "database/pickers/CDlgDrawArraySelect.h"
#include "database/profile/CDlgChartView.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

// The database is taken from the view once, here; without a view it is null, the list stays empty
// and OK is refused.
CDlgDrawArrayChart::CDlgDrawArrayChart(CDlgGridView* view)
    : CZoralDialogEx(view), m_view(view), m_db(view ? view->GetDataBase() : nullptr)
{
    setWindowTitle(Lang("Select Array to Draw", "选择绘制的数组"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DatabaseToolsFolder\\DataProfileCurveFolder\\DrawArrayProfileCurve.htm"));
    m_list = new QComboBox(this);
    m_list->setMinimumContentsLength(18);
    m_list->setToolTip(Lang("Array column to draw", "要绘制的数组列"));
    auto* label = new QLabel(Lang("Array List", "数组列表"), this);
    label->setBuddy(m_list);
    m_choose = new QPushButton(QStringLiteral("..."), this);
    m_choose->setToolTip(Lang("Choose the elements of the array to draw", "选择要绘制的数组元素"));
    // Push buttons in a QDialog are auto-default, so Enter with the focus on this one would open
    // the picker.
    m_choose->setAutoDefault(false);
    m_choose->setFixedWidth(m_choose->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 24);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_list, 1);
    row->addWidget(m_choose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch();
    layout->addWidget(zr::MakeOkCancelHelp(this));

    // One entry per array, in the order of its first column. Labels are
    // told apart exactly here, so two spellings show as two entries.
    if (ZrLine* line = m_db ? m_db->GetCurLine() : nullptr) {
        QStringList labels;
        QSet<QString> seen;
        const int count = line->GetChannelCount();
        for (int i = 0; i < count; ++i) {
            ZrChannel* ch = line->GetChannel(i);
            const QString text = ch ? ch->GetChannelArrayLabel() : QString();
            if (!text.isEmpty() && !seen.contains(text)) {
                seen.insert(text);
                labels << text;
            }
        }
        m_list->addItems(labels);
    }
    if (m_list->count() > 0)
        m_list->setCurrentIndex(0);
    // Called by hand because the signals are connected only below, so filling the list has reached
    // no slot yet. With an empty list it returns at once and the label and elements stay empty.
    OnArraySelected();
    // A pick of the same entry again also brings back all its elements.
    connect(m_list, &QComboBox::currentIndexChanged, this, [this] { OnArraySelected(); });
    // currentIndexChanged stays silent when the shown entry is picked again, while activated
    // reports that too. A pick of another entry may run the slot twice, which does no harm because
    // the slot rebuilds its result from scratch.
    connect(m_list, &QComboBox::activated, this, [this] { OnArraySelected(); });
    connect(m_choose, &QPushButton::clicked, this, &CDlgDrawArrayChart::OnChooseElements);
    adjustSize();
}

QString CDlgDrawArrayChart::NoArrayText()
{
    return Lang("No array selected!", "未选择数组！");
}

CChildFrame* CDlgDrawArrayChart::databaseWindow() const
{
    // The walk starts at the view itself and ends at the nearest enclosing frame. Without a view,
    // or with no frame above it, the result is null.
    for (QWidget* w = m_view; w; w = w->parentWidget()) {
        if (auto* frame = qobject_cast<CChildFrame*>(w))
            return frame;
    }
    return nullptr;
}

void CDlgDrawArrayChart::OnArraySelected()
{
    if (m_list->currentIndex() < 0)
        return;
    // Cleared before the line is looked up, so that without a current line no indices of the
    // previous array remain under the new label.
    m_elements.clear();
    m_label = m_list->currentText();
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    if (!line)
        return;
    // Every spelling of the label: arrays are found ignoring case.
    const int count = line->GetChannelCount();
    for (int i = 0; i < count; ++i) {
        ZrChannel* ch = line->GetChannel(i);
        // With labels "Res", "Res" and "res" on channels 3, 4 and 5, the list shows "Res" and
        // "res", and picking either one gives 3, 4, 5. The indices come out in ascending column
        // order.
        if (ch && ch->GetChannelArrayLabel().compare(m_label, Qt::CaseInsensitive) == 0)
            m_elements.push_back(i);
    }
}

void CDlgDrawArrayChart::OnChooseElements()
{
    m_label = m_list->currentText();
    CDlgDrawArraySelect::Choose(m_db, m_label, m_elements, this);
}

void CDlgDrawArrayChart::accept()
{
    // Keeps the dialog open on a refusal: the base accept is reached only from the end of OnDraw.
    OnDraw();
}

bool CDlgDrawArrayChart::OnDraw()
{
    // Read again from the list, so the check below judges the entry that shows now. A missing
    // frame or pane is no reason to refuse: the drawing is then skipped and the dialog still
    // closes with true.
    m_label = m_list->currentText();
    if (m_label.isEmpty()) {
        zr::ZrMessageBox::Show(NoArrayText(), Lang("Select Array to Draw", "选择绘制的数组"), QMessageBox::Ok,
                               QMessageBox::Information, this);
        return false;
    }
    CChildFrame* frame = databaseWindow();
    // The pane the spreadsheet draws into; the first one when none was
    // chosen yet, which is then the chosen one.
    CDlgChartView* pane = frame ? frame->CurrentProfilePane() : nullptr;
    if (pane) {
        frame->SetCurrentProfilePane(pane);
        // A pane that never showed curves starts unlocked, as one filled
        // from the project does.
        if (!pane->IsBuilt())
            pane->Chart()->SetZoomLock(0);
        pane->AddChannelGroup(m_elements);
        pane->setFocus();
        pane->update();
    }
    if (m_view) {
        // Asked for after the pane's own setFocus, so the spreadsheet is the last to claim the
        // focus.
        m_view->setFocus();
        m_view->update();
    }
    // The qualified call matters: a plain accept() would run the override, which calls this method
    // again without end.
    QDialog::accept();
    return true;
}
