#pragma once
// Puts the line paths or the value posting of a line database on a map page
// under the layer name the commands give them. A layer of that name is
// rebuilt only when it is of the builder's kind; a layer of another kind is
// replaced only when the question says yes. The page changes only when the
// build succeeded: a failed, cancelled or declined build leaves the page, its
// layers and its undo history as they were.
#include <QString>

#include <functional>

class ZrDataBase;

namespace zr::model {
class CBaseGroup;
class ZrBasemap;
}

namespace zr::items {

struct LinePathParam;
struct PostingParam;

// Asked before a layer of another kind is replaced, with the question's
// text; true replaces it. Empty: never replace.
using ReplaceLayerQuestion = std::function<bool(const QString& text)>;

enum class SurveyLayerPlacement {
    Built,    // the layer is on the page, built
    Declined, // the question was answered no; nothing changed
    Failed,   // the build failed or was cancelled; nothing changed
};

// "Line_" and the database name less its last four characters (".zdb").
QString LinePathLayerName(const ZrDataBase& db);
// "Label_<database name without extension>_<posted column's name>".
QString PostingLayerName(ZrDataBase& db, int labelChannel);

// Builds the line paths of `db` with `param` into the layer LinePathLayerName
// on `page`: an existing line path layer of that name is rebuilt (its
// earlier state recorded in the page's undo history); a new layer goes first
// in the "Data" view, its addition recorded. `placed` receives the layer on
// the page when built.
SurveyLayerPlacement PlaceLinePathLayer(zr::model::ZrBasemap& page, ZrDataBase& db, const LinePathParam& param,
                                        const ReplaceLayerQuestion& ask, zr::model::CBaseGroup** placed = nullptr);
// The same for the posting of `param.LabelChannel`, under PostingLayerName.
SurveyLayerPlacement PlacePostingLayer(zr::model::ZrBasemap& page, ZrDataBase& db, const PostingParam& param,
                                       const ReplaceLayerQuestion& ask, zr::model::CBaseGroup** placed = nullptr);

} // namespace zr::items
