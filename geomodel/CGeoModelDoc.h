#pragma once
// The document of one geological-model file (".zrGModel"): it owns the
// model, keeps the edit mode shared by the window's 2-D views, reads and
// writes the file (tag "ZoralGeoModel_1.0.0", then the model's own part)
// with the file life every document file has (atomic saves, backup, lock,
// read-only when held or unreadable), and answers the model commands.
#include <QPointer>
#include <QString>

#include <memory>

#include "platform/ui/ZrFileDocument.h"

class QStandardItem;
class QStandardItemModel;

namespace zr::strata {
class C2DGMLayer;
class ZrGeoModelBase;
} // namespace zr::strata

namespace zr::geomodel {

class CChildFrameGeoModel;
class CGeoModel3DView;
class CGeoModelPlanView;
class CGeoModelTabView;
class CGeoModelView;

// The mouse mode of the 2-D views.
enum GeoModelEditMode {
    kEditNone = 0x2000,
    kEditRectSelect = 0x2001,
    kEditPolygonSelect = 0x2002,
    kEditAddFeaturePoints = 0x2003,
    kEditAddOccurrence = 0x2004,
    kEditAddBoundary = 0x2005,
};

// Commands.
inline constexpr int kCmdGeoSave = 33076;
inline constexpr int kCmdGeoLayerPane = 33567;
inline constexpr int kCmdGeo3DSettings = 33662;
inline constexpr int kCmdGeoModeNone = 33571;
inline constexpr int kCmdGeoModeRect = 33671;
inline constexpr int kCmdGeoModePolygon = 33672;
inline constexpr int kCmdGeoModeFeature = 33572;
inline constexpr int kCmdGeoModeOccurrence = 33573;
inline constexpr int kCmdGeoModeBoundary = 33657;
inline constexpr int kCmdGeoStrata = 33559;
inline constexpr int kCmdGeoFaultRelation = 33566;
inline constexpr int kCmdGeoExtent = 33551;
inline constexpr int kCmdGeoPlane = 33549;
inline constexpr int kCmdGeoSection = 33565;
inline constexpr int kCmdGeoImage = 33582;
inline constexpr int kCmdGeoMapGis = 33668;
inline constexpr int kCmdGeoGrid = 33674;
inline constexpr int kCmdGeoCompute = 33576;
inline constexpr int kCmdGeoSaveModel = 33664;

class CGeoModelDoc : public ZrFileDocument {
    Q_OBJECT
public:
    explicit CGeoModelDoc(QObject* parent = nullptr);
    ~CGeoModelDoc() override;

    // Null until OnNewDocument or OnOpenDocument made it.
    strata::ZrGeoModelBase* GetModel() const { return m_model.get(); }

    int GetEditMode() const { return m_editMode; }
    void SetEditMode(int mode);

    // The window showing the document (set by the window).
    void SetFrame(CChildFrameGeoModel* frame);
    CChildFrameGeoModel* Frame() const;

    // Redraws the active plan and section views (rebuilding their images)
    // and the 3-D view of the visible model window.
    void RedrawViews();
    // Shows this model in the model pane's tree (works with no pane).
    void ActivateModelTree();
    void SetActivePlanItem(QStandardItem* item);
    void SetActiveSectionItem(QStandardItem* item);
    void ShowLayer(strata::C2DGMLayer* layer);

    // The views of the visible model window (null without one).
    CGeoModelPlanView* GetActivePlanView() const;
    CGeoModelView* GetActiveSectionView() const;
    CGeoModelTabView* GetPlanTabView() const;
    CGeoModelTabView* GetSectionTabView() const;
    CGeoModel3DView* GetModel3DView() const;

    // The tree of the model pane every model document binds its model to
    // (not owned; null: no pane yet).
    static void SetModelTree(QStandardItemModel* tree);
    static QStandardItemModel* ModelTree();
    // The model the tree shows, or null.
    static strata::ZrGeoModelBase* ShownModel();

    void Serialize(CArchive& ar) override;
    bool OnNewDocument() override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, ZrCommandState& state) override;

protected:
    bool HasContents() const override { return m_model != nullptr; }
    QString ReadOnlyReason() const override { return m_readOnlyReason; }
    bool FirstByteFFIsEmpty() const override { return true; }

private:
    std::unique_ptr<strata::ZrGeoModelBase> m_model;
    int m_editMode = kEditNone;
    QPointer<CChildFrameGeoModel> m_frame;
    QString m_readOnlyReason;
};

} // namespace zr::geomodel
