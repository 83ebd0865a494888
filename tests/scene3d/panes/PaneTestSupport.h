/*
 * Builds everything a layer pane needs around one scene, with no main window. The scene writes its
 * layers as items into a shared model, the pane shows that model, and the context source leads the
 * pane to the document, the view and the properties. Changes therefore pass from item to layer and
 * back as in use. The language and the layer hook are shared by the whole program, so the
 * destructor puts back the one and clears the other, and only one object should live at a time.
 */
#pragma once
// A 3-D layer pane and a properties dock over a shown view's scene, the
// pane's context pointing at them, for the pane's tests.
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/panes/C3DLayersManager.h"
#include "scene3d/panes/CDlgDockLayer.h"
#include "scene3d/panes/CDockLayer.h"
#include "tests/scene3d/view/View3DTestSupport.h"

#include <QStandardItem>
#include <QStandardItemModel>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace zr::scene3d::test {

class PaneOverView {
public:
    // A scene passed in may already hold layers; BuildLayerTree then makes their items.
    explicit PaneOverView(std::unique_ptr<Zr3DBase> scene = std::make_unique<Zr3DBase>())
        : shown(std::move(scene)), m_language(zr::GetLanguage())
    {
        zr::SetLanguage(1);
        shown.Scene().SetLayerTree(&model);
        shown.Scene().BuildLayerTree();
        pane.SetModel(&model);
        // The context is put together on every call, so the pane keeps no copy of these pointers.
        pane.SetContextSource([this] {
            C3DPaneContext ctx;
            ctx.owner = &shown.doc;
            ctx.view = shown.view;
            ctx.properties = dock.LayerDialog();
            return ctx;
        });
        // As the program does: a deleted layer leaves the properties.
        Zr3DBase::SetLayerGoingHook([this](C3DLayer* layer) {
            if (dock.ShownLayer() == layer)
                dock.LayerDialog()->ShowLayer(nullptr);
        });
    }
    ~PaneOverView()
    {
        // The hook captures this object, so it goes before the members it uses are destroyed.
        Zr3DBase::SetLayerGoingHook({});
        zr::SetLanguage(m_language);
    }
    PaneOverView(const PaneOverView&) = delete;
    PaneOverView& operator=(const PaneOverView&) = delete;

    Zr3DBase& Scene() { return shown.Scene(); }
    C3DLayer* Add(int type, const QString& name)
    {
        auto layer = std::make_unique<C3DLayer>(type);
        layer->SetName(name);
        C3DLayer* raw = layer.get();
        Scene().AddLayer(std::move(layer));
        // The scene owns the layer; this pointer is good until the layer is deleted.
        return raw;
    }
    // The layer names of a layer's group, top first.
    static QStringList GroupNames(const C3DLayer* layer)
    {
        QStringList names;
        const QStandardItem* group = layer->TreeItem ? layer->TreeItem->parent() : nullptr;
        for (int r = 0; group && r < group->rowCount(); ++r)
            names << Zr3DBase::LayerOfItem(group->child(r))->GetName();
        return names;
    }

    ShownView shown;
    QStandardItemModel model;
    CDockLayer dock;
    C3DLayersManager pane;

private:
    int m_language;
};

} // namespace zr::scene3d::test
