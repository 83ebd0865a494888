#pragma once
// The document of a page window (plan maps, section and integrated maps):
// one page and the file it comes from. The file is one archive: the kind's
// tag, the creator's user name, the creation time, then the page record.
// Opening, saving, backups and the lock are those of every file document
// (ZrFileDocument).
//
// A kind of page document supplies its tag (written, and checked when read),
// reading a new page from an archive and writing its page, and what follows
// a load or precedes a save; the layer tree bookkeeping is the same for all.
#include <QString>
#include <functional>
#include <memory>

#include "platform/archive/AtomicFile.h"
#include "platform/ui/ZrFileDocument.h"

class CArchive;

namespace zr::model {
class ZrBase;
class ZrLayerTree;
} // namespace zr::model

namespace zr {

class ZrPageDocument : public ZrFileDocument {
    Q_OBJECT
public:
    explicit ZrPageDocument(QObject* parent = nullptr);
    ~ZrPageDocument() override;

    model::ZrBase* GetPage() const { return m_page.get(); }
    // Takes the page over and shows it in the layer tree; null keeps the
    // current one.
    void SetPage(std::unique_ptr<model::ZrBase> page);

    // The tree of the layer manager pane (not owned; the main frame's,
    // given when the document is made). The page is never without a tree:
    // the tree's order is the drawing order, so a layer added on top of it
    // is drawn over the others. While the pane's tree shows another page,
    // or when there is no pane, the page keeps a tree the document holds
    // in memory. Changing the tree detaches the page from the old one.
    void SetLayerTree(model::ZrLayerTree* tree);
    model::ZrLayerTree* GetLayerTree() const { return m_layerTree; }
    // Shows this document's page in the pane's tree; nothing when the tree
    // already shows it. The page shown there before goes back to its own
    // document's tree. Without a pane tree the page is on the document's.
    void AttachLayerTree();
    // The page a pane tree shows (null: none).
    static model::ZrBase* AttachedPageOf(const model::ZrLayerTree* tree);
    // The tree every document made from now on is given (the layer pane's);
    // null: none.
    static void SetDefaultLayerTree(model::ZrLayerTree* tree);
    static model::ZrLayerTree* DefaultLayerTree();
    // A tree about to go: every document using it goes back to its own.
    static void ForgetLayerTree(model::ZrLayerTree* tree);

    QString GetUserName() const { return m_userName; }
    QString GetCreationTime() const { return m_creationTime; }

    // Reads or writes the whole file. Loading reads a complete new page and
    // replaces the current one only when everything was read; it throws
    // CArchiveException (bad schema for a foreign or newer file, end of file
    // for a short one) and then the document is unchanged.
    void Serialize(CArchive& ar) override;

    // Stamps the creation time and the user; no page is made here.
    bool OnNewDocument() override;

    // The page keeps its layers' files relative to the map's folder.
    void FollowFilePath(const QString& path) override;

    // While a print or an export draws the page (user-interface thread,
    // nested): the layer panes leave the page alone and the views take no
    // input, since the drawing reads the page meanwhile.
    void BeginPrinting() { ++m_printing; }
    void EndPrinting()
    {
        if (m_printing > 0)
            --m_printing;
    }
    bool IsPrinting() const { return m_printing > 0; }

    // "dir/a.map" -> "dir/a.ma~".
    static QString BackupPath(const QString& path) { return ZrFileDocument::BackupPath(path); }
    // Replaces the file by its backup in one atomic rename.
    static bool RecoverFromBackup(const QString& path, QString* error = nullptr)
    {
        return zr::RecoverFromBackup(path, error);
    }
    // The page's file through a temporary file and a rename (AtomicFile.h).
    static bool WriteFileAtomically(const QString& path, const std::function<void(CArchive&)>& write,
                                    QString* error = nullptr)
    {
        return zr::WriteFileAtomically(path, write, error);
    }
    // Test seam: called before the rename with the temporary file's path;
    // returning false makes the write fail there.
    static void SetBeforeRenameHook(std::function<bool(const QString&)> hook)
    {
        SetAtomicWriteBeforeRenameHook(std::move(hook));
    }

protected:
    // The tag this kind writes first ("Name_1.2.3").
    virtual QString FileTag() const = 0;
    // The version of a tag read from a file; throws CArchiveException
    // (bad schema) for a tag of another kind or a newer version.
    virtual int CheckFileTag(const QString& tag) const = 0;
    // What older files of this kind hold between the creation time and the
    // page; nothing by default.
    virtual void ReadHeaderTail(CArchive& /*ar*/, int /*version*/) {}
    // A complete new page read from the archive (throws when it cannot be).
    virtual std::unique_ptr<model::ZrBase> ReadPage(CArchive& ar, int version) = 0;
    // Writes the current page (never null here).
    virtual void WritePage(CArchive& ar) = 0;
    // After a successful load, the new page in place.
    virtual void AfterLoad() {}
    bool HasContents() const override { return m_page != nullptr; }

private:
    // Lets the tree forget the page before it goes away or is replaced.
    void DetachPageFromTree();
    // Puts the page on the document's own tree, rebuilt from its groups.
    void AttachOwnTree();

    // Declared before the page: the page lets go of it before either dies.
    std::unique_ptr<model::ZrLayerTree> m_ownTree;
    std::unique_ptr<model::ZrBase> m_page;
    model::ZrLayerTree* m_layerTree = nullptr;
    QString m_userName;
    QString m_creationTime;
    int m_printing = 0;
};

} // namespace zr
