// "Section Comparison Map": its opening, remembered inputs and the build of
// the chart.
#include "section/electrical/CDlgSectionPointContrast.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrColorButton.h"
#include "section/dialogs/SectionDialogStore.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/electrical/SectionCurveFormParts.h"
#include "section/electrical/SectionCurvePage.h"
#include "section/electrical/SectionPointContrastJob.h"
#include "section/electrical/SoundingChartFields.h"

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

// Draws the chosen points of one line as a comparison chart in the current or a new section map.
// OnInitDialog fills the lists and, if the database has a current line, restores the remembered
// inputs and then runs the selection handlers on them. Both buttons enter Build with a different
// target; it checks and collects the form, finds the map and builds the chart. Only a successful
// build saves the inputs and closes the dialog.
constexpr const char* kContrastRootElement = "SectionDraw";
constexpr const char* kContrastDialogElement = "SectionDraw:SectionPointContrast";
constexpr const char* kContrastPrefix = "SectionPointContrast:";

// Where the dialog's inputs are remembered.
SectionDialogStore ContrastStore(ZrDataBase* db)
{
    return SectionDialogStore(db, kContrastRootElement, kContrastDialogElement, kContrastPrefix);
}

// What the dialog remembers.
std::vector<SectionDialogStore::Field> StoredFields(CDlgSectionPointContrast& dialog)
{
    // Loading and saving both use this one table, so their keys cannot drift apart. It ties each
    // key to a live control of the dialog, and an input added here is both restored and saved.
    return SoundingChartFields(dialog, {"PointID", dialog.m_pointId}, {{"ShowPointID", dialog.m_showPointId}}, {});
}

} // namespace

CDlgSectionPointContrast::CDlgSectionPointContrast(ZrDataBase* db, QWidget* parent)
    : SectionPointContrastForm(Kind::Creation, parent)
{
    m_pDataBase = db;
    setWindowTitle(Tr("Section Comparison Map", "剖面对比图"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\SectionComparisonMap.html"));
    const ChartMapButtons buttons = AddChartMapButtons(
        this, Form(),
        {kNewView, Tr("New View", "新建视图"),
         Tr("Draw into a new section map fitted to the chart", "绘制到按对比图大小新建的剖面图")},
        {kCurrentView, Tr("Current View", "当前视图"), {}});
    m_newViewButton = buttons.newMap;
    m_currentViewButton = buttons.currentMap;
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
    // Without a current line nothing is restored and the result is false, though the lists and
    // names above are already set.
    const bool withLine = m_pDataBase && m_pDataBase->GetCurLine();
    if (withLine) {
        LoadSettings();
        // These follow LoadSettings so that they act on the restored line and arrays, not on the
        // first state of the lists.
        OnSelchangeLine();
        OnSelchangeXAxis();
        OnSelchangeYAxis();
    }
    // Run in either case, so that the logarithm fields match their check boxes even when nothing
    // was restored.
    OnXLog();
    OnYLog();
    return withLine;
}

void CDlgSectionPointContrast::LoadSettings()
{
    ReadSoundingChart(ContrastStore(m_pDataBase), *this, StoredFields(*this));
}

void CDlgSectionPointContrast::SaveSettings() { WriteSoundingChart(ContrastStore(m_pDataBase), StoredFields(*this)); }

void CDlgSectionPointContrast::Build(SectionTarget target)
{
    if (!CheckForm())
        return;
    SectionPointContrastSettings settings;
    if (!CollectForm(settings))
        return;
    // ChartMap receives settings.frame, so it has to come before the job is made: the job then
    // sees the frame as this call leaves it.
    const std::optional<SectionBuildTarget> map = ChartMap(target, settings.frame);
    if (!map)
        return;
    SectionLayerJob job = MakeSectionPointContrastJob(settings, m_pDataBase);
    // The job is moved into the build and must not be used afterwards. If the build fails, the
    // dialog stays open and the remembered inputs keep their old values.
    if (BuildChart(*this, m_pDataBase, *map, target, std::move(job),
                   {settings.lineName, m_groupName->text(), settings.mapName})) {
        SaveSettings();
        accept();
    }
}

void CDlgSectionPointContrast::OnCurrentView() { Build(SectionTarget::CurrentMap); }

void CDlgSectionPointContrast::OnNewView() { Build(SectionTarget::NewMap); }

} // namespace zr::section
