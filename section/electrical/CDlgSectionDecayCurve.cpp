// "Decay Curve": its openings, remembered inputs and the build of the chart.
#include "section/electrical/CDlgSectionDecayCurve.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrColorButton.h"
#include "section/dialogs/SectionDialogStore.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/electrical/SectionCurveFormParts.h"
#include "section/electrical/SectionCurvePage.h"
#include "section/electrical/SectionDecayJob.h"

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

// LoadSettings and SaveSettings open the store with the same three names; changing one of them
// leaves the values saved so far unread.
constexpr const char* kDecayRootElement = "Electricity";
constexpr const char* kDecayDialogElement = "Electricity:DecayCurve";
constexpr const char* kDecayPrefix = "DecayCurve:";

// A remembered list position: an entry the list has is chosen, any other
// number leaves the list without a choice.
void ReadDecayPosition(const SectionDialogStore& store, const char* key, QComboBox* list)
{
    // With nothing remembered the list keeps the choice it already has, unlike a value that cannot
    // be used, which clears the choice.
    const QString v = store.Read(key);
    if (v.isEmpty())
        return;
    bool ok = false;
    const int position = v.trimmed().toInt(&ok);
    // In a list of four entries "3" picks the last one, while "4", "-1" and "abc" all give -1, no
    // choice.
    list->setCurrentIndex(ok && position >= 0 && position < list->count() ? position : -1);
}

} // namespace

// The shared fields come from the base form in its Creation kind; this class adds the two map
// buttons and handles the colour of the reference grid. The lists are filled later, in
// OnInitDialog, once the caller has set the add-to-view members and the targets.
CDlgSectionDecayCurve::CDlgSectionDecayCurve(ZrDataBase* db, QWidget* parent)
    : SectionDecayForm(Kind::Creation, parent)
{
    m_pDataBase = db;
    setWindowTitle(Tr("Decay Curve", "衰减曲线"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\DecayCurve.htm"));
    const ChartMapButtons buttons = AddChartMapButtons(
        this, Form(),
        {kNewMap, Tr("New Map", "新建图"),
         Tr("Draw into a new section map fitted to the chart", "绘制到按曲线图大小新建的剖面图")},
        {kCurrentMap, Tr("Current Map", "当前图"), {}});
    m_newMapButton = buttons.newMap;
    m_currentMapButton = buttons.currentMap;
    connect(m_currentMapButton, &QPushButton::clicked, this, [this] { OnCurrentMap(); });
    connect(m_newMapButton, &QPushButton::clicked, this, [this] { OnNewMap(); });
    connect(m_meshColor, &QPushButton::clicked, this, [this] { OnReferGridColor(); });
}

CDlgSectionDecayCurve::~CDlgSectionDecayCurve() = default;

// The order matters: default names and lists first, then the remembered inputs over them, and last
// the handlers of the fields that others depend on.
bool CDlgSectionDecayCurve::OnInitDialog()
{
    // Done before the checks that can fail, so a dialog that opens empty still has the right
    // buttons. In add-to-view mode the Current Map button takes the part of OK and the New Map
    // button is hidden.
    if (m_bAddToView == 1) {
        m_newMapButton->hide();
        m_currentMapButton->setText(Tr("OK", "确定"));
        m_currentMapButton->setToolTip(Tr("Draw into the chosen view", "绘制到所选视图"));
    }
    if (!m_pDataBase)
        return false;
    m_groupName->setText(QStringLiteral("Decay Curve Map"));
    m_mapName->setText(QStringLiteral("Decay Curve _Lines"));
    if (m_bAddToView == 1) {
        // The target callback may not be installed, and it may give no map or a map without a
        // page; each of these ends in a null view and an empty dialog.
        std::optional<SectionBuildTarget> target = m_targets.current ? m_targets.current(false) : std::nullopt;
        const zr::model::ParentName* view = target && target->page ? target->page->GetViewById(m_nViewId) : nullptr;
        if (!view)
            return false;
        // The chart goes into an existing view, so the group name only shows that view's name and
        // cannot be edited.
        m_groupName->setText(view->strName);
        m_groupName->setEnabled(false);
    }
    // The lists have to be filled before LoadSettings: a remembered position is checked against
    // the number of entries, and an empty list would turn every position into no choice.
    FillLineList(true);
    FillChannelLists();
    FillFixedLists();
    // Set before LoadSettings, so the button and the member agree even when the store cannot be
    // opened and LoadSettings returns at once.
    m_clrReferGrid = 0xFFFF14;
    m_meshColor->SetColor(m_clrReferGrid);
    LoadSettings();
    OnSelchangeLine();
    // A remembered position the list no longer has leaves -1 here, and there is then no array for
    // the handler to work on. The decay column is treated alike.
    if (m_xList->currentIndex() >= 0)
        OnSelchangeHorizontalAxis();
    if (m_decayList->currentIndex() >= 0)
        OnSelchangeDecayColumn();
    OnCheckXLog();
    OnCheckYLog();
    return true;
}

void CDlgSectionDecayCurve::LoadSettings()
{
    const SectionDialogStore store(m_pDataBase, kDecayRootElement, kDecayDialogElement, kDecayPrefix);
    if (!store.IsOpen())
        return;
    // In add-to-view mode the field already holds the name of the chosen view, which a remembered
    // name must not replace.
    if (m_bAddToView != 1)
        store.ReadText("GroupName", m_groupName);
    store.ReadText("MapName", m_mapName);
    ReadDecayPosition(store, "Line", m_lineList);
    ReadDecayPosition(store, "Point", m_pointList);
    ReadDecayPosition(store, "PointID", m_pointId);
    ReadDecayPosition(store, "XChannel", m_xList);
    ReadDecayPosition(store, "XChannelUnit", m_xUnit);
    ReadDecayPosition(store, "YChannel", m_decayList);
    ReadDecayPosition(store, "YChannelUnit", m_decayUnit);
    ReadDecayPosition(store, "CurveStyle", m_lineType);
    store.ReadText("CurveWidth", m_lineWidth);
    store.ReadText("CurveColor", m_template);
    ReadDecayPosition(store, "CurveSmooth", m_smooth);
    ReadDecayPosition(store, "DrawSymbol", m_drawSymbol);
    ReadDecayPosition(store, "SymbolStyle", m_symbolStyle);
    store.ReadColor("SymbolColor", m_clrSymbol);
    store.ReadText("SymbolWidth", m_symbolSize);
    store.ReadCheck("bIsXLog", m_xLog);
    OnCheckXLog();
    store.ReadText("XLog", m_xLogBase);
    store.ReadCheck("bIsYLog", m_yLog);
    OnCheckYLog();
    store.ReadText("YLog", m_yLogBase);
    ReadDecayPosition(store, "ReferGrid", m_meshMode);
    store.ReadColor("colorReferGrid", m_clrReferGrid);
    store.ReadText("XReferGridSize", m_xMeshLength);
    store.ReadText("YReferGridSize", m_yMeshLength);
    // The colours were read into the members only; the buttons are brought into line here.
    m_symbolColor->SetColor(m_clrSymbol);
    m_meshColor->SetColor(m_clrReferGrid);
}

// Build calls this only after a chart was built, so cancelled or failed attempts leave the
// remembered inputs as they were. Keys must match those in LoadSettings.
void CDlgSectionDecayCurve::SaveSettings()
{
    const SectionDialogStore store(m_pDataBase, kDecayRootElement, kDecayDialogElement, kDecayPrefix);
    if (!store.IsOpen())
        return;
    store.Write("GroupName", m_groupName->text());
    store.Write("MapName", m_mapName->text());
    // Lists are remembered by position, not by text, and no choice is stored as -1, which is read
    // back as no choice. Reordering the entries of a list changes what the numbers already stored
    // select.
    store.WriteNumber("Line", m_lineList->currentIndex());
    store.WriteNumber("Point", m_pointList->currentIndex());
    store.WriteNumber("PointID", m_pointId->currentIndex());
    store.WriteNumber("XChannel", m_xList->currentIndex());
    store.WriteNumber("XChannelUnit", m_xUnit->currentIndex());
    store.WriteNumber("YChannel", m_decayList->currentIndex());
    store.WriteNumber("YChannelUnit", m_decayUnit->currentIndex());
    store.WriteNumber("CurveStyle", m_lineType->currentIndex());
    store.Write("CurveWidth", m_lineWidth->text());
    store.Write("CurveColor", m_template->text());
    store.WriteNumber("CurveSmooth", m_smooth->currentIndex());
    store.WriteNumber("DrawSymbol", m_drawSymbol->currentIndex());
    store.WriteNumber("SymbolStyle", m_symbolStyle->currentIndex());
    store.Write("SymbolColor", QString::number(m_clrSymbol));
    store.Write("SymbolWidth", m_symbolSize->text());
    store.WriteNumber("bIsXLog", m_xLog->isChecked() ? 1 : 0);
    store.Write("XLog", m_xLogBase->text());
    store.WriteNumber("bIsYLog", m_yLog->isChecked() ? 1 : 0);
    store.Write("YLog", m_yLogBase->text());
    store.WriteNumber("ReferGrid", m_meshMode->currentIndex());
    // Colours are stored as decimal text of the packed value: the default 0xFFFF14 is written as
    // 16776980.
    store.Write("colorReferGrid", QString::number(m_clrReferGrid));
    store.Write("XReferGridSize", m_xMeshLength->text());
    store.Write("YReferGridSize", m_yMeshLength->text());
    store.Save();
}

void CDlgSectionDecayCurve::OnReferGridColor() { PickPlainColor(m_clrReferGrid, m_meshColor, this); }

// Both buttons end here. Each step that fails returns with the dialog still open and the inputs in
// place, so the user can correct them and press again.
void CDlgSectionDecayCurve::Build(SectionTarget target)
{
    if (!CheckForm())
        return;
    SectionDecaySettings settings;
    if (!CollectForm(settings))
        return;
    // The grid colour is a member of this class, out of reach of the base form's CollectForm, so
    // it is added by hand.
    settings.meshColor = m_clrReferGrid;
    // The map is asked for only after the form has been checked and collected: it needs the
    // collected frame, and a bad input must not get as far as a new map.
    const std::optional<SectionBuildTarget> map = ChartMap(target, settings.frame);
    if (!map)
        return;
    SectionLayerJob job = MakeSectionDecayJob(settings, m_pDataBase);
    // `target` tells which map is drawn into, `placement` how the chart enters it. In add-to-view
    // mode the OK button still passes CurrentMap as the target, and only the placement and
    // m_nViewId point to the chosen view.
    const SectionTarget placement = m_bAddToView == 1 ? SectionTarget::AddToView : SectionTarget::CurrentMap;
    if (BuildChart(*this, m_pDataBase, *map, target, std::move(job),
                   {settings.lineName, m_groupName->text(), settings.mapName}, placement, m_nViewId)) {
        SaveSettings();
        accept();
    }
}

void CDlgSectionDecayCurve::OnCurrentMap() { Build(SectionTarget::CurrentMap); }

void CDlgSectionDecayCurve::OnNewMap() { Build(SectionTarget::NewMap); }

} // namespace zr::section
