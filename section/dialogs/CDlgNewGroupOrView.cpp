/*
 * Makes an empty layer or a new top-level view on a section page as one undoable change.
 * OnSelchangeType fills the parent list with view kinds or with view ids, depending on the type
 * chosen. OnBnClickedOk reads the fields, asks before a taken name is replaced, then hands over to
 * NewTopLevelView or NewSublayer. Those two work without the dialog: they open an edit scope when
 * there is a document, change the page, record the change when the page has a history and mark the
 * document modified. RunNewGroupOrView sets the page before OnInitDialog, which needs it to list
 * the views.
 */
#include "section/dialogs/CDlgNewGroupOrView.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/ZrBase.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SecCompoundRecord.h"
#include "section/dialogs/SectionDialogText.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

using zr::section::Tr;
using zr::model::CBaseGroup;
using zr::model::ParentName;
using zr::model::ZrSecBasemap;

namespace {

// Page units for a layer's coordinates.
constexpr int kPageCoordinates = 16;

// The question before a name already taken is reused.
bool AskReplace(QWidget* parent)
{
    return zr::ZrMessageBox::AskYesNo(
        Tr("The layer already exists, whether to replace it!", "图层已存在，是否替换！"), Tr("New", "新建"), parent);
}

// The top-level view of that name, in any letter case (the case in which
// adding a view would find it again instead of making one).
ParentName* TopLevelView(ZrSecBasemap& page, const QString& name)
{
    // An exact match wins, so with both "Plan" and "PLAN" at the top level, asking for "PLAN"
    // gives that one and not whichever comes first in the list.
    if (ParentName* exact = page.FindView(name, -1))
        return exact;
    for (const ParentName& view : page.Views()) {
        if (view.nParentId == -1 && view.strName.compare(name, Qt::CaseInsensitive) == 0)
            return page.GetViewById(view.nId);
    }
    return nullptr;
}

} // namespace

CDlgNewGroupOrView::CDlgNewGroupOrView(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("New Layer", "新建图层"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\NewSectionLayer.htm"));
    m_cmbType = new QComboBox(this);
    m_editName = new QLineEdit(this);
    m_cmbParent = new QComboBox(this);
    m_parentLabel = new QLabel(this);
    SetControlId(m_cmbType, kTypeList);
    SetControlId(m_editName, kNameEdit);
    SetControlId(m_cmbParent, kParentList);
    SetControlId(m_parentLabel, kParentLabel);
    m_cmbType->setToolTip(Tr("An empty layer in a view, or a new view", "视图中的空图层，或新视图"));
    m_cmbParent->setToolTip(Tr("The view the layer goes in, or the kind of the new view", "图层所属的视图，或新视图的类型"));
    // The list type is spelled out because the three pointers have different classes, so a bare
    // braced list would not compile here.
    for (QWidget* field : std::initializer_list<QWidget*>{m_cmbType, m_editName, m_cmbParent})
        field->setMinimumWidth(200);
    m_parentLabel->setBuddy(m_cmbParent);

    auto* rows = new QGridLayout;
    auto* typeLabel = new QLabel(Tr("Layer Type", "图层类型"), this);
    typeLabel->setBuddy(m_cmbType);
    auto* nameLabel = new QLabel(Tr("Layer Name", "图层名称"), this);
    nameLabel->setBuddy(m_editName);
    rows->addWidget(typeLabel, 0, 0);
    rows->addWidget(m_cmbType, 0, 1);
    rows->addWidget(nameLabel, 1, 0);
    rows->addWidget(m_editName, 1, 1);
    rows->addWidget(m_parentLabel, 2, 0);
    rows->addWidget(m_cmbParent, 2, 1);
    rows->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Make the layer", "新建图层")));

    // The activated signal comes from a choice by the user, not from setCurrentIndex, so
    // OnInitDialog has to call OnSelchangeType itself.
    connect(m_cmbType, &QComboBox::activated, this, [this] { OnSelchangeType(); });
}

CDlgNewGroupOrView::~CDlgNewGroupOrView() = default;

void CDlgNewGroupOrView::OnInitDialog()
{
    m_cmbType->clear();
    // The order of these entries is a contract: the index is stored in m_nType and returned by
    // RunNewGroupOrView, 0 for a sublayer and 1 for a view.
    m_cmbType->addItem(Tr("Sublayer", "子图层"));
    m_cmbType->addItem(Tr("View", "视图"));
    m_cmbType->setCurrentIndex(0);
    m_editName->clear();
    OnSelchangeType();
}

void CDlgNewGroupOrView::OnSelchangeType()
{
    const int type = m_cmbType->currentIndex();
    // Index -1 means no type is chosen; the parent list then stays as it was.
    if (type < 0)
        return;
    // The entries carry different data for each type, so the old ones must go before the new ones
    // are added.
    m_cmbParent->clear();
    if (type == 1) {
        m_parentLabel->setText(Tr("View Type", "视图类型"));
        m_cmbParent->addItem(Tr("Map", "图件"), zr::model::kViewKindPlan);
        m_cmbParent->addItem(Tr("Section Map", "剖面图"), zr::model::kViewKindSectionSet);
        m_cmbParent->setCurrentIndex(0);
        return;
    }
    m_parentLabel->setText(Tr("Layer belongs to Map", "图层所属图件"));
    // Without a map the list stays empty, and OnBnClickedOk then refuses to go on.
    if (!m_pSecMap)
        return;
    // Every view that takes layers, each followed by its descendants.
    std::vector<int> ids;
    m_pSecMap->CollectViewTree(-1, ids);
    for (int id : ids) {
        const ParentName* view = m_pSecMap->GetViewById(id);
        if (!view || view->nKind == zr::model::kViewKindMain || view->nKind == zr::model::kViewKindSectionSet)
            continue;
        // The id travels with the name as item data, so views that share a name are still told
        // apart on OK.
        m_cmbParent->addItem(view->strName, id);
    }
    if (m_cmbParent->count() > 0)
        m_cmbParent->setCurrentIndex(0);
}

bool CDlgNewGroupOrView::OnBnClickedOk()
{
    ClearCheckSet();
    AddCheckComboBox(m_cmbType, kTextNotEmpty, true);
    AddCheckEditBox(m_editName, kTextNotEmpty, true);
    AddCheckComboBox(m_cmbParent, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    if (!m_pSecMap || m_cmbParent->currentIndex() < 0)
        return false;
    m_nType = m_cmbType->currentIndex();
    const QString name = m_editName->text();
    // The meaning depends on the type: for "View" it is a view kind, such as kViewKindSectionSet
    // for "Section Map"; for "Sublayer" it is the id of the view that takes the layer.
    const int value = m_cmbParent->currentData().toInt();
    ZrSecBasemap& page = *m_pSecMap;

    if (m_nType == 1) {
        const bool taken = TopLevelView(page, name) != nullptr;
        if (taken && !AskReplace(this))
            return false;
        // `taken` doubles as the permission to replace, since a "No" has already returned above.
        // The function repeats the same lookup, so it does not answer Exists here.
        return zr::section::NewTopLevelView(page, m_pDoc, name, value, taken) != zr::section::NewLayerOutcome::NoTarget;
    }
    // Layer names are looked up within the chosen view, so the same name in another view raises no
    // question.
    const bool taken = page.FindGroupInView(name, value) != nullptr;
    if (taken && !AskReplace(this))
        return false;
    // NoTarget, when the view id is no longer on the page, keeps the dialog open.
    return zr::section::NewSublayer(page, m_pDoc, name, value, taken) != zr::section::NewLayerOutcome::NoTarget;
}

void CDlgNewGroupOrView::accept()
{
    if (OnBnClickedOk())
        CZoralDialogEx::accept();
}

namespace zr::section {

NewLayerOutcome NewTopLevelView(ZrSecBasemap& page, zr::ZrPageDocument* doc, const QString& name, int kind,
                                bool replace)
{
    const ParentName* existing = TopLevelView(page, name);
    if (existing && !replace)
        return NewLayerOutcome::Exists;
    // The scope lives until the function returns, so it spans the page changes, the history entry
    // and the modified flag. It opens after the Exists check, so a refused name does not touch the
    // document.
    std::unique_ptr<zr::MapEditScope> scope;
    if (doc)
        scope = std::make_unique<zr::MapEditScope>(doc);
    zr::model::CSecHTYStack* history = page.GetHistory();
    auto record = std::make_unique<SecCompoundRecord>();
    // The old view has to leave before FindOrAddView runs, or that call would find it again by
    // name. Its id is copied first because `existing` must not be read once the view is detached;
    // at the end it is only tested for null.
    if (existing) {
        // The old view leaves with everything in it; the record owns it.
        const int oldId = existing->nId;
        auto removed = std::make_unique<zr::model::CSecHTYViewObject>(zr::model::kSecHtyDeleteViews);
        std::vector<CBaseGroup*> layers;
        page.GetViewSubtree(oldId, removed->views, layers);
        std::vector<std::unique_ptr<CBaseGroup>> taken;
        // GetViewSubtree gives plain pointers; DetachGroup turns each into an owned layer, and one
        // that yields nothing is left out of the record.
        for (CBaseGroup* layer : layers) {
            if (auto owned = page.DetachGroup(layer))
                taken.push_back(std::move(owned));
        }
        removed->SetLayers(std::move(taken));
        page.DetachView(oldId);
        record->parts.push_back(std::move(removed));
    }
    const int image = kind == zr::model::kViewKindSectionSet ? zr::model::kSecTreeImageSectionSet
                                                              : zr::model::kSecTreeImagePlan;
    const int id = page.FindOrAddView(name, -1, *page.GetPageRect(), kind, image);
    page.RebuildLayerTree(true);
    auto created = std::make_unique<zr::model::CSecHTYViewObject>(zr::model::kSecHtyCreateViews);
    std::vector<CBaseGroup*> none;
    // The view is new and holds no layers, so only its view entry matters and the layer list is
    // dropped.
    page.GetViewSubtree(id, created->views, none);
    record->parts.push_back(std::move(created));
    // One Undo takes the new view away and brings a replaced one back.
    if (history) {
        // A plain addition has one part and is pushed by itself; a replacement has two, the
        // removal and then the creation, and goes in as one compound step. Without a history the
        // record is destroyed on return, along with the layers it owns.
        if (record->parts.size() == 1)
            history->Push(std::move(record->parts.front()));
        else
            history->Push(std::move(record));
    }
    if (doc)
        doc->SetModifiedFlag(true);
    return existing ? NewLayerOutcome::Replaced : NewLayerOutcome::Made;
}

NewLayerOutcome NewSublayer(ZrSecBasemap& page, zr::ZrPageDocument* doc, const QString& name, int viewId,
                            bool replace)
{
    const ParentName* view = page.GetViewById(viewId);
    if (!view)
        return NewLayerOutcome::NoTarget;
    CBaseGroup* existing = page.FindGroupInView(name, viewId);
    if (existing && !replace)
        return NewLayerOutcome::Exists;
    std::unique_ptr<zr::MapEditScope> scope;
    if (doc)
        scope = std::make_unique<zr::MapEditScope>(doc);
    zr::model::CSecHTYStack* history = page.GetHistory();
    if (existing) {
        // The history keeps the layer as it was; its copy in the page is emptied.
        if (history)
            history->RecordEditGroup(existing);
        // The layer is looked up again after recording instead of reusing `existing`, since the
        // page may now hold a different object under that name.
        if (CBaseGroup* current = page.FindGroupInView(name, viewId))
            current->ClearFeatures();
        if (doc)
            doc->SetModifiedFlag(true);
        return NewLayerOutcome::Replaced;
    }
    auto layer = std::make_unique<CBaseGroup>();
    layer->SetCoordKind(kPageCoordinates);
    CBaseGroup* added = page.AddGroup(name, std::move(layer), view->strName, viewId, true);
    // Recording follows AddGroup because ownership has moved to the page by then; `added` is the
    // pointer to use, as `layer` is empty after the move.
    if (history && added)
        history->RecordAddGroup(added);
    if (doc)
        doc->SetModifiedFlag(true);
    return NewLayerOutcome::Made;
}

int RunNewGroupOrView(ZrSecBasemap& page, zr::ZrPageDocument* doc, QWidget* parent)
{
    CDlgNewGroupOrView dialog(parent);
    dialog.m_pSecMap = &page;
    dialog.m_pDoc = doc;
    dialog.OnInitDialog();
    if (zr::ZrModalDialog::Run(dialog) != QDialog::Accepted)
        return -1;
    // Valid after acceptance only: OnBnClickedOk sets m_nType before it asks about replacing, so a
    // cancelled dialog may hold a type for which nothing was made.
    return dialog.m_nType;
}

} // namespace zr::section
