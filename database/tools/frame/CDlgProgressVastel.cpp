/*
 * Shows the progress of running work and passes a cancel request on to the database. A tool opens
 * the dialog, calls SetPos repeatedly and ends with Close. Cancelling only sets flags, so the
 * dialog remains until the tool closes it.
 */
#include "database/tools/frame/CDlgProgressVastel.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

CDlgProgressVastel::CDlgProgressVastel(QWidget* parent, ZrDataBase* db) : QDialog(parent), m_db(db)
{
    setWindowTitle(Lang("Data Reading......", "数据读取中......"));
    setModal(false);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    m_bar->setMinimumWidth(260);
    m_percent = new QLabel(this);
    // Room for "100%" in any font.
    m_percent->setMinimumWidth(m_percent->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 8);
    m_cancel = new QPushButton(Lang("Cancel", "取消"), this);
    m_cancel->setToolTip(Lang("Stop the work and undo what it changed", "停止处理并撤销其修改"));
    connect(m_cancel, &QPushButton::clicked, this, &CDlgProgressVastel::OnCancel);
    auto* row = new QHBoxLayout;
    row->addWidget(m_bar, 1);
    row->addWidget(m_percent);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
}

CDlgProgressVastel::~CDlgProgressVastel() = default;

CDlgProgressVastel* CDlgProgressVastel::Open(QWidget* parent, ZrDataBase* db, int range, int pos)
{
    // The flags are cleared before the dialog appears, so a Cancel press cannot be wiped out. Work
    // must start after this call, or its finished flag could be lost.
    if (db) {
        db->ProgressCancel(0);
        db->ProgressFinished(0);
    }
    return OpenOverRunningWork(parent, db, range, pos);
}

CDlgProgressVastel* CDlgProgressVastel::OpenOverRunningWork(QWidget* parent, ZrDataBase* db, int range, int pos)
{
    auto* dlg = new CDlgProgressVastel(parent, db);
    dlg->m_bar->setRange(0, range >= 1 ? range : 100);
    // Clamped against the range set just above, so the order of these two calls matters.
    dlg->m_bar->setValue(std::clamp(pos, 0, dlg->m_bar->maximum()));
    dlg->show();
    return dlg;
}

void CDlgProgressVastel::Close(CDlgProgressVastel* dialog, int waitMs)
{
    if (!dialog)
        return;
    if (waitMs > 0 && dialog->isVisible() && dialog->parentWidget()) {
        // The full bar stays in view for the wait without holding up the
        // tool: the dialog lets go of the database, its Cancel is off, and
        // it closes itself (or goes with its window, should that go first).
        dialog->m_db = nullptr;
        dialog->m_cancel->setEnabled(false);
        // Passing the dialog as context drops the timer if its window destroys it first. The
        // caller must not use the pointer after Close.
        QTimer::singleShot(waitMs, dialog, [dialog] {
            dialog->done(QDialog::Accepted);
            dialog->deleteLater();
        });
        return;
    }
    // Uses done because reject is overridden here and would not close the dialog.
    dialog->done(QDialog::Accepted);
    delete dialog;
}

void CDlgProgressVastel::SetPos(int percent)
{
    const int pos = std::clamp(percent, m_bar->minimum(), m_bar->maximum());
    m_bar->setValue(pos);
    const QString text = QString::number(percent) + QLatin1Char('%');
    if (text != m_lastText) {
        m_lastText = text;
        m_percent->setText(text);
    }
    // A Cancel press may be handled inside this call, so IsCancelled can change across SetPos.
    // Other pending events run here too.
    QCoreApplication::processEvents();
}

QString CDlgProgressVastel::PercentText() const
{
    return m_lastText;
}

int CDlgProgressVastel::Position() const
{
    return m_bar->value();
}

int CDlgProgressVastel::Range() const
{
    return m_bar->maximum();
}

// The dialog's own flag is set even without a database, so IsCancelled works in either case.
void CDlgProgressVastel::OnCancel()
{
    m_cancelled = true;
    if (m_db)
        m_db->ProgressCancel(1);
}

// The base class is deliberately not called, as it would hide the dialog while the work is still
// running.
void CDlgProgressVastel::reject()
{
    OnCancel();
}
