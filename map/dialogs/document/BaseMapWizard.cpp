/*
 * Takes the base-map wizard from its first dialog to a placed surround. DrawBaseMap loops on the
 * wizard's state: the state picks the dialog step to run, the step's outcome goes to the matching
 * On... method, and that method moves the state until it is Finished or Cancelled. Choices gather
 * in the wizard's BaseMapSetup, so the page changes only in FinishBaseMap, which reads the texts
 * from the settings file and runs PlaceBaseMap inside ChangePage.
 */
#include "map/dialogs/document/BaseMapWizard.h"

#include "libs/geodesy/CUnitList.h"
#include "map/items/CMapLabel.h"
#include "map/items/CMapScaleBar.h"
#include "map/items/CMapSurround.h"
#include "map/items/CMapTitle.h"
#include "map/items/CNorthArrow.h"
#include "map/model/MapLabelInfo.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/ini/ZrIni.h"

#include <memory>

namespace zr::document {

namespace {

// The scale bar sits this far left of the inner frame's right edge, and this
// far above its bottom edge: just above the lower margin for the simple
// style, above the title block for the standard one.
constexpr double kScaleBarFromRight = 4.5;
constexpr double kScaleBarRiseSimple = 2.3;
constexpr double kScaleBarRiseStandard = 5.8;
// The longest map name the title takes from the settings file.
constexpr int kMaxMapNameChars = 255;

} // namespace

PagePoint BaseMapScaleBarPosition(const model::ZrTemplate& layout, double right, double bottom, int style)
{
    const double rise = style == 0 ? kScaleBarRiseSimple : kScaleBarRiseStandard;
    return {layout.DataExtend + right + layout.in_Right - kScaleBarFromRight,
            layout.DataExtend + bottom + layout.in_Bottom - rise};
}

void PlaceBaseMap(model::ZrBasemap& page, const BaseMapSetup& setup, const MapLabelInfo& label,
                  const QString& mapName)
{
    page.SetTemplate(setup.layout);
    page.PlaceFrame(std::make_unique<items::CMapSurround>());

    auto mesh = std::make_unique<items::CRefGridLine>();
    mesh->Param = setup.details.mesh;
    page.PlaceMeshLines(std::move(mesh));

    auto bar = std::make_unique<items::CMapScaleBar>();
    const QString unit = page.GetUnitName();
    // Denominator / 100 is metres per page centimetre, which the unit's ratio then converts: at
    // 1:50000 that is 500, and a ratio of 1000 makes it 0.5.
    bar->GroundDistance = page.GetScaleDenominator() / 100.0 / CUnitList().findRatioInProj(unit);
    bar->UnitText = unit;
    const model::D2DBox& rect = *page.GetPageRect();
    const PagePoint at = BaseMapScaleBarPosition(setup.layout, rect.xmax, rect.ymax, setup.style);
    bar->X = at.x;
    bar->Y = at.y;
    page.PlaceScaleBar(std::move(bar));

    auto arrow = std::make_unique<items::CNorthArrow>();
    arrow->SetStyle(setup.details.northArrowStyle);
    // The declination is turned into the opposite rotation: 5 gives 355. The result is not
    // wrapped, so 0 gives 360 and -5 gives 365.
    arrow->SetAngle(360.0 - setup.details.declination);
    page.PlaceNorthArrow(std::move(arrow));

    // With an empty name PlaceTitle is not called, so no empty title group is made.
    if (!mapName.isEmpty()) {
        auto title = std::make_unique<items::CMapTitle>();
        title->SetTitle(mapName.left(kMaxMapNameChars));
        page.PlaceTitle(std::move(title));
    }

    auto block = std::make_unique<items::CMapLabel>();
    block->SetLabelInfo(label);
    block->Style = setup.style == 0 ? 0 : 1;
    page.PlaceMapLabel(std::move(block));
}

BaseMapWizard::BaseMapWizard(const model::ZrBasemap& page)
{
    // Without a template on the page the setup keeps a default one. Arrow style and declination
    // are not read from the page; they start at 0.
    if (const model::ZrTemplate* t = page.GetTemplate())
        m_setup.layout = *t;
    m_setup.details.mesh = MeshLineDefaults(page);
}

void BaseMapWizard::OnLayout(bool ok, const model::ZrTemplate& layout, int style)
{
    // An outcome that arrives in another state is ignored, so a repeated call cannot skip a step.
    if (m_state != State::Layout)
        return;
    if (!ok) {
        m_state = State::Cancelled;
        return;
    }
    m_setup.layout = layout;
    m_setup.style = style == 0 ? 0 : 1;
    m_state = State::Details;
}

void BaseMapWizard::OnDetails(int outcome)
{
    if (m_state != State::Details)
        return;
    switch (outcome) {
    case kDetailsCancel:
        m_state = State::Cancelled;
        break;
    case kDetailsBack:
        // Back keeps the setup, so the layout dialog reopens with the values already chosen, and a
        // changed style then leads to the other title step.
        m_state = State::Layout;
        break;
    case kDetailsNext:
        m_state = m_setup.style == 0 ? State::Title : State::TitleBlock;
        break;
    default:
        break;
    }
}

void BaseMapWizard::OnTitle(int outcome)
{
    // Both title states share these codes, which differ from those of the details step: here 0
    // finishes, there 0 cancels.
    if (m_state != State::Title && m_state != State::TitleBlock)
        return;
    switch (outcome) {
    case kTitleCancel:
        m_state = State::Cancelled;
        break;
    case kTitleBack:
        m_state = State::Details;
        break;
    case kTitleFinish:
        m_state = State::Finished;
        break;
    default:
        break;
    }
}

CommandResult DrawBaseMap(const DocumentTarget& target, BaseMapSteps& steps)
{
    model::ZrBasemap* page = target.Page();
    if (!page)
        return {};
    BaseMapWizard wizard(*page);
    while (!wizard.IsOver()) {
        switch (wizard.GetState()) {
        case BaseMapWizard::State::Layout: {
            // The dialog edits a copy: Cancel leaves the working template as it was.
            model::ZrTemplate layout = wizard.Setup().layout;
            int style = wizard.Setup().style;
            const bool ok = steps.Layout(*page, layout, style);
            wizard.OnLayout(ok, layout, style);
            break;
        }
        case BaseMapWizard::State::Details:
            // The step edits the wizard's own details, so what it changed survives a Back.
            wizard.OnDetails(steps.Details(wizard.Setup().details));
            break;
        case BaseMapWizard::State::Title:
            wizard.OnTitle(steps.Title());
            break;
        case BaseMapWizard::State::TitleBlock:
            wizard.OnTitle(steps.TitleBlock());
            break;
        default:
            break;
        }
    }
    if (wizard.GetState() != BaseMapWizard::State::Finished)
        return {};
    return FinishBaseMap(target, wizard.Setup());
}

CommandResult FinishBaseMap(const DocumentTarget& target, const BaseMapSetup& setup)
{
    if (!target.Page())
        return {};
    // The title-block dialogs have just written the texts.
    MapLabelInfo label;
    QString mapName;
    if (!target.settingsPath.isEmpty()) {
        CMapDoc::LoadMapLabelInfo(label, target.settingsPath);
        mapName = GetPrivateProfileString(QStringLiteral("MAP_LABEL"), QStringLiteral("MapName"), QString(),
                                          target.settingsPath)
                      .left(kMaxMapNameChars);
    } else {
        // Without a settings file the label stays unplaced and `mapName` empty, so the base map
        // gets a title block but no title.
        label.x = MapLabelInfo::kUnplaced;
        label.y = MapLabelInfo::kUnplaced;
    }
    ChangePage(target, [&](model::ZrBasemap& p) { PlaceBaseMap(p, setup, label, mapName); });
    return {CommandEnd::Done, {}};
}

} // namespace zr::document
