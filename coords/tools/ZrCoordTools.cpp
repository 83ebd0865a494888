/*
 * Carries out the coordinate runs on a database between SetCheckpoint and ClearCheckpoint.
 * RunConversion and RunLocalConversion find the input columns, obtain the output columns and give
 * ConvertPairs a converter with one filter for its inputs and one for its results; RunGapFill
 * sends its two columns through FillColumn. A pass stops when the progress callback answers false,
 * and Abandon then takes the database back to the checkpoint. Other endings only clear the
 * checkpoint, so what was written stays. Storage entries, current columns and the database's
 * system change only after a finished RunConversion.
 */
#include "coords/tools/ZrCoordTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "coords/tools/ProjStorage.h"
#include "database/tools/interp/ZrNullFill.h"
#include "libs/geodesy/CLocalCoordinateTransform.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/GeoRecords.h"
#include "libs/geodesy/ZrTransform.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrLanguage.h"

namespace zr::coords {

namespace {

QString Msg(const char* en, const char* zh)
{
    return IsEnglish() ? QString::fromUtf8(en) : QString::fromUtf8(zh);
}

// An exact comparison is meant: a missing value is this one marker value, not a range of values
// near it.
bool IsNull(double v)
{
    return v == ZR_NULL_VALUE;
}

// The ranges are half open, so -180 is inside and 180 is not, and latitude 90 is outside. NaN
// fails the comparisons and counts as outside.
bool InLonLatRange(double lon, double lat)
{
    return lon >= -180.0 && lon < 180.0 && lat >= -90.0 && lat < 90.0;
}

// Points of the selected lines: the total of the progress.
long long SelectedPoints(ZrDataBase& db)
{
    long long total = 0;
    for (int k = 0; k < db.GetLineCount(); ++k) {
        if (!db.GetLineSelect(k))
            continue;
        if (ZrLine* line = db.GetLine(k))
            total += std::max(0, line->GetPointCount());
    }
    return total;
}

// A missing callback means the run goes on; only a callback that answers false cancels it.
bool Step(const ZrToolProgress& progress, long long done, long long total)
{
    return !progress.step || progress.step(done, total);
}

void Begin(const ZrToolProgress& progress, const QString& caption)
{
    if (progress.begin)
        progress.begin(caption, 500);
}

void End(const ZrToolProgress& progress)
{
    if (progress.end)
        progress.end();
}

// The run has been cancelled: back to where it started.
RunResult Abandon(ZrDataBase& db, const ZrToolProgress& progress)
{
    End(progress);
    // The checkpoint still stands while the database is taken back to it and is dropped only
    // afterwards; the other order would leave nothing to return to.
    db.ResumeDB();
    db.ClearCheckpoint();
    return RunResult::Cancelled;
}

// One pass over the selected lines in blocks: `convert` gets the valid input
// pairs of a block (converted in place) and `accept` says whether a converted
// pair is written; everything else gets null outputs. Column indices are the
// database's. False when cancelled.
template <typename Convert, typename AcceptInput, typename AcceptOutput>
bool ConvertPairs(ZrDataBase& db, int inX, int inY, int outX, int outY, const ZrToolProgress& progress,
                  Convert convert, AcceptInput acceptInput, AcceptOutput acceptOutput)
{
    const long long total = SelectedPoints(db);
    long long done = 0;
    std::vector<double> bx, by, vx, vy;
    std::vector<unsigned char> valid;
    for (int k = 0; k < db.GetLineCount(); ++k) {
        if (!db.GetLineSelect(k))
            continue;
        ZrLine* line = db.GetLine(k);
        if (!line)
            continue;
        ZrChannel* cInX = line->GetChannel(inX);
        ZrChannel* cInY = line->GetChannel(inY);
        ZrChannel* cOutX = line->GetChannel(outX);
        ZrChannel* cOutY = line->GetChannel(outY);
        const int n = std::max(0, line->GetPointCount());
        if (!cInX || !cInY || !cOutX || !cOutY) {
            // A line that lacks one of the four columns is skipped, but its points still count as
            // done; without this the bar would stop short of the total.
            done += n;
            continue;
        }
        // A line of 100000 points takes two blocks, one of 65536 points and one of 34464.
        for (int first = 0; first < n; first += kBlockPoints) {
            const int count = std::min(kBlockPoints, n - first);
            // Filled with nulls first, so that a value GetValueRange leaves unwritten counts as
            // missing and not as a leftover of the previous block.
            bx.assign(static_cast<size_t>(count), ZR_NULL_VALUE);
            by.assign(static_cast<size_t>(count), ZR_NULL_VALUE);
            cInX->GetValueRange(first, count, bx.data());
            cInY->GetValueRange(first, count, by.data());
            valid.assign(static_cast<size_t>(count), 0);
            vx.clear();
            vy.clear();
            for (int j = 0; j < count; ++j) {
                // Accepted pairs are packed together for the library and `valid` remembers where
                // they came from. For the points A, null, C the flags are 1, 0, 1 and vx holds A
                // and C; the loop below puts the results back at points 0 and 2 and a null at 1.
                if (!IsNull(bx[j]) && !IsNull(by[j]) && acceptInput(bx[j], by[j])) {
                    valid[j] = 1;
                    vx.push_back(bx[j]);
                    vy.push_back(by[j]);
                }
            }
            if (!vx.empty())
                convert(vx.data(), vy.data(), static_cast<int>(vx.size()));
            size_t next = 0;
            for (int j = 0; j < count; ++j) {
                double x = ZR_NULL_VALUE;
                double y = ZR_NULL_VALUE;
                if (valid[j]) {
                    const double cx = vx[next];
                    const double cy = vy[next];
                    // Moves on even when the result is refused below, or each later point of the
                    // block would receive its neighbour's result.
                    ++next;
                    if (acceptOutput(cx, cy)) {
                        x = cx;
                        y = cy;
                    }
                }
                // Every point is written, with nulls in both columns when either half is missing
                // or refused, so old contents of an existing output column do not survive. The
                // block's inputs were copied before this, so an output column may also be one of
                // the inputs.
                cOutX->SetValue(first + j, x);
                cOutY->SetValue(first + j, y);
            }
            done += count;
            // Cancelling is noticed between blocks, when earlier results are already in the
            // columns; the caller has to undo them through Abandon.
            if (!Step(progress, done, total))
                return false;
        }
    }
    return true;
}

} // namespace

RunResult RunConversion(ZrDataBase& db, ProjStorage& storage, const ConversionRequest& request,
                        const ZrToolProgress& progress)
{
    // The inputs are looked up before the checkpoint is set, so a wrong name leaves without having
    // touched the database.
    const int inX = db.GetChannelIndex(request.inX);
    const int inY = db.GetChannelIndex(request.inY);
    if (inX < 0 || inY < 0)
        return RunResult::NoColumn;
    db.SetCheckpoint();
    const int outX = db.AddChannel(request.outX, ZR_STYLE_NUMERIC, 1);
    if (outX < 0) {
        db.ClearCheckpoint();
        return RunResult::NoColumn;
    }
    const int outY = db.AddChannel(request.outY, ZR_STYLE_NUMERIC, 1);
    if (outY < 0) {
        db.ClearCheckpoint();
        return RunResult::NoColumn;
    }
    CProj4ParamAnalysis analysis;
    analysis.SetProj4String(request.projParam);
    const int kind = analysis.GetProjMethod();
    // Only a real projection can be run here. The checkpoint is cleared without resuming, which is
    // what keeps the output columns obtained above.
    if (kind == ZR_PROJ_METHOD_NONE || kind == ZR_PROJ_METHOD_GEOGRAPHIC) {
        db.ClearCheckpoint();
        return RunResult::NotProjected;
    }
    Begin(progress, Msg("Coordinate System Conversion...", "坐标系转换..."));
    Step(progress, 0, 100);
    ZrTransform transform;
    // Any method other than 1 runs from X/Y to longitude/latitude; the branch that records the
    // pairs below makes the same choice.
    transform.SetProjSingle(request.projParam,
                            request.method == 1 ? ZR_TRANSFORM_LONLAT_TO_XY : ZR_TRANSFORM_XY_TO_LONLAT);
    // Every non-null input goes to the library; points it cannot convert are sorted out by the
    // test on the results.
    const bool finished = ConvertPairs(
        db, inX, inY, outX, outY, progress,
        [&transform](double* x, double* y, int n) { transform.ExecTransform(x, y, nullptr, n); },
        [](double, double) { return true; },
        [](double x, double y) { return ZrGeoIsUsable(x) && ZrGeoIsUsable(y); });
    if (!finished)
        return Abandon(db, progress);

    const ProjStorageEntry geographic{QString(), QString(), GeographicSystemName(), GeographicSystemParam()};
    if (request.method == 1) {
        storage.Set({request.inX, request.inY, geographic.ProjName, geographic.ProjParam});
        // Set returns the entry's index, which makes the projected pair LastTrans. Starting from
        // an empty storage with two different pairs, the geographic pair gets 0 and the projected
        // one 1, so LastTrans is 1; in the other branch the projected pair is entered first and
        // LastTrans is 0. Only the storage object changes here; CommitViewProjStorage is what
        // writes a view's storage to the settings.
        storage.SetLastTrans(storage.Set({request.outX, request.outY, request.projName, request.projParam}));
        db.SetXIndex(outX);
        db.SetYIndex(outY);
    } else {
        const int projected = storage.Set({request.inX, request.inY, request.projName, request.projParam});
        storage.Set({request.outX, request.outY, geographic.ProjName, geographic.ProjParam});
        storage.SetLastTrans(projected);
        db.SetXIndex(inX);
        db.SetYIndex(inY);
    }
    // Both branches made the projected pair current, so the requested system fits either
    // direction.
    db.SetProjName(request.projName);
    db.SetProjParam(request.projParam);
    End(progress);
    db.ClearCheckpoint();
    return RunResult::Done;
}

QString CheckLocalReference(double longitude, double latitude, double azimuth)
{
    // The tests ask for "inside" and negate it, so that NaN is refused as well; written as
    // "outside" comparisons they would let it through.
    if (!(latitude >= -90.0 && latitude < 90.0))
        return Msg("The range of latitude values is -90-90!", "纬度取值范围为-90～90！");
    if (!(longitude >= -180.0 && longitude < 180.0))
        return Msg("The range of longitude values is -180-180!", "经度取值范围为-180～180！");
    if (!(azimuth >= 0.0 && azimuth < 360.0))
        return Msg("The range of azimuth is 0-360!", "方位角取值范围为0～360！");
    return QString();
}

RunResult RunLocalConversion(ZrDataBase& db, const LocalRequest& request, const ZrToolProgress& progress)
{
    const int inX = db.GetChannelIndex(request.inX);
    const int inY = db.GetChannelIndex(request.inY);
    const QString outXName = request.outX.trimmed();
    const QString outYName = request.outY.trimmed();
    // The output names are tested after trimming, so a name of blanks only is refused before any
    // column is added.
    if (inX < 0 || inY < 0 || outXName.isEmpty() || outYName.isEmpty())
        return RunResult::NoColumn;
    db.SetCheckpoint();
    // AddChannel gives the existing column of a name, case ignored.
    const int outX = db.AddChannel(outXName, ZR_STYLE_NUMERIC, 1);
    const int outY = outX < 0 ? -1 : db.AddChannel(outYName, ZR_STYLE_NUMERIC, 1);
    if (outX < 0 || outY < 0) {
        db.ClearCheckpoint();
        return RunResult::NoColumn;
    }
    Begin(progress, request.geoToLocal ? Msg("lon/lat -> X/Y Coordinate...", "经纬度 -> X/Y 坐标...")
                                       : Msg("X/Y -> lon/lat...", "X/Y -> 经纬度..."));
    Step(progress, 0, 100);
    CLocalCoordinateTransform local;
    local.setLocalTransformParam(request.refLongitude, request.refLatitude, request.refX, request.refY,
                                 request.azimuth, request.unitFactor);
    bool finished = false;
    // The two filters change sides with the direction: the degree range is tested on whichever
    // side holds longitude/latitude, the usable test on the plane side. A longitude of 181 thus
    // never reaches geo2local and gives null outputs.
    if (request.geoToLocal) {
        finished = ConvertPairs(
            db, inX, inY, outX, outY, progress,
            [&local](double* x, double* y, int n) { local.geo2local(x, y, n); },
            [](double lon, double lat) { return InLonLatRange(lon, lat); },
            [](double x, double y) { return ZrGeoIsUsable(x) && ZrGeoIsUsable(y); });
    } else {
        finished = ConvertPairs(
            db, inX, inY, outX, outY, progress,
            [&local](double* x, double* y, int n) { local.local2geo(x, y, n); },
            [](double x, double y) { return ZrGeoIsUsable(x) && ZrGeoIsUsable(y); },
            [](double lon, double lat) { return InLonLatRange(lon, lat); });
    }
    if (!finished)
        return Abandon(db, progress);
    End(progress);
    db.ClearCheckpoint();
    return RunResult::Done;
}

namespace {

// A position outside 1 to 3 falls back to linear, which is also position 0.
ZrFillMethod FillMethodAt(int position)
{
    switch (position) {
    case 1:
        return ZrFillMethod::CubicSpline;
    case 2:
        return ZrFillMethod::Nearest;
    case 3:
        return ZrFillMethod::Akima;
    default:
        return ZrFillMethod::Linear;
    }
}

// Fills one column in every selected line; progress runs from `from` to `to`
// (of 100). False when cancelled.
bool FillColumn(ZrDataBase& db, const QString& name, const GapFillRequest& request, const ZrToolProgress& progress,
                long long& done, long long total)
{
    const int column = db.GetChannelIndex(name);
    std::vector<double> values;
    for (int k = 0; k < db.GetLineCount(); ++k) {
        if (!db.GetLineSelect(k))
            continue;
        ZrLine* line = db.GetLine(k);
        ZrChannel* channel = line && column >= 0 ? line->GetChannel(column) : nullptr;
        // The buffer is sized by the channel's own point count, while the progress below counts
        // the points of the line.
        const int n = channel ? std::max(0, channel->GetChannelPointCount()) : 0;
        if (n > 0) {
            values.assign(static_cast<size_t>(n), ZR_NULL_VALUE);
            channel->GetValueRange(0, n, values.data());
            // Kept to tell afterwards which cells the filling changed.
            const std::vector<double> before = values;
            FillDummyGaps(FillMethodAt(request.method), values.data(), n, request.fillEdges ? 1 : 0,
                          zrfill::kNoGapLimit);
            // Only filled cells are written: valid values keep every bit.
            for (int j = 0; j < n; ++j)
                if (std::memcmp(&values[j], &before[j], sizeof(double)) != 0)
                    channel->SetValue(j, values[j]);
        }
        // Counted also when the line lacks the column, to stay in step with SelectedPoints.
        done += line ? std::max(0, line->GetPointCount()) : 0;
        if (!Step(progress, done, total))
            return false;
    }
    return true;
}

} // namespace

RunResult RunGapFill(ZrDataBase& db, const GapFillRequest& request, const ZrToolProgress& progress)
{
    // Both names are checked before the first column is filled, so a missing Y column does not
    // leave X filled alone.
    if (db.GetChannelIndex(request.xName) < 0 || db.GetChannelIndex(request.yName) < 0)
        return RunResult::NoColumn;
    db.SetCheckpoint();
    Begin(progress, Msg("Padded interpolation...", "插值填充..."));
    Step(progress, 0, 100);
    // Both columns share one count so the bar runs once from 0 to the end.
    const long long total = 2 * SelectedPoints(db);
    long long done = 0;
    // A cancel during X skips Y, and a cancel during Y also takes back the finished X, because one
    // checkpoint covers both.
    if (!FillColumn(db, request.xName, request, progress, done, total)
        || !FillColumn(db, request.yName, request, progress, done, total))
        return Abandon(db, progress);
    End(progress);
    db.ClearCheckpoint();
    return RunResult::Done;
}

} // namespace zr::coords
