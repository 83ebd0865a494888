#include "libs/strata/model/ZrGeoModelBase.h"

#include "platform/archive/CArchive.h"

#include <QStandardItemModel>

namespace zr::strata {

struct ZrGeoModelBase::SurfaceCache {};

ZrGeoModelBase::ZrGeoModelBase() = default;
ZrGeoModelBase::~ZrGeoModelBase() = default;

void ZrGeoModelBase::Set3DBox(const Box3D& box) { m_box = box; }
void ZrGeoModelBase::SetGeoModelIni(const QString& modelPath) { m_modelPath = modelPath; }
QString ZrGeoModelBase::GetGeoModelIni() const { return m_modelPath + QStringLiteral(".ini"); }
void ZrGeoModelBase::SetSurfaceGrdPath(const QString& path) { m_surfacePath = path; }
double ZrGeoModelBase::SurfaceZ(double, double) const { return kGeoNullZ; }
void ZrGeoModelBase::AddDefaultSurfacePlan() { AddPlan(QStringLiteral("Surface"), m_box.maxZ); }
const StrataParam* ZrGeoModelBase::GetStrata(const QString&) const { return nullptr; }
C2DGMLayer* ZrGeoModelBase::Get2DLayer(int index) const
{
    return index >= 0 && index < int(m_layers.size()) ? m_layers[size_t(index)].get() : nullptr;
}
C2DGMLayer* ZrGeoModelBase::Get2DLayerByID(int id) const
{
    for (const auto& l : m_layers)
        if (l->id == id)
            return l.get();
    return nullptr;
}
int ZrGeoModelBase::Get2DLayerID(const C2DGMLayer* layer) const { return layer ? layer->id : -1; }
void ZrGeoModelBase::Set2DPlanActive(int id) { m_activePlan = id; }
void ZrGeoModelBase::Set2DSectionActive(int id) { m_activeSection = id; }
QString ZrGeoModelBase::GetLayerName(const C2DGMLayer* layer) const { return layer ? layer->name : QString(); }
C2DGMLayer* ZrGeoModelBase::AddPlan(const QString& name, double elevation)
{
    auto layer = std::make_unique<C2DGMLayer>(*this, kLayerPlan);
    layer->name = name;
    layer->elevation = elevation;
    layer->id = m_nextLayerId++;
    m_activePlan = layer->id;
    m_layers.push_back(std::move(layer));
    return m_layers.back().get();
}
C2DGMLayer* ZrGeoModelBase::AddSection(const QString& name, const std::vector<QPointF>& trace)
{
    auto layer = std::make_unique<C2DGMLayer>(*this, kLayerSection);
    layer->name = name;
    layer->trace = trace;
    layer->id = m_nextLayerId++;
    m_activeSection = layer->id;
    m_layers.push_back(std::move(layer));
    return m_layers.back().get();
}
bool ZrGeoModelBase::Rename2DLayer(C2DGMLayer* layer, const QString& name)
{
    if (!layer || name.isEmpty())
        return false;
    layer->name = name;
    return true;
}
bool ZrGeoModelBase::Delete2DLayer(C2DGMLayer*) { return false; }
GeoKernelInput ZrGeoModelBase::MakeKernelInput() const { return {}; }
bool ZrGeoModelBase::Compute(QString* error, const GeoProgress& progress)
{
    return ComputeGeoModel(MakeKernelInput(), m_result, error, progress);
}
void ZrGeoModelBase::InputsChanged() { ++m_generation; }
void ZrGeoModelBase::SetTreeCtrl(QStandardItemModel* tree) { m_tree = tree; }
void ZrGeoModelBase::RefreshTreeCtrl() {}
void ZrGeoModelBase::Set2DLayerTreeCtrl(C2DGMLayer*) {}
void ZrGeoModelBase::Serialize(CArchive&) {}

} // namespace zr::strata
