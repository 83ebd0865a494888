/*
 * Offers the current line's array labels in a combo box and deletes all columns of the chosen one.
 * Both constructors run build, which fills the box through ArrayLabels; OnOK turns the chosen
 * label back into column indices with ArrayMembers and passes them to DeleteColumns. With the
 * database constructor m_view stays null, and the view refresh is skipped.
 */
#include "database/tools/columns/delete/CDlgDeleteArray.h"

#include <QDialogButtonBox>
#include <QComboBox>
#include <QGridLayout>
#include <QVBoxLayout>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/DeleteColumns.h"
#include "database/tools/columns/delete/ZrArrayColumns.h"
#include "database/tools/columns/delete/ZrColumnEditUi.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

CDlgDeleteArray::CDlgDeleteArray(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_view(view), m_db(view ? view->GetDataBase() : nullptr)
{
    build();
}

CDlgDeleteArray::CDlgDeleteArray(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_db(db)
{
    build();
}

QString CDlgDeleteArray::NoArrayText()
{
    return Lang("Please select the array name!", "请选择阵列名称！");
}

void CDlgDeleteArray::build()
{
    setWindowTitle(Lang("Delete Array", "删除阵列"));
    SetHelpPath(
        QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\DatabaseUtilitiesFolder\\Delete array.htm"));
    auto* grid = new QGridLayout;
    m_array = new QComboBox(this);
    m_array->setMinimumContentsLength(18);
    m_array->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    zrcoledit::AddRow(this, grid, Lang("Array Name", "阵列名称"), m_array, 1554,
                      Lang("The array whose element columns are all deleted", "要删除其全部元素列的阵列"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(zrcoledit::MakeButtons(this, Lang("Delete every column of the array", "删除该阵列的所有数据列")));
    // Passing false keeps labels that differ only in case as separate entries, whereas
    // ArrayMembers matches without regard to case.
    if (m_db)
        m_array->addItems(zrcoledit::ArrayLabels(*m_db, false));
    // An empty box is set to -1, the value OnOK tests to refuse with NoArrayText.
    m_array->setCurrentIndex(m_array->count() > 0 ? 0 : -1);
}

void CDlgDeleteArray::SetArrayLabel(const QString& label)
{
    // The first match wins: with entries "Mag" and "MAG", asking for "mag" selects "Mag".
    for (int i = 0; i < m_array->count(); ++i) {
        if (m_array->itemText(i).compare(label, Qt::CaseInsensitive) == 0) {
            m_array->setCurrentIndex(i);
            return;
        }
    }
    m_array->setCurrentIndex(m_array->count() > 0 ? 0 : -1);
}

// Routes the dialog's standard acceptance through OnOK, which closes with done(); calling accept()
// there would recurse.
void CDlgDeleteArray::accept()
{
    OnOK();
}

bool CDlgDeleteArray::OnOK()
{
    if (m_array->currentIndex() < 0) {
        zrtool::ToolMessage(NoArrayText(), this);
        return false;
    }
    if (!m_db || !m_db->GetCurLine())
        return false;
    // The indices are resolved before the deletion, while the label still has its columns, and the
    // view is refreshed only after it.
    const std::vector<int> members = zrcoledit::ArrayMembers(*m_db, m_array->currentText());
    zrtool::DeleteColumns(*m_db, members, m_view);
    if (m_view)
        m_view->RefreshLineView(m_db->GetIndex(), true);
    done(QDialog::Accepted);
    return true;
}
