/*
 * Shows the lines of the owner view's database in sorted order in a small tool window and runs the
 * line commands offered by its two menus. FillList copies indices, names and marks into the model,
 * and a row change travels back the other way: it sets the database's current line and has the
 * owner show it. m_filling cuts that path while the list changes its own rows or highlight. Menu
 * entries carry a command id, which RunCommand turns into a dialog or a direct database change.
 * The list registers with its owner on construction and unregisters on closing, so Open can hand
 * back the one already registered.
 */
#include "database/lines/CDlgLineList.h"

#include <QAbstractListModel>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/CDlgGridView.h"
#include "database/lines/CDlgLineDialogs.h"
#include "database/lines/CDlgLineSelectTools.h"
#include "database/lines/CDlgLineStatus.h"
#include "database/lines/ZrLineUi.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using zr::lines::Tx;

namespace zr::lines {

// The rows of the lines list: one line index, name and mark per row. The
// database is read once per refresh, never per paint.
class LineListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A flat list has rows only under the invalid root index; an item reports no children.
        return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        const int r = index.row();
        if (!index.isValid() || r < 0 || r >= rowCount())
            return {};
        switch (role) {
        case Qt::DisplayRole:
        case Qt::ToolTipRole:
            return m_names[r];
        case kMarkRole:
            return m_marks[r];
        case kLineRole:
            return m_lines[r];
        default:
            return {};
        }
    }

    // Takes the new rows; keeps the view's scroll position when the number of
    // rows is unchanged.
    void SetRows(std::vector<int> lines, std::vector<QString> names, std::vector<int> marks)
    {
        // An equal row count is announced as changed data instead of a reset, because a reset
        // makes the view drop its current index and selection as well. The branch compares only
        // counts, so one line deleted and another added also lands here, and all rows are
        // repainted.
        if (lines.size() == m_lines.size()) {
            m_lines = std::move(lines);
            m_names = std::move(names);
            m_marks = std::move(marks);
            if (!m_lines.empty())
                emit dataChanged(index(0), index(rowCount() - 1));
            return;
        }
        beginResetModel();
        m_lines = std::move(lines);
        m_names = std::move(names);
        m_marks = std::move(marks);
        endResetModel();
    }

    void SetMark(int row, int mark)
    {
        if (row < 0 || row >= rowCount())
            return;
        // Only the mark role is announced, since the name and the line of the row stay as they
        // were.
        m_marks[row] = mark;
        emit dataChanged(index(row), index(row), {kMarkRole});
    }

    // A row outside the list gives -1, which OnRowChanged treats as no line. This covers the -1 it
    // receives when the view loses its current row.
    int Line(int row) const { return row >= 0 && row < rowCount() ? m_lines[row] : -1; }
    QString Name(int row) const { return row >= 0 && row < rowCount() ? m_names[row] : QString(); }
    int Mark(int row) const { return row >= 0 && row < rowCount() ? m_marks[row] : kMarkNone; }
    // Rows follow the sorted order and line indices do not, so the row has to be searched for. The
    // -1 for a line that is not listed may go straight into SetMark, which ignores it.
    int RowOf(int line) const
    {
        for (int r = 0; r < rowCount(); ++r)
            if (m_lines[r] == line)
                return r;
        return -1;
    }

private:
    // The three vectors run in parallel: entry r of each describes row r. They must be replaced
    // together and keep equal lengths, because the bounds checks look only at m_lines.
    std::vector<int> m_lines;
    std::vector<QString> m_names;
    std::vector<int> m_marks;
};

} // namespace zr::lines

CDlgLineList::CDlgLineList(CDlgGridView* owner, QWidget* parent) : CZoralDialogEx(parent), m_owner(owner)
{
    setWindowTitle(Tx("Line List", "测线列表"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::LinesListFolder\\LineList.htm"));
    setSizeGripEnabled(true);

    m_toolsButton = new QPushButton(Tx("Line Tools", "测线工具"), this);
    m_toolsButton->setToolTip(Tx("Create, edit, delete and select lines", "新建、编辑、删除和选择测线"));
    // A push button in a dialog is auto-default unless told otherwise, and Enter would then open
    // the tools menu instead of reaching keyPressEvent, which ends the list.
    m_toolsButton->setAutoDefault(false);
    SetControlId(m_toolsButton, 2035);
    connect(m_toolsButton, &QPushButton::clicked, this, &CDlgLineList::ShowLineToolsMenu);

    m_model = new zr::lines::LineListModel(this);
    m_list = new QListView(this);
    SetControlId(m_list, 1249);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new zr::lines::LineMarkDelegate(m_list, true));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row and reuse its size for the rest, which keeps long lists quick.
    // It holds only while the delegate gives every row the same size.
    m_list->setUniformItemSizes(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setContextMenuPolicy(Qt::NoContextMenu);
    // Right clicks on the rows arrive at the viewport, not at this dialog, so they are caught in
    // eventFilter.
    m_list->viewport()->installEventFilter(this);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { OnRowChanged(current.isValid() ? current.row() : -1); });
    // The clicks before this signal have already made the row current and shown its line through
    // OnRowChanged, so closing is all that is left to do.
    connect(m_list, &QListView::doubleClicked, this, [this] { close(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->addWidget(m_toolsButton);
    top->addStretch(1);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);

    if (m_owner)
        m_owner->SetLineList(this);
    RefreshList();
}

CDlgLineList::~CDlgLineList()
{
    Unregister();
}

void CDlgLineList::Unregister()
{
    // The owner's pointer is cleared only if it still names this list, so a closing list cannot
    // remove a successor that registered in the meantime. That also makes repeated calls harmless,
    // as when closeEvent is followed by the destructor.
    if (m_owner && m_owner->GetLineList() == this)
        m_owner->SetLineList(nullptr);
}

CDlgLineList* CDlgLineList::Open(CDlgGridView* owner, QWidget* grid)
{
    if (!owner)
        return nullptr;
    if (CDlgLineList* open = owner->GetLineList())
        return open;
    if (!owner->GetDataBase())
        return nullptr;
    QWidget* anchor = grid ? grid : owner;
    // The constructor already fills the list and registers it with the owner. The width
    // measurement below relies on those rows being present.
    auto* list = new CDlgLineList(owner, anchor);
    list->setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    list->setAttribute(Qt::WA_DeleteOnClose);
    // 162 x 260 unless a longer name or the button's text needs more room.
    const QFontMetrics fm(list->font());
    int width = 162;
    width = std::max(width, list->m_toolsButton->sizeHint().width() + 24);
    // Only the first 200 rows are measured, which bounds the cost for large databases. With a font
    // height of 16, a name 150 pixels wide asks for 150 + 32 + 24 = 206 pixels; the result is
    // capped at 320 afterwards.
    for (int r = 0; r < std::min(list->RowCount(), 200); ++r)
        width = std::max(width, fm.horizontalAdvance(list->RowText(r)) + fm.height() * 2 + 24);
    width = std::min(width, 320);
    list->resize(width, 260);
    list->move(anchor->mapToGlobal(QPoint(0, 0)) + QPoint(20, 50));
    list->show();
    // Filled again now that the window has its final size, so that scrolling to the current row
    // uses the real viewport.
    list->RefreshList();
    return list;
}

ZrDataBase* CDlgLineList::Db() const
{
    return m_owner ? m_owner->GetDataBase() : nullptr;
}

int CDlgLineList::FillList()
{
    ZrDataBase* db = Db();
    std::vector<int> lines;
    std::vector<QString> names;
    std::vector<int> marks;
    int currentRow = 0;
    if (db) {
        // The sorted order must be current before GetSortLineIndex is asked for positions below.
        db->ReSortLine();
        const int n = db->GetLineCount();
        const int current = db->GetIndex();
        lines.reserve(n);
        names.reserve(n);
        marks.reserve(n);
        for (int i = 0; i < n; ++i) {
            const int line = db->GetSortLineIndex(i);
            if (line < 0)
                continue;
            // The row is the number of lines collected so far, not i, because skipped positions
            // leave no row. If position 1 yields -1 and the current line sits at position 3, its
            // row is 2. When the current line is not met at all, row 0 is returned.
            if (line == current)
                currentRow = static_cast<int>(lines.size());
            lines.push_back(line);
            names.push_back(db->GetLineFullName(line));
            marks.push_back(db->GetLineSelect(line) ? zr::lines::kMarkSelected : zr::lines::kMarkUnselected);
        }
    }
    m_filling = true;
    m_model->SetRows(std::move(lines), std::move(names), std::move(marks));
    m_filling = false;
    return currentRow;
}

void CDlgLineList::RefreshList()
{
    const int row = FillList();
    // FillList clears the flag when it ends, so it is raised again here. Without it, moving the
    // highlight would run OnRowChanged, which could change the database's current line in the
    // middle of a refresh.
    m_filling = true;
    if (m_model->rowCount() > 0) {
        const QModelIndex index = m_model->index(row);
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_list->scrollTo(index);
    } else {
        m_list->selectionModel()->clearSelection();
    }
    m_filling = false;
    if (m_owner)
        m_owner->update();
}

int CDlgLineList::RowCount() const
{
    return m_model->rowCount();
}

int CDlgLineList::RowLine(int row) const
{
    return m_model->Line(row);
}

QString CDlgLineList::RowText(int row) const
{
    return m_model->Name(row);
}

int CDlgLineList::RowMark(int row) const
{
    return m_model->Mark(row);
}

int CDlgLineList::HighlightedRow() const
{
    // Reads the selection rather than the current index, so the result is -1 once the highlight
    // has been cleared. Single selection mode means the first entry is the only one.
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void CDlgLineList::ClickRow(int row)
{
    if (row < 0 || row >= RowCount())
        return;
    m_list->selectionModel()->setCurrentIndex(m_model->index(row), QItemSelectionModel::ClearAndSelect);
    // The same row again still shows its line (a click on the highlighted
    // row after the spreadsheet moved on its own).
    OnRowChanged(row);
}

void CDlgLineList::OnRowChanged(int row)
{
    if (m_filling)
        return;
    ZrDataBase* db = Db();
    const int line = m_model->Line(row);
    // Returning early for the line that is already current ends the chain when ClickRow calls this
    // a second time after the selection signal has done the work. The range check guards against
    // rows that are older than the database's present line count.
    if (!db || line < 0 || line >= db->GetLineCount() || line == db->GetIndex())
        return;
    // The database index is moved before the view is refreshed, so both agree on the current line.
    // The focus then returns to the list, and the arrow keys keep stepping through its rows.
    db->SetIndex(line);
    m_owner->RefreshLineView(line, false);
    m_list->setFocus();
}

void CDlgLineList::closeEvent(QCloseEvent* e)
{
    // Unregistered before the base class handles the event: deletion on close happens later, and
    // until then Open must not be handed a list that is going away.
    Unregister();
    CZoralDialogEx::closeEvent(e);
}

void CDlgLineList::done(int result)
{
    // Enter and Esc end the list like the close box.
    Unregister();
    CZoralDialogEx::done(result);
    // Ending a dialog through done does not in every Qt release count as closing it, so the
    // deletion is requested here too. It is deferred because keyPressEvent, which gets here
    // through accept, is still running on this object; a repeated request does no harm.
    if (testAttribute(Qt::WA_DeleteOnClose))
        deleteLater();
}

void CDlgLineList::keyPressEvent(QKeyEvent* e)
{
    // Enter ends the list as Esc and the close box do; the list has no
    // default button that would take it.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        accept();
        return;
    }
    CZoralDialogEx::keyPressEvent(e);
}

void CDlgLineList::contextMenuEvent(QContextMenuEvent* e)
{
    e->accept();
}

bool CDlgLineList::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_list->viewport() && e->type() == QEvent::ContextMenu) {
        auto* ce = static_cast<QContextMenuEvent*>(e);
        const QModelIndex index = m_list->indexAt(ce->pos());
        if (index.isValid()) {
            // The row under the cursor is clicked first, so the menu acts on its line.
            ClickRow(index.row());
            ShowRowMenu(ce->globalPos());
        }
        // Consumed even when no row was hit, so a right click on the empty area below the rows
        // opens nothing.
        return true;
    }
    return CZoralDialogEx::eventFilter(watched, e);
}

namespace {
// A dialog run from the list lives on the heap and is tracked: should the
// list (its parent) go while the dialog runs, the dialog goes with it and is
// not deleted a second time here.
template <class D>
class Tracked {
public:
    // Arguments keep their own type on the way through, so a literal nullptr still converts to the
    // dialog's parent pointer.
    template <class... Args>
    explicit Tracked(Args&&... args) : m_dialog(new D(std::forward<Args>(args)...))
    {
    }
    ~Tracked() { delete m_dialog.data(); }
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    D* operator->() const { return m_dialog.data(); }
    // Runs it; Rejected when it is gone.
    int Run() { return m_dialog ? zr::ZrModalDialog::Run(*m_dialog) : int(QDialog::Rejected); }
    explicit operator bool() const { return !m_dialog.isNull(); }

private:
    QPointer<D> m_dialog;
};

QAction* AddCommand(QMenu* menu, const QString& text, int id, bool enabled = true)
{
    QAction* a = menu->addAction(text);
    a->setData(id);
    a->setEnabled(enabled);
    return a;
}
} // namespace

QMenu* CDlgLineList::CreateLineToolsMenu(QWidget* parent)
{
    auto* menu = new QMenu(Tx("&Line Tools", "测线工具(&L)"), parent);
    const bool haveDb = Db() != nullptr;
    const bool writable = haveDb && !Db()->IsReadOnly();
    AddCommand(menu, Tx("Edit Current Line", "编辑当前测线"), kEditCurrentLine, writable);
    AddCommand(menu, Tx("Edit Line", "编辑测线"), kEditLines, writable);
    AddCommand(menu, Tx("Rename Line", "测线重命名"), kRenameLines, writable);
    AddCommand(menu, Tx("New Line", "新建测线"), kNewLine, writable);
    AddCommand(menu, Tx("Delete Line", "删除测线"), kDeleteLine, writable);
    AddCommand(menu, Tx("Selected/Unselected", "选中/不选中"), kToggleSelection, writable);
    QMenu* sel = menu->addMenu(Tx("Selection Tools", "选择工具"));
    AddCommand(sel, Tx("Tool Selection", "工具选择"), kToolSelection, writable);
    AddCommand(sel, Tx("Select All", "全部选中"), kSelectAll, writable);
    AddCommand(sel, Tx("Unselect All", "全部不选"), kUnselectAll, writable);
    AddCommand(sel, Tx("Reverse Selection", "反向选择"), kReverseSelection, writable);
    AddCommand(sel, Tx("Select Task Number", "按任务号选择"), kSelectTaskNumber, writable);
    AddCommand(sel, Tx("Select the Azimuth of Line", "按测线方位角选择"), kSelectAzimuth, writable);
    AddCommand(sel, Tx("Select Line Type", "按测线类型选择"), kSelectLineType, writable);
    // Saving the status needs a database but not a writable one, so unlike the other entries it
    // stays enabled for a read-only database.
    AddCommand(sel, Tx("Save Line Status", "保存测线状态"), kSaveLineStatus, haveDb);
    AddCommand(sel, Tx("Load Line Status", "加载测线状态"), kLoadLineStatus, writable);
    return menu;
}

QMenu* CDlgLineList::CreateRowMenu(QWidget* parent)
{
    auto* menu = new QMenu(Tx("Line", "测线"), parent);
    const bool writable = Db() && !Db()->IsReadOnly();
    AddCommand(menu, Tx("Selected/Unselected", "选中/不选中"), kToggleSelection, writable);
    AddCommand(menu, Tx("Edit Line", "编辑测线"), kEditCurrentLine, writable);
    AddCommand(menu, Tx("Delete Line", "删除测线"), kDeleteCurrentLine, writable);
    return menu;
}

void CDlgLineList::ShowLineToolsMenu()
{
    QMenu* menu = CreateLineToolsMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // A top-level menu also reports actions triggered in its submenus, so this one connection
    // serves the selection tools as well. popup returns at once, which is why the menu lives on
    // the heap and deletes itself when it closes.
    connect(menu, &QMenu::triggered, this, [this](QAction* a) { RunCommand(a->data().toInt()); });
    menu->popup(mapToGlobal(QPoint(15, 20)));
}

void CDlgLineList::ShowRowMenu(const QPoint& globalPos)
{
    QMenu* menu = CreateRowMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    connect(menu, &QMenu::triggered, this, [this](QAction* a) { RunCommand(a->data().toInt()); });
    menu->popup(globalPos);
}

void CDlgLineList::RefreshAll()
{
    ZrDataBase* db = Db();
    if (m_owner && db)
        m_owner->RefreshLineView(db->GetIndex(), true);
    // A list the owner still holds is left to the owner's refresh above; one that is not
    // registered has to refill itself.
    if (m_owner && m_owner->GetLineList() != this)
        RefreshList();
}

// Returns false only without a database or owner, or for an unknown id. A cancelled dialog or a
// refused deletion still counts as handled and returns true.
bool CDlgLineList::RunCommand(int command)
{
    ZrDataBase* db = Db();
    if (!db || !m_owner)
        return false;
    // Dialogs spin their own event loop, and the list may be closed and destroyed meanwhile. After
    // a dialog returns, self has to be tested before any member is used; cases that only return
    // true need no test.
    QPointer<CDlgLineList> self(this);
    switch (command) {
    case kEditCurrentLine: {
        Tracked<CDlgLineEdit> dlg(m_owner, this);
        dlg.Run(); // refreshes the view (and this list) itself on OK
        return true;
    }
    case kEditLines: {
        Tracked<CDlgLineEditAll> dlg(m_owner, this);
        dlg.Run(); // refreshes the view (and this list) itself on OK
        return true;
    }
    case kRenameLines: {
        Tracked<CDlgLineNameEdit> dlg(m_owner, nullptr);
        dlg.Run();
        if (self)
            RefreshAll();
        return true;
    }
    case kNewLine: {
        Tracked<CDlgLineNew> dlg(m_owner, this);
        dlg.Run(); // refreshes the view (and this list) itself on OK
        return true;
    }
    case kDeleteLine: {
        Tracked<CDlgLineDelete> dlg(nullptr);
        // This dialog has no parent, so it survives the list and its choice stays readable. The
        // self test protects the member calls that follow.
        if (dlg.Run() != QDialog::Accepted || !self)
            return true;
        switch (dlg->Choice()) {
        case CDlgLineDelete::kCurrentLine: {
            Tracked<CDlgLineDeleteCurrent> ask(nullptr);
            if (ask.Run() == QDialog::Accepted && self)
                DeleteCurrentLine();
            break;
        }
        case CDlgLineDelete::kSelectedLines:
            DeleteSelectedLines();
            break;
        case CDlgLineDelete::kSpecifiedLine: {
            Tracked<CDlgLineDeleteSpecific> pick(m_owner, this);
            pick.Run(); // refreshes the view (and this list) itself on OK
            break;
        }
        default:
            break;
        }
        return true;
    }
    case kDeleteCurrentLine: {
        Tracked<CDlgLineDeleteCurrent> ask(nullptr);
        if (ask.Run() == QDialog::Accepted && self)
            DeleteCurrentLine();
        return true;
    }
    case kToggleSelection: {
        const int current = db->GetIndex();
        if (current < 0 || current >= db->GetLineCount())
            return true;
        const bool was = db->GetLineIndex(current).select;
        db->SelectLine(current, !was);
        // Only this row's mark changes, so it is set directly instead of reading every line again.
        m_model->SetMark(m_model->RowOf(current), was ? zr::lines::kMarkUnselected : zr::lines::kMarkSelected);
        m_owner->RefreshLineView(current, false);
        m_owner->update();
        return true;
    }
    case kToolSelection: {
        Tracked<CDlgLineTool> dlg(m_owner, nullptr);
        dlg.Run(); // refreshes the view (and this list) itself on OK
        return true;
    }
    case kSelectAll:
    case kUnselectAll:
    case kReverseSelection:
        if (command == kReverseSelection)
            db->SelectedReverse();
        else
            db->SelectedAll(command == kSelectAll);
        RefreshAll();
        return true;
    case kSelectTaskNumber: {
        Tracked<CDlgLineSelectFlight> dlg(m_owner, this);
        dlg.Run(); // refreshes the view (and this list) itself on OK
        return true;
    }
    case kSelectAzimuth: {
        Tracked<CDlgSelectlineDirect> dlg(db, this, m_owner);
        dlg.Run(); // refreshes the view (and this list) itself on OK
        return true;
    }
    case kSelectLineType: {
        Tracked<CDlgLineSelectType> dlg(m_owner, this);
        dlg.Run(); // refreshes the view (and this list) itself on OK
        return true;
    }
    case kSaveLineStatus: {
        Tracked<CDlgLineSaveSelection> dlg(m_owner, this);
        dlg.Run();
        return true;
    }
    case kLoadLineStatus: {
        Tracked<CDlgLineGetSelection> dlg(m_owner, this);
        dlg.Run(); // refreshes the view (and this list) itself on OK
        return true;
    }
    default:
        return false;
    }
}

void CDlgLineList::DeleteCurrentLine()
{
    if (m_owner)
        zr::lines::DeleteCurrentLine(*m_owner);
    if (m_owner && m_owner->GetLineList() != this)
        RefreshList();
}

void CDlgLineList::DeleteSelectedLines()
{
    ZrDataBase* db = Db();
    if (!db || !m_owner)
        return;
    const int n = db->GetLineCount();
    int selected = 0;
    for (int i = 0; i < n; ++i)
        selected += db->GetLineSelect(i) ? 1 : 0;
    if (selected == 0) {
        zr::ZrMessageBox::Info(Tx("No line is selected.", "没有选中的测线。"), Tx("Tip!", "提示！"), this);
        return;
    }
    if (zr::ZrMessageBox::Show(Tx("Delete all selected  lines?", "删除所有选中的测线？"), Tx("Tip!", "提示！"),
                               QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question, this) != QMessageBox::Ok)
        return;
    // The tip above has already ended the case of zero selected lines, so equality here means at
    // least one line exists and all of them go, which a single call handles.
    if (selected == n) {
        db->DeleteAllLine();
    } else {
        // From the last index down, so the indices still to visit stay valid.
        for (int i = n - 1; i >= 0; --i)
            if (db->GetLineSelect(i))
                db->DeleteLine(i, 1);
    }
    // The line at the top of the list becomes current, and the spreadsheet
    // shows the line the list highlights.
    db->ReSortLine();
    // An emptied database gets -1, meaning no current line. The order is rebuilt first because the
    // deletions changed which line is at position 0.
    db->SetIndex(db->GetLineCount() > 0 ? db->GetSortLineIndex(0) : -1);
    RefreshAll();
}
