#pragma once
// The form the section comparison map's creation and property dialogs
// share: the line and its chosen points with their numbering channel, the
// two arrays with their chosen elements, logarithms and absolute values, and
// the curve and point styles, with the handlers that keep them in step. The
// creation dialog adds the group name; the property dialog the database and
// the inverted vertical axis. Every handler is public so that the dialogs
// are driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "section/electrical/SectionPointContrastJob.h"

#include <QString>

#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class ZrDataBase;

namespace zr {
class ZrColorButton;
}

namespace zr::section {

class SectionPointContrastForm : public CZoralDialogEx {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kGroupName = 2140;
    static constexpr int kMapName = 1704;
    static constexpr int kDatabase = 1406;
    static constexpr int kLineList = 1478;
    static constexpr int kPointId = 2309;
    static constexpr int kPointText = 2300;
    static constexpr int kSelectPoints = 2301;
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
    static constexpr int kCurveSmooth = 2354;
    static constexpr int kShowPointId = 1381;
    static constexpr int kPointType = 1372;
    static constexpr int kPointSize = 1151;
    static constexpr int kPointColor = 2179;
    static constexpr int kYInvert = 1401;

    // Every point of the chosen line, shown as "All".
    void OnSelchangeLine();
    // The map name from both arrays once both are chosen, and every element
    // of the chosen array.
    void OnSelchangeXAxis();
    void OnSelchangeYAxis();
    // The point picker on the chosen line, numbered as "Point No. Selection"
    // says; OK takes its choice. An empty choice is told at once.
    void OnSelectPoints();
    // The element picker on the chosen array; OK takes its choice.
    void OnXArrayUnit();
    void OnYArrayUnit();
    // Each base and "Absolute Value" box is enabled exactly while its log box
    // is ticked.
    void OnXLog();
    void OnYLog();
    void OnCurveColor();
    void OnPointColor();

    // "All" when every point of the chosen line is chosen, else the chosen
    // points in braces ("{2,5,9}"); empty without points.
    QString PointSelectionText() const;

    ZrDataBase* m_pDataBase = nullptr;
    std::vector<int> m_arrPoint;
    std::vector<int> m_arrXColumn;
    std::vector<int> m_arrYColumn;
    std::uint32_t m_clrCurve = 0;
    std::uint32_t m_clrPoint = 200;

    // Controls (group name only in the creation dialog, database and inverted
    // axis only in the property dialog).
    QLineEdit* m_groupName = nullptr;
    QLineEdit* m_mapName = nullptr;
    QComboBox* m_database = nullptr;
    QComboBox* m_lineList = nullptr;
    QComboBox* m_pointId = nullptr;
    QLineEdit* m_pointText = nullptr;
    QPushButton* m_selectPoints = nullptr;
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
    QComboBox* m_curveSmooth = nullptr;
    QComboBox* m_showPointId = nullptr;
    QComboBox* m_pointType = nullptr;
    QLineEdit* m_pointSize = nullptr;
    zr::ZrColorButton* m_pointColor = nullptr;
    QComboBox* m_yInvert = nullptr;

protected:
    enum class Kind { Creation, Property };
    SectionPointContrastForm(Kind kind, QWidget* parent);

    QGridLayout* Form() const { return m_form; }

    // The fixed lists and fields with their first-shown entries and the two
    // default colours.
    void FillFixedLists();
    // The lines of the database, the first one chosen.
    void FillLineList();
    // "Point No. Selection" ("Reference Point", chosen, then every channel of
    // the current line) and the two array lists (each label once,
    // ignoring case, in channel order; none chosen). Empty without a current
    // line.
    void FillChannelLists();
    // Shows the chosen points (PointSelectionText).
    void ShowPointSelection();
    // Registers and runs the checks every build starts with; false keeps the
    // dialog open.
    bool CheckForm();
    // The inputs as the layer takes them; false, with the message shown, when
    // no point is chosen.
    bool CollectForm(SectionPointContrastSettings& out);

private:
    void BuildForm(Kind kind);
    void AxisChanged(QComboBox* list, QPushButton* unit, std::vector<int>& channels);
    void ArrayUnit(QComboBox* list, std::vector<int>& channels);

    QGridLayout* m_form = nullptr;
};

} // namespace zr::section
