#pragma once
// The walk the symbol builds share over the points of a line database:
// the selected lines' X and Y columns brought into the page's coordinates
// line by line, progress on the global display (per line and every few
// thousand points), and the points the map's system refused counted.
#include "map/items/SurveyColumns.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/MapProgress.h"
#include "map/model/ZrBasemap.h"

#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zr::mapdlg {

enum class SurveyPointWalk {
    Done,
    NoCoordinateColumns, // the database names no X or no Y column
    Cancelled,           // the user stopped the progress display
};

// Walks the points of the selected lines of `db` under the progress display
// titled `title`. For each line with X and Y columns, `readLine(line, n)`
// reads what the build needs of its n points and returns how many of them
// to visit (at most n). Of those, `keep(j)` leaves point j out when false;
// a kept point without map coordinates is counted in `unconverted` when
// the map's system refused it, and any other goes to `place(j, x, y)`.
// Done, the data extent of `group` is brought up to date.
template <class ReadLine, class Keep, class Place>
SurveyPointWalk WalkSurveyPoints(ZrDataBase& db, const zr::model::ZrBasemap& page, const QString& title,
                                 zr::model::CBaseGroup& group, std::int64_t& unconverted, ReadLine readLine,
                                 Keep keep, Place place)
{
    const int xChannel = db.GetXIndex();
    const int yChannel = db.GetYIndex();
    if (xChannel < 0 || yChannel < 0)
        return SurveyPointWalk::NoCoordinateColumns;
    const std::unique_ptr<ZrTransform> transform =
        zr::items::MakeSurveyToMapTransform(db.GetProjParam(), page.GetProj4String());

    const int lineCount = db.GetLineCount();
    const std::int64_t total = zr::items::SelectedPointCount(db, xChannel);
    zr::model::SetGlobalProgressTitle(title);
    zr::model::ScopedGlobalProgress display(500);
    if (!zr::model::StepGlobalProgress(0, 100))
        return SurveyPointWalk::Cancelled;
    zr::items::PointProgress progress(total);

    std::vector<double> xs, ys;
    std::vector<char> usable;
    std::int64_t done = 0;
    for (int e = 0; e < lineCount; ++e) {
        if (!db.GetLineSelect(e))
            continue;
        ZrLine* line = db.GetLine(e);
        if (!line || !zr::items::ReadLineXY(*line, xChannel, yChannel, nullptr, xs, ys))
            continue;
        const std::size_t n = xs.size();
        // The line's start is a progress point of its own.
        if (!zr::model::StepGlobalProgress(done, total < 1 ? 1 : total))
            return SurveyPointWalk::Cancelled;
        const std::size_t visited = readLine(*line, n);
        zr::items::ConvertMarkingUsable(transform.get(), xs, ys, usable);

        for (std::size_t j = 0; j < visited; ++j) {
            if (!progress.Step(done + static_cast<std::int64_t>(j)))
                return SurveyPointWalk::Cancelled;
            if (!keep(j))
                continue;
            if (zr::items::IsMissingSample(xs[j]) || zr::items::IsMissingSample(ys[j])) {
                if (transform && usable[j])
                    ++unconverted;
                continue;
            }
            place(j, xs[j], ys[j]);
        }
        done += static_cast<std::int64_t>(n);
    }
    zr::model::D2DBox extent;
    group.GetDataExtent(&extent);
    zr::model::StepGlobalProgress(100, 100);
    return SurveyPointWalk::Done;
}

// A walk's outcome as a build's result: `Result` names Built,
// NoCoordinateColumns and Cancelled.
template <class Result>
Result BuildResultOf(SurveyPointWalk walk)
{
    switch (walk) {
    case SurveyPointWalk::NoCoordinateColumns:
        return Result::NoCoordinateColumns;
    case SurveyPointWalk::Cancelled:
        return Result::Cancelled;
    case SurveyPointWalk::Done:
        break;
    }
    return Result::Built;
}

} // namespace zr::mapdlg
