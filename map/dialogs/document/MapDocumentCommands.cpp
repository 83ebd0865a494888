/*
 * Runs the map document's commands, each as a dialog step followed by a change to the page. A
 * command first checks its target and step, then reads the step's answer, and returns Cancelled
 * while nothing has been touched. Changes run inside a MapEditScope after CAD editing has stopped,
 * either through ChangePage or, where a failed build must be undone, in a scope of the command's
 * own. The document is marked modified only once the change has succeeded, so a refusal leaves
 * that flag alone.
 */
#include "map/dialogs/document/MapDocumentCommands.h"

#include "libs/geodesy/CUnitList.h"
#include "map/items/CMapLabel.h"
#include "map/items/CMapScaleBar.h"
#include "map/model/CBaseGroup.h"
#include "map/model/MapGroupType.h"
#include "map/model/MapLabelInfo.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"

#include <memory>
#include <utility>

namespace zr::document {

model::ZrBasemap* DocumentTarget::Page() const
{
    // A null document gives a null page, so callers need only this one check before using
    // `target.doc`.
    return doc ? doc->GetBasemap() : nullptr;
}

void ChangePage(const DocumentTarget& target, const std::function<void(model::ZrBasemap&)>& change)
{
    model::ZrBasemap* page = target.Page();
    if (!page)
        return;
    {
        // The inner block ends the scope, and with it the redraw, before the modified flag is set.
        // CAD editing stops first, so `change` does not alter groups while they are being edited.
        MapEditScope scope(target.doc);
        if (target.view)
            target.view->StopCadEditing();
        change(*page);
    }
    target.doc->SetModifiedFlag(true);
}

// ---- Insert Text --------------------------------------------------------

CommandResult InsertText(const DocumentTarget& target, const TextBlockStep& step)
{
    model::ZrBasemap* page = target.Page();
    if (!page || !step)
        return {};
    std::optional<TextBlockInput> input = step();
    if (!input)
        return {};
    // Surrounding blanks are dropped before the lookup, so " Notes " finds the layer "Notes", and
    // a name of blanks alone counts as empty.
    const QString name = input->layerName.trimmed();
    if (name.isEmpty())
        return {CommandEnd::Refused, QStringLiteral("Please enter the name of the text layer.")};
    model::CBaseGroup* existing = page->FindGroup(name);
    auto* block = dynamic_cast<items::CTextBlock*>(existing);
    // The cast gives null both for a missing group and for one of another type; `existing` tells
    // the two apart, so only the second is refused.
    if (existing && !block) {
        return {CommandEnd::Refused,
                QStringLiteral("The layer <%1> exists and is not a text block. Please choose another name.").arg(name)};
    }

    if (!block) {
        // Built apart first: a file that cannot be read adds no empty layer.
        auto fresh = std::make_unique<items::CTextBlock>();
        fresh->SetTextParam(input->param);
        // The message stays empty because the block reports the unreadable file itself.
        if (!fresh->BuildTextBlock())
            return {CommandEnd::Refused, {}};
        // The block is captured by reference because std::function needs a copyable callable,
        // which a lambda owning a unique_ptr is not. ChangePage calls it before returning, so the
        // reference stays valid.
        ChangePage(target, [&](model::ZrBasemap& p) { p.AddGroupToView(name, std::move(fresh), true); });
        return {CommandEnd::Done, {}};
    }
    // ChangePage is not used here because it would mark the document modified even when the
    // rebuild fails.
    bool built = false;
    {
        MapEditScope scope(target.doc);
        if (target.view)
            target.view->StopCadEditing();
        // A file that cannot be read leaves the block and its settings as they were.
        const items::TextBlockParam old = block->GetTextParam();
        block->SetTextParam(input->param);
        built = block->BuildTextBlock();
        if (!built)
            block->SetTextParam(old);
    }
    if (!built)
        return {CommandEnd::Refused, {}};
    target.doc->SetModifiedFlag(true);
    return {CommandEnd::Done, {}};
}

// ---- Custom Text --------------------------------------------------------

CommandResult CustomText(const DocumentTarget& target, const TextBalloonStep& step)
{
    model::ZrBasemap* page = target.Page();
    if (!page || !step)
        return {};
    std::optional<items::TextBalloonParam> param = step();
    // The balloon is measured in the view it was drawn in.
    if (!param || !target.view || !page->GetDrawContext())
        return {};
    auto balloon = std::make_unique<items::CTextBalloon>();
    balloon->SetBalloonParam(std::move(*param));
    // Building comes before the page is touched, so a balloon that fails leaves the previous one
    // in place.
    if (!balloon->BuildTextBalloon(*page->GetDrawContext()))
        return {CommandEnd::Refused, {}};
    ChangePage(target, [&](model::ZrBasemap& p) { p.AddGroupToView(kKeyTextBalloon, std::move(balloon), true); });
    return {CommandEnd::Done, {}};
}

// ---- Insert Label -------------------------------------------------------

CommandResult InsertLabel(const DocumentTarget& target, const InsertLabelSteps& steps)
{
    if (!target.Page() || !steps.chooseStyle)
        return {};
    int kind = 0;
    // The answer and the block's kind run in opposite directions: answer 0 (standard) gives kind
    // 1, answer 1 (simple) gives kind 0. Cancelling the second dialog also ends the command with
    // nothing changed.
    switch (steps.chooseStyle()) {
    case 0:
        if (!steps.titleBlock || !steps.titleBlock())
            return {};
        kind = 1;
        break;
    case 1:
        if (!steps.figureTitle || !steps.figureTitle())
            return {};
        kind = 0;
        break;
    default:
        return {};
    }
    // Loaded only after the dialog has closed, since that dialog writes the texts read here.
    MapLabelInfo info;
    if (!target.settingsPath.isEmpty()) {
        CMapDoc::LoadMapLabelInfo(info, target.settingsPath);
    } else {
        info.x = MapLabelInfo::kUnplaced;
        info.y = MapLabelInfo::kUnplaced;
    }
    ChangePage(target, [&](model::ZrBasemap& p) {
        auto block = std::make_unique<items::CMapLabel>();
        block->SetLabelInfo(info);
        block->Style = kind;
        p.PlaceMapLabel(std::move(block));
    });
    return {CommandEnd::Done, {}};
}

// ---- Redraw Scale Bar ---------------------------------------------------

items::CMapScaleBar* FindScaleBar(const model::ZrBasemap& page)
{
    // The current name wins over the old one. A group under either name that is not a scale bar
    // fails the cast and is passed over.
    for (const QString& key : {model::kKeyScaleBar, kKeyOldScaleBar})
        if (auto* bar = dynamic_cast<items::CMapScaleBar*>(page.FindGroup(key)))
            return bar;
    return nullptr;
}

ScaleBarSettings ScaleBarDefaults(const model::ZrBasemap& page)
{
    // Supplies the starting values when the page has no bar, so the dialog shows what a new bar
    // would use.
    const items::CMapScaleBar fresh;
    const items::CMapScaleBar* bar = FindScaleBar(page);
    const items::CMapScaleBar& from = bar ? *bar : fresh;
    ScaleBarSettings s;
    s.unitText = from.GetUnitText();
    s.x = from.X;
    s.y = from.Y;
    s.barStyle = from.BarStyle;
    s.decimals = from.Decimals;
    s.labelUnit = from.LabelUnit;
    return s;
}

CommandResult RedrawScaleBar(const DocumentTarget& target, const ScaleBarStep& step)
{
    model::ZrBasemap* page = target.Page();
    if (!page || !step)
        return {};
    ScaleBarSettings s = ScaleBarDefaults(*page);
    if (!step(s))
        return {};
    const auto apply = [&](items::CMapScaleBar& bar, const model::ZrBasemap& p) {
        // The ground length is not among the dialog's settings; it is worked out again from the
        // page scale and the chosen unit. At 1:25000 a centimetre covers 250 m, so a unit ratio of
        // 1000 gives 0.25.
        bar.GroundDistance = p.GetScaleDenominator() / 100.0 / CUnitList().findRatioInProj(s.unitText);
        bar.UnitText = s.unitText;
        bar.X = s.x;
        bar.Y = s.y;
        bar.BarStyle = s.barStyle;
        bar.Decimals = s.decimals;
        bar.LabelUnit = s.labelUnit;
    };
    // The page changed: it is marked modified like every other change.
    ChangePage(target, [&](model::ZrBasemap& p) {
        if (items::CMapScaleBar* bar = FindScaleBar(p)) {
            apply(*bar, p);
            // A bar already on the page must be rebuilt to show its new settings. It stays in its
            // group, so one found under the old name keeps that name.
            bar->BuildScaleBar();
            return;
        }
        auto bar = std::make_unique<items::CMapScaleBar>();
        apply(*bar, p);
        p.PlaceScaleBar(std::move(bar));
    });
    return {CommandEnd::Done, {}};
}

// ---- Redraw Mesh Lines --------------------------------------------------

items::MeshLineParam MeshLineDefaults(const model::ZrBasemap& page)
{
    if (const auto* mesh = dynamic_cast<const items::CRefGridLine*>(page.FindMeshLines()))
        return mesh->Param;
    return items::MeshLineParam();
}

CommandResult RedrawMeshLines(const DocumentTarget& target, const MeshLinesStep& step)
{
    model::ZrBasemap* page = target.Page();
    if (!page || !step)
        return {};
    items::MeshLineParam param = MeshLineDefaults(*page);
    if (!step(param))
        return {};
    auto mesh = std::make_unique<items::CRefGridLine>();
    mesh->Param = param;
    QString refused;
    {
        MapEditScope scope(target.doc);
        if (target.view)
            target.view->StopCadEditing();
        // The old lines wait aside: a spacing the new ones refuse puts them back.
        std::unique_ptr<model::CBaseGroup> old;
        // Detaching passes ownership to `old`, which keeps the lines alive for a refusal; on
        // success they are destroyed when the scope's block ends.
        if (model::CBaseGroup* current = page->FindMeshLines())
            old = page->DetachGroup(current);
        auto* placed = dynamic_cast<items::CRefGridLine*>(page->PlaceMeshLines(std::move(mesh)));
        // The refusal is known only after placing, when the lines carry a build message. The
        // refused group is removed before the old one returns under the same key; if there was
        // none, the page is again without mesh lines.
        if (placed && !placed->GetBuildMessage().isEmpty()) {
            refused = placed->GetBuildMessage();
            page->RemoveGroup(placed);
            if (old)
                page->AddGroupToView(model::kKeyMeshLines, std::move(old), true);
        }
    }
    if (!refused.isEmpty())
        return {CommandEnd::Refused, refused};
    // The page changed: it is marked modified like every other change.
    target.doc->SetModifiedFlag(true);
    return {CommandEnd::Done, {}};
}

// ---- Dialogs that change the page themselves ----------------------------

CommandResult RunPageDialog(const DocumentTarget& target, const PageDialogStep& step)
{
    model::ZrBasemap* page = target.Page();
    if (!page || !step)
        return {};
    // The dialog changes the page itself (inside its own edit scope).
    if (!step(*page))
        return {};
    target.doc->SetModifiedFlag(true);
    if (target.view)
        target.view->RefreshView(true);
    return {CommandEnd::Done, {}};
}

bool HasProfilePlot(const model::ZrBasemap& page)
{
    // Looks at the group's type, not its key, so a plot stored under any name is found; null
    // entries are skipped.
    for (const auto& [key, group] : page.Groups())
        if (group && group->type == model::kGroupTypeProfilePlot)
            return true;
    return false;
}

} // namespace zr::document
