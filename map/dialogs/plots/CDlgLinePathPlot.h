#pragma once
// "Draw Line": how the survey lines of a database are drawn on a map (the
// paths, symbols at the measured positions, line-number labels). OK fills
// one LinePathParam, the line path layer's own settings record, and hands it
// to the command's build; the dialog closes only when that build succeeded
// (without a build it closes at once), and only then are its inputs
// remembered.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/items/CLinePathPlot.h"

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace zr {
class ZrColorButton;
}

class CDlgLinePathPlot : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgLinePathPlot(QWidget* parent = nullptr);
    ~CDlgLinePathPlot() override;

    // The project's map settings file; without one nothing is remembered.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);
    // What OK does with the filled record; false keeps the dialog open.
    using Apply = std::function<bool(const zr::items::LinePathParam&)>;
    void SetApply(Apply apply) { m_apply = std::move(apply); }

    // Every control from the settings, a missing key giving its default.
    void Initialize();

    // Checks, fills the record, applies it and remembers; true when the
    // dialog may close.
    bool OnOK();
    void accept() override;

    // Copies the record of the last OK into `out` and returns it.
    zr::items::LinePathParam& GetParams(zr::items::LinePathParam& out) const;
    // The record the controls give now.
    zr::items::LinePathParam ReadControls() const;

    void SetLineColor(std::uint32_t color);
    void SetStationColor(std::uint32_t color);
    void SetLabelColor(std::uint32_t color);
    void OnLineColor();
    void OnStationColor();
    void OnLabelColor();

    zr::ZrColorButton* LineColorButton() const { return m_lineButton; }
    zr::ZrColorButton* StationColorButton() const { return m_stationButton; }
    zr::ZrColorButton* LabelColorButton() const { return m_labelButton; }
    QLineEdit* LineWeightEdit() const { return m_lineWeight; }
    QCheckBox* DrawLineBox() const { return m_drawLine; }
    QCheckBox* DisconnectBox() const { return m_disconnect; }
    QComboBox* DrawStationList() const { return m_drawStation; }
    QComboBox* StationSymbolList() const { return m_stationSymbol; }
    QLineEdit* StationSizeEdit() const { return m_stationSize; }
    QComboBox* DrawNumberList() const { return m_drawNumber; }
    QComboBox* NumberFormatList() const { return m_format; }
    QComboBox* DirectionList() const { return m_direction; }
    QComboBox* NorthList() const { return m_north; }
    QComboBox* PositionList() const { return m_position; }
    QLineEdit* FontSizeEdit() const { return m_fontSize; }
    QComboBox* FontWeightList() const { return m_fontWeight; }
    QLineEdit* HorizontalOffsetEdit() const { return m_hOffset; }
    QLineEdit* VerticalOffsetEdit() const { return m_vOffset; }
    QLineEdit* SpacingEdit() const { return m_spacing; }
    QLineEdit* DecimateEdit() const { return m_decimate; }

private:
    zr::mapdlg::MapDialogSettings m_settings;
    Apply m_apply;
    zr::items::LinePathParam m_param;
    std::uint32_t m_lineColor = 0;
    std::uint32_t m_stationColor = 0;
    std::uint32_t m_labelColor = 0;

    zr::ZrColorButton* m_lineButton = nullptr;
    QLineEdit* m_lineWeight = nullptr;
    QCheckBox* m_drawLine = nullptr;
    QCheckBox* m_disconnect = nullptr;
    QComboBox* m_drawStation = nullptr;
    QComboBox* m_stationSymbol = nullptr;
    zr::ZrColorButton* m_stationButton = nullptr;
    QLineEdit* m_stationSize = nullptr;
    QComboBox* m_drawNumber = nullptr;
    QComboBox* m_format = nullptr;
    QComboBox* m_direction = nullptr;
    QComboBox* m_north = nullptr;
    QComboBox* m_position = nullptr;
    QLineEdit* m_fontSize = nullptr;
    zr::ZrColorButton* m_labelButton = nullptr;
    QComboBox* m_fontWeight = nullptr;
    QLineEdit* m_hOffset = nullptr;
    QLineEdit* m_vOffset = nullptr;
    QLineEdit* m_spacing = nullptr;
    QLineEdit* m_decimate = nullptr;
};
