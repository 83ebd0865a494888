#pragma once
// "3D Drillhole Lithology": which database and which columns hold the
// lithology intervals, the tube thickness, and (through "Lithology
// Settings") the style of every lithology code. Runs either on the drawing
// dialog's lithology block, changing it in place, or on a lithology layer
// of a 3-D map: then it works on a block of its own and its OK rebuilds the
// layer (built apart first; a failure leaves the layer as it was) and
// remembers the inputs in the "DHGeoLithy" section of the project's 3-D
// settings. Every handler is public so tests drive the dialog without exec().
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/dialogs/CDlg3DLayerDialog.h"
#include "scene3d/drillholes/DrillHoleTypes.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class QPushButton;
class QWidget;
class ZrDataBase;

namespace zr::scene3d {
class Zr3DBase;
}
namespace zr::scene3d::drillholes {
class C3DDrillHoleLithology;

// The columns an interval table's names suggest. In column order each
// column takes the first role still free whose keywords its name contains,
// ignoring case: hole ("Number", "id"), top ("from", "Start"), bottom ("to",
// "Cutoff") and, when `withCode`, the lithology code ("Code"). -1: none.
struct DrillIntervalGuess {
    int holeId = -1, from = -1, to = -1, code = -1;
};
DrillIntervalGuess GuessDrillIntervalColumns(const QStringList& names, bool withCode);

// The index of the entry of `databases` (nulls skipped) whose file name is
// that of `path` (the text after its last '\' or '/'), ignoring case; -1.
int FindDatabaseByFileName(const std::vector<ZrDataBase*>& databases, const QString& path);

// Selects a stored column index in a list of column names: -1 (nothing
// stored) keeps the list's selection (the guess), an index past the list
// (the table lost the column) selects nothing.
void SelectStoredColumn(QComboBox& list, int channel);

// Builds `built` (a lithology or assay layer whose inputs are set) from
// `db` apart from `layer`, inside a context scope of the scene, and swaps
// it into `layer`; a failed build leaves `layer` as it was and says why.
// True when swapped.
template <class Layer>
bool RebuildDrillIntervalLayer(Layer& layer, Layer& built, ZrDataBase* db, const Zr3DBase* scene, QWidget* parent)
{
    bool made = false;
    {
        const Gl3DContextScope scope(scene ? scene : layer.Scene());
        made = built.CreateIntervals(db);
        if (made)
            layer.ReplaceContents(std::move(built));
    }
    if (!made)
        zr::ZrMessageBox::Show(built.LastError(), QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Warning,
                               parent);
    return made;
}

} // namespace zr::scene3d::drillholes

class CDlg3DDrillHoleLithology : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kDatabase = 2616;
    static constexpr int kHoleId = 2617;
    static constexpr int kFrom = 2618;
    static constexpr int kTo = 2619;
    static constexpr int kThickness = 2621;
    static constexpr int kCodeColumn = 2620;
    static constexpr int kLithologySettings = 2622;
    static constexpr const char* kSettingsSection = "DHGeoLithy";

    explicit CDlg3DDrillHoleLithology(QWidget* parent = nullptr);
    ~CDlg3DDrillHoleLithology() override;

    // ---- set by the opener before OnInitDialog ----
    // A new drawing: the drawing dialog's block, changed in place. Not owned.
    void SetBlock(zr::scene3d::drillholes::DHGeoLithyParam* block) { m_block = block; }
    // Edit mode: the scene and its lithology layer. Not owned.
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    void SetLayer(zr::scene3d::drillholes::C3DDrillHoleLithology* layer) { m_layer = layer; }
    // The open databases offered (nulls are skipped).
    void SetOpenDatabases(const std::vector<ZrDataBase*>& databases) { m_databases = databases; }

    void OnInitDialog();
    void OnLithologyDatabaseChanged();
    // Runs "Lithology Settings" on the block; true when its OK replaced
    // the block's patterns.
    bool OnLithologySettings();
    // Checks, fills the block and, in edit mode, rebuilds the layer; true
    // when the dialog closed with OK.
    bool OnOK();
    void SaveLithologySettings();

    bool IsEditMode() const { return m_layer != nullptr; }
    // The block worked on: the caller's, or the dialog's own in edit mode.
    zr::scene3d::drillholes::DHGeoLithyParam* Block() { return m_work; }
    // The code channel the block's patterns were made for.
    int PatternsChannel() const { return m_patternsChannel; }
    // The database chosen in "Lithology Database" (null: none).
    ZrDataBase* ChosenDatabase() const;

    QComboBox* m_database = nullptr;
    QComboBox* m_holeId = nullptr;
    QComboBox* m_from = nullptr;
    QComboBox* m_to = nullptr;
    QLineEdit* m_thickness = nullptr;
    QComboBox* m_codeColumn = nullptr;
    QPushButton* m_settingsButton = nullptr;

private:
    zr::scene3d::drillholes::DHGeoLithyParam* m_block = nullptr;
    zr::scene3d::drillholes::DHGeoLithyParam m_own;
    zr::scene3d::drillholes::DHGeoLithyParam* m_work = nullptr;
    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::drillholes::C3DDrillHoleLithology* m_layer = nullptr;
    std::vector<ZrDataBase*> m_databases;
    int m_patternsChannel = -1;
};
