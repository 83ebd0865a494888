// "Section Curve Map": its openings, remembered inputs and the build of the
// curve map of one line.
#include "section/electrical/CDlgSectionLine.h"

#include "section/electrical/SectionCurveFormParts.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrText.h"
#include "section/dialogs/SectionDialogStore.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/electrical/SectionCurvePage.h"
#include "section/electrical/SectionLineJob.h"
#include "section/layers/PointPositionParam.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zr::section {

namespace {

// Takes the dialog from remembered inputs to a drawn curve map. OnInitDialog fills the lists,
// LoadSettings then picks entries in them, and the change handlers run last so that dependent
// controls follow the restored choice. Both map buttons lead to Build, which checks and collects
// the form, finds the target page, wraps the choice in one job and runs it. Inputs are saved only
// after a layer was placed, so a cancelled or failed build leaves the remembered ones alone.
// m_bAddToView and m_nViewId must be set before OnInitDialog, because the opening and the build
// both read them.
constexpr const char* kRootElement = "Electricity";
constexpr const char* kDialogElement = "Electricity:SectionLine";
constexpr const char* kPrefix = "SectionLine:";

// A remembered colour: the decimal 0x00BBGGRR value; anything else keeps
// the colour shown.
std::optional<std::uint32_t> StoredColor(const QString& text)
{
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    // Accepts 0 to 16777215. "255" gives 0x0000FF, which is red in this byte order, while
    // "16777216", "-1" and an empty text give no colour.
    if (!ok || value < 0 || value > 0xFFFFFF)
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

} // namespace

CDlgSectionLine::CDlgSectionLine(ZrDataBase* db, QWidget* parent) : SectionLineForm(Kind::Creation, parent)
{
    m_pDataBase = db;
    setWindowTitle(Tr("Section Curve Map", "剖面曲线图"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\ProfileCurveMap.htm"));
    const ChartMapButtons buttons = AddChartMapButtons(
        this, Form(), {kNewMap, Tr("New Map", "新建图"), Tr("Draw into a new section map", "绘制到新的剖面图")},
        {kCurrentMap, Tr("Current Map", "当前图"), {}});
    m_newMapButton = buttons.newMap;
    m_currentMapButton = buttons.currentMap;
    connect(m_currentMapButton, &QPushButton::clicked, this, [this] { OnCurrentMap(); });
    connect(m_newMapButton, &QPushButton::clicked, this, [this] { OnNewMap(); });
}

CDlgSectionLine::~CDlgSectionLine() = default;

bool CDlgSectionLine::OnInitDialog()
{
    // Adding to a view leaves one destination, so a single button remains. It reads "OK" here but
    // still runs OnCurrentMap.
    if (m_bAddToView == 1) {
        m_newMapButton->hide();
        m_currentMapButton->setText(Tr("OK", "确定"));
    }
    // These names go in before LoadSettings, which returns without touching the controls when the
    // store is not open.
    m_groupName->setText(QStringLiteral("Section Curve Map"));
    m_mapName->setText(QStringLiteral("Section Curve map_Line"));
    if (m_bAddToView == 1) {
        // An unset callback counts as having no target, so the opening ends with false instead of
        // calling it.
        std::optional<SectionBuildTarget> target = m_targets.current ? m_targets.current(false) : std::nullopt;
        const zr::model::ParentName* view = target && target->page ? target->page->GetViewById(m_nViewId) : nullptr;
        if (!view)
            return false;
        m_groupName->setText(view->strName);
        m_groupName->setEnabled(false);
    }
    FillFixedLists();
    // Without lists there is nothing for remembered positions to select, so loading and the
    // handlers are skipped, yet the opening still counts as successful.
    if (!FillDatabaseLists())
        return true;
    LoadSettings();
    // A target view names the group: a remembered group name does not.
    if (m_bAddToView == 1) {
        // The callback needs no test here: in this mode an unset one has already ended the
        // function above.
        if (std::optional<SectionBuildTarget> target = m_targets.current(false); target && target->page) {
            if (const zr::model::ParentName* view = target->page->GetViewById(m_nViewId))
                m_groupName->setText(view->strName);
        }
    }
    // The handlers are called by hand after the remembered values are in place; run earlier, they
    // would work from the defaults instead.
    OnSelchangeLine();
    OnCurveMode();
    OnXLog();
    OnYLog();
    OnSelchangeArray();
    OnPlotPointsCheck();
    return true;
}

void CDlgSectionLine::LoadSettings()
{
    const SectionDialogStore store(m_pDataBase, kRootElement, kDialogElement, kPrefix);
    if (!store.IsOpen())
        return;
    store.ReadText("GroupName", m_groupName);
    store.ReadText("MapName", m_mapName);
    // Lines and channels are remembered as positions in their lists, not as database indices, so
    // the lists must be filled before this runs.
    store.ReadPosition("Line", m_lineList);
    store.ReadPosition("XChannel", m_xList);
    // The Y box also takes typed text, so its text is remembered rather than a position. An empty
    // stored text keeps what is shown.
    if (const QString y = store.Read("YChannel"); !y.isEmpty())
        m_yCombo->setEditText(y);
    store.ReadText("XUnit", m_xUnit);
    store.ReadCheck("XLog", m_xLog);
    store.ReadText("XLogBase", m_xLogBase);
    store.ReadPosition("XAxisSet", m_xAxisSet);
    store.ReadPosition("Single", m_singleList);
    if (const std::optional<std::uint32_t> c = StoredColor(store.Read("ColorSingle")))
        SetCurveColor(*c);
    store.ReadPosition("Array", m_arrayList);
    // The member and the button text change together, because SaveSettings writes the member and
    // not the shown text.
    if (const QString v = store.Read("ArrayColorTbl"); !v.isEmpty()) {
        m_strTblName = v;
        m_template->setText(v);
    }
    if (const QString v = store.Read("ArrayColorTblDir"); !v.isEmpty())
        m_strTblDir = v;
    store.ReadText("YUnit", m_yUnit);
    store.ReadCheck("YLog", m_yLog);
    store.ReadText("YLogBase", m_yLogBase);
    store.ReadPosition("SecLineType", m_lineType);
    store.ReadText("SecLineWidth", m_lineWidth);
    store.ReadText("PointSize", m_pointSize);
    if (const std::optional<std::uint32_t> c = StoredColor(store.Read("ColorPoint")))
        SetPointColor(*c);
    store.ReadPosition("ReferGrid", m_referGrid);
    store.ReadText("XReferGridSize", m_xReferGridSize);
    store.ReadText("YReferGridSize", m_yReferGridSize);
    store.ReadPosition("Legend", m_legend);
    // "1" means the array mode and any other stored text the single channel. With nothing stored,
    // both buttons keep their state.
    if (const QString radio = store.Read("Radio"); !radio.isEmpty()) {
        const bool array = radio.trimmed() == QStringLiteral("1");
        m_arrayRadio->setChecked(array);
        m_singleRadio->setChecked(!array);
    }
    store.ReadCheck("ShowPoint", m_showPoint);
    ReadPointSettings(store.Setting(), store.Element(), store.Prefix(), m_PointParam);
}

void CDlgSectionLine::SaveSettings()
{
    // The keys and value forms must match LoadSettings: list choices as positions, check boxes as
    // 1 or 0, colours as decimal numbers. A key changed on one side only is no longer restored.
    const SectionDialogStore store(m_pDataBase, kRootElement, kDialogElement, kPrefix);
    if (!store.IsOpen())
        return;
    store.Write("GroupName", m_groupName->text());
    store.Write("MapName", m_mapName->text());
    store.WriteNumber("Line", m_lineList->currentIndex());
    store.WriteNumber("XChannel", m_xList->currentIndex());
    store.Write("YChannel", m_yCombo->currentText());
    store.Write("XUnit", m_xUnit->text());
    store.WriteNumber("XLog", m_xLog->isChecked() ? 1 : 0);
    store.Write("XLogBase", m_xLogBase->text());
    store.WriteNumber("XAxisSet", m_xAxisSet->currentIndex());
    store.WriteNumber("Single", m_singleList->currentIndex());
    // Written in decimal because StoredColor parses decimal: red, 0x0000FF, is stored as "255".
    store.Write("ColorSingle", QString::number(m_clrSingle));
    store.WriteNumber("Array", m_arrayList->currentIndex());
    store.Write("ArrayColorTbl", m_strTblName);
    store.Write("ArrayColorTblDir", m_strTblDir);
    store.Write("YUnit", m_yUnit->text());
    store.WriteNumber("YLog", m_yLog->isChecked() ? 1 : 0);
    store.Write("YLogBase", m_yLogBase->text());
    store.WriteNumber("SecLineType", m_lineType->currentIndex());
    store.Write("SecLineWidth", m_lineWidth->text());
    store.Write("PointSize", m_pointSize->text());
    store.Write("ColorPoint", QString::number(m_clrPoint));
    store.WriteNumber("ReferGrid", m_referGrid->currentIndex());
    store.Write("XReferGridSize", m_xReferGridSize->text());
    store.Write("YReferGridSize", m_yReferGridSize->text());
    store.WriteNumber("Legend", m_legend->currentIndex());
    store.WriteNumber("Radio", m_arrayRadio->isChecked() ? 1 : 0);
    store.WriteNumber("ShowPoint", m_showPoint->isChecked() ? 1 : 0);
    WritePointSettings(store.Setting(), store.Element(), store.Prefix(), m_PointParam);
    // Saving comes last because the point settings go through the same settings object and have to
    // be in it by then.
    store.Save();
}

void CDlgSectionLine::Build(SectionTarget target)
{
    // The form is checked and collected before any map is looked up, so refused input ends here
    // with the dialog still open and no new map asked for.
    if (!CheckForm())
        return;
    SectionLineChoice choice;
    if (!CollectForm(choice))
        return;
    const std::optional<SectionBuildTarget> map = FindSectionBuildTarget(m_targets, target);
    if (!map || !map->page)
        return;
    const bool newMap = target == SectionTarget::NewMap;
    // The frame has to be set before the job is made, since the job is built from this choice. A
    // new map gets a computed frame, an existing one its own page rectangle.
    choice.frame = newMap ? NewSectionMapFrame(*map->page) : *map->page->GetPageRect();

    SectionLayerJob job = MakeSectionLineJob(choice, m_pDataBase, *map->page);
    job.lineName = choice.lineName;
    job.groupName = m_groupName->text();
    job.mapName = choice.param.MapName;
    // The rectangle the built layer took and the view it went into, for
    // fitting a new map's paper to it.
    auto placed = std::make_shared<std::pair<zr::model::D2DBox, int>>(zr::model::D2DBox(), -1);
    // The job's own rectangle function is copied first, then replaced by a wrapper that calls the
    // copy and notes the result. Calling job.layerRect inside the wrapper would make it call
    // itself. The pair is shared because the wrapper moves away with the job, while this function
    // still reads the pair after the build.
    if (auto rectOf = job.layerRect) {
        job.layerRect = [rectOf, placed](const zr::model::CBaseGroup& layer) {
            placed->first = rectOf(layer);
            placed->second = layer.GetViewId();
            return placed->first;
        };
    }
    std::vector<SectionLayerJob> jobs;
    jobs.push_back(std::move(job));

    // A new map is laid out as the current one is (the views take the
    // layer's own rectangle); its paper is then fitted to the layer.
    const SectionTarget placement = m_bAddToView == 1 ? SectionTarget::AddToView : SectionTarget::CurrentMap;
    m_outcome = RunDialogBuild(*this, *map, m_pDataBase, placement, m_nViewId, m_runner, m_busyKey, jobs);
    // When nothing was placed the dialog stays open, and neither the paper nor the remembered
    // inputs change.
    if (m_outcome.placed <= 0)
        return;
    // The view id is still -1 if the wrapper never ran, and then there is no rectangle to fit the
    // paper to.
    if (newMap && placed->second >= 0)
        FitNewSectionMapToLayer(*map->page, placed->second, placed->first);
    SaveSettings();
    accept();
}

void CDlgSectionLine::OnCurrentMap() { Build(SectionTarget::CurrentMap); }

void CDlgSectionLine::OnNewMap() { Build(SectionTarget::NewMap); }

} // namespace zr::section
