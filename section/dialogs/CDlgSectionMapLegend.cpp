/*
 * Builds a grid layer's colour bar on a section page and drives that from a dialog. OnInitDialog
 * fills the grid list and then loads the remembered inputs, OnLocation passes a dragged rectangle
 * to the form, and OnOK reads the form into LegendBarValues and hands them to PlaceGridLegendBar.
 * That function knows nothing of the dialog; page, document, grid and values come in as arguments.
 * m_pSecMap has to be set before OnInitDialog, because the list and the settings file are both
 * taken from it.
 */
#include "section/dialogs/CDlgSectionMapLegend.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/raster/image/CmImage.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/items/CLegend.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"
#include "map/view/ZrPageView.h"
#include "section/dialogs/SecCompoundRecord.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionRectanglePick.h"
#include "section/dialogs/SectionSurroundItems.h"

#include <QComboBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSignalBlocker>
#include <QString>
#include <QVBoxLayout>
#include <QVariant>

#include <memory>
#include <utility>
#include <vector>

using zr::items::CLegend;
using zr::model::CBaseGroup;
using zr::model::ZrSecBasemap;
using zr::section::Tr;

namespace {

const QString kSettingsSection = QStringLiteral("SectionMapLegend");
const QString kKeyGrid = QStringLiteral("Grid");

zr::mapdlg::LegendBarForm::Options SectionLegendFormOptions()
{
    zr::mapdlg::LegendBarForm::Options options;
    options.widthLabel = Tr("Color Bar Width", "色标宽度");
    options.xLabel = Tr("X Point", "X 坐标");
    options.labelEndsLabel = Tr("Label Style", "标注样式");
    // "No Rounding".
    options.defaultRounding = 0;
    options.intervalLineAsText = true;
    return options;
}

} // namespace

namespace zr::section {

// The grid is checked before anything changes: one owned by another page, or a layer not of grid
// type, returns null with the page, the history and the document untouched.
CLegend* PlaceGridLegendBar(ZrSecBasemap& page, zr::ZrPageDocument* doc, const model::ZrGrid& grid,
                                const zr::mapdlg::LegendBarValues& values)
{
    if (grid.GetOwner() != &page || grid.type != model::kGroupTypeGrid)
        return nullptr;
    // Declared before `step` and so destroyed after it: the history group closes while the edit
    // scope is still open, on the early returns too.
    std::unique_ptr<zr::MapEditScope> scope;
    if (doc)
        scope = std::make_unique<zr::MapEditScope>(doc);
    model::CSecHTYStack* history = page.GetHistory();
    // Whatever this makes is one step of the history, "Base Map" included
    // when it is new.
    zr::section::SecHistoryGroup step(history);
    // Must be asked before FindOrAddView, which makes the missing view; afterwards a new "Base
    // Map" could not be told from an old one, and only a new one is recorded as created.
    const bool hadBase = FindBaseMapView(page) != -1;
    const int baseId = page.FindOrAddView(model::kViewBaseMap, -1, *page.GetPageRect(), model::kViewKindItem,
                                          model::kSecTreeImageItem);
    if (!hadBase && history) {
        if (const model::ParentName* base = page.GetViewById(baseId))
            history->RecordCreateViews({*base}, {});
    }
    const QString name = QStringLiteral("Legend_") + grid.name;
    CLegend* legend = nullptr;
    CBaseGroup* existing = page.FindGroupInView(name, baseId);
    if (existing && existing->type == model::kGroupTypeLegend) {
        // The page gets a copy in its place; the legend as it was stays with
        // the undo record.
        if (history)
            history->RecordEditGroup(existing);
        // Looked up again because after RecordEditGroup `existing` may be the object held by the
        // undo record. Writing through the old pointer would then change what undo brings back.
        legend = dynamic_cast<CLegend*>(page.FindGroupInView(name, baseId));
        if (!legend)
            return nullptr;
        legend->ClearFeatures();
    } else {
        if (existing) {
            // Detaching hands over ownership: with a history the old layer moves into the undo
            // record, without one it is destroyed at the end of this block. Either way the name is
            // free before AddGroup uses it.
            std::unique_ptr<CBaseGroup> gone = page.DetachGroup(existing);
            if (history && gone)
                history->RecordDeleteGroup(std::move(gone));
        }
        legend = static_cast<CLegend*>(page.AddGroup(name, std::make_unique<CLegend>(), model::kViewBaseMap, baseId, true));
        if (!legend)
            return nullptr;
        if (history)
            history->RecordAddGroup(legend);
    }
    legend->LinkedViewId = grid.GetViewId();
    legend->GridName = grid.name;
    zr::mapdlg::LegendBarForm::WriteInto(*legend, values);
    // Emptied so that a rebuilt legend keeps nothing of its former colours. A grid without an
    // image leaves both lists empty when BuildLegend runs.
    legend->Colors.clear();
    legend->Values.clear();
    if (const CmImage* image = grid.GetImage())
        legend->FillFromGridImage(*image);
    legend->BuildLegend();
    if (doc)
        doc->SetModifiedFlag(true);
    return legend;
}

} // namespace zr::section

CDlgSectionMapLegend::CDlgSectionMapLegend(zr::ZrPageView* view, QWidget* parent)
    : CZoralDialogEx(parent), m_view(view)
{
    setWindowTitle(Tr("Map Legend", "地图图例"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SynthesisMapFolder\\ProfileLegendBar.htm"));

    auto* form = new QFormLayout;
    m_grid = zr::mapdlg::LegendBarForm::AddGridList(*this, *form);
    m_form = std::make_unique<zr::mapdlg::LegendBarForm>(*this, *form, SectionLegendFormOptions());
    m_form->marquee->setToolTip(
        Tr("Drag the legend bar's rectangle on the section map", "在剖面图上拖出图例色标的矩形范围"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Draw the grid's colour legend", "绘制网格的色标图例")));
    setMinimumWidth(420);

    connect(m_form->marquee, &QPushButton::clicked, this, [this] { OnLocation(); });
}

CDlgSectionMapLegend::~CDlgSectionMapLegend() = default;

void CDlgSectionMapLegend::OnInitDialog()
{
    const QSignalBlocker block(m_grid);
    m_grid->clear();
    m_form->Reset();
    if (m_pSecMap) {
        for (int i = 0; i < m_pSecMap->GetGroupCount(); ++i) {
            const CBaseGroup* group = m_pSecMap->GetGroupAt(i);
            if (group && group->type == zr::model::kGroupTypeGrid)
                m_grid->addItem(QStringLiteral("%1-%2").arg(group->GetViewName(), group->name),
                                m_pSecMap->GroupKey(group));
        }
    }
    // The first grid is the default, -1 when the page has none. LoadSettings comes last because a
    // remembered list position can only be applied to a filled list.
    m_grid->setCurrentIndex(m_grid->count() > 0 ? 0 : -1);
    LoadSettings();
}

bool CDlgSectionMapLegend::OnLocation()
{
    return zr::section::StartSectionRectanglePick(
        *this, m_view, Tr("Please use the left mouse to marquee the legend bar range.", "请用鼠标左键框选图例色标的范围。"),
        [this](const std::vector<zr::model::D2DPoint>& points) { OnRectanglePicked(points); });
}

void CDlgSectionMapLegend::OnRectanglePicked(const std::vector<zr::model::D2DPoint>& pagePoints)
{
    zr::model::D2DBox rect;
    // Corners that give no rectangle leave the numbers in the form as they were.
    if (zr::section::RectangleOfCorners(pagePoints, rect))
        m_form->ShowRectangle(rect);
}

zr::model::ZrGrid* CDlgSectionMapLegend::ChosenGrid() const
{
    return zr::mapdlg::LegendBarForm::ChosenGrid(m_pSecMap, *m_grid);
}

// Each failing step returns before SaveSettings, so inputs are remembered only once a legend
// stands on the page. m_pLegend is assigned even when placing fails, and is null then.
bool CDlgSectionMapLegend::OnOK()
{
    zr::mapdlg::LegendBarValues values;
    if (!m_form->CheckAndRead(*this, m_grid, values))
        return false;
    const zr::model::ZrGrid* grid = ChosenGrid();
    if (!grid || !m_pSecMap)
        return false;
    m_pLegend = zr::section::PlaceGridLegendBar(*m_pSecMap, m_pDoc, *grid, values);
    if (!m_pLegend)
        return false;
    SaveSettings();
    return true;
}

void CDlgSectionMapLegend::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}

namespace {

// A map not saved yet has no folder to keep its settings in.
zr::mapdlg::MapDialogSettings SettingsOf(const ZrSecBasemap* page)
{
    if (!page || page->GetFilePath().trimmed().isEmpty())
        return {};
    return zr::mapdlg::MapDialogSettings(page->GetIniFilePath(), kSettingsSection, QString());
}

} // namespace

void CDlgSectionMapLegend::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = SettingsOf(m_pSecMap);
    if (!settings.IsOpen())
        return;
    settings.ApplyIndex(m_grid, kKeyGrid);
    m_form->Apply(settings);
}

void CDlgSectionMapLegend::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = SettingsOf(m_pSecMap);
    if (!settings.IsOpen())
        return;
    // The grid is remembered by its position in the list, not by name or key.
    settings.SetText(kKeyGrid, QString::asprintf("%d", m_grid->currentIndex()));
    m_form->Remember(settings);
    settings.Write();
}
