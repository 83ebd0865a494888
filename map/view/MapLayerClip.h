#pragma once
// What a plan map puts into the layer clipboard: a view record describing a
// whole view (or the whole map) and clones of its layers. The clipboard owns
// its own copies, so deleting a copied layer or closing its map afterwards
// leaves the clipboard's contents whole.
#include "app/CMainFrame.h"
#include "map/model/Geometry.h"

#include <QString>

#include <memory>

namespace zr::model {
class CBaseGroup;
class ZrBase;
class ZrBasemap;
} // namespace zr::model

namespace zr {

// The record of one copied view.
class ZrLayerClipView : public ZrLayerClipItem {
public:
    std::unique_ptr<ZrLayerClipItem> Clone() const override;

    QString name;
    int kind = 2;      // 1 the view "Base Map", 2 any other view
    int layoutKind = 2; // the same value; the section page keeps both
    bool visible = true;
    bool frameShown = true;
    int parentId = -1;
    int treeImage = 0;
    double scale = 1.0;
    model::D2DBox extent;     // page units
    model::D2DBox dataExtent; // map coordinates (views other than "Base Map")
};

// One copied layer: a deep copy made when it was copied.
class ZrLayerClipGroup : public ZrLayerClipItem {
public:
    explicit ZrLayerClipGroup(std::unique_ptr<model::CBaseGroup> group);
    ~ZrLayerClipGroup() override;
    std::unique_ptr<ZrLayerClipItem> Clone() const override;

    const model::CBaseGroup* Group() const { return m_group.get(); }
    // The copy keeps its source page for converting map coordinates at a
    // paste; once that page is gone the copy no longer refers to it.
    void ForgetPage(const model::ZrBase* page);

private:
    std::unique_ptr<model::CBaseGroup> m_group;
};

// Empties the clipboard and puts a clone of `group` into it: kind 5 for a
// layer of "Base Map" (any case), else 6. Nothing for a null group.
void CopyLayerToClipboard(LayerClipboard& clipboard, const model::CBaseGroup* group);
// Empties the clipboard and puts view `view` of `page` into it: one record
// (named "Base Map", or after the map window without its extension) with
// the view's extent widened by 5 % each way (and, for views other than
// "Base Map", that extent in map coordinates and the page's scale / 100),
// and clones of the view's layers in draw order. Kind 1 for "Base Map",
// else 2.
void CopyViewToClipboard(LayerClipboard& clipboard, model::ZrBasemap& page, const QString& view,
                         const QString& windowName);
// The window's name without its extension; empty when it has no ".".
QString MapClipBaseName(const QString& windowName);
// Every copied layer of the clipboard that still refers to page lets go of it.
void ForgetClipboardPage(LayerClipboard& clipboard, const model::ZrBase* page);

} // namespace zr
