#include "geomodel/CGeoModelDoc.h"

#include "geomodel/CChildFrameGeoModel.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "platform/archive/CArchive.h"

#include <QStandardItemModel>

namespace zr::geomodel {

namespace {
QPointer<QStandardItemModel> g_modelTree;
strata::ZrGeoModelBase* g_shownModel = nullptr;
} // namespace

CGeoModelDoc::CGeoModelDoc(QObject* parent) : ZrFileDocument(parent) {}
CGeoModelDoc::~CGeoModelDoc()
{
    if (g_shownModel == m_model.get())
        g_shownModel = nullptr;
}

void CGeoModelDoc::SetEditMode(int mode) { m_editMode = mode; }
void CGeoModelDoc::SetFrame(CChildFrameGeoModel* frame) { m_frame = frame; }
CChildFrameGeoModel* CGeoModelDoc::Frame() const { return m_frame; }
void CGeoModelDoc::RedrawViews() {}
void CGeoModelDoc::ActivateModelTree() {}
void CGeoModelDoc::SetActivePlanItem(QStandardItem*) {}
void CGeoModelDoc::SetActiveSectionItem(QStandardItem*) {}
void CGeoModelDoc::ShowLayer(strata::C2DGMLayer*) {}
CGeoModelPlanView* CGeoModelDoc::GetActivePlanView() const { return nullptr; }
CGeoModelView* CGeoModelDoc::GetActiveSectionView() const { return nullptr; }
CGeoModelTabView* CGeoModelDoc::GetPlanTabView() const { return nullptr; }
CGeoModelTabView* CGeoModelDoc::GetSectionTabView() const { return nullptr; }
CGeoModel3DView* CGeoModelDoc::GetModel3DView() const { return nullptr; }
void CGeoModelDoc::SetModelTree(QStandardItemModel* tree) { g_modelTree = tree; }
QStandardItemModel* CGeoModelDoc::ModelTree() { return g_modelTree; }
strata::ZrGeoModelBase* CGeoModelDoc::ShownModel() { return g_shownModel; }
void CGeoModelDoc::Serialize(CArchive& ar)
{
    if (m_model)
        m_model->Serialize(ar);
}
bool CGeoModelDoc::OnNewDocument()
{
    if (!m_model)
        m_model = std::make_unique<strata::ZrGeoModelBase>();
    return ZrFileDocument::OnNewDocument();
}
bool CGeoModelDoc::OnCommand(int) { return false; }
bool CGeoModelDoc::OnUpdateCommand(int, ZrCommandState&) { return false; }

} // namespace zr::geomodel
