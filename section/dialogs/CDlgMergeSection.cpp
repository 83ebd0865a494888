/*
 * Moves the sections of one or more top-level section groups into a target group and removes the
 * emptied groups, undoable as one step. CDlgMergeSection collects the target and the source; for
 * several sources it runs CDlgSelectSection, which hands back ids in m_arrViewId.
 * MergeSectionGroups then changes the page and reports an outcome that decides whether the dialog
 * closes. In both dialogs the page pointer has to be set before OnInitDialog, which fills the
 * lists, and accept closes only when OnBnClickedOk answers true.
 */
#include "section/dialogs/CDlgMergeSection.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SecCompoundRecord.h"
#include "section/dialogs/SecModelCalls.h"
#include "section/dialogs/SectionDialogText.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

using zr::section::Tr;
using zr::model::ParentName;
using zr::model::ZrSecBasemap;

namespace {

// The top-level section groups of the page, in view order.
std::vector<const ParentName*> SectionGroups(const ZrSecBasemap& page)
{
    // Parent -1 asks for the top level. Views of another kind, and ids without a view, are left
    // out, so both dialogs draw on the same groups.
    std::vector<int> ids;
    page.GetChildViews(-1, ids);
    std::vector<const ParentName*> groups;
    for (int id : ids) {
        const ParentName* view = page.GetViewById(id);
        if (view && view->nKind == zr::model::kViewKindSectionSet)
            groups.push_back(view);
    }
    return groups;
}

// Moves the highlighted items (or all) of `from` to the end of `to`, in
// their order.
void MoveItems(QListWidget* from, QListWidget* to, bool all)
{
    // Rows are noted first and removed last, so the copying loop works on positions that do not
    // shift.
    std::vector<int> rows;
    for (int row = 0; row < from->count(); ++row) {
        if (all || from->item(row)->isSelected())
            rows.push_back(row);
    }
    for (int row : rows) {
        const QListWidgetItem* item = from->item(row);
        // The view id in Qt::UserRole has to travel with the text, as OnBnClickedOk reads the id
        // alone.
        auto* copy = new QListWidgetItem(item->text());
        copy->setData(Qt::UserRole, item->data(Qt::UserRole));
        to->addItem(copy);
    }
    // Bottom up, because taking a row shifts those below it: for rows 1 and 3, taking 1 first
    // would make 3 name the former row 4. takeItem gives up ownership, hence the delete.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        delete from->takeItem(*it);
}

QPushButton* MoveButton(const char* text, int id, const QString& tip, CZoralDialogEx* owner)
{
    auto* button = new QPushButton(QString::fromLatin1(text), owner);
    CZoralDialogEx::SetControlId(button, id);
    button->setToolTip(tip);
    // Enter then does not press the button that happens to have the focus.
    button->setAutoDefault(false);
    return button;
}

} // namespace

CDlgSelectSection::CDlgSelectSection(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Select Merged Section View", "选择合并的剖面视图"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::.htm"));
    m_lstUnselected = new QListWidget(this);
    m_lstSelected = new QListWidget(this);
    SetControlId(m_lstUnselected, kUnselectedList);
    SetControlId(m_lstSelected, kSelectedList);
    for (QListWidget* list : {m_lstUnselected, m_lstSelected}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        // The order of the selected list becomes the order of merging, so the widget must not sort
        // it.
        list->setSortingEnabled(false);
        list->setMinimumSize(160, 240);
    }
    auto* add = MoveButton(">", kAddButton, Tr("Select the highlighted groups", "选择高亮的剖面组"), this);
    auto* remove = MoveButton("<", kRemoveButton, Tr("Take the highlighted groups back", "移回高亮的剖面组"), this);
    auto* addAll = MoveButton(">>", kAddAllButton, Tr("Select all groups", "选择全部剖面组"), this);
    auto* removeAll = MoveButton("<<", kRemoveAllButton, Tr("Take all groups back", "移回全部剖面组"), this);

    auto* buttons = new QVBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {add, remove, addAll, removeAll})
        buttons->addWidget(b);
    buttons->addStretch(1);

    auto* lists = new QGridLayout;
    lists->addWidget(new QLabel(Tr("Unselected", "未选择"), this), 0, 0);
    lists->addWidget(new QLabel(Tr("Selected", "已选择"), this), 0, 2);
    lists->addWidget(m_lstUnselected, 1, 0);
    lists->addLayout(buttons, 1, 1);
    lists->addWidget(m_lstSelected, 1, 2);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Merge the selected groups", "合并所选剖面组")));

    connect(add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnRemove(); });
    connect(addAll, &QPushButton::clicked, this, [this] { OnAddAll(); });
    connect(removeAll, &QPushButton::clicked, this, [this] { OnRemoveAll(); });
}

CDlgSelectSection::~CDlgSelectSection() = default;

bool CDlgSelectSection::OnInitDialog()
{
    m_lstUnselected->clear();
    m_lstSelected->clear();
    if (!m_pSecMap)
        return false;
    for (const ParentName* group : SectionGroups(*m_pSecMap)) {
        // The target must not be offered as its own source; MergeSectionGroups would refuse the
        // whole merge.
        if (group->nId == m_nExcludeViewId)
            continue;
        auto* item = new QListWidgetItem(group->strName);
        item->setData(Qt::UserRole, group->nId);
        m_lstUnselected->addItem(item);
    }
    return true;
}

void CDlgSelectSection::OnAdd()
{
    MoveItems(m_lstUnselected, m_lstSelected, false);
}

void CDlgSelectSection::OnRemove()
{
    MoveItems(m_lstSelected, m_lstUnselected, false);
}

void CDlgSelectSection::OnAddAll()
{
    MoveItems(m_lstUnselected, m_lstSelected, true);
}

void CDlgSelectSection::OnRemoveAll()
{
    MoveItems(m_lstSelected, m_lstUnselected, true);
}

// Refuses an empty selection with a message; otherwise collects the view ids from top to bottom,
// the order in which the groups are merged.
bool CDlgSelectSection::OnBnClickedOk()
{
    if (m_lstSelected->count() == 0) {
        zr::ZrMessageBox::Show(Tr("Please select a profile data!", "请选择剖面数据！"),
                               Tr("Select Section", "选择剖面"), QMessageBox::Ok, QMessageBox::Critical, this);
        return false;
    }
    for (int row = 0; row < m_lstSelected->count(); ++row)
        m_arrViewId.push_back(m_lstSelected->item(row)->data(Qt::UserRole).toInt());
    return true;
}

void CDlgSelectSection::accept()
{
    if (OnBnClickedOk())
        CZoralDialogEx::accept();
}

CDlgMergeSection::CDlgMergeSection(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Merge Section Views", "合并剖面视图"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\MergeSectionView.htm"));
    m_cmbTarget = new QComboBox(this);
    m_cmbSource = new QComboBox(this);
    SetControlId(m_cmbTarget, kTargetList);
    SetControlId(m_cmbSource, kSourceList);
    m_cmbTarget->setToolTip(Tr("The section group that receives the sections", "接收剖面的剖面组"));
    m_cmbSource->setToolTip(Tr("The section group whose sections move; \"List Selection\" for several",
                               "剖面被移动的剖面组；多个时选\"列表选择\""));
    for (QComboBox* list : {m_cmbTarget, m_cmbSource})
        list->setMinimumWidth(200);

    auto* rows = new QGridLayout;
    auto* targetLabel = new QLabel(Tr("Merge Target", "合并目标"), this);
    targetLabel->setBuddy(m_cmbTarget);
    auto* sourceLabel = new QLabel(Tr("Merge Section View", "合并剖面视图"), this);
    sourceLabel->setBuddy(m_cmbSource);
    rows->addWidget(targetLabel, 0, 0);
    rows->addWidget(m_cmbTarget, 0, 1);
    rows->addWidget(sourceLabel, 1, 0);
    rows->addWidget(m_cmbSource, 1, 1);
    rows->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Move the sections into the target", "将剖面移入目标")));
}

CDlgMergeSection::~CDlgMergeSection() = default;

bool CDlgMergeSection::OnInitDialog()
{
    m_cmbTarget->clear();
    m_cmbSource->clear();
    if (!m_pSecMap)
        return false;
    // Position 0 is no group, which shifts the sources by one against the targets: the first group
    // is 0 in the target list and 1 in the source list.
    m_cmbSource->addItem(Tr("List Selection", "列表选择"), -1);
    for (const ParentName* group : SectionGroups(*m_pSecMap)) {
        m_cmbTarget->addItem(group->strName, group->nId);
        m_cmbSource->addItem(group->strName, group->nId);
    }
    m_cmbTarget->setCurrentIndex(-1);
    m_cmbSource->setCurrentIndex(-1);
    return true;
}

bool CDlgMergeSection::OnBnClickedOk()
{
    ClearCheckSet();
    AddCheckComboBox(m_cmbTarget, kTextNotEmpty, true);
    AddCheckComboBox(m_cmbSource, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    // The positions are tested again because currentData without a selection would turn into 0 and
    // pass for a view id.
    if (!m_pSecMap || m_cmbTarget->currentIndex() < 0 || m_cmbSource->currentIndex() < 0)
        return false;
    const int target = m_cmbTarget->currentData().toInt();
    std::vector<int> sources;
    if (m_cmbSource->currentIndex() > 0) {
        const int source = m_cmbSource->currentData().toInt();
        if (source == target) {
            zr::ZrMessageBox::Show(Tr("Cannot merge with itself!", "不能与自身合并！"), QCoreApplication::applicationName(),
                                   QMessageBox::Ok, QMessageBox::Warning, this);
            return false;
        }
        sources.push_back(source);
    } else {
        // Lives on the stack for this one question. The target is set before OnInitDialog, which
        // leaves it out of the list.
        CDlgSelectSection picker(this);
        picker.m_pSecMap = m_pSecMap;
        picker.m_nExcludeViewId = target;
        picker.OnInitDialog();
        // m_pickerRunner, when set, answers in place of the modal run.
        const int answer = m_pickerRunner ? m_pickerRunner(picker) : zr::ZrModalDialog::Run(picker);
        if (answer != QDialog::Accepted)
            return false;
        sources = picker.m_arrViewId;
    }
    const zr::section::MergeOutcome outcome = zr::section::MergeSectionGroups(*m_pSecMap, m_pDoc, target, sources);
    return outcome == zr::section::MergeOutcome::Merged;
}

void CDlgMergeSection::accept()
{
    if (OnBnClickedOk())
        CZoralDialogEx::accept();
}

namespace zr::section {

// Works in two passes: every section moves into the target, then the emptied groups are taken off
// the page. An empty source list, an unknown target or a target among the sources is refused
// before anything changes. Stopped means a view was gone midway; what had been moved until then
// stays moved.
MergeOutcome MergeSectionGroups(ZrSecBasemap& page, zr::ZrPageDocument* doc, int targetId,
                                const std::vector<int>& sourceIds)
{
    if (sourceIds.empty() || !page.GetViewById(targetId))
        return MergeOutcome::NothingToMerge;
    // The second pass would otherwise delete the target with everything just moved into it.
    if (std::find(sourceIds.begin(), sourceIds.end(), targetId) != sourceIds.end())
        return MergeOutcome::MergedWithItself;
    // Spans the rest of the function, the rebuild included; without a document there is no scope.
    std::unique_ptr<zr::MapEditScope> scope;
    if (doc)
        scope = std::make_unique<zr::MapEditScope>(doc);
    zr::model::CSecHTYStack* history = page.GetHistory();
    // Every step of the merge records itself; together they are one Undo.
    SecHistoryGroup step(history);
    bool changed = false;
    MergeOutcome outcome = MergeOutcome::Merged;
    // All sections move first, then the emptied groups leave: the sections
    // of each group keep their order behind the target's, as no view has
    // left the page while they are placed.
    std::vector<int> moved;
    for (int source : sourceIds) {
        // A repeated id is merged once: for sources 5, 7, 5 the last is skipped.
        if (std::find(moved.begin(), moved.end(), source) != moved.end())
            continue;
        if (!page.GetViewById(source)) {
            outcome = MergeOutcome::Stopped;
            break;
        }
        // The children are listed before the first one moves, so the loop does not depend on the
        // page's changing tree.
        std::vector<int> children;
        page.GetChildViews(source, children);
        for (int child : children) {
            if (!page.GetViewById(child)) {
                outcome = MergeOutcome::Stopped;
                break;
            }
            std::vector<ParentName> views;
            std::vector<zr::model::CBaseGroup*> layers;
            page.GetViewSubtree(child, views, layers);
            MergeViewsInto(page, targetId, views, layers);
            changed = true;
        }
        // The group that stopped is not added to `moved`, so the second pass leaves it on the page
        // along with the sections it still has.
        if (outcome != MergeOutcome::Merged)
            break;
        moved.push_back(source);
    }
    for (int source : moved) {
        // The group leaves the page; its records and layers live on in the
        // history, which brings them back on Undo.
        std::vector<ParentName> views;
        std::vector<zr::model::CBaseGroup*> layers;
        // Read before the layers are detached and the view leaves, since the history needs the
        // complete records.
        page.GetViewSubtree(source, views, layers);
        std::vector<std::unique_ptr<zr::model::CBaseGroup>> taken;
        for (zr::model::CBaseGroup* layer : layers) {
            // Ownership passes from the page to `taken`; a layer the page does not hand over is
            // skipped.
            if (auto owned = page.DetachGroup(layer))
                taken.push_back(std::move(owned));
        }
        // Without a history, `taken` destroys the layers at the end of this pass.
        if (history)
            history->RecordDeleteViews(views, std::move(taken));
        page.DetachView(source);
        changed = true;
    }
    step.Close();
    // A merge that stopped halfway still rebuilds the tree and marks the document, as long as
    // something moved.
    if (changed) {
        page.RebuildLayerTree(true);
        if (doc)
            doc->SetModifiedFlag(true);
    }
    return outcome;
}

// The page is handed over before OnInitDialog, which would fill no lists without it. True means
// the merge went through completely.
bool RunMergeSection(ZrSecBasemap& page, zr::ZrPageDocument* doc, QWidget* parent)
{
    CDlgMergeSection dialog(parent);
    dialog.m_pSecMap = &page;
    dialog.m_pDoc = doc;
    dialog.OnInitDialog();
    return zr::ZrModalDialog::Run(dialog) == QDialog::Accepted;
}

} // namespace zr::section
