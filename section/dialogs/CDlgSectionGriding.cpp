// "Draw Section Grid": its controls, remembered inputs, cell-size proposals
// and the build of one section grid per chosen line.
#include "section/dialogs/CDlgSectionGriding.h"

#include "section/dialogs/CDlgSectionPointPosition.h"

#include "app/CMainFrame.h"
#include "database/pickers/CDlgLineSelection.h"
#include "libs/gridding/GridingApi.h"
#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionGridJob.h"
#include "section/dialogs/SectionGridSpacing.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/layers/SectionFrame.h"
#include "section/layers/SectionLineGeometry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QString>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zr::section {

namespace {

constexpr const char* kRootElement = "Electricity";
constexpr const char* kDialogElement = "Electricity:GridingDlg";
constexpr const char* kPrefix = "SectionGriding:";
constexpr double kDrawLimit = 3.4e38;

SectionGridJobMaker& JobMaker()
{
    static SectionGridJobMaker maker;
    return maker;
}

// Every value of a channel with the engine's bulk read.
std::vector<double> ReadChannel(const ZrChannel* channel, int limit = -1)
{
    std::vector<double> values;
    if (!channel)
        return values;
    int count = channel->GetChannelPointCount();
    if (limit >= 0)
        count = std::min(count, limit);
    if (count <= 0)
        return values;
    values.resize(static_cast<size_t>(count));
    const int read = channel->GetChannelData(values.data(), count);
    values.resize(static_cast<size_t>(std::clamp(read, 0, count)));
    return values;
}

// A line's full name as part of a file name: the characters a file name
// cannot hold (and that would lead out of the grid folder) become '_'.
QString FileNamePart(QString name)
{
    for (QChar& c : name) {
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            c = QLatin1Char('_');
    }
    return name;
}

bool HasForbiddenFileCharacter(const QString& name)
{
    for (QChar c : name) {
        if (QStringLiteral("\\/:*?\"<>|").contains(c))
            return true;
    }
    return false;
}

QString CleanPath(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

// The grid path itself when no grid layer of the page shows it and no
// earlier line of the run takes it; else the first free "<name>_<n>.<ext>".
QString FreeGridPath(const zr::model::ZrSecBasemap& page, const QString& path, const QSet<QString>& runPaths)
{
    QSet<QString> taken = runPaths;
    for (const zr::model::CBaseGroup* group : page.GroupsInDrawOrder()) {
        if (const auto* grid = dynamic_cast<const zr::model::ZrGrid*>(group); grid && !grid->GetGridPath().isEmpty())
            taken.insert(CleanPath(grid->GetGridPath()));
    }
    if (!taken.contains(CleanPath(path)))
        return path;
    const QFileInfo info(path);
    const QString folder = path.left(path.size() - info.fileName().size());
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    for (long long n = 1;; ++n) {
        const QString candidate = QStringLiteral("%1%2_%3%4").arg(folder, info.completeBaseName()).arg(n).arg(suffix);
        if (!taken.contains(CleanPath(candidate)))
            return candidate;
    }
}

} // namespace

void SetSectionGridJobMaker(SectionGridJobMaker maker) { JobMaker() = std::move(maker); }

SectionLayerJob MakeSectionGridJob(const SectionGridSettings& settings, ZrDataBase* db, zr::model::ZrSecBasemap& page)
{
    if (JobMaker())
        return JobMaker()(settings, db, page);
    return BuilderSectionGridJob(settings, db, page);
}

CDlgSectionGriding::CDlgSectionGriding(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_pDataBase(db)
{
    setWindowTitle(Tr("Draw Section Grid", "绘制剖面网格"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\SectionGrid.htm"));
    BuildControls();
}

CDlgSectionGriding::~CDlgSectionGriding() = default;

void CDlgSectionGriding::BuildControls()
{
    auto* grid = new QGridLayout;
    int row = 0;
    auto label = [this](const char* en, const char* zh) { return new QLabel(Tr(en, zh), this); };
    auto edit = [this](int id, const QString& tip) {
        auto* e = new QLineEdit(this);
        SetControlId(e, id);
        e->setToolTip(tip);
        return e;
    };
    auto list = [this](int id, const QString& tip, bool editable = false) {
        QComboBox* b = MakeDropList(this, editable);
        SetControlId(b, id);
        b->setToolTip(tip);
        return b;
    };
    auto button = [this](int id, const char* en, const char* zh, const QString& tip) {
        auto* b = new QPushButton(Tr(en, zh), this);
        SetControlId(b, id);
        b->setToolTip(tip);
        b->setAutoDefault(false);
        return b;
    };
    auto addRow = [&grid, &row](QLabel* l, QWidget* w, QWidget* extra = nullptr) {
        l->setBuddy(w);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1, 1, extra ? 1 : 2);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };

    m_groupName = edit(kGroupName, Tr("Name of the group view that holds the sections", "容纳剖面的组视图名称"));
    addRow(label("Group Name", "组名"), m_groupName);
    m_mapName = edit(kMapName, Tr("Name of the section view and its layer", "剖面视图及其图层的名称"));
    addRow(label("Map Name", "图名"), m_mapName);
    m_lineList = list(kLineList, Tr("The line to draw, or the lines chosen with Line Selection", "要绘制的测线，或用测线选择选定的测线"));
    auto* lineSel = button(kLineSelection, "Line Selection", "测线选择", Tr("Choose several lines", "选择多条测线"));
    addRow(label("Draw Line", "绘制测线"), m_lineList, lineSel);
    m_xList = list(kXList, Tr("Column of the X coordinates", "X 坐标列"));
    addRow(label("X Column", "X 列"), m_xList);
    m_yCombo = list(kYCombo, Tr("Column of the Y coordinates, or a fixed Y", "Y 坐标列，或固定的 Y 值"), true);
    addRow(label("Y Column", "Y 列"), m_yCombo);
    m_xAxisSet = list(kXAxisSet, Tr("Where the horizontal axis starts", "水平轴起点"));
    addRow(label("Horizontal Axis Starting", "水平轴起点"), m_xAxisSet);
    m_depthList = list(kDepthList, Tr("Channel or array of the vertical positions", "纵向位置的列或数组"));
    m_depthUnit = button(kDepthUnit, "Array Unit", "数组元素", Tr("Choose the elements of the array", "选择数组元素"));
    addRow(label("Vertical Axis Column", "纵轴列"), m_depthList, m_depthUnit);

    m_xLog = new QCheckBox(Tr("Log of horizontal Axis", "水平轴取对数"), this);
    SetControlId(m_xLog, kXLog);
    m_xLogBase = edit(kXLogBase, Tr("Base of the logarithm", "对数的底"));
    grid->addWidget(m_xLog, row, 0, 1, 2);
    grid->addWidget(m_xLogBase, row++, 2);
    m_yLog = new QCheckBox(Tr("Log of Vertical Axis", "纵轴取对数"), this);
    SetControlId(m_yLog, kYLog);
    m_yLogBase = edit(kYLogBase, Tr("Base of the logarithm", "对数的底"));
    grid->addWidget(m_yLog, row, 0, 1, 2);
    grid->addWidget(m_yLogBase, row++, 2);
    m_yAxisType = list(kYAxisType, Tr("How the vertical logarithm treats the values", "纵轴对数的取法"));
    addRow(label("Vertical Axis Type", "纵轴类型"), m_yAxisType);
    m_colorList = list(kColorList, Tr("Channel or array of the values to grid", "要网格化的值的列或数组"));
    m_colorUnit = button(kColorUnit, "Array Unit", "数组元素", Tr("Choose the elements of the array", "选择数组元素"));
    addRow(label("Property Column", "属性列"), m_colorList, m_colorUnit);
    m_topoList = list(kTopoList, Tr("Elevation added to the vertical positions", "加到纵向位置上的高程"));
    addRow(label("Topographic Column", "地形列"), m_topoList);

    m_xSpacing = edit(kXSpacing, Tr("Cell size along the line", "沿测线的网格间距"));
    m_xCount = edit(kXCount, Tr("Number of nodes along the line", "沿测线的节点数"));
    auto* xCompute = button(kXCompute, "Compute", "计算", Tr("Propose from the line's data", "根据测线数据计算"));
    addRow(label("Spacing in Horizontal", "水平间距"), m_xSpacing, xCompute);
    addRow(label("Number of Horizontal Grids", "水平网格数"), m_xCount);
    m_ySpacing = edit(kYSpacing, Tr("Cell size along the vertical", "纵向网格间距"));
    m_yCount = edit(kYCount, Tr("Number of nodes along the vertical", "纵向节点数"));
    auto* yCompute = button(kYCompute, "Compute", "计算", Tr("Propose from the line's data", "根据测线数据计算"));
    addRow(label("Spacing in Vertical", "纵向间距"), m_ySpacing, yCompute);
    addRow(label("Number of Vertical Grids", "纵向网格数"), m_yCount);

    m_gridFile = edit(kGridFile, Tr("Grid file written into the project folder", "写入工程目录的网格文件"));
    auto* gridBrowse = button(kGridBrowse, "Browse", "浏览", Tr("Choose the grid file", "选择网格文件"));
    addRow(label("Grid File Name", "网格文件名"), m_gridFile, gridBrowse);
    m_transform = list(kTransform, Tr("How values map to colours", "数值到颜色的变换"));
    addRow(label("Transform Method", "变换方法"), m_transform);
    m_template = edit(kTemplate, Tr("Colour template (.tbl)", "颜色模板（.tbl）"));
    auto* tblBrowse = button(kTemplateBrowse, "Browse", "浏览", Tr("Choose the colour template", "选择颜色模板"));
    addRow(label("Color Template", "颜色模板"), m_template, tblBrowse);
    m_method = list(kMethod, Tr("Gridding method", "网格化方法"));
    auto* advanced = button(kAdvanced, "Advanced Options", "高级选项", Tr("Options of the gridding method", "网格化方法的选项"));
    addRow(label("Interpolation Method", "插值方法"), m_method, advanced);
    m_legend = list(kLegend, Tr("Where the colour legend goes", "色标位置"));
    addRow(label("Legend Location", "图例位置"), m_legend);
    m_minVal = edit(kMinVal, Tr("Lowest value drawn (empty: no limit)", "绘制的最小值（空：不限）"));
    m_maxVal = edit(kMaxVal, Tr("Highest value drawn (empty: no limit)", "绘制的最大值（空：不限）"));
    auto* range = new QHBoxLayout;
    range->addWidget(m_minVal);
    range->addWidget(m_maxVal);
    auto* rangeLabel = label("Draw Range", "绘制范围");
    rangeLabel->setBuddy(m_minVal);
    grid->addWidget(rangeLabel, row, 0);
    grid->addLayout(range, row++, 1, 1, 2);
    m_showPoint = new QCheckBox(Tr("Show point locations", "显示测点位置"), this);
    SetControlId(m_showPoint, kShowPoint);
    grid->addWidget(m_showPoint, row, 0, 1, 2);
    m_plotPoints = button(kPlotPoints, "Plot Points", "测点设置",
                          Tr("Set how the point locations are drawn", "设置测点位置的绘制方式"));
    grid->addWidget(m_plotPoints, row++, 2);

    m_newMapButton = button(kNewMap, "New Map", "新建图", Tr("Draw into a new section map", "绘制到新的剖面图"));
    m_currentMapButton = button(kCurrentMap, "Current Map", "当前图", Tr("Draw into the current section map", "绘制到当前剖面图"));
    m_currentMapButton->setDefault(true);
    auto* cancel = new QPushButton(Tr("Cancel", "取消"), this);
    cancel->setToolTip(Tr("Close without changes", "不做修改并关闭"));
    cancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_newMapButton);
    buttons->addWidget(m_currentMapButton);
    buttons->addWidget(cancel);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addLayout(buttons);

    connect(m_lineList, &QComboBox::activated, this, [this] { OnSelchangeLine(); });
    connect(lineSel, &QPushButton::clicked, this, [this] { OnLineSelection(); });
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
    connect(m_currentMapButton, &QPushButton::clicked, this, [this] { OnCurrentMap(); });
    connect(m_newMapButton, &QPushButton::clicked, this, [this] { OnNewMap(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    for (QLineEdit* e : {m_xSpacing, m_xCount, m_ySpacing, m_yCount})
        e->installEventFilter(this);
}

bool CDlgSectionGriding::eventFilter(QObject* watched, QEvent* event)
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
    return CZoralDialogEx::eventFilter(watched, event);
}

void CDlgSectionGriding::OnInitDialog()
{
    if (m_bAddToView == 1) {
        m_newMapButton->hide();
        m_currentMapButton->setText(Tr("OK", "确定"));
    }
    m_groupName->setText(QStringLiteral("Section Grid"));
    m_mapName->setText(QStringLiteral("Section Grid_Lines"));
    if (m_bAddToView == 1) {
        std::optional<SectionBuildTarget> target = m_targets.current ? m_targets.current(false) : std::nullopt;
        const zr::model::ParentName* view = target && target->page ? target->page->GetViewById(m_nViewId) : nullptr;
        if (!view)
            return;
        m_groupName->setText(view->strName);
        m_groupName->setEnabled(false);
    }
    m_arrLine.clear();
    ZrLine* current = m_pDataBase ? m_pDataBase->GetCurLine() : nullptr;
    if (!current)
        return;

    // Lines in their sorted order; the item data is the line index.
    m_lineList->addItem(Tr("Selection from Lines List", "从测线列表选择"), -1);
    FillSortedLines(*m_pDataBase, m_lineList, true);
    const ArrayEntries arrays = FillChannelLists(*current, {m_xList, m_yCombo, m_topoList, m_depthList, m_colorList});
    m_xList->setCurrentIndex(-1);
    m_yCombo->setCurrentIndex(-1);
    m_depthList->setCurrentIndex(-1);
    m_colorList->setCurrentIndex(-1);
    if (m_pDataBase->GetXIndex() != -1)
        ChooseEntry(m_xList, m_pDataBase->GetXIndex());
    if (m_pDataBase->GetYIndex() != -1)
        ChooseEntry(m_yCombo, m_pDataBase->GetYIndex());
    ChooseEntry(m_depthList, arrays.depth);
    ChooseEntry(m_colorList, arrays.color);

    m_method->addItems({Tr("Inverse-Distance", "反距离加权"), Tr("Kriging", "克里金")});
    m_method->setCurrentIndex(1);
    m_transform->addItems({Tr("Linear", "线性"), Tr("Histogram Equalization", "直方图均衡")});
    m_transform->setCurrentIndex(0);
    m_legend->addItems({Tr("None", "无"), Tr("Vertical", "垂直")});
    m_legend->setCurrentIndex(1);
    m_xLogBase->setText(QStringLiteral("10"));
    m_yLogBase->setText(QStringLiteral("10"));
    m_xAxisSet->addItems({Tr("Starting calculation point is 0", "起算点为 0"),
                          Tr("Starting calculation point is X", "起算点为 X"),
                          Tr("Starting calculation point is X(logarithm of horizontal axis)", "起算点为 X（水平轴取对数）")});
    m_xAxisSet->setCurrentIndex(0);
    m_yAxisType->addItems({Tr("Regular Array", "普通数组"), Tr("Depth Array", "深度数组")});
    m_yAxisType->setCurrentIndex(0);

    m_strGridDir = ProcessTools::m_strProjectDir;
    const QString table = CMainFrame::GetDefaultColorTable();
    SplitTemplatePath(table, m_strTblDir, m_strTblName);

    LoadSettings();
    OnSelchangeDepthArray();
    OnSelchangeColorArray();
    OnXLog();
    const bool yLog = m_yLog->isChecked();
    m_yLogBase->setEnabled(yLog);
    m_yAxisType->setEnabled(yLog);
    m_GridingParam.dRadiusX = 0.0;
    m_GridingParam.dRadiusY = 0.0;
    OnComputeYSpacing();
    OnSelchangeLine();
}

void CDlgSectionGriding::LoadSettings()
{
    CXMLSetting* store = m_pDataBase ? m_pDataBase->GetXmlDBSetting() : nullptr;
    if (store) {
        const CXMLElement element = store->GetElement(store->GetRootElement(kRootElement), kDialogElement);
        auto read = [&](const char* key) { return store->ReadElement(element, QString::fromLatin1(kPrefix) + key); };
        auto text = [&](const char* key, QLineEdit* e) {
            const QString v = read(key);
            if (!v.isEmpty())
                e->setText(v);
        };
        auto position = [&](const char* key, QComboBox* b) {
            const QString v = read(key);
            if (!v.isEmpty())
                ChooseEntry(b, zr::Atoi(v));
        };
        auto check = [&](const char* key, QCheckBox* b) {
            const QString v = read(key);
            if (!v.isEmpty())
                b->setChecked(zr::Atoi(v) != 0);
        };
        if (m_groupName->isEnabled())
            text("GroupName", m_groupName);
        text("MapName", m_mapName);
        position("Line", m_lineList);
        position("XChannel", m_xList);
        if (const QString y = read("YChannel"); !y.isEmpty())
            m_yCombo->setEditText(y);
        position("Depth", m_depthList);
        position("Color", m_colorList);
        position("Offset", m_topoList);
        text("XCellSize", m_xSpacing);
        text("YCellSize", m_ySpacing);
        if (const QString v = read("PathName"); !v.isEmpty())
            m_strGridFile = v;
        position("Methods", m_method);
        position("Rendering", m_transform);
        if (const QString v = read("TblName"); !v.isEmpty())
            m_strTblName = v;
        text("MinVal", m_minVal);
        text("MaxVal", m_maxVal);
        position("Legend", m_legend);
        check("XLog", m_xLog);
        text("XLogBase", m_xLogBase);
        check("YLog", m_yLog);
        text("YLogBase", m_yLogBase);
        position("XAxisSet", m_xAxisSet);
        position("YAxisType", m_yAxisType);
        if (const QString v = read("XRad"); !v.isEmpty())
            m_dXRad = zr::Atof(v);
        if (const QString v = read("YRad"); !v.isEmpty())
            m_dYRad = zr::Atof(v);
        if (const QString v = read("HeadSize"); !v.isEmpty())
            m_nHeadSize = zr::Atoi(v);
        if (const QString v = read("powValue"); !v.isEmpty())
            m_dPowValue = zr::Atof(v);
        check("ShowPoint", m_showPoint);
        zr::section::ReadPointSettings(*store, element, QString::fromLatin1(kPrefix), m_PointParam);
    }
    OnShowPoint();
    m_gridFile->setText(m_strGridFile);
    m_template->setText(m_strTblName);
}

void CDlgSectionGriding::SaveSettings()
{
    CXMLSetting* store = m_pDataBase ? m_pDataBase->GetXmlDBSetting() : nullptr;
    if (!store)
        return;
    const CXMLElement element = store->GetElement(store->GetRootElement(kRootElement), kDialogElement);
    auto write = [&](const char* key, const QString& value) {
        store->WriteElement(element, QString::fromLatin1(kPrefix) + key, value);
    };
    auto number = [](int v) { return QString::number(v); };
    write("GroupName", m_groupName->text());
    write("MapName", m_mapName->text());
    write("Line", number(m_lineList->currentIndex()));
    write("XChannel", number(m_xList->currentIndex()));
    write("YChannel", m_yCombo->currentText());
    write("Depth", number(m_depthList->currentIndex()));
    write("Color", number(m_colorList->currentIndex()));
    write("Offset", number(m_topoList->currentIndex()));
    write("XCellSize", m_xSpacing->text());
    write("YCellSize", m_ySpacing->text());
    write("PathName", m_strGridFile);
    write("Methods", number(m_method->currentIndex()));
    write("Rendering", number(m_transform->currentIndex()));
    write("TblName", m_strTblName);
    write("MinVal", m_minVal->text());
    write("MaxVal", m_maxVal->text());
    write("Legend", number(m_legend->currentIndex()));
    write("XLog", number(m_xLog->isChecked() ? 1 : 0));
    write("XLogBase", m_xLogBase->text());
    write("YLog", number(m_yLog->isChecked() ? 1 : 0));
    write("YLogBase", m_yLogBase->text());
    write("XAxisSet", number(m_xAxisSet->currentIndex()));
    write("YAxisType", number(m_yAxisType->currentIndex()));
    write("XRad", QString::asprintf("%f", m_dXRad));
    write("YRad", QString::asprintf("%f", m_dYRad));
    write("HeadSize", number(m_nHeadSize));
    write("powValue", QString::asprintf("%f", m_dPowValue));
    write("ShowPoint", number(m_showPoint->isChecked() ? 1 : 0));
    zr::section::WritePointSettings(*store, element, QString::fromLatin1(kPrefix), m_PointParam);
    store->Save();
}

bool CDlgSectionGriding::CheckInputs()
{
    ClearCheckSet();
    AddCheckEditBox(kGroupName, kTextNotEmpty, true);
    AddCheckEditBox(kMapName, kTextNotEmpty, true);
    for (int id : {kLineList, kXList, kDepthList, kColorList, kTopoList})
        AddCheckComboBox(id, kTextNotEmpty, true);
    AddCheckEditBox(kXSpacing, kPositiveReal, true);
    AddCheckEditBox(kYSpacing, kPositiveReal, true);
    AddCheckEditBox(kGridFile, kTextNotEmpty, true);
    AddCheckComboBox(kMethod, kTextNotEmpty, true);
    AddCheckComboBox(kTransform, kTextNotEmpty, true);
    AddCheckEditBox(kTemplate, kTextNotEmpty, true);
    if (m_xLog->isChecked())
        AddCheckEditBox(kXLogBase, kPositiveReal, true);
    if (m_yLog->isChecked()) {
        AddCheckEditBox(kYLogBase, kPositiveReal, true);
        AddCheckComboBox(kYAxisType, kInteger, true);
    }
    AddCheckComboBox(kXAxisSet, kTextNotEmpty, true);
    return CheckControlSet() != 0;
}

void CDlgSectionGriding::OnSelchangeLine()
{
    const int entry = m_lineList->currentIndex();
    if (entry < 0)
        return;
    if (entry > 0) {
        m_gridFile->setEnabled(true);
        m_mapName->setEnabled(true);
        const QString name = m_lineList->itemText(entry);
        m_gridFile->setText(QStringLiteral("Section Grid_%1.grd").arg(FileNamePart(name)));
        m_mapName->setText(QStringLiteral("Section Grid_%1").arg(name));
    } else {
        m_gridFile->setEnabled(false);
        m_mapName->setEnabled(false);
        m_gridFile->setText(QStringLiteral("Section Grid_Line Name.grd"));
        m_mapName->setText(QStringLiteral("Section Grid_Line Name"));
    }
}

void CDlgSectionGriding::OnLineSelection()
{
    CDlgLineSelection picker(m_pDataBase, this);
    picker.Lines() = m_arrLine;
    if (zr::ZrModalDialog::Run(picker) != QDialog::Accepted)
        return;
    m_arrLine = picker.Lines();
    m_lineList->setCurrentIndex(0);
    OnSelchangeLine();
}

int CDlgSectionGriding::WorkingLine() const
{
    const int entry = m_lineList->currentIndex();
    if (entry < 0)
        return -1;
    if (entry > 0)
        return m_lineList->itemData(entry).toInt();
    return m_arrLine.empty() ? 0 : m_arrLine.front();
}

void CDlgSectionGriding::YSource(int& yIndex, double& yValue) const
{
    YColumnSource(m_pDataBase, m_yCombo->currentText(), 0.0, yIndex, yValue);
}

void CDlgSectionGriding::OnComputeXSpacing()
{
    const int lineIndex = WorkingLine();
    ZrLine* line = m_pDataBase && lineIndex >= 0 ? m_pDataBase->GetLine(lineIndex) : nullptr;
    if (!line || m_xList->currentIndex() < 0)
        return;
    const ZrChannel* xChannel = line->GetChannel(m_xList->currentIndex());
    if (!xChannel)
        return;
    int yIndex = -1;
    double yValue = 0.0;
    YSource(yIndex, yValue);
    const std::vector<double> xs = ReadChannel(xChannel);
    std::vector<double> ys;
    if (yIndex >= 0) {
        ys = ReadChannel(line->GetChannel(yIndex));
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
    const double base = log ? zr::Atof(m_xLogBase->text()) : 10.0;
    const AxisSpacing result = ComputeHorizontalSpacing(
        HorizontalPositions(distances, start, centre.x, m_xAxisSet->currentIndex()), log, base, m_xCount->text());
    m_dXRange = result.range;
    m_xSpacing->setText(result.spacingText);
    m_xCount->setText(result.countText);
    ApplyDefaultRadii(m_GridingParam, m_dXRange, m_dYRange, true);
}

void CDlgSectionGriding::OnComputeYSpacing()
{
    const int lineIndex = WorkingLine();
    ZrLine* line = m_pDataBase && lineIndex >= 0 ? m_pDataBase->GetLine(lineIndex) : nullptr;
    if (!line || m_depthList->currentIndex() < 0)
        return;
    VerticalSpacingInput input;
    const int rows = line->GetPointCount();
    for (int index : m_vecDepthIndex) {
        if (const ZrChannel* channel = line->GetChannel(index))
            input.depthChannels.push_back(ReadChannel(channel, rows));
    }
    const int topo = m_topoList->currentIndex() - 1;
    if (topo >= 0) {
        input.topography = ReadChannel(line->GetChannel(topo), rows);
        if (input.topography.empty())
            input.depthChannels.clear(); // no row has an elevation
    }
    input.log = m_yLog->isChecked();
    input.base = input.log ? zr::Atof(m_yLogBase->text()) : 10.0;
    input.axisType = input.log ? m_yAxisType->currentIndex() : 0;
    const std::optional<AxisSpacing> result = ComputeVerticalSpacing(input, m_yCount->text());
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

void CDlgSectionGriding::OnKillfocusXSpacing()
{
    if (const auto text = CountTextForSpacing(m_dXRange, m_xSpacing->text()))
        m_xCount->setText(*text);
}

void CDlgSectionGriding::OnKillfocusXCount()
{
    if (const auto text = SpacingTextForCount(m_dXRange, m_xCount->text()))
        m_xSpacing->setText(*text);
}

void CDlgSectionGriding::OnKillfocusYSpacing()
{
    if (const auto text = CountTextForSpacing(m_dYRange, m_ySpacing->text()))
        m_yCount->setText(*text);
}

void CDlgSectionGriding::OnKillfocusYCount()
{
    if (const auto text = SpacingTextForCount(m_dYRange, m_yCount->text()))
        m_ySpacing->setText(*text);
}

void CDlgSectionGriding::OnBrowseGridFile()
{
    const QString path = ZrFilePicker::GetSaveFileName(Tr("Grid File Name", "网格文件名"), m_strGridDir,
                                                       QStringLiteral("Section Grid File (*.grd)"), this);
    if (path.isEmpty())
        return;
    QString chosen = path;
    if (QFileInfo(chosen).suffix().isEmpty())
        chosen += QStringLiteral(".grd");
    const QFileInfo info(chosen);
    m_strGridDir = info.absolutePath() + QLatin1Char('/');
    m_strGridFile = info.fileName();
    m_gridFile->setText(m_strGridFile);
}

void CDlgSectionGriding::OnBrowseTemplate()
{
    m_strTblName = m_template->text();
    if (BrowseColorTemplate(m_strTblDir, m_strTblName, this))
        m_template->setText(m_strTblName);
}

void CDlgSectionGriding::OnSelchangeDepthArray() { ArrayEntryChannels(m_pDataBase, m_depthList, m_depthUnit, m_vecDepthIndex); }

void CDlgSectionGriding::OnSelchangeColorArray() { ArrayEntryChannels(m_pDataBase, m_colorList, m_colorUnit, m_vecColorIndex); }

void CDlgSectionGriding::OnDepthArrayUnit() { ChooseArrayElements(m_pDataBase, m_depthList, m_vecDepthIndex, this); }

void CDlgSectionGriding::OnColorArrayUnit() { ChooseArrayElements(m_pDataBase, m_colorList, m_vecColorIndex, this); }

void CDlgSectionGriding::OnAdvancedOptions()
{
    m_GridingParam.nMethod = std::max(0, m_method->currentIndex());
    ArGridingAdvance(&m_GridingParam);
}

void CDlgSectionGriding::OnShowPoint()
{
    m_plotPoints->setEnabled(m_showPoint->isChecked());
}

void CDlgSectionGriding::OnPlotPoints()
{
    CDlgSectionPointPosition points;
    points.m_PointParam = m_PointParam;
    if (m_pDataBase)
        points.SetOpenDatabases({m_pDataBase});
    points.OnInitDialog();
    if (zr::ZrModalDialog::Run(points) != QDialog::Accepted)
        return;
    m_PointParam = points.m_PointParam;
}

void CDlgSectionGriding::OnXLog()
{
    const bool on = m_xLog->isChecked();
    m_xLogBase->setEnabled(on);
    if (on && m_xAxisSet->currentIndex() != 2)
        ChooseEntry(m_xAxisSet, 2);
    else if (!on && m_xAxisSet->currentIndex() == 2)
        ChooseEntry(m_xAxisSet, 0);
    m_GridingParam.dRadiusX = 0.0;
    m_GridingParam.dRadiusY = 0.0;
    OnComputeXSpacing();
}

void CDlgSectionGriding::OnYLog()
{
    const bool on = m_yLog->isChecked();
    m_yLogBase->setEnabled(on);
    m_yAxisType->setEnabled(on);
    m_GridingParam.dRadiusX = 0.0;
    m_GridingParam.dRadiusY = 0.0;
    OnComputeYSpacing();
}

bool CDlgSectionGriding::PrepareBuild(SectionGridSettings& base, QString& groupName)
{
    if (!CheckInputs())
        return false;
    groupName = m_groupName->text();
    base.mapName = m_mapName->text();
    const int entry = m_lineList->currentIndex();
    if (entry > 0) {
        m_arrLine = {m_lineList->itemData(entry).toInt()};
    } else if (m_arrLine.empty()) {
        ZrMessageBox::Show(Tr("Select at least one line", "请至少选择一条测线"), QStringLiteral("Tip!"),
                           QMessageBox::Ok, QMessageBox::Information, this);
        return false;
    }
    base.xIndex = m_xList->currentIndex();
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
    base.minValue = m_minVal->text().isEmpty() ? -kDrawLimit : zr::Atof(m_minVal->text());
    base.maxValue = m_maxVal->text().isEmpty() ? kDrawLimit : zr::Atof(m_maxVal->text());
    base.method = m_method->currentIndex();
    if (entry > 0) {
        m_strGridFile = m_gridFile->text();
        if (HasForbiddenFileCharacter(m_strGridFile)) {
            ZrMessageBox::Show(Tr("File name cannot contains any of the following characters:\\ / : * ? < > |",
                                  "文件名不能包含下列字符：\\ / : * ? < > |"),
                               QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Information, this);
            return false;
        }
        if (!m_strGridFile.endsWith(QStringLiteral(".grd"), Qt::CaseInsensitive))
            m_strGridFile += QStringLiteral(".grd");
        base.gridPath = m_strGridDir + m_strGridFile;
    }
    base.colorMode = m_transform->currentIndex();
    base.legend = m_legend->currentIndex();
    base.showPoint = m_showPoint->isChecked() ? 1 : 0;
    base.pointParam = m_PointParam;
    m_strTblName = TemplateFileName(m_template->text());
    base.templatePath = m_strTblDir + m_strTblName;
    if (!QFileInfo(base.templatePath).isFile()) {
        ZrMessageBox::Show(Tr("Color template file does not exist!\n%1", "颜色模板文件不存在！\n%1").arg(base.templatePath),
                           QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Information, this);
        return false;
    }
    base.dbPath = m_pDataBase ? m_pDataBase->GetDbPath() : QString();
    base.depthChannels = m_vecDepthIndex;
    base.colorChannels = m_vecColorIndex;
    base.xRad = m_dXRad;
    base.yRad = m_dYRad;
    base.gridParam = m_GridingParam;
    return true;
}

void CDlgSectionGriding::Build(SectionTarget target)
{
    SectionGridSettings base;
    QString groupName;
    if (!PrepareBuild(base, groupName))
        return;
    std::optional<SectionBuildTarget> map;
    if (target == SectionTarget::NewMap)
        map = m_targets.newMap ? m_targets.newMap() : std::nullopt;
    else
        map = m_targets.current ? m_targets.current(true) : std::nullopt;
    if (!map || !map->page)
        return;
    if (m_bAddToView == 1)
        target = SectionTarget::AddToView;

    const bool single = m_lineList->currentIndex() > 0;
    std::vector<SectionLayerJob> jobs;
    QSet<QString> runPaths;
    for (int lineIndex : m_arrLine) {
        SectionGridSettings settings = base;
        settings.line = lineIndex;
        settings.lineName = m_pDataBase ? m_pDataBase->GetLineFullName(lineIndex) : QString();
        if (!single) {
            settings.mapName = QStringLiteral("Section Grid_%1").arg(settings.lineName);
            settings.gridPath = m_strGridDir + QStringLiteral("Section Grid_%1.grd").arg(FileNamePart(settings.lineName));
        }
        // A grid file another layer shows is never overwritten.
        settings.gridPath = FreeGridPath(*map->page, settings.gridPath, runPaths);
        runPaths.insert(CleanPath(settings.gridPath));
        settings.frame = *map->page->GetPageRect();
        SectionLayerJob job = MakeSectionGridJob(settings, m_pDataBase, *map->page);
        job.lineName = settings.lineName;
        job.groupName = groupName;
        job.mapName = settings.mapName;
        jobs.push_back(std::move(job));
    }

    // Out of the way while the layers are built.
    const bool wasVisible = isVisible();
    hide();
    SectionLayerBuild build(map->doc, *map->page, m_pDataBase, parentWidget());
    build.SetTarget(target, m_nViewId);
    if (map->finish)
        build.SetFinish(map->finish);
    if (m_runner)
        build.SetRunner(m_runner);
    build.SetBusyKey(m_busyKey);
    m_outcome = build.Run(jobs);
    if (m_outcome.placed > 0) {
        SaveSettings();
        accept();
        return;
    }
    if (wasVisible)
        show();
}

void CDlgSectionGriding::OnCurrentMap() { Build(SectionTarget::CurrentMap); }

void CDlgSectionGriding::OnNewMap() { Build(SectionTarget::NewMap); }

} // namespace zr::section
