#pragma once
// "Set Map Parameters": the unit of length, coordinate system, page template
// and scale of a new map whose data range is already known (the grid's
// extent when a grid gets a new map). The caller sets the input range, the
// source coordinate system and the proposed map system, calls OnInitDialog
// and runs the dialog; after OK it reads the output range (the input range
// carried into the map system), the template and unit names, the scale and
// the map system. Every handler is public so tests drive it without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/model/Geometry.h"

#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

class CDlgTemplateUnit : public CZoralDialogEx {
    Q_OBJECT
public:
    using D2DBox = zr::model::D2DBox;

    explicit CDlgTemplateUnit(QWidget* parent = nullptr);
    ~CDlgTemplateUnit() override;

    // ---- inputs (before OnInitDialog) --------------------------------------
    void SetInputRange(const D2DBox& range) { m_inputRange = range; }
    void SetSourceProj4(const QString& proj4) { m_sourceProj4 = proj4; }
    void SetMapCoordinateSystem(const QString& name, const QString& proj4)
    {
        m_mapCsName = name;
        m_mapProj4 = proj4;
    }

    // ---- results (after OK) -------------------------------------------------
    D2DBox OutputRange() const { return m_outputRange; }
    QString TemplateName() const { return m_templateName; }
    QString UnitName() const { return m_unitName; }
    double Scale() const { return m_scale; }
    QString MapCoordinateSystemName() const { return m_mapCsName; }
    QString MapProj4() const { return m_mapProj4; }

    // ---- handlers ------------------------------------------------------------
    // Fills the lists and the range, follows the map system, estimates a scale.
    void OnInitDialog();
    // The scale at which the map range fills the chosen template.
    void OnEstimateScale();
    // Checks the inputs and the scale; true when the dialog was accepted.
    bool OnOK();
    // The coordinate-system chooser on the map system; true when changed.
    bool OnProjection();

    // The input range, carried into the map system when the source is
    // geographic and the map system projected.
    D2DBox GetMapRange() const;
    // False (with the message, unless the template is missing) when the range
    // does not fit the template's paper at the scale, 1.2 times over, or the
    // paper is gone. The wizard's scale test.
    bool CheckScale(const D2DBox& range) const;

    QComboBox* UnitCombo() const { return m_unit; }
    QComboBox* TemplateCombo() const { return m_template; }
    QLineEdit* ScaleEdit() const { return m_scaleEdit; }
    QLineEdit* ProjectionEdit() const { return m_projection; }
    QLineEdit* RangeEdit(int i) const { return m_range[i]; } // xmax, xmin, ymax, ymin

private:
    // The projection edit and the unit follow the map proj4 text.
    void FollowMapSystem();

    D2DBox m_inputRange;
    D2DBox m_outputRange;
    QString m_sourceProj4;
    QString m_mapCsName;
    QString m_mapProj4;
    QString m_templateName;
    QString m_unitName;
    double m_scale = 0.0;

    QLineEdit* m_range[4] = {nullptr, nullptr, nullptr, nullptr};
    QComboBox* m_unit = nullptr;
    QLineEdit* m_projection = nullptr;
    QComboBox* m_template = nullptr;
    QLineEdit* m_scaleEdit = nullptr;
    QPushButton* m_estimate = nullptr;
    QPushButton* m_projectionButton = nullptr;
};

// Selects the unit `name` in a unit list: the entry of that very name, else
// as a list box's prefix search from the first entry (the second entry is
// looked at first, the first one last); nothing for an empty name.
void SelectUnitByPrefix(QComboBox& units, const QString& name);
