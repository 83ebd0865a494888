#pragma once
// What a 3-D view needs of the document that owns its scene, so that the
// view library never links the document window's library.
namespace zr::scene3d {

class Zr3DBase;

class Zr3DSceneOwner {
public:
    virtual ~Zr3DSceneOwner() = default;
    // The scene the owner holds for its whole life; null before one is set.
    virtual Zr3DBase* GetScene() const = 0;
    // Shows the scene in the layer pane's tree.
    virtual void AttachLayerTree() = 0;
    // A change the map saves (camera, layers, order, visibility).
    virtual void MarkSceneModified() = 0;
};

} // namespace zr::scene3d
