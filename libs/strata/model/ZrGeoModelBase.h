#pragma once
// One implicit geological model: its box, topography grid and settings
// path; the stratigraphic column (series youngest first, their strata,
// faults and which series each fault offsets); the plans and sections with
// their drawing objects and measured points; the compute settings; the
// display settings of the 3-D view; and the computed result, kept until an
// input changes. It fills the model tree, computes, and reads and writes
// its own part of a model file (record "ZrGeoModel_1.0.0", tagged chunks,
// every count checked before anything is allocated).
#include "libs/strata/GeoModelTypes.h"
#include "libs/strata/kernel/GeoModelKernel.h"
#include "libs/strata/model/C2DGMLayer.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

class CArchive;
class QStandardItem;
class QStandardItemModel;

namespace zr::strata {

struct GMSeries {
    QString name;
    bool onlap = false; // else erode
    bool operator==(const GMSeries&) const = default;
};

// Kind codes of the model tree's items (stored in the item's data).
enum GeoModelTreeItemKind {
    kTreePlansRoot = 2000, kTreePlan = 2100,
    kTreeSectionsRoot = 3000, kTreeSection = 3100,
    kTreePictures = 1200, kTreePicture = 1210,
    kTreeGrids = 1300, kTreeGrid = 1310,
    kTreeVectors = 1500, kTreeVector = 1510,
    kTreeStrataData = 1400, kTreeStratumData = 1410,
    kTreeOccurrences = 1411, kTreeFeaturePoints = 1412,
    kTree3DRoot = 4000, kTreeInterfaces = 4100, kTreeInterface = 4110, kTreeBlock = 4200,
};
// What a click on an item's check box did.
enum class GeoTreeCheck {
    Refused,   // the item's check box never changes (roots, plan and section layers)
    Changed2D, // stored; the 2-D views redraw (and the 3-D view)
    Changed3D, // stored; only the 3-D view repaints
    Ignored,   // an item without data or of a kind nothing handles
};
// Item data roles: kind (int), layer (C2DGMLayer*, as quintptr), own object
// (index or name).
inline constexpr int kTreeKindRole = 0x0100 + 1;  // Qt::UserRole + 1
inline constexpr int kTreeLayerRole = 0x0100 + 2;
inline constexpr int kTreeObjectRole = 0x0100 + 3;
// Whether the item is to be shown expanded (bool), as the model stores it.
inline constexpr int kTreeExpandedRole = 0x0100 + 4;
// Which of the tree's twelve images the item shows (int 0..11), by kind:
//   0 the plans' root (2000)          6 vector files (1500, 1510)
//   1 a plan (2100)                   7 a layer's strata data (1400)
//   2 the sections' root (3000)       8 one stratum's data (1410)
//   3 a section (3100)                9 its occurrences (1411)
//   4 pictures (1200, 1210)          10 its feature points (1412)
//   5 grids (1300, 1310)             11 the 3-D layers (4000, 4100, 4110, 4200)
// A group's folder and its objects show the same image.
enum GeoTreeImage {
    kTreeImagePlans = 0, kTreeImagePlan, kTreeImageSections, kTreeImageSection,
    kTreeImagePictures, kTreeImageGrids, kTreeImageVectors,
    kTreeImageStrataData, kTreeImageStratum, kTreeImageOccurrences, kTreeImageFeaturePoints,
    kTreeImage3DLayers,
};
inline constexpr int kTreeImageRole = 0x0100 + 5;

class ZrGeoModelBase {
public:
    ZrGeoModelBase();
    virtual ~ZrGeoModelBase();
    ZrGeoModelBase(const ZrGeoModelBase&) = delete;
    ZrGeoModelBase& operator=(const ZrGeoModelBase&) = delete;

    // ---- box, paths ----
    void Set3DBox(const Box3D& box);
    const Box3D& Get3DBox() const { return m_box; }
    // The settings path is the model path with ".ini" appended.
    void SetGeoModelIni(const QString& modelPath);
    QString GetGeoModelIni() const;
    void SetSurfaceGrdPath(const QString& path);
    QString GetSurfaceGrdPath() const { return m_surfacePath; }
    // The topography at (x, y) from the surface grid (read once, kept), or
    // kGeoNullZ where there is none.
    double SurfaceZ(double x, double y) const;
    // Why the surface grid could not be read (empty when it was, or when
    // there is none); the read is tried once per path.
    QString SurfaceError() const;
    // A plan named "Surface" at the box top (active plan).
    void AddDefaultSurfacePlan();

    // ---- stratigraphy ----
    std::vector<GMSeries>& Series() { return m_series; }
    const std::vector<GMSeries>& Series() const { return m_series; }
    // Strata (kind 0, in age order within their series, series in column
    // order) and faults (kind 1).
    std::vector<StrataParam>& Strata() { return m_strata; }
    const std::vector<StrataParam>& Strata() const { return m_strata; }
    void GetStrataParam(std::vector<StrataParam>& out) const { out = m_strata; }
    // Whether the column is listed from the bottom (oldest first) in the
    // legend and the series dialog.
    bool GetStrataIsBottom() const { return m_bottomFirst; }
    void SetStrataIsBottom(bool bottom) { m_bottomFirst = bottom; }
    const StrataParam* GetStrata(const QString& name) const;
    // Fault relations: faultOffsets[f][s] for fault f (in the order of the
    // faults in Strata()) and series s.
    std::vector<std::vector<bool>>& FaultOffsets() { return m_faultOffsets; }
    const std::vector<std::vector<bool>>& FaultOffsets() const { return m_faultOffsets; }
    // Replaces the column. Fault relations follow the faults and series by
    // name (a new fault offsets nothing; a removed series leaves every
    // fault's row); the result is dropped.
    void SetStratigraphy(std::vector<GMSeries> series, std::vector<StrataParam> strata);
    // A column that differs from the current one only in colours takes them
    // and keeps the result (its legend and interfaces recoloured, the
    // generation bumped so drawings rebuild). False, nothing changed, when
    // anything but a colour differs.
    bool RecolourStrata(const std::vector<StrataParam>& strata);
    // Every fault row as long as there are series, one row per fault.
    void NormalizeFaultOffsets();
    // The faults in column order (kind 1 entries of Strata()).
    std::vector<const StrataParam*> Faults() const;

    // ---- 2-D layers ----
    int Get2DLayerCount() const { return int(m_layers.size()); }
    C2DGMLayer* Get2DLayer(int index) const; // null out of range
    C2DGMLayer* Get2DLayerByID(int id) const;
    int Get2DLayerID(const C2DGMLayer* layer) const; // -1 for null/foreign
    int Get2DPlanActive() const { return m_activePlan; }     // a layer id, or -1
    int Get2DSectionActive() const { return m_activeSection; } // a layer id, or -1
    void Set2DPlanActive(int id);
    void Set2DSectionActive(int id);
    QString GetLayerName(const C2DGMLayer* layer) const;
    // New layers become the active plan or section.
    C2DGMLayer* AddPlan(const QString& name, double elevation);
    C2DGMLayer* AddSection(const QString& name, const std::vector<QPointF>& trace);
    bool Rename2DLayer(C2DGMLayer* layer, const QString& name); // false: empty or taken
    bool Delete2DLayer(C2DGMLayer* layer);
    // A layer's drawing object (index into its objects) goes; false when
    // there is none.
    bool DeleteGLLayer(C2DGMLayer* layer, int objectIndex);
    // A stratum's data on a layer: all of it, its feature points, or its
    // occurrences. False when the layer holds none.
    bool DeleteStrataData(C2DGMLayer* layer, const QString& stratum);
    bool DeleteStrataFeaturePoint(C2DGMLayer* layer, const QString& stratum);
    bool DeleteStrataOccurrencePoint(C2DGMLayer* layer, const QString& stratum);
    // Every drawing object of a group (kObjectPicture, kObjectGrid,
    // kObjectVector) of a layer shown or hidden; the group's folder expanded.
    void SetGLAllShow(C2DGMLayer* layer, int group, bool show);
    void SetGLAllExpand(C2DGMLayer* layer, int group, bool expand);
    // The 3-D layers: kTreeInterfaces or kTreeBlock.
    bool Rename3DLayer(int kind, const QString& name); // false: empty
    // Deleting a 3-D layer never loses what the plans and sections show:
    // the interfaces' meshes leave the result (the cell codes stay, and so
    // the lithology of every plane); the block is switched off in the 3-D
    // view and left out of the tree, its codes kept. Either comes back with
    // the next compute. False when the layer is not there.
    bool Delete3DLayer(int kind);
    // The 3-D layer's name: the one given, else "Interfaces" or "Lithology
    // Block" in the user's language.
    QString Get3DLayerName(int kind) const;
    // Whether the tree lists the 3-D layer: the model is computed and the
    // layer was not deleted since.
    bool Is3DLayerListed(int kind) const;
    bool Is3DLayerExpanded(int kind) const;
    // Interfaces are shown or hidden by name, so that a compute that makes
    // them again keeps the choice.
    bool IsInterfaceVisible(const QString& name) const { return m_hiddenInterfaces.count(name) == 0; }
    void SetInterfaceVisible(const QString& name, bool visible);
    const std::set<QString>& HiddenInterfaces() const { return m_hiddenInterfaces; }

    // ---- compute ----
    GeoComputeSettings& ComputeSettings() { return m_compute; }
    const GeoComputeSettings& ComputeSettings() const { return m_compute; }
    // The kernel's input from the column and every layer's points.
    GeoKernelInput MakeKernelInput() const;
    // Computes with the model's settings; on success the result replaces the
    // previous one, else (refused, cancelled) the previous one stays.
    bool Compute(QString* error = nullptr, const GeoProgress& progress = {});
    const GeoModelResult& Result() const { return m_result; }
    bool IsComputed() const { return !m_result.IsEmpty(); }
    // Codes of points by the current result (0 above the topography, outside
    // the box or without a result); safe from several threads.
    virtual void ClassifyPoints(const Point3d* points, std::size_t count, std::uint8_t* codesOut) const;
    // Any change of an input (column, points, box, topography) drops the
    // result; the views then show "not computed".
    void InputsChanged();
    // Bumped whenever the result or the inputs change (caches key on it).
    quint64 Generation() const { return m_generation; }

    // ---- 3-D ----
    GM3DDisplayParam* GetDisplayParam() { return &m_display; }
    const GM3DDisplayParam* GetDisplayParam() const { return &m_display; }

    // ---- tree ----
    void SetTreeCtrl(QStandardItemModel* tree);
    QStandardItemModel* GetTreeCtrl() const { return m_tree; }
    // Fills the bound tree with every item (kinds above); nothing without a
    // tree. Items carry their kind, layer and own object (a drawing object's
    // index in its layer; a stratum's or an interface's name), the image
    // (kTreeImageRole), the stored expanded flag where the kind has one
    // (kTreeExpandedRole), check boxes where the kind has a shown flag (a
    // group's box is checked when every object of it is shown), and are
    // editable where a label edit is allowed.
    void RefreshTreeCtrl();
    void Set2DLayerTreeCtrl(C2DGMLayer* layer);
    // What the tree's events do to the model, by the item's kind: a check
    // box click (`checked` is the new state), an expand button, a label
    // edit (the text trimmed; false: refused, the label stays), and whether
    // an item's label may be edited at all. The tree widget only relays.
    // A check, a rename and a delete refill the branch they touched, which
    // deletes `item` (and its siblings): the caller must not use it after
    // the call. A stored expanded flag refills nothing. Items whose layer is
    // no longer the model's are ignored.
    GeoTreeCheck ApplyTreeCheck(const QStandardItem& item, bool checked);
    void ApplyTreeExpanded(const QStandardItem& item, bool expanded);
    bool CanRenameTreeItem(const QStandardItem& item) const;
    bool ApplyTreeRename(const QStandardItem& item, const QString& text);
    // "Delete" of the tree's menu for every kind but the plan and section
    // layers (the window removes their views first, then Delete2DLayer):
    // drawing objects, strata data, feature points, occurrences, 3-D
    // layers. False when nothing was deleted.
    bool DeleteTreeItem(const QStandardItem& item);

    // ---- modified ----
    // Called on every change of the model (points, layers, names, flags),
    // so that its document asks before it is closed; one handler at a time.
    void SetModifiedHandler(std::function<void()> handler) { m_modified = std::move(handler); }
    void MarkModified() const
    {
        if (m_modified)
            m_modified();
    }

    // ---- file ----
    // The model's part of a model file. Loading replaces the model only when
    // everything was read; a damaged or newer chunk throws CArchiveException
    // (bad schema) and the model stays as it was.
    virtual void Serialize(CArchive& ar);

    // The record that starts the model's part of a file.
    static constexpr const char* kRecordName = "ZrGeoModel";
    static constexpr int kRecordVersion = 10000; // "1.0.0"

protected:
    // The kernel call of Compute (a seam for tests: a stand-in kernel).
    virtual bool RunKernel(const GeoKernelInput& input, GeoModelResult& result, QString* error,
                           const GeoProgress& progress);

private:
    void saveChunks(CArchive& ar) const;
    void loadChunks(CArchive& ar);
    void appendLayerItem(QStandardItem* parent, C2DGMLayer* layer);
    void fill3DLayerItems(QStandardItem* root);
    void refresh3DLayerItems();
    // The item's layer when it is still one of the model's, else null.
    C2DGMLayer* itemLayer(const QStandardItem& item) const;
    // A shown/hidden flag of a layer changed: its drawing and hit index are
    // redone, its branch of the tree refilled; the result stays.
    void layerDisplayChanged(C2DGMLayer* layer);
    void resultReplaced();

    Box3D m_box;
    QString m_modelPath;
    QString m_surfacePath;
    std::vector<GMSeries> m_series;
    std::vector<StrataParam> m_strata;
    std::vector<std::vector<bool>> m_faultOffsets;
    bool m_bottomFirst = false;
    std::vector<std::unique_ptr<C2DGMLayer>> m_layers;
    int m_nextLayerId = 1;
    int m_activePlan = -1;
    int m_activeSection = -1;
    GeoComputeSettings m_compute;
    GeoModelResult m_result;
    GM3DDisplayParam m_display;
    // The 3-D layers in the tree: names given (empty: the default),
    // expanded flags, deleted since the last compute, interfaces hidden.
    QString m_interfacesName, m_blockName;
    bool m_interfacesExpanded = true, m_blockExpanded = true;
    bool m_interfacesDeleted = false, m_blockDeleted = false;
    std::set<QString> m_hiddenInterfaces;
    QStandardItemModel* m_tree = nullptr;
    std::function<void()> m_modified;
    quint64 m_generation = 1;
    struct SurfaceCache;
    mutable std::shared_ptr<SurfaceCache> m_surface;
};

} // namespace zr::strata
