#pragma once
// The plan and section panes of a model window: one tab per plan (or
// section) layer, each holding that layer's 2-D view; selecting a tab makes
// its layer the model's active plan (section).
#include <QPointer>
#include <QWidget>

class QTabWidget;

namespace zr::strata {
class C2DGMLayer;
class ZrGeoModelBase;
} // namespace zr::strata

namespace zr::geomodel {

class CGeoModelDoc;
class CGeoModelView;

class CGeoModelTabView : public QWidget {
    Q_OBJECT
public:
    // kind: 0 plans, 1 sections. Fills its tabs from the document's model.
    CGeoModelTabView(CGeoModelDoc* doc, int kind, QWidget* parent = nullptr);
    ~CGeoModelTabView() override;

    int Kind() const { return m_kind; }
    CGeoModelDoc* GetDocument() const;
    void SyncTabs(strata::ZrGeoModelBase& model);
    int AddLayerTab(strata::C2DGMLayer* layer);
    int FindLayerTab(const strata::C2DGMLayer* layer) const;
    CGeoModelView* FindLayerView(const strata::C2DGMLayer* layer) const;
    void SelectLayerTab(const strata::C2DGMLayer* layer);
    void RemoveLayerTab(const strata::C2DGMLayer* layer);
    void RenameLayerTab(const strata::C2DGMLayer* layer);
    // The view of the current tab, or null.
    CGeoModelView* ActiveView() const;
    int TabCount() const;
    // The view of tab `index`, or null.
    CGeoModelView* TabViewAt(int index) const;
    void SetCurrentTab(int index);
    QTabWidget* Tabs() const { return m_tabs; }
    // A tab became the current one: its layer becomes the model's active
    // plan (section) layer and the document redraws.
    void OnActivateView(CGeoModelView* view);

signals:
    // A tab and its view were added (the window passes the view's status
    // text on to the main window).
    void viewAdded(CGeoModelView* view);

protected:
    QPointer<CGeoModelDoc> m_doc;
    int m_kind;

private:
    QTabWidget* m_tabs = nullptr;
    // Adding tabs makes the first one current: that is no user's choice.
    bool m_adding = false;
};

class CGeoModelPlanTabView : public CGeoModelTabView {
    Q_OBJECT
public:
    explicit CGeoModelPlanTabView(CGeoModelDoc* doc, QWidget* parent = nullptr) : CGeoModelTabView(doc, 0, parent) {}
};

class CGeoModelSecTabView : public CGeoModelTabView {
    Q_OBJECT
public:
    explicit CGeoModelSecTabView(CGeoModelDoc* doc, QWidget* parent = nullptr) : CGeoModelTabView(doc, 1, parent) {}
};

} // namespace zr::geomodel
