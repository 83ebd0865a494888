// The shared form of the resistivity-depth dialogs.
#include "section/dialogs/SectionCdiForm.h"

#include "app/CMainFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionPointPosition.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <utility>
#include <vector>

namespace zr::section {

SectionCdiForm::SectionCdiForm(Kind kind, QWidget* parent) : CZoralDialogEx(parent) { BuildForm(kind); }

// The kind decides which optional controls exist: m_database stays null in the creation form,
// m_groupName and m_legend stay null in the property form. The later methods test those pointers
// instead of the kind, so a new optional control needs the same null test wherever it is used.
void SectionCdiForm::BuildForm(Kind kind)
{
    const bool creation = kind == Kind::Creation;
    m_form = SectionFormControls::TwoColumnGrid();
    const SectionFormControls make(this);

    // Each row has a left and a right half. The left one is placed at `row` and the right one at
    // `row++`, so the increment belongs to the last control of a row; moving it would put two
    // controls in the same cells.
    int row = 0;
    m_mapName = make.Edit(kMapName, Tr("Name of the section view and its layer", "剖面视图及其图层的名称"));
    if (creation) {
        m_groupName = make.Edit(kGroupName,
                                Tr("Name of the group view that holds the section", "容纳剖面的组视图名称"));
        make.Put(m_form, row, 0, Tr("Group Name", "组名"), m_groupName);
        make.Put(m_form, row++, 1, Tr("Map Name", "图名"), m_mapName);
    } else {
        m_database = make.List(kDatabase, Tr("The database the section is drawn from", "绘制剖面的数据库"));
        make.Put(m_form, row, 0, Tr("Map Name", "图名"), m_mapName);
        make.Put(m_form, row++, 1, Tr("Database", "数据库"), m_database);
    }
    m_lineList = make.List(kLineList, Tr("The line to draw", "要绘制的测线"));
    m_xList = make.List(kXList, Tr("Column of the X coordinates", "X 坐标列"));
    make.Put(m_form, row, 0, Tr("Select Line", "选择测线"), m_lineList);
    make.Put(m_form, row++, 1, Tr("X Column", "X 列"), m_xList);
    m_yCombo = make.List(kYCombo, Tr("Column of the Y coordinates, or a fixed Y", "Y 坐标列，或固定的 Y 值"), true);
    m_topoList = make.List(kTopoList, Tr("Elevation added to every depth level", "加到每个深度上的高程"));
    make.Put(m_form, row, 0, Tr("Y Column", "Y 列"), m_yCombo);
    if (creation)
        make.Put(m_form, row++, 1, Tr("Topograpich Column", "地形列"), m_topoList);
    else
        make.Put(m_form, row++, 1, Tr("Topographic Column", "地形列"), m_topoList);
    // Its entries are long: a row of its own, as wide as they are.
    m_xAxisSet = make.List(kXAxisSet, Tr("Where the horizontal axis starts", "水平轴起点"));
    m_xAxisSet->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    {
        auto* l = new QLabel(creation ? Tr("Horizontal Axis Starting Point", "水平轴起点")
                                      : Tr("Horizontal Axis Starting", "水平轴起点"),
                             this);
        l->setBuddy(m_xAxisSet);
        m_form->addWidget(l, row, 0);
        // Spans columns 1 to 6, which is the rest of the row: the left half uses columns 0 to 2
        // and the right half starts at column 4.
        m_form->addWidget(m_xAxisSet, row++, 1, 1, 6);
    }
    m_depthList = make.List(kDepthList, Tr("Array or column of the depth levels", "深度值的数组或列"));
    m_depthUnit = make.Button(kDepthUnit, Tr("Array Unit", "数组元素"),
                              Tr("Choose the elements of the array", "选择数组元素"));
    m_yAxisType = make.List(kYAxisType, Tr("How the vertical logarithm treats the values", "纵轴对数的取法"));
    make.Put(m_form, row, 0, Tr("Vertical Axis Array", "纵轴数组"), m_depthList, m_depthUnit);
    make.Put(m_form, row++, 1, Tr("Vertical Axis Type", "纵轴类型"), m_yAxisType);
    m_colorList = make.List(kColorList,
                            Tr("Array or column of the values that colour the cells", "给单元着色的数值的数组或列"));
    m_colorUnit = make.Button(kColorUnit, Tr("Array Unit", "数组元素"),
                              Tr("Choose the elements of the array", "选择数组元素"));
    m_showDepthLine = make.List(kShowDepthLine, Tr("A line through each depth level", "每个深度画一条线"));
    make.Put(m_form, row, 0, Tr("Property Array", "属性数组"), m_colorList, m_colorUnit);
    make.Put(m_form, row++, 1, Tr("Show Depth Line", "显示深度线"), m_showDepthLine);
    m_showColor = make.List(kShowColor, Tr("Colour the cells from the template", "按颜色模板给单元着色"));
    m_renderMode = make.List(kRenderMode, Tr("How a cell spans its depth level", "单元如何覆盖其深度"));
    make.Put(m_form, row, 0, Tr("Rendering Method", "绘制方法"), m_renderMode);
    make.Put(m_form, row++, 1, Tr("Display Color", "显示颜色"), m_showColor);
    m_template = make.Edit(kTemplate, Tr("Colour template (.tbl)", "颜色模板（.tbl）"));
    auto* browse = make.Button(kTemplateBrowse, Tr("Browse", "浏览"), Tr("Choose the colour template", "选择颜色模板"));
    m_transform = make.List(kTransform, Tr("How values map to colours", "数值到颜色的变换"));
    // Reserves room for 22 characters, because the entries are added later by FillFixedLists.
    m_transform->setMinimumContentsLength(22);
    make.Put(m_form, row, 0, Tr("Color Template", "颜色模板"), m_template, browse);
    make.Put(m_form, row++, 1, Tr("Transform Method", "变换方法"), m_transform);
    m_minVal = make.Edit(kMinVal, Tr("Lowest value drawn (empty or not a number: no limit)", "绘制的最小值（空或非数字：不限）"));
    m_maxVal = make.Edit(kMaxVal, Tr("Highest value drawn (empty or not a number: no limit)", "绘制的最大值（空或非数字：不限）"));
    auto* range = new QHBoxLayout;
    range->addWidget(m_minVal);
    range->addWidget(new QLabel(QStringLiteral("-"), this));
    range->addWidget(m_maxVal);
    auto* rangeLabel = new QLabel(Tr("Draw Range", "绘制范围"), this);
    rangeLabel->setBuddy(m_minVal);
    m_form->addWidget(rangeLabel, row, 0);
    m_form->addLayout(range, row, 1, 1, 2);
    if (creation) {
        m_legend = make.List(kLegend, Tr("Where the colour legend goes", "色标位置"));
        make.Put(m_form, row, 1, Tr("Legend Location", "图例位置"), m_legend);
    }
    // The increment stands apart from the legend because the right half of this row stays empty in
    // the property form, where the row still has to advance past the draw range.
    ++row;
    m_xLog = new QCheckBox(Tr("Log of Horizontal Axis", "水平轴取对数"), this);
    SetControlId(m_xLog, kXLog);
    m_xLogBase = make.Edit(kXLogBase, Tr("Base of the logarithm", "对数的底"));
    m_yLog = new QCheckBox(Tr("Log of Vertical Axis", "纵轴取对数"), this);
    SetControlId(m_yLog, kYLog);
    m_yLogBase = make.Edit(kYLogBase, Tr("Base of the logarithm", "对数的底"));
    m_form->addWidget(m_xLog, row, 0);
    m_form->addWidget(m_xLogBase, row, 1, 1, 2);
    m_form->addWidget(m_yLog, row, 4);
    m_form->addWidget(m_yLogBase, row++, 5, 1, 2);
    m_showPoint = new QCheckBox(Tr("Show point locations", "显示测点位置"), this);
    SetControlId(m_showPoint, kShowPoint);
    m_plotPoints = make.Button(kPlotPoints, Tr("Plot Points", "测点设置"),
                               Tr("Set how the point locations are drawn", "设置测点位置的绘制方式"));
    m_form->addWidget(m_showPoint, row, 0, 1, 2);
    m_form->addWidget(m_plotPoints, row++, 2);

    // `activated` and `clicked` fire on a user's action, not on setCurrentIndex or setChecked.
    // Filling the form from code therefore does not overwrite the map name or the chosen array
    // channels, but code that changes a list or box must call the matching handler itself if the
    // dependent controls are to follow.
    connect(m_lineList, &QComboBox::activated, this, [this] { OnSelchangeLine(); });
    connect(m_depthList, &QComboBox::activated, this, [this] { OnSelchangeDepthArray(); });
    connect(m_depthUnit, &QPushButton::clicked, this, [this] { OnDepthArrayUnit(); });
    connect(m_colorList, &QComboBox::activated, this, [this] { OnSelchangeColorArray(); });
    connect(m_colorUnit, &QPushButton::clicked, this, [this] { OnColorArrayUnit(); });
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowseTemplate(); });
    connect(m_xLog, &QCheckBox::clicked, this, [this] { OnXLog(); });
    connect(m_yLog, &QCheckBox::clicked, this, [this] { OnYLog(); });
    connect(m_showPoint, &QCheckBox::clicked, this, [this] { OnShowPoint(); });
    connect(m_plotPoints, &QPushButton::clicked, this, [this] { OnPlotPoints(); });
}

// Meant to run once per form: addItems appends, so a second call would repeat the entries. The
// entry order is part of the contract with CollectForm, which stores list positions: "Yes" at
// index 0 is read back as 1, and the rendering and transform indexes are passed on unchanged.
// Reordering or translating entries by position would change what the layer receives.
void SectionCdiForm::FillFixedLists(bool showDepthLine)
{
    const QStringList yesNo{Tr("Yes", "是"), Tr("No", "否")};
    m_showDepthLine->addItems(yesNo);
    m_showDepthLine->setCurrentIndex(showDepthLine ? 0 : 1);
    m_showColor->addItems(yesNo);
    m_showColor->setCurrentIndex(0);
    if (m_legend) {
        m_legend->addItems({Tr("None", "无"), Tr("Vertical", "垂直")});
        m_legend->setCurrentIndex(1);
    }
    m_renderMode->addItems({Tr("Data Layer Rendering", "数据层绘制"), Tr("Data Point Rendering", "数据点绘制")});
    m_renderMode->setCurrentIndex(0);
    m_transform->addItems({Tr("Linear", "线性"), Tr("Histogram equalization", "直方图均衡")});
    m_transform->setCurrentIndex(0);
    m_xLog->setChecked(false);
    m_yLog->setChecked(false);
    FillAxisFields(m_xLogBase, m_yLogBase, m_xAxisSet, m_yAxisType);
    // The edit shows the file name alone; the folder stays in m_strTblDir, and CollectForm joins
    // the two again.
    SplitTemplatePath(CMainFrame::GetDefaultColorTable(), m_strTblDir, m_strTblName);
    m_template->setText(m_strTblName);
}

void SectionCdiForm::ClearDatabaseLists()
{
    for (QComboBox* box : {m_lineList, m_xList, m_yCombo, m_topoList, m_depthList, m_colorList})
        box->clear();
}

// Works in two stages: the line list comes from the whole database, the column and array lists
// from its current line. Without a database nothing changes; without a current line the lines are
// listed and the other lists are left as they were.
void SectionCdiForm::FillDatabaseLists(bool selectCurrentLine)
{
    if (!m_pDataBase)
        return;
    FillSortedLines(*m_pDataBase, m_lineList, selectCurrentLine);
    if (!selectCurrentLine)
        m_lineList->setCurrentIndex(-1);
    ZrLine* current = m_pDataBase->GetCurLine();
    if (!current)
        return;
    const ArrayEntries arrays = FillChannelLists(*current, {m_xList, m_yCombo, m_topoList, m_depthList, m_colorList});
    // A combo box that receives its first entry selects it by itself. Resetting to -1 keeps the
    // first column from passing as a deliberate choice.
    m_xList->setCurrentIndex(-1);
    m_yCombo->setCurrentIndex(-1);
    m_topoList->setCurrentIndex(-1);
    m_depthList->setCurrentIndex(-1);
    m_colorList->setCurrentIndex(-1);
    // Has to follow the resets above, which would otherwise wipe out the chosen "depth" and
    // "color" arrays.
    ChooseEntry(m_depthList, arrays.depth);
    ChooseEntry(m_colorList, arrays.color);
}

// Replaces whatever name is in the edit, including a typed one: choosing line "L10" gives
// "Resistivity Depth_L10". With no line selected the name is kept.
void SectionCdiForm::OnSelchangeLine()
{
    const int entry = m_lineList->currentIndex();
    if (entry < 0)
        return;
    m_mapName->setText(QStringLiteral("Resistivity Depth_%1").arg(m_lineList->itemText(entry)));
}

// Depth and colour share the same helpers but keep separate channel vectors. This handler sets
// m_vecDepthIndex for the chosen entry, the element picker then edits that vector, and CollectForm
// hands it to the layer, so this has to run before the picker is opened.
void SectionCdiForm::OnSelchangeDepthArray() { ArrayEntryChannels(m_pDataBase, m_depthList, m_depthUnit, m_vecDepthIndex); }

void SectionCdiForm::OnSelchangeColorArray() { ArrayEntryChannels(m_pDataBase, m_colorList, m_colorUnit, m_vecColorIndex); }

void SectionCdiForm::OnDepthArrayUnit() { ChooseArrayElements(m_pDataBase, m_depthList, m_vecDepthIndex, this); }

void SectionCdiForm::OnColorArrayUnit() { ChooseArrayElements(m_pDataBase, m_colorList, m_vecColorIndex, this); }

void SectionCdiForm::OnBrowseTemplate()
{
    // Takes over a name typed since the last browse, so that the file picker is given the current
    // text. When the picker is cancelled, the edit is left untouched.
    m_strTblName = m_template->text();
    if (BrowseColorTemplate(m_strTblDir, m_strTblName, this))
        m_template->setText(m_strTblName);
}

// The starting point list is passed along with the base because its selection depends on whether
// the axis is logarithmic.
void SectionCdiForm::OnXLog()
{
    FollowXLog(m_xLog, m_xLogBase, m_xAxisSet);
}

void SectionCdiForm::OnYLog()
{
    FollowYLog(m_yLog, m_yLogBase, m_yAxisType);
}

void SectionCdiForm::OnShowPoint() { m_plotPoints->setEnabled(m_showPoint->isChecked()); }

void SectionCdiForm::OnPlotPoints()
{
    CDlgSectionPointPosition points(this);
    points.m_PointParam = m_PointParam;
    // Works on a copy, since the list is moved into the dialog below and m_openDatabases must
    // survive for the next opening. If no open databases were set, the form's own database is
    // offered alone; with neither, the list stays empty.
    std::vector<ZrDataBase*> databases = m_openDatabases;
    if (databases.empty() && m_pDataBase)
        databases.push_back(m_pDataBase);
    points.SetOpenDatabases(std::move(databases));
    // Comes after the parameters and databases are set, because it builds the dialog's initial
    // state from them.
    points.OnInitDialog();
    if (zr::ZrModalDialog::Run(points) != QDialog::Accepted)
        return;
    m_PointParam = points.m_PointParam;
}

// Rebuilds the set of checks on each call. The set persists between calls, so without clearing it
// a second press of a build button would add the same checks again, and those for the logarithm
// bases would still reflect the boxes as they were at the first press.
bool SectionCdiForm::CheckForm()
{
    ClearCheckSet();
    if (m_groupName)
        AddCheckEditBox(kGroupName, kTextNotEmpty, true);
    AddCheckEditBox(kMapName, kTextNotEmpty, true);
    for (int id : {kXList, kDepthList, kColorList, kTopoList, kShowDepthLine, kShowColor})
        AddCheckComboBox(id, kInteger, true);
    if (m_legend)
        AddCheckComboBox(kLegend, kInteger, true);
    for (int id : {kRenderMode, kTransform})
        AddCheckComboBox(id, kInteger, true);
    AddCheckEditBox(kTemplate, kTextNotEmpty, true);
    // Passes the present state of both boxes, so the checks of the axis fields match what is
    // ticked now.
    AddAxisChecks(*this, m_xLog->isChecked(), m_yLog->isChecked());
    return CheckControlSet() != 0;
}

// The template is tested before the other inputs are read, so on false `out` has nothing changed
// but its templatePath. On success the remaining fields are copied from the controls as they
// stand; CheckForm is expected to have passed first, as nothing but the template is verified here.
bool SectionCdiForm::CollectForm(SectionCdiSettings& out, bool logBaseAlways)
{
    m_strTblName = TemplateFileName(m_template->text());
    // The parts are joined without a separator, so m_strTblDir has to end with its own.
    out.templatePath = m_strTblDir + m_strTblName;
    // isFile() refuses a folder as well as a missing path.
    if (!QFileInfo(out.templatePath).isFile()) {
        ZrMessageBox::Show(Tr("The color template does not exist!", "颜色模板不存在！"), QString(), QMessageBox::Ok,
                           QMessageBox::Information, this);
        return false;
    }
    out.mapName = m_mapName->text();
    out.dbPath = m_pDataBase ? m_pDataBase->GetDbPath() : QString();
    const int entry = m_lineList->currentIndex();
    // The entries are sorted, so the position in the list says nothing about the line; its number
    // travels as the entry's data. With no selection the line is -1 and its name empty.
    out.line = entry >= 0 ? m_lineList->itemData(entry).toInt() : -1;
    out.lineName = entry >= 0 ? m_lineList->itemText(entry) : QString();
    out.xIndex = m_xList->currentIndex();
    // Reads the text, not the index, because the box may hold a fixed Y value instead of a column
    // name.
    YColumnSource(m_pDataBase, m_yCombo->currentText(), kCdiChannelY, out.yIndex, out.yValue);
    out.depth = m_depthList->currentText();
    out.depthChannels = m_vecDepthIndex;
    out.color = m_colorList->currentText();
    out.colorChannels = m_vecColorIndex;
    // Shifted by one, unlxIndex above: entry 0 gives -1, entry 3 gives 2.
    out.topoIndex = m_topoList->currentIndex() - 1;
    out.showDepthLine = m_showDepthLine->currentIndex() == 0 ? 1 : 0;
    out.showColor = m_showColor->currentIndex() == 0 ? 1 : 0;
    // Text that is empty or not a number falls back to the given limit. The two fallbacks have
    // opposite signs, so an empty pair leaves the range open at both ends, while a minimum of 5
    // with an empty maximum bounds it from below alone.
    out.maxValue = DrawRangeLimit(m_maxVal->text(), kCdiNoLimit);
    out.minValue = DrawRangeLimit(m_minVal->text(), -kCdiNoLimit);
    // The property form has no legend list, so the value the caller already put into `out` is
    // kept.
    out.legend = m_legend ? m_legend->currentIndex() : out.legend;
    out.renderMode = m_renderMode->currentIndex();
    out.colorMode = m_transform->currentIndex();
    out.xLog = m_xLog->isChecked() ? 1 : 0;
    out.yLog = m_yLog->isChecked() ? 1 : 0;
    // Depends on out.xLog and out.yLog being set just above. With the box clear and "2" in the
    // edit, the base is 10 when logBaseAlways is false and 2 when it is true.
    out.xLogBase = logBaseAlways || out.xLog ? zr::Atof(m_xLogBase->text()) : 10.0;
    out.yLogBase = logBaseAlways || out.yLog ? zr::Atof(m_yLogBase->text()) : 10.0;
    out.xAxisSet = m_xAxisSet->currentIndex();
    out.yAxisType = m_yAxisType->currentIndex();
    out.showPoint = m_showPoint->isChecked() ? 1 : 0;
    out.pointParam = m_PointParam;
    return true;
}

} // namespace zr::section
