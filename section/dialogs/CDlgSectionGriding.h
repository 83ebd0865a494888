#pragma once
// "Draw Section Grid": for each chosen survey line, a section grid of a
// value array against a depth array along the line, each in its own view of
// a section map, proposed cell sizes and all inputs remembered in the
// database's settings.
//
// The caller constructs the dialog on a database, sets the add-to-view
// members when it adds to one view, installs how the dialog reaches its
// section map (SetTargets), calls OnInitDialog() and runs it. Every handler
// is public so that the dialog is driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/gridding/GridingParam.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/layers/PointPositionParam.h"

#include <QString>

#include <functional>
#include <utility>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class ZrDataBase;

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
class ZrSecBasemap;
}

namespace zr::section {

// What a section grid layer is given for one line.
struct SectionGridSettings {
    QString mapName;
    QString dbPath;
    QString lineName; // the line's full name
    int line = -1;
    int xIndex = -1;
    int yIndex = -1;      // -1: yValue serves as every station's y
    double yValue = 0.0;
    QString depth;        // the vertical-axis entry's text
    QString color;        // the property entry's text
    int topoIndex = -1;
    int colorMode = 0;    // 0 linear, 1 histogram equalisation
    int method = 1;       // 0 inverse distance, 1 kriging
    int legend = 1;       // 0 none, 1 vertical
    int xLog = 0;
    double xLogBase = 10.0;
    int yLog = 0;
    double yLogBase = 10.0;
    int xAxisSet = 0;
    int yAxisType = 0;
    double xCellSize = 0.0;
    double yCellSize = 0.0;
    double maxValue = 3.4e38;
    double minValue = -3.4e38;
    QString gridPath;
    QString templatePath;
    std::vector<int> depthChannels;
    std::vector<int> colorChannels;
    double xRad = 20.0;
    double yRad = 5.0;
    int showPoint = 0;
    zr::section::PointPositionParam pointParam; // the point-location strip's settings
    GridingParam gridParam;
    model::D2DBox frame; // the page rectangle
};

// The one place the dialog reaches the section grid builder: the job that
// reads, grids and places the grid of one line. A maker installed here
// (tests) replaces the builder's own (BuilderSectionGridJob).
using SectionGridJobMaker = std::function<SectionLayerJob(const SectionGridSettings& settings, ZrDataBase* db,
                                                          zr::model::ZrSecBasemap& page)>;
void SetSectionGridJobMaker(SectionGridJobMaker maker);
SectionLayerJob MakeSectionGridJob(const SectionGridSettings& settings, ZrDataBase* db, zr::model::ZrSecBasemap& page);

// How the dialog finds its section map (SectionLayerBuild.h).
using SectionGridTargets = SectionBuildTargets;

class CDlgSectionGriding : public CZoralDialogEx {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kGroupName = 2140;
    static constexpr int kMapName = 1704;
    static constexpr int kLineList = 1478;
    static constexpr int kLineSelection = 2309;
    static constexpr int kXList = 2031;
    static constexpr int kYCombo = 2053;
    static constexpr int kXAxisSet = 2232;
    static constexpr int kDepthList = 1346;
    static constexpr int kDepthUnit = 2176;
    static constexpr int kXLog = 2222;
    static constexpr int kXLogBase = 2220;
    static constexpr int kYLog = 1497;
    static constexpr int kYLogBase = 2221;
    static constexpr int kYAxisType = 2233;
    static constexpr int kColorList = 1364;
    static constexpr int kColorUnit = 2177;
    static constexpr int kTopoList = 2308;
    static constexpr int kXSpacing = 2305;
    static constexpr int kXCount = 2310;
    static constexpr int kXCompute = 2302;
    static constexpr int kYSpacing = 2306;
    static constexpr int kYCount = 2311;
    static constexpr int kYCompute = 2303;
    static constexpr int kGridFile = 2307;
    static constexpr int kGridBrowse = 1511;
    static constexpr int kTransform = 2154;
    static constexpr int kTemplate = 2163;
    static constexpr int kTemplateBrowse = 2164;
    static constexpr int kMethod = 2304;
    static constexpr int kAdvanced = 2249;
    static constexpr int kLegend = 1399;
    static constexpr int kMinVal = 2175;
    static constexpr int kMaxVal = 1128;
    static constexpr int kShowPoint = 2540;
    static constexpr int kPlotPoints = 2541;
    static constexpr int kNewMap = 2290;
    static constexpr int kCurrentMap = 1001;

    CDlgSectionGriding(ZrDataBase* db, QWidget* parent = nullptr);
    ~CDlgSectionGriding() override;

    void SetTargets(SectionGridTargets targets) { m_targets = std::move(targets); }
    // How the build runs its reading half (see SectionLayerBuild::SetRunner).
    void SetRunner(SectionLayerBuild::Runner runner) { m_runner = std::move(runner); }
    // The database window kept busy while the lines are read.
    void SetBusyKey(const void* key) { m_busyKey = key; }

    void OnInitDialog();
    void LoadSettings();
    void SaveSettings();
    bool CheckInputs();

    void OnSelchangeLine();
    void OnLineSelection();
    void OnComputeXSpacing();
    void OnComputeYSpacing();
    void OnKillfocusXSpacing();
    void OnKillfocusXCount();
    void OnKillfocusYSpacing();
    void OnKillfocusYCount();
    void OnBrowseGridFile();
    void OnBrowseTemplate();
    void OnSelchangeDepthArray();
    void OnSelchangeColorArray();
    void OnDepthArrayUnit();
    void OnColorArrayUnit();
    void OnAdvancedOptions();
    // "Plot Points" is enabled exactly while the point locations are shown.
    void OnShowPoint();
    // The point-location dialog on a copy of m_PointParam; OK takes it back.
    void OnPlotPoints();
    void OnXLog();
    void OnYLog();
    void OnCurrentMap();
    void OnNewMap();

    // The last run's outcome (tests, and callers that report further).
    const SectionBuildOutcome& LastOutcome() const { return m_outcome; }

    // Members of the dialog.
    ZrDataBase* m_pDataBase;
    GridingParam m_GridingParam;
    zr::section::PointPositionParam m_PointParam;
    double m_dXRad = 20.0;
    double m_dYRad = 5.0;
    double m_dPowValue = 2.0;
    int m_nHeadSize = 50;
    QString m_strGridFile;
    QString m_strGridDir;
    QString m_strTblName;
    QString m_strTblDir;
    double m_dXRange = -1.0;
    double m_dYRange = -1.0;
    std::vector<int> m_vecDepthIndex;
    std::vector<int> m_vecColorIndex;
    std::vector<int> m_arrLine;
    int m_nViewId = 0;
    int m_bAddToView = 0;

    // Controls.
    QLineEdit* m_groupName = nullptr;
    QLineEdit* m_mapName = nullptr;
    QComboBox* m_lineList = nullptr;
    QComboBox* m_xList = nullptr;
    QComboBox* m_yCombo = nullptr;
    QComboBox* m_xAxisSet = nullptr;
    QComboBox* m_depthList = nullptr;
    QPushButton* m_depthUnit = nullptr;
    QCheckBox* m_xLog = nullptr;
    QLineEdit* m_xLogBase = nullptr;
    QCheckBox* m_yLog = nullptr;
    QLineEdit* m_yLogBase = nullptr;
    QComboBox* m_yAxisType = nullptr;
    QComboBox* m_colorList = nullptr;
    QPushButton* m_colorUnit = nullptr;
    QComboBox* m_topoList = nullptr;
    QLineEdit* m_xSpacing = nullptr;
    QLineEdit* m_xCount = nullptr;
    QLineEdit* m_ySpacing = nullptr;
    QLineEdit* m_yCount = nullptr;
    QLineEdit* m_gridFile = nullptr;
    QComboBox* m_transform = nullptr;
    QLineEdit* m_template = nullptr;
    QComboBox* m_method = nullptr;
    QComboBox* m_legend = nullptr;
    QLineEdit* m_minVal = nullptr;
    QLineEdit* m_maxVal = nullptr;
    QCheckBox* m_showPoint = nullptr;
    QPushButton* m_plotPoints = nullptr;
    QPushButton* m_newMapButton = nullptr;
    QPushButton* m_currentMapButton = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    // The line the spacing computations work on; -1 for none.
    int WorkingLine() const;
    // The Y source of the "Y Column" text: a channel index of the current
    // line, or -1 with the fixed y.
    void YSource(int& yIndex, double& yValue) const;
    // Steps 1-8 shared by both build buttons; false stops with the dialog open.
    bool PrepareBuild(SectionGridSettings& base, QString& groupName);
    void Build(SectionTarget target);

    SectionGridTargets m_targets;
    SectionLayerBuild::Runner m_runner;
    const void* m_busyKey = nullptr;
    SectionBuildOutcome m_outcome;
};

} // namespace zr::section
