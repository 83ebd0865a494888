#pragma once
// Pieces the page's surround items (title, title block, north arrow, scale
// bar) share: the features they are built from.
// Everything is in page centimetres (y down); sizes and widths millimetres.
#include "map/model/CBaseGroup.h"

#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>

namespace zr::model {
class ZrBase;
}

namespace zr::items::surround {

inline constexpr std::int32_t kBlack = 0;
inline constexpr std::int32_t kGrey = 0xC0C0C0;

// A page-units annotation in Arial, black, unturned.
std::unique_ptr<zr::model::D2AnnoteFeature> PageText(const QString& text, double x, double y, double sizeMm,
                                                     int anchor);
// Adds the text with its box measured now at the page's horizontal scale
// (1 without a page), as a drawing would measure it.
void AddMeasuredText(zr::model::CBaseGroup& group, std::unique_ptr<zr::model::D2AnnoteFeature> text,
                     const zr::model::ZrBase* page);
// A curve of one part through the points.
void AddLine(zr::model::CBaseGroup& group, std::initializer_list<zr::model::D2DPoint> points, double widthMm);
// A polygon of one ring through the points, solid fill, black border.
void AddRing(zr::model::CBaseGroup& group, std::initializer_list<zr::model::D2DPoint> points,
             std::int32_t fillColor, double borderWidthMm = 0.01);

} // namespace zr::items::surround
