#pragma once
// "3D Threshold": the body of a voxel layer between two values as a
// threshold layer, new or edited. The user picks the voxel layer and the
// value range with two sliders or two edit boxes; a small 3-D preview shows
// the body while the values change (the voxel file is read once per file
// while the dialog is open). Inputs are remembered in the "Threshold"
// section of the project's 3-D settings file.
//
// OK builds the layer apart from the scene; only a build that succeeded
// changes the scene (a layer of the name replaced, or the edited layer
// taking the new body). Every handler is public so tests drive the dialog
// without exec().
#include "scene3d/dialogs/CDlg3DLayerDialog.h"

#include <QString>

#include <memory>

class QComboBox;
class QLineEdit;
class QSlider;
class QTimer;
class QWidget;

namespace zr::scene3d {
class CChart3DPreview;
class Zr3DBase;
} // namespace zr::scene3d
namespace zr::scene3d::voxel {
class C3DThreshold;
class C3DVoxel;
class VoxelModel;
} // namespace zr::scene3d::voxel

namespace zr::scene3d::voxel {

inline constexpr int kThresholdSliderSteps = 1000;
// The slider position of `value` within [rangeMin, rangeMax]: 0 .. 1000,
// the fraction truncated. A range without width (rangeMin >= rangeMax, as
// the -1 .. -1 before a voxel layer is chosen) maps every value to 0.
int ThresholdSliderPosition(double value, double rangeMin, double rangeMax);
// The value a slider position stands for.
double ThresholdSliderValue(int position, double rangeMin, double rangeMax);
// "%lf" without its trailing zeros and then without a trailing point.
QString ThresholdValueText(double value);

} // namespace zr::scene3d::voxel

class CDlg3DThreshold : public CDlg3DLayerDialog {
    Q_OBJECT
public:
    static constexpr int kVoxel = 2455;
    static constexpr int kMinSlider = 2468;
    static constexpr int kMinValue = 2470;
    static constexpr int kMaxSlider = 2469;
    static constexpr int kMaxValue = 1111;
    static constexpr int kPreview = 2547;
    static constexpr const char* kSettingsSection = "Threshold";

    explicit CDlg3DThreshold(QWidget* parent = nullptr);
    ~CDlg3DThreshold() override;

    // ---- set by the opener before OnInitDialog ----
    void SetScene(zr::scene3d::Zr3DBase* scene) { m_scene = scene; }
    // The layer to edit; null for a new one.
    void SetLayer(zr::scene3d::voxel::C3DThreshold* layer) { m_layer = layer; }

    void OnInitDialog();
    void OnSelChangeVoxel();
    // A slider moved by the user (drag, keys or clicks): its edit box follows,
    // the other slider is pushed along when passed, the preview follows.
    void OnMinSliderMoved(int position);
    void OnMaxSliderMoved(int position);
    // The end of a drag: the preview is brought up to date at once.
    void OnSliderReleased();
    // Every change of an edit box, typed or set by the dialog.
    void OnChangeMinValue();
    void OnChangeMaxValue();
    // Builds and swaps; true when the dialog closed with OK.
    bool OnOK();

    // Shows the body of the current choice in the preview (nothing while
    // the preview is switched off or an input is not ready).
    void UpdatePreview();
    // A preview asked for while a slider moves runs once the event loop is
    // idle, so that a fast drag builds only the latest body.
    bool PreviewPending() const;
    void FlushPendingPreview();

    double RangeMin() const { return m_rangeMin; }
    double RangeMax() const { return m_rangeMax; }
    // The preview's model and the voxel file it holds (null: none read yet).
    const zr::scene3d::voxel::VoxelModel* PreviewModel() const { return m_previewModel.get(); }
    int PreviewLoads() const { return m_previewLoads; }
    zr::scene3d::voxel::C3DThreshold* PreviewLayer() const;
    // The layer made or edited by the last successful OK.
    zr::scene3d::voxel::C3DThreshold* ResultLayer() const { return m_result; }

    QComboBox* m_voxel = nullptr;
    QSlider* m_minSlider = nullptr;
    QLineEdit* m_minValue = nullptr;
    QSlider* m_maxSlider = nullptr;
    QLineEdit* m_maxValue = nullptr;
    zr::scene3d::CChart3DPreview* m_preview = nullptr;

private:
    void LoadSettings();
    void SaveSettings();
    void RegisterChecks();
    zr::scene3d::voxel::C3DVoxel* ChosenVoxel() const;
    // Sets a slider or an edit box without running the dialog's handlers as
    // if the user had moved it.
    void PlaceSlider(QSlider* slider, int position);
    void ShowSliderValue(QLineEdit* edit, int position);
    void OnChangeValue(QLineEdit* edit, QSlider* slider);
    void SchedulePreview();

    zr::scene3d::Zr3DBase* m_scene = nullptr;
    zr::scene3d::voxel::C3DThreshold* m_layer = nullptr;
    zr::scene3d::voxel::C3DThreshold* m_result = nullptr;
    double m_rangeMin = -1.0;
    double m_rangeMax = -1.0;
    bool m_previewOn = true;
    // True while the dialog writes a slider's value into its edit box: the
    // slider already stands where that value came from.
    bool m_showingSlider = false;
    std::unique_ptr<zr::scene3d::voxel::VoxelModel> m_previewModel;
    QString m_previewModelPath;
    int m_previewLoads = 0;
    QTimer* m_previewTimer = nullptr;
};

namespace zr::scene3d::voxel {

// Command 33375 "3D Threshold" (edit == null) and the properties of a
// threshold layer: the dialog over the scene with the main frame's 3-D
// settings file. True when the scene changed.
bool Run3DThresholdDialog(QWidget* parent, Zr3DBase& scene, C3DThreshold* edit);

} // namespace zr::scene3d::voxel
