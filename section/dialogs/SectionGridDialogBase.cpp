// The inputs the section grid dialogs share, their proposals of cell sizes
// and the handlers behind their buttons.
#include "section/dialogs/SectionGridDialogBase.h"

#include "app/CMainFrame.h"
#include "libs/gridding/GridingApi.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionGriding.h"
#include "section/dialogs/CDlgSectionPointPosition.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionGridSpacing.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/layers/SectionLineGeometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace zr::section {

namespace {

// Every value of a channel with the engine's bulk read.
std::vector<double> ReadChannel(const ZrChannel* channel, int limit = -1)
{
    std::vector<double> values;
    if (!channel)
        return values;
    // A limit below zero means no limit; zero gives an empty result.
    int count = channel->GetChannelPointCount();
    if (limit >= 0)
        count = std::min(count, limit);
    if (count <= 0)
        return values;
    // The engine writes through a raw pointer, so the buffer must have its full size before the
    // read.
    values.resize(static_cast<size_t>(count));
    const int read = channel->GetChannelData(values.data(), count);
    // Cuts the buffer to what was really read: 80 values out of 100 leave 80, and a negative
    // return leaves none, so callers only have to test for empty.
    values.resize(static_cast<size_t>(std::clamp(read, 0, count)));
    return values;
}

// Tests for the characters Windows forbids in file names. They include both slashes, so a name
// that passes cannot lead to another folder.
bool HasForbiddenFileCharacter(const QString& name)
{
    for (QChar c : name) {
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            return true;
    }
    return false;
}

} // namespace

// Replaces the same characters that HasForbiddenFileCharacter rejects, so a name made here passes
// that test. "L1/2:a" becomes "L1_2_a". The two character lists must stay equal.
QString SectionGridFileNamePart(QString name)
{
    for (QChar& c : name) {
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return name;
}

// Gives the fewest digits that read back as the same double: 0.1 gives "0.1", not a long tail of
// digits. The decimal point does not depend on the user's locale.
QString SectionGridNumberText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

CSectionGridDialogBase::CSectionGridDialogBase(QWidget* parent) : CZoralDialogEx(parent) {}

CSectionGridDialogBase::~CSectionGridDialogBase() = default;

QLabel* CSectionGridDialogBase::MakeLabel(const char* english, const char* chinese)
{
    return new QLabel(Tr(english, chinese), this);
}

// The control id is what AddSharedChecks uses to name this field, so an edit without its id could
// not be checked. The dialog is the parent and deletes the widget.
QLineEdit* CSectionGridDialogBase::MakeEdit(int id, const QString& tip)
{
    auto* e = new QLineEdit(this);
    SetControlId(e, id);
    e->setToolTip(tip);
    return e;
}

QComboBox* CSectionGridDialogBase::MakeList(int id, const QString& tip, bool editable)
{
    QComboBox* box = MakeDropList(this, editable);
    SetControlId(box, id);
    box->setToolTip(tip);
    return box;
}

QPushButton* CSectionGridDialogBase::MakeButton(int id, const char* english, const char* chinese, const QString& tip)
{
    auto* b = new QPushButton(Tr(english, chinese), this);
    SetControlId(b, id);
    b->setToolTip(tip);
    // Push buttons in a QDialog are auto-default, so without this the Enter key in a text field
    // could press one of these buttons.
    b->setAutoDefault(false);
    return b;
}

// Creates the shared widgets and sets the member pointers, so FillFixedLists, the handlers and
// ReadInputs may only run after it. The layout is returned without a parent and the caller has to
// install it. Dialogs insert their own rows through the hooks in parts.
QGridLayout* CSectionGridDialogBase::BuildForm(const FormParts& parts)
{
    auto* grid = new QGridLayout;
    int row = 0;
    // Captures the layout and the row counter by reference, so a hook may use it only during its
    // call and must not keep it. A field without an extra widget spans columns 1 and 2.
    const RowAdder addRow = [&grid, &row](QLabel* l, QWidget* w, QWidget* extra) {
        l->setBuddy(w);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1, 1, extra ? 1 : 2);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    auto label = [this](const char* en, const char* zh) { return MakeLabel(en, zh); };

    if (parts.beforeMapName)
        parts.beforeMapName(addRow);
    m_mapName = MakeEdit(kMapName, Tr("Name of the section view and its layer", "剖面视图及其图层的名称"));
    addRow(label("Map Name", "图名"), m_mapName, nullptr);
    if (parts.afterMapName)
        parts.afterMapName(addRow);
    m_lineList = MakeList(kLineList, parts.lineTip);
    addRow(label(parts.lineLabel, parts.lineLabelChinese), m_lineList, parts.lineExtra);
    m_xList = MakeList(kXList, Tr("Column of the X coordinates", "X 坐标列"));
    addRow(label("X Column", "X 列"), m_xList, nullptr);
    m_yCombo = MakeList(kYCombo, Tr("Column of the Y coordinates, or a fixed Y", "Y 坐标列，或固定的 Y 值"), true);
    addRow(label("Y Column", "Y 列"), m_yCombo, nullptr);
    m_xAxisSet = MakeList(kXAxisSet, Tr("Where the horizontal axis starts", "水平轴起点"));
    addRow(label("Horizontal Axis Starting", "水平轴起点"), m_xAxisSet, nullptr);
    m_depthList = MakeList(kDepthList, Tr("Channel or array of the vertical positions", "纵向位置的列或数组"));
    m_depthUnit = MakeButton(kDepthUnit, "Array Unit", "数组元素", Tr("Choose the elements of the array", "选择数组元素"));
    addRow(label("Vertical Axis Column", "纵轴列"), m_depthList, m_depthUnit);

    m_xLog = new QCheckBox(Tr(parts.xLogLabel, "水平轴取对数"), this);
    SetControlId(m_xLog, kXLog);
    m_xLogBase = MakeEdit(kXLogBase, Tr("Base of the logarithm", "对数的底"));
    grid->addWidget(m_xLog, row, 0, 1, 2);
    // This row is placed by hand because the tick box takes the label's place over two columns;
    // row++ in the second call moves on only after both widgets are in.
    grid->addWidget(m_xLogBase, row++, 2);
    m_yLog = new QCheckBox(Tr("Log of Vertical Axis", "纵轴取对数"), this);
    SetControlId(m_yLog, kYLog);
    m_yLogBase = MakeEdit(kYLogBase, Tr("Base of the logarithm", "对数的底"));
    grid->addWidget(m_yLog, row, 0, 1, 2);
    grid->addWidget(m_yLogBase, row++, 2);
    m_yAxisType = MakeList(kYAxisType, Tr("How the vertical logarithm treats the values", "纵轴对数的取法"));
    addRow(label("Vertical Axis Type", "纵轴类型"), m_yAxisType, nullptr);
    m_colorList = MakeList(kColorList, Tr("Channel or array of the values to grid", "要网格化的值的列或数组"));
    m_colorUnit = MakeButton(kColorUnit, "Array Unit", "数组元素", Tr("Choose the elements of the array", "选择数组元素"));
    addRow(label("Property Column", "属性列"), m_colorList, m_colorUnit);
    m_topoList = MakeList(kTopoList, Tr("Elevation added to the vertical positions", "加到纵向位置上的高程"));
    addRow(label("Topographic Column", "地形列"), m_topoList, nullptr);

    m_xSpacing = MakeEdit(kXSpacing, Tr("Cell size along the line", "沿测线的网格间距"));
    m_xCount = MakeEdit(kXCount, Tr("Number of nodes along the line", "沿测线的节点数"));
    auto* xCompute = MakeButton(kXCompute, "Compute", "计算", Tr("Propose from the line's data", "根据测线数据计算"));
    addRow(label("Spacing in Horizontal", "水平间距"), m_xSpacing, xCompute);
    addRow(label("Number of Horizontal Grids", "水平网格数"), m_xCount, nullptr);
    m_ySpacing = MakeEdit(kYSpacing, Tr("Cell size along the vertical", "纵向网格间距"));
    m_yCount = MakeEdit(kYCount, Tr("Number of nodes along the vertical", "纵向节点数"));
    auto* yCompute = MakeButton(kYCompute, "Compute", "计算", Tr("Propose from the line's data", "根据测线数据计算"));
    addRow(label("Spacing in Vertical", "纵向间距"), m_ySpacing, yCompute);
    addRow(label("Number of Vertical Grids", "纵向网格数"), m_yCount, nullptr);

    m_gridFile = MakeEdit(kGridFile, Tr("Grid file written into the project folder", "写入工程目录的网格文件"));
    auto* gridBrowse = MakeButton(kGridBrowse, "Browse", "浏览", Tr("Choose the grid file", "选择网格文件"));
    addRow(label("Grid File Name", "网格文件名"), m_gridFile, gridBrowse);
    m_transform = MakeList(kTransform, Tr("How values map to colours", "数值到颜色的变换"));
    addRow(label("Transform Method", "变换方法"), m_transform, nullptr);
    m_template = MakeEdit(kTemplate, Tr("Colour template (.tbl)", "颜色模板（.tbl）"));
    auto* tblBrowse = MakeButton(kTemplateBrowse, "Browse", "浏览", Tr("Choose the colour template", "选择颜色模板"));
    addRow(label("Color Template", "颜色模板"), m_template, tblBrowse);
    m_method = MakeList(kMethod, Tr("Gridding method", "网格化方法"));
    auto* advanced = MakeButton(kAdvanced, "Advanced Options", "高级选项", Tr("Options of the gridding method", "网格化方法的选项"));
    addRow(label("Interpolation Method", "插值方法"), m_method, advanced);
    if (parts.afterMethod)
        parts.afterMethod(addRow);
    m_minVal = MakeEdit(kMinVal, Tr("Lowest value drawn (empty: no limit)", "绘制的最小值（空：不限）"));
    m_maxVal = MakeEdit(kMaxVal, Tr("Highest value drawn (empty: no limit)", "绘制的最大值（空：不限）"));
    auto* range = new QHBoxLayout;
    range->addWidget(m_minVal);
    range->addWidget(m_maxVal);
    auto* rangeLabel = label("Draw Range", "绘制范围");
    // A layout cannot be a buddy, so the label's shortcut goes to the first of the two edits.
    rangeLabel->setBuddy(m_minVal);
    grid->addWidget(rangeLabel, row, 0);
    grid->addLayout(range, row++, 1, 1, 2);
    m_showPoint = new QCheckBox(Tr("Show point locations", "显示测点位置"), this);
    SetControlId(m_showPoint, kShowPoint);
    grid->addWidget(m_showPoint, row, 0, 1, 2);
    m_plotPoints = MakeButton(kPlotPoints, "Plot Points", "测点设置",
                              Tr("Set how the point locations are drawn", "设置测点位置的绘制方式"));
    grid->addWidget(m_plotPoints, row++, 2);

    // The activated and clicked signals come from the user only, not from setCurrentIndex or
    // setChecked. Code that fills or restores fields therefore does not set off these handlers and
    // has to call them itself where their effect is needed.
    connect(m_lineList, &QComboBox::activated, this, [this] { OnSelchangeLine(); });
    connect(xCompute, &QPushButton::clicked, this, [this] { OnComputeXSpacing(); });
    connect(yCompute, &QPushButton::clicked, this, [this] { OnComputeYSpacing(); });
    connect(gridBrowse, &QPushButton::clicked, this, [this] { OnBrowseGridFile(); });
    connect(tblBrowse, &QPushButton::clicked, this, [this] { OnBrowseTemplate(); });
    connect(m_depthList, &QComboBox::activated, this, [this] { OnSelchangeDepthArray(); });
    connect(m_depthUnit, &QPushButton::clicked, this, [this] { OnDepthArrayUnit(); });
    connect(m_colorList, &QComboBox::activated, this, [this] { OnSelchangeColorArray(); });
    connect(m_colorUnit, &QPushButton::clicked, this, [this] { OnColorArrayUnit(); });
    connect(advanced, &QPushButton::clicked, this, [this] { OnAdvancedOptions(); });
    connect(m_showPoint, &QCheckBox::clicked, this, [this] { OnShowPoint(); });
    connect(m_plotPoints, &QPushButton::clicked, this, [this] { OnPlotPoints(); });
    connect(m_xLog, &QCheckBox::clicked, this, [this] { OnXLog(); });
    connect(m_yLog, &QCheckBox::clicked, this, [this] { OnYLog(); });
    // These four edits act when they lose focus, which eventFilter watches, so a half-typed number
    // does not change its partner field.
    for (QLineEdit* e : {m_xSpacing, m_xCount, m_ySpacing, m_yCount})
        e->installEventFilter(this);
    return grid;
}

// FocusOut also arrives when the whole window loses focus, so the handlers can run without any
// text having changed.
bool CSectionGridDialogBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_xSpacing)
            OnKillfocusXSpacing();
        else if (watched == m_xCount)
            OnKillfocusXCount();
        else if (watched == m_ySpacing)
            OnKillfocusYSpacing();
        else if (watched == m_yCount)
            OnKillfocusYCount();
    }
    // The event is passed on in every case, so the edit still does its own focus handling.
    return CZoralDialogEx::eventFilter(watched, event);
}

void CSectionGridDialogBase::FillFixedLists()
{
    // The positions are used as values: ReadInputs stores them as method and colorMode, and
    // OnAdvancedOptions as nMethod. Entries must not be reordered: 0 is inverse distance, 1 is
    // kriging.
    m_method->addItems({Tr("Inverse-Distance", "反距离加权"), Tr("Kriging", "克里金")});
    m_method->setCurrentIndex(1);
    m_transform->addItems({Tr("Linear", "线性"), Tr("Histogram Equalization", "直方图均衡")});
    m_transform->setCurrentIndex(0);
    FillAxisFields(m_xLogBase, m_yLogBase, m_xAxisSet, m_yAxisType);
}

// Sets the folders that ReadGridFile and ReadTemplate put in front of the file names, so it must
// run before them.
void CSectionGridDialogBase::TakeDefaultFolders()
{
    m_strGridDir = ProcessTools::m_strProjectDir;
    SplitTemplatePath(CMainFrame::GetDefaultColorTable(), m_strTblDir, m_strTblName);
}

void CSectionGridDialogBase::FillLineList(bool selectionEntry)
{
    if (!m_pDataBase)
        return;
    // Its data is -1 instead of a line index, so it can be told apart from the entries of real
    // lines. It is added before the lines, which makes it the first entry.
    if (selectionEntry)
        m_lineList->addItem(Tr("Selection from Lines List", "从测线列表选择"), -1);
    FillSortedLines(*m_pDataBase, m_lineList, true);
}

void CSectionGridDialogBase::FillColumnLists(ZrLine* line, int& depthEntry, int& colorEntry)
{
    // Set before the test of the line, so a null line leaves the caller with -1 for both and not
    // with old positions.
    depthEntry = -1;
    colorEntry = -1;
    if (!line)
        return;
    const ArrayEntries arrays = FillChannelLists(*line, {m_xList, m_yCombo, m_topoList, m_depthList, m_colorList});
    depthEntry = arrays.depth;
    colorEntry = arrays.color;
    // A combo box chooses its first entry by itself when it is filled. Clearing the choice leaves
    // it to the caller to pick entries, for which it gets the depth and colour positions. The
    // topography list is not cleared here.
    m_xList->setCurrentIndex(-1);
    m_yCombo->setCurrentIndex(-1);
    m_depthList->setCurrentIndex(-1);
    m_colorList->setCurrentIndex(-1);
}

// The list position is used directly as the channel index, so the X list must hold the line's
// channels in their order with nothing in front. It is -1 when nothing is chosen.
int CSectionGridDialogBase::XChannelIndex() const { return m_xList->currentIndex(); }

// Works on the text because the Y list is editable. A yIndex of zero or more names a channel;
// below zero, yValue is the Y of the stations.
void CSectionGridDialogBase::YSource(int& yIndex, double& yValue) const
{
    YColumnSource(m_pDataBase, m_yCombo->currentText(), 0.0, yIndex, yValue);
}

// Proposes the horizontal cell size: the stations are projected on the line's axis, and their
// distances give the range, spacing and count. Without a line, an X channel or usable stations the
// fields stay unchanged.
void CSectionGridDialogBase::OnComputeXSpacing()
{
    const int lineIndex = WorkingLine();
    ZrLine* line = m_pDataBase && lineIndex >= 0 ? m_pDataBase->GetLine(lineIndex) : nullptr;
    const int xIndex = XChannelIndex();
    if (!line || xIndex < 0)
        return;
    const ZrChannel* xChannel = line->GetChannel(xIndex);
    if (!xChannel)
        return;
    int yIndex = -1;
    double yValue = 0.0;
    YSource(yIndex, yValue);
    const std::vector<double> xs = ReadChannel(xChannel);
    std::vector<double> ys;
    if (yIndex >= 0) {
        ys = ReadChannel(line->GetChannel(yIndex));
        // An empty ys also stands for a fixed Y, so a chosen Y channel without values has to stop
        // here instead of being taken for that case.
        if (ys.empty())
            return;
    }
    const std::vector<SpacingStation> found = CollectSpacingStations(xs, ys, yValue);
    if (found.empty())
        return;
    std::vector<StationPoint> stations;
    stations.reserve(found.size());
    for (const SpacingStation& s : found)
        stations.push_back({s.x, s.y, 0.0});
    StationPoint centre;
    double angle = 0.0;
    int start = 0;
    ProjectPointsOnLineAxis(stations, centre, angle, start);
    std::vector<double> distances;
    distances.reserve(stations.size());
    for (const StationPoint& s : stations)
        distances.push_back(s.distance);
    const bool log = m_xLog->isChecked();
    // The base is read from its field only with the logarithm on; otherwise 10.0 is passed and
    // text left in the field has no effect.
    const double base = log ? zr::Atof(m_xLogBase->text()) : 10.0;
    const AxisSpacing result = ComputeHorizontalSpacing(
        HorizontalPositions(distances, start, centre.x, m_xAxisSet->currentIndex()), log, base, m_xCount->text());
    // Kept for the focus handlers, which convert between spacing and count from this range without
    // reading the line again.
    m_dXRange = result.range;
    m_xSpacing->setText(result.spacingText);
    m_xCount->setText(result.countText);
    ApplyDefaultRadii(m_GridingParam, m_dXRange, m_dYRange, true);
}

// Proposes the vertical cell size from the chosen depth channels, with the topography if one is
// set. It relies on m_vecDepthIndex, so OnSelchangeDepthArray must have run for the current entry.
void CSectionGridDialogBase::OnComputeYSpacing()
{
    const int lineIndex = WorkingLine();
    ZrLine* line = m_pDataBase && lineIndex >= 0 ? m_pDataBase->GetLine(lineIndex) : nullptr;
    if (!line || m_depthList->currentIndex() < 0)
        return;
    VerticalSpacingInput input;
    // Every channel is cut to the line's point count, so none of the lists is longer than the line
    // has rows.
    const int rows = line->GetPointCount();
    for (int index : m_vecDepthIndex) {
        if (const ZrChannel* channel = line->GetChannel(index))
            input.depthChannels.push_back(ReadChannel(channel, rows));
    }
    // The first entry stands for no topography, so positions are one ahead of channel indexes:
    // entry 0 gives -1 (none) and entry 3 gives channel 2.
    const int topo = m_topoList->currentIndex() - 1;
    if (topo >= 0) {
        input.topography = ReadChannel(line->GetChannel(topo), rows);
        if (input.topography.empty())
            input.depthChannels.clear(); // no row has an elevation
    }
    input.log = m_yLog->isChecked();
    input.base = input.log ? zr::Atof(m_yLogBase->text()) : 10.0;
    // The axis type matters only with the logarithm on. Without it 0 is passed, whatever the list
    // still shows.
    input.axisType = input.log ? m_yAxisType->currentIndex() : 0;
    const std::optional<AxisSpacing> result = ComputeVerticalSpacing(input, m_yCount->text());
    // No result means that the depth data held nothing usable. The spacing is set to 0, while the
    // range and the count keep their earlier values.
    if (!result) {
        ZrMessageBox::Show(Tr("The vertical axis data has no value!", "纵轴数据没有值！"), QStringLiteral("Tip!"),
                           QMessageBox::Ok, QMessageBox::Information, this);
        m_ySpacing->setText(QStringLiteral("0"));
        return;
    }
    m_dYRange = result->range;
    m_ySpacing->setText(result->spacingText);
    m_yCount->setText(result->countText);
    ApplyDefaultRadii(m_GridingParam, m_dXRange, m_dYRange, false);
}

// An empty result means that the count cannot be derived, and the other field keeps its text.
// Setting the text moves no focus, so the two handlers of an axis do not set each other off.
void CSectionGridDialogBase::OnKillfocusXSpacing()
{
    if (const auto text = CountTextForSpacing(m_dXRange, m_xSpacing->text()))
        m_xCount->setText(*text);
}

void CSectionGridDialogBase::OnKillfocusXCount()
{
    if (const auto text = SpacingTextForCount(m_dXRange, m_xCount->text()))
        m_xSpacing->setText(*text);
}

void CSectionGridDialogBase::OnKillfocusYSpacing()
{
    if (const auto text = CountTextForSpacing(m_dYRange, m_ySpacing->text()))
        m_yCount->setText(*text);
}

void CSectionGridDialogBase::OnKillfocusYCount()
{
    if (const auto text = SpacingTextForCount(m_dYRange, m_yCount->text()))
        m_ySpacing->setText(*text);
}

void CSectionGridDialogBase::OnBrowseGridFile()
{
    const QString path = ZrFilePicker::GetSaveFileName(Tr("Grid File Name", "网格文件名"), m_strGridDir,
                                                       QStringLiteral("Section Grid File (*.grd)"), this);
    if (path.isEmpty())
        return;
    QString chosen = path;
    // A name without an extension gets one: "line12" becomes "line12.grd". One with another
    // extension is kept here, and ReadGridFile appends .grd later.
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".grd");
    const QFileInfo info(chosen);
    // The slash is needed because ReadGridFile joins folder and name without adding one.
    m_strGridDir = info.absolutePath() + QLatin1Char('/');
    m_strGridFile = info.fileName();
    m_gridFile->setText(m_strGridFile);
}

void CSectionGridDialogBase::OnBrowseTemplate()
{
    // The browser starts from what the field shows, including text typed by hand; the field
    // changes only when the browser returns true.
    m_strTblName = m_template->text();
    if (BrowseColorTemplate(m_strTblDir, m_strTblName, this))
        m_template->setText(m_strTblName);
}

// Renews the channel indexes behind the chosen entry. OnComputeYSpacing and ReadInputs use these
// indexes and not the list, so this must also be called after code has changed the choice.
void CSectionGridDialogBase::OnSelchangeDepthArray()
{
    ArrayEntryChannels(m_pDataBase, m_depthList, m_depthUnit, m_vecDepthIndex);
}

void CSectionGridDialogBase::OnSelchangeColorArray()
{
    ArrayEntryChannels(m_pDataBase, m_colorList, m_colorUnit, m_vecColorIndex);
}

// Passes the index list the spacing and the settings are made from, so a change of elements counts
// from the next compute on; nothing is recomputed here.
void CSectionGridDialogBase::OnDepthArrayUnit() { ChooseArrayElements(m_pDataBase, m_depthList, m_vecDepthIndex, this); }

void CSectionGridDialogBase::OnColorArrayUnit() { ChooseArrayElements(m_pDataBase, m_colorList, m_vecColorIndex, this); }

void CSectionGridDialogBase::OnAdvancedOptions()
{
    // Without a choice the list gives -1, which becomes 0, the first method.
    m_GridingParam.nMethod = std::max(0, m_method->currentIndex());
    ArGridingAdvance(&m_GridingParam);
}

// Has to be called once after the tick is restored by code as well, or the button keeps its
// earlier state.
void CSectionGridDialogBase::OnShowPoint() { m_plotPoints->setEnabled(m_showPoint->isChecked()); }

void CSectionGridDialogBase::OnPlotPoints()
{
    CDlgSectionPointPosition points;
    // The point dialog works on a copy, and only an accepted run copies it back, so Cancel loses
    // nothing. The parameters and the database are set before OnInitDialog so that they are in
    // place when it runs.
    points.m_PointParam = m_PointParam;
    if (m_pDataBase)
        points.SetOpenDatabases({m_pDataBase});
    points.OnInitDialog();
    if (zr::ZrModalDialog::Run(points) != QDialog::Accepted)
        return;
    m_PointParam = points.m_PointParam;
}

void CSectionGridDialogBase::OnXLog()
{
    FollowXLog(m_xLog, m_xLogBase, m_xAxisSet);
    // Radii that belong to the old scale are cleared before the new spacing is proposed. If
    // OnComputeXSpacing returns early, they stay 0.
    m_GridingParam.dRadiusX = 0.0;
    m_GridingParam.dRadiusY = 0.0;
    OnComputeXSpacing();
}

void CSectionGridDialogBase::OnYLog()
{
    FollowYLog(m_yLog, m_yLogBase, m_yAxisType);
    // As in OnXLog both radii are cleared, not only the vertical one, since both axes share one
    // set of gridding parameters.
    m_GridingParam.dRadiusX = 0.0;
    m_GridingParam.dRadiusY = 0.0;
    OnComputeYSpacing();
}

// Registers the checks by control id. The node counts are left out because ReadInputs takes only
// the spacings, and the draw range because empty is a valid input there.
void CSectionGridDialogBase::AddSharedChecks()
{
    AddCheckEditBox(kMapName, kTextNotEmpty, true);
    for (int id : {kLineList, kXList, kDepthList, kColorList, kTopoList})
        AddCheckComboBox(id, kTextNotEmpty, true);
    AddCheckEditBox(kXSpacing, kPositiveReal, true);
    AddCheckEditBox(kYSpacing, kPositiveReal, true);
    AddCheckEditBox(kGridFile, kTextNotEmpty, true);
    AddCheckComboBox(kMethod, kTextNotEmpty, true);
    AddCheckComboBox(kTransform, kTextNotEmpty, true);
    AddCheckEditBox(kTemplate, kTextNotEmpty, true);
    // Which axis checks are added depends on the two ticks at this moment, so this must run after
    // the user's last change to them.
    AddAxisChecks(*this, m_xLog->isChecked(), m_yLog->isChecked());
}

// Fills only the part the dialogs share; the line, the grid file and the template are left to the
// caller. It tests nothing itself, so the checks have to come first.
void CSectionGridDialogBase::ReadInputs(SectionGridSettings& base) const
{
    base.mapName = m_mapName->text();
    base.xIndex = XChannelIndex();
    YSource(base.yIndex, base.yValue);
    base.depth = m_depthList->currentText();
    base.color = m_colorList->currentText();
    base.topoIndex = m_topoList->currentIndex() - 1;
    base.xLog = m_xLog->isChecked() ? 1 : 0;
    base.xLogBase = base.xLog ? zr::Atof(m_xLogBase->text()) : 10.0;
    base.yLog = m_yLog->isChecked() ? 1 : 0;
    base.yLogBase = base.yLog ? zr::Atof(m_yLogBase->text()) : 10.0;
    base.xAxisSet = m_xAxisSet->currentIndex();
    base.yAxisType = m_yAxisType->currentIndex();
    base.xCellSize = zr::Atof(m_xSpacing->text());
    base.yCellSize = zr::Atof(m_ySpacing->text());
    // An empty field means no limit and not zero: "" gives -kDrawLimit, while "0" gives a real
    // lower limit of 0.
    base.minValue = m_minVal->text().isEmpty() ? -kDrawLimit : zr::Atof(m_minVal->text());
    base.maxValue = m_maxVal->text().isEmpty() ? kDrawLimit : zr::Atof(m_maxVal->text());
    base.method = m_method->currentIndex();
    base.colorMode = m_transform->currentIndex();
    base.showPoint = m_showPoint->isChecked() ? 1 : 0;
    base.pointParam = m_PointParam;
    base.dbPath = m_pDataBase ? m_pDataBase->GetDbPath() : QString();
    // Taken from the handlers' index lists, not from the list texts stored above, so both must
    // belong to the same entry.
    base.depthChannels = m_vecDepthIndex;
    base.colorChannels = m_vecColorIndex;
    base.xRad = m_dXRad;
    base.yRad = m_dYRad;
    base.gridParam = m_GridingParam;
}

// On a forbidden character it shows a message, returns false and leaves path untouched. The file
// itself is not created or looked for here.
bool CSectionGridDialogBase::ReadGridFile(QString& path)
{
    m_strGridFile = m_gridFile->text();
    if (HasForbiddenFileCharacter(m_strGridFile)) {
        ZrMessageBox::Show(Tr("File name cannot contains any of the following characters:\\ / : * ? < > |",
                              "文件名不能包含下列字符：\\ / : * ? < > |"),
                           QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Information, this);
        return false;
    }
    // Case does not matter, so "A.GRD" stays as it is, while "a.b" becomes "a.b.grd". An empty
    // name would become ".grd", which the not-empty check on this field has to prevent.
    if (!m_strGridFile.endsWith(QStringLiteral(".grd"), Qt::CaseInsensitive))
        m_strGridFile += QStringLiteral(".grd");
    // Plain joining: the folder must already end with a separator.
    path = m_strGridDir + m_strGridFile;
    return true;
}

// Unlike ReadGridFile, it sets path before the test, so callers must go by the return value and
// not by a filled path.
bool CSectionGridDialogBase::ReadTemplate(QString& path)
{
    m_strTblName = TemplateFileName(m_template->text());
    path = m_strTblDir + m_strTblName;
    // isFile is false for a folder as well as for a missing file, so a path that names only a
    // folder is refused too.
    if (!QFileInfo(path).isFile()) {
        ZrMessageBox::Show(Tr("Color template file does not exist!\n%1", "颜色模板文件不存在！\n%1").arg(path),
                           QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Information, this);
        return false;
    }
    return true;
}

} // namespace zr::section
