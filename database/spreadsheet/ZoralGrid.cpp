/*
 * Shows the channels of one database line as a table and handles copying, cutting, pasting,
 * clearing and typing over blocks of cells. These bulk operations take their target from
 * FirstRange, turn rows into sample points with the model's PointOf, and read or write the
 * ZrChannel objects directly; the ones that write then call RefreshData so cells and headers
 * repaint. Keys typed over a range collect in m_pending, and that run lasts until EndTyping, which
 * the mouse, menu and clipboard handlers call before they act. A custom header draws the column
 * marks and protect buttons, and an event filter takes over the table's corner button. Menu
 * commands are not carried out here: CreateMenu decides what is enabled and CommandRequested
 * passes the choice on.
 */
#include "database/spreadsheet/ZoralGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

#include "database/spreadsheet/ZrGridCommands.h"
#include "database/spreadsheet/ZrGridModel.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace {

// Largest block the clipboard takes in one copy (cells).
constexpr qint64 kMaxGridCopyCells = 20'000'000;

// Triangle in the top-left corner of a cell.
void drawGridCornerMark(QPainter& p, const QRect& r, const QColor& colour)
{
    // Both legs of the triangle have this length: 10 pixels for a cell 20 high, and at least 4
    // however low the cell is.
    const int h = std::max(4, r.height() / 2);
    QPainterPath path;
    path.moveTo(r.left(), r.top());
    path.lineTo(r.left(), r.top() + h);
    path.lineTo(r.left() + h, r.top());
    path.closeSubpath();
    p.fillPath(path, colour);
}

} // namespace

// The column header: protect buttons and the marks of master, off-sampled
// and coordinate columns over the usual sections.
class ZrGridHeader : public QHeaderView {
public:
    explicit ZrGridHeader(ZoralGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {}

    // The protect button of a section, in header coordinates.
    QRect ButtonRect(int logical) const
    {
        // A section at x = 100 that is 80 wide puts the 9-pixel button at x = 167, which leaves 4
        // pixels to the section's right edge. Painting and hit testing both use this rectangle, so
        // the two stay in step.
        const int x = sectionViewportPosition(logical);
        const int w = sectionSize(logical);
        const int s = 9;
        return QRect(x + w - s - 4, (height() - s) / 2, s, s);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override
    {
        // The base class may leave its own pen, brush or font on the painter, so its drawing is
        // bracketed by save and restore before the marks go on top.
        painter->save();
        QHeaderView::paintSection(painter, rect, logical);
        painter->restore();
        const ZrGridModel* model = m_grid->GridModel();
        ZrDataBase* db = m_grid->GetDataBase();
        ZrLine* line = model->Line();
        // Sections past the channel columns have no channel behind them and keep the plain header
        // look.
        if (!db || !line || logical < 0 || logical >= model->ChannelColumns())
            return;
        ZrChannel* ch = line->GetChannel(logical);
        if (!ch)
            return;
        painter->save();
        const QColor highlight = palette().color(QPalette::Highlight);
        const QColor offSampled(255, 0, 51);
        // A negative index means the line has no master column; the sampling test below then
        // compares with the line itself.
        const int m = line->GetLineMasterSample();
        ZrChannel* master = m >= 0 ? line->GetChannel(m) : nullptr;
        if (logical == m) {
            drawGridCornerMark(*painter, rect, highlight);
        } else if (master) {
            // With a master, a column counts as off-sampled when its increment, first fiducial or
            // real point count differs from the master's. Without one, the reference is increment
            // 1 and the line's own first fiducial, and the point count is not compared.
            if (ch->GetChannelIncrement() != master->GetChannelIncrement()
                || ch->GetChannelFidStart() != master->GetChannelFidStart()
                || ch->GetChannelRealPointCnt() != master->GetChannelRealPointCnt())
                drawGridCornerMark(*painter, rect, offSampled);
        } else if (ch->GetChannelIncrement() != 1 || ch->GetChannelFidStart() != line->GetLineFidStart()) {
            drawGridCornerMark(*painter, rect, offSampled);
        }
        const int k = model->ChannelColumns();
        const int xi = db->GetXIndex();
        const int yi = db->GetYIndex();
        const int zi = db->GetZIndex();
        // A coordinate index of -1 passes the upper-bound tests, so one of x and y is enough: xi =
        // 2 with yi = -1 marks column 2 alone. The z mark depends on this test too and does not
        // appear when neither x nor y is set.
        if ((xi >= 0 || yi >= 0) && xi < k && yi < k) {
            QString mark;
            if (logical == xi)
                mark = QStringLiteral("x");
            else if (logical == yi)
                mark = QStringLiteral("y");
            else if (logical == zi && zi < k)
                mark = QStringLiteral("z");
            if (!mark.isEmpty()) {
                const int rh = m_grid->verticalHeader()->defaultSectionSize();
                // The box stops one row height short of the right edge, which keeps the letter
                // clear of the protect button.
                QRect box(rect.left(), rect.top(), rect.width() - rh, rect.height());
                painter->setPen(highlight);
                QFont f = painter->font();
                f.setBold(true);
                painter->setFont(f);
                painter->drawText(box, Qt::AlignRight | Qt::AlignBottom, mark);
            }
        }
        if (!ch->GetChannelName().isEmpty()) {
            // A filled red padlock: protected; an open white one: unprotected.
            const QRect b = ButtonRect(logical).translated(0, rect.top());
            painter->setPen(QColor(60, 60, 60));
            painter->setBrush(Qt::white);
            if (ch->GetChannelProtect()) {
                painter->setBrush(QColor(150, 30, 30));
                painter->setPen(QColor(150, 30, 30));
                painter->drawRect(b.adjusted(0, 3, 0, 0));
                painter->setBrush(Qt::NoBrush);
                // QPainter measures arc angles in sixteenths of a degree, so 180 * 16 draws the
                // upper half of the ellipse as the shackle.
                painter->drawArc(QRect(b.left() + 1, b.top(), b.width() - 2, 6), 0, 180 * 16);
            } else {
                painter->drawRect(b.adjusted(0, 3, 0, 0));
                painter->setBrush(Qt::NoBrush);
                // The same half ellipse, moved 2 pixels right and 2 up from the closed position,
                // makes the shackle look open.
                painter->drawArc(QRect(b.left() + 3, b.top() - 2, b.width() - 2, 6), 0, 180 * 16);
            }
        }
        painter->restore();
    }

    // The protect button is tested before the base class sees the press, so toggling protection
    // neither selects nor sorts the column. The hit area is 2 pixels larger on each side than the
    // drawn button, 13 by 13 instead of 9 by 9.
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton) {
            const int logical = logicalIndexAt(event->position().toPoint());
            if (logical >= 0 && logical < m_grid->GridModel()->ChannelColumns()
                && ButtonRect(logical).adjusted(-2, -2, 2, 2).contains(event->position().toPoint())) {
                m_grid->ToggleProtection(logical);
                event->accept();
                return;
            }
            // Selecting another column must not carry over text typed for the previous one, so the
            // run ends before the selection changes.
            m_grid->EndTyping();
            if (logical >= 0)
                m_grid->SetCurrentColumn(logical);
        }
        QHeaderView::mousePressEvent(event);
    }

private:
    ZoralGrid* m_grid;
};

ZoralGrid::ZoralGrid(QWidget* parent) : QTableView(parent), m_model(new ZrGridModel(this)), m_header(new ZrGridHeader(this))
{
    setHorizontalHeader(m_header);
    m_header->setSectionsClickable(true);
    m_header->setHighlightSections(true);
    m_header->setSectionResizeMode(QHeaderView::Interactive);
    m_header->setDefaultSectionSize(zr::grid::kDefaultColumnWidth);
    setModel(m_model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // AnyKeyPressed opens the in-place editor for a single cell. Keys typed over a longer range
    // are caught earlier, in keyPressEvent, and do not reach this trigger.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    // With this off, Tab moves the focus to the next widget instead of the next cell.
    setTabKeyNavigation(false);
    QHeaderView* rows = verticalHeader();
    // Fixed row heights: the view then never measures a million rows.
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->setDefaultAlignment(Qt::AlignCenter);
    rows->setTextElideMode(Qt::ElideRight);
    // The narrowest column is four row heights wide, for example 88 pixels with rows of 22, which
    // leaves room for the button and the coordinate letter.
    m_header->setMinimumSectionSize(4 * rows->defaultSectionSize());
    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    rows->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        EndTyping();
        const int c = m_header->logicalIndexAt(pos);
        // A click right of the last section has no logical index and gets the menu in which the
        // commands that need a column are disabled.
        if (c < 0) {
            showMenu(MenuKind::HeaderRight, -1, m_header->mapToGlobal(pos));
            return;
        }
        // The clicked column becomes both the selection and m_currentColumn before the menu opens,
        // so a command chosen there finds it already set.
        selectColumn(c);
        m_currentColumn = c;
        showMenu(MenuKind::ColumnHeader, c, m_header->mapToGlobal(pos));
    });
    connect(rows, &QWidget::customContextMenuRequested, this, [this, rows](const QPoint& pos) {
        EndTyping();
        const int r = rows->logicalIndexAt(pos);
        if (r < 0)
            return;
        // Unlike the column header, a right click here leaves the selection alone and only records
        // the row.
        m_clickedRow = r;
        showMenu(MenuKind::RowHeader, r, rows->mapToGlobal(pos));
    });
    connect(m_model, &ZrGridModel::WriteRefused, this, [this](const QString& text) { showMessage(text); });
    // QTableView has no accessor for its corner button, so it is looked up as a direct child. Code
    // that uses m_corner has to allow for null, in case the lookup finds nothing.
    m_corner = findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
    if (m_corner) {
        m_corner->installEventFilter(this);
        m_corner->setToolTip(zr::grid::Text("The line shown. Click to open the lines list.", "当前测线。单击打开测线列表。"));
    }
}

ZoralGrid::~ZoralGrid() = default;

// Without a database this returns false, so it does not tell whether there is anything to edit;
// callers check the line or channel separately.
bool ZoralGrid::IsReadOnly() const
{
    return m_db && m_db->IsReadOnly();
}

QString ZoralGrid::ReadOnlyMessage()
{
    return zr::grid::Text("This database is read-only: its values cannot be changed.", "此数据库为只读，不能修改数据。");
}

void ZoralGrid::showMessage(const QString& text) const
{
    zr::ZrMessageBox::Warning(text, zr::grid::Text("Tip!", "提示！"), const_cast<ZoralGrid*>(this));
}

// The width only grows: a shorter line shown later keeps the width reached before, so the header
// does not jump when lines are switched. The 10-pixel margin is added on output and not stored, so
// repeated calls do not accumulate it.
void ZoralGrid::AdjustRowHeaderWidth()
{
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    if (line) {
        const QFontMetrics fm(verticalHeader()->font());
        const QString name = line->GetLineFullName();
        // The sum is taken in 64 bits so that a large first fiducial cannot overflow. A start of
        // 1000 with 500 points measures "1500".
        const QString number = QString::number(qint64(line->GetLineFidStart()) + line->GetPointCount());
        const int longest = int(std::max(name.size(), number.size()));
        const int w = std::max({fm.horizontalAdvance(name), fm.horizontalAdvance(number),
                                fm.horizontalAdvance(QLatin1Char('A')) * longest});
        m_rowHeaderWidth = std::max(m_rowHeaderWidth, w);
    }
    verticalHeader()->setFixedWidth(m_rowHeaderWidth + 10);
}

// Only the first range of a multiple selection is returned, so copy, paste, clear and typing
// ignore the others. With nothing selected the current cell serves as a one-cell range; with no
// current cell the result is invalid, which callers must test.
QItemSelectionRange ZoralGrid::FirstRange() const
{
    const QItemSelection sel = selectionModel() ? selectionModel()->selection() : QItemSelection();
    if (!sel.isEmpty())
        return sel.first();
    const QModelIndex cur = currentIndex();
    if (cur.isValid())
        return QItemSelectionRange(cur, cur);
    return QItemSelectionRange();
}

// The range is compared with the model's rowCount, not with DataRows, and it may be several
// columns wide. A table of one row never counts as a whole column, because there a header click
// and a cell click select the same range.
bool ZoralGrid::IsWholeColumn(const QItemSelectionRange& range) const
{
    return range.isValid() && range.top() == 0 && range.bottom() >= m_model->rowCount() - 1
           && m_model->rowCount() > 1;
}

// Clips the selection to rows that hold data: with 100 data rows, a selection of rows 90 to 100
// gives 90 to 99. When it returns false, first and last are left as the caller set them.
bool ZoralGrid::GetSelectedRowSpan(int& first, int& last) const
{
    const QItemSelectionRange range = FirstRange();
    const int rows = m_model->DataRows();
    if (!range.isValid() || range.top() >= rows)
        return false;
    first = range.top();
    last = std::min(range.bottom(), rows - 1);
    return first <= last;
}

// Edits here go straight to the channels instead of through the model's editing path, so the
// repaint has to be requested. The headers and the corner are included because they also show
// protection, sampling and line state.
void ZoralGrid::RefreshData()
{
    m_model->RefreshCells();
    viewport()->update();
    m_header->viewport()->update();
    verticalHeader()->viewport()->update();
    if (m_corner)
        m_corner->update();
}

// Rounds down, so a row cut off at the bottom is not counted: a viewport 310 high with rows of 22
// gives 14. The result is at least 1. TypeText uses it to decide whether to ask before a fill.
int ZoralGrid::VisibleRowCount() const
{
    const int h = std::max(1, verticalHeader()->defaultSectionSize());
    return std::max(1, viewport()->height() / h);
}

// Copy, clear and paste all take their columns from here, so hidden columns are neither copied nor
// changed. Bounds outside the channel columns are clipped, and the list may come back empty.
std::vector<int> ZoralGrid::shownChannelColumns(int left, int right) const
{
    std::vector<int> cols;
    right = std::min(right, m_model->ChannelColumns() - 1);
    for (int c = std::max(0, left); c <= right; ++c) {
        if (!isColumnHidden(c))
            cols.push_back(c);
    }
    return cols;
}

bool ZoralGrid::Copy()
{
    const QItemSelectionRange range = FirstRange();
    if (!range.isValid() || !m_model->Line())
        return false;
    const int rows = m_model->DataRows();
    const std::vector<int> cols = shownChannelColumns(range.left(), range.right());
    if (cols.empty() || range.top() >= rows)
        return false;
    const int last = std::min(range.bottom(), rows - 1);
    // Both factors are widened first, because a long line times many columns can exceed the range
    // of int.
    const qint64 cells = qint64(last - range.top() + 1) * qint64(cols.size());
    if (cells > kMaxGridCopyCells) {
        showMessage(zr::grid::Text("The selection is too large to copy (more than 20 million values).",
                        "选择的数据太多（超过两千万个数值），无法复制。"));
        return false;
    }
    std::vector<ZrChannel*> channels;
    for (int c : cols)
        channels.push_back(m_model->ChannelAt(c));
    QString text;
    for (int r = range.top(); r <= last; ++r) {
        // A negative point means the row has no sample. Its cells stay empty, but the tabs are
        // still written so that later columns keep their place.
        const int p = m_model->PointOf(r);
        for (size_t j = 0; j < channels.size(); ++j) {
            if (j)
                text += QLatin1Char('\t');
            if (channels[j] && p >= 0) {
                text += channels[j]->GetChannelDataStyle() == ZR_STYLE_NUMERIC ? channels[j]->GetExportData(p, -1)
                                                                                : channels[j]->GetData(p, false);
            }
        }
        // The last row gets a line end too: two rows of two columns become "a\tb\r\nc\td\r\n".
        text += QStringLiteral("\r\n");
    }
    QGuiApplication::clipboard()->setText(text);
    return true;
}

// Writes `value` to a numeric column or `text` to any other, over the inclusive row span.
// Protection and read-only state are not tested here; callers must do that first.
void ZoralGrid::fillColumn(int column, int firstRow, int lastRow, const QString& text, double value, bool numeric)
{
    ZrChannel* ch = m_model->ChannelAt(column);
    if (!ch)
        return;
    // Every point of a numeric column at once (a whole column typed over,
    // pasted into or cleared): one write instead of a million.
    const int count = ch->GetChannelPointCount();
    // The single write is valid only if the span covers every point. For 1000 points, rows 0 to
    // 999 qualify when they map to points 0 and 999 at increment 1; any other case takes the loop,
    // which skips rows without a point.
    if (numeric && count > 0 && m_model->GetContext().map.increment == 1 && m_model->PointOf(firstRow) == 0
        && m_model->PointOf(lastRow) >= count - 1) {
        const std::vector<double> values(static_cast<size_t>(count), value);
        ch->SetChannelData(values.data(), count);
        return;
    }
    for (int r = firstRow; r <= lastRow; ++r) {
        const int p = m_model->PointOf(r);
        if (p < 0)
            continue;
        if (numeric)
            ch->SetValue(p, value);
        else
            ch->SetData(p, text);
    }
}

// Numeric cells become ZR_NULL_VALUE and text cells become empty. Protected columns inside the
// selection are passed over without a message while the others are cleared. `confirm` asks first;
// Cut and the Delete key pass false.
bool ZoralGrid::ClearCells(bool confirm)
{
    const QItemSelectionRange range = FirstRange();
    if (!range.isValid() || !m_model->Line() || range.top() >= m_model->DataRows())
        return false;
    if (IsReadOnly()) {
        showMessage(ReadOnlyMessage());
        return false;
    }
    const std::vector<int> cols = shownChannelColumns(range.left(), range.right());
    if (cols.empty())
        return false;
    if (confirm && !zr::ZrMessageBox::AskYesNo(zr::grid::Text("Clear the selected values?", "清除选定的数据吗？"),
                                               zr::grid::Text("Tip!", "提示！"), this))
        return false;
    const int last = std::min(range.bottom(), m_model->DataRows() - 1);
    for (int c : cols) {
        ZrChannel* ch = m_model->ChannelAt(c);
        if (!ch || ch->GetChannelProtect())
            continue;
        fillColumn(c, range.top(), last, QString(), ZR_NULL_VALUE, ch->GetChannelDataStyle() == ZR_STYLE_NUMERIC);
    }
    RefreshData();
    return true;
}

bool ZoralGrid::Cut()
{
    // Tested before Copy, so a refused cut leaves the clipboard as it was.
    if (IsReadOnly()) {
        showMessage(ReadOnlyMessage());
        return false;
    }
    // If copying fails, for instance because the block is too large, nothing is cleared and no
    // value is lost.
    if (!Copy())
        return false;
    return ClearCells(false);
}

// Works in two passes: the first parses and checks every target column, the second writes. Any
// refusal returns during the first pass, so a failed paste leaves the data untouched.
bool ZoralGrid::Paste()
{
    ZrLine* line = m_model->Line();
    if (!line)
        return false;
    if (IsReadOnly()) {
        showMessage(ReadOnlyMessage());
        return false;
    }
    // While an in-place editor is open the paste belongs to its text, not to the grid.
    if (state() == QAbstractItemView::EditingState)
        return false;
    const QString clip = QGuiApplication::clipboard()->text();
    if (clip.isEmpty())
        return false;
    const QItemSelectionRange range = FirstRange();
    QModelIndex cur = currentIndex();
    int row = cur.isValid() ? std::max(0, cur.row()) : 0;
    int col = cur.isValid() ? std::max(0, cur.column()) : 0;
    // The paste starts at the top-left cell of the selected range; the size of the selection does
    // not limit it. A whole-column selection starts at row 0.
    const bool wholeColumn = IsWholeColumn(range);
    if (wholeColumn) {
        row = 0;
        col = range.left();
    } else if (range.isValid()) {
        row = range.top();
        col = range.left();
    }
    const int rows = m_model->DataRows();
    if (col >= m_model->ChannelColumns() || row >= rows)
        return false;
    const std::vector<int> cols = shownChannelColumns(col, m_model->ChannelColumns() - 1);
    if (cols.empty())
        return false;
    // The limits are the rows and shown columns left from the start cell: pasting at row 95 of 100
    // allows 5 rows. Indexing cols by table column further down relies on no parsed row being
    // wider than cols.
    const std::vector<QStringList> table = zr::grid::ParseClipboardTable(clip, rows - row, int(cols.size()));
    if (table.empty())
        return false;
    // One value after a column-header click fills the whole column.
    const bool fillAll = wholeColumn && table.size() == 1 && table.front().size() == 1;
    size_t width = 0;
    for (const QStringList& r : table)
        width = std::max(width, size_t(r.size()));
    // Check everything first: a bad value or a protected column changes nothing.
    std::vector<std::vector<double>> values(width);
    // Pasted column j goes to the j-th shown column from the start, stepping over hidden ones.
    for (size_t j = 0; j < width; ++j) {
        ZrChannel* ch = m_model->ChannelAt(cols[j]);
        if (!ch)
            return false;
        if (ch->GetChannelProtect()) {
            showMessage(zr::grid::Text("Column %1 is protected. Nothing was pasted.", "列 %1 受保护，未粘贴任何数据。")
                            .arg(ch->GetChannelName()));
            return false;
        }
        // Text columns take the strings as they are, so there is nothing to parse and values[j]
        // stays empty.
        if (ch->GetChannelDataStyle() != ZR_STYLE_NUMERIC)
            continue;
        values[j].resize(table.size(), ZR_NULL_VALUE);
        for (size_t i = 0; i < table.size(); ++i) {
            if (j >= size_t(table[i].size()))
                continue;
            double v = 0;
            if (!zr::grid::ParseCellValue(table[i][int(j)], ch->GetChannelFormat(), v)) {
                // The row number counts from 1 within the pasted text, not within the grid. The
                // pasted string and the column name go into one arg call, so a "%3" inside the
                // pasted text is not taken for a placeholder.
                showMessage(zr::grid::Text("Line %1 of the pasted text, \"%2\", is not a value of column %3. Nothing was pasted.",
                                "粘贴文本第 %1 行的“%2”不是列 %3 的有效数值，未粘贴任何数据。")
                                .arg(i + 1)
                                .arg(table[i][int(j)].trimmed(), ch->GetChannelName()));
                return false;
            }
            values[j][i] = v;
        }
    }
    // The first pass returned on a missing channel, so the pointers need no second test here.
    for (size_t j = 0; j < width; ++j) {
        ZrChannel* ch = m_model->ChannelAt(cols[j]);
        const bool numeric = ch->GetChannelDataStyle() == ZR_STYLE_NUMERIC;
        if (fillAll) {
            fillColumn(cols[j], 0, rows - 1, table[0][0], numeric ? values[0][0] : 0, numeric);
            continue;
        }
        for (size_t i = 0; i < table.size(); ++i) {
            if (j >= size_t(table[i].size()))
                continue;   // a short row leaves the cells right of it as they are
            const int p = m_model->PointOf(row + int(i));
            if (p < 0)
                continue;
            if (numeric)
                ch->SetValue(p, values[j][i]);
            else
                ch->SetData(p, table[i][int(j)]);
        }
    }
    RefreshData();
    return true;
}

// Drops the pending text, its range and the confirmation together. The next key then starts a new
// value and a whole-column fill asks again.
void ZoralGrid::EndTyping()
{
    m_pending.clear();
    m_typingRange = QItemSelectionRange();
    m_typingConfirmed = false;
}

// Returns true when the key is used up, even if nothing was written, and false when QTableView
// should handle it, for example to open the editor. Each accepted key rewrites the whole range
// with the text so far: typing 1, 2, 5 writes 1, then 12, then 125.
bool ZoralGrid::TypeText(const QString& piece)
{
    ZrLine* line = m_model->Line();
    if (!line || piece.isEmpty())
        return false;
    const QItemSelectionRange range = FirstRange();
    if (!range.isValid())
        return false;
    const bool whole = IsWholeColumn(range);
    if (range.left() != range.right())
        return true;   // typing over several columns does nothing
    if (!whole && range.top() == range.bottom())
        return false;  // one cell: the in-place editor takes the key
    const int column = range.left();
    ZrChannel* ch = m_model->ChannelAt(column);
    if (!ch || ch->GetChannelProtect())
        return true;
    if (IsReadOnly()) {
        showMessage(ReadOnlyMessage());
        return true;
    }
    // A different selection since the last key starts a new value instead of appending to the old
    // one.
    if (!(m_typingRange == range)) {
        EndTyping();
        m_typingRange = range;
    }
    const bool numeric = ch->GetChannelDataStyle() == ZR_STYLE_NUMERIC;
    QString next = m_pending;
    // Backspace discards the whole pending text, not just its last character.
    if (piece == QLatin1String("\b"))
        next.clear();
    else
        next += piece;
    // Only m_pending survives between keys and it is not updated yet, so a dropped character
    // leaves the earlier text ready for the next key. Other channel formats skip this test and
    // rely on ParseCellValue alone.
    if (numeric && ch->GetChannelFormat() == 0 && !ProcessTools::CanBecomeNumber(next))
        return true;   // a character that cannot lead to a number is dropped
    const int rows = m_model->DataRows();
    const int first = whole ? 0 : range.top();
    const int last = std::min(whole ? rows - 1 : range.bottom(), rows - 1);
    if (first > last)
        return true;
    // Asked once per typing run, and only if the fill reaches beyond what fits on screen: with 14
    // visible rows, a column of 1000 values asks and one of 14 does not.
    if (whole && !m_typingConfirmed && last - first + 1 > VisibleRowCount()) {
        const QString question =
            zr::grid::Text("Typing here writes \"%1\" into all %2 values of column %3. Continue?",
                "此操作将把“%1”写入列 %3 的全部 %2 个数值。是否继续？")
                .arg(next)
                .arg(last - first + 1)
                .arg(ch->GetChannelName());
        // The question takes the focus; that must not end this typing.
        m_asking = true;
        const bool yes = zr::ZrMessageBox::AskYesNo(question, zr::grid::Text("Tip!", "提示！"), this);
        m_asking = false;
        if (!yes) {
            EndTyping();
            return true;
        }
        // Set again after the dialog, so that the next key finds the same range and the
        // confirmation still holds.
        m_typingRange = range;
        m_typingConfirmed = true;
    }
    // Stored before parsing, so an unfinished entry is kept: "-" writes nothing, and a following 5
    // then writes -5.
    m_pending = next;
    double value = ZR_NULL_VALUE;
    if (numeric && !zr::grid::ParseCellValue(m_pending, ch->GetChannelFormat(), value))
        return true;   // not a whole value yet ("-", "1e"): wait for more
    fillColumn(column, first, last, m_pending, value, numeric);
    RefreshData();
    return true;
}

bool ZoralGrid::event(QEvent* event)
{
    // The clipboard keys belong to the grid while it has the focus, even when
    // the main window binds the same keys to its own actions.
    if (event->type() == QEvent::ShortcutOverride && state() != QAbstractItemView::EditingState) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Cut) || key->matches(QKeySequence::Paste)
            || (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier)) {
            // Accepting the override makes Qt deliver the key as an ordinary key press, which
            // brings it to keyPressEvent instead of triggering the shortcut.
            event->accept();
            return true;
        }
    }
    return QTableView::event(event);
}

// Clipboard keys and Delete end the typing run and act on the selection; Backspace and printable
// characters are offered to TypeText first. While an in-place editor is open, everything goes to
// the base class.
void ZoralGrid::keyPressEvent(QKeyEvent* event)
{
    if (state() != QAbstractItemView::EditingState) {
        if (event->matches(QKeySequence::Copy)) {
            EndTyping();
            Copy();
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::Cut)) {
            EndTyping();
            Cut();
            event->accept();
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            EndTyping();
            Paste();
            event->accept();
            return;
        }
        // Shift and the keypad flag are left out of the mask, so a key pressed with either still
        // counts as plain.
        const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
        if (event->key() == Qt::Key_Delete && mods == Qt::NoModifier) {
            EndTyping();
            ClearCells(false);
            event->accept();
            return;
        }
        // Handled ahead of the printable test, because its control character would fail that test
        // and end the run instead of resetting the pending text.
        if (event->key() == Qt::Key_Backspace && mods == Qt::NoModifier) {
            if (TypeText(QStringLiteral("\b"))) {
                event->accept();
                return;
            }
        }
        // Keys without printable text, such as the arrows, and combinations with Ctrl, Alt or Meta
        // end the run before the base class acts on them.
        const QString text = event->text();
        if (mods == Qt::NoModifier && !text.isEmpty() && text.at(0).isPrint()) {
            if (TypeText(text)) {
                event->accept();
                return;
            }
        } else {
            EndTyping();
        }
    }
    QTableView::keyPressEvent(event);
}

void ZoralGrid::mousePressEvent(QMouseEvent* event)
{
    EndTyping();
    const QModelIndex index = indexAt(event->position().toPoint());
    // Only a click on a channel column moves m_currentColumn; elsewhere it keeps the last channel
    // column used.
    if (index.isValid() && index.column() < m_model->ChannelColumns())
        m_currentColumn = index.column();
    QTableView::mousePressEvent(event);
}

void ZoralGrid::focusOutEvent(QFocusEvent* event)
{
    if (!m_asking)
        EndTyping();
    QTableView::focusOutEvent(event);
}

void ZoralGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Covers moves that do not come from a mouse press, such as the arrow keys.
    if (current.isValid() && current.column() < m_model->ChannelColumns())
        m_currentColumn = current.column();
}

void ZoralGrid::contextMenuEvent(QContextMenuEvent* event)
{
    EndTyping();
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid())
        return;
    // A right click inside the selection keeps it, so the menu acts on the whole block; a click
    // outside moves to the clicked cell first.
    if (!selectionModel()->isSelected(index))
        setCurrentIndex(index);
    showMenu(MenuKind::Cell, index.column(), event->globalPos());
}

bool ZoralGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Qt also calls edit for triggers that are not enabled, such as a mere change of current cell.
    // Filtering them keeps the read-only message to real attempts to edit a data cell.
    const bool wanted = trigger == QAbstractItemView::AllEditTriggers || (editTriggers() & trigger);
    if (wanted && IsReadOnly() && index.isValid() && index.row() < m_model->DataRows()
        && index.column() < m_model->ChannelColumns()) {
        showMessage(ReadOnlyMessage());
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

void ZoralGrid::ToggleProtection(int column)
{
    ZrChannel* ch = m_model->ChannelAt(column);
    if (!ch || !m_db)
        return;
    if (IsReadOnly()) {
        showMessage(ReadOnlyMessage());
        return;
    }
    m_db->SetChannelProtect(column, ch->GetChannelProtect() ? 0 : 1);
    emit ProtectionToggled(column);
    RefreshData();
}

bool ZoralGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_corner)
        return QTableView::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint:
        // Returning true suppresses the button's own painting. The drawing has to happen here,
        // inside the paint event, because QPainter may only open a widget during one.
        paintCorner(m_corner);
        return true;
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        EndTyping();
        if (me->button() == Qt::LeftButton)
            OnSelectAllClick();
        else if (me->button() == Qt::RightButton)
            showMenu(MenuKind::Corner, -1, me->globalPosition().toPoint());
        // The press is swallowed, so the table's built-in select-all does not run.
        return true;
    }
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return true;   // the corner opens the lines list; it never selects all
    default:
        return QTableView::eventFilter(watched, event);
    }
}

void ZoralGrid::paintCorner(QAbstractButton* corner)
{
    QPainter p(corner);
    const QRect r = corner->rect();
    // The plain fill is all that shows without a database. An open database adds the blue field
    // and frame, a current line adds its name, and a selected line adds the corner mark.
    p.fillRect(r, palette().color(QPalette::Button));
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    if (!m_db)
        return;
    p.fillRect(r.adjusted(1, 1, -1, -1), QColor(118, 162, 220));
    p.setPen(QColor(213, 213, 0));
    p.drawRect(r.adjusted(3, 3, -4, -4));
    if (!line)
        return;
    p.setPen(Qt::black);
    p.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, line->GetLineFullName());
    if (line->GetLineSelect())
        drawGridCornerMark(p, r, QColor(1, 1, 1));
}

// Items are added first and disabled afterwards in several steps. The steps after `add` only turn
// items off, so none of them can bring back an item that an earlier one refused. The menu is a
// child of the grid, and showMenu arranges for it to be deleted.
QMenu* ZoralGrid::CreateMenu(MenuKind kind, int section)
{
    using namespace zr::gridcmd;
    auto* menu = new QMenu(this);
    auto add = [&](int id) {
        QAction* a = menu->addAction(CommandText(id));
        a->setData(id);
        // A command reported by IsLaterTool stays off without asking m_updater; with no updater
        // set, the others start enabled.
        bool on = !IsLaterTool(id);
        if (on && m_updater)
            on = m_updater(id);
        a->setEnabled(on);
        connect(a, &QAction::triggered, this, [this, id] { emit CommandRequested(id); });
        return a;
    };
    auto disable = [&](std::initializer_list<int> ids) {
        for (QAction* a : menu->actions()) {
            if (std::find(ids.begin(), ids.end(), a->data().toInt()) != ids.end())
                a->setEnabled(false);
        }
    };
    const int k = m_model->ChannelColumns();
    ZrLine* line = m_model->Line();
    switch (kind) {
    case MenuKind::Corner:
        add(kLinesList);
        break;
    case MenuKind::ColumnHeader:
    case MenuKind::HeaderRight: {
        for (int id : {kEditColumn, kNewColumn, kInsertColumn, kAddArrayUnit, kDeleteArrayUnit})
            add(id);
        menu->addSeparator();
        for (int id : {kDeleteColumn, kDeleteArray, kDeleteAllColumns, kDeleteSelectedColumns})
            add(id);
        menu->addSeparator();
        for (int id : {kProtectColumn, kUnprotectColumn, kProtectAll, kUnprotectAll})
            add(id);
        menu->addSeparator();
        for (int id : {kHideColumn, kHideAllColumns, kDisplayColumn, kDisplayAllColumns})
            add(id);
        menu->addSeparator();
        for (int id : {kSetMainColumn, kCancelMainColumn, kSetX, kSetY})
            add(id);
        menu->addSeparator();
        for (int id : {kDrawProfile, kRemoveProfile, kCopyColumn, kReferenceCopyColumn, kCreateMask})
            add(id);
        menu->addSeparator();
        for (int id : {kSummaryStatistics, kDatabaseInformation, kStatCurrentLines, kStatAllLines, kStatSelectedLines})
            add(id);
        // Commands that need a particular column. Those not listed, such as kNewColumn and
        // kDisplayColumn, stay available when the click hits no section.
        const std::initializer_list<int> columnOnly = {
            kDeleteColumn, kProtectColumn, kUnprotectColumn, kSummaryStatistics, kDatabaseInformation,
            kStatCurrentLines, kStatAllLines, kStatSelectedLines, kInsertColumn, kHideColumn, kDrawProfile,
            kCopyColumn, kReferenceCopyColumn, kEditColumn, kSetMainColumn, kCancelMainColumn, kSetX, kSetY,
            kRemoveProfile};
        if (kind == MenuKind::HeaderRight) {
            disable(columnOnly);
            break;
        }
        if (section < 0 || section >= k) {
            disable(columnOnly);
            disable({kProtectAll, kUnprotectAll, kHideAllColumns, kDeleteAllColumns});
            break;
        }
        ZrChannel* ch = m_model->ChannelAt(section);
        if (line && ch) {
            if (ch->GetChannelProtect())
                disable({kDeleteColumn, kDeleteAllColumns, kEditColumn, kSetX, kSetY, kProtectColumn});
            else
                disable({kUnprotectColumn});
            // At most one of the two is offered: on the master column itself only cancelling makes
            // sense, on any other only setting.
            if (line->GetLineMasterSample() == section)
                disable({kSetMainColumn});
            else
                disable({kCancelMainColumn});
        }
        if (m_db && m_db->IsExistProtectLine())
            disable({kDeleteAllColumns});
        break;
    }
    case MenuKind::RowHeader: {
        for (int id : {kAddPoint, kInsertPoint, kDeletePoint})
            add(id);
        menu->addSeparator();
        add(kCopyRow);
        add(kPasteRow);
        if (k == 0 || !line) {
            disable({kAddPoint, kInsertPoint, kDeletePoint, kCopyRow, kPasteRow});
        } else if (section >= m_model->DataRows()) {
            // This row lies past the data, so nothing can be inserted before it, while adding a
            // point stays possible. Deleting and copying stay on only if the selection still
            // covers some data rows.
            disable({kInsertPoint});
            int first = 0, last = 0;
            if (!GetSelectedRowSpan(first, last))
                disable({kDeletePoint, kCopyRow});
        }
        break;
    }
    case MenuKind::Cell:
        for (int id : {kCut, kCopy, kPaste, kDelete})
            add(id);
        menu->addSeparator();
        add(kStatistics);
        break;
    }
    // Runs last, so it overrides every choice above. It works from a list of permitted ids: a new
    // command is disabled on a read-only database until it is added here.
    if (IsReadOnly()) {
        // Nothing that changes the database is offered; copying and the
        // statistics, which only read it, still are.
        for (QAction* a : menu->actions()) {
            const int id = a->data().toInt();
            const bool reads = id == kStatCurrentLines || id == kStatSelectedLines || id == kStatAllLines
                               || id == kStatistics || id == kDatabaseInformation;
            if (id != kLinesList && id != kCopy && id != kCopyRow && id != kDisplayColumn && !reads)
                a->setEnabled(false);
        }
    }
    return menu;
}

void ZoralGrid::showMenu(MenuKind kind, int section, const QPoint& globalPos)
{
    QMenu* menu = CreateMenu(kind, section);
    // popup returns at once, so the menu must outlive this call; the attribute has it deleted when
    // it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Unattended, the menu is built but not shown, since nobody is there to close it, and it is
    // deleted here because no close event will do so.
    if (zr::ZrUiScript::IsUnattended()) {
        delete menu;
        return;
    }
    menu->popup(globalPos);
}
