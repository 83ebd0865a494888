/*
 * Builds contour lines from a section grid and puts them on a page as a layer, or renews the layer
 * already there. PlaceSectionContours checks the request, asks its questions, then fills a layer
 * held apart from the page through ApplyTo and CreateFromGrid. After a successful build it moves
 * the result into the existing contour layer, or adds the new layer, first detaching one of
 * another kind. The history records of that change are held in one group. ApplyTo and From copy
 * the same fields in opposite directions and have to be extended together.
 */
#include "section/dialogs/SectionContourBuild.h"

#include "app/progress/ZrBusyGuard.h"
#include "map/dialogs/contour/ContourLayerPlacement.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/MapGroupType.h"
#include "map/model/ZrSecBasemap.h"
#include "map/view/MapEditScope.h"
#include "map/view/ZrPageDocument.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SecCompoundRecord.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/layers/CSectionContour.h"
#include "section/layers/CSectionGrid.h"

#include <QLocale>

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace zr::section {

QString SectionContoursName() { return QStringLiteral("Section Contours"); }

// Has to run before CreateFromGrid, which builds from the layer's own fields. When an existing
// layer is renewed it runs a second time, on the layer that stays on the page.
void SectionContourSettings::ApplyTo(CSectionContour& layer, const QString& gridName) const
{
    layer.LabelSize = labelSize;
    layer.LabelFont = labelFont;
    layer.LabelColor = labelColor;
    layer.LabelBold = labelBold;
    layer.LabelDecimal = labelDecimal;
    layer.LabelType = labelType;
    // The grid's name is a parameter because it is no part of the settings; From does not return
    // it either.
    layer.GridName = gridName;
    layer.Smoothing = smoothing;
    layer.ColorScheme = colorScheme;
    layer.ColorTemplate = templatePath;
    layer.ColorTransform = colorTransform;
    layer.GradeCount = gradeCount;
    layer.Levels = levels;
    layer.LevelColors = colors;
    layer.LevelLabels = labels;
    layer.LevelWidths = widths;
}

// The result is a copy, so changing it does not affect the layer until ApplyTo is called.
SectionContourSettings SectionContourSettings::From(const CSectionContour& layer)
{
    SectionContourSettings s;
    s.labelSize = layer.LabelSize;
    s.labelFont = layer.LabelFont;
    s.labelColor = layer.LabelColor;
    s.labelBold = layer.LabelBold;
    s.labelDecimal = layer.LabelDecimal;
    s.labelType = layer.LabelType;
    s.smoothing = layer.Smoothing;
    s.colorScheme = layer.ColorScheme;
    s.templatePath = layer.ColorTemplate;
    s.colorTransform = layer.ColorTransform;
    s.gradeCount = layer.GradeCount;
    s.levels = layer.Levels;
    s.colors = layer.LevelColors;
    s.labels = layer.LevelLabels;
    s.widths = layer.LevelWidths;
    return s;
}

QString ManyLevelsQuestion(long long levels)
{
    // The C locale writes plain digits without group separators, whatever the user's locale: 12000
    // becomes "12000".
    const QString count = QLocale::c().toString(levels);
    return IsEnglish() ? QStringLiteral("These settings give %1 contour levels; building them can take a long time "
                                        "and a lot of memory.\nBuild them anyway?")
                             .arg(count)
                       : QStringLiteral("当前设置将生成 %1 条等值线层级，生成可能耗时很长并占用大量内存。\n仍要生成吗？")
                             .arg(count);
}

namespace {

// Returns true for Yes. An ask function in the request takes the place of the message box, and
// request.parent is then not used.
bool AskContourQuestion(const SectionContourRequest& request, const QString& text)
{
    const QString caption = request.caption.isEmpty() ? QStringLiteral("Tip!") : request.caption;
    if (request.ask)
        return request.ask(text, caption);
    return zr::ZrMessageBox::AskYesNo(text, caption, request.parent);
}

QString ContourReplaceQuestion(const QString& name)
{
    return IsEnglish() ? QStringLiteral("The view already has a layer named \"%1\" that is not a contour layer.\n"
                                        "Replace it with the contours?")
                             .arg(name)
                       : QStringLiteral("视图中已有名为“%1”的图层，但它不是等值线图层。\n是否用等值线替换它？").arg(name);
}

} // namespace

// Runs in a fixed order: checks, questions, build, then the change of the page. Each return before
// the history group is opened leaves the page's layers as they were, so a new check that can fail
// belongs above that point.
SectionContourOutcome PlaceSectionContours(const SectionContourRequest& request,
                                           const SectionContourSettings& settings)
{
    using zr::model::CBaseGroup;
    SectionContourOutcome outcome;
    // The outcome starts as Failed, so a missing page or grid is reported as a failure with an
    // empty reason.
    if (!request.page || !request.grid)
        return outcome;
    zr::model::ZrSecBasemap& page = *request.page;
    // The layer edited must still be on this page.
    if (request.edited && page.FindGroup(page.GroupKey(request.edited)) != request.edited)
        return outcome;

    const auto levels = static_cast<long long>(settings.levels.size());
    // The larger of the two limits counts. If the user already agreed to 5000 levels and that is
    // above the fixed limit, 5000 levels build without a question, while 5001 ask again.
    const long long askAbove =
        std::max(static_cast<long long>(zr::contour::kLevelsAskAbove), request.levelsAccepted);
    if (levels > askAbove && !AskContourQuestion(request, ManyLevelsQuestion(levels))) {
        outcome.result = SectionContourResult::Declined;
        return outcome;
    }

    // The build steps the progress display, which lets events through: the
    // document is busy meanwhile, and the views keep their last image.
    std::optional<ZrBusyGuard> busy;
    // Declared after the busy guard, so it is destroyed first: the edit scope ends while the
    // document is still busy. Both last until the function returns, on early returns too.
    std::optional<zr::MapEditScope> scope;
    if (request.doc) {
        busy.emplace(request.doc);
        scope.emplace(request.doc);
    }

    // An edited layer keeps its own name and view, even if the grid belongs to another view;
    // otherwise the grid decides the view.
    const QString name = request.edited ? request.edited->name : SectionContoursName();
    const int viewId = request.edited ? request.edited->GetViewId() : request.grid->GetViewId();
    const QString viewName = request.edited ? request.edited->GetViewName() : request.grid->GetViewName();
    CBaseGroup* existing = request.edited ? request.edited : page.FindGroupInView(name, viewId);
    // Both the type number and the class must match. A layer that passes only one of the tests
    // counts as another kind and is replaced only after a question.
    auto* same = existing && existing->type == zr::model::kGroupTypeSectionContour
                     ? dynamic_cast<CSectionContour*>(existing)
                     : nullptr;
    if (existing && !same && !AskContourQuestion(request, ContourReplaceQuestion(name))) {
        outcome.result = SectionContourResult::Declined;
        return outcome;
    }

    // Owned here until it is added to the page, so a failed or cancelled build simply destroys it.
    auto fresh = std::make_unique<CSectionContour>();
    fresh->name = name;
    fresh->SetViewName(viewName);
    fresh->SetViewId(viewId);
    // The page's scale sizes the labels; the layer reads it without being
    // on the page.
    fresh->SetOwner(&page);
    settings.ApplyTo(*fresh, request.grid->GetName());
    // The only step that computes the contours. Its message is copied out before the layer that
    // holds it goes away.
    if (!fresh->CreateFromGrid(request.grid)) {
        outcome.why = fresh->GetBuildMessage();
        return outcome;
    }
    // The layer the build replaces must still be where it was found.
    if (!request.edited && page.FindGroupInView(name, viewId) != existing) {
        return outcome;
    }

    zr::model::CSecHTYStack* history = page.GetHistory();
    // Groups the records made below, so that a removal and the addition that follows it are undone
    // together. The history may be null, which is why each record call is guarded.
    SecHistoryGroup step(history);
    CSectionContour* placed = nullptr;
    if (same) {
        // The edit record keeps the layer as it was and leaves a copy on the
        // page, which takes the new lines, frame and settings; its name, view,
        // visibility and place in the tree stay.
        CSectionContour* target = same;
        if (history) {
            // The count before the edit record marks where to cut the history if the copy turns
            // out to be unusable.
            const int before = history->GetCount();
            CBaseGroup* copy = history->RecordEditGroup(same);
            if (auto* typed = dynamic_cast<CSectionContour*>(copy)) {
                // From here the copy is the layer on the page and the old object belongs to the
                // edit record. Callers must go on with outcome.layer, not with the pointer they
                // passed in.
                target = typed;
            } else if (copy) {
                // A copy without the layer's own fields cannot take them:
                // the layer goes back and is rebuilt where it is.
                history->Undo();
                // Undo puts the original layer back, and the discard then drops the undone record
                // so that it cannot be redone. The target is still the original layer.
                history->DiscardFrom(before);
            }
        }
        settings.ApplyTo(*target, request.grid->GetName());
        target->Frame = fresh->Frame;
        // The new lines go to the target and its previous ones to the fresh layer, which frees
        // them when the function ends.
        target->SwapFeatures(*fresh);
        placed = target;
    } else {
        if (existing) {
            // Detaching hands over ownership. With a history the record takes the old layer for
            // undo; without one it is destroyed at the end of this block.
            std::unique_ptr<CBaseGroup> old = page.DetachGroup(existing);
            if (history)
                history->RecordDeleteGroup(std::move(old));
        }
        // The page takes ownership and fresh is empty afterwards, so everything below has to use
        // the returned pointer.
        CBaseGroup* added = page.AddGroup(name, std::move(fresh), viewName, viewId, true);
        placed = dynamic_cast<CSectionContour*>(added);
        if (history && added)
            history->RecordAddGroup(added);
    }
    // Closes the group once the layer records are complete, before the view is rescaled.
    step.Close();

    if (const zr::model::ParentName* view = page.GetViewById(placed ? placed->GetViewId() : viewId)) {
        // A copy of the rectangle, passed as both the old and the new one: the view is laid out
        // again but keeps its place and size.
        const zr::model::D2DBox rect = view->rcView;
        page.RescaleView(view->nId, rect, rect);
    }
    if (request.doc)
        request.doc->SetModifiedFlag(true);
    outcome.layer = placed;
    // A null placed means that no contour layer came back from the page, so the result is Failed
    // even though the build itself worked.
    outcome.result = placed ? SectionContourResult::Built : SectionContourResult::Failed;
    return outcome;
}

} // namespace zr::section
