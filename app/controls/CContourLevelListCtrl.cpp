/*
 * Lets the user edit a table whose values live solely as cell texts; the column kinds decide how
 * each text is painted and what a click does to it. Mouse events go to the base class first and
 * then to the click handlers, which hit-test the position and write the new text back. One line
 * edit is shared by all editable cells, and the edited row and column tell where its text belongs.
 * A right click stores a context cell, which ContextCommands and RunCommand then work from, so it
 * must be set before they are used.
 */
#include "CContourLevelListCtrl.h"

#include <algorithm>

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "libs/linedb/ProcessTools.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

namespace {

// Draws colour and check-box cells; text cells as usual, never highlighted
// as selected (the list keeps full-row selection for the dialogs, but a
// highlighted row would hide the colours).
class ContourCellDelegate : public QStyledItemDelegate {
public:
    explicit ContourCellDelegate(CContourLevelListCtrl* list)
        : QStyledItemDelegate(list)
        , m_list(list)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        // Affects the text cells painted at the end; the colour and check-box branches do not draw
        // through the style at all.
        opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
        const int kind = m_list->ColumnKind(index.column());
        const QRect cell = option.rect;
        if (kind == kContourCellColor) {
            painter->fillRect(cell, CContourLevelListCtrl::ColorFromText(index.data().toString()));
            return;
        }
        if (kind == kContourCellCheck) {
            // The pen and brush change below, so the painter's state is restored for the cells
            // that follow.
            painter->save();
            painter->fillRect(cell, Qt::white);
            const QRect box = CContourLevelListCtrl::CheckBoxRect(cell);
            painter->fillRect(box, option.palette.color(QPalette::Base));
            painter->setPen(QPen(CContourLevelListCtrl::CheckFrameColor(), 1));
            painter->setBrush(Qt::NoBrush);
            // A one-pixel outline covers one pixel more than the rectangle's width and height, so
            // both are reduced to keep the frame inside the box.
            painter->drawRect(box.adjusted(0, 0, -1, -1));
            if (index.data().toString().trimmed().toInt() == 1) {
                painter->setPen(QPen(CContourLevelListCtrl::CheckMarkColor(), 1, Qt::SolidLine, Qt::SquareCap));
                for (const QLine& stroke : CContourLevelListCtrl::CheckMarkStrokes(box))
                    painter->drawLine(stroke);
            }
            painter->restore();
            return;
        }
        QStyledItemDelegate::paint(painter, opt, index);
    }

private:
    CContourLevelListCtrl* m_list;
};

} // namespace

CContourLevelListCtrl::CContourLevelListCtrl(QWidget* parent)
    : CZrListCtrl(parent)
{
    // The view does not take ownership of a delegate; the list is its QObject parent and deletes
    // it.
    setItemDelegate(new ContourCellDelegate(this));
    // Without clickable sections the header would not emit sectionClicked.
    header()->setSectionsClickable(true);
    connect(header(), &QHeaderView::sectionClicked, this, &CContourLevelListCtrl::OnHeaderClick);
}

CContourLevelListCtrl::~CContourLevelListCtrl() = default;

int CContourLevelListCtrl::InsertEditColumn(int column, ContourCellKind kind, const QString& heading,
                                            Qt::Alignment format, int width, int /*subItem*/)
{
    // Kinds are stored by order of calls, not by the column argument, and ColumnKind later looks
    // them up by column index.
    m_kinds.push_back(static_cast<int>(kind));
    return InsertColumn(column, heading, format, width);
}

int CContourLevelListCtrl::ColumnKind(int column) const
{
    if (column < 0 || column >= static_cast<int>(m_kinds.size()))
        return -1;
    return m_kinds[static_cast<size_t>(column)];
}

QColor CContourLevelListCtrl::ColorFromText(const QString& text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    // The lowest byte is red: "255" gives pure red and "16711680" (0xFF0000) pure blue. A negative
    // number wraps before the mask, so "-1" gives white.
    const quint32 ref = ok ? static_cast<quint32>(v) & 0xFFFFFFu : 0u;
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

QString CContourLevelListCtrl::TextFromColor(const QColor& color)
{
    // Inverse of ColorFromText; alpha is dropped. Red 255, green 128, blue 0 gives 255 + 32768 =
    // "33023".
    const int ref = color.red() | (color.green() << 8) | (color.blue() << 16);
    return QString::number(ref);
}

QRect CContourLevelListCtrl::CheckBoxRect(const QRect& cell)
{
    // Edges as the list draws them: right and bottom exclusive.
    const int left = cell.left();
    const int right = cell.left() + cell.width();
    const int top = cell.top();
    const int bottom = cell.top() + cell.height() - 1;
    // The box is centred across the cell and its size follows the cell height. A 60 by 20 cell at
    // the origin gives c = 30 and d = 9, so the box covers x 21 to 38 and y 0 to 18.
    const double c = (left + right) * 0.5;
    const int d = (bottom - top) / 2;
    const int boxLeft = static_cast<int>(c - d);
    const int boxRight = static_cast<int>(c + d);
    return QRect(QPoint(boxLeft, top), QPoint(boxRight - 1, bottom - 1));
}

std::vector<QLine> CContourLevelListCtrl::CheckMarkStrokes(const QRect& box)
{
    std::vector<QLine> strokes;
    // The offsets are fixed and do not scale with the box. For a box at the origin the long arm
    // starts at x 9, y 3 and ends at x 6, y 6; the short arm then runs from x 5, y 7 to x 3, y 5.
    int x = box.left() + 9;
    int y = box.top() + 3;
    // Three pixels each: down the long arm leftwards, then up the short one.
    for (int i = 0; i < 4; ++i, --x, ++y)
        strokes.emplace_back(x, y, x, y + 2);
    for (int i = 0; i < 3; ++i, --x, --y)
        strokes.emplace_back(x, y, x, y + 2);
    return strokes;
}

// Opens the shared editor over a cell, creating it on first use. Any earlier edit must already be
// committed or cancelled, because its target cell and text are overwritten here.
void CContourLevelListCtrl::StartEdit(int row, int column)
{
    m_editRow = row;
    m_editColumn = column;
    if (m_editor == nullptr) {
        // A child of the viewport, so that the rectangle from visualRect can be used as its
        // geometry unchanged.
        m_editor = new QLineEdit(viewport());
        m_editor->setAlignment(Qt::AlignCenter);
        m_editor->setFont(font());
        m_editor->setGeometry(0, 0, 100, 20);
        m_editor->installEventFilter(this);
    }
    m_editor->setText(GetItemText(row, column));
    m_editor->setGeometry(visualRect(model()->index(row, column)));
    m_editor->show();
    m_editor->setFocus(Qt::MouseFocusReason);
    m_editor->selectAll();
}

void CContourLevelListCtrl::CommitEditor()
{
    // A row or column of -1 means that no edit is open. This keeps the old text of a hidden editor
    // from being written.
    if (m_editor == nullptr || m_editRow < 0 || m_editColumn < 0)
        return;
    // Rows may have gone since the edit began; the edit is then forgotten instead of writing
    // outside the list.
    if (m_editRow >= GetItemCount() || m_editColumn >= GetColumnCount()) {
        m_editRow = m_editColumn = -1;
        return;
    }
    // The edited cell stays remembered after a write, so Enter can commit several times during one
    // edit. Closing the editor is left to the caller.
    const QString typed = m_editor->text();
    if (typed.compare(GetItemText(m_editRow, m_editColumn), Qt::CaseInsensitive) != 0
        && ProcessTools::IsAllNumber(typed) == 1)
        SetItemText(m_editRow, m_editColumn, typed);
}

void CContourLevelListCtrl::CancelEditor()
{
    m_editRow = m_editColumn = -1;
    if (m_editor != nullptr)
        m_editor->hide();
}

void CContourLevelListCtrl::OnLeftClick(const QPoint& viewportPos)
{
    // Runs before the hit test, so a click on empty space also finishes the edit. Hiding the
    // editor keeps its text, which CommitEditor still reads; the cell is forgotten only
    // afterwards.
    if (m_editor != nullptr) {
        m_editor->hide();
        CommitEditor();
        m_editRow = m_editColumn = -1;
    }
    int row = -1, column = -1;
    SubItemHitTest(viewportPos, row, column);
    if (row < 0 || column < 0)
        return;
    switch (ColumnKind(column)) {
    case kContourCellEdit:
        StartEdit(row, column);
        break;
    case kContourCellCheck:
        // Empty or non-numeric text counts as 0 and becomes "1"; any other number becomes "0".
        SetItemText(row, column, GetItemText(row, column).trimmed().toInt() == 0 ? QStringLiteral("1")
                                                                                  : QStringLiteral("0"));
        break;
    default:
        break;
    }
}

void CContourLevelListCtrl::OnDoubleClick(const QPoint& viewportPos)
{
    int row = -1, column = -1;
    SubItemHitTest(viewportPos, row, column);
    if (row < 0 || column < 0 || ColumnKind(column) != kContourCellColor)
        return;
    QColor chosen;
    // A cancelled picker or an invalid colour leaves the cells as they were.
    if (!zr::ZrColorPicker::GetColor(ColorFromText(GetItemText(row, column)), chosen, this) || !chosen.isValid())
        return;
    const QString text = TextFromColor(chosen);
    if (m_colorMode == 0) {
        for (int r = 0; r < GetItemCount(); ++r)
            SetItemText(r, column, text);
    } else {
        SetItemText(row, column, text);
    }
}

void CContourLevelListCtrl::OnHeaderClick(int column)
{
    if (ColumnKind(column) != kContourCellCheck)
        return;
    const int rows = GetItemCount();
    int checked = 0;
    for (int r = 0; r < rows; ++r)
        if (GetItemText(r, column).trimmed().toInt() == 1)
            ++checked;
    // A partly checked column is completed first: with 3 of 5 rows checked, one click checks all 5
    // and the next clears them. In an empty list the loop below has nothing to write.
    const QString text = checked == rows ? QStringLiteral("0") : QStringLiteral("1");
    for (int r = 0; r < rows; ++r)
        SetItemText(r, column, text);
}

QString CContourLevelListCtrl::CommandText(int command)
{
    const bool en = zr::IsEnglish();
    switch (command) {
    case kInsertRow:
        return en ? QStringLiteral("Insert Row") : QStringLiteral("插入行");
    case kDeleteRow:
        return en ? QStringLiteral("Delete Row") : QStringLiteral("删除行");
    case kClearList:
        return en ? QStringLiteral("Clear the List") : QStringLiteral("清空列表");
    case kApplyToAll:
        return en ? QStringLiteral("Apply to all") : QStringLiteral("应用到全部");
    default:
        return QString();
    }
}

std::vector<int> CContourLevelListCtrl::ContextCommands() const
{
    std::vector<int> commands = {kInsertRow, kDeleteRow, kClearList};
    // Column 0 holds the row numbers, and -1 means the click hit no row; neither can be applied to
    // all.
    if (m_contextColumn > 0)
        commands.push_back(kApplyToAll);
    return commands;
}

void CContourLevelListCtrl::OnRightClick(const QPoint& viewportPos)
{
    // Typed text is dropped, because a menu command may move or remove the row being edited.
    CancelEditor();
    m_contextColumn = -1;
    int row = -1, column = -1;
    SubItemHitTest(viewportPos, row, column);
    if (row >= 0) {
        m_contextRow = row;
        m_contextColumn = column;
    } else {
        // Below the last row the context row is one past the end. With 4 rows it is 4, so Insert
        // Row appends, while Delete Row and Apply to all fail their range checks.
        m_contextRow = GetItemCount();
    }
    // Returns only after the context cell is stored, so RunCommand can still be called directly
    // without a menu.
    if (zr::ZrUiScript::IsUnattended())
        return;
    QMenu menu(this);
    for (int command : ContextCommands()) {
        if (command == kApplyToAll)
            menu.addSeparator();
        QAction* action = menu.addAction(CommandText(command));
        action->setData(command);
    }
    QAction* chosen = menu.exec(viewport()->mapToGlobal(viewportPos));
    if (chosen != nullptr)
        RunCommand(chosen->data().toInt());
}

// Rewrites column 0 with the row numbers, counted from 1.
void CContourLevelListCtrl::Renumber()
{
    for (int r = 0; r < GetItemCount(); ++r)
        SetItemText(r, 0, QString::number(r + 1));
}

void CContourLevelListCtrl::RunCommand(int command)
{
    const int rows = GetItemCount();
    switch (command) {
    case kInsertRow: {
        // The clamp covers a context row that was never set (-1) or that lies past the end after
        // rows were removed.
        const int at = InsertItem(std::clamp(m_contextRow, 0, rows), QString());
        // The new row copies the row above from column 2 on; column 1 is not copied. With context
        // row 2, the new row 2 takes its values from row 1 and is then numbered 3. At the top
        // there is no row above to copy.
        if (at > 0) {
            for (int c = 2; c < GetColumnCount(); ++c)
                SetItemText(at, c, GetItemText(at - 1, c));
        }
        Renumber();
        break;
    }
    case kDeleteRow:
        if (m_contextRow >= 0 && m_contextRow < rows)
            DeleteItem(m_contextRow);
        break;
    case kClearList:
        DeleteAllItems();
        break;
    case kApplyToAll:
        if (m_contextRow >= 0 && m_contextRow < rows && m_contextColumn > 0 && m_contextColumn < GetColumnCount()) {
            // The text is read before the loop, which also writes to the context row itself.
            const QString text = GetItemText(m_contextRow, m_contextColumn);
            for (int r = 0; r < rows; ++r)
                SetItemText(r, m_contextColumn, text);
        }
        break;
    default:
        break;
    }
}

void CContourLevelListCtrl::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    // Cell by cell, without the style's selection and focus painting: a
    // highlighted row would hide the colours the user is choosing.
    QStyleOptionViewItem opt(option);
    opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
    const QHeaderView* head = header();
    for (int c = 0; c < head->count(); ++c) {
        if (head->isSectionHidden(c))
            continue;
        const QModelIndex cell = model()->index(index.row(), c, index.parent());
        QStyleOptionViewItem cellOpt(opt);
        cellOpt.rect = QRect(columnViewportPosition(c), option.rect.y(), columnWidth(c), option.rect.height());
        // The base colour goes down first, since the delegate paints text cells without a
        // background of their own.
        painter->fillRect(cellOpt.rect, palette().color(QPalette::Base));
        itemDelegateForIndex(cell)->paint(painter, cellOpt, cell);
    }
}

void CContourLevelListCtrl::mousePressEvent(QMouseEvent* event)
{
    CZrListCtrl::mousePressEvent(event);
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton)
        OnLeftClick(pos);
    else if (event->button() == Qt::RightButton)
        OnRightClick(pos);
}

void CContourLevelListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    CZrListCtrl::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton)
        OnDoubleClick(event->position().toPoint());
}

bool CContourLevelListCtrl::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the key, so Enter and Escape do not travel on to the hosting dialog,
    // where they could press its default button or close it.
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // The editor stays open over its cell, so further typing still
            // belongs to that cell.
            CommitEditor();
            return true;
        }
        if (key == Qt::Key_Escape) {
            CancelEditor();
            return true;
        }
    }
    return CZrListCtrl::eventFilter(watched, event);
}

void CContourLevelListCtrl::contextMenuEvent(QContextMenuEvent* event)
{
    // Taken here, so that no parent shows a menu of its own as well.
    event->accept();
}
