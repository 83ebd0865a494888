#pragma once
// The page of the section benchmarks: an airborne EM survey's
// resistivity-depth cells, 12 blocks of 2,000 stations by 40 layers (960,000
// borderless axis-aligned four-vertex cell polygons) on an A1 page. The
// section window benchmark writes it as a plan map and as an integrated map;
// the section editing benchmark shows the integrated page with small layers
// added over its sections.
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace secbench {

constexpr int kBlocks = 12;
constexpr int kStations = 2000;
constexpr int kLayers = 40;

// A1 across, 2 cm margins; the section group sits 1 cm inside the main view.
constexpr double kPaperWidth = 84.1;
constexpr double kPaperHeight = 59.4;
constexpr double kMargin = 2.0;
constexpr double kLeft = kMargin + 1.0;
constexpr double kTop = kMargin + 1.0;
constexpr double kRight = kPaperWidth - kMargin - 1.0;
constexpr double kBottom = kPaperHeight - kMargin - 1.0;
constexpr double kSlot = (kBottom - kTop) / kBlocks;
constexpr double kGap = 0.25; // between two blocks
constexpr double kCellWidth = (kRight - kLeft) / kStations;
constexpr double kCellHeight = (kSlot - kGap) / kLayers;

// The page rectangle of a block's cells.
zr::model::D2DBox BlockRect(int block);
// The rectangle of a block's section view: its row of the section group,
// as the group's column layout places it.
zr::model::D2DBox SectionRect(int block);

// The colour (0x00BBGGRR) of every cell, block by block, layer by layer:
// log10 resistivity of a layered ground with conductive lenses and noise
// from a fixed seed, through a blue-to-red ramp.
std::vector<std::int32_t> CellColours();

// One block's cells as a layer of borderless polygons; `place` turns page
// centimetres into the layer's coordinates.
std::unique_ptr<zr::model::CBaseGroup> BlockLayer(int block, const std::vector<std::int32_t>& colours,
                                                  const std::function<zr::model::D2DPoint(double, double)>& place);

// The integrated page: a main view named mainName over the page inside the
// margins, a section group view "Sections" (column layout) and in it one
// section view "Line<n>" per block holding the block's cells as the layer
// "Resistivity" in page centimetres. The draw context is fitted to the
// benchmark views' size. sectionIds receives the section views' ids in
// block order (optional).
std::unique_ptr<zr::model::ZrSecBasemap> MakeIntegratedPage(const QString& mainName,
                                                            const std::vector<std::int32_t>& colours,
                                                            std::vector<int>* sectionIds = nullptr,
                                                            int* groupId = nullptr);

} // namespace secbench
