#pragma once
// What a section or integrated map puts into the layer clipboard, and how a
// paste reads the clipboard back as view records and layers. The clipboard
// holds copies, so a paste after the source layer or map is gone still has
// whole data.
#include "app/CMainFrame.h"
#include "map/model/ZrSecBasemap.h"

#include <memory>
#include <vector>

namespace zr::model {
class CBaseGroup;
} // namespace zr::model

namespace zr {

// The record of one copied section view.
class ZrSecClipView : public ZrLayerClipItem {
public:
    std::unique_ptr<ZrLayerClipItem> Clone() const override;

    model::ParentName view;
};

// Empties the clipboard and puts the view's subtree into it: the records of
// the view and its descendants and copies of their layers in draw order;
// the kind is the view's kind. Nothing for an unknown view.
void CopySectionViewToClipboard(LayerClipboard& clipboard, const model::ZrSecBasemap& page, int viewId);
// Empties the clipboard and puts a copy of the layer into it: kind 5, 6 or 7
// for a layer of a view of kind 1, 2 or 4; 5 for a layer of the main view
// and 7 for one of a section group (a layer of the page, or of one section).
void CopySectionLayerToClipboard(LayerClipboard& clipboard, const model::ZrSecBasemap& page,
                                 const model::CBaseGroup& layer);
// The clipboard as a paste takes it: view records (section views as they
// were copied, plan views as records of the clipboard's kind) and the
// copied layers, which the paste clones.
void ReadLayerClipboard(const LayerClipboard& clipboard, std::vector<model::ParentName>& views,
                        std::vector<model::CBaseGroup*>& groups);

} // namespace zr
