#pragma once
// The document of one geological-model file (".zrGModel"): it owns the
// model, keeps the edit mode shared by the window's 2-D views, reads and
// writes the file (tag "ZoralGeoModel_1.0.0", then the model's own part)
// with the file life every document file has (atomic saves, backup, lock,
// read-only when held or unreadable), and answers the model commands.
#include <QPoint>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/ZrFileDocument.h"

class QStandardItem;
class QStandardItemModel;
class QWidget;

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
// The main frame's pane of the model tree.
inline constexpr int kGeoModelPane = 33547;

// The dialogs the document's commands run, each returning what the dialog
// function returns (1: the model changed). They are the dialog functions of
// the model's dialogs unless replaced (tests script them); an empty slot
// puts its dialog function back.
struct GeoModelDocDialogs {
    std::function<int(strata::ZrGeoModelBase&, QWidget*)> createStrata, faultRelation, modifyExtent, addPicture,
        addMapGis, addGrid, compute;
    std::function<int(strata::ZrGeoModelBase&, const QRect&, QWidget*)> addPlan;
    std::function<int(strata::ZrGeoModelBase&, const std::vector<QPointF>&, const QRect&, QWidget*)> addSection;
    std::function<int(strata::ZrGeoModelBase&, bool&, QString&, QString&, QString&, QWidget*)> saveModel;
};

// Opens the modeless 3-D display settings of a model over its 3-D view, the
// dialog's top-left corner at `corner` (screen); returns the dialog, which
// the model window closes when another window becomes the active one.
using GeoModelSettingsOpener =
    std::function<QWidget*(strata::ZrGeoModelBase&, CGeoModel3DView*, const QPoint& corner)>;

class CGeoModelDoc : public ZrFileDocument {
    Q_OBJECT
public:
    explicit CGeoModelDoc(QObject* parent = nullptr);
    ~CGeoModelDoc() override;

    // Null until OnNewDocument or OnOpenDocument made it.
    strata::ZrGeoModelBase* GetModel() const { return m_model.get(); }
    // The living document that owns `model` (null: none, or null given).
    static CGeoModelDoc* OfModel(const strata::ZrGeoModelBase* model);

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
    // The tree's items of the active plan and section (null: none), kept
    // while the tree shows their model.
    static QStandardItem* ActivePlanItem();
    static QStandardItem* ActiveSectionItem();
    // Called whenever the model the tree shows changes (a model is
    // activated, or its document goes: null). The model pane listens.
    static void SetShownModelListener(std::function<void(strata::ZrGeoModelBase*)> listener);

    // The dialogs the commands run (see GeoModelDocDialogs).
    static void SetDialogs(const GeoModelDocDialogs& dialogs);
    static GeoModelDocDialogs Dialogs();
    // The 3-D display settings (command 33662); the command is offered only
    // once an opener is installed.
    static void SetSettingsOpener(GeoModelSettingsOpener opener);
    static bool HasSettingsOpener();

    // "Save Model": the model's block and interfaces into a 3-D map (a new
    // one when asked). False when a step refused or failed; layers added
    // before that stay, and the map is then modified.
    bool SaveModelTo3DMap();

    void Serialize(CArchive& ar) override;
    bool OnNewDocument() override;
    bool OnOpenDocument(const QString& path) override;
    // The settings file follows a renamed model file.
    void OnFileRenamed(const QString& oldPath, const QString& newPath) override;
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, ZrCommandState& state) override;

protected:
    bool HasContents() const override { return m_model != nullptr; }
    QString ReadOnlyReason() const override { return m_readOnlyReason; }
    // A model read as empty (an unreadable version) is never written over
    // the file it stands for.
    QString SaveRefusal() const override { return m_readOnlyReason; }
    bool FirstByteFFIsEmpty() const override { return true; }

private:
    // The visible window of this document, when it is shown.
    CChildFrameGeoModel* VisibleFrame() const;
    QWidget* DialogParent() const;
    // Takes the tree from the model when the tree shows it.
    void ReleaseModelTree();
    // The model's changes mark the document modified.
    void WatchModelChanges();
    // Highlights the tree's items of the model's active plan and section.
    void HighlightActiveItems();
    void AfterModelChanged(int result);
    void OnCreatePlane();
    void OnCreateSection();
    void OnSaveActive();
    void OnToggleLayerPane();
    void OnDisplaySettings();

    std::unique_ptr<strata::ZrGeoModelBase> m_model;
    int m_editMode = kEditNone;
    QPointer<CChildFrameGeoModel> m_frame;
    QString m_readOnlyReason;
};

} // namespace zr::geomodel
