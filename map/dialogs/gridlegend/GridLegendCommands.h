#pragma once
// "Load Grid Legend", a command of the map view.
class CDlgColorLegend;

namespace zr {
class CDlgMapView;
}
namespace zr::model {
class ZrBasemap;
}

namespace zr::gridlegend {

inline constexpr int kCmdLoadGridLegend = 33020;

// True when `page` holds a grid layer (plan or section grid): only then has
// the legend something to explain.
bool PageHasGridLayer(const model::ZrBasemap& page);

// Opens the colour legend dialog on the page of `view` (it stays open while
// the user picks on the map); null when the view shows no page or the map is
// busy with other work.
CDlgColorLegend* OpenGridLegend(CDlgMapView& view);

} // namespace zr::gridlegend
