#pragma once
// The document of a section or integrated map window: one section page and
// the file it comes from. Both kinds share the file layout: the tag
// "ZoralSec_1.0.0", the creator's user name, the creation time, then the
// page record. What opening, saving, backups and the lock do is the shared
// page document's; this class adds the tag rules, the page record and the
// steps that follow a load (the main view named after the file, the grid
// property files read back) or precede a save (the property files written).
#include "map/view/ZrPageDocument.h"

#include <QString>

#include <memory>

class CArchive;

namespace zr::model {
class ZrLayerTree;
class ZrSecBasemap;
} // namespace zr::model

namespace zr {

class CSecDoc : public ZrPageDocument {
    Q_OBJECT
public:
    // The newest file version read (1.0.0).
    static constexpr int kSecFileVersion = 10000;

    explicit CSecDoc(QObject* parent = nullptr);
    ~CSecDoc() override;

    // The section page; null until one is set or loaded.
    model::ZrSecBasemap* GetSectionMap() const;
    // Takes the page over and shows it in the layer tree; null keeps the
    // current page.
    void SetSectionMap(std::unique_ptr<model::ZrSecBasemap> page);
    // Shows this document's page in the layer pane's tree (nothing when it
    // already shows it).
    void ShowLayerTree() { AttachLayerTree(); }

    // ---- the section layer pane's tree ----
    // The tree every section document made from now on shows its page in
    // (the section layer pane's); null: each keeps its own.
    static void SetSectionLayerTree(model::ZrLayerTree* tree);
    static model::ZrLayerTree* SectionLayerTree();
    // ---- end of the section layer pane's tree ----

    // The creation time as the file holds it, formatted for display.
    QString GetCreateTime() const { return GetCreationTime(); }

    // The version number of a tag's version text: a.b.c gives
    // a * 10000 + b * 100 + c, "1.0" 100, "2" 2; a part that is no number
    // counts 0. A value too large to hold comes back as -1.
    static long long TagVersionNumber(const QString& version);

    // The map file went to the trash: so do the property files of its grid layers.
    void OnFileDeleted(const QString& path) override;
    // The map file was renamed: the grid layers' property files follow it and
    // the main view takes the new file name.
    void OnFileRenamed(const QString& oldPath, const QString& newPath) override;

protected:
    QString FileTag() const override;
    int CheckFileTag(const QString& tag) const override;
    std::unique_ptr<model::ZrBase> ReadPage(CArchive& ar, int version) override;
    void WritePage(CArchive& ar) override;
    void AfterLoad() override;
    void BeforeSave() override;
};

} // namespace zr
