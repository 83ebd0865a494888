#pragma once
// The polygon index moved to the database library, where the model folders
// (voxel clipping) reach it without the database window.
#include "libs/linedb/PolygonSet.h"
