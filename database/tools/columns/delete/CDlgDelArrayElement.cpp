/*
 * Lets the user sort the elements of an array column into a "Retain" and a "Delete" list, then
 * deletes the columns of the chosen element numbers in all listed arrays. FillLists loads the
 * elements of the selected array, and the buttons move entries between the lists through
 * moveEntry, which keeps both in element order. Entries carry their position within the array, not
 * a column number, and ColumnsOfElements turns these positions into columns on OK. A small helper
 * dialog supplies the start and interval for moving regularly spaced entries.
 */
#include "database/tools/columns/delete/CDlgDelArrayElement.h"

#include <QDialogButtonBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/DeleteColumns.h"
#include "database/tools/columns/delete/ZrArrayColumns.h"
#include "database/tools/columns/delete/ZrColumnEditUi.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

// ---- interval selection --------------------------------------------------------

CDlgDelArrayElement_SpaceSelect::CDlgDelArrayElement_SpaceSelect(int start, int interval, QWidget* parent)
    : CZoralDialogEx(parent), m_start(start), m_interval(interval)
{
    setWindowTitle(Lang("Interval Selection", "间隔选择"));
    // Wide enough for the caption to read.
    setMinimumWidth(300);
    auto* grid = new QGridLayout;
    // The start is held from 0 but shown from 1, so a stored 0 appears as 1. The addition is done
    // in 64 bits so that the largest int does not overflow.
    m_startEdit = new QLineEdit(QString::number((long long)start + 1), this);
    zrcoledit::AddRow(this, grid, Lang("Starting Number", "起始序号"), m_startEdit, 1171,
                      Lang("Position in the \"Retain\" list of the first entry moved (1 is the top)",
                           "“保留”列表中第一个移出条目的位置（1为第一个）"));
    m_intervalEdit = new QLineEdit(QString::number(interval), this);
    zrcoledit::AddRow(this, grid, Lang(" Interval Number", " 间隔数"), m_intervalEdit, 1111,
                      Lang("Entries skipped between two entries moved (0 moves every entry)",
                           "两个移出条目之间跳过的条目数（0表示全部移出）"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(zrcoledit::MakeButtons(this, Lang("Move every n-th entry to \"Delete\"", "按间隔移入“删除”列表"),
                                          false));
}

// OnOK closes the dialog itself when the input passes, so the base class's accept is not called.
void CDlgDelArrayElement_SpaceSelect::accept()
{
    OnOK();
}

bool CDlgDelArrayElement_SpaceSelect::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(m_startEdit, kInteger, true);
    AddCheckEditBox(m_intervalEdit, kInteger, true);
    if (!CheckControlSet())
        return false;
    int start = 0;
    int interval = 0;
    zr::ParseInt(m_startEdit->text(), start);
    zr::ParseInt(m_intervalEdit->text(), interval);
    // Goes back to counting from 0: a typed 5 becomes 4, and 0 or a negative number becomes 0, the
    // top entry. Subtracting in 64 bits avoids overflow at the smallest int.
    m_start = int(std::max<long long>(0, (long long)start - 1));
    // A negative interval is treated as 0, which moves all entries from the start onwards.
    m_interval = std::max(0, interval);
    done(QDialog::Accepted);
    return true;
}

// ---- the dialog ---------------------------------------------------------------------

namespace {

// Holds an entry's element position, so the visible text can change without affecting which
// columns are deleted.
constexpr int kDelArrayElementRole = Qt::UserRole;

int delArrayElementOf(const QListWidgetItem* item)
{
    return item ? item->data(kDelArrayElementRole).toInt() : -1;
}

QPushButton* delArrayElementButton(QWidget* parent, const QString& text, int id, const QString& tip,
                                   QStyle::StandardPixmap icon)
{
    auto* b = new QPushButton(text, parent);
    CZoralDialogEx::SetControlId(b, id);
    b->setToolTip(tip);
    b->setIcon(parent->style()->standardIcon(icon));
    // Push buttons in a Qt dialog are auto-default, so without this Enter could trigger a move
    // instead of OK.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// A null view gives a null database; build then still creates the widgets but leaves them empty.
CDlgDelArrayElement::CDlgDelArrayElement(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent), m_view(view), m_db(view ? view->GetDataBase() : nullptr)
{
    build();
}

CDlgDelArrayElement::CDlgDelArrayElement(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_db(db)
{
    build();
}

QString CDlgDelArrayElement::NothingChosenText()
{
    return Lang("The array unit to delete is not selected!", "没有选择要删除的阵列单元！");
}

// Returns the last value before the first missing one: 3, 5, missing, 7 gives 5. An empty vector,
// or one that starts with a missing value, gives ZR_NULL_VALUE. FillLists applies the same rule
// block by block, so the two must be changed together.
double CDlgDelArrayElement::LeadingValue(const std::vector<double>& values)
{
    double last = ZR_NULL_VALUE;
    for (double v : values) {
        if (v == ZR_NULL_VALUE)
            break;
        last = v;
    }
    return last;
}

// A value of 5 on a column Mag reads "Mag {5}", and a missing value reads "Mag {*}". The %g format
// keeps six significant digits, so 48123.456 is shown as 48123.5.
QString CDlgDelArrayElement::EntryText(const QString& name, double value)
{
    if (value == ZR_NULL_VALUE)
        return name + QStringLiteral(" {*}");
    return name + QStringLiteral(" {") + QString::asprintf("%g", value) + QStringLiteral("}");
}

void CDlgDelArrayElement::build()
{
    setWindowTitle(Lang("Delete Array Channel", "删除阵列通道"));
    m_array = new QComboBox(this);
    m_array->setMinimumContentsLength(16);
    m_array->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* top = new QGridLayout;
    zrcoledit::AddRow(this, top, Lang("Array Selection", "阵列选择"), m_array, 2063,
                      Lang("The array whose elements are listed; the chosen element numbers go in every array",
                           "列出其元素的阵列；所选元素号在所有阵列中删除"));
    // The label stays beside the list; the list takes the width.
    top->setColumnStretch(1, 1);

    const auto makeList = [this](int id, const QString& tip) {
        auto* list = new QListWidget(this);
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // moveEntry chooses the row by element number. Sorting by text would override that and put
        // element 10 ahead of element 2.
        list->setSortingEnabled(false);
        list->setMinimumSize(170, 200);
        list->setToolTip(tip);
        SetControlId(list, id);
        return list;
    };
    m_retain = makeList(1637, Lang("Elements kept", "保留的元素"));
    m_delete = makeList(1633, Lang("Elements deleted on OK", "确定后删除的元素"));

    QPushButton* interval = delArrayElementButton(this, Lang("Interval", "间隔"), 2607,
                                                   Lang("Move every n-th entry of \"Retain\" to \"Delete\"",
                                                        "按间隔把“保留”中的条目移入“删除”"),
                                                   QStyle::SP_FileDialogDetailedView);
    QPushButton* one = delArrayElementButton(this, QStringLiteral(">"), 2149,
                                             Lang("Move the highlighted entries to \"Delete\"", "把选中条目移入“删除”"),
                                             QStyle::SP_ArrowRight);
    QPushButton* back = delArrayElementButton(this, QStringLiteral("<"), 1670,
                                              Lang("Move the highlighted entries back to \"Retain\"",
                                                   "把选中条目移回“保留”"),
                                              QStyle::SP_ArrowLeft);
    QPushButton* all = delArrayElementButton(this, QStringLiteral(">>"), 1578,
                                             Lang("Move every entry to \"Delete\"", "把全部条目移入“删除”"),
                                             QStyle::SP_MediaSeekForward);
    QPushButton* allBack = delArrayElementButton(this, QStringLiteral("<<"), 1673,
                                                 Lang("Move every entry back to \"Retain\"", "把全部条目移回“保留”"),
                                                 QStyle::SP_MediaSeekBackward);
    connect(interval, &QPushButton::clicked, this, &CDlgDelArrayElement::OnInterval);
    connect(one, &QPushButton::clicked, this, &CDlgDelArrayElement::MoveSelectedToDelete);
    connect(back, &QPushButton::clicked, this, &CDlgDelArrayElement::MoveSelectedToRetain);
    connect(all, &QPushButton::clicked, this, &CDlgDelArrayElement::MoveAllToDelete);
    connect(allBack, &QPushButton::clicked, this, &CDlgDelArrayElement::MoveAllToRetain);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    for (QPushButton* b : {interval, one, back, all, allBack})
        middle->addWidget(b);
    middle->addStretch();

    auto* retainBox = new QVBoxLayout;
    retainBox->addWidget(new QLabel(Lang("Retain", "保留"), this));
    retainBox->addWidget(m_retain);
    auto* deleteBox = new QVBoxLayout;
    deleteBox->addWidget(new QLabel(Lang("Delete", "删除"), this));
    deleteBox->addWidget(m_delete);
    auto* lists = new QHBoxLayout;
    lists->addLayout(retainBox, 1);
    lists->addLayout(middle);
    lists->addLayout(deleteBox, 1);

    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addLayout(lists);
    box->addWidget(zrcoledit::MakeButtons(
        this, Lang("Delete the columns of the chosen element numbers in every array", "在所有阵列中删除所选元素号的数据列"),
        false));

    // Stops after the layout is complete, so the dialog can still be shown. Both lists are then
    // empty and OnOK refuses with its message.
    if (!m_db || !m_db->GetCurLine())
        return;
    // Kept as a member because the deletion covers all of these arrays, not just the one picked in
    // the combo.
    m_arrays = zrcoledit::ArrayLabels(*m_db, true);
    m_array->addItems(m_arrays);
    m_array->setCurrentIndex(m_array->count() > 0 ? 0 : -1);
    // The first fill is called directly and the signal connected afterwards, so setting up the
    // combo does not fill the lists a second time.
    FillLists();
    connect(m_array, &QComboBox::currentIndexChanged, this, [this] { FillLists(); });
}

// Reloads both lists for the selected array. Switching arrays discards the moves made so far and
// puts all listed elements back in "Retain".
void CDlgDelArrayElement::FillLists()
{
    const QString label = m_array->currentText();
    if (label.isEmpty() || !m_db)
        return;
    m_retain->clear();
    m_delete->clear();
    ZrLine* line = m_db->GetCurLine();
    if (!line)
        return;
    const std::vector<int> members = zrcoledit::ArrayMembers(*m_db, label);
    std::vector<double> block;
    // k is the element number that gets stored. A member without a channel on the current line is
    // skipped but still uses up its number, so the later entries keep matching their positions in
    // the array.
    for (std::size_t k = 0; k < members.size(); ++k) {
        ZrChannel* ch = line->GetChannel(members[k]);
        if (!ch)
            continue;
        // Only the leading run of values matters: read it in blocks and stop
        // at the first missing value.
        const int n = ch->GetChannelPointCount();
        // Stays missing when the channel has no points or starts with a missing value, and the
        // entry then shows {*}.
        double value = ZR_NULL_VALUE;
        constexpr int kBlock = 4096;
        bool ended = false;
        // With 10000 points and no gap the reads cover 4096, 4096 and 1808 points. A gap in the
        // first block ends the loop after one read.
        for (int first = 0; first < n && !ended; first += kBlock) {
            const int count = std::min(kBlock, n - first);
            block.resize(std::size_t(count));
            ch->GetValueRange(first, count, block.data());
            for (double v : block) {
                if (v == ZR_NULL_VALUE) {
                    ended = true;
                    break;
                }
                // Declared outside the block loop, so a run that crosses a block boundary keeps
                // its latest value.
                value = v;
            }
        }
        auto* item = new QListWidgetItem(EntryText(ch->GetChannelName(), value));
        item->setData(kDelArrayElementRole, int(k));
        m_retain->addItem(item);
    }
}

// Moves one entry and inserts it so that the target list stays in ascending element order: element
// 3 goes between 1 and 4. The flag decides whether an equal number would come before or after the
// moved one. FillLists gives out each number once, so both settings lead to the same row here.
void CDlgDelArrayElement::moveEntry(QListWidget* from, int row, QListWidget* to, bool beforeGreater)
{
    // takeItem hands the item over without deleting it, and insertItem below passes ownership to
    // the other list. An early return between the two would leak it.
    QListWidgetItem* item = from->takeItem(row);
    if (!item)
        return;
    const int element = delArrayElementOf(item);
    // The end of the list is the fallback when no entry there has a higher number.
    int at = to->count();
    for (int i = 0; i < to->count(); ++i) {
        const int other = delArrayElementOf(to->item(i));
        if (beforeGreater ? other > element : other >= element) {
            at = i;
            break;
        }
    }
    item->setSelected(false);
    to->insertItem(at, item);
}

// Runs from the bottom up because taking a row shifts the rows below it. Going downwards would
// skip the entry after each moved one.
void CDlgDelArrayElement::MoveSelectedToDelete()
{
    for (int row = m_retain->count() - 1; row >= 0; --row)
        if (m_retain->item(row)->isSelected())
            moveEntry(m_retain, row, m_delete, true);
}

// Walks upwards for the same reason as MoveSelectedToDelete.
void CDlgDelArrayElement::MoveSelectedToRetain()
{
    for (int row = m_delete->count() - 1; row >= 0; --row)
        if (m_delete->item(row)->isSelected())
            moveEntry(m_delete, row, m_retain, false);
}

// Row 0 is taken each time, as the next entry moves up into its place; the loop ends when the list
// is empty.
void CDlgDelArrayElement::MoveAllToDelete()
{
    while (m_retain->count() > 0)
        moveEntry(m_retain, 0, m_delete, true);
}

void CDlgDelArrayElement::MoveAllToRetain()
{
    while (m_delete->count() > 0)
        moveEntry(m_delete, 0, m_retain, false);
}

// Moves the entry at start and then one after each interval skipped entries. With 10 entries,
// start 1 and interval 2 the step is 3, the last row is 1 + 8 / 3 * 3 = 7, and rows 7, 4 and 1 are
// moved.
void CDlgDelArrayElement::MoveInterval(int start, int interval)
{
    const long long first = std::max(0, start);
    // Widened before adding 1, so an interval of INT_MAX does not overflow.
    const long long step = (long long)std::max(0, interval) + 1;
    const long long count = m_retain->count();
    // A start past the end moves nothing; it also covers an empty list.
    if (first >= count)
        return;
    const long long last = first + (count - 1 - first) / step * step;
    // Computing the last row first allows the walk to go upwards, so the rows still to be moved
    // keep their numbers.
    for (long long row = last; row >= first; row -= step)
        moveEntry(m_retain, int(row), m_delete, true);
}

void CDlgDelArrayElement::OnInterval()
{
    CDlgDelArrayElement_SpaceSelect dlg(m_intervalStart, m_interval, this);
    if (zr::ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return;
    // Remembered so that the next opening of the helper dialog starts with these values. A second
    // use counts the entries still in "Retain", not the original elements.
    m_intervalStart = dlg.Start();
    m_interval = dlg.Interval();
    MoveInterval(m_intervalStart, m_interval);
}

// Gives the element numbers in list order, which is ascending because moveEntry keeps it so.
std::vector<int> CDlgDelArrayElement::RetainElements() const
{
    std::vector<int> out;
    for (int i = 0; i < m_retain->count(); ++i)
        out.push_back(delArrayElementOf(m_retain->item(i)));
    return out;
}

std::vector<int> CDlgDelArrayElement::DeleteElements() const
{
    std::vector<int> out;
    for (int i = 0; i < m_delete->count(); ++i)
        out.push_back(delArrayElementOf(m_delete->item(i)));
    return out;
}

// Maps element numbers to columns across all arrays. With arrays on columns 4, 5, 6 and 9, 10, the
// elements 0 and 2 give 4, 6 and 9; the second array has no element 2 and contributes just its
// first column. The set removes duplicates and returns the columns in ascending order.
std::vector<int> CDlgDelArrayElement::ColumnsOfElements(std::vector<int> elements) const
{
    std::sort(elements.begin(), elements.end());
    std::set<int> columns;
    if (!m_db)
        return {};
    for (const QString& label : m_arrays) {
        const std::vector<int> members = zrcoledit::ArrayMembers(*m_db, label);
        for (int e : elements)
            if (e >= 0 && std::size_t(e) < members.size())
                columns.insert(members[std::size_t(e)]);
    }
    return {columns.begin(), columns.end()};
}

void CDlgDelArrayElement::accept()
{
    OnOK();
}

// An empty "Delete" list is refused with a message and the dialog stays open. Otherwise the chosen
// numbers are resolved against all arrays at once, before any column is removed, since a deletion
// could shift the column numbers of the arrays still to be looked up.
bool CDlgDelArrayElement::OnOK()
{
    if (m_delete->count() == 0) {
        zrtool::ToolMessage(NothingChosenText(), this);
        return false;
    }
    if (!m_db)
        return false;
    zrtool::DeleteColumns(*m_db, ColumnsOfElements(DeleteElements()), m_view);
    done(QDialog::Accepted);
    return true;
}
