/*
 * Computes summary figures for one column over the selected lines, optionally counting only points
 * where a mask column holds a value. OnStatisticalResults() checks the combos, stores the choices,
 * runs Compute() under a progress stepper and hands the figures to CDlgStatisticsMore. Compute()
 * first gathers the valid values of all lines into one array and then derives every figure from
 * it, so memory use grows with the number of valid points. Cancelling is noticed between lines,
 * through the result of Step().
 */
#include "database/tools/statistics/CDlgSummaryStat.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <climits>
#include <vector>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/statistics/CDlgStatisticsMore.h"
#include "database/tools/stats/ZrArrayStatistics.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

// Keys under which the two choices are stored. loadSettings() and saveSettings() must use the same
// ones, or a saved choice is not found again.
const QString kSummaryStatFamily = QStringLiteral("GeoStatTools");
const QString kSummaryStatTool = QStringLiteral("SummaryStat");
const QString kSummaryStatChannel = QStringLiteral("Channel");
const QString kSummaryStatMask = QStringLiteral("Mask");
constexpr double kSummaryStatNull = 4294967295.0;

} // namespace

CDlgSummaryStat::CDlgSummaryStat(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_db(view ? view->GetDataBase() : nullptr),
      m_progress(zr::FrameToolProgress())
{
    build();
}

CDlgSummaryStat::CDlgSummaryStat(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zr::FrameToolProgress())
{
    build();
}

void CDlgSummaryStat::build()
{
    setWindowTitle(Lang("Summary Statistics", "汇总统计"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\StatisticsFolder\\SummaryStatistics.htm"));
    auto* grid = new QGridLayout;
    m_column = new QComboBox(this);
    m_mask = new QComboBox(this);
    SetControlId(m_column, 1373);
    SetControlId(m_mask, 1427);
    m_column->setMinimumContentsLength(18);
    m_mask->setMinimumContentsLength(18);
    m_column->setToolTip(Lang("The column whose values are counted", "要统计的数据列"));
    m_mask->setToolTip(Lang("Only points where this column holds a value are counted", "只统计该列有值的点"));
    const auto addRow = [&](int row, const QString& text, QComboBox* combo) {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(combo);
        grid->addWidget(label, row, 0);
        grid->addWidget(combo, row, 1);
    };
    addRow(0, Lang("Statistics Column", "统计数据列"), m_column);
    addRow(1, Lang("Mask Column", "掩码列"), m_mask);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* run = buttons->addButton(Lang("Statistical Results", "统计结果"), QDialogButtonBox::AcceptRole);
    run->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    run->setToolTip(Lang("Compute the figures over the selected lines", "统计选中测线的数据"));
    run->setDefault(true);
    SetControlId(run, 1539);
    QPushButton* cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setText(Lang("Cancel", "取消"));
    cancel->setToolTip(Lang("Close", "关闭"));
    // The click is connected directly and the box's accepted signal is left unused, because
    // OnStatisticalResults() decides itself whether the dialog closes and with which result.
    connect(run, &QPushButton::clicked, this, [this] { OnStatisticalResults(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);

    // Without a current line both combos stay empty.
    if (m_db && m_db->GetCurLine()) {
        zrtool::FillColumnCombo(m_column, m_db);
        zrtool::FillColumnCombo(m_mask, m_db);
        // "None" goes in after the columns are filled and pushes them down by one: entry 0 means
        // no mask, entry 1 is the first column. OnStatisticalResults() relies on this shift.
        m_mask->insertItem(0, Lang("None", "无"), -1);
        m_mask->setCurrentIndex(0);
        m_column->setCurrentIndex(m_column->count() > 0 ? 0 : -1);
        // Comes last, since it needs filled lists to restore an index into and has to override the
        // defaults set just above.
        loadSettings();
    }
}

void CDlgSummaryStat::loadSettings()
{
    const zrtool::ZrToolSettings settings(m_db, kSummaryStatFamily, kSummaryStatTool);
    settings.RestoreIndex(m_column, kSummaryStatChannel);
    settings.RestoreIndex(m_mask, kSummaryStatMask);
}

// Stores combo positions, not column names. The mask's position includes the "None" entry, so
// putting another entry in front would shift choices already saved.
void CDlgSummaryStat::saveSettings()
{
    zrtool::ZrToolSettings settings(m_db, kSummaryStatFamily, kSummaryStatTool);
    settings.WriteIndex(kSummaryStatChannel, m_column->currentIndex());
    settings.WriteIndex(kSummaryStatMask, m_mask->currentIndex());
    settings.Save();
}

// Returns false for a column out of range, a cancelled step or more values than int can count.
// Leaving early keeps `out` at its defaults, but a cancel at the very last step comes after the
// figures are filled, so use `out` only when the result is true.
bool CDlgSummaryStat::Compute(ZrDataBase& db, int column, int mask, zrtool::ZrStepper& stepper,
                              ZrSummaryStatistics& out)
{
    out = ZrSummaryStatistics();
    if (column < 0 || column >= db.GetChannelCount())
        return false;
    const std::vector<int> lines = zrtool::SelectedLines(db);
    // Reading the lines is the first half of the progress and the figures are the second. With 10
    // lines the loop runs from 1 to 10 of 20, and the final step jumps to 20.
    const long long total = (long long)(lines.size()) * 2;
    // The valid values of every selected line, read in bulk.
    std::vector<double> valid;
    std::vector<double> maskValues;
    long long all = 0;
    for (size_t ordinal = 0; ordinal < lines.size(); ++ordinal) {
        ZrLine* line = db.GetLine(lines[ordinal]);
        ZrChannel* ch = line ? line->GetChannel(column) : nullptr;
        if (ch) {
            const std::vector<double> values = ch->GetChannelValues();
            const int n = int(values.size());
            // Counts every point of the column, valid or not, so that the invalid ones can be had
            // by subtraction. It is 64-bit because it may pass the int limit that the valid values
            // are held to.
            all += n;
            ZrChannel* mk = mask >= 0 ? line->GetChannel(mask) : nullptr;
            if (mask >= 0) {
                // Beyond the mask's own points (or without one) it is missing.
                maskValues.assign(size_t(n), kSummaryStatNull);
                if (mk && n > 0)
                    mk->GetValueRange(0, n, maskValues.data());
            }
            valid.reserve(valid.size() + size_t(n));
            for (int i = 0; i < n; ++i) {
                const double v = values[size_t(i)];
                // A point is dropped when its own value or its mask value is null. The mask array
                // is read only when a mask is chosen, as it is empty otherwise.
                if (v == kSummaryStatNull || (mask >= 0 && maskValues[size_t(i)] == kSummaryStatNull))
                    continue;
                valid.push_back(v);
            }
        }
        // Steps even for a line without the column, so the progress matches the number of lines.
        if (!stepper.Step((long long)ordinal + 1, total))
            return false;
    }
    // The array helpers count in int.
    if (valid.size() > size_t(INT_MAX))
        return false;
    const int n = int(valid.size());
    const double* v = valid.data();
    out.valid = n;
    // Covers nulls and masked-out points alike: of 10 points with 2 nulls and 3 others masked out,
    // 5 are valid and 5 invalid.
    out.invalid = all - n;
    out.sum = n > 0 ? ArraySum(v, n) : 0.0;
    double squares = 0.0;
    // Starts from zero and so needs no check for an empty array. Values 1, 2 and 3 give a sum of 6
    // and a sum of squares of 14.
    for (double x : valid)
        squares += x * x;
    out.sumSquares = squares;
    if (n > 0) {
        out.minimum = ArrayMin(v, n);
        out.maximum = ArrayMax(v, n);
        out.mean = ArrayMean(v, n);
        out.stdDev = ArrayStdDev(v, n);
        // Squared from the deviation rather than computed separately, so the two figures agree: a
        // deviation of 2 gives a variance of 4.
        out.variance = out.stdDev * out.stdDev;
        out.stdError = ArrayStdError(v, n);
        out.skewness = ArraySkewness(v, n);
        out.kurtosis = ArrayKurtosis(v, n);
    } else {
        // With no valid value these figures do not exist. The null marker keeps them apart from a
        // real 0, while the sums stay 0.
        out.minimum = out.maximum = out.mean = kSummaryStatNull;
        out.stdDev = out.variance = out.stdError = kSummaryStatNull;
        out.skewness = out.kurtosis = kSummaryStatNull;
    }
    return stepper.Step(total, total);
}

// True means the results were shown or the run was cancelled; false means a check refused the
// input or the computation could not be done. m_cancelled tells the two true cases apart and is
// reset first, so it describes this run only.
bool CDlgSummaryStat::OnStatisticalResults()
{
    m_cancelled = false;
    if (!m_db)
        return false;
    // The check list is built anew on each press, so entries from an earlier press do not pile up.
    ClearCheckSet();
    AddCheckComboBox(m_column, 1, true, Lang("Statistics Column", "统计数据列"));
    AddCheckComboBox(m_mask, 1, true, Lang("Mask Column", "掩码列"));
    if (!CheckControlSet())
        return false;
    const int column = zrtool::CurrentColumn(m_column);
    if (column < 0) {
        zrtool::ToolMessage(Lang("Please select a column!", "请选择数据列！"), this);
        return false;
    }
    // Undoes the shift made by "None": entry 0 gives -1 for no mask and entry 3 gives 2. The call
    // to Compute() adds the 1 back, since ColumnOfEntry() is asked for a combo entry.
    const int mask = m_mask->currentIndex() - 1;
    const QString name = m_column->currentText();
    // Saved before the computation, so the choices are kept even when the run is cancelled.
    saveSettings();

    zrtool::ZrStepper stepper(m_progress);
    stepper.Begin(Lang("Summary Statistics...", "汇总统计..."), 500);
    stepper.Step(0, 100);
    ZrSummaryStatistics stats;
    const bool done = Compute(*m_db, column, mask >= 0 ? zrtool::ColumnOfEntry(m_mask, mask + 1) : -1, stepper, stats);
    // Ends the progress on both outcomes, before a message or the result dialog appears.
    stepper.End();
    if (!done) {
        m_cancelled = stepper.Cancelled();
        if (!m_cancelled)
            zrtool::ToolMessage(Lang("Too many values to count!", "数据量过大，无法统计！"), this);
        reject();
        return m_cancelled;
    }
    // Kept only for a completed run; a cancelled or failed one leaves the previous figures in
    // place.
    m_last = stats;
    // No owner: the result stands apart from the window it was started in.
    CDlgStatisticsMore result;
    result.SetResult(m_db->GetDbPath(), name, stats);
    zr::ZrModalDialog::Run(result);
    // Reached once the modal result dialog has closed, so this dialog stays open behind it until
    // then.
    accept();
    return true;
}
