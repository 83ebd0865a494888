#pragma once
// The one way a map dialog puts a layer built from data on a page. The layer
// is built apart from the page (reading only the data and the page's
// transform); only a successful build touches the page, inside one edit
// scope, so a failed, cancelled or declined build leaves the page, its
// layers and its undo history exactly as they were.
//  - A group of the layer's name is reused only when its type code is the
//    builder's: the new features (and the layer's own settings) take the
//    place of its old ones, while its name, view, visibility, order, opacity
//    and mask stay.
//  - A group of the name but of another kind is replaced only after the user
//    agreed; its removal and the new layer's addition are recorded.
//  - A new layer goes first in its view, its addition recorded.
#include "map/model/CBaseGroup.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>

class QWidget;

namespace zr {
class CMapDoc;
}
namespace zr::model {
class ZrBasemap;
}

namespace zr::mapdlg {

enum class LayerBuildResult {
    Built,    // the layer is on the page, built
    Declined, // the user said No to a question; nothing changed
    Failed,   // the build failed or was cancelled; nothing changed
};

// How the rebuild of a reused group enters the undo history.
enum class ReuseRecord {
    None,   // no record: undo does not bring the earlier features back
    Modify, // the group's earlier state is recorded
};

struct LayerBuildRequest {
    QString name;     // the group's name on the page
    int typeCode = 0; // the builder's group type code
    // The kind, named in the replace question ("line path", "测线路径").
    QString kindEnglish;
    QString kindChinese;
    QString caption;  // caption of the question; empty: "Tip!"
    ReuseRecord reuseRecord = ReuseRecord::None;
};

// The question asked before a group of another kind is replaced.
QString ReplaceLayerQuestion(const LayerBuildRequest& request);

class MapLayerBuild {
public:
    // `doc` may be null (a page alone, as tools and tests hold it): then no
    // edit scope, busy mark or modified flag is involved. Questions go to
    // `parent`, or to `ask` when set (tests, and callers with their own).
    MapLayerBuild(zr::CMapDoc* doc, zr::model::ZrBasemap& page, QWidget* parent = nullptr);

    using Question = std::function<bool(const QString& text, const QString& caption)>;
    void SetQuestion(Question ask) { m_ask = std::move(ask); }

    // Builds a layer of type `Layer` (zr::model::CBaseGroup itself for a
    // plain group of features). `build` fills a detached layer whose owner is
    // the page: a copy of the reused group's settings (without its features)
    // or a new layer; it returns false when the build failed or was cancelled
    // (it says why itself). `placed` receives the layer on the page.
    template <class Layer>
    LayerBuildResult Build(const LayerBuildRequest& request, const std::function<bool(Layer&)>& build,
                           Layer** placed = nullptr);

    // The page the layers go to.
    zr::model::ZrBasemap& Page() const { return m_page; }

    // The type-free steps Build runs; a layer type is brought in by three
    // functions: a detached layer (a copy of `same`'s settings when given),
    // the build, and the transfer of a built layer's settings into the group
    // that keeps its place.
    struct LayerOps {
        std::function<std::unique_ptr<zr::model::CBaseGroup>(const zr::model::CBaseGroup* same)> make;
        std::function<bool(zr::model::CBaseGroup& fresh)> build;
        std::function<void(zr::model::CBaseGroup& target, const zr::model::CBaseGroup& fresh)> assign;
    };
    LayerBuildResult BuildWith(const LayerBuildRequest& request, const LayerOps& ops,
                               zr::model::CBaseGroup** placed);

private:
    bool Ask(const QString& text, const QString& caption) const;

    zr::CMapDoc* m_doc;
    zr::model::ZrBasemap& m_page;
    QWidget* m_parent;
    Question m_ask;
};

namespace detail {

// A layer type that can hand over its own settings alone (without its base
// part or features) says so with AssignOwnSettings; its rebuilds then copy
// only those, not every feature of the group they replace.
template <class Layer>
concept LayerWithOwnSettings = requires(Layer& a, const Layer& b) { a.AssignOwnSettings(b); };

// A detached layer with the settings of `same`, a group on a page that may
// be drawing: it is only read (its features are copied, then dropped).
template <class Layer>
void CopyLayerSettings(Layer& fresh, const Layer& same)
{
    if constexpr (LayerWithOwnSettings<Layer>) {
        fresh.AssignOwnSettings(same);
    } else if constexpr (std::is_same_v<Layer, zr::model::CBaseGroup>) {
        (void)fresh;
        (void)same;
    } else {
        fresh = same;
        fresh.ClearFeatures();
        fresh.treeItem = nullptr;
    }
}

// Copies the settings of `source` into `target`, a group on a page that is
// not drawing (inside an edit scope): for typed layers the base part and the
// layer's own fields; the features of both stay where they are, and so does
// the target's place in the layer tree.
template <class Layer>
void AssignLayerSettings(Layer& target, const Layer& source)
{
    if constexpr (LayerWithOwnSettings<Layer>) {
        // The target keeps its base part (name, view, visibility, mask...).
        target.AssignOwnSettings(source);
    } else if constexpr (std::is_same_v<Layer, zr::model::CBaseGroup>) {
        // A plain group has no settings beyond the ones the reused group
        // keeps.
        (void)target;
        (void)source;
    } else {
        // The layer types copy their base part and settings together; the
        // features are set aside on both sides so that none is copied, and
        // each side gets its own back.
        zr::model::CBaseGroup targetFeatures;
        zr::model::CBaseGroup sourceFeatures;
        auto& src = const_cast<Layer&>(source);
        target.SwapFeatures(targetFeatures);
        src.SwapFeatures(sourceFeatures);
        const auto treeItem = target.treeItem;
        target = source;
        target.treeItem = treeItem;
        src.SwapFeatures(sourceFeatures);
        target.SwapFeatures(targetFeatures);
    }
}

} // namespace detail

template <class Layer>
LayerBuildResult MapLayerBuild::Build(const LayerBuildRequest& request, const std::function<bool(Layer&)>& build,
                                      Layer** placed)
{
    LayerOps ops;
    ops.make = [](const zr::model::CBaseGroup* same) -> std::unique_ptr<zr::model::CBaseGroup> {
        auto fresh = std::make_unique<Layer>();
        if (const auto* typed = dynamic_cast<const Layer*>(same))
            detail::CopyLayerSettings(*fresh, *typed);
        return fresh;
    };
    ops.build = [&build](zr::model::CBaseGroup& fresh) { return build(static_cast<Layer&>(fresh)); };
    ops.assign = [](zr::model::CBaseGroup& target, const zr::model::CBaseGroup& fresh) {
        detail::AssignLayerSettings(static_cast<Layer&>(target), static_cast<const Layer&>(fresh));
    };
    zr::model::CBaseGroup* result = nullptr;
    const LayerBuildResult outcome = BuildWith(request, ops, &result);
    if (placed)
        *placed = static_cast<Layer*>(result);
    return outcome;
}

// The line-width ratio of a symbol's edge: (index + 1) x 0.025, with the
// first choice ("Standard") counted as index 3 ("Medium").
double EdgeWeightRatio(int index);

// After a build that left out points that could not be converted into the
// map's coordinate system: one message with their count; none for 0.
QString UnconvertedPointsText(std::int64_t count);
void ReportUnconvertedPoints(std::int64_t count, QWidget* parent = nullptr);

} // namespace zr::mapdlg
