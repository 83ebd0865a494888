#pragma once
// The document of a map window: one plan page and the map file it comes
// from, tagged "ZoralMap_1.1.0" (the file's life is ZrPageDocument's).
#include <QString>
#include <functional>
#include <memory>

#include "map/model/MapLabelInfo.h"
#include "map/view/ZrPageDocument.h"

class CArchive;
class CmImage;
struct LayerClipboard;

namespace zr::model {
class ZrBase;
class ZrBasemap;
class ZrLayerTree;
} // namespace zr::model

namespace zr {
using model::ZrBasemap;
using model::ZrLayerTree;

class CMapDoc : public ZrPageDocument {
    Q_OBJECT
public:
    static constexpr int kMapFileVersion = 10100;

    explicit CMapDoc(QObject* parent = nullptr);
    ~CMapDoc() override;

    // The page (a plan page: only those are ever given to a map document).
    ZrBasemap* GetBasemap() const;
    // Takes the page over and shows it in the layer tree; null keeps the
    // current one.
    void SetBasemap(std::unique_ptr<ZrBasemap> page);

    // The plan page a pane tree shows (null: none, or another kind of page).
    static ZrBasemap* AttachedPage(const ZrLayerTree* tree);

    // "Copy Layer": the clipboard is emptied and then holds one view record
    // for the whole map (named `windowName` without its extension) and
    // clones of all its layers in draw order. Nothing without a page.
    void CopyMapAsLayer(LayerClipboard& clipboard, const QString& windowName) const;

    // The image of the page's first grid layer; null without one.
    CmImage* GetGridImage() const;

    // A grid window shows a grid file through this document: it is never
    // saved as a map nor backed up, and keeps its grid's properties on close.
    void SetGridWindow(bool grid) { m_gridWindow = grid; }
    bool IsGridWindow() const { return m_gridWindow; }

    // A grid window writes its grid's property file, then the file is let go.
    void OnCloseDocument() override;

    // The title-block defaults from section "MAP_LABEL" of the project's
    // map settings file; an empty "X" or "Y" gives kUnplaced.
    static void LoadMapLabelInfo(MapLabelInfo& info, const QString& settingsPath);

protected:
    QString FileTag() const override;
    int CheckFileTag(const QString& tag) const override;
    void ReadHeaderTail(CArchive& ar, int version) override;
    std::unique_ptr<model::ZrBase> ReadPage(CArchive& ar, int version) override;
    void WritePage(CArchive& ar) override;
    // The grid layers' property files are read back.
    void AfterLoad() override;
    // The grid layers' property files are written.
    void BeforeSave() override;
    QString SaveRefusal() const override;

private:
    bool m_gridWindow = false;
};

} // namespace zr
