// Survey-line layout benchmark, on the 20 survey-block outlines of
// BenchWriteBlockPolygons (5,000 vertices each over about 10 x 10 km):
//   (a) LayoutSurveyLines at 2.5 m spacing, clipped by all 20 rings, over
//       `ogr2ogr -clipsrc` clipping the same unclipped lines by the same
//       polygons (only ogr2ogr's run is timed);
//   (b) WriteLayoutDatabase of those pieces over the engine writing the
//       same five columns of the same lines in one bulk change.
// `--small` uses a 10 m spacing, `--dir D` puts the temporary folder under
// D; parts named on the command line ("a", "b") run alone ("b" needs "a"'s
// pieces and lays them out itself). The last line printed is
//   layout_vs_ogr2ogr=L layout_db_vs_write=W
// ("unmeasured" for a part that failed or was not run; stderr says why).
#include "bench/bench_summary.h"
#include "bench/linetools_bench_common.h"
#include "libs/linedb/CZoralMath.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "processing/survey/LayoutOutput.h"
#include "processing/survey/SurveyLayout.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never goes backwards, so a change of the system time during a run cannot spoil
// a figure.
double Since(Clock::time_point t)
{
    return std::chrono::duration<double>(Clock::now() - t).count();
}

// The peer's lines are built in WriteLinesGeoJson from XPoint and LineSpacing alone and run
// straight along y. LineAngle therefore has to stay 0, or the two sides would no longer clip the
// same lines.
AreaWiringParam BlockArea(const QString& ply, bool small)
{
    AreaWiringParam p;
    p.PlyPath = ply;
    p.LineFlightNo = QStringLiteral("1");
    p.LineType = QStringLiteral("Line");
    p.LineNoStart = QStringLiteral("0");
    p.LineNoIncr = 1;
    p.XPoint = 0.3;
    p.YPoint = 0.7;
    p.LineAngle = 0.0;
    p.LineSpacing = small ? 10.0 : 2.5;
    p.LineMinLength = -1.0;
    return p;
}

QByteArray Number(double v)
{
    // Seventeen significant digits carry a double through text unchanged, so ogr2ogr clips the
    // very coordinates the layout used.
    return QByteArray::number(v, 'g', 17);
}

// The polygons as one GeoJSON layer, rings closed.
bool WritePolygonsGeoJson(const QString& path, const std::vector<SurveyRing>& rings)
{
    QByteArray text = "{\"type\":\"FeatureCollection\",\"features\":[\n";
    for (size_t r = 0; r < rings.size(); ++r) {
        text += r ? ",\n" : "";
        text += "{\"type\":\"Feature\",\"properties\":{\"id\":" + QByteArray::number(int(r + 1))
                + "},\"geometry\":{\"type\":\"Polygon\",\"coordinates\":[[";
        // Each vertex leaves a trailing comma, which the repeated first vertex after the loop then
        // follows without one of its own. That closes the ring as GeoJSON requires, and front()
        // needs the ring to hold at least one vertex.
        for (const Point2d& v : rings[r])
            text += "[" + Number(v.x) + "," + Number(v.y) + "],";
        text += "[" + Number(rings[r].front().x) + "," + Number(rings[r].front().y) + "]]]}}";
    }
    text += "\n]}\n";
    QFile f(path);
    // The byte count is compared because write() may fail or stop short; either makes the function
    // return false.
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// The unclipped lines (each across the extent of the polygons) as GeoJSON;
// `count` receives how many.
bool WriteLinesGeoJson(const QString& path, const std::vector<SurveyRing>& rings, const AreaWiringParam& p,
                       int& count)
{
    // The extent starts inverted so that the first vertex sets all four bounds. At least one ring
    // with a vertex is needed, since the first line index is derived from x0.
    double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
    for (const SurveyRing& ring : rings)
        for (const Point2d& v : ring) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x);
            y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
    QByteArray text = "{\"type\":\"FeatureCollection\",\"features\":[\n";
    count = 0;
    // Index of the first line at or right of the left edge. With XPoint 0.3, spacing 2.5 and x0 =
    // 1000, 999.7 / 2.5 = 399.88 rounds up to 400, which puts the line at x = 1000.3. Negative
    // coordinates work too: x0 = -1000 gives -400.12, hence -400 and x = -999.7.
    const long first = static_cast<long>(std::ceil((x0 - p.XPoint) / p.LineSpacing));
    for (long i = first;; ++i) {
        // Computed from the index rather than by adding the spacing repeatedly, so rounding errors
        // do not pile up across thousands of lines.
        const double x = p.XPoint + p.LineSpacing * static_cast<double>(i);
        // A line exactly on the right edge is still written.
        if (x > x1)
            break;
        text += count ? ",\n" : "";
        text += "{\"type\":\"Feature\",\"properties\":{\"id\":" + QByteArray::number(count + 1)
                + "},\"geometry\":{\"type\":\"LineString\",\"coordinates\":[[" + Number(x) + "," + Number(y0) + "],["
                + Number(x) + "," + Number(y1) + "]]}}";
        ++count;
    }
    text += "\n]}\n";
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

double PolylineLength(const QJsonArray& points)
{
    // An array of fewer than two points skips the loop and has length 0. Only the first two
    // coordinates count, so a height would be ignored.
    double sum = 0.0;
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QJsonArray a = points[i - 1].toArray(), b = points[i].toArray();
        sum += std::hypot(b[0].toDouble() - a[0].toDouble(), b[1].toDouble() - a[1].toDouble());
    }
    return sum;
}

// Total length of the lines of a GeoJSON layer; -1 when it does not read.
double GeoJsonLineLength(const QByteArray& text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    // A text that does not parse gives a null document, which is not an object and so ends here as
    // well.
    if (!doc.isObject())
        return -1.0;
    double sum = 0.0;
    for (const QJsonValue& feature : doc.object().value(QStringLiteral("features")).toArray()) {
        const QJsonObject geometry = feature.toObject().value(QStringLiteral("geometry")).toObject();
        const QString type = geometry.value(QStringLiteral("type")).toString();
        const QJsonArray coordinates = geometry.value(QStringLiteral("coordinates")).toArray();
        // A line cut into several pieces by the polygons can come back as one MultiLineString, so
        // its parts are added up separately and the gaps between them are not counted. Other
        // geometry types add nothing.
        if (type == QStringLiteral("LineString"))
            sum += PolylineLength(coordinates);
        else if (type == QStringLiteral("MultiLineString"))
            for (const QJsonValue& part : coordinates)
                sum += PolylineLength(part.toArray());
    }
    return sum;
}

// Part (a): seconds of the layout over seconds of ogr2ogr; the pieces go to `layout`.
double LayoutVsOgr2ogr(const QString& folder, bool small, AreaWiringParam& param, AreaLayout& layout)
{
    const QString ply = folder + QStringLiteral("/blocks.ply");
    if (!BenchWriteBlockPolygons(ply)) {
        std::fprintf(stderr, "(a) cannot write %s\n", qPrintable(ply));
        return -1.0;
    }
    // Handed back to the caller, because part (b) writes its database with the same parameters.
    param = BlockArea(ply, small);
    double best = 1e300;
    for (int run = 0; run < 3; ++run) {
        QString message;
        const auto t = Clock::now();
        // The call receives the path of the outlines and returns the rings, which the peer's input
        // files are then written from.
        const bool ok = LayoutSurveyLines(param, layout.rings, layout.pieces, &message);
        best = std::min(best, Since(t));
        if (!ok) {
            std::fprintf(stderr, "(a) the layout failed: %s\n", qPrintable(message));
            return -1.0;
        }
    }
    std::printf("(a) LayoutSurveyLines: %zu pieces from %zu rings in %.3f s (best of 3)\n", layout.pieces.size(),
                layout.rings.size(), best);

    // From here on a failure costs only the ratio: param and layout are already filled, so part
    // (b) can still run without ogr2ogr.
    const QString ogr2ogr = QStandardPaths::findExecutable(QStringLiteral("ogr2ogr"));
    if (ogr2ogr.isEmpty()) {
        std::fprintf(stderr, "(a) ogr2ogr is not installed (Debian gdal-bin)\n");
        return -1.0;
    }
    const QString polygons = folder + QStringLiteral("/blocks.geojson");
    const QString lines = folder + QStringLiteral("/lines.geojson");
    const QString clipped = folder + QStringLiteral("/clipped.geojson");
    int lineCount = 0;
    if (!WritePolygonsGeoJson(polygons, layout.rings) || !WriteLinesGeoJson(lines, layout.rings, param, lineCount)) {
        std::fprintf(stderr, "(a) cannot write the GeoJSON inputs\n");
        return -1.0;
    }
    QProcess process;
    process.setWorkingDirectory(folder);
    // The clock starts before the launch, so the peer's seconds include its process start-up, its
    // reading of both GeoJSON inputs and its writing of the result, but not our writing of those
    // inputs.
    const auto t = Clock::now();
    // ogr2ogr takes the destination before the source, hence clipped ahead of lines.
    process.start(ogr2ogr, {QStringLiteral("-f"), QStringLiteral("GeoJSON"), QStringLiteral("-clipsrc"), polygons,
                            clipped, lines});
    // Waits up to an hour, given in milliseconds. waitForFinished also returns false when the
    // program could not be started, and the exit code means something only after a normal exit, so
    // it is tested last.
    if (!process.waitForFinished(3600 * 1000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(stderr, "(a) ogr2ogr failed:\n%s\n", process.readAllStandardError().constData());
        return -1.0;
    }
    const double ogrSeconds = Since(t);
    QFile out(clipped);
    const QByteArray result = out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
    // The closing quote in the pattern keeps the enclosing "FeatureCollection" out of the count.
    std::printf("(a) ogr2ogr -clipsrc: %d lines clipped in %.3f s (%lld features written)\n", lineCount,
                ogrSeconds, static_cast<long long>(result.count("\"Feature\"")));
    // An output file that could not be opened arrives here as an empty array, and the time must be
    // positive because it is the divisor below.
    if (result.isEmpty() || !(ogrSeconds > 0.0))
        return -1.0;
    // Both clip the same lines: their total lengths agree.
    double ours = 0.0;
    for (const LineSegment2d& s : layout.pieces)
        ours += std::hypot(s.x2 - s.x1, s.y2 - s.y1);
    // The lengths are printed for the reader to compare and do not affect the returned ratio. The
    // lower bound on the divisor avoids dividing by zero when the peer's length is 0.
    const double peer = GeoJsonLineLength(result);
    std::printf("(a) total length: layout %.3f m, ogr2ogr %.3f m (relative difference %.2e)\n", ours, peer,
                std::fabs(ours - peer) / std::max(peer, 1e-300));
    // Below 1 means the layout was faster; best of three runs here against a single run of
    // ogr2ogr.
    return best / ogrSeconds;
}

// The reference for (b): the same five columns through the engine, one
// bulk change, each column of a line written whole.
bool EngineWrite(const QString& path, const AreaWiringParam& row, const AreaLayout& layout)
{
    auto db = std::make_unique<ZrDataBase>();
    db->SetDbPath(path);
    db->SetCreateDateTime();
    if (!db->SaveFile())
        return false;
    const int cTask = db->AddChannel(QStringLiteral("Task No."), ZR_STYLE_NUMERIC);
    const int cType = db->AddChannel(QStringLiteral("Line Type"), ZR_STYLE_TEXT);
    const int cName = db->AddChannel(QStringLiteral("Line No."), ZR_STYLE_TEXT);
    const int cX = db->AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    const int cY = db->AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    {
        // The bulk change lives in its own block so that it has ended before the final SaveFile.
        // On the early return it is likewise destroyed before the database it refers to.
        ZrBulkChange bulk(*db);
        const double task[2] = {1.0, 1.0};
        const std::vector<QString> types(2, row.LineType);
        for (size_t i = 0; i < layout.pieces.size(); ++i) {
            const QString name = QString::number(static_cast<long long>(i) + 1);
            // Each piece becomes a line of two records, its start and its end, so every array
            // written below must hold exactly two values. Names count from 1: piece 0 is line "1".
            const int index = db->AddLine(2, row.LineType, name);
            if (index < 0)
                return false;
            ZrLine* line = db->GetLine(index);
            line->SetLineFlightNo(1);
            const LineSegment2d& s = layout.pieces[i];
            const double xs[2] = {s.x1, s.x2};
            const double ys[2] = {s.y1, s.y2};
            line->GetChannel(cTask)->SetChannelData(task, 2);
            line->GetChannel(cType)->SetChannelTexts(types);
            line->GetChannel(cName)->SetChannelTexts({name, name});
            line->GetChannel(cX)->SetChannelData(xs, 2);
            line->GetChannel(cY)->SetChannelData(ys, 2);
        }
    }
    return db->SaveFile();
}

// Part (b): seconds of WriteLayoutDatabase over seconds of the engine's own writing.
double LayoutDbVsWrite(const QString& folder, const AreaWiringParam& param, const AreaLayout& layout)
{
    const QString ours = folder + QStringLiteral("/layout.zdb");
    const QString theirs = folder + QStringLiteral("/engine.zdb");
    double oursBest = 1e300, theirsBest = 1e300;
    for (int run = 0; run < 2; ++run) {
        // Both files are removed before the clock starts, so each run creates them anew and the
        // deletion is not timed.
        QFile::remove(ours);
        QFile::remove(theirs);
        auto t = Clock::now();
        if (!survey::WriteLayoutDatabase(ours, {param}, {layout})) {
            std::fprintf(stderr, "(b) WriteLayoutDatabase failed\n");
            return -1.0;
        }
        oursBest = std::min(oursBest, Since(t));
        t = Clock::now();
        if (!EngineWrite(theirs, param, layout)) {
            std::fprintf(stderr, "(b) the engine's writing failed\n");
            return -1.0;
        }
        theirsBest = std::min(theirsBest, Since(t));
    }
    // Read back outside the timing; the check compares the number of lines in the last run's file,
    // not their values.
    ZrDataBase check;
    if (!check.ReadFile(ours) || check.GetLineCount() != static_cast<int>(layout.pieces.size())) {
        std::fprintf(stderr, "(b) the written database does not hold %zu lines\n", layout.pieces.size());
        return -1.0;
    }
    std::printf("(b) %zu lines: WriteLayoutDatabase %.3f s, engine bulk writing %.3f s (best of 2)\n",
                layout.pieces.size(), oursBest, theirsBest);
    return theirsBest > 0.0 ? oursBest / theirsBest : -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before the QApplication, which chooses its platform plugin when it is
    // constructed.
    BenchPreferOffscreen();
    QApplication app(argc, argv);
    bool small = false;
    std::unique_ptr<QTemporaryDir> dir = BenchStart(argc, argv, "survey_layout_bench", &small);
    if (!dir)
        return 1;
    // dir must outlive both parts, since QTemporaryDir by default deletes the folder when it is
    // destroyed.
    const QString folder = dir->path();
    const auto wanted = [&](char part) { return BenchPartWanted(argc, argv, part); };
    AreaWiringParam param;
    AreaLayout layout;
    double layoutRatio = -1.0;
    double dbRatio = -1.0;
    const bool needLayout = wanted('a') || wanted('b');
    // Part (b) alone also goes through here, ogr2ogr run included, because this is what fills
    // param and layout.
    if (needLayout)
        layoutRatio = LayoutVsOgr2ogr(folder, small, param, layout);
    // Drops a ratio that was only a by-product of part (b), so that the summary reports part (a)
    // as not run.
    if (!wanted('a'))
        layoutRatio = -1.0;
    // The pieces decide, not layoutRatio, which is also negative when merely ogr2ogr failed.
    if (wanted('b') && !layout.pieces.empty())
        dbRatio = LayoutDbVsWrite(folder, param, layout);
    const auto why = [&](char part) { return wanted(part) ? "it failed; see above" : "its part was not run"; };
    // A negative ratio is passed along with its reason, and the program still exits with 0.
    BenchSummary().Add("layout_vs_ogr2ogr", layoutRatio, 4, why('a')).Add("layout_db_vs_write", dbRatio, 3, why('b')).Print();
    return 0;
}
