#include "app/progress/CDlgZrProgress.h"
#include "app/progress/CCtrlProgress.h"
#include "app/progress/ZrDialogUnits.h"
#include "platform/text/ZrText.h"
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>

CDlgZrProgress::CDlgZrProgress(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Progress Bar"));
    setModal(false);

    const zr::progress_layout::DialogUnits du(font());
    setFixedSize(du.X(299), du.Y(60));

    m_bar = new CCtrlProgress(this);
    m_bar->setGeometry(du.Rect(7, 15, 250, 12));

    m_percent = new QLabel(QStringLiteral("0%"), this);
    m_percent->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_percent->setGeometry(du.Rect(261, 17, 28, 8));

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setGeometry(du.Rect(216, 35, 41, 13));
    // No default button: Enter must not cancel a long operation by accident.
    m_cancel->setAutoDefault(false);
    m_cancel->setDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { OnCancel(); });

    SetPos(0, 100);
}

void CDlgZrProgress::SetPos(int pos, int range)
{
    m_position = pos;
    m_bar->DrawProgress(pos, range);
    // A zero range has no percentage; show the bar's empty state instead of
    // an infinite or undefined number.
    const double percent = range != 0 ? double(pos) / range * 100.0 : 0.0;
    m_percent->setText(zr::Format("%0.0f%%", percent));
}

void CDlgZrProgress::OnCancel()
{
    m_cancelled = true;
}

void CDlgZrProgress::reject()
{
    // Escape: the same as the Cancel button; the dialog stays until End.
    OnCancel();
}

void CDlgZrProgress::closeEvent(QCloseEvent* event)
{
    OnCancel();
    event->ignore();
}
