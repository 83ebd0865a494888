#pragma once
// The document window of a plan map, or of a grid shown as a one-layer map:
// a page window (file life in ZrPageFrame) that keeps its workspace-tree
// item under "Map" or "Grid" and the main frame's status panes up to date.
//
// A grid window is never saved as a map, never locked and never backed up.
#include <QPointer>
#include <QString>

#include <memory>

#include "map/frame/ZrPageFrame.h"

class CMainFrame;
class CGrdData;

namespace zr {

class CMapDoc;
class CDlgMapView;

class CChildFrameMap : public ZrPageFrame {
    Q_OBJECT
public:
    // Makes the window for `doc` (kMapFrameMap or kMapFrameGrid): its view,
    // its item in the workspace tree under "Map" or "Grid", shown and
    // activated. The window takes its name and path from the document's
    // path. A map the document could not lock (held by another program) is
    // shown read-only and the user is told so. Null for a null document.
    static CChildFrameMap* Create(CMainFrame& main, std::unique_ptr<CMapDoc> doc, int mapFrameKind);
    // The map window behind a document window; null for other windows.
    static CChildFrameMap* From(ZrChildFrame* frame);
    static const CChildFrameMap* From(const ZrChildFrame* frame);

    ~CChildFrameMap() override;

    CMapDoc* GetMapDoc() const;
    CDlgMapView* GetMapView() const;
    // Grid windows: the grid of their grid layer; null for map windows.
    CGrdData* GetGridData() const override;
    // The view's marker moves to the point.
    void MarkMapPoint(double x, double y) override;

    bool IsGridWindow() const { return MapFrameKind() == kMapFrameGrid; }
    // A map window whose file is a grid file is not saved as a map either.
    bool IsSavable() const override;

    // The window became the active one: tree item, layer tree, status panes.
    void OnChildActivate();
    // Status-bar panes 1 (coordinate system) and 3 (map scale).
    void UpdateStatusPanes();
    // The text of the scale pane: "Scale 1:25000".
    static QString ScalePaneText(double denominator);

protected:
    // A copy opens as a map or grid window like this one.
    void OpenCopy(const QString& path) override;

private:
    CChildFrameMap(CMainFrame& main, int mapFrameKind);
    void ConnectView();
};

} // namespace zr
