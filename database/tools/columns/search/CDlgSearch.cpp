/*
 * Builds a form for a search text, a column and two match options, and steps through the matches
 * one press at a time. Both step buttons end in find(), which resumes from the database's current
 * line and from m_lastFound, the row of the last match in that line, so the two have to be kept in
 * step. m_forwardDone and m_backwardDone record that a direction ran out of lines; a press the
 * other way clears the flag. The inputs are read back at the end of build() and written on OK and
 * when a search runs out.
 */
#include "database/tools/columns/search/CDlgSearch.h"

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

#include <cstdint>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/spreadsheet/ZoralGrid.h"
#include "database/tools/columns/search/ZrColumnSearch.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"

using zr::Lang;

namespace {

// loadSettings() and saveSettings() have to use the same family and tool names, or the saved
// inputs are not found again.
const QString kSearchFamily = QStringLiteral("ColumnTools");
const QString kSearchTool = QStringLiteral("Search");

QString SearchNoMatchFoundText()
{
    return Lang("No match was found!", "未找到匹配项！");
}

QString SearchNoMatchText()
{
    return Lang("No Match!", "无匹配！");
}

} // namespace

// A null view leaves m_db null; loadSettings(), saveSettings() and find() each test for that.
CDlgSearch::CDlgSearch(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_view(view), m_db(view ? view->GetDataBase() : nullptr)
{
    build();
}

// The combos are filled before loadSettings() runs at the end, because a saved index needs its
// entry to be there.
void CDlgSearch::build()
{
    setWindowTitle(Lang("Search for Column Data", "列数据查找"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\SearchOfColumnData.htm"));
    auto* grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString& text, QWidget* field, int id, const QString& tip) {
        zrtool::AddFormRow(grid, row++, text, field, id, tip);
    };
    m_value = new QLineEdit(this);
    m_column = new QComboBox(this);
    m_column->setMinimumContentsLength(18);
    m_scheme = new QComboBox(this);
    m_features = new QComboBox(this);
    addRow(Lang("Search Value", "查找值"), m_value, 1295,
           Lang("The text to find; \"*\" finds missing values", "要查找的文本；“*”查找空值"));
    addRow(Lang("Specify Column", "指定数据列"), m_column, 1455, Lang("The column searched", "要查找的数据列"));
    addRow(Lang("Matching Scheme", "匹配方式"), m_scheme, 1450,
           Lang("Local Match: the cell contains the value; Exact Match: the cell is the value",
                "局部匹配：单元格包含查找值；完全匹配：单元格等于查找值"));
    addRow(Lang("Matching Features", "匹配特征"), m_features, 1453,
           Lang("Whether an exact match ignores letter case", "完全匹配时是否区分大小写"));
    // The order of the entries matters in both combos: find() passes the bare indices to
    // ForSearchDialog() and the same indices are saved, so an entry inserted in front would shift
    // the meaning of both.
    m_scheme->addItem(Lang("Local Match", "局部匹配"));
    m_scheme->addItem(Lang("Exact Match", "完全匹配"));
    m_features->addItem(Lang("Ignore Case", "忽略大小写"));
    m_features->addItem(Lang("Exact Match ", "完全匹配 "));
    m_scheme->setCurrentIndex(0);
    m_features->setCurrentIndex(0);

    m_previous = new QPushButton(style()->standardIcon(QStyle::SP_ArrowBack), Lang("<Previous", "<上一个"), this);
    m_previous->setToolTip(Lang("Find the previous match", "查找上一个匹配项"));
    SetControlId(m_previous, 1106);
    m_next = new QPushButton(style()->standardIcon(QStyle::SP_ArrowForward), Lang("Next>", "下一个>"), this);
    m_next->setToolTip(Lang("Find the next match", "查找下一个匹配项"));
    SetControlId(m_next, 1457);
    // Enter pressed in a field runs "Next>"; OK and Help give up autoDefault below so that they do
    // not take over that role.
    m_next->setDefault(true);
    m_next->setAutoDefault(true);
    connect(m_previous, &QPushButton::clicked, this, [this] { FindPrevious(); });
    connect(m_next, &QPushButton::clicked, this, [this] { FindNext(); });

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Remember the inputs and close", "保存输入并关闭"),
                                            QDialogButtonBox::Ok | QDialogButtonBox::Help);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setAutoDefault(false);
    ok->setDefault(false);
    buttons->button(QDialogButtonBox::Help)->setAutoDefault(false);

    auto* steps = new QHBoxLayout;
    steps->addStretch(1);
    steps->addWidget(m_previous);
    steps->addWidget(m_next);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addLayout(steps);
    box->addWidget(buttons);

    if (zrtool::FillColumnCombo(m_column, m_db) > 0)
        m_column->setCurrentIndex(0);
    loadSettings();
}

void CDlgSearch::loadSettings()
{
    // Without a current line nothing is restored, and the choices made in build() stand.
    if (!m_db || !m_db->GetCurLine())
        return;
    const zrtool::ZrToolSettings settings(m_db, kSearchFamily, kSearchTool);
    using A = zrtool::ZrToolSettings::Apply;
    settings.RestoreText(m_value, QStringLiteral("Value"), A::Always);
    settings.RestoreIndex(m_column, QStringLiteral("Channel"), A::Always);
    settings.RestoreIndex(m_scheme, QStringLiteral("Match"), A::Always);
    settings.RestoreIndex(m_features, QStringLiteral("Case"), A::Always);
}

void CDlgSearch::saveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings settings(m_db, kSearchFamily, kSearchTool);
    settings.Write(QStringLiteral("Value"), m_value->text());
    settings.WriteIndex(QStringLiteral("Channel"), m_column->currentIndex());
    settings.WriteIndex(QStringLiteral("Match"), m_scheme->currentIndex());
    settings.WriteIndex(QStringLiteral("Case"), m_features->currentIndex());
    settings.Save();
}

// Routed through OnOK() so that accepting the dialog also writes the inputs.
void CDlgSearch::accept()
{
    OnOK();
}

void CDlgSearch::OnOK()
{
    saveSettings();
    // done() and not accept(), which would call OnOK() again without end.
    done(QDialog::Accepted);
}

bool CDlgSearch::FindNext()
{
    return find(true);
}

bool CDlgSearch::FindPrevious()
{
    return find(false);
}

// Walks from the current line towards the last line (forward) or the first (backward) without
// wrapping round, and returns true at the first matching cell. A false result comes with a
// message.
bool CDlgSearch::find(bool forward)
{
    // The previous match is no longer marked.
    if (m_view && m_view->GetGrid())
        m_view->GetGrid()->selectionModel()->clearSelection();
    const int column = zrtool::CurrentColumn(m_column);
    if (column < 0 || !m_db) {
        zrtool::ToolMessage(Lang("Please specify a column!", "请指定数据列！"), this);
        return false;
    }
    const QString notFound = forward ? SearchNoMatchFoundText() : SearchNoMatchText();
    // A direction that has run out answers with the message alone, without walking the lines
    // again, until the other direction is pressed.
    if (forward) {
        m_backwardDone = false;
        if (m_forwardDone) {
            zrtool::ToolMessage(notFound, this);
            return false;
        }
    } else {
        m_forwardDone = false;
        if (m_backwardDone) {
            zrtool::ToolMessage(notFound, this);
            return false;
        }
    }
    ZrLine* current = m_db->GetCurLine();
    const ZrChannel* shownChannel = current ? current->GetChannel(column) : nullptr;
    const QString typed = m_value->text().trimmed();
    // An empty value ends the search for a numeric column, or when the current line lacks the
    // column; otherwise it goes on. No done flag is set here, so the next press tries again.
    if (typed.isEmpty() && (!shownChannel || shownChannel->GetChannelDataStyle() == ZR_STYLE_NUMERIC)) {
        zrtool::ToolMessage(notFound, this);
        return false;
    }
    const QString value = zrsearch::SearchDialogValue(typed, shownChannel);
    const zrsearch::ZrCellMatcher matcher =
        zrsearch::ZrCellMatcher::ForSearchDialog(value, m_scheme->currentIndex(), m_features->currentIndex());
    // m_lastFound is a row of the column searched before, so it means nothing in the new one.
    if (column != m_lastColumn) {
        m_lastColumn = column;
        m_lastFound = -1;
    }

    const int lineCount = m_db->GetLineCount();
    const int start = m_db->GetIndex();
    // A negative start index skips the loop and falls through to the no-match message.
    for (int l = start; start >= 0 && l >= 0 && l < lineCount; l += forward ? 1 : -1) {
        ZrLine* line = m_db->GetLine(l);
        ZrChannel* ch = line ? line->GetChannel(column) : nullptr;
        const int master = line ? line->GetLineMasterSample() : -1;
        // A line with a master column is searched only when that is the chosen column; with master
        // < 0 the column is searched row by row.
        if (!ch || (master >= 0 && master != column)) {
            // The remembered row belongs to the line being left; if kept, it would make the next
            // line start in the middle.
            m_lastFound = -1;
            continue;
        }
        const zrsearch::ZrColumnCells cells(ch, zrsearch::ZrCellTextKind::Fixed);
        const std::int64_t count = cells.Count();
        std::int64_t first = 0, stop = 0, step = forward ? 1 : -1;
        // Resumes one row beyond the last match, or enters at the near end. After a match at row
        // 4, forward starts at 5 and backward at 3; with no match yet in 10 rows they start at 0
        // and 9.
        if (master < 0) {
            if (forward) {
                first = m_lastFound >= 0 ? std::int64_t(m_lastFound) + 1 : 0;
                stop = count;
            } else {
                first = m_lastFound >= 0 ? std::int64_t(m_lastFound) - 1 : count - 1;
                stop = -1;
            }
        } else {
            // The master column's samples: from its relative start by its increment.
            const std::int64_t relative = line->GetChannelRelativeStart(column);
            // An increment of zero or less counts as 1, because it divides below and a zero step
            // would keep the row loop standing still.
            const std::int64_t increment = ch->GetChannelIncrement() > 0 ? ch->GetChannelIncrement() : 1;
            if (forward) {
                first = m_lastFound >= 0 ? m_lastFound + increment : relative;
                stop = count;
                step = increment;
            } else {
                // The last sample inside the column (also when the column
                // starts before its line).
                const std::int64_t last = count > relative ? relative + (count - 1 - relative) / increment * increment
                                                           : relative - increment;
                // With relative 2, increment 3 and count 10, last is 2 + 7 / 3 * 3 = 8, so rows 8,
                // 5 and 2 are tested. With no sample inside the column last falls at or below stop
                // and the loop does not run.
                first = m_lastFound >= 0 ? m_lastFound - increment : last;
                stop = relative - 1;
                step = -increment;
            }
        }
        for (std::int64_t f = first; forward ? f < stop : f > stop; f += step) {
            // A relative start below zero gives rows before the column: with -4 and increment 3, a
            // forward walk passes over -4 and -1 and tests 2 first, while a backward walk ends at
            // the first negative row. Going backward, rows at or past count are passed over, which
            // occur when m_lastFound lies beyond the column's end.
            if (f < 0 || f >= count) {
                if (forward)
                    continue;
                if (f >= count)
                    continue;
                break;
            }
            if (!matcher.Matches(cells, int(f)))
                continue;
            // The next press takes the row from here and the line from GetIndex(), so without a
            // view the line is made current directly.
            m_lastFound = int(f);
            if (m_view)
                zrsearch::ShowFoundCell(m_view, l, int(f), column);
            else
                m_db->SetIndex(l);
            return true;
        }
        m_lastFound = -1;
    }
    // Once the loop has left its last line m_lastFound is -1, so a press the other way enters the
    // current line at its end and does not resume from the last match.
    zrtool::ToolMessage(SearchNoMatchText(), this);
    if (forward)
        m_forwardDone = true;
    else
        m_backwardDone = true;
    saveSettings();
    return false;
}
