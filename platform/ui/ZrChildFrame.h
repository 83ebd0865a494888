#pragma once
// A document window of the main frame's multiple-document area: it owns its
// document and holds one view (its widget). The main frame's lookups read the
// frame's kind, its file and, for database and grid windows, their data.
#include <QMdiSubWindow>
#include <QString>
#include <memory>

#include "platform/ui/ZrCommandTarget.h"

class ZrDataBase;  // libs/linedb
class CGrdData;    // libs/raster

namespace zr {

class ZrDocument;
class ZrView;

// The five kinds of document window, in the order the program registers them.
enum class ZrDocKind {
    None = 0,      // not a document window
    Database = 1,  // one line/channel database
    Map = 2,       // a 2-D map, or a grid shown as a map (see MapFrameKind)
    Section = 3,   // a section map or an integrated map
    Scene3D = 4,   // a 3-D map
    GeoModel = 5,  // an implicit geological model
};

// Values of ZrChildFrame::MapFrameKind.
inline constexpr int kMapFrameGrid = 0;
inline constexpr int kMapFrameMap = 1;

// Images of the workspace tree the frames' items carry.
inline constexpr int kTreeImageMap = 2;
inline constexpr int kTreeImageGrid = 3;
inline constexpr int kTreeImageHidden = 5;

class ZrChildFrame : public QMdiSubWindow, public ZrCommandTarget {
    Q_OBJECT
public:
    explicit ZrChildFrame(ZrDocKind kind, QWidget* parent = nullptr);
    ~ZrChildFrame() override;

    ZrDocKind DocKind() const { return m_kind; }
    // Map windows: kMapFrameMap for a map document, kMapFrameGrid for a grid
    // shown as a map. Meaningless for the other kinds.
    int MapFrameKind() const { return m_mapFrameKind; }
    void SetMapFrameKind(int kind) { m_mapFrameKind = kind; }

    // The frame owns its document; the view becomes the frame's widget and
    // is given the document.
    void SetDocument(std::unique_ptr<ZrDocument> document);
    ZrDocument* GetDocument() const { return m_document.get(); }
    void SetView(ZrView* view);
    // The view commands are routed to: the frame's widget, unless a frame
    // that lays out several panes says which of them it is.
    virtual ZrView* GetActiveView() const;

    // The file the window shows (database, map, grid, section, 3-D map or
    // model file): the document's path unless a frame says otherwise.
    virtual QString GetFilePath() const;
    // Database windows: the database their spreadsheet view holds (owned by
    // the window), null when it holds none. Null for other kinds.
    virtual ZrDataBase* GetDataBase() const { return nullptr; }
    // Grid windows: the grid of their grid layer (owned by its image), null
    // when there is none. Null for other kinds.
    virtual CGrdData* GetGridData() const { return nullptr; }
    // Database windows close their modeless lines list here.
    virtual void CloseLineList() {}
    // Map windows mark the point (map coordinates) the database's selected
    // row is at; nothing for other kinds.
    virtual void MarkMapPoint(double /*x*/, double /*y*/) {}
    // Geological-model windows close their display-settings dialog here.
    virtual void CloseDisplaySettingsDialog() {}

    // The workspace-tree category the window is listed under ("Database",
    // "Grid", "Map", "Section Map", "Integrated Map", "3D Map", "Implicit 3D
    // Model"); set from the kind at construction, changed by the opener.
    QString WorkspaceCategory() const { return m_category; }
    void SetWorkspaceCategory(const QString& category) { m_category = category; }
    // The image of its workspace-tree item (kTreeImageHidden while hidden).
    int TreeImage() const { return m_treeImage; }
    void SetTreeImage(int image);

    // True when the close box only hides the window (database, 3-D map and
    // geological model windows); their closing is the main frame's.
    bool HidesOnClose() const { return m_hideOnClose; }
    void SetHidesOnClose(bool hide) { m_hideOnClose = hide; }

    // Closes for good: refuses while the document is busy, asks the document
    // whether it may go (unless `force`), then lets the document close and
    // destroys the window. False when it stays open.
    bool CloseFrame(bool force = false);

    // Commands routed to this frame are refused while its document is busy.
    const void* CommandBusyKey() const override { return m_document.get(); }

    // The workspace-tree category of a kind ("Map" for map windows; a grid
    // window is put under "Grid" by its opener).
    static QString CategoryOf(ZrDocKind kind);

signals:
    void treeImageChanged(int image);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    ZrDocKind m_kind;
    int m_mapFrameKind = kMapFrameMap;
    std::unique_ptr<ZrDocument> m_document;
    QString m_category;
    int m_treeImage = 0;
    bool m_hideOnClose = false;
    bool m_closing = false;
};

} // namespace zr
