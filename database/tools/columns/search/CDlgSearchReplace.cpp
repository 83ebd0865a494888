/*
 * Finds cells of one column in a chosen range of lines and replaces them singly or all at once.
 * SearchNext() leaves its match in two places, the database's current line and m_lastFound;
 * ReplaceOne() writes to that cell and then calls SearchNext() for the following one.
 * followInputs() drops the remembered row when the column, value or match options change, so that
 * a cell found for other inputs is not written. ReplaceAll() does without that state and hands the
 * whole range to DatabaseProcessor inside a ZrToolRun, committed on success and cancelled
 * otherwise. A small prompt asks before single replacements until told to stop.
 */
#include "database/tools/columns/search/CDlgSearchReplace.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/tools/columns/search/ZrColumnSearch.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolSteps.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

// The parameters in loadSettings() and saveSettings() are kept under this pair of names, so a
// change here leaves inputs saved earlier unread.
const QString kReplaceFamily = QStringLiteral("ColumnTools");
const QString kReplaceTool = QStringLiteral("SearchReplace");

QString ReplaceNoMatchFoundText()
{
    return Lang("No match was found!", "未找到匹配项！");
}

QString ReplaceNoMatchText()
{
    return Lang("No Match!", "无匹配！");
}

} // namespace

// ---- the "Tip" prompt -----------------------------------------------------------

QString CDlgSearchReplace_PointOut::PromptText()
{
    // ReplaceAll() shows the same text in its own message box, so the wording has to fit a whole
    // range as well as one cell.
    return Lang("Cannot back after replacement, whether to replace?", "替换后不能恢复，是否替换？");
}

// The result is handed over in m_answer, which OnYes() and OnNo() set before closing. The caller
// reads GetAnswer() and not the dialog code, because Yes has two meanings.
CDlgSearchReplace_PointOut::CDlgSearchReplace_PointOut(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Lang("Tip", "提示"));
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    auto* text = new QLabel(PromptText(), this);
    text->setWordWrap(false);
    m_dontTip = new QCheckBox(Lang("Don't tip again", "不再提示"), this);
    // Ticked from the start, so a plain Yes already ends the questions; the user has to untick it
    // to be asked again for the next cell.
    m_dontTip->setChecked(true);
    m_dontTip->setToolTip(Lang("Replace without asking for the rest of this search", "本次查找中不再询问，直接替换"));
    SetControlId(m_dontTip, 2397);
    m_yes = new QPushButton(style()->standardIcon(QStyle::SP_DialogYesButton), Lang("Yes", "是"), this);
    m_yes->setToolTip(Lang("Replace the cell found", "替换找到的单元格"));
    SetControlId(m_yes, 2398);
    m_no = new QPushButton(style()->standardIcon(QStyle::SP_DialogNoButton), Lang("No", "否"), this);
    m_no->setToolTip(Lang("Leave the cell as it is", "不替换"));
    SetControlId(m_no, 2399);
    m_yes->setDefault(true);
    connect(m_yes, &QPushButton::clicked, this, &CDlgSearchReplace_PointOut::OnYes);
    connect(m_no, &QPushButton::clicked, this, &CDlgSearchReplace_PointOut::OnNo);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_dontTip);
    buttons->addStretch(1);
    buttons->addWidget(m_yes);
    buttons->addWidget(m_no);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addLayout(buttons);
}

void CDlgSearchReplace_PointOut::OnYes()
{
    m_answer = m_dontTip->isChecked() ? ReplaceAndStopAsking : Replace;
    done(QDialog::Accepted);
}

// The check box is not looked at: after a No, the next replacement asks again whatever the tick
// says.
void CDlgSearchReplace_PointOut::OnNo()
{
    m_answer = DoNotReplace;
    done(QDialog::Rejected);
}

// ---- the dialog -------------------------------------------------------------------

CDlgSearchReplace::CDlgSearchReplace(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_view(view), m_db(view ? view->GetDataBase() : nullptr),
      m_progress(zr::FrameToolProgress())
{
    // m_db is null without a view, and the search and replace methods test it before they use it.
    build();
}

// loadSettings() comes last because the indices it restores refer to the entries put into the
// range and column combos before it.
void CDlgSearchReplace::build()
{
    setWindowTitle(Lang("Search/Replace of Column Data", "列数据查找/替换"));
    SetHelpPath(
        QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\SearchReplaceOfColumnData.htm"));
    auto* grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString& text, QWidget* field, int id, const QString& tip) {
        zrtool::AddFormRow(grid, row++, text, field, id, tip);
    };
    m_range = new QComboBox(this);
    m_column = new QComboBox(this);
    m_column->setMinimumContentsLength(18);
    m_value = new QLineEdit(this);
    m_replace = new QLineEdit(this);
    addRow(Lang("Search Range", "查找范围"), m_range, 1343, Lang("The lines searched", "要查找的测线"));
    addRow(Lang("Search Column", "查找数据列"), m_column, 2390, Lang("The column searched", "要查找的数据列"));
    addRow(Lang("Search Value", "查找值"), m_value, 2389,
           Lang("The text to find in the cells as the spreadsheet shows them", "在表格显示的单元格文本中查找的内容"));
    addRow(Lang("Replace With", "替换为"), m_replace, 1111, Lang("The new text", "新的文本"));
    zrtool::FillScopeCombo(m_range, false, zrtool::kAllLines);

    m_matchCase = new QCheckBox(Lang("Match Case", "区分大小写"), this);
    m_matchCase->setToolTip(Lang("Upper and lower case letters differ", "区分大写和小写字母"));
    SetControlId(m_matchCase, 2392);
    m_matchWhole = new QCheckBox(Lang("Match Entire Cell Contents", "单元格完全匹配"), this);
    m_matchWhole->setToolTip(Lang("The whole cell must be the value", "整个单元格必须等于查找值"));
    SetControlId(m_matchWhole, 2393);
    m_searchUp = new QCheckBox(Lang("Search Upwards", "向上查找"), this);
    m_searchUp->setToolTip(Lang("Search towards the first point", "向第一个点方向查找"));
    SetControlId(m_searchUp, 2394);

    m_searchNext = new QPushButton(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                   Lang("Search Next", "查找下一个"), this);
    m_searchNext->setToolTip(Lang("Find the next matching cell", "查找下一个匹配的单元格"));
    SetControlId(m_searchNext, 1681);
    m_replaceOne = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), Lang("Replace", "替换"), this);
    m_replaceOne->setToolTip(Lang("Replace the cell found and find the next", "替换找到的单元格并查找下一个"));
    SetControlId(m_replaceOne, 2395);
    m_replaceAll = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), Lang("Replace All", "全部替换"),
                                   this);
    m_replaceAll->setToolTip(Lang("Replace every matching cell of the range", "替换范围内所有匹配的单元格"));
    SetControlId(m_replaceAll, 2396);
    m_searchNext->setDefault(true);
    connect(m_searchNext, &QPushButton::clicked, this, [this] { SearchNext(); });
    connect(m_replaceOne, &QPushButton::clicked, this, [this] { ReplaceOne(); });
    connect(m_replaceAll, &QPushButton::clicked, this, [this] { ReplaceAll(); });

    auto* checks = new QVBoxLayout;
    checks->addWidget(m_matchCase);
    checks->addWidget(m_matchWhole);
    checks->addWidget(m_searchUp);
    auto* actions = new QVBoxLayout;
    actions->addWidget(m_searchNext);
    actions->addWidget(m_replaceOne);
    actions->addWidget(m_replaceAll);
    actions->addStretch(1);
    auto* lower = new QHBoxLayout;
    lower->addLayout(checks, 1);
    lower->addLayout(actions);
    auto* left = new QVBoxLayout;
    left->addLayout(grid);
    left->addLayout(lower);
    auto* box = new QVBoxLayout(this);
    box->addLayout(left);

    zrtool::FillColumnCombo(m_column, m_db);
    // No column is preselected. Unless loadSettings() restores one, the not-empty checks of the
    // search and replace methods refuse to run, so a replacement cannot hit a column nobody
    // picked.
    m_column->setCurrentIndex(-1);
    loadSettings();
}

void CDlgSearchReplace::loadSettings()
{
    if (!m_db || !m_db->GetCurLine())
        return;
    const zrtool::ZrToolSettings settings(m_db, kReplaceFamily, kReplaceTool);
    settings.RestoreIndex(m_range, QStringLiteral("SearchRange"));
    settings.RestoreIndex(m_column, QStringLiteral("Search"));
    settings.RestoreText(m_value, QStringLiteral("SearchVal"));
    settings.RestoreText(m_replace, QStringLiteral("Replace"));
    // An absent or blank parameter leaves the box as it is. Otherwise "0" clears it and other text
    // ticks it, which fits the 1 and 0 that saveSettings() writes.
    const auto restoreCheck = [&](QCheckBox* box, const char* parameter) {
        const QString text = settings.Read(QString::fromLatin1(parameter)).trimmed();
        if (!text.isEmpty())
            box->setChecked(text != QLatin1String("0"));
    };
    restoreCheck(m_matchCase, "MatchCase");
    restoreCheck(m_matchWhole, "MatchWhole");
    restoreCheck(m_searchUp, "SearchUp");
}

void CDlgSearchReplace::saveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings settings(m_db, kReplaceFamily, kReplaceTool);
    settings.WriteIndex(QStringLiteral("SearchRange"), m_range->currentIndex());
    settings.WriteIndex(QStringLiteral("Search"), m_column->currentIndex());
    settings.Write(QStringLiteral("SearchVal"), m_value->text());
    settings.Write(QStringLiteral("Replace"), m_replace->text());
    settings.WriteIndex(QStringLiteral("MatchCase"), m_matchCase->isChecked() ? 1 : 0);
    settings.WriteIndex(QStringLiteral("MatchWhole"), m_matchWhole->isChecked() ? 1 : 0);
    settings.WriteIndex(QStringLiteral("SearchUp"), m_searchUp->isChecked() ? 1 : 0);
    settings.Save();
}

// Judged by the current line alone, though the range may cover more lines. Where that line lacks
// the column the answer is false, and the callers skip their numeric input checks.
bool CDlgSearchReplace::isNumericColumn(int column) const
{
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    ZrChannel* ch = line ? line->GetChannel(column) : nullptr;
    return ch && ch->GetChannelDataStyle() == ZR_STYLE_NUMERIC;
}

// Forgets the found row when the inputs differ from those of the last search. ReplaceOne() passes
// remember as false, so the old inputs stay recorded and the SearchNext() it ends with sees the
// difference too and records the new ones. Example: "12" was found at row 7 and the value is
// changed to "15"; pressing Replace sets m_lastFound to -1, row 7 is not written and the search
// for "15" starts afresh.
void CDlgSearchReplace::followInputs(int column, const QString& value, bool matchCase, bool whole, bool remember)
{
    // Range and direction are not compared, so ticking "Search Upwards" continues from the match
    // last found.
    if (column == m_lastColumn && value == m_lastValue && matchCase == m_lastMatchCase && whole == m_lastWhole)
        return;
    m_lastFound = -1;
    if (!remember)
        return;
    m_lastColumn = column;
    m_lastValue = value;
    m_lastMatchCase = matchCase;
    m_lastWhole = whole;
}

// Visits the lines of the range one after another and returns true at the first match, which stays
// remembered for ReplaceOne().
bool CDlgSearchReplace::SearchNext()
{
    // The checks are gathered anew for each press because the actions need different controls:
    // ReplaceOne() itself asks for no range.
    ClearCheckSet();
    AddCheckComboBox(m_range, kTextNotEmpty, true);
    AddCheckComboBox(m_column, kTextNotEmpty, true);
    if (!CheckControlSet() || !m_db)
        return false;
    if (m_view && m_view->GetGrid())
        m_view->GetGrid()->selectionModel()->clearSelection();
    const int column = zrtool::CurrentColumn(m_column);
    const QString value = m_value->text();
    // Refused before followInputs() is called, so the last match and its inputs stay as they were.
    if (isNumericColumn(column) && !zrsearch::IsNumericInput(value)) {
        zrtool::ToolMessage(ReplaceNoMatchFoundText(), this);
        return false;
    }
    const bool matchCase = m_matchCase->isChecked();
    const bool whole = m_matchWhole->isChecked();
    followInputs(column, value, matchCase, whole, true);
    const zrsearch::ZrCellMatcher matcher = zrsearch::ZrCellMatcher::ForReplace(value, matchCase, whole);

    const std::vector<int> order = zrsearch::SearchLineOrder(*m_db, m_range->currentIndex());
    std::vector<int> visit = order;
    const bool upward = m_searchUp->isChecked();
    // Upwards, the front line stays first, because m_lastFound applies to the first line visited,
    // and the others follow in reverse. An order of 3, 4, 5, 1, 2 becomes 3, 2, 1, 5, 4; rend() -
    // 1 keeps the front line from being visited twice.
    if (upward && order.size() > 1) {
        visit.assign(1, order.front());
        visit.insert(visit.end(), order.rbegin(), order.rend() - 1);
    }
    for (int l : visit) {
        ZrLine* line = m_db->GetLine(l);
        ZrChannel* ch = line ? line->GetChannel(column) : nullptr;
        if (ch) {
            const zrsearch::ZrColumnCells cells(ch, zrsearch::ZrCellTextKind::Shown);
            const int n = cells.Count();
            if (!upward) {
                // Starts just after the last match, or at row 0 when there is none, so the same
                // cell is not found again.
                for (int i = m_lastFound >= 0 ? m_lastFound + 1 : 0; i < n; ++i)
                    if (matcher.Matches(cells, i)) {
                        m_lastFound = i;
                        zrsearch::ShowFoundCell(m_view, l, i, column);
                        // ReplaceOne() writes to the current line, so the line of the match has to
                        // be current; without a view that is done here.
                        if (!m_view)
                            m_db->SetIndex(l);
                        return true;
                    }
            } else {
                // The last match is capped at the column's length, which may have shrunk: with
                // m_lastFound 9 and only 5 rows left the walk starts at row 4. A match at row 0
                // gives -1, so the loop is skipped and the next line follows.
                for (int i = m_lastFound >= 0 ? std::min(m_lastFound, n) - 1 : n - 1; i >= 0; --i)
                    if (matcher.Matches(cells, i)) {
                        m_lastFound = i;
                        zrsearch::ShowFoundCell(m_view, l, i, column);
                        if (!m_view)
                            m_db->SetIndex(l);
                        return true;
                    }
            }
        }
        // The row counted for this line only; the next line is searched from its own first or last
        // row.
        m_lastFound = -1;
    }
    // Once a line has been visited m_lastFound is -1 here, so another press goes through the range
    // again from the front line.
    zrtool::ToolMessage(ReplaceNoMatchText(), this);
    saveSettings();
    return false;
}

// Replaces the remembered match and moves on. The result is that of the closing SearchNext(): true
// means that a further match is shown, not that a cell was changed. With no match remembered
// nothing is written and the call amounts to a search.
bool CDlgSearchReplace::ReplaceOne()
{
    ClearCheckSet();
    AddCheckComboBox(m_column, kTextNotEmpty, true);
    if (!CheckControlSet() || !m_db)
        return false;
    const int column = zrtool::CurrentColumn(m_column);
    const QString replacement = m_replace->text();
    // Only the replacement is checked here; the search value is checked by the SearchNext() at the
    // end.
    if (isNumericColumn(column) && !zrsearch::IsNumericInput(replacement)) {
        zrtool::ToolMessage(ReplaceNoMatchText(), this);
        return false;
    }
    // A protected column keeps its values.
    if (zrtool::RefuseProtectedColumns(*m_db, {column}, this))
        return false;
    // Asked after the checks above, so the user does not confirm a replacement that would then be
    // refused.
    if (m_askBeforeReplace) {
        CDlgSearchReplace_PointOut prompt(this);
        zr::ZrModalDialog::Run(prompt);
        const CDlgSearchReplace_PointOut::Answer answer = prompt.GetAnswer();
        // A No ends the call without moving on: m_lastFound is kept, and "Search Next" goes on
        // from the cell that was left alone.
        if (answer == CDlgSearchReplace_PointOut::DoNotReplace)
            return false;
        if (answer == CDlgSearchReplace_PointOut::ReplaceAndStopAsking)
            m_askBeforeReplace = false;
    }
    const QString value = m_value->text();
    const bool matchCase = m_matchCase->isChecked();
    const bool whole = m_matchWhole->isChecked();
    followInputs(column, value, matchCase, whole, false);
    ZrLine* line = m_db->GetCurLine();
    ZrChannel* ch = line ? line->GetChannel(column) : nullptr;
    // The row is tested against the column of the line that is current now, because the line or
    // its length may have changed since the search.
    if (ch && m_lastFound >= 0 && m_lastFound < ch->GetChannelPointCount()) {
        QString stored = ch->GetData(m_lastFound, false);
        // An empty numeric cell is passed on as "*", so that a search for "*" can replace missing
        // values.
        if (stored.isEmpty() && ch->GetChannelDataStyle() == ZR_STYLE_NUMERIC)
            stored = QStringLiteral("*");
        QString fresh;
        // The cell is written only when ReplacedText() returns true for this text; otherwise it
        // keeps its value and the search still moves on.
        if (zrsearch::ReplacedText(stored, value, replacement, matchCase, whole, fresh)) {
            ch->SetData(m_lastFound, fresh);
            if (m_view && m_view->GetGrid())
                m_view->GetGrid()->RefreshData();
        }
    }
    return SearchNext();
}

// The refusals come before the ZrToolRun is opened, so the early returns leave no run behind. The
// question is asked on each press, whatever m_askBeforeReplace says.
bool CDlgSearchReplace::ReplaceAll()
{
    ClearCheckSet();
    AddCheckComboBox(m_range, kTextNotEmpty, true);
    AddCheckComboBox(m_column, kTextNotEmpty, true);
    if (!CheckControlSet() || !m_db)
        return false;
    const QString caption = Lang("Data Column Find/Replace", "数据列查找/替换");
    if (zr::ZrMessageBox::Show(CDlgSearchReplace_PointOut::PromptText(), caption, QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Question, this)
        != QMessageBox::Yes)
        return false;
    const int column = zrtool::CurrentColumn(m_column);
    const QString value = m_value->text();
    const QString replacement = m_replace->text();
    // In a numeric column both texts have to be numeric input: the value to be found and the
    // replacement that goes into the cells.
    if (isNumericColumn(column)) {
        if (!zrsearch::IsNumericInput(value)) {
            zrtool::ToolMessage(ReplaceNoMatchFoundText(), this);
            return false;
        }
        if (!zrsearch::IsNumericInput(replacement)) {
            zrtool::ToolMessage(Lang("Invalid replacement value!", "替换值无效！"), this);
            return false;
        }
    }
    if (zrtool::RefuseProtectedColumns(*m_db, {column}, this))
        return false;

    m_cancelled = false;
    const std::vector<int> order = zrsearch::SearchLineOrder(*m_db, m_range->currentIndex());
    // From here on the run has to end in Commit() or Cancel(); the two branches after the
    // processor call see to that.
    zrtool::ZrToolRun run(*m_db, zrtool::BusyKeyOf(m_view));
    zrtool::ZrStepper stepper(m_progress);
    zrtool::BeginToolSteps(this, stepper, Lang("Data Column Find/Replace...", "数据列查找/替换..."));
    DatabaseProcessor processor(m_db, &stepper);
    long long count = 0;
    const int result = processor.ReplaceColumnData(order, column, value, replacement, m_matchCase->isChecked(),
                                                   m_matchWhole->isChecked(), &count);
    // The closing step is taken only when the processor returned 1. If Step() then returns false,
    // the run still ends in Cancel(), although the processor had finished.
    const bool completed = result == 1 && stepper.Step(100, 100);
    // Ended ahead of both branches, so the steps are over before the result message or a refresh
    // comes up.
    stepper.End();
    if (!completed) {
        run.Cancel();
        // Set for a failed processor call as well as for a stop during the steps; the two are not
        // told apart.
        m_cancelled = true;
        zrtool::RefreshAfterTool(m_view, m_db);
        // Closes the dialog as well, but without saving the inputs, unlike the successful path.
        done(QDialog::Rejected);
        return false;
    }
    run.Commit();
    // Set only after the commit, so a cancelled run leaves the former count in place.
    m_replacedCount = count;
    zrtool::ToolMessage(Lang("Find and replace %1 items of data!", "共查找并替换 %1 个数据！").arg(count), this);
    zrtool::RefreshAfterTool(m_view, m_db);
    done(QDialog::Accepted);
    saveSettings();
    return true;
}
