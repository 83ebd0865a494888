/*
 * Writes fiducial numbers into an existing or new output column, with the work done on a worker
 * thread. OnOK checks the inputs on the user-interface thread, hides the dialog and starts Work
 * through RunOnWorker; Work adds the column if needed and lets DatabaseProcessor fill it. A failed
 * add comes back through m_addFailed, a cancel through the worker's result. OnOK looks at both
 * only after the run has returned, then reopens the dialog or closes it. Inputs are remembered
 * only after a completed run.
 */
#include "database/tools/columns/fiducial/CDlgCreateFiducialChannel.h"

#include <QDialogButtonBox>
#include <QComboBox>
#include <QGridLayout>
#include <QSpinBox>
#include <QVBoxLayout>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/columns/delete/ZrColumnEditUi.h"
#include "database/tools/frame/CDlgProgressVastel.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {
const QString kCreateFidFamily = QStringLiteral("ColumnTools");
const QString kCreateFidTool = QStringLiteral("CreateFiducialChannel");
// Limits the spin box and the check in OnOK. The texts shown to the user spell out 10 themselves,
// so they have to be changed along with it.
constexpr int kCreateFidMaxDecimals = 10;
} // namespace

// The view serves as parent when none is given, and it also supplies the database. With a null
// view the lists stay empty and OnOK returns false.
CDlgCreateFiducialChannel::CDlgCreateFiducialChannel(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_view(view), m_db(view ? view->GetDataBase() : nullptr)
{
    build();
}

CDlgCreateFiducialChannel::CDlgCreateFiducialChannel(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db)
{
    build();
}

QString CDlgCreateFiducialChannel::NoOutputText()
{
    return Lang("Please specify the output channel!", "请指定输出列！");
}

QString CDlgCreateFiducialChannel::DecimalsText()
{
    return Lang("Please enter a number from 0 to 10 as the decimate factor!", "请输入0到10之间的数作为小数位数！");
}

void CDlgCreateFiducialChannel::build()
{
    setWindowTitle(Lang("New Fiducial Column", "新建基点列"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\NewLineColumn.htm"));
    auto* grid = new QGridLayout;
    m_base = new QComboBox(this);
    m_base->setMinimumContentsLength(18);
    m_base->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    zrcoledit::AddRow(this, grid, Lang("Base Column", "基准列"), m_base, 1475,
                      Lang("The column whose fiducial start and increment the output takes",
                           "输出列沿用其基点起始值和增量的数据列"));
    m_output = new QComboBox(this);
    m_output->setEditable(true);
    // A name typed by the user stays in the edit field and is not added to the list, so the list
    // keeps holding only columns of the database.
    m_output->setInsertPolicy(QComboBox::NoInsert);
    m_output->setMinimumContentsLength(18);
    m_output->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    zrcoledit::AddRow(this, grid, Lang("Output Column", "输出列"), m_output, 1418,
                      Lang("A column of the database, or the name of a new one", "数据库中的列，或输入新列名"));
    m_decimals = new QSpinBox(this);
    m_decimals->setRange(0, kCreateFidMaxDecimals);
    m_decimals->setValue(0);
    zrcoledit::AddRow(this, grid, Lang("Decimal Places", "小数位数"), m_decimals, 1170,
                      Lang("Decimal places shown for the output column (0 to 10)", "输出列显示的小数位数（0到10）"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(zrcoledit::MakeButtons(
        this, Lang("Write the fiducial numbers of the selected lines", "写入选中测线的基点号")));

    m_base->clear();
    m_output->clear();
    if (m_db) {
        for (int c = 0; c < m_db->GetChannelCount(); ++c) {
            const QString name = m_db->GetChannelName(c);
            if (name.isEmpty())
                continue;
            // Columns without a name are skipped, so a list position can differ from the column
            // number, which is therefore kept as item data. With columns \"X\", an unnamed one and
            // \"Y\", the entry \"Y\" is at position 1 but carries 2.
            m_base->addItem(name, QVariant(c));
            m_output->addItem(name, QVariant(c));
        }
    }
    m_base->setCurrentIndex(m_base->count() > 0 ? 0 : -1);
    // Changing the index of an editable combo also changes its text, so the selection is cleared
    // first and the default name set afterwards.
    m_output->setCurrentIndex(-1);
    m_output->setEditText(Lang("Fiducial Column", "基点列"));
    // Runs last, because a remembered position needs the filled list and a remembered name has to
    // replace the default one.
    loadSettings();
}

void CDlgCreateFiducialChannel::loadSettings()
{
    if (!m_db)
        return;
    const zrtool::ZrToolSettings s(m_db, kCreateFidFamily, kCreateFidTool);
    using A = zrtool::ZrToolSettings::Apply;
    s.RestoreIndex(m_base, QStringLiteral("BaseChannel"), A::Always);
    s.RestoreText(m_output, QStringLiteral("OutputChannel"));
    // An empty or unreadable text gives 0; the spin box keeps within 0..10.
    int decimals = 0;
    if (!zr::ParseInt(s.Read(QStringLiteral("Decimal")).trimmed(), decimals))
        decimals = 0;
    m_decimals->setValue(decimals);
}

// Called only from OnOK, after its database test, so the pointer is not tested here. The base
// column is stored as its list position, the output column as its trimmed name.
void CDlgCreateFiducialChannel::saveSettings()
{
    zrtool::ZrToolSettings s(m_db, kCreateFidFamily, kCreateFidTool);
    s.WriteIndex(QStringLiteral("BaseChannel"), m_base->currentIndex());
    s.Write(QStringLiteral("OutputChannel"), m_output->currentText().trimmed());
    s.Write(QStringLiteral("Decimal"), QString::number(m_decimals->value()));
    s.Save();
}

void CDlgCreateFiducialChannel::accept()
{
    OnOK();
}

void CDlgCreateFiducialChannel::Work(ZrDataBase& db, int base, int output, const QString& name, int decimals)
{
    // A negative number means that no column has this name yet. The number of the added column
    // replaces it, so the numbering below works the same way for new and existing columns.
    if (output < 0) {
        output = db.AddChannel(name, 0, 1);
        if (output < 0) {
            // No message can be shown from the worker thread, so the failure is only noted here;
            // OnOK tells it once the run is over.
            m_addFailed = true;
            return;
        }
    }
    DatabaseProcessor processor(&db);
    processor.CreateFiducialChannel(base, output, decimals);
}

bool CDlgCreateFiducialChannel::OnOK()
{
    // A failed attempt leaves the dialog open for another one, so the flags of the last run must
    // not carry over.
    m_cancelled = false;
    m_addFailed = false;
    if (!m_db)
        return false;
    if (m_base->currentText().isEmpty()) {
        zr::ZrMessageBox::Show(Lang("Create Fiducial Column", "创建基点列"), QString(), QMessageBox::Ok,
                               QMessageBox::Information, this);
        return false;
    }
    const QString name = m_output->currentText().trimmed();
    if (name.isEmpty()) {
        zrtool::ToolMessage(NoOutputText(), this);
        return false;
    }
    const int decimals = m_decimals->value();
    if (decimals < 0 || decimals > kCreateFidMaxDecimals) {
        zrtool::ToolMessage(DecimalsText(), this);
        return false;
    }
    // The column number is asked for rather than the combo's index, since unnamed columns are
    // absent from the list.
    const int base = zrtool::CurrentColumn(m_base);
    if (base < 0 || base >= m_db->GetChannelCount())
        return false;
    // The output list holds the database's columns: a name equal to one of
    // them but for case writes into that column, never over a protected one.
    const int output = m_db->GetChannelIndex(name);
    if (output >= 0 && zrtool::RefuseProtectedColumns(*m_db, {output}, this))
        return false;
    m_output->setEditText(name);

    // The dialog is hidden during the run, so the progress dialog is given this dialog's parent
    // instead of the dialog itself.
    hide();
    zrtool::ZrWorkerOptions options;
    options.parent = parentWidget();
    options.busyKey = zrtool::BusyKeyOf(m_view);
    options.onPoll = m_pollHook;
    // The lambda refers to locals of OnOK, so they have to live until the run has ended; the
    // result is returned only then. Work gets its own copies of the numbers, and output here keeps
    // its value even when a column is added.
    const zrtool::ZrWorkerResult result = zrtool::RunOnWorker(
        *m_db, [&](ZrDataBase& db) { Work(db, base, output, name, decimals); }, options);
    // Refreshed before the outcome is examined, because a cancel also changes the data the window
    // shows: it puts the earlier state back.
    zrtool::RefreshAfterTool(m_view, m_db);
    // Work returns normally after a failed add, so the worker's result alone does not reveal it.
    // This flag is therefore tested before the result.
    if (m_addFailed) {
        // The column could not be made: nothing was written.
        show();
        zrtool::ToolMessage(m_db->GetLastError(), this);
        return false;
    }
    // True here means that the dialog has closed, not that the column was written; WasCancelled
    // tells the two apart. The inputs of a cancelled run are not saved.
    if (result == zrtool::ZrWorkerResult::Cancelled) {
        m_cancelled = true;
        done(QDialog::Rejected);
        return true;
    }
    saveSettings();
    done(QDialog::Accepted);
    return true;
}
