#include "scene3d/voxel/VoxelModel.h"
