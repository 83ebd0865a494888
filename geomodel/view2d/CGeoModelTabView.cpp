/*
 * Keeps one tab with a 2-D view for each layer of the pane's kind and ties the current tab to the
 * model's active layer. SyncTabs walks the model's layers and adds the tabs still lacking through
 * AddLayerTab; the other methods find their tab by comparing layer pointers. A change of the
 * current tab runs OnActivateView, which writes the layer to the model and the document. The
 * m_adding flag holds that back while a tab is being inserted, so filling the pane does not alter
 * the active layer.
 */
#include "geomodel/view2d/CGeoModelTabView.h"

#include "geomodel/CGeoModelDoc.h"
#include "geomodel/view2d/CGeoModelView.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace zr::geomodel {

CGeoModelTabView::CGeoModelTabView(CGeoModelDoc* doc, int kind, QWidget* parent)
    : QWidget(parent), m_doc(doc), m_kind(kind)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    // Connected before the first tab exists. An index of -1, when the last tab goes, gives a null
    // view, which OnActivateView ignores.
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_adding)
            OnActivateView(TabViewAt(index));
    });
    strata::ZrGeoModelBase* model = m_doc ? m_doc->GetModel() : nullptr;
    if (!model)
        return;
    // The active layer is read before the tabs exist: adding them changes
    // nothing in the model.
    const int active = m_kind == strata::kLayerPlan ? model->Get2DPlanActive()
                       : m_kind == strata::kLayerSection ? model->Get2DSectionActive()
                                                          : -1;
    SyncTabs(*model);
    if (strata::C2DGMLayer* layer = model->Get2DLayerByID(active))
        SelectLayerTab(layer);
}

CGeoModelTabView::~CGeoModelTabView() = default;

CGeoModelDoc* CGeoModelTabView::GetDocument() const { return m_doc.data(); }

// Adds tabs but removes none; layers that have a tab are passed over, so it can be called again
// after the model has gained layers.
void CGeoModelTabView::SyncTabs(strata::ZrGeoModelBase& model)
{
    for (int i = 0; i < model.Get2DLayerCount(); ++i) {
        strata::C2DGMLayer* layer = model.Get2DLayer(i);
        if (layer && layer->kind == m_kind && FindLayerTab(layer) < 0)
            AddLayerTab(layer);
    }
}

int CGeoModelTabView::AddLayerTab(strata::C2DGMLayer* layer)
{
    if (!layer)
        return -1;
    CGeoModelView* view = nullptr;
    if (layer->kind == strata::kLayerPlan)
        view = new CGeoModelPlanView(this);
    else if (layer->kind == strata::kLayerSection)
        view = new CGeoModelSecView(this);
    else
        return -1;
    // The order matters: InitView fetches the model from the document, so the document must be set
    // first. The edit mode comes last, so a tab added later joins the mode already in use.
    view->SetLayer(layer);
    if (m_doc && view->GetDocument() != m_doc) {
        view->SetDocument(m_doc);
        view->InitView();
        view->SetEditMode(m_doc->GetEditMode());
    }
    const QString name = layer->Model().GetLayerName(layer);
    // QTabWidget makes the first inserted page current and signals it within addTab. The flag
    // stops that signal from replacing the model's active layer.
    m_adding = true;
    m_tabs->addTab(view, name);
    m_adding = false;
    emit viewAdded(view);
    return m_tabs->count() - 1;
}

CGeoModelView* CGeoModelTabView::TabViewAt(int index) const
{
    return qobject_cast<CGeoModelView*>(m_tabs->widget(index));
}

int CGeoModelTabView::FindLayerTab(const strata::C2DGMLayer* layer) const
{
    if (!layer)
        return -1;
    for (int i = 0; i < m_tabs->count(); ++i) {
        const CGeoModelView* view = TabViewAt(i);
        if (view && view->GetLayer() == layer)
            return i;
    }
    return -1;
}

CGeoModelView* CGeoModelTabView::FindLayerView(const strata::C2DGMLayer* layer) const
{
    const int index = FindLayerTab(layer);
    return index < 0 ? nullptr : TabViewAt(index);
}

void CGeoModelTabView::SelectLayerTab(const strata::C2DGMLayer* layer)
{
    const int index = FindLayerTab(layer);
    if (index >= 0)
        SetCurrentTab(index);
}

void CGeoModelTabView::SetCurrentTab(int index)
{
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

void CGeoModelTabView::RemoveLayerTab(const strata::C2DGMLayer* layer)
{
    const int index = FindLayerTab(layer);
    if (index < 0)
        return;
    // removeTab takes the page out without deleting it, hence the delete. If the page was current,
    // another becomes current during removeTab and its layer is made active.
    QWidget* view = m_tabs->widget(index);
    m_tabs->removeTab(index);
    delete view;
}

void CGeoModelTabView::RenameLayerTab(const strata::C2DGMLayer* layer)
{
    const int index = FindLayerTab(layer);
    // A null layer gives index -1 above, so it is not dereferenced here.
    if (index >= 0)
        m_tabs->setTabText(index, layer->Model().GetLayerName(layer));
}

CGeoModelView* CGeoModelTabView::ActiveView() const { return TabViewAt(m_tabs->currentIndex()); }

int CGeoModelTabView::TabCount() const { return m_tabs->count(); }

// Runs for clicks on a tab and for SetCurrentTab alike. The model's active id and the document's
// tree item are set before the redraw, so the views paint with the new choice.
void CGeoModelTabView::OnActivateView(CGeoModelView* view)
{
    if (!view || !view->GetLayer() || !m_doc)
        return;
    strata::ZrGeoModelBase* model = m_doc->GetModel();
    if (!model)
        return;
    strata::C2DGMLayer* layer = view->GetLayer();
    if (m_kind == strata::kLayerPlan) {
        model->Set2DPlanActive(model->Get2DLayerID(layer));
        m_doc->SetActivePlanItem(layer->treeItem);
    } else if (m_kind == strata::kLayerSection) {
        model->Set2DSectionActive(model->Get2DLayerID(layer));
        m_doc->SetActiveSectionItem(layer->treeItem);
    } else {
        return;
    }
    m_doc->RedrawViews();
}

} // namespace zr::geomodel
