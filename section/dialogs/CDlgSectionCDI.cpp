// "Draw Resistivity Depth Map(CDI)": its openings, remembered inputs and the
// build of the section of one line.
#include "section/dialogs/CDlgSectionCDI.h"

#include "libs/linedb/CXMLSetting.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionCdiJob.h"
#include "section/dialogs/SectionDialogStore.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/layers/PointPositionParam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace zr::section {

namespace {

// LoadSettings and SaveSettings both open the store with these three names. They must stay the
// same on both sides, or saved inputs would not be found again.
constexpr const char* kCdiRootElement = "Drawing";
constexpr const char* kCdiDialogElement = "Drawing:CDI";
constexpr const char* kCdiPrefix = "CDI:";

} // namespace

// The input controls come from SectionCdiForm; only the three buttons and their wiring are added
// here. The database is merely remembered until OnInitDialog, so the caller can still set
// m_bAddToView, m_nViewId and m_targets in between.
CDlgSectionCDI::CDlgSectionCDI(ZrDataBase* db, QWidget* parent) : SectionCdiForm(Kind::Creation, parent)
{
    m_pDataBase = db;
    setWindowTitle(Tr("Draw Resistivity Depth Map(CDI)", "绘制电阻率深度图(CDI)"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\ResistivityDepthMap.htm"));
    m_newMapButton = new QPushButton(Tr("New Map", "新建图"), this);
    SetControlId(m_newMapButton, kNewMap);
    m_newMapButton->setToolTip(Tr("Draw into a new section map", "绘制到新的剖面图"));
    // Qt makes push buttons in a dialog auto-default, so one with the focus would take over the
    // Enter key. Turning this off here and on Cancel leaves Enter to Current Map, the default
    // button.
    m_newMapButton->setAutoDefault(false);
    m_currentMapButton = new QPushButton(Tr("Current Map", "当前图"), this);
    SetControlId(m_currentMapButton, kCurrentMap);
    m_currentMapButton->setToolTip(Tr("Draw into the current section map", "绘制到当前剖面图"));
    m_currentMapButton->setDefault(true);
    auto* cancel = new QPushButton(Tr("Cancel", "取消"), this);
    cancel->setToolTip(Tr("Close without changes", "不做修改并关闭"));
    cancel->setAutoDefault(false);
    LayOutFormAndButtons(this, Form(), {m_newMapButton, m_currentMapButton, cancel});
    connect(m_currentMapButton, &QPushButton::clicked, this, [this] { OnCurrentMap(); });
    connect(m_newMapButton, &QPushButton::clicked, this, [this] { OnNewMap(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgSectionCDI::~CDlgSectionCDI() = default;

// The order matters: default names, filled lists, remembered inputs over them, and last the
// handlers that bring dependent controls into line with what was loaded. Without a database or a
// current line it stops before the lists.
void CDlgSectionCDI::OnInitDialog()
{
    // Adding to an existing view leaves no choice of map, so one button remains. It still calls
    // OnCurrentMap, and Build picks the placement from the same flag.
    if (m_bAddToView == 1) {
        m_newMapButton->hide();
        m_currentMapButton->setText(Tr("OK", "确定"));
    }
    m_groupName->setText(QStringLiteral("Resistivity Depth Map"));
    m_mapName->setText(QStringLiteral("Resistivity Depth_Line"));
    if (m_bAddToView == 1) {
        // Each link may be missing: the callback, the target, its page, or a view with this
        // number. In any of these cases the set-up ends here, before the lists are filled.
        std::optional<SectionBuildTarget> target = m_targets.current ? m_targets.current(false) : std::nullopt;
        const zr::model::ParentName* view = target && target->page ? target->page->GetViewById(m_nViewId) : nullptr;
        if (!view)
            return;
        m_groupName->setText(view->strName);
        m_groupName->setEnabled(false);
    }
    if (!m_pDataBase || !m_pDataBase->GetCurLine())
        return;
    FillDatabaseLists(true);
    // The checks require a topography entry: none is "(Null)".
    ChooseEntry(m_topoList, 0);
    // An index of -1 selects nothing, so the list stays as FillDatabaseLists left it. The same
    // holds for the Y channel below.
    if (m_pDataBase->GetXIndex() != -1)
        ChooseEntry(m_xList, m_pDataBase->GetXIndex());
    if (m_pDataBase->GetYIndex() != -1)
        ChooseEntry(m_yCombo, m_pDataBase->GetYIndex());
    // Has to come before LoadSettings, which restores these lists by position and needs their
    // entries in place.
    FillFixedLists(false);
    LoadSettings();
    OnSelchangeLine();
    OnSelchangeDepthArray();
    OnSelchangeColorArray();
    OnXLog();
    // Read after LoadSettings, which may have changed the box. The base and the axis type can be
    // edited only while the Y axis is logarithmic.
    const bool yLog = m_yLog->isChecked();
    m_yLogBase->setEnabled(yLog);
    m_yAxisType->setEnabled(yLog);
    OnShowPoint();
}

// When the store does not open, the defaults chosen by OnInitDialog stay as they are.
void CDlgSectionCDI::LoadSettings()
{
    const SectionDialogStore store(m_pDataBase, kCdiRootElement, kCdiDialogElement, kCdiPrefix);
    if (!store.IsOpen())
        return;
    store.ReadText("GroupName", m_groupName);
    store.ReadText("MapName", m_mapName);
    store.ReadPosition("Line", m_lineList);
    store.ReadPosition("XChannel", m_xList);
    // Kept as text, not as a position like the other channels, so that something typed into the
    // box survives too. An empty stored value leaves the choice made from GetYIndex.
    if (const QString y = store.Read("YChannel"); !y.isEmpty())
        m_yCombo->setEditText(y);
    store.ReadPosition("Depth", m_depthList);
    store.ReadPosition("Color", m_colorList);
    store.ReadPosition("Offset", m_topoList);
    store.ReadPosition("ShowDepth", m_showDepthLine);
    store.ReadPosition("ShowColor", m_showColor);
    store.ReadPosition("Legend", m_legend);
    store.ReadPosition("RenderMode", m_renderMode);
    store.ReadPosition("ColorMode", m_transform);
    // Only the name: the template is looked for in the default folder.
    if (const QString v = store.Read("TblName"); !v.isEmpty()) {
        // The member and the edit box are set together, because SaveSettings writes the member and
        // not the displayed text.
        m_strTblName = v;
        m_template->setText(v);
    }
    store.ReadText("MinVal", m_minVal);
    store.ReadText("MaxVal", m_maxVal);
    store.ReadAxes({m_xLog, m_yLog, m_xLogBase, m_yLogBase, m_xAxisSet, m_yAxisType});
    store.ReadCheck("ShowPoint", m_showPoint);
    ReadPointSettings(store.Setting(), store.Element(), store.Prefix(), m_PointParam);
}

// The counterpart of LoadSettings, key for key: an input added to one must be added to the other
// in the same form, position or text. Build calls it only after something was placed, so a
// cancelled or failed run leaves the remembered inputs alone.
void CDlgSectionCDI::SaveSettings()
{
    const SectionDialogStore store(m_pDataBase, kCdiRootElement, kCdiDialogElement, kCdiPrefix);
    if (!store.IsOpen())
        return;
    store.Write("GroupName", m_groupName->text());
    store.Write("MapName", m_mapName->text());
    store.WriteNumber("Line", m_lineList->currentIndex());
    store.WriteNumber("XChannel", m_xList->currentIndex());
    store.Write("YChannel", m_yCombo->currentText());
    store.WriteNumber("Depth", m_depthList->currentIndex());
    store.WriteNumber("Color", m_colorList->currentIndex());
    store.WriteNumber("Offset", m_topoList->currentIndex());
    store.WriteNumber("ShowDepth", m_showDepthLine->currentIndex());
    store.WriteNumber("ShowColor", m_showColor->currentIndex());
    store.WriteNumber("Legend", m_legend->currentIndex());
    store.WriteNumber("RenderMode", m_renderMode->currentIndex());
    store.WriteNumber("ColorMode", m_transform->currentIndex());
    store.Write("TblName", m_strTblName);
    store.Write("MinVal", m_minVal->text());
    store.Write("MaxVal", m_maxVal->text());
    store.WriteAxes({m_xLog, m_yLog, m_xLogBase, m_yLogBase, m_xAxisSet, m_yAxisType});
    store.WriteNumber("ShowPoint", m_showPoint->isChecked() ? 1 : 0);
    WritePointSettings(store.Setting(), store.Element(), store.Prefix(), m_PointParam);
    store.Save();
}

bool CDlgSectionCDI::CheckInputs() { return CheckForm(); }

// Both map buttons end up here. Each step that fails returns with the dialog still open and the
// settings unsaved, so the user can correct the inputs and try again.
void CDlgSectionCDI::Build(SectionTarget target)
{
    if (!CheckInputs())
        return;
    SectionCdiSettings settings;
    if (!CollectForm(settings, true))
        return;
    if (settings.line < 0) {
        ZrMessageBox::Show(Tr("Select a line", "请选择测线"), QString(), QMessageBox::Ok, QMessageBox::Information,
                           this);
        return;
    }
    // Asked for only after the inputs have passed, so a refused form never leads to a request for
    // a new map.
    const std::optional<SectionBuildTarget> map = FindSectionBuildTarget(m_targets, target);
    if (!map || !map->page)
        return;
    // A new map is laid out as the current one is: the views take the
    // section's own rectangle rather than stretching it over the page.
    SectionTarget placement = m_bAddToView == 1 ? SectionTarget::AddToView : SectionTarget::CurrentMap;
    // The frame comes from the target page, so it can be set only after the lookup, and it must be
    // set before the job is made from these settings.
    settings.frame = *map->page->GetPageRect();
    std::vector<SectionLayerJob> jobs;
    SectionLayerJob job = MakeSectionCdiJob(settings, m_pDataBase, *map->page);
    job.lineName = settings.lineName;
    job.groupName = m_groupName->text();
    job.mapName = settings.mapName;
    // The build takes a list of jobs; this dialog hands over exactly one, for the chosen line.
    jobs.push_back(std::move(job));

    m_outcome = RunDialogBuild(*this, *map, m_pDataBase, placement, m_nViewId, m_runner, m_busyKey, jobs);
    // With nothing placed the dialog stays open, and m_outcome still holds the result of the
    // attempt.
    if (m_outcome.placed > 0) {
        SaveSettings();
        accept();
    }
}

void CDlgSectionCDI::OnCurrentMap() { Build(SectionTarget::CurrentMap); }

void CDlgSectionCDI::OnNewMap() { Build(SectionTarget::NewMap); }

} // namespace zr::section
