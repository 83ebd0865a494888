#pragma once
// The scene of one 3-D map: its ordered layers, the box that spans them, the
// view context they are built and drawn in, and the layer tree of the
// layer pane while the map is the active one. The document owns the scene
// for its whole life; the view only borrows it.
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Scene3DTypes.h"

#include <QPointer>
#include <QString>
#include <Qt>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QOpenGLContext;
class QStandardItem;
class QStandardItemModel;
class QSurface;

namespace zr::scene3d {

// Item data of the layer tree.
inline constexpr int kLayer3DRole = Qt::UserRole + 1; // the C3DLayer* as quintptr; groups: 0
inline constexpr int kImage3DRole = Qt::UserRole + 2; // the image index: groups 0, layers 1

// A scene that cannot be read for a reason the user should see as it is
// (a layer kind this version lacks, an unknown type code). Bad schema;
// what() is the message, in the program's language.
class C3DMapReadError : public CArchiveException {
public:
    explicit C3DMapReadError(const QString& message);
    const char* what() const noexcept override;
    QString Message() const { return m_detail; }

private:
    std::string m_text;
};

class Zr3DBase {
public:
    Zr3DBase();
    // Deletes the layers inside a context scope.
    ~Zr3DBase();
    Zr3DBase(const Zr3DBase&) = delete;
    Zr3DBase& operator=(const Zr3DBase&) = delete;

    // The view's context when it lives, else the shared offscreen one.
    Gl3DContextScope MakeCurrent() const;
    // Set by the view once its context exists; (nullptr, nullptr) when it goes.
    void SetViewContext(QOpenGLContext* context, QSurface* surface);
    QOpenGLContext* ViewContext() const;
    QSurface* ViewSurface() const;

    // Attaching does not fill the tree (BuildLayerTree does). Not owned.
    void SetLayerTree(QStandardItemModel* tree);
    QStandardItemModel* GetLayerTree() const;

    int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
    // Null outside [0, count).
    C3DLayer* GetLayer(int index) const;
    // The first layer of the name, compared ignoring case; null when none.
    C3DLayer* FindLayer(const QString& name) const;
    // Appends a built layer, first removing a layer of the same name
    // (ignoring case); files it in the tree when one is attached. Returns
    // its index, -1 for null.
    int AddLayer(std::unique_ptr<C3DLayer> layer);
    // Deletes a layer of the scene (inside a context scope, after telling
    // the going hook); others and null are ignored.
    void RemoveLayer(C3DLayer* layer);
    // Detaches a layer without deleting it (builders that swap a layer);
    // null when it is not in the scene.
    std::unique_ptr<C3DLayer> TakeLayer(C3DLayer* layer);

    // The box of the visible layers (all when allLayers); (10,0,10,0,10,0)
    // without layers; kept when no layer contributes.
    const D3DBox& GetExtent(bool allLayers);

    // DrawOrder from the tree: one running count over the groups' children.
    // False without a tree.
    bool RenumberLayers();
    // The group item of a code; null without tree or outside 0..21.
    QStandardItem* FindGroupItem(int code) const;
    // Refills the attached tree: five groups, then the layers by DrawOrder
    // (a layer still at -1 takes its index first).
    void BuildLayerTree();
    // The layer of a tree item; null for groups and foreign items.
    static C3DLayer* LayerOfItem(const QStandardItem* item);

    // The 3-D pass: visible, non-transparent world layers by falling
    // opacity, drill traces then contours last.
    std::vector<C3DLayer*> DrawLayerOrder() const;
    // The window pass: visible, non-transparent legends and north arrows in
    // array order.
    std::vector<C3DLayer*> OverlayOrder() const;
    void DrawLayers(const D3Point& origin);
    void DrawOverlays(const D3Point& origin);

    // "3DBase_1.0.0": box, count, then per layer its code and record.
    // Storing sorts the layers by DrawOrder first (the order stays).
    // Loading needs an empty scene and throws CArchiveException; a code
    // outside 0..21 or one without a registered class throws
    // C3DMapReadError. A layer whose reader returns false ends the reading:
    // the layers read so far stay and ReadShortfall says what was lost.
    void Serialize(CArchive& ar);
    // After loading: empty, or names the layer whose reader failed and how
    // many layers after it were not read.
    QString ReadShortfall() const { return m_shortfall; }

    D3DBox SceneBox;
    // The drawing view's light intensity (0.2 .. 0.8), set by the view
    // before each pass: layers that shade their own colours use it.
    float ViewLight = 0.8f;
    // The drawing view's zoom, set with the light: layers whose text keeps
    // a size on screen scale it by this.
    float ViewZoom = 0.55f;

    using LayerFactory = std::function<std::unique_ptr<C3DLayer>(int code)>;
    // Codes 9 and 10 share a class: register the same factory for both.
    // A second registration of a code replaces the first.
    static void RegisterLayerType(int code, LayerFactory factory);
    static void UnregisterLayerType(int code);
    // Null when the code has no class in this build.
    static std::unique_ptr<C3DLayer> CreateLayerForType(int code);
    // Called with a layer just before the scene deletes it, so that a
    // properties pane showing it forgets it. Empty: none.
    static void SetLayerGoingHook(std::function<void(C3DLayer*)> hook);

private:
    void InsertTreeItem(C3DLayer* layer);

    std::vector<std::unique_ptr<C3DLayer>> m_layers;
    QPointer<QStandardItemModel> m_tree;
    QPointer<QOpenGLContext> m_viewContext;
    QSurface* m_viewSurface = nullptr;
    QString m_shortfall;
};

} // namespace zr::scene3d
