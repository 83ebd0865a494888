#include "app/progress/CDlgProgress.h"
#include "app/progress/ZrDialogUnits.h"
#include "platform/text/ZrText.h"
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <algorithm>

CDlgProgress::CDlgProgress(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Data Reading......"));
    setModal(false);

    const zr::progress_layout::DialogUnits du(font());
    setFixedSize(du.X(295), du.Y(63));

    auto* group = new QGroupBox(this);
    group->setGeometry(du.Rect(6, 3, 282, 52));

    // Children of the dialog (not of the group box) so their positions are
    // the dialog's own coordinates; created after the box so they draw on it.
    m_bar = new QProgressBar(this);
    m_bar->setGeometry(du.Rect(7, 15, 250, 13));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);

    m_percent = new QLabel(this);
    m_percent->setGeometry(du.Rect(261, 18, 18, 8));
    m_percent->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setGeometry(du.Rect(210, 36, 48, 14));
    m_cancel->setAutoDefault(false);
    m_cancel->setDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
}

void CDlgProgress::SetPos(int pos)
{
    const int lower = m_bar->minimum();
    const int upper = m_bar->maximum();
    // The bar itself ignores values outside its range: clamp so a step past
    // the end shows a full bar, while the label tells the true figure.
    m_bar->setValue(std::clamp(pos, lower, upper));
    const float span = float(upper) - float(lower);
    const float percent = span != 0.0f ? (float(pos) - float(lower)) / span * 100.0f : 0.0f;
    m_percent->setText(zr::Format("%0.0f%%", double(percent)));
}

void CDlgProgress::OnCancel()
{
    m_cancelled = true;
}

void CDlgProgress::reject()
{
    OnCancel();
}

void CDlgProgress::closeEvent(QCloseEvent* event)
{
    OnCancel();
    event->ignore();
}
