#pragma once
// "Point Location": edits the point-location settings of a section layer
// (database, line, position, relief and label channels, symbol and label
// style). Used behind the "Plot Points" button of the section creation and
// property dialogs (the caller sets m_PointParam and reads it back after OK)
// and as the property dialog of a point-location layer (m_pGroup set: OK
// records the edit for undo, writes the settings into the layer and
// rebuilds it).
//
// The caller gives the open databases (SetOpenDatabases, in the main
// window's order), calls OnInitDialog() and runs the dialog. Every handler
// is public, so the dialog is driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "section/layers/PointPositionParam.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class QComboBox;
class QLineEdit;
class ZrDataBase;

namespace zr {
class ZrColorButton;
}
namespace zr::section {
class CSectionPointPosition;
}

class CDlgSectionPointPosition : public CZoralDialogEx {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kDatabaseList = 1406;
    static constexpr int kLineList = 1478;
    static constexpr int kXList = 2031;
    static constexpr int kYCombo = 2053;
    static constexpr int kReliefList = 2721;
    static constexpr int kPointTypeList = 1372;
    static constexpr int kDisplayLabelList = 1373;
    static constexpr int kLabelChannelList = 2032;
    static constexpr int kPointColorButton = 2405;
    static constexpr int kLabelColorButton = 2274;
    static constexpr int kPointSizeEdit = 1151;
    static constexpr int kLabelSizeEdit = 2206;
    static constexpr int kLabelAngleEdit = 2207;
    static constexpr int kLabelXOffsetEdit = 2208;
    static constexpr int kLabelYOffsetEdit = 2209;

    explicit CDlgSectionPointPosition(QWidget* parent = nullptr);
    ~CDlgSectionPointPosition() override;

    // The databases the "Database" list offers (not owned), in list order.
    void SetOpenDatabases(std::vector<ZrDataBase*> databases) { m_openDatabases = std::move(databases); }

    // Fills the controls: from the layer's settings when m_pGroup is set,
    // else from m_PointParam.
    void OnInitDialog();
    // Refills the line and column lists from the chosen database.
    void OnSelchangeDatabase();
    // Enables the six label controls exactly when "Display" is chosen.
    void OnSelchangeDisplayLabel();
    // The colour chooser on the current point or label colour.
    void OnPointColor();
    void OnLabelColor();
    // Checks and takes the inputs, then updates the layer being edited;
    // false keeps the dialog open.
    bool OnBnClickedOk();
    void accept() override;

    QComboBox* DatabaseList() const { return m_database; }
    QComboBox* LineList() const { return m_line; }
    QComboBox* XList() const { return m_x; }
    QComboBox* YCombo() const { return m_y; }
    QComboBox* ReliefList() const { return m_relief; }
    QComboBox* PointTypeList() const { return m_pointType; }
    QComboBox* DisplayLabelList() const { return m_displayLabel; }
    QComboBox* LabelChannelList() const { return m_labelChannel; }
    zr::ZrColorButton* PointColorButton() const { return m_pointColor; }
    zr::ZrColorButton* LabelColorButton() const { return m_labelColor; }
    QLineEdit* PointSizeEdit() const { return m_pointSize; }
    QLineEdit* LabelSizeEdit() const { return m_labelSize; }
    QLineEdit* LabelAngleEdit() const { return m_labelAngle; }
    QLineEdit* LabelXOffsetEdit() const { return m_labelXOffset; }
    QLineEdit* LabelYOffsetEdit() const { return m_labelYOffset; }

    // A number as the dialog shows it: "%lf", trailing zeros and a trailing
    // point removed (2.0 -> "2", 0.25 -> "0.25").
    static QString ShownNumber(double value);

    zr::section::PointPositionParam m_PointParam;
    // The database chosen in the "Database" list (not owned); null until one is.
    ZrDataBase* m_pDataBase = nullptr;
    // The point-location layer being edited (not owned); null as a sub-dialog.
    zr::section::CSectionPointPosition* m_pGroup = nullptr;

private:
    void ApplyToLayer();

    std::vector<ZrDataBase*> m_openDatabases;
    QComboBox* m_database = nullptr;
    QComboBox* m_line = nullptr;
    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_relief = nullptr;
    QComboBox* m_pointType = nullptr;
    QComboBox* m_displayLabel = nullptr;
    QComboBox* m_labelChannel = nullptr;
    zr::ZrColorButton* m_pointColor = nullptr;
    zr::ZrColorButton* m_labelColor = nullptr;
    QLineEdit* m_pointSize = nullptr;
    QLineEdit* m_labelSize = nullptr;
    QLineEdit* m_labelAngle = nullptr;
    QLineEdit* m_labelXOffset = nullptr;
    QLineEdit* m_labelYOffset = nullptr;
};
