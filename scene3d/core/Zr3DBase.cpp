#include "scene3d/core/Zr3DBase.h"

#include <QOpenGLContext>
#include <QStandardItemModel>

namespace zr::scene3d {

C3DMapReadError::C3DMapReadError(const QString& message)
    : CArchiveException(badSchema, message), m_text(message.toStdString())
{
}
const char* C3DMapReadError::what() const noexcept { return m_text.c_str(); }

Zr3DBase::Zr3DBase() : SceneBox(1, 0, 1, 0, 1, 0) {}
Zr3DBase::~Zr3DBase() = default;
Gl3DContextScope Zr3DBase::MakeCurrent() const { return Gl3DContextScope(this); }
void Zr3DBase::SetViewContext(QOpenGLContext* context, QSurface* surface) { m_viewContext = context; m_viewSurface = surface; }
QOpenGLContext* Zr3DBase::ViewContext() const { return m_viewContext; }
QSurface* Zr3DBase::ViewSurface() const { return m_viewSurface; }
void Zr3DBase::SetLayerTree(QStandardItemModel* tree) { m_tree = tree; }
QStandardItemModel* Zr3DBase::GetLayerTree() const { return m_tree; }
C3DLayer* Zr3DBase::GetLayer(int) const { return nullptr; }
C3DLayer* Zr3DBase::FindLayer(const QString&) const { return nullptr; }
int Zr3DBase::AddLayer(std::unique_ptr<C3DLayer>) { return -1; }
void Zr3DBase::RemoveLayer(C3DLayer*) {}
std::unique_ptr<C3DLayer> Zr3DBase::TakeLayer(C3DLayer*) { return nullptr; }
const D3DBox& Zr3DBase::GetExtent(bool) { return SceneBox; }
bool Zr3DBase::RenumberLayers() { return false; }
QStandardItem* Zr3DBase::FindGroupItem(int) const { return nullptr; }
void Zr3DBase::BuildLayerTree() {}
C3DLayer* Zr3DBase::LayerOfItem(const QStandardItem*) { return nullptr; }
std::vector<C3DLayer*> Zr3DBase::DrawLayerOrder() const { return {}; }
std::vector<C3DLayer*> Zr3DBase::OverlayOrder() const { return {}; }
void Zr3DBase::DrawLayers(const D3Point&) {}
void Zr3DBase::DrawOverlays(const D3Point&) {}
void Zr3DBase::Serialize(CArchive&) {}
void Zr3DBase::RegisterLayerType(int, LayerFactory) {}
void Zr3DBase::UnregisterLayerType(int) {}
std::unique_ptr<C3DLayer> Zr3DBase::CreateLayerForType(int) { return nullptr; }
void Zr3DBase::SetLayerGoingHook(std::function<void(C3DLayer*)>) {}
void Zr3DBase::InsertTreeItem(C3DLayer*) {}
void Zr3DBase::DeleteLayerNow(std::unique_ptr<C3DLayer>) {}

} // namespace zr::scene3d
