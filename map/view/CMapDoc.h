#pragma once
// The document of a map window: one map page and the map file it comes from.
// The file is one archive: the tag "ZoralMap_1.1.0", the creator's user name,
// the creation time, then the page record. Files are never rewritten in
// place: a save or a backup goes to a temporary file beside the target, is
// flushed to disk and renamed over it, so an interrupted or failed write
// leaves the previous file as it was.
#include <QString>
#include <functional>
#include <memory>

#include "map/model/MapLabelInfo.h"
#include "platform/ui/ZrDocument.h"

class CArchive;
class CmImage;
struct LayerClipboard;

namespace zr::model {
class ZrBasemap;
class ZrLayerTree;
} // namespace zr::model

namespace zr {
using model::ZrBasemap;
using model::ZrLayerTree;

class CMapDoc : public ZrDocument {
    Q_OBJECT
public:
    static constexpr int kMapFileVersion = 10100;

    explicit CMapDoc(QObject* parent = nullptr);
    ~CMapDoc() override;

    ZrBasemap* GetBasemap() const { return m_basemap.get(); }
    // Takes the page over and shows it in the layer tree; null keeps the
    // current one.
    void SetBasemap(std::unique_ptr<ZrBasemap> page);

    // The tree of the layer manager pane (not owned; the main frame's,
    // given when the document is made). The page is never without a tree:
    // the tree's order is the drawing order, so a layer added on top of it
    // is drawn over the others. While the pane's tree shows another page,
    // or when there is no pane, the page keeps a tree the document holds
    // in memory. Changing the tree detaches the page from the old one.
    void SetLayerTree(ZrLayerTree* tree);
    ZrLayerTree* GetLayerTree() const { return m_layerTree; }
    // Shows this document's page in the pane's tree; nothing when the tree
    // already shows it. The page shown there before goes back to its own
    // document's tree. Without a pane tree the page is on the document's.
    void AttachLayerTree();
    // The page a pane tree shows (null: none).
    static ZrBasemap* AttachedPage(const ZrLayerTree* tree);
    // The tree every document made from now on is given (the layer pane's);
    // null: none.
    static void SetDefaultLayerTree(ZrLayerTree* tree);
    static ZrLayerTree* DefaultLayerTree();
    // A tree about to go: every document using it goes back to its own.
    static void ForgetLayerTree(ZrLayerTree* tree);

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

    QString GetUserName() const { return m_userName; }
    QString GetCreationTime() const { return m_creationTime; }

    // Reads or writes the whole map file. Loading reads a complete new page
    // and replaces the current one only when everything was read; it throws
    // CArchiveException (bad schema for a foreign or newer file, end of file
    // for a short one) and then the document is unchanged.
    void Serialize(CArchive& ar);

    // Stamps the creation time and the user; no page is made here.
    bool OnNewDocument() override;
    // Opens a map file: false when it cannot be read ("The opened file is
    // empty!" for an empty one), with the document left as it was. The
    // file's permissions are not touched. A map held by another window or
    // program opens read-only (LastError says so): it is then neither saved
    // over nor backed up.
    bool OnOpenDocument(const QString& path) override;
    // Writes the map to `path` through a temporary file and a rename; the
    // backup is deleted only after that succeeded. False (the old file and
    // the backup kept, the document still modified) when the write failed.
    bool OnSaveDocument(const QString& path) override;
    // A grid window writes its grid's property file, then the file is let go.
    void OnCloseDocument() override;

    // Writes the backup of the document's file. Skipped (false) for a
    // document without a path or page, and while the document is busy (a
    // tool may be changing the page between its progress steps).
    bool WriteBackup();

    bool IsReadOnly() const { return m_readOnly; }

    // The last failure of open, save or backup, for the caller's message.
    QString LastError() const { return m_lastError; }

    // "dir/a.map" -> "dir/a.ma~".
    static QString BackupPath(const QString& path);
    // Replaces the map by its backup in one atomic rename.
    static bool RecoverFromBackup(const QString& mapPath, QString* error = nullptr);
    // Writes `path` through a temporary file beside it: `write` fills the
    // archive, the file is flushed and fsynced, takes the permissions of the
    // file it replaces and is renamed over it. False (with `error`) when any
    // step failed; the target is then untouched and no temporary file stays.
    static bool WriteFileAtomically(const QString& path, const std::function<void(CArchive&)>& write,
                                    QString* error = nullptr);
    // The title-block defaults from section "MAP_LABEL" of the project's
    // map settings file; an empty "X" or "Y" gives kUnplaced.
    static void LoadMapLabelInfo(MapLabelInfo& info, const QString& settingsPath);

    // Test seam: called before the rename with the temporary file's path;
    // returning false makes the write fail there.
    static void SetBeforeRenameHook(std::function<bool(const QString&)> hook);

private:
    // Lets the tree forget the page before it goes away or is replaced.
    void DetachPageFromTree();
    // Puts the page on the document's own tree, rebuilt from its groups.
    void AttachOwnTree();
    // Property files of the page's grid layers, written or read back.
    void SaveGridProperties();
    void LoadGridProperties();

    // Declared before the page: the page lets go of it before either dies.
    std::unique_ptr<ZrLayerTree> m_ownTree;
    std::unique_ptr<ZrBasemap> m_basemap;
    ZrLayerTree* m_layerTree = nullptr;
    QString m_userName;
    QString m_creationTime;
    QString m_lastError;
    bool m_readOnly = false;
    bool m_gridWindow = false;
};

// Writes any object with Serialize(CArchive&) to `path` the way a map is
// saved (temporary file, fsync, rename): the backups of the map, section and
// model windows. An empty path writes nothing; false when the write failed,
// the previous file then stays as it was.
template <typename T>
bool SaveObjectToFile(T& object, const QString& path, QString* error = nullptr)
{
    if (path.isEmpty())
        return false;
    return CMapDoc::WriteFileAtomically(path, [&object](CArchive& ar) { object.Serialize(ar); }, error);
}

} // namespace zr
