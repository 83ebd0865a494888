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
#include "libs/gridding/GridingParam.h"
#include "section/dialogs/SectionGridDialogBase.h"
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

class CDlgSectionGriding : public CSectionGridDialogBase, public SectionBuildHooks {
    Q_OBJECT
public:
    // Control ids beside the shared ones.
    static constexpr int kGroupName = 2140;
    static constexpr int kLineSelection = 2309;
    static constexpr int kLegend = 1399;
    static constexpr int kNewMap = 2290;
    static constexpr int kCurrentMap = 1001;

    CDlgSectionGriding(ZrDataBase* db, QWidget* parent = nullptr);
    ~CDlgSectionGriding() override;

    void OnInitDialog();
    void LoadSettings();
    void SaveSettings();
    bool CheckInputs();

    void OnSelchangeLine() override;
    void OnLineSelection();
    void OnCurrentMap();
    void OnNewMap();

    // The line the spacing computations work on: the chosen line, else the
    // first of the line selection (line 0 without one).
    int WorkingLine() const override;

    // Members of the dialog beside the shared ones.
    std::vector<int> m_arrLine;
    int m_nViewId = 0;
    int m_bAddToView = 0;

    // Controls beside the shared ones.
    QLineEdit* m_groupName = nullptr;
    QComboBox* m_legend = nullptr;
    QPushButton* m_newMapButton = nullptr;
    QPushButton* m_currentMapButton = nullptr;

private:
    void BuildControls();
    // Steps 1-8 shared by both build buttons; false stops with the dialog open.
    bool PrepareBuild(SectionGridSettings& base, QString& groupName);
    void Build(SectionTarget target);

};

} // namespace zr::section
