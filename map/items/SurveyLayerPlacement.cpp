/*
 * Places a line path or posting layer on a page by building a detached layer first and touching
 * the page afterwards. Both public functions work out the name and pass the shared template two
 * lambdas, one that sets the parameters and one that builds from the database. The template looks
 * the name up, then either overwrites a layer of the same kind or removes one of another kind and
 * adds the new layer, recording the change when the page has a history.
 */
#include "map/items/SurveyLayerPlacement.h"

#include "map/items/CLinePathPlot.h"
#include "map/items/CPosting.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrHtyStack.h"

#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrLanguage.h"

#include <QFileInfo>

#include <memory>

namespace zr::items {

namespace {

QString ReplaceLayerText(const QString& name, const QString& kindEnglish, const QString& kindChinese)
{
    return zr::IsEnglish() ? QStringLiteral("The map already has a layer named \"%1\" that is not a %2 layer.\n"
                                            "Replace it with the %2?")
                                 .arg(name, kindEnglish)
                           : QStringLiteral("地图中已有名为“%1”的图层，但它不是%2图层。\n是否用%2替换它？")
                                 .arg(name, kindChinese);
}

// The one way both layers reach the page: built apart, put in place only
// when the build succeeded.
template <class Layer, class Configure, class Build>
SurveyLayerPlacement PlaceSurveyLayer(zr::model::ZrBasemap& page, const QString& name, int typeCode,
                                      const QString& question, const ReplaceLayerQuestion& ask,
                                      zr::model::CBaseGroup** placed, Configure configure, Build build)
{
    if (placed)
        *placed = nullptr;
    zr::model::CBaseGroup* existing = page.FindGroup(name);
    // Type code and class must both match; otherwise the layer counts as another kind.
    Layer* same = existing && existing->type == typeCode ? dynamic_cast<Layer*>(existing) : nullptr;
    // Asked before the build, so a refusal costs no reading; an empty `ask` counts as no.
    if (existing && !same && !(ask && ask(question)))
        return SurveyLayerPlacement::Declined;

    auto fresh = std::make_unique<Layer>();
    // Starting from a copy carries over the existing layer's state that the new parameters do not
    // set.
    if (same)
        *fresh = *same;
    else
        fresh->SetViewName(zr::model::kViewData);
    // The page's coordinate system and scale steer the build.
    fresh->SetOwner(&page);
    configure(*fresh);
    if (!build(*fresh))
        return SurveyLayerPlacement::Failed;

    zr::model::ZrHtyStack* history = page.GetHistory();
    if (same) {
        // The result goes into whichever group the history returns, and into `same` without a
        // history or when it returns null.
        zr::model::CBaseGroup* target = history ? history->RecordModifyGroup(same) : nullptr;
        auto* layer = target ? static_cast<Layer*>(target) : same;
        // Saved and put back around the assignment, so the layer keeps its own tree item whatever
        // `fresh` carries.
        const auto treeItem = layer->treeItem;
        *layer = *fresh;
        layer->treeItem = treeItem;
        if (placed)
            *placed = layer;
        return SurveyLayerPlacement::Built;
    }
    if (existing) {
        // Recorded while the group is still on the page, and removed before the new layer takes
        // its name.
        if (history)
            history->RecordDeleteGroup(existing);
        page.RemoveGroup(existing);
    }
    zr::model::CBaseGroup* added = page.AddGroupToView(name, std::move(fresh), true);
    if (history && added)
        history->RecordAddGroup(added);
    if (placed)
        *placed = added;
    return SurveyLayerPlacement::Built;
}

} // namespace

QString LinePathLayerName(const ZrDataBase& db)
{
    QString name = db.GetDbName();
    // A name of four characters or fewer leaves just "Line_".
    name.chop(4);
    return QStringLiteral("Line_") + name;
}

QString PostingLayerName(ZrDataBase& db, int labelChannel)
{
    // Only the last extension goes: "a.b.zdb" gives "a.b".
    return QStringLiteral("Label_%1_%2").arg(QFileInfo(db.GetDbName()).completeBaseName(), db.GetChannelName(labelChannel));
}

SurveyLayerPlacement PlaceLinePathLayer(zr::model::ZrBasemap& page, ZrDataBase& db, const LinePathParam& param,
                                        const ReplaceLayerQuestion& ask, zr::model::CBaseGroup** placed)
{
    const QString name = LinePathLayerName(db);
    return PlaceSurveyLayer<CLinePathPlot>(
        page, name, zr::model::kGroupTypeLinePathPlot,
        ReplaceLayerText(name, QStringLiteral("line path"), QStringLiteral("测线路径")), ask, placed,
        [&param](CLinePathPlot& layer) { layer.SetPathParam(param); },
        [&db](CLinePathPlot& layer) { return layer.BuildLinePathPlot(db); });
}

SurveyLayerPlacement PlacePostingLayer(zr::model::ZrBasemap& page, ZrDataBase& db, const PostingParam& param,
                                       const ReplaceLayerQuestion& ask, zr::model::CBaseGroup** placed)
{
    const QString name = PostingLayerName(db, param.LabelChannel);
    return PlaceSurveyLayer<CPosting>(
        page, name, zr::model::kGroupTypePosting,
        ReplaceLayerText(name, QStringLiteral("value posting"), QStringLiteral("数值标注")), ask, placed,
        [&param](CPosting& layer) { layer.SetPostingParam(param); },
        [&db](CPosting& layer) { return layer.BuildPosting(db); });
}

} // namespace zr::items
