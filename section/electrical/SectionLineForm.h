#pragma once
// The form the curve-map creation and property dialogs share: line and
// columns, the two axes, the curves (one channel or the elements of an
// array, their style and markers), the legend and the point locations, with
// the handlers that keep them in step. Every handler is public so that the
// dialogs are driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "section/electrical/SectionLineJob.h"
#include "section/layers/PointPositionParam.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;
class ZrDataBase;

namespace zr {
class ZrColorButton;
}

namespace zr::section {

class SectionLineForm : public CZoralDialogEx {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kGroupName = 2140;
    static constexpr int kMapName = 1704;
    static constexpr int kDatabase = 1406;
    static constexpr int kLineList = 1478;
    static constexpr int kXList = 2031;
    static constexpr int kYCombo = 2053;
    static constexpr int kXUnit = 1125;
    static constexpr int kXLog = 2222;
    static constexpr int kXLogBase = 1135;
    static constexpr int kXAxisSet = 2232;
    static constexpr int kSingleRadio = 2291;
    static constexpr int kSingleList = 2284;
    static constexpr int kCurveColor = 2285;
    static constexpr int kArrayRadio = 1656;
    static constexpr int kArrayList = 2063;
    static constexpr int kArrayUnit = 2180;
    static constexpr int kTemplate = 2286;
    static constexpr int kTemplateBrowse = 2287;
    static constexpr int kYUnit = 1147;
    static constexpr int kYLog = 1497;
    static constexpr int kYLogBase = 1142;
    static constexpr int kLineType = 2288;
    static constexpr int kLineWidth = 2289;
    static constexpr int kSmooth = 2354;
    static constexpr int kPointSymbol = 1360;
    static constexpr int kPointSize = 1151;
    static constexpr int kPointColor = 2179;
    static constexpr int kReferGrid = 2231;
    static constexpr int kXReferGridSize = 1155;
    static constexpr int kYReferGridSize = 1159;
    static constexpr int kYReverse = 1401;
    static constexpr int kLegend = 1399;
    static constexpr int kShowPoint = 2540;
    static constexpr int kPlotPoints = 2541;

    // Map name := "Section Curve map_<line>" for a chosen line.
    void OnSelchangeLine();
    // The curve list and its colour with "Section Curve", the array list,
    // its elements, template and "Browse" with "Section Array".
    void OnCurveMode();
    // The colour chooser on the curve or marker colour; OK takes it.
    void OnCurveColor();
    void OnPointColor();
    // The channels of the chosen "Section Array" entry: every element of an
    // array, or the one channel of that name; "Array Unit" only for an
    // array. Nothing without a database.
    void OnSelchangeArray();
    // The element picker on the chosen array; OK takes its choice.
    void OnArrayUnit();
    void OnBrowseTemplate();
    // The horizontal log base (and mesh length) follow their box, and the
    // starting point moves to the logarithmic one and back.
    void OnXLog();
    // The vertical log base (and mesh length) follow their box.
    void OnYLog();
    // "Plot Points" is enabled exactly while the point locations are shown.
    void OnPlotPointsCheck();
    // The point-location dialog on a copy of m_PointParam; OK takes it back.
    void OnPlotPoints();

    // Databases offered by the point-location dialog (and, in the property
    // dialog, by "Database").
    void SetOpenDatabases(std::vector<ZrDataBase*> databases) { m_openDatabases = std::move(databases); }

    // Shows a colour on its button and keeps it.
    void SetCurveColor(std::uint32_t color);
    void SetPointColor(std::uint32_t color);

    ZrDataBase* m_pDataBase = nullptr;
    std::vector<int> m_vecColumnIndex;
    std::uint32_t m_clrSingle = 0;
    std::uint32_t m_clrPoint = 200;
    QString m_strTblDir;
    QString m_strTblName;
    PointPositionParam m_PointParam;

    // Controls (group name and mesh only in the creation dialog; database,
    // smoothing and reversal only in the property dialog).
    QLineEdit* m_groupName = nullptr;
    QLineEdit* m_mapName = nullptr;
    QComboBox* m_database = nullptr;
    QComboBox* m_lineList = nullptr;
    QComboBox* m_xList = nullptr;
    QComboBox* m_yCombo = nullptr;
    QLineEdit* m_xUnit = nullptr;
    QCheckBox* m_xLog = nullptr;
    QLineEdit* m_xLogBase = nullptr;
    QComboBox* m_xAxisSet = nullptr;
    QRadioButton* m_singleRadio = nullptr;
    QComboBox* m_singleList = nullptr;
    ZrColorButton* m_curveColor = nullptr;
    QRadioButton* m_arrayRadio = nullptr;
    QComboBox* m_arrayList = nullptr;
    QPushButton* m_arrayUnit = nullptr;
    QLineEdit* m_template = nullptr;
    QPushButton* m_browse = nullptr;
    QLineEdit* m_yUnit = nullptr;
    QCheckBox* m_yLog = nullptr;
    QLineEdit* m_yLogBase = nullptr;
    QComboBox* m_lineType = nullptr;
    QLineEdit* m_lineWidth = nullptr;
    QComboBox* m_smooth = nullptr;
    QComboBox* m_pointSymbol = nullptr;
    QLineEdit* m_pointSize = nullptr;
    ZrColorButton* m_pointColor = nullptr;
    QComboBox* m_referGrid = nullptr;
    QLineEdit* m_xReferGridSize = nullptr;
    QLineEdit* m_yReferGridSize = nullptr;
    QComboBox* m_yReverse = nullptr;
    QComboBox* m_legend = nullptr;
    QCheckBox* m_showPoint = nullptr;
    QPushButton* m_plotPoints = nullptr;

protected:
    enum class Kind { Creation, Property };
    SectionLineForm(Kind kind, QWidget* parent);

    // The form; the dialogs add their buttons below it.
    QGridLayout* Form() const { return m_form; }

    // The fixed lists and fields with their first-shown entries, the default
    // colours, and the default colour template split into folder and name.
    void FillFixedLists();
    // The database's lines in database order (the first chosen), and the
    // column and array lists from its current line with the database's X
    // and Y channels and the first curve and array entries chosen. False
    // without a current line (the column lists stay empty).
    bool FillDatabaseLists();
    // Empties the lists FillDatabaseLists fills.
    void ClearDatabaseLists();

    // Registers the checks both creation buttons (or Apply) run first;
    // false keeps the dialog open.
    bool CheckForm();
    // The inputs into `out`, whose reference-mesh fields the property dialog
    // fills beforehand (it has no mesh controls). False, with the message
    // shown, when the colour template does not exist.
    bool CollectForm(SectionLineChoice& out);

    std::vector<ZrDataBase*> m_openDatabases;

private:
    void BuildForm(Kind kind);

    QGridLayout* m_form = nullptr;
};

} // namespace zr::section
