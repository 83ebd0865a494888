#pragma once
// The modeless 3-D display settings of a model: rotations and their fixes,
// light, axis scales and titles, ticks (automatic, or manual origins and
// steps), label size, frame margin, decimals, frame and background colours
// and what is shown. Every change goes straight into the model's
// GM3DDisplayParam and redraws the dialog's own 3-D view (without one, the
// library's 3-D refresh). While the dialog is open the parameters'
// settingsDialog points to it; closing it clears that.
#include <QDialog>
#include <QPoint>
#include <QPointer>

class QCheckBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace zr {
class ZrColorButton;
}

namespace zr::strata {
class ZrGeoModelBase;
struct GM3DDisplayParam;
} // namespace zr::strata

namespace zr::geomodel {

class CGeoModel3DView;

class GeoModel3DSettingsDialog : public QDialog {
    Q_OBJECT
public:
    // A 3-D view as the parent is the view the dialog redraws.
    GeoModel3DSettingsDialog(strata::ZrGeoModelBase& model, QWidget* parent = nullptr);
    ~GeoModel3DSettingsDialog() override;

    // true: the controls take the parameters' values (the view changed
    // them); false: the parameters take the controls' values and the view
    // redraws.
    void Refresh(bool fromParameters);
    strata::ZrGeoModelBase& Model() const { return *m_model; }
    // The view the edits redraw (null once it is gone, or for a dialog
    // opened without one).
    CGeoModel3DView* View() const;
    void SetView(CGeoModel3DView* view);

private:
    void Build();
    void Changed();
    void PickColour(bool frame);
    void UpdateEnabling();
    void RedrawView();

    strata::ZrGeoModelBase* m_model;
    QPointer<CGeoModel3DView> m_view;
    bool m_loading = false;
    QDoubleSpinBox* m_rotX = nullptr;
    QDoubleSpinBox* m_rotY = nullptr;
    QCheckBox* m_fixX = nullptr;
    QCheckBox* m_fixY = nullptr;
    QDoubleSpinBox* m_light = nullptr;
    QDoubleSpinBox* m_scale[3] = {};
    QLineEdit* m_title[3] = {};
    QCheckBox* m_manual = nullptr;
    QDoubleSpinBox* m_origin[3] = {};
    QDoubleSpinBox* m_step[3] = {};
    QDoubleSpinBox* m_labelSize = nullptr;
    QDoubleSpinBox* m_margin = nullptr;
    QSpinBox* m_decimals = nullptr;
    ZrColorButton* m_frameColour = nullptr;
    ZrColorButton* m_background = nullptr;
    QCheckBox* m_showFrame = nullptr;
    QCheckBox* m_showAxes = nullptr;
    QCheckBox* m_showOrientation = nullptr;
    QCheckBox* m_showInterfaces = nullptr;
    QCheckBox* m_showBlock = nullptr;
    QCheckBox* m_showPlanes = nullptr;
};

// Opens the dialog near the screen point (or raises the one already open on
// this model) and returns it. A 3-D view as the parent becomes the view the
// dialog redraws.
GeoModel3DSettingsDialog* GeoModelShow3DDisplayParamDlg(strata::ZrGeoModelBase& model, QPoint screen,
                                                        QWidget* parent = nullptr);
// Refreshes the open dialog of this model (nothing when none is open); see
// GeoModel3DSettingsDialog::Refresh.
void GeoModelRefresh3DDisplayParamDlg(strata::ZrGeoModelBase& model, bool fromParameters);
// Closes the open dialog of this model at once (before the model goes).
void GeoModelClose3DDisplayParamDlg(strata::ZrGeoModelBase& model);

} // namespace zr::geomodel
