#pragma once
// "Set Highlighted Parameters": how the map view's map and database linkage
// shows the line the cursor snaps to: whether the line is highlighted, in
// which colour and weight, and what the label of the snapped point holds.
// The dialog works on its own copy of the settings; the caller copies them
// into the linked line-path layer only after OK.
#include "libs/dialogex/CZoralDialogEx.h"

#include <cstdint>

class QCheckBox;
class QLineEdit;

namespace zr {
class ZrColorButton;
}
namespace zr::items {
class CLinePathPlot;
}

namespace zr::highlight {

// The eight highlight settings of a line-path layer, as a new layer has them.
struct SnapHighlightParams {
    bool showHighlight = true;
    std::uint32_t highlightColor = 255; // 0x00BBGGRR, red
    int highlightWeight = 2;            // pen width in pixels
    bool showLabel = true;
    bool showDatabaseName = false;
    bool showLineName = true;
    bool showCoordinates = true;
    bool showFiducial = false;

    static SnapHighlightParams From(const items::CLinePathPlot& layer);
    void ApplyTo(items::CLinePathPlot& layer) const;
};

// The weight typed: its leading integer (blanks and a sign allowed, as far
// as the digits go, held to the int range); a text without one gives 0, a
// negative value 1.
int ParseHighlightWeight(const QString& text);

class CDlgSnapHighlightParam : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgSnapHighlightParam(QWidget* parent = nullptr);

    // The layer's name (shown read-only) and its settings; set before the
    // dialog opens.
    void SetLayerName(const QString& name);
    void SetParams(const SnapHighlightParams& params);
    // The settings after OK.
    const SnapHighlightParams& Params() const { return m_params; }

    // "Highlight Color": the colour chooser on the current colour.
    void OnHighlightColor();
    bool OnOK();
    void accept() override;

    QLineEdit* LayerEdit() const { return m_layer; }
    QLineEdit* WeightEdit() const { return m_weight; }
    ZrColorButton* ColorButton() const { return m_color; }
    QCheckBox* HighlightBox() const { return m_showHighlight; }
    QCheckBox* LabelBox() const { return m_showLabel; }
    QCheckBox* DatabaseNameBox() const { return m_showDatabaseName; }
    QCheckBox* LineNameBox() const { return m_showLineName; }
    QCheckBox* CoordinatesBox() const { return m_showCoordinates; }
    QCheckBox* FiducialBox() const { return m_showFiducial; }

private:
    SnapHighlightParams m_params;
    QLineEdit* m_layer = nullptr;
    QLineEdit* m_weight = nullptr;
    ZrColorButton* m_color = nullptr;
    QCheckBox* m_showHighlight = nullptr;
    QCheckBox* m_showLabel = nullptr;
    QCheckBox* m_showDatabaseName = nullptr;
    QCheckBox* m_showLineName = nullptr;
    QCheckBox* m_showCoordinates = nullptr;
    QCheckBox* m_showFiducial = nullptr;
};

} // namespace zr::highlight
