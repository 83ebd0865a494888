/*
 * Lets the user pick the databases to merge from a list of known paths, which browsing can extend.
 * Row i of m_list and m_known[i] describe the same database, and the selection lives in the list
 * widget until OnOK() turns the selected rows into paths in m_chosen. Rows are appended through
 * AddEntry() and not moved or removed, which keeps the two in step; sorting the widget would break
 * that. Chosen and browsed paths go through FindKnown() first, so a path already listed is
 * selected instead of added twice.
 */
#include "database/tools/utilities/merge/CDlgMergeDatabase_List.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/lines/merge/ZrLineMergeUi.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

QString MergeListFileName(const QString& path)
{
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

QPushButton* MergeListButton(QWidget* parent, const QString& text, const QString& tip, QStyle::StandardPixmap icon,
                             int id)
{
    auto* b = new QPushButton(text, parent);
    b->setToolTip(tip);
    b->setIcon(parent->style()->standardIcon(icon));
    CZoralDialogEx::SetControlId(b, id);
    return b;
}

} // namespace

CDlgMergeDatabase_List::CDlgMergeDatabase_List(const QStringList& known, const QStringList& chosen, QWidget* parent)
    : CZoralDialogEx(parent)
{
    setWindowTitle(Lang("Merged Database List", "合并数据库列表"));
    m_list = new QListWidget(this);
    // MultiSelection toggles a row on a plain click, without Ctrl, and setSelected() on one row
    // leaves the others as they are.
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Room for about 40 characters and 12 rows, measured in the widget's own font so that it grows
    // with larger text.
    m_list->setMinimumSize(m_list->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40,
                           m_list->fontMetrics().height() * 12);
    m_list->setToolTip(Lang("The databases to merge; a click selects or deselects one",
                            "要合并的数据库；单击选中或取消选中"));
    SetControlId(m_list, 1625);

    auto* browse = MergeListButton(this, Lang("Browse", "浏览"), Lang("Add database files to the list", "向列表添加数据库文件"),
                                   QStyle::SP_DirOpenIcon, 32773);
    auto* all = MergeListButton(this, Lang("Select All", "全选"), Lang("Select every database", "选中所有数据库"),
                                QStyle::SP_DialogApplyButton, 2550);
    auto* none = MergeListButton(this, Lang("Deselect All", "全不选"), Lang("Deselect every database", "取消选中所有数据库"),
                                 QStyle::SP_DialogResetButton, 2551);
    connect(browse, &QPushButton::clicked, this, &CDlgMergeDatabase_List::OnBrowse);
    connect(all, &QPushButton::clicked, this, &CDlgMergeDatabase_List::OnSelectAll);
    connect(none, &QPushButton::clicked, this, &CDlgMergeDatabase_List::OnDeselectAll);

    auto* side = new QVBoxLayout;
    side->addWidget(browse);
    side->addWidget(all);
    side->addWidget(none);
    side->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addLayout(side);
    auto* box = new QVBoxLayout(this);
    box->addLayout(row);
    QDialogButtonBox* buttons = zrmerge::MakeButtons(this, Lang("Merge the selected databases", "合并选中的数据库"));
    // button() gives null when the box has no Help button, hence the test.
    if (QPushButton* help = buttons->button(QDialogButtonBox::Help))
        help->hide();
    box->addWidget(buttons);

    for (const QString& path : known)
        AddEntry(path, MergeListFileName(path), true);
    for (const QString& path : chosen) {
        int entry = FindKnown(path);
        if (entry < 0) {
            // Both values go into one arg() call: with two chained calls, a file name containing
            // "%2" would have the path put into it.
            AddEntry(path, QStringLiteral("%1 | %2").arg(MergeListFileName(path), path), false);
            entry = m_list->count() - 1;
        }
        m_list->item(entry)->setSelected(true);
    }
}

int CDlgMergeDatabase_List::FindKnown(const QString& path) const
{
    for (qsizetype i = 0; i < m_known.size(); ++i)
        if (m_known[i].compare(path, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

void CDlgMergeDatabase_List::AddEntry(const QString& path, const QString& text, bool tooltip)
{
    m_known << path;
    // Passing the list as parent appends the item and gives the list its ownership, so no addItem
    // or delete is needed. The new row is the last one, which is why callers take count() - 1 as
    // its index.
    auto* item = new QListWidgetItem(text, m_list);
    if (tooltip)
        item->setToolTip(path);
}

void CDlgMergeDatabase_List::OnBrowse()
{
    const QStringList paths = zr::ZrFilePicker::GetOpenFileNames(Lang("Merge Database", "合并数据库"),
                                                                 ProcessTools::m_strProjectDir,
                                                                 QStringLiteral("Database (*.zdb)"), this);
    // An empty result changes nothing. Files already listed are just selected, and rows selected
    // before stay selected.
    for (const QString& path : paths) {
        int entry = FindKnown(path);
        if (entry < 0) {
            AddEntry(path, MergeListFileName(path), true);
            entry = m_list->count() - 1;
        }
        m_list->item(entry)->setSelected(true);
    }
}

void CDlgMergeDatabase_List::OnSelectAll()
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setSelected(true);
}

void CDlgMergeDatabase_List::OnDeselectAll()
{
    for (int i = 0; i < m_list->count(); ++i)
        m_list->item(i)->setSelected(false);
}

bool CDlgMergeDatabase_List::OnOK()
{
    QStringList chosen;
    // Rows are read from top to bottom, so clicking c and then a in a list of a, b, c gives a, c:
    // the order of the clicks does not count.
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected())
            chosen << m_known[i];
    if (chosen.isEmpty()) {
        zrtool::ToolMessage(Lang("Please select at least one database!", "请至少选择一个数据库！"), this);
        return false;
    }
    // Written only after the test above, so a refused OK leaves the earlier result as it was.
    m_chosen = chosen;
    done(QDialog::Accepted);
    return true;
}

void CDlgMergeDatabase_List::accept()
{
    // The default accept() would close the dialog without filling m_chosen. OnOK() closes it
    // through done(), which does not call accept() again.
    OnOK();
}
