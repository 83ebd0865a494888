#pragma once
// "Extract 3D Coordinate of Drillhole Trace": gives every sample interval of
// the active database (the target) the 3-D position of its top, middle or
// bottom on its hole's trace, computed from a collar and an optional survey
// table, in three columns of the target.
//
// The whole run is one tool run on the target: a cancel or a failure
// returns it to where it was (earlier unsaved edits kept). A column name that
// already exists is written only after the user agreed to overwrite it; a
// protected column is refused. The inputs are remembered in the section
// "DHLocus2XYZ" of the project's 3-D settings file, written only after a
// completed run. Every handler is public so tests drive the dialog without
// exec().
#include "scene3d/dialogs/CDlg3DLayerDialog.h"

#include <QString>

#include <vector>

class CMainFrame;
class QComboBox;
class QGroupBox;
class QWidget;
class ZrDataBase;

namespace zr::scene3d::drillholes {
class DrillHoleTableBoxes;
}

class CDlg3DDrillHoleLocusToXYZ : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kSampleId = 2674;
    static constexpr int kSampleFrom = 2675;
    static constexpr int kSampleTo = 2676;
    static constexpr int kLocation = 2673;
    static constexpr int kXColumn = 1331;
    static constexpr int kYColumn = 1333;
    static constexpr int kZColumn = 1516;
    static constexpr const char* kSettingsSection = "DHLocus2XYZ";

    explicit CDlg3DDrillHoleLocusToXYZ(QWidget* parent = nullptr);
    ~CDlg3DDrillHoleLocusToXYZ() override;

    // ---- set by the opener before OnInitDialog ----
    void SetTarget(ZrDataBase* target) { m_target = target; }
    void SetOpenDatabases(const std::vector<ZrDataBase*>& databases) { m_databases = databases; }
    // The target window's busy key (its document), held during the run.
    void SetBusyKey(const void* key) { m_busyKey = key; }

    void OnInitDialog();
    void OnCollarDatabaseChanged();
    void OnSurveyDatabaseChanged();
    // Names the three output columns after the location: X_Top, X_Mid, X_Bottom.
    void OnLocationChanged();
    void LoadSettings();
    void SaveSettings();
    // Checks, asks, computes and writes; true when the dialog closed with OK
    // (also after a cancelled run, which leaves the target as it was).
    bool OnOK();

    zr::scene3d::drillholes::DrillHoleTableBoxes* m_tables = nullptr;
    QGroupBox* m_sampleGroup = nullptr;
    QComboBox* m_sampleId = nullptr;
    QComboBox* m_sampleFrom = nullptr;
    QComboBox* m_sampleTo = nullptr;
    QComboBox* m_location = nullptr;
    QComboBox* m_xColumn = nullptr;
    QComboBox* m_yColumn = nullptr;
    QComboBox* m_zColumn = nullptr;

private:
    // The output columns' indices after the questions; false when the user
    // declined or a column is protected (nothing changed then).
    bool ConfirmOutputColumns();

    ZrDataBase* m_target = nullptr;
    std::vector<ZrDataBase*> m_databases;
    const void* m_busyKey = nullptr;
};

namespace zr::scene3d::drillholes {

// "Column %s exists. Overwrite its values?" for the column `name`.
QString OverwriteColumnQuestion(const QString& name);

// Command 33487 over the target database: the dialog with the main frame's
// open databases and 3-D settings file. True when it ended with OK.
bool RunDrillTraceExtractDialog(QWidget* parent, ZrDataBase& target, CMainFrame* frame, const void* busyKey);

} // namespace zr::scene3d::drillholes
