#pragma once
// What the sounding-chart forms (the single sounding's and the comparison's)
// share: the control ids, the names, the database, the line, both arrays
// with their logarithms and absolute values, the curve's and the points'
// styles, and the colour handlers. Each form makes and lays out its own
// controls into Form().
#include "libs/dialogex/CZoralDialogEx.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QWidget;
class ZrDataBase;

namespace zr {
class ZrColorButton;
}

namespace zr::section {

// The control ids of the shared inputs.
struct SoundingChartIds {
    static constexpr int kGroupName = 2140;
    static constexpr int kMapName = 1704;
    static constexpr int kDatabase = 1406;
    static constexpr int kLineList = 1478;
    static constexpr int kXList = 2031;
    static constexpr int kXUnit = 2183;
    static constexpr int kXLog = 2222;
    static constexpr int kXLogBase = 1135;
    static constexpr int kXAbs = 2343;
    static constexpr int kYList = 2053;
    static constexpr int kYUnit = 2292;
    static constexpr int kYLog = 1497;
    static constexpr int kYLogBase = 1142;
    static constexpr int kYAbs = 2344;
    static constexpr int kCurveColor = 2182;
    static constexpr int kCurveType = 2288;
    static constexpr int kCurveWidth = 2289;
    static constexpr int kPointType = 1372;
    static constexpr int kPointSize = 1151;
    static constexpr int kPointColor = 2179;
};

class SoundingChartForm : public CZoralDialogEx, public SoundingChartIds {
    Q_OBJECT
public:
    // The program's colour chooser on the curve's or the points' colour; a
    // chosen colour is shown on its button.
    void OnCurveColor();
    void OnPointColor();
    // The handlers of the shared lists, element buttons and log boxes; each
    // form keeps them in step its own way.
    virtual void OnSelchangeLine() = 0;
    virtual void OnSelchangeXAxis() = 0;
    virtual void OnSelchangeYAxis() = 0;
    virtual void OnXArrayUnit() = 0;
    virtual void OnYArrayUnit() = 0;
    virtual void OnXLog() = 0;
    virtual void OnYLog() = 0;

    ZrDataBase* m_pDataBase = nullptr;
    std::uint32_t m_clrCurve = 0;
    std::uint32_t m_clrPoint = 200;

    // The shared controls (the group name only where a dialog creates a
    // chart, the database only in the property dialogs; the absolute values
    // not in the single sounding's editor).
    QLineEdit* m_groupName = nullptr;
    QLineEdit* m_mapName = nullptr;
    QComboBox* m_database = nullptr;
    QComboBox* m_lineList = nullptr;
    QComboBox* m_xList = nullptr;
    QPushButton* m_xUnit = nullptr;
    QCheckBox* m_xLog = nullptr;
    QLineEdit* m_xLogBase = nullptr;
    QCheckBox* m_xAbs = nullptr;
    QComboBox* m_yList = nullptr;
    QPushButton* m_yUnit = nullptr;
    QCheckBox* m_yLog = nullptr;
    QLineEdit* m_yLogBase = nullptr;
    QCheckBox* m_yAbs = nullptr;
    zr::ZrColorButton* m_curveColor = nullptr;
    QComboBox* m_curveType = nullptr;
    QLineEdit* m_curveWidth = nullptr;
    QComboBox* m_pointType = nullptr;
    QLineEdit* m_pointSize = nullptr;
    zr::ZrColorButton* m_pointColor = nullptr;

protected:
    explicit SoundingChartForm(QWidget* parent);
    ~SoundingChartForm() override;

    QGridLayout* Form() const { return m_form; }
    // Wires the shared controls, once the form has made them, to their
    // handlers.
    void ConnectSharedHandlers();

    QGridLayout* m_form = nullptr;
};

} // namespace zr::section
