/*
 * Collects the inputs for resampling columns against a reference column and runs the work as one
 * undoable step. OnOK() checks and converts the inputs, refuses protected outputs, opens the run,
 * adds the output columns and then calls ResampleChannel(), which wraps DatabaseProcessor. The
 * result decides the ending: a refusal undoes the run and keeps the dialog open, while completion
 * or a cancel closes it. During the work m_stepper carries the progress object, and m_failure
 * brings the reason for a refusal back.
 */
#include "database/tools/columns/resample/CDlgResampleChannel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolSteps.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

namespace {

const QString kResampleFamily = QStringLiteral("ColumnTools");
const QString kResampleTool = QStringLiteral("ResampleChannel");

} // namespace

CDlgResampleChannel::CDlgResampleChannel(ZrDataBase* db, CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_view(view), m_progress(zr::FrameToolProgress())
{
    build();
}

void CDlgResampleChannel::build()
{
    setWindowTitle(Lang("Data Resampling", "数据重采样"));
    SetHelpPath(
        QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\ColumnDataResample.htm"));
    auto* grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString& text, QWidget* field, int id, const QString& tip) {
        zrtool::AddFormRow(grid, row++, text, field, id, tip);
    };
    m_resample = new QComboBox(this);
    m_reference = new QComboBox(this);
    m_method = new QComboBox(this);
    for (QComboBox* c : {m_resample, m_reference, m_method})
        c->setMinimumContentsLength(18);
    m_start = new QLineEdit(QStringLiteral("0"), this);
    m_increment = new QLineEdit(this);
    m_maxGap = new QLineEdit(this);
    addRow(Lang("Resample Column", "重采样数据列"), m_resample, 2333,
           Lang("The column filled at the new rows; \"List Selection\" picks several",
                "在新增行上插值的数据列；“列表选择”可选多列"));
    addRow(Lang("Reference Column", "参考列"), m_reference, 2332,
           Lang("The column whose values are completed on a regular grid", "按规则间隔补全其值的数据列"));
    addRow(Lang("Reference Column Start Point", "参考列起始点"), m_start, 1171,
           Lang("Row where the walk of the reference column starts", "开始遍历参考列的行号"));
    addRow(Lang("Reference Column Increment", "参考列增量"), m_increment, 1205,
           Lang("Grid step in the units of the reference column", "以参考列单位表示的网格间隔"));
    addRow(Lang("Maximum Point Spacing", "最大点间距"), m_maxGap, 1218,
           Lang("Largest reference distance bridged by interpolation; empty: no limit",
                "插值可跨越的最大参考距离；为空表示不限"));
    addRow(Lang("Interpolation Method", "插值方法"), m_method, 1473,
           Lang("How the values of the new rows are computed", "新增行数值的计算方法"));
    // The combo index is passed on as the method number, so the order of these items must agree
    // with what DatabaseProcessor::ResampleChannels expects.
    m_method->addItem(Lang("Linear", "线性"));
    m_method->addItem(Lang("Cubic Spline", "三次样条"));
    m_method->addItem(QStringLiteral("Akima"));
    m_method->addItem(Lang("Adjacent Interpolation", "邻近插值"));
    m_method->setCurrentIndex(0);

    auto* buttons = zrtool::MakeToolButtons(
        this, Lang("Resample the selected lines against the reference column", "按参考列对选中测线重采样"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);

    if (!m_db || !m_db->GetCurLine())
        return;
    zrtool::ColumnComboOptions withList;
    // Only the resample combo offers the list entry, since several columns can be filled in one
    // run but there is a single reference.
    withList.listSelection = true;
    zrtool::FillColumnCombo(m_resample, m_db, withList);
    zrtool::FillColumnCombo(m_reference, m_db);
    // No column is preselected, so without remembered settings the user has to choose both before
    // the check lets OK through.
    m_resample->setCurrentIndex(-1);
    m_reference->setCurrentIndex(-1);
    loadSettings();
}

void CDlgResampleChannel::loadSettings()
{
    const zrtool::ZrToolSettings settings(m_db, kResampleFamily, kResampleTool);
    settings.RestoreIndex(m_resample, QStringLiteral("Resample"));
    settings.RestoreIndex(m_reference, QStringLiteral("Refer"));
    settings.RestoreText(m_start, QStringLiteral("Start"));
    settings.RestoreText(m_increment, QStringLiteral("Increment"));
    settings.RestoreText(m_maxGap, QStringLiteral("MaxGap"));
    settings.RestoreIndex(m_method, QStringLiteral("Method"));
    // A restored index can leave the combo with no selection; the first method then stands in, as
    // the check in OnOK() requires one.
    if (m_method->currentIndex() < 0)
        m_method->setCurrentIndex(0);
}

// Uses the same keys as loadSettings(). Numbers are stored as the text typed, so an empty maximum
// spacing comes back empty.
void CDlgResampleChannel::saveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings settings(m_db, kResampleFamily, kResampleTool);
    settings.WriteIndex(QStringLiteral("Resample"), m_resample->currentIndex());
    settings.WriteIndex(QStringLiteral("Refer"), m_reference->currentIndex());
    settings.Write(QStringLiteral("Start"), m_start->text());
    settings.Write(QStringLiteral("Increment"), m_increment->text());
    settings.Write(QStringLiteral("MaxGap"), m_maxGap->text());
    settings.WriteIndex(QStringLiteral("Method"), m_method->currentIndex());
    settings.Save();
}

void CDlgResampleChannel::accept()
{
    // OnOK() calls done() itself when it succeeds, so ignoring the result here keeps the dialog
    // open after a refusal.
    OnOK();
}

int CDlgResampleChannel::ResampleChannel(int reference, long long start, double increment, double maxGap, int method,
                                         const std::vector<int>& sources, const std::vector<int>& outputs)
{
    // m_stepper is set only while OnOK() is running; a direct call from elsewhere hands the
    // processor a null stepper.
    DatabaseProcessor processor(m_db, m_stepper);
    const int result = processor.ResampleChannels(reference, start, increment, maxGap, method, sources, outputs);
    // The processor is local, so its text is copied out before it goes; OnOK() shows it when the
    // result is negative.
    m_failure = processor.FailureText();
    return result;
}

bool CDlgResampleChannel::OnOK()
{
    // The dialog survives a refused attempt, so the flag and text of the previous one must not
    // leak into this one.
    m_cancelled = false;
    m_failure.clear();
    ClearCheckSet();
    AddCheckComboBox(m_resample, kTextNotEmpty, true);
    AddCheckComboBox(m_reference, kTextNotEmpty, true);
    AddCheckEditBox(m_start, kInteger, true);
    AddCheckEditBox(m_increment, kReal, true);
    AddCheckComboBox(m_method, kTextNotEmpty, true);
    // The maximum spacing is left out of the check set on purpose of being optional; its text is
    // interpreted further down.
    if (!CheckControlSet() || !m_db)
        return false;
    // One combo choice can stand for several columns here, and an empty result ends the attempt
    // before anything is opened or added.
    const std::vector<int> sources = zrtool::ResolveColumns(m_resample, m_db);
    const int reference = zrtool::CurrentColumn(m_reference);
    if (sources.empty() || reference < 0)
        return false;
    const QString startText = m_start->text().trimmed();
    bool ok = false;
    long long start = startText.toLongLong(&ok);
    // Digits past the 64-bit range: before every row, or past every row.
    if (!ok)
        start = startText.startsWith(QLatin1Char('-')) ? 0 : std::numeric_limits<long long>::max();
    // A negative increment is accepted; only zero is refused, because every multiple of it would
    // fall on the same grid value.
    const double increment = m_increment->text().trimmed().toDouble();
    if (increment == 0.0) {
        zrtool::ToolMessage(Lang("The increment of the reference column cannot be 0!", "参考列增量不能为 0！"), this);
        return false;
    }
    const QString gapText = m_maxGap->text().trimmed();
    // Empty text, or text that IsAllNumber does not accept, falls back to a very large distance
    // instead of an error, which in practice sets no limit.
    const double maxGap = !gapText.isEmpty() && ProcessTools::IsAllNumber(gapText) == 1 ? gapText.toDouble()
                                                                                      : 2147483647.0;

    // An output that names an existing protected column is not written into.
    QStringList names;
    // Gathers only the outputs that are already in the database; new names have no column that
    // could be protected. A source called "Mag" gives "Mag_Resample".
    std::vector<int> existing;
    for (int source : sources) {
        names << m_db->GetChannelName(source) + QStringLiteral("_Resample");
        const int index = m_db->GetChannelIndex(names.back());
        if (index >= 0)
            existing.push_back(index);
    }
    // Has to come before the run is opened, so that a refusal leaves no checkpoint and no added
    // columns behind.
    if (zrtool::RefuseProtectedColumns(*m_db, existing, this))
        return false;

    // The checkpoint comes before the output columns, so a cancel takes them
    // away as well.
    zrtool::ZrToolRun run(*m_db, zrtool::BusyKeyOf(m_view));
    std::vector<int> outputs;
    for (const QString& name : names) {
        const int index = m_db->AddChannel(name, 0, 1);
        // If one column cannot be added, cancelling the run also removes those added earlier in
        // this loop.
        if (index < 0) {
            run.Cancel();
            return false;
        }
        // Names were built in the order of sources, so outputs[i] belongs to sources[i]; the two
        // lists must stay the same length and order.
        outputs.push_back(index);
    }

    zrtool::ZrStepper stepper(m_progress);
    zrtool::BeginToolSteps(this, stepper, Lang("Data Resampling...", "数据重采样..."));
    // Points at a local object, so it is cleared right after the call and must not be kept beyond
    // this function.
    m_stepper = &stepper;
    const int result = ResampleChannel(reference, start, increment, maxGap, m_method->currentIndex(), sources, outputs);
    m_stepper = nullptr;
    if (result < 0) {
        // Refused before anything changed: the added columns go again.
        stepper.End();
        // The run is undone before the refresh, so the view is redrawn from the restored columns.
        run.Cancel();
        zrtool::RefreshAfterTool(m_view, m_db);
        // The dialog is shown before the message that uses it as parent, and it stays open for
        // corrected inputs. Nothing is saved on this path.
        show();
        zrtool::ToolMessage(m_failure, this);
        return false;
    }
    // Only 1 counts as finished; a result of 0 is a cancel. EndToolSteps has the last word, so
    // m_cancelled follows its answer and not result.
    const bool completed = zrtool::EndToolSteps(run, stepper, result == 1);
    if (!completed)
        m_cancelled = true;
    // Reached after a cancel as well, so the inputs are remembered either way.
    saveSettings();
    zrtool::RefreshAfterTool(m_view, m_db);
    done(QDialog::Accepted);
    return true;
}
