// "Section Comparison Map": its opening, remembered inputs and the build of
// the chart.
#include "section/electrical/CDlgSectionPointContrast.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrColorButton.h"
#include "section/dialogs/SectionDialogStore.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/electrical/SectionCurvePage.h"
#include "section/electrical/SectionPointContrastJob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStyle>

#include <optional>
#include <utility>
#include <vector>

namespace zr::section {

namespace {

constexpr const char* kContrastRootElement = "SectionDraw";
constexpr const char* kContrastDialogElement = "SectionDraw:SectionPointContrast";
constexpr const char* kContrastPrefix = "SectionPointContrast:";

} // namespace

CDlgSectionPointContrast::CDlgSectionPointContrast(ZrDataBase* db, QWidget* parent)
    : SectionPointContrastForm(Kind::Creation, parent)
{
    m_pDataBase = db;
    setWindowTitle(Tr("Section Comparison Map", "剖面对比图"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\SectionComparisonMap.html"));
    const ChartMapButtons buttons = AddChartMapButtons(
        this, Form(), Tr("New View", "新建视图"),
        Tr("Draw into a new section map fitted to the chart", "绘制到按对比图大小新建的剖面图"),
        Tr("Current View", "当前视图"));
    m_newViewButton = buttons.newMap;
    m_currentViewButton = buttons.currentMap;
    SetControlId(m_newViewButton, kNewView);
    SetControlId(m_currentViewButton, kCurrentView);
    connect(m_currentViewButton, &QPushButton::clicked, this, [this] { OnCurrentView(); });
    connect(m_newViewButton, &QPushButton::clicked, this, [this] { OnNewView(); });
}

CDlgSectionPointContrast::~CDlgSectionPointContrast() = default;

bool CDlgSectionPointContrast::OnInitDialog()
{
    m_groupName->setText(QStringLiteral("Section Comparison Map"));
    m_mapName->setText(QStringLiteral("Section Comparison Map_X|Y"));
    FillLineList();
    FillFixedLists();
    FillChannelLists();
    const bool withLine = m_pDataBase && m_pDataBase->GetCurLine();
    if (withLine) {
        LoadSettings();
        OnSelchangeLine();
        OnSelchangeXAxis();
        OnSelchangeYAxis();
    }
    OnXLog();
    OnYLog();
    return withLine;
}

void CDlgSectionPointContrast::LoadSettings()
{
    const SectionDialogStore store(m_pDataBase, kContrastRootElement, kContrastDialogElement, kContrastPrefix);
    if (!store.IsOpen())
        return;
    store.ReadText("GroupName", m_groupName);
    store.ReadText("MapName", m_mapName);
    store.ReadPosition("Line", m_lineList);
    store.ReadPosition("PointID", m_pointId);
    store.ReadPosition("XChannel", m_xList);
    store.ReadCheck("XLog", m_xLog);
    store.ReadText("XLogBase", m_xLogBase);
    store.ReadPosition("YChannel", m_yList);
    store.ReadCheck("YLog", m_yLog);
    store.ReadText("YLogBase", m_yLogBase);
    store.ReadColor("ColorSecLine", m_clrCurve);
    store.ReadPosition("SecLineType", m_curveType);
    store.ReadText("SecLineWidth", m_curveWidth);
    store.ReadPosition("ShowPointID", m_showPointId);
    store.ReadPosition("PointType", m_pointType);
    store.ReadText("PointSize", m_pointSize);
    store.ReadColor("ColorPoint", m_clrPoint);
    m_curveColor->SetColor(m_clrCurve);
    m_pointColor->SetColor(m_clrPoint);
}

void CDlgSectionPointContrast::SaveSettings()
{
    const SectionDialogStore store(m_pDataBase, kContrastRootElement, kContrastDialogElement, kContrastPrefix);
    if (!store.IsOpen())
        return;
    store.Write("GroupName", m_groupName->text());
    store.Write("MapName", m_mapName->text());
    store.WriteNumber("Line", m_lineList->currentIndex());
    store.WriteNumber("PointID", m_pointId->currentIndex());
    store.WriteNumber("XChannel", m_xList->currentIndex());
    store.WriteNumber("XLog", m_xLog->isChecked() ? 1 : 0);
    store.Write("XLogBase", m_xLogBase->text());
    store.WriteNumber("YChannel", m_yList->currentIndex());
    store.WriteNumber("YLog", m_yLog->isChecked() ? 1 : 0);
    store.Write("YLogBase", m_yLogBase->text());
    store.Write("ColorSecLine", QString::number(m_clrCurve));
    store.WriteNumber("SecLineType", m_curveType->currentIndex());
    store.Write("SecLineWidth", m_curveWidth->text());
    store.WriteNumber("ShowPointID", m_showPointId->currentIndex());
    store.WriteNumber("PointType", m_pointType->currentIndex());
    store.Write("PointSize", m_pointSize->text());
    store.Write("ColorPoint", QString::number(m_clrPoint));
    store.Save();
}

void CDlgSectionPointContrast::Build(SectionTarget target)
{
    if (!CheckForm())
        return;
    SectionPointContrastSettings settings;
    if (!CollectForm(settings))
        return;
    const std::optional<SectionBuildTarget> map = ChartMap(target, settings.frame);
    if (!map)
        return;
    SectionLayerJob job = MakeSectionPointContrastJob(settings, m_pDataBase);
    if (BuildChart(*this, m_pDataBase, *map, target, std::move(job),
                   {settings.lineName, m_groupName->text(), settings.mapName})) {
        SaveSettings();
        accept();
    }
}

void CDlgSectionPointContrast::OnCurrentView() { Build(SectionTarget::CurrentMap); }

void CDlgSectionPointContrast::OnNewView() { Build(SectionTarget::NewMap); }

} // namespace zr::section
