/*
 * Fills the gaps of one database column into an output column, from inputs the user picks in a
 * dialog. Both constructors build the controls, fill them from the database and then apply the
 * remembered inputs. OK validates first, then opens a tool run, creates or reuses the output
 * column and hands the work to DatabaseProcessor with a stepper for progress and cancelling. The
 * run is opened before the first write, so a cancel undoes everything; inputs are remembered only
 * once the run is committed.
 */
#include "database/tools/interp/CDlgInterpolateDummies.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolSteps.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

namespace {

// These strings address the stored inputs: the channel sits in element
// ColumnTools:InterpolateDummies under the key InterpolateDummies:Channel. Changing one makes
// values already saved in databases unreachable.
const QString kInterpDummiesFamily = QStringLiteral("ColumnTools");
const QString kInterpDummiesTool = QStringLiteral("InterpolateDummies");
const QString kInterpDummiesChannel = QStringLiteral("Channel");
const QString kInterpDummiesOutput = QStringLiteral("OutputChannel");
const QString kInterpDummiesMethod = QStringLiteral("Method");
const QString kInterpDummiesEdge = QStringLiteral("DummyEdge");

} // namespace

// Not passed through Lang, because the chosen text itself is saved and handed to the processor; a
// translated entry would no longer match either.
QStringList CDlgInterpolateDummies::MethodTexts()
{
    return {QStringLiteral("Linear"), QStringLiteral("Cubic Spline"), QStringLiteral("Akima"),
            QStringLiteral("Nearest Neighbor")};
}

// A null view gives a null database, on which loadSettings and OnOK return early.
CDlgInterpolateDummies::CDlgInterpolateDummies(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_view(view), m_db(view ? view->GetDataBase() : nullptr),
      m_progress(zr::FrameToolProgress())
{
    build();
}

CDlgInterpolateDummies::CDlgInterpolateDummies(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zr::FrameToolProgress())
{
    build();
}

void CDlgInterpolateDummies::build()
{
    setWindowTitle(Lang("Data Interpolation", "数据插值"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\DataInterpolation.htm"));
    auto* grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString& text, QComboBox*& combo, int id, const QString& tip) {
        combo = zrtool::AddComboRow(this, grid, row++, text, id, tip, 18);
    };
    addRow(Lang("Interpolation Column", "插值数据列"), m_input, 1373,
           Lang("The column whose missing values are filled", "要填补空值的数据列"));
    addRow(Lang("Output Interpolation Column", "插值输出列"), m_output, 1472,
           Lang("A column of the database, or the name of a new one", "数据库中的列，或输入新列名"));
    addRow(Lang("Interpolation Method", "插值方法"), m_method, 1473,
           Lang("How the missing values are computed from their neighbours", "由相邻有效值计算空值的方法"));
    addRow(Lang("Edge Null Interpolation", "边缘空值插值"), m_edge, 1474,
           Lang("Also extrapolate the missing values at both ends of each line", "同时外推每条测线两端的空值"));
    m_output->setEditable(true);
    // Keeps Enter from adding a typed name to the list, whose entries stand for existing channels.
    m_output->setInsertPolicy(QComboBox::NoInsert);

    auto* buttons =
        zrtool::MakeToolButtons(this, Lang("Fill the missing values of the selected lines", "填补选中测线的空值"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);

    zrtool::FillColumnCombo(m_input, m_db);
    zrtool::FillColumnCombo(m_output, m_db);
    m_input->setCurrentIndex(m_input->count() > 0 ? 0 : -1);
    m_output->setCurrentIndex(-1);
    m_output->setEditText(QString());
    m_method->addItems(MethodTexts());
    m_method->setCurrentIndex(0);
    m_edge->addItem(Lang("No", "否"));
    m_edge->addItem(Lang("Yes", "是"));
    m_edge->setCurrentIndex(0);
    // Must come last: restoring an index or a list text needs the combos already filled.
    loadSettings();
}

void CDlgInterpolateDummies::loadSettings()
{
    if (!m_db)
        return;
    const zrtool::ZrToolSettings settings(m_db, kInterpDummiesFamily, kInterpDummiesTool);
    using A = zrtool::ZrToolSettings::Apply;
    // A stored index beyond the present columns selects nothing, which OnOK then reports instead
    // of working on another column.
    settings.RestoreIndex(m_input, kInterpDummiesChannel, A::Always);
    settings.RestoreText(m_output, kInterpDummiesOutput, A::Always);
    settings.RestoreText(m_method, kInterpDummiesMethod, A::Always);
    // A method this program does not know keeps the default.
    if (m_method->currentIndex() < 0)
        m_method->setCurrentIndex(0);
    settings.RestoreIndex(m_edge, kInterpDummiesEdge, A::Always);
    if (m_edge->currentIndex() < 0)
        m_edge->setCurrentIndex(0);
}

// Reached only from OnOK after a commit, so the database is not null and a cancelled run leaves
// the remembered inputs alone.
void CDlgInterpolateDummies::saveSettings()
{
    zrtool::ZrToolSettings settings(m_db, kInterpDummiesFamily, kInterpDummiesTool);
    settings.WriteIndex(kInterpDummiesChannel, m_input->currentIndex());
    settings.Write(kInterpDummiesOutput, m_output->currentText());
    settings.Write(kInterpDummiesMethod, m_method->currentText());
    settings.WriteIndex(kInterpDummiesEdge, m_edge->currentIndex());
    settings.Save();
}

// Does not call the base accept: OnOK closes the dialog itself through done, so a failed check
// leaves it open for correction.
void CDlgInterpolateDummies::accept()
{
    OnOK();
}

bool CDlgInterpolateDummies::OnOK()
{
    m_cancelled = false;
    if (!m_db)
        return false;
    const int input = zrtool::CurrentColumn(m_input);
    if (input < 0) {
        zrtool::ToolMessage(Lang("Please specify the interpolated column", "请指定插值数据列"), this);
        return false;
    }
    const QString outputName = m_output->currentText().trimmed();
    if (outputName.isEmpty()) {
        zrtool::ToolMessage(Lang("Please specify the output column of interpolation!", "请指定插值输出列！"), this);
        return false;
    }
    // An existing output column that is protected is not written into.
    const int existing = m_db->GetChannelIndex(outputName);
    // A new name gives a negative index and has no protection to check. Refusing here, before the
    // run opens, leaves nothing to undo.
    if (existing >= 0 && zrtool::RefuseProtectedColumns(*m_db, {existing}, this))
        return false;

    // The checkpoint comes before the output column, so a cancel takes the
    // new column away as well.
    zrtool::ZrToolRun run(*m_db, zrtool::BusyKeyOf(m_view));
    const int output = zrtool::OutputColumn(*m_db, outputName, 0);
    // OutputColumn has changed nothing in this case; the run is ended and the dialog, not yet
    // hidden, stays open.
    if (output < 0) {
        run.Cancel();
        return false;
    }
    // The remembered text is the trimmed name.
    m_output->setEditText(outputName);

    zrtool::ZrStepper stepper(m_progress);
    zrtool::BeginToolSteps(this, stepper, Lang("Data Interpolation...", "数据插值..."));
    DatabaseProcessor processor(m_db, &stepper);
    processor.InterpolateDummies(input, output, m_method->currentText(), m_edge->currentIndex() == 1 ? 1 : 0);
    // The work counts as done even if the user cancelled during it: the stepper remembers the
    // cancel, so its final step answers false and the run is undone.
    const bool completed = zrtool::EndToolSteps(run, stepper, true);
    if (completed) {
        saveSettings();
    } else {
        m_cancelled = true;
    }
    // Also after a cancel: the restored database has lost the new column,
    // which the window must not go on showing.
    zrtool::RefreshAfterTool(m_view, m_db);
    // Closes as Accepted after a cancel too; m_cancelled is what tells the two outcomes apart.
    done(QDialog::Accepted);
    return true;
}
