#include "map/dialogs/gridlegend/CDlgColorLegend.h"

#include "app/resources/ZrIcons.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/MapLayerBuild.h"
#include "map/dialogs/PagePointPick.h"
#include "map/items/CLegend.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/view/CDlgMapView.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <utility>

using zr::mapdlg::Tr;

namespace {

const QString kColorLegendSection = QStringLiteral("Map_ColorLegend");

const QString kKeyGrid = QStringLiteral("Grid");
const QString kKeyTitle = QStringLiteral("Title");
const QString kKeyFontSize = QStringLiteral("FontSize");
const QString kKeyDecimals = QStringLiteral("Decimals");
const QString kKeyHeight = QStringLiteral("Height");
const QString kKeyWidth = QStringLiteral("Width");
const QString kKeyX = QStringLiteral("XLocation");
const QString kKeyY = QStringLiteral("YLocation");
const QString kKeyStyle = QStringLiteral("Style");
const QString kKeyDrawBorder = QStringLiteral("DrawBorder");
const QString kKeyRound = QStringLiteral("Round");
const QString kKeyAnnoteSize = QStringLiteral("AnnoteSize");
const QString kKeyBothSides = QStringLiteral("BothSides");

// Defaults of the lists: "Vertical", "Draw Border Only", "Round to Units
// Digit", "Label Start and End".
constexpr int kDefaultStyle = 0;
constexpr int kDefaultIntervalLine = 1;
constexpr int kDefaultRounding = 1;
constexpr int kDefaultLabelEnds = 0;

QString GridLegendIndexText(const QComboBox* list) { return QString::asprintf("%d", list->currentIndex()); }

} // namespace

CDlgColorLegend::CDlgColorLegend(QWidget* parent) : CZoralDialogEx(parent), PageDialogTarget(kColorLegendSection)
{
    setWindowTitle(Tr("Load Grid Legend", "加载网格图例"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\LoadGridLegend.htm"));

    m_grid = new QComboBox(this);
    m_grid->setMinimumWidth(240);
    m_grid->setToolTip(Tr("The grid layer whose colours the legend explains", "图例所说明颜色的网格图层"));
    m_title = new QLineEdit(this);
    m_fontSize = new QLineEdit(this);
    m_decimals = new QLineEdit(this);
    m_barHeight = new QLineEdit(this);
    m_barWidth = new QLineEdit(this);
    m_x = new QLineEdit(this);
    m_y = new QLineEdit(this);
    m_style = new QComboBox(this);
    m_intervalLine = new QComboBox(this);
    m_rounding = new QComboBox(this);
    m_labelCount = new QLineEdit(this);
    m_labelEnds = new QComboBox(this);
    m_marquee = new QPushButton(Tr("Marquee Locate", "框选定位"), this);
    m_marquee->setToolTip(Tr("Drag the legend bar's rectangle on the map", "在地图上拖出图例色标的矩形范围"));
    m_marquee->setIcon(zr::OwnIcon(QStringLiteral("cursor-crosshair")));
    m_x->setToolTip(Tr("Left edge of the bar, page centimetres", "色标左边界，图面厘米"));
    m_y->setToolTip(Tr("Top edge of the bar, page centimetres", "色标上边界，图面厘米"));

    auto* form = new QFormLayout;
    form->addRow(Tr("Reference Grid", "参考网格"), m_grid);
    form->addRow(Tr("Title", "标题"), m_title);
    form->addRow(Tr("Font Size", "字体大小"), m_fontSize);
    form->addRow(Tr("Decimal Places", "小数位数"), m_decimals);
    form->addRow(Tr("Color Bar Height", "色标高度"), m_barHeight);
    form->addRow(Tr("Bar Width", "色标宽度"), m_barWidth);
    form->addRow(Tr("X  Point", "X 坐标"), m_x);
    form->addRow(Tr("Y Point", "Y 坐标"), m_y);
    form->addRow(Tr("Style", "样式"), m_style);
    form->addRow(Tr("Interval Line Style", "间隔线样式"), m_intervalLine);
    form->addRow(Tr("Data Rounding", "数据取整"), m_rounding);
    form->addRow(Tr("Number of Labels", "标注个数"), m_labelCount);
    form->addRow(Tr("Label MAX_MIN", "标注最大最小值"), m_labelEnds);
    auto* locate = new QHBoxLayout;
    locate->addStretch(1);
    locate->addWidget(m_marquee);
    form->addRow(locate);
    auto* buttons = zrtool::MakeToolButtons(this, Tr("Draw the grid's colour legend", "绘制网格的色标图例"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    connect(m_marquee, &QPushButton::clicked, this, [this] { OnMarqueeLocate(); });
}

CDlgColorLegend::~CDlgColorLegend() = default;

QString CDlgColorLegend::MapSettingsFile(const zr::model::ZrBasemap* page)
{
    // Without a map file there is no folder to keep the settings in (and
    // the name would be taken relative to whatever the current folder is).
    if (!page || page->GetFilePath().trimmed().isEmpty())
        return {};
    return page->GetIniFilePath();
}

void CDlgColorLegend::Initialize()
{
    const QSignalBlocker block(m_grid);
    m_grid->clear();
    for (QComboBox* list : {m_style, m_intervalLine, m_rounding, m_labelEnds})
        list->clear();
    for (QLineEdit* edit : {m_title, m_fontSize, m_decimals, m_barHeight, m_barWidth, m_x, m_y, m_labelCount})
        edit->clear();
    if (m_page) {
        for (int i = 0; i < m_page->GetGroupCount(); ++i) {
            const zr::model::CBaseGroup* group = m_page->GetGroupAt(i);
            if (group && (group->type == zr::model::kGroupTypeGrid || group->type == zr::model::kGroupTypeSectionGrid))
                m_grid->addItem(group->name, m_page->GroupKey(group));
        }
    }
    m_grid->setCurrentIndex(m_grid->count() > 0 ? 0 : -1);
    m_style->addItems({Tr("Vertical", "垂直"), Tr("Horizontal", "水平")});
    m_intervalLine->addItems({Tr("Draw All", "全部绘制"), Tr("Draw Border Only", "只绘制边框"),
                              Tr("Draw None", "都不绘制"), Tr("Draw Spacing Lines Only", "只绘制间隔线")});
    m_rounding->addItems({Tr("No Rounding", "不取整"), Tr("Round to Units Digit", "取整到个位"),
                          Tr("Round to Tens Digit", "取整到十位"), Tr("Round to Hundreds Digit", "取整到百位"),
                          Tr("Round to Thousands Digit", "取整到千位"),
                          Tr("Round to Ten Thousands Digit", "取整到万位")});
    m_labelEnds->addItems({Tr("Label Start and End", "标注起点和终点"), Tr("Only Label Start", "只标注起点"),
                           Tr("Only Label End", "只标注终点"), Tr("Not Label Start and End", "不标注起点和终点")});
    m_style->setCurrentIndex(kDefaultStyle);
    m_intervalLine->setCurrentIndex(kDefaultIntervalLine);
    m_rounding->setCurrentIndex(kDefaultRounding);
    m_labelEnds->setCurrentIndex(kDefaultLabelEnds);
    m_labelCount->setText(QStringLiteral("10"));
    m_fontSize->setText(QStringLiteral("2"));
    m_decimals->setText(QStringLiteral("0"));

    m_settings.ApplyIndex(m_grid, kKeyGrid);
    m_settings.ApplyText(m_title, kKeyTitle);
    m_settings.ApplyText(m_fontSize, kKeyFontSize);
    m_settings.ApplyText(m_decimals, kKeyDecimals);
    m_settings.ApplyText(m_barHeight, kKeyHeight);
    m_settings.ApplyText(m_barWidth, kKeyWidth);
    m_settings.ApplyText(m_x, kKeyX);
    m_settings.ApplyText(m_y, kKeyY);
    m_settings.ApplyIndex(m_style, kKeyStyle);
    m_settings.ApplyIndex(m_intervalLine, kKeyDrawBorder);
    m_settings.ApplyIndex(m_rounding, kKeyRound);
    m_settings.ApplyText(m_labelCount, kKeyAnnoteSize);
    m_settings.ApplyIndex(m_labelEnds, kKeyBothSides);
}

bool CDlgColorLegend::OnMarqueeLocate()
{
    return zr::mapdlg::StartRectanglePick(
        *this, m_view, m_frame,
        [this](const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view) {
            OnRectanglePicked(points, view);
        },
        Tr("Please use the left mouse to marquee the legend bar range.", "请用鼠标左键框选图例色标的范围。"));
}

void CDlgColorLegend::OnRectanglePicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view)
{
    zr::model::D2DBox rect;
    if (!zr::mapdlg::TwoCornersOnPage(points, view, rect))
        return;
    m_x->setText(QString::asprintf("%0.6f", rect.xmin));
    m_y->setText(QString::asprintf("%0.6f", rect.ymin));
    m_barWidth->setText(QString::asprintf("%0.6f", (rect.xmax - rect.xmin) * 10.0));
    m_barHeight->setText(QString::asprintf("%0.6f", (rect.ymax - rect.ymin) * 10.0));
}

zr::model::ZrGrid* CDlgColorLegend::ChosenGrid() const
{
    if (!m_page || m_grid->currentIndex() < 0)
        return nullptr;
    return dynamic_cast<zr::model::ZrGrid*>(m_page->FindGroup(m_grid->currentData().toString()));
}

bool CDlgColorLegend::OnOK()
{
    ClearCheckSet();
    AddCheckComboBox(m_grid, kTextNotEmpty, true);
    AddCheckComboBox(m_style, kTextNotEmpty, true);
    AddCheckComboBox(m_intervalLine, kTextNotEmpty, true);
    AddCheckComboBox(m_rounding, kTextNotEmpty, true);
    AddCheckComboBox(m_labelEnds, kTextNotEmpty, true);
    AddCheckEditBox(m_fontSize, kPositiveReal, true);
    AddCheckEditBox(m_barHeight, kPositiveReal, true);
    AddCheckEditBox(m_barWidth, kPositiveReal, true);
    AddCheckEditBox(m_decimals, kInteger, true);
    AddCheckEditBox(m_x, kReal, true);
    AddCheckEditBox(m_y, kReal, true);
    AddCheckEditBox(m_labelCount, kPositiveInteger, true);
    if (!CheckControlSet())
        return false;

    double fontSize = 0, height = 0, width = 0, x = 0, y = 0;
    int decimals = 0, labels = 0;
    bool numbers = zr::ParseInt(m_decimals->text(), decimals) && zr::ParseInt(m_labelCount->text(), labels);
    for (const auto& [edit, value] : {std::pair{m_fontSize, &fontSize}, std::pair{m_barHeight, &height},
                                      std::pair{m_barWidth, &width}, std::pair{m_x, &x}, std::pair{m_y, &y}})
        numbers = zr::ParseDouble(edit->text(), *value) && std::isfinite(*value) && numbers;
    if (!numbers) {
        zr::ZrMessageBox::Warning(Tr("The sizes and coordinates must be finite numbers!",
                                     "尺寸和坐标必须是有限的数值！"),
                                  QStringLiteral("Tip!"), this);
        return false;
    }
    if (!m_page)
        return false;
    // The layer may have left the page while the dialog was open.
    const zr::model::ZrGrid* grid = ChosenGrid();
    if (!grid)
        return false;
    const QString gridName = grid->name;
    const CmImage* image = grid->GetImage();
    const int style = m_style->currentIndex();
    const int intervalLine = m_intervalLine->currentIndex();
    const int rounding = m_rounding->currentIndex();
    const int ends = m_labelEnds->currentIndex();
    const QString title = m_title->text();

    zr::mapdlg::LayerBuildRequest request;
    request.name = QStringLiteral("Legend_") + gridName;
    request.typeCode = zr::model::kGroupTypeLegend;
    request.kindEnglish = QStringLiteral("grid legend");
    request.kindChinese = QStringLiteral("网格图例");
    // The earlier legend goes into the undo history when it is rebuilt.
    request.reuseRecord = zr::mapdlg::ReuseRecord::Modify;
    const std::function<bool(zr::items::CLegend&)> build = [&](zr::items::CLegend& legend) {
        legend.GridName = gridName;
        legend.Title = title;
        legend.TextSize = fontSize;
        legend.Decimals = decimals;
        legend.Height = height / 10.0;
        legend.Width = width / 10.0;
        legend.X = x;
        legend.Y = y;
        legend.Orientation = style;
        legend.FrameStyle = intervalLine;
        legend.Rounding = rounding;
        legend.MaxLabelCount = labels;
        legend.Ends = ends;
        legend.Colors.clear();
        legend.Values.clear();
        if (image)
            legend.FillFromGridImage(*image);
        return legend.BuildLegend();
    };
    zr::mapdlg::MapLayerBuild builder(m_doc, *m_page, this);
    m_placed = nullptr;
    if (builder.Build<zr::items::CLegend>(request, build, &m_placed) != zr::mapdlg::LayerBuildResult::Built)
        return false;
    SaveSettings();
    return true;
}

void CDlgColorLegend::SaveSettings()
{
    m_settings.SetText(kKeyGrid, GridLegendIndexText(m_grid));
    m_settings.SetText(kKeyTitle, m_title->text());
    m_settings.SetText(kKeyFontSize, m_fontSize->text());
    m_settings.SetText(kKeyDecimals, m_decimals->text());
    m_settings.SetText(kKeyHeight, m_barHeight->text());
    m_settings.SetText(kKeyWidth, m_barWidth->text());
    m_settings.SetText(kKeyX, m_x->text());
    m_settings.SetText(kKeyY, m_y->text());
    m_settings.SetText(kKeyStyle, GridLegendIndexText(m_style));
    m_settings.SetText(kKeyDrawBorder, GridLegendIndexText(m_intervalLine));
    m_settings.SetText(kKeyRound, GridLegendIndexText(m_rounding));
    m_settings.SetText(kKeyAnnoteSize, m_labelCount->text());
    m_settings.SetText(kKeyBothSides, GridLegendIndexText(m_labelEnds));
    m_settings.Write();
}

void CDlgColorLegend::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
