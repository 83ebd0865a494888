#pragma once
// What the two section grid dialogs share: "Draw Section Grid" makes new
// section grids, "Section Grid Properties" rebuilds one. Both offer the same
// inputs (line, X and Y columns, horizontal start, vertical-axis and property
// columns with their elements, logarithms, topography, cell sizes and their
// proposals, grid file, transform, colour template, interpolation method
// with the gridding options, draw range, point overlay) with the same
// handlers; each dialog adds its own rows around them and its own way of
// choosing lines and building.
//
// Every handler is public so that the dialogs are driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/gridding/GridingParam.h"
#include "section/layers/PointPositionParam.h"

#include <QString>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class ZrDataBase;
class ZrLine;

namespace zr::section {

struct SectionGridSettings;

class CSectionGridDialogBase : public CZoralDialogEx {
    Q_OBJECT
public:
    // Control ids of the shared inputs.
    static constexpr int kMapName = 1704;
    static constexpr int kLineList = 1478;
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
    static constexpr int kMinVal = 2175;
    static constexpr int kMaxVal = 1128;
    static constexpr int kShowPoint = 2540;
    static constexpr int kPlotPoints = 2541;

    // The upper and lower draw limits that mean "no limit".
    static constexpr double kDrawLimit = 3.4e38;

    ~CSectionGridDialogBase() override;

    // The line the spacing computations work on; -1 for none.
    virtual int WorkingLine() const = 0;
    // The X channel the horizontal proposal reads; -1 for none.
    virtual int XChannelIndex() const;
    virtual void OnSelchangeLine() = 0;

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

    // Members of the dialogs.
    ZrDataBase* m_pDataBase = nullptr;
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

    // Controls.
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
    QLineEdit* m_minVal = nullptr;
    QLineEdit* m_maxVal = nullptr;
    QCheckBox* m_showPoint = nullptr;
    QPushButton* m_plotPoints = nullptr;

protected:
    explicit CSectionGridDialogBase(QWidget* parent);

    // Adds one labelled row to the form (an optional widget at its right).
    using RowAdder = std::function<void(QLabel* label, QWidget* field, QWidget* extra)>;
    // The dialog's own rows and texts around the shared ones.
    struct FormParts {
        // Rows above "Map Name", and between it and the line list.
        std::function<void(const RowAdder&)> beforeMapName;
        std::function<void(const RowAdder&)> afterMapName;
        const char* lineLabel = "Lines";
        const char* lineLabelChinese = "测线";
        QString lineTip;
        QWidget* lineExtra = nullptr; // beside the line list
        // The horizontal logarithm's box, as each dialog spells it.
        const char* xLogLabel = "Log of Horizontal Axis";
        // Rows between the interpolation method and the draw range.
        std::function<void(const RowAdder&)> afterMethod;
    };
    // Makes the shared controls, lays them out in a grid with the dialog's
    // parts and wires their handlers; the caller places the grid.
    QGridLayout* BuildForm(const FormParts& parts);
    QLabel* MakeLabel(const char* english, const char* chinese);
    QLineEdit* MakeEdit(int id, const QString& tip);
    QComboBox* MakeList(int id, const QString& tip, bool editable = false);
    QPushButton* MakeButton(int id, const char* english, const char* chinese, const QString& tip);

    // The fixed lists with their first choices (Kriging, Linear, the first
    // start and the regular array) and both log bases 10.
    void FillFixedLists();
    // Grid folder: the project folder; template: the program's default.
    void TakeDefaultFolders();
    // The database's lines in their sorted order (item data: line index),
    // its current line chosen; `selectionEntry` puts "Selection from Lines
    // List" (item data -1) first.
    void FillLineList(bool selectionEntry);
    // X, Y, topography ("(Null)" first), vertical-axis and property lists
    // from the line: an array stands once for all its elements (item data
    // 1), a plain channel by its name (item data 0). Nothing is chosen; the
    // entries of the "depth" and "color" arrays are returned (-1: none).
    void FillColumnLists(ZrLine* line, int& depthEntry, int& colorEntry);
    // The Y source of the "Y Column" text: a channel index of the current
    // line, or -1 with the fixed y.
    void YSource(int& yIndex, double& yValue) const;

    // The input checks from "Map Name" on, in the dialogs' order.
    void AddSharedChecks();
    // The columns, logarithms, cell sizes, draw range, method, transform,
    // point overlay, element lists, radii and gridding options as entered.
    void ReadInputs(SectionGridSettings& settings) const;
    // "Grid File Name" into m_strGridFile (".grd" added) and path; false,
    // with the message, for a name holding a character no file name takes.
    bool ReadGridFile(QString& path);
    // "Color Template" into m_strTblName (".tbl" added) and path; false,
    // with the message, when no such file exists.
    bool ReadTemplate(QString& path);

    bool eventFilter(QObject* watched, QEvent* event) override;
};

// A line's full name as part of a file name: the characters a file name
// cannot hold (and that would lead out of the grid folder) become '_'.
QString SectionGridFileNamePart(QString name);

// A number as the dialogs show it: the shortest text that reads back as the
// same double (2.5 for 2.500000, 100 for 100.0).
QString SectionGridNumberText(double value);

} // namespace zr::section
