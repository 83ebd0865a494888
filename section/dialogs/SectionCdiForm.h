#pragma once
// The form the resistivity-depth creation and property dialogs share: the
// line, column and array lists, the display choices, the colour template,
// the draw range, the two logarithms and the point locations, with the
// handlers that keep them in step. Every handler is public so that the
// dialogs are driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "section/dialogs/SectionCdiJob.h"
#include "section/layers/PointPositionParam.h"

#include <QString>

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class ZrDataBase;

namespace zr::section {

class SectionCdiForm : public CZoralDialogEx {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kGroupName = 2140;
    static constexpr int kMapName = 1704;
    static constexpr int kDatabase = 1406;
    static constexpr int kLineList = 1478;
    static constexpr int kXList = 2031;
    static constexpr int kYCombo = 2053;
    static constexpr int kXAxisSet = 2232;
    static constexpr int kDepthList = 1346;
    static constexpr int kDepthUnit = 2176;
    static constexpr int kYAxisType = 2233;
    static constexpr int kColorList = 1364;
    static constexpr int kColorUnit = 2177;
    static constexpr int kTopoList = 2308;
    static constexpr int kShowDepthLine = 1385;
    static constexpr int kShowColor = 1390;
    static constexpr int kRenderMode = 2138;
    static constexpr int kTemplate = 2139;
    static constexpr int kTemplateBrowse = 2093;
    static constexpr int kTransform = 1403;
    static constexpr int kLegend = 1399;
    static constexpr int kMinVal = 2175;
    static constexpr int kMaxVal = 1128;
    static constexpr int kXLog = 2222;
    static constexpr int kXLogBase = 2220;
    static constexpr int kYLog = 1497;
    static constexpr int kYLogBase = 2221;
    static constexpr int kShowPoint = 2540;
    static constexpr int kPlotPoints = 2541;

    // Map name := "Resistivity Depth_<line>" for a selected line.
    void OnSelchangeLine();
    // The channels of the chosen entry; its "Array Unit" only for an array.
    void OnSelchangeDepthArray();
    void OnSelchangeColorArray();
    // The element picker on the chosen array's channels.
    void OnDepthArrayUnit();
    void OnColorArrayUnit();
    void OnBrowseTemplate();
    // The horizontal log base follows its box, and the starting point moves
    // to the logarithmic one and back.
    virtual void OnXLog();
    // The vertical log base and axis type follow their box.
    virtual void OnYLog();
    // "Plot Points" is enabled exactly while the point locations are shown.
    void OnShowPoint();
    // The point-location dialog on a copy of m_PointParam; OK takes it back.
    void OnPlotPoints();

    // Databases offered by the point-location dialog (and, in the property
    // dialog, by "Database").
    void SetOpenDatabases(std::vector<ZrDataBase*> databases) { m_openDatabases = std::move(databases); }

    ZrDataBase* m_pDataBase = nullptr;
    QString m_strTblName;
    QString m_strTblDir;
    std::vector<int> m_vecDepthIndex;
    std::vector<int> m_vecColorIndex;
    PointPositionParam m_PointParam;

    // Controls (the group name and legend only in the creation dialog, the
    // database only in the property dialog).
    QLineEdit* m_groupName = nullptr;
    QLineEdit* m_mapName = nullptr;
    QComboBox* m_database = nullptr;
    QComboBox* m_lineList = nullptr;
    QComboBox* m_xList = nullptr;
    QComboBox* m_yCombo = nullptr;
    QComboBox* m_xAxisSet = nullptr;
    QComboBox* m_depthList = nullptr;
    QPushButton* m_depthUnit = nullptr;
    QComboBox* m_yAxisType = nullptr;
    QComboBox* m_colorList = nullptr;
    QPushButton* m_colorUnit = nullptr;
    QComboBox* m_topoList = nullptr;
    QComboBox* m_showDepthLine = nullptr;
    QComboBox* m_showColor = nullptr;
    QComboBox* m_renderMode = nullptr;
    QLineEdit* m_template = nullptr;
    QComboBox* m_transform = nullptr;
    QComboBox* m_legend = nullptr;
    QLineEdit* m_minVal = nullptr;
    QLineEdit* m_maxVal = nullptr;
    QCheckBox* m_xLog = nullptr;
    QLineEdit* m_xLogBase = nullptr;
    QCheckBox* m_yLog = nullptr;
    QLineEdit* m_yLogBase = nullptr;
    QCheckBox* m_showPoint = nullptr;
    QPushButton* m_plotPoints = nullptr;

protected:
    enum class Kind { Creation, Property };
    SectionCdiForm(Kind kind, QWidget* parent);

    // The rows of the form; the dialogs add their buttons below it.
    QGridLayout* Form() const { return m_form; }

    // The fixed lists with their first-shown entries ("Show Depth Line"
    // shows `showDepthLine`), both log bases "10", and the default colour
    // template split into folder and name.
    void FillFixedLists(bool showDepthLine);
    // The line list in sorted order (the current line chosen when asked) and
    // the column and array lists from the database's current line, the first
    // "depth" and "color" arrays chosen.
    void FillDatabaseLists(bool selectCurrentLine);
    // Empties the lists FillDatabaseLists fills.
    void ClearDatabaseLists();

    // Registers the checks both build buttons run first; false keeps the
    // dialog open.
    bool CheckForm();
    // The inputs as the layer takes them (without frame and line name); the
    // log bases are read from their edits when `logBaseAlways`, else only
    // while their box is ticked (10 otherwise). False, with the message
    // shown, when the colour template does not exist.
    bool CollectForm(SectionCdiSettings& out, bool logBaseAlways);

    std::vector<ZrDataBase*> m_openDatabases;

private:
    void BuildForm(Kind kind);

    QGridLayout* m_form = nullptr;
};

} // namespace zr::section
