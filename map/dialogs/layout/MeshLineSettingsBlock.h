#pragma once
// The controls of a reference grid's settings, shared by the base-map
// wizard's detail step and "Redraw Mesh Lines": the plane mesh (style with
// its tick or cross size, label size, spacing, label offset, weight, colour,
// Y-axis label position, azimuth labels) and the longitude/latitude
// graticule (style with its size, label size, both spacings, offset, weight,
// colour, vertex and cross labels, label type, decimals). It shows one
// MeshLineParam, registers its input checks with the owning dialog and
// stores the controls back into the settings.
#include "map/items/CRefGridLine.h"

#include <QString>
#include <QWidget>

class CZoralDialogEx;
class QComboBox;
class QLineEdit;

namespace zr {
class ZrColorButton;
}

namespace zr::model {
class ZrBase;
}

namespace zr::layout {

class MeshLineSettingsBlock : public QWidget {
public:
    // The wizard and the redraw dialog label the same controls a little
    // differently.
    enum class Wording { BaseMap, Redraw };

    // The choices of the two line-style lists, in list order (the index is
    // what the settings store).
    enum LineStyle { kStyleNone = 0, kStyleCross = 1, kStyleSolid = 2, kStyleBorderTicks = 4, kStyleDotted = 5 };

    explicit MeshLineSettingsBlock(Wording wording, QWidget* parent = nullptr);
    ~MeshLineSettingsBlock() override;

    // Shows `param`: each list at its stored index, numbers as "%f" without
    // trailing zeros, a spacing of exactly -1 as the automatic spacing for
    // `page` (none given: 1). From now on the colour buttons write a chosen
    // colour straight into `param`, which must outlive the block's use.
    void Show(items::MeshLineParam& param, const model::ZrBase* page);

    // Registers the block's input checks with `dialog` (which it lies in):
    // the lists must have a selection; a grid whose style is not "None"
    // needs positive label size, spacing(s) and weight, and a style with
    // ticks or crosses also a positive size.
    void RegisterChecks(CZoralDialogEx& dialog) const;

    // Every control into its field: list indexes, decimals as an integer,
    // offsets 0 when empty, the other edits as numbers (text that is no
    // number reads 0).
    void Store(items::MeshLineParam& param) const;

    // The size edit beside a style list is for the styles that draw ticks
    // or crosses.
    static bool StyleHasSize(int style) { return style == kStyleCross || style == kStyleBorderTicks; }

    QComboBox* PlaneStyleList() const { return m_planeStyle; }
    QLineEdit* PlaneSizeEdit() const { return m_planeSize; }
    QLineEdit* PlaneLabelSizeEdit() const { return m_planeLabelSize; }
    QLineEdit* PlaneSpacingEdit() const { return m_planeSpacing; }
    QLineEdit* PlaneOffsetEdit() const { return m_planeOffset; }
    QLineEdit* PlaneWeightEdit() const { return m_planeWeight; }
    ZrColorButton* PlaneColorButton() const { return m_planeColor; }
    QComboBox* YLabelPositionList() const { return m_yLabelPosition; }
    QComboBox* AzimuthLabelingList() const { return m_azimuthLabeling; }
    QComboBox* LonLatStyleList() const { return m_lonLatStyle; }
    QLineEdit* LonLatSizeEdit() const { return m_lonLatSize; }
    QLineEdit* LonLatLabelSizeEdit() const { return m_lonLatLabelSize; }
    QLineEdit* LonSpacingEdit() const { return m_lonSpacing; }
    QLineEdit* LatSpacingEdit() const { return m_latSpacing; }
    QLineEdit* LonLatOffsetEdit() const { return m_lonLatOffset; }
    QLineEdit* LonLatWeightEdit() const { return m_lonLatWeight; }
    ZrColorButton* LonLatColorButton() const { return m_lonLatColor; }
    QComboBox* VertexLabelingList() const { return m_vertexLabeling; }
    QComboBox* CrossLabelingList() const { return m_crossLabeling; }
    QComboBox* LabelTypeList() const { return m_labelType; }
    QLineEdit* DecimalsEdit() const { return m_decimals; }

private:
    void UpdateSizeEdits();
    void AskColor(bool plane);

    items::MeshLineParam* m_param = nullptr;

    QComboBox* m_planeStyle = nullptr;
    QLineEdit* m_planeSize = nullptr;
    QLineEdit* m_planeLabelSize = nullptr;
    QLineEdit* m_planeSpacing = nullptr;
    QLineEdit* m_planeOffset = nullptr;
    QLineEdit* m_planeWeight = nullptr;
    ZrColorButton* m_planeColor = nullptr;
    QComboBox* m_yLabelPosition = nullptr;
    QComboBox* m_azimuthLabeling = nullptr;
    QComboBox* m_lonLatStyle = nullptr;
    QLineEdit* m_lonLatSize = nullptr;
    QLineEdit* m_lonLatLabelSize = nullptr;
    QLineEdit* m_lonSpacing = nullptr;
    QLineEdit* m_latSpacing = nullptr;
    QLineEdit* m_lonLatOffset = nullptr;
    QLineEdit* m_lonLatWeight = nullptr;
    ZrColorButton* m_lonLatColor = nullptr;
    QComboBox* m_vertexLabeling = nullptr;
    QComboBox* m_crossLabeling = nullptr;
    QComboBox* m_labelType = nullptr;
    QLineEdit* m_decimals = nullptr;
};

} // namespace zr::layout
