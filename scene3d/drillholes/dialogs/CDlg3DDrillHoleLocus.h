#pragma once
// "3D Drillhole Traces": turns a collar table, an optional survey table and
// optional lithology and assay interval tables into the drill-hole layers of
// a 3-D map (traces, lithology, assays), or changes the tables and style of
// an existing trace layer.
//
// A new drawing builds every layer it makes apart from the scene first; only
// when all of them built does it put them in, each replacing the layer of its
// name (a layer of the same kind keeps its place, visibility and opacity and
// takes the new contents). Any failure leaves the scene as it was and the
// dialog open with its message. The inputs are remembered in the sections
// "DHLocus", "DHLocus_Param", "DHGeoLithy" and "DHGeoAssay" of the project's
// 3-D settings file. Every handler is public so tests drive the dialog
// without exec().
#include "scene3d/dialogs/CDlg3DLayerDialog.h"
#include "scene3d/drillholes/DrillHoleTypes.h"

#include <QString>

#include <vector>

class QCheckBox;
class QPushButton;
class QWidget;
class ZrDataBase;

namespace zr::scene3d {
class Zr3DBase;
}
namespace zr::scene3d::drillholes {
class C3DDrillHoleLocus;
class DrillHoleTableBoxes;
}

class CDlg3DDrillHoleLocus : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kLithologyCheck = 2544;
    static constexpr int kLithologyDrawing = 2611;
    static constexpr int kAssayCheck = 2545;
    static constexpr int kAssayDrawing = 2612;
    static constexpr int kCollarSettings = 2609;
    static constexpr int kTraceParameters = 2610;

    explicit CDlg3DDrillHoleLocus(QWidget* parent = nullptr);
    ~CDlg3DDrillHoleLocus() override;

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    // The trace layer to edit; null for a new drawing.
    void SetLayer(zr::scene3d::drillholes::C3DDrillHoleLocus* layer) { m_layer = layer; }
    // The open databases offered, in project order (nulls are skipped).
    void SetOpenDatabases(const std::vector<ZrDataBase*>& databases) { m_databases = databases; }

    void OnInitDialog();
    void OnCollarDatabaseChanged();
    void OnSurveyDatabaseChanged();
    void OnLithologyCheck();
    void OnAssayCheck();
    // The style dialogs on copies of the style; OK copies them back.
    void OnCollarSettings();
    void OnTraceParameters();
    // The column dialogs, working on the blocks in place.
    void OnLithologyDrawing();
    void OnAssayDrawing();
    // The checks OK makes of a ticked lithology or assay drawing.
    bool CheckLithologyParams();
    bool CheckAssayParams();
    // Checks, builds and swaps; true when the dialog closed with OK.
    bool OnOK();
    void LoadSettings();
    void SaveSettings();

    bool IsEditMode() const { return m_layer != nullptr; }
    // The layers the last successful OK put in or changed (null: none).
    zr::scene3d::drillholes::C3DDrillHoleLocus* ResultTraces() const { return m_resultTraces; }

    // The style and the interval inputs the dialog works on.
    zr::scene3d::drillholes::DHLocusParam DHLocus_Param;
    zr::scene3d::drillholes::DHGeoLithyParam DHGeoLithyParam;
    zr::scene3d::drillholes::DHGeoAssayParam DHGeoAssayParam;

    zr::scene3d::drillholes::DrillHoleTableBoxes* m_tables = nullptr;
    QCheckBox* m_lithologyCheck = nullptr;
    QPushButton* m_lithologyDrawing = nullptr;
    QCheckBox* m_assayCheck = nullptr;
    QPushButton* m_assayDrawing = nullptr;
    QPushButton* m_collarSettings = nullptr;
    QPushButton* m_traceParameters = nullptr;

private:
    bool ApplyToEditedLayer(const zr::scene3d::drillholes::DrillHoleChannels& channels);
    bool BuildNewDrawing(const zr::scene3d::drillholes::DrillHoleChannels& channels);

    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::drillholes::C3DDrillHoleLocus* m_layer = nullptr;
    zr::scene3d::drillholes::C3DDrillHoleLocus* m_resultTraces = nullptr;
    std::vector<ZrDataBase*> m_databases;
};

namespace zr::scene3d::drillholes {

// The layer names of a new drawing: the table's database name without its
// last four characters (its extension), then "_Drillhole Trace",
// "_Drillhole Lithology" or "_Assay".
QString DrillTraceLayerName(const QString& databaseName);
QString DrillLithologyLayerName(const QString& databaseName);
QString DrillAssayLayerName(const QString& databaseName);

// An elevation as the "Elevation" box shows it: "%f" without trailing zeros
// and point (125.5, 300).
QString DrillElevationText(double value);

// Command 33465 (edit == null) and the Properties of a trace layer: the
// dialog over the scene with the main frame's open databases and 3-D
// settings file. True when the scene changed.
bool Run3DDrillHoleDialog(QWidget* parent, Zr3DBase& scene, C3DDrillHoleLocus* edit);

} // namespace zr::scene3d::drillholes
