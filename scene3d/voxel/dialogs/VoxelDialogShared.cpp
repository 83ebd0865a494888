/*
 * Fills a combo box with the scene's voxel layers and turns the chosen entry back into a layer;
 * the layer index stored in the entry links the two.
 */
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"

#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Scene3DTypes.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/voxel/layers/C3DVoxel.h"

#include <QComboBox>

namespace zr::scene3d::voxel {

void ListVoxelLayers(QComboBox& list, const Zr3DBase* scene)
{
    list.clear();
    if (scene)
        ListReferenceLayers(list, *scene, [](const C3DLayer& layer) {
            return layer.LayerType == layer3d::kVoxel && dynamic_cast<const C3DVoxel*>(&layer);
        });
}

C3DVoxel* ChosenVoxelLayer(const QComboBox& list, Zr3DBase* scene)
{
    const int index = list.currentIndex();
    if (!scene || index < 0)
        return nullptr;
    // The scene may have changed since the list was filled, so type and class are tested again.
    C3DLayer* layer = scene->GetLayer(list.itemData(index).toInt());
    return layer && layer->LayerType == layer3d::kVoxel ? dynamic_cast<C3DVoxel*>(layer) : nullptr;
}

} // namespace zr::scene3d::voxel
