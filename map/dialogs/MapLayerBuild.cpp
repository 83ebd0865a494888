/*
 * Puts a freshly built layer on a map page, either into the group that already has its name or as
 * a new one. BuildWith looks up the name, asks before replacing a group of another kind, and lets
 * the caller's functions make and fill a detached layer. Only then does it open an edit scope and
 * change the page and its history. The smaller functions supply the question, an edge width ratio
 * and the message about left-out points.
 */
#include "map/dialogs/MapLayerBuild.h"

#include "app/progress/ZrBusyGuard.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapEditScope.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"


#include <optional>

namespace zr::mapdlg {

QString ReplaceLayerQuestion(const LayerBuildRequest& request)
{
    return zr::IsEnglish() ? QStringLiteral("The map already has a layer named \"%1\" that is not a %2 layer.\n"
                                            "Replace it with the %2?")
                                 .arg(request.name, request.kindEnglish)
                           : QStringLiteral("地图中已有名为“%1”的图层，但它不是%2图层。\n是否用%2替换它？")
                                 .arg(request.name, request.kindChinese);
}

MapLayerBuild::MapLayerBuild(zr::CMapDoc* doc, zr::model::ZrBasemap& page, QWidget* parent)
    : m_doc(doc), m_page(page), m_parent(parent)
{
}

bool MapLayerBuild::Ask(const QString& text, const QString& caption) const
{
    if (m_ask)
        return m_ask(text, caption);
    return zr::ZrMessageBox::AskYesNo(text, caption, m_parent);
}

LayerBuildResult MapLayerBuild::BuildWith(const LayerBuildRequest& request, const LayerOps& ops,
                                          zr::model::CBaseGroup** placed)
{
    using zr::model::CBaseGroup;
    // Cleared first, so that the caller reads null after any early return.
    if (placed)
        *placed = nullptr;
    // A long build steps the progress display, which lets events through:
    // the document is busy meanwhile, so no other command changes or closes
    // it under the build.
    std::optional<ZrBusyGuard> busy;
    if (m_doc)
        busy.emplace(m_doc);

    CBaseGroup* existing = m_page.FindGroup(request.name);
    // Null both for a free name and for a group of another kind; `existing` tells these two apart
    // below.
    CBaseGroup* same = existing && existing->type == request.typeCode ? existing : nullptr;
    if (existing && !same) {
        const QString caption = request.caption.isEmpty() ? QStringLiteral("Tip!") : request.caption;
        if (!Ask(ReplaceLayerQuestion(request), caption))
            return LayerBuildResult::Declined;
    }

    // When a group of another kind is being replaced, `same` is null, so none of its settings
    // reach the new layer.
    std::unique_ptr<CBaseGroup> fresh = ops.make(same);
    if (!fresh)
        return LayerBuildResult::Failed;
    fresh->name = request.name;
    // The page's coordinate system and scale steer the build; the layer
    // reads them without being on the page.
    fresh->SetOwner(&m_page);
    if (!ops.build(*fresh))
        return LayerBuildResult::Failed;
    // Whatever happened meanwhile, the group the build replaces must still
    // be the one it found.
    if (m_page.FindGroup(request.name) != existing)
        return LayerBuildResult::Failed;

    // Declared out here so that the scope, once opened, lasts until the function returns and
    // covers the history records too.
    std::optional<zr::MapEditScope> scope;
    if (m_doc)
        scope.emplace(m_doc);
    zr::model::ZrHtyStack* history = m_page.GetHistory();
    CBaseGroup* result = nullptr;
    if (same) {
        CBaseGroup* target = same;
        // The record is made before anything is assigned, while the group still has its earlier
        // state. When the history hands back a group, the changes go into that one instead of
        // `same`.
        if (request.reuseRecord == ReuseRecord::Modify && history)
            if (CBaseGroup* clone = history->RecordModifyGroup(same))
                target = clone;
        ops.assign(*target, *fresh);
        // The old features end up in `fresh` and are destroyed with it on return.
        target->SwapFeatures(*fresh);
        result = target;
    } else {
        if (existing) {
            // Recorded before the removal, while the group is still on the page.
            if (history)
                history->RecordDeleteGroup(existing);
            m_page.RemoveGroup(existing);
        }
        result = m_page.AddGroupToView(request.name, std::move(fresh), true);
        if (history && result)
            history->RecordAddGroup(result);
    }
    if (m_doc)
        m_doc->SetModifiedFlag(true);
    if (placed)
        *placed = result;
    return result ? LayerBuildResult::Built : LayerBuildResult::Failed;
}

double EdgeWeightRatio(int index)
{
    // Index 0 counts as 3 and gives (3 + 1) * 0.025 = 0.1, the same as index 3; index 1 gives
    // 0.05.
    const int effective = index == 0 ? 3 : index;
    return (effective + 1) * 0.025;
}

QString UnconvertedPointsText(std::int64_t count)
{
    const QString n = QString::number(count);
    return zr::IsEnglish()
               ? QStringLiteral("%1 points could not be converted into the map's coordinate system and were left out.")
                     .arg(n)
               : QStringLiteral("%1 个点无法转换到地图的坐标系，已略去。").arg(n);
}

void ReportUnconvertedPoints(std::int64_t count, QWidget* parent)
{
    if (count <= 0)
        return;
    zr::ZrMessageBox::Warning(UnconvertedPointsText(count), QStringLiteral("Tip!"), parent);
}

} // namespace zr::mapdlg
