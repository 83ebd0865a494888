/*
 * Works out which lines of a database are selected, by hand-set marks, intervals, task number,
 * line type or course, and stores the result on OK. The hand-picking tool, the type dialog and the
 * azimuth dialog gather one flag per database line and pass the whole set to ApplySelection before
 * the view is refreshed; the task number dialog leaves the choice to the database. The
 * hand-picking tool keeps marks and removals in its list model, where a row carries its database
 * index, so they stay out of the database until OK. The azimuth dialog measures a line with
 * LineAzimuth and tests the result against an AzimuthWindow.
 */
#include "database/lines/CDlgLineSelectTools.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSet>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "database/CDlgGridView.h"
#include "database/lines/CDlgLineDialogs.h"
#include "database/lines/ZrLineUi.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrText.h"

using zr::lines::Buddy;
using zr::lines::Refuse;
using zr::lines::Tx;

namespace {

QPushButton* ToolButton(QWidget* parent, const QString& text, const QString& tip, int id)
{
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tip);
    // Push buttons in a dialog are auto-default unless told otherwise; switching that off keeps
    // the Enter key from pressing one of these tools by accident.
    b->setAutoDefault(false);
    CZoralDialogEx::SetControlId(b, id);
    return b;
}
} // namespace

namespace zr::lines {

// Fits a straight line through the points to get the course, and uses the first and last usable
// points to tell which way along it the line runs. Points from (0,0) to (100,100) have slope 1, an
// angle of 45 degrees, and give 90 - 45 = 45; the same points in reverse order give 270 - 45 =
// 225.
std::optional<double> LineAzimuth(const std::vector<double>& xs, const std::vector<double>& ys)
{
    // Arrays of unequal length are read up to the end of the shorter one, so a sample has both
    // coordinates.
    const size_t n = std::min(xs.size(), ys.size());
    // Missing samples are left out: their stand-in value would dominate both
    // the ranges and the fit.
    std::vector<size_t> use;
    use.reserve(n);
    for (size_t i = 0; i < n; ++i)
        if (xs[i] != ZR_NULL_VALUE && ys[i] != ZR_NULL_VALUE && std::isfinite(xs[i]) && std::isfinite(ys[i]))
            use.push_back(i);
    if (use.empty())
        return std::nullopt;
    double minX = xs[use[0]], maxX = minX, minY = ys[use[0]], maxY = minY;
    double sumX = 0.0, sumY = 0.0;
    for (size_t i : use) {
        minX = std::min(minX, xs[i]);
        maxX = std::max(maxX, xs[i]);
        minY = std::min(minY, ys[i]);
        maxY = std::max(maxY, ys[i]);
        sumX += xs[i];
        sumY += ys[i];
    }
    const double rangeX = maxX - minX;
    const double rangeY = maxY - minY;
    // Points that all lie in one spot have no course; this covers a single usable point as well.
    if (rangeX == 0.0 && rangeY == 0.0)
        return std::nullopt;
    const double firstX = xs[use.front()], lastX = xs[use.back()];
    const double firstY = ys[use.front()], lastY = ys[use.back()];
    // Courses very close to an axis skip the fit: with x spanning 1000 units, a y range below 3
    // gives exactly 90 or 270. The second test also catches an x range of zero, where the slope
    // would be infinite.
    if (rangeX * 0.003 > rangeY)
        return lastX > firstX ? 90.0 : 270.0;
    if (rangeY * 0.003 > rangeX)
        return lastY > firstY ? 0.0 : 180.0;
    // Least-squares slope about the means: the same slope as the raw sums
    // give, without losing every digit to map coordinates in the millions.
    const double count = static_cast<double>(use.size());
    const double meanX = sumX / count;
    const double meanY = sumY / count;
    double sxy = 0.0, sxx = 0.0;
    for (size_t i : use) {
        const double dx = xs[i] - meanX;
        sxy += dx * (ys[i] - meanY);
        sxx += dx * dx;
    }
    // Written as a negated comparison so that a NaN sum is refused too; sxx <= 0.0 would let it
    // through.
    if (!(sxx > 0.0))
        return std::nullopt;
    // The arctangent lies between -90 and 90 degrees, so the base chooses the half circle:
    // eastward courses end up between 0 and 180, westward ones between 180 and 360. A course to
    // the south-east with slope -1 gives 90 + 45 = 135.
    const double base = lastX > firstX ? 90.0 : 270.0;
    const double az = base - std::atan(sxy / sxx) * 57.29578;
    if (!std::isfinite(az))
        return std::nullopt;
    return az;
}

bool AzimuthWindow::Contains(double az) const
{
    // A wrapped window is two pieces that meet at north, 0 up to high and low up to 360. With low
    // 350 and high 10 it accepts 355 and 5 but not 20. The ends count as inside.
    if (wrapped)
        return (az >= 0.0 && az <= high) || (az >= low && az <= 360.0);
    return az >= low && az <= high;
}

// Moves an end that falls outside 0..360 by one turn and marks the window as wrapped: 10 +- 20
// runs from -10 to 30 and becomes low 350, high 30, while 350 +- 20 becomes low 330, high 10. At
// most one end is moved. For 180 +- 200 low becomes 340 and high stays at 380, so the first half
// of the wrapped test accepts the full circle.
AzimuthWindow MakeAzimuthWindow(int azimuth, int error)
{
    AzimuthWindow w;
    // Widened before taking the absolute value, because that of the smallest int does not fit in
    // an int. The sums below can exceed int as well, hence the clamp before they are narrowed
    // again.
    const long long a = std::llabs(static_cast<long long>(azimuth));
    const long long e = std::llabs(static_cast<long long>(error));
    long long low = a - e;
    long long high = a + e;
    if (low < 0) {
        low += 360;
        w.wrapped = true;
    } else if (high > 360) {
        high -= 360;
        w.wrapped = true;
    }
    w.low = static_cast<int>(std::clamp<long long>(low, -1000000, 1000000));
    w.high = static_cast<int>(std::clamp<long long>(high, -1000000, 1000000));
    return w;
}

QStringList TaskNumberTexts(const ZrDataBase& db)
{
    QStringList texts;
    QSet<int> seen;
    const int n = db.GetLineCount();
    for (int i = 0; i < n; ++i) {
        const int task = db.GetLineIndex(i).flightNo;
        if (seen.contains(task))
            continue;
        seen.insert(task);
        texts << QString::number(task);
    }
    // Compares lengths alone and is stable, so tasks met in the order 12, 7, 100, 3 come out as 7,
    // 3, 12, 100.
    std::stable_sort(texts.begin(), texts.end(),
                     [](const QString& a, const QString& b) { return a.size() < b.size(); });
    return texts;
}

} // namespace zr::lines

// ============================================================================
// Interval selection

CDlgLineIncreSelect::CDlgLineIncreSelect(int start, int count, QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tx("Interval Selection", "间隔选择"));
    SetHelpPath(zr::lines::LinesHelp("IntervalSelection.htm"));
    m_start = new QLineEdit(QString::number(start), this);
    m_count = new QLineEdit(QString::number(count), this);
    SetControlId(m_start, 1171);
    SetControlId(m_count, 1713);
    auto* form = new QFormLayout;
    form->addRow(Buddy(Tx("Starting Line Number", "起始测线序号"), m_start), m_start);
    form->addRow(Buddy(Tx("Number of Intervals", "间隔数"), m_count), m_count);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zr::lines::MakeButtons(this, [this] { OnOK(); }));
}

// Stores the entries once both boxes have passed the integer check; until then Start() and Count()
// return their default of 1, so callers should read them after the dialog was accepted.
bool CDlgLineIncreSelect::OnOK()
{
    // OK can be pressed again after a refused entry, so the check set is emptied before the two
    // boxes are registered.
    ClearCheckSet();
    AddCheckEditBox(m_start, kInteger, true, Tx("Starting Line Number", "起始测线序号"));
    AddCheckEditBox(m_count, kInteger, true, Tx("Number of Intervals", "间隔数"));
    if (!CheckControlSet())
        return false;
    // Values below the range are raised, not refused: a start below 1 becomes 1, and a negative
    // interval becomes 0, which marks each row from the start on.
    m_startValue = std::max(1, zr::lines::ParseInt(m_start->text()).value_or(1));
    m_countValue = std::max(0, zr::lines::ParseInt(m_count->text()).value_or(0));
    accept();
    return true;
}

// ============================================================================
// Line selection tool

CDlgLineTool::CDlgLineTool(CDlgGridView* owner, QWidget* parent) : CZoralDialogEx(parent), m_owner(owner)
{
    setWindowTitle(Tx("Line Selection Tool", "测线选择工具"));
    SetHelpPath(zr::lines::LinesHelp("LineSelectionTool.htm"));
    m_model = new QStandardItemModel(this);
    m_list = new QListView(this);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new zr::lines::LineMarkDelegate(m_list));
    // Several rows can be highlighted at once. This highlight is separate from the selection mark
    // stored in a row; Select and Deselect carry it over into the mark.
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    SetControlId(m_list, 1290);

    auto* buttons = new QVBoxLayout;
    auto add = [&](const QString& text, const QString& tip, int id, void (CDlgLineTool::*slot)()) {
        QPushButton* b = ToolButton(this, text, tip, id);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
    };
    add(Tx("Select", "选中"), Tx("Mark the highlighted lines as selected", "将高亮的测线标为选中"), 1194,
        &CDlgLineTool::OnSelect);
    add(Tx("Deselect", "不选"), Tx("Mark the highlighted lines as not selected", "将高亮的测线标为不选"), 1257,
        &CDlgLineTool::OnDeselect);
    add(Tx("Interval", "间隔"), Tx("Select every n-th line from a starting line", "从起始测线起每隔n条选中一条"), 1198,
        &CDlgLineTool::OnInterval);
    add(Tx("Select All", "全选"), Tx("Mark every line as selected", "将所有测线标为选中"), 1259,
        &CDlgLineTool::OnSelectAll);
    add(Tx("Deselect All", "全不选"), Tx("Mark every line as not selected", "将所有测线标为不选"), 1262,
        &CDlgLineTool::OnDeselectAll);
    add(Tx("Delete", "删除"),
        Tx("Take the highlighted lines out; they are deleted on OK", "移除高亮的测线，确定后删除"), 1261,
        &CDlgLineTool::OnDelete);
    add(Tx("Delete Selected", "删除选中"),
        Tx("Take the selected lines out; they are deleted on OK", "移除选中的测线，确定后删除"), 1264,
        &CDlgLineTool::OnDeleteSelected);
    buttons->addStretch(1);

    auto* title = new QLabel(Tx("Lines List", "测线列表"), this);
    title->setBuddy(m_list);
    auto* left = new QVBoxLayout;
    left->addWidget(title);
    left->addWidget(m_list, 1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(zr::lines::MakeButtons(this, [this] { OnOK(); }));
    resize(std::max(sizeHint().width(), 380), 420);

    // Without a database the dialog is still built, with an empty list.
    ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr;
    if (!db)
        return;
    // The rows below are read in sorted order, so the sorting is brought up to date first.
    db->ReSortLine();
    const int n = db->GetLineCount();
    const int current = db->GetIndex();
    for (int i = 0; i < n; ++i) {
        const int line = db->GetSortLineIndex(i);
        if (line < 0)
            continue;
        auto* item = new QStandardItem(zr::lines::LineEntryText(*db, line, QStringLiteral(" ")));
        // The mark packs the selected state and the current line into one value. The database
        // index stored next to it ties the row to its line even after rows above it have been
        // removed.
        item->setData(zr::lines::MarkFor(db->GetLineSelect(line), line == current), zr::lines::kMarkRole);
        item->setData(line, zr::lines::kLineRole);
        item->setEditable(false);
        m_model->appendRow(item);
    }
}

int CDlgLineTool::RowCount() const
{
    return m_model->rowCount();
}

// Returns -1 for a row that does not exist, because the model has no item there; OnOK skips such
// values.
int CDlgLineTool::RowLine(int row) const
{
    const QStandardItem* item = m_model->item(row);
    return item ? item->data(zr::lines::kLineRole).toInt() : -1;
}

int CDlgLineTool::RowMark(int row) const
{
    const QStandardItem* item = m_model->item(row);
    return item ? item->data(zr::lines::kMarkRole).toInt() : zr::lines::kMarkNone;
}

// Replaces the highlight as a whole: rows outside the list are ignored, and an empty vector clears
// it.
void CDlgLineTool::SetListSelection(const std::vector<int>& rows)
{
    QItemSelection sel;
    for (int r : rows)
        if (r >= 0 && r < RowCount())
            sel.select(m_model->index(r, 0), m_model->index(r, 0));
    m_list->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
}

std::vector<int> CDlgLineTool::ListSelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : m_list->selectionModel()->selectedIndexes())
        rows.push_back(i.row());
    // Qt returns the selected indexes in no promised order, so they are sorted from top to bottom.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

// Changes marks in the model and nothing in the database. The current-line part of the old mark is
// read out and put back, so changing the selection does not lose the sign of the current line.
void CDlgLineTool::MarkRows(const std::vector<int>& rows, bool selected)
{
    for (int r : rows) {
        QStandardItem* item = m_model->item(r);
        if (!item)
            continue;
        const bool current = zr::lines::MarkIsCurrent(item->data(zr::lines::kMarkRole).toInt());
        item->setData(zr::lines::MarkFor(selected, current), zr::lines::kMarkRole);
    }
}

void CDlgLineTool::OnSelect()
{
    MarkRows(ListSelectedRows(), true);
}

void CDlgLineTool::OnDeselect()
{
    MarkRows(ListSelectedRows(), false);
}

void CDlgLineTool::OnSelectAll()
{
    std::vector<int> rows(static_cast<size_t>(RowCount()));
    for (int r = 0; r < RowCount(); ++r)
        rows[static_cast<size_t>(r)] = r;
    MarkRows(rows, true);
}

void CDlgLineTool::OnDeselectAll()
{
    std::vector<int> rows(static_cast<size_t>(RowCount()));
    for (int r = 0; r < RowCount(); ++r)
        rows[static_cast<size_t>(r)] = r;
    MarkRows(rows, false);
}

void CDlgLineTool::OnInterval()
{
    // m_intervalStart counts from 0 while the dialog counts from 1, hence the + 1. The last
    // applied values are offered again; at first they are 1 and 1, which means every other row.
    CDlgLineIncreSelect dlg(m_intervalStart + 1, m_intervalCount, nullptr);
    if (zr::ZrModalDialog::Run(dlg) == QDialog::Accepted)
        ApplyInterval(dlg.Start(), dlg.Count());
}

// Adds marks to those already set and leaves the rows in between as they are. Start 2 with count 2
// gives a step of 3 and marks rows 1, 4 and 7 counted from 0, which are the 2nd, 5th and 8th
// lines. A start beyond the end of the list marks nothing.
void CDlgLineTool::ApplyInterval(int start, int count)
{
    start = std::max(1, start);
    count = std::max(0, count);
    m_intervalStart = start - 1;
    m_intervalCount = count;
    std::vector<int> rows;
    // Kept in 64 bits so that neither count + 1 nor r + step overflows when the largest int is
    // entered.
    const long long step = static_cast<long long>(count) + 1;
    for (long long r = start - 1; r < RowCount(); r += step)
        rows.push_back(static_cast<int>(r));
    MarkRows(rows, true);
}

// Takes rows out of the list and notes their database indexes in m_deleted; the lines themselves
// stay until OnOK. Going from the bottom up keeps the remaining row numbers valid, since removeRow
// shifts the rows below the removed one.
void CDlgLineTool::RemoveRows(std::vector<int> rows)
{
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (*it < 0 || *it >= RowCount())
            continue;
        // The index is stored in the row's item, so it must be read before the row goes.
        m_deleted.push_back(RowLine(*it));
        m_model->removeRow(*it);
    }
}

void CDlgLineTool::OnDelete()
{
    RemoveRows(ListSelectedRows());
}

// Goes by the marks, where OnDelete goes by the highlight. The rows are collected first because
// removing them during the scan would shift the rows still to be looked at.
void CDlgLineTool::OnDeleteSelected()
{
    std::vector<int> rows;
    for (int r = 0; r < RowCount(); ++r)
        if (zr::lines::MarkIsSelected(RowMark(r)))
            rows.push_back(r);
    RemoveRows(rows);
}

// Applies the marks first and deletes afterwards. Both the flags and m_deleted hold database
// indexes from before any deletion, and after the first deleted line they could point to other
// lines.
bool CDlgLineTool::OnOK()
{
    ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr;
    if (!db) {
        reject();
        return false;
    }
    const int n = db->GetLineCount();
    std::vector<char> flags(static_cast<size_t>(n), 0);
    // Starts from the selection in the database, so lines without a row, such as those taken out
    // for deletion, keep their flag.
    for (int i = 0; i < n; ++i)
        flags[static_cast<size_t>(i)] = db->GetLineSelect(i) ? 1 : 0;
    for (int r = 0; r < RowCount(); ++r) {
        const int line = RowLine(r);
        if (line >= 0 && line < n)
            flags[static_cast<size_t>(line)] = zr::lines::MarkIsSelected(RowMark(r)) ? 1 : 0;
    }
    zr::lines::ApplySelection(*db, flags);

    std::vector<int> doomed;
    for (int line : m_deleted)
        if (line >= 0 && line < n)
            doomed.push_back(line);
    // Duplicates must go: they would spoil the comparison with n, and a repeated index would
    // delete the line that moved into the freed place.
    std::sort(doomed.begin(), doomed.end());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    // The empty test matters for a database without lines, where 0 == 0 would otherwise lead to
    // DeleteAllLine.
    if (!doomed.empty() && int(doomed.size()) == n) {
        db->DeleteAllLine();
    } else {
        // From the highest index down, so the indices still to delete stay valid.
        for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
            db->DeleteLine(*it, 1);
    }
    m_owner->RefreshLineView(db->GetIndex(), true);
    accept();
    return true;
}

// ============================================================================
// Select by task number

CDlgLineSelectFlight::CDlgLineSelectFlight(CDlgGridView* owner, QWidget* parent)
    : CZoralDialogEx(parent), m_owner(owner)
{
    setWindowTitle(Tx("Select Task Number ", "按任务号选择"));
    SetHelpPath(zr::lines::LinesHelp("TaskNumberSelect.htm"));
    m_task = new QComboBox(this);
    SetControlId(m_task, 1199);
    auto* form = new QFormLayout;
    form->addRow(Buddy(Tx("Task Number", "任务号"), m_task), m_task);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zr::lines::MakeButtons(this, [this] { OnOK(); }));
    if (ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr)
        m_task->addItems(zr::lines::TaskNumberTexts(*db));
    // An index of -1 leaves the box without a choice when there are no task numbers; OnOK then
    // leaves the selection alone.
    m_task->setCurrentIndex(m_task->count() > 0 ? 0 : -1);
}

// The box holds the numbers as text, so the choice is parsed back to an int. Without a database or
// a task the dialog still closes as accepted.
bool CDlgLineSelectFlight::OnOK()
{
    ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr;
    if (db && m_task->currentIndex() >= 0) {
        if (const std::optional<int> task = zr::lines::ParseInt(m_task->currentText()))
            db->SelectLineByFlightNo(*task);
    }
    zr::lines::RefreshOwner(m_owner);
    accept();
    return true;
}

// ============================================================================
// Select by line type

CDlgLineSelectType::CDlgLineSelectType(CDlgGridView* owner, QWidget* parent) : CZoralDialogEx(parent), m_owner(owner)
{
    setWindowTitle(Tx("Select Line Type", "按测线类型选择"));
    SetHelpPath(zr::lines::LinesHelp("SelectLineType.htm"));
    m_type = new QComboBox(this);
    zr::lines::FillLineTypes(m_type);
    m_type->setCurrentIndex(0);
    SetControlId(m_type, 1196);
    auto* form = new QFormLayout;
    form->addRow(Buddy(Tx("Line Type", "测线类型"), m_type), m_type);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zr::lines::MakeButtons(this, [this] { OnOK(); }));
}

// Sets a flag for each line, 1 when its type equals the chosen one regardless of case and 0
// otherwise, so an earlier selection is replaced and not extended. Unlike the task number dialog,
// this one stays open when there is no database.
bool CDlgLineSelectType::OnOK()
{
    ZrDataBase* db = m_owner ? m_owner->GetDataBase() : nullptr;
    if (!db || m_type->currentIndex() < 0)
        return false;
    // The comparison uses the data attached to the entry, not the text shown in the box.
    const QString type = m_type->currentData().toString();
    const int n = db->GetLineCount();
    std::vector<char> flags(static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        flags[static_cast<size_t>(i)] = db->GetLineStyle(i).compare(type, Qt::CaseInsensitive) == 0 ? 1 : 0;
    zr::lines::ApplySelection(*db, flags);
    zr::lines::RefreshOwner(m_owner);
    accept();
    return true;
}

// ============================================================================
// Select by azimuth

CDlgSelectlineDirect::CDlgSelectlineDirect(ZrDataBase* db, QWidget* parent, CDlgGridView* owner)
    : CZoralDialogEx(parent), m_owner(owner), m_db(db)
{
    setWindowTitle(Tx("Select Line Azimuth", "按测线方位角选择"));
    SetHelpPath(zr::lines::LinesHelp("SelectLineAzimuth.htm"));
    m_azimuth = new QLineEdit(this);
    m_error = new QLineEdit(this);
    m_mode = new QComboBox(this);
    // The order of the entries must match enum Mode, because OnOK compares the index with kAppend.
    m_mode->addItems({Tx("New", "新选择"), Tx("Append", "追加")});
    m_mode->setCurrentIndex(kAppend);
    m_azimuth->setToolTip(Tx("Degrees clockwise from north", "自北顺时针方向的度数"));
    m_error->setToolTip(Tx("Largest difference from the azimuth, in degrees", "与方位角的最大偏差（度）"));
    SetControlId(m_azimuth, 1719);
    SetControlId(m_error, 1190);
    SetControlId(m_mode, 1716);
    auto* form = new QFormLayout;
    form->addRow(Buddy(Tx("Azimuth", "方位角"), m_azimuth), m_azimuth);
    form->addRow(Buddy(Tx("Angle Error", "角度误差"), m_error), m_error);
    form->addRow(Buddy(Tx("Select Type", "选择方式"), m_mode), m_mode);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zr::lines::MakeButtons(this, [this] { OnOK(); }));
}

bool CDlgSelectlineDirect::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(m_azimuth, kReal, true, Tx("Azimuth", "方位角"));
    AddCheckEditBox(m_error, kReal, true, Tx("Angle Error", "角度误差"));
    if (!CheckControlSet() || !m_db)
        return false;
    // An azimuth of 45.9 with an error of 10.7 is used as 45 +- 10, a window from 35 to 55.
    // Non-finite values are replaced first because clamp passes NaN through, and converting NaN to
    // int is undefined.
    auto degrees = [](const QString& text) {
        double v = 0.0;
        zr::ParseDouble(text, v);
        // Fractions are dropped; values far beyond a turn are held where int
        // arithmetic stays exact.
        if (!std::isfinite(v))
            v = 0.0;
        return static_cast<int>(std::clamp(std::trunc(v), -1.0e6, 1.0e6));
    };
    const zr::lines::AzimuthWindow window =
        zr::lines::MakeAzimuthWindow(degrees(m_azimuth->text()), degrees(m_error->text()));
    const bool append = m_mode->currentIndex() == kAppend;
    const int n = m_db->GetLineCount();
    std::vector<char> flags(static_cast<size_t>(n), 0);
    bool columnsChecked = false;
    const int xi = m_db->GetXIndex();
    const int yi = m_db->GetYIndex();
    for (int i = 0; i < n; ++i) {
        const bool was = m_db->GetLineSelect(i);
        flags[static_cast<size_t>(i)] = was ? 1 : 0;
        // In append mode a line that is already selected keeps its flag and is not measured.
        if (append && was)
            continue;
        // The columns are checked at the first line that has to be measured, so an empty database,
        // or an append with each line already selected, goes through without them. A refusal
        // returns before ApplySelection and leaves the selection unchanged.
        if (!columnsChecked) {
            columnsChecked = true;
            const int columns = m_db->GetChannelCount();
            if (xi < 0 || xi >= columns) {
                Refuse(this, Tx("Column X is not specified, please specify!", "未指定X列，请指定！"));
                return false;
            }
            if (yi < 0 || yi >= columns) {
                Refuse(this, Tx("Column Y is not specified, please specify!", "未指定Y列，请指定！"));
                return false;
            }
        }
        // From here on the line has to earn its flag: in New mode an earlier selection is dropped
        // when the line lacks an X or Y channel, has no azimuth, or has one outside the window.
        flags[static_cast<size_t>(i)] = 0;
        ZrLine* line = m_db->GetLine(i);
        ZrChannel* cx = line ? line->GetChannel(xi) : nullptr;
        ZrChannel* cy = line ? line->GetChannel(yi) : nullptr;
        if (!cx || !cy)
            continue;
        const std::optional<double> az = zr::lines::LineAzimuth(cx->GetChannelValues(), cy->GetChannelValues());
        if (az && window.Contains(*az))
            flags[static_cast<size_t>(i)] = 1;
    }
    zr::lines::ApplySelection(*m_db, flags);
    zr::lines::RefreshOwner(m_owner);
    accept();
    return true;
}
