// Writes the sample project file named on the command line with the
// program's project writer. Its documents lie beside it, so they are stored
// relative to its folder.
#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/project/ZrProjectFile.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/paths/ZrPath.h"

namespace {

// A small ground magnetic survey: east-west lines 50 m apart, a reading every
// 5 m, over a dipping dyke in a gentle regional field, with a little noise.
bool writeSampleDatabase(const QString& path, QString& error)
{
    // The indices returned by AddChannel are kept, because units, the X and Y roles and the
    // per-line data are all addressed through them.
    ZrDataBase db;
    const int x = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    const int y = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    const int mag = db.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
    db.SetChannelUnit(x, QStringLiteral("m"));
    db.SetChannelUnit(y, QStringLiteral("m"));
    db.SetChannelUnit(mag, QStringLiteral("nT"));
    db.SetXIndex(x);
    db.SetYIndex(y);
    // 401 readings at 5 m span 2,000 m, easting 500000 to 502000; the 21 lines span 1,000 m of
    // northing.
    const int points = 401;
    unsigned noise = 12345;
    for (int l = 0; l < 21; ++l) {
        // Line numbers run from 1000 in tens, so l = 20 gives 1200.
        const int index = db.AddLine(points, QStringLiteral("Line"), QString::number(1000 + l * 10));
        ZrLine* line = db.GetLine(index);
        const double north = 3500000.0 + l * 50.0;
        std::vector<double> xs(points), ys(points), ts(points);
        for (int p = 0; p < points; ++p) {
            const double east = 500000.0 + p * 5.0;
            // The dyke strikes NNE through the middle of the block.
            const double d = (east - 501000.0) - 0.3 * (north - 3500500.0);
            // d is the offset in easting from the dyke's axis. The first term peaks at 420 on the
            // axis; the second changes sign with d and makes the flanks unequal: about 185 at d =
            // 40 and 235 at d = -40.
            const double anomaly = 420.0 * (40.0 * 40.0) / (d * d + 40.0 * 40.0) - 160.0 * d * 40.0 / (d * d + 60.0 * 60.0) / 2.0;
            // The fixed seed and unsigned wraparound give the same noise in each run; the reading
            // takes upper bits, scaled to -1.00 to 0.98 nT.
            noise = noise * 1103515245u + 12345u;
            ts[p] = 50200.0 + 0.004 * (east - 500000.0) + anomaly + ((noise >> 16) % 100) / 50.0 - 1.0;
            xs[p] = east;
            ys[p] = north;
        }
        line->GetChannel(x)->SetChannelData(xs.data(), points);
        line->GetChannel(y)->SetChannelData(ys.data(), points);
        line->GetChannel(mag)->SetChannelData(ts.data(), points);
    }
    if (!db.SaveAsFile(path)) {
        error = db.GetLastError();
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Exit code 2 means a wrong call, 1 a failed write.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <project.zr>\n", argv[0]);
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    // File names are appended to this text directly, so it has to end with a separator.
    const QString folder = zr::FolderOf(path);

    zr::ZrProjectContent c;
    zr::ZrProjectDatabase db;
    db.path = folder + QStringLiteral("Sample.zdb");
    db.heights = {0, 260, 180, 0, 0, 0};
    zr::ZrProjectChartGroup g;
    g.row = 1;
    g.channels = {2, 3};
    g.colors = {0x0000FF, 0x008000};
    g.lineWidth = 1;
    g.logBase = 10.0;
    db.groups.push_back(g);
    c.databases.push_back(db);
    // The grid and the map are only named here; this program itself writes the database and the
    // project file.
    c.grids << folder + QStringLiteral("Sample.grd");
    c.maps << folder + QStringLiteral("Sample.map");
    c.params.company = QStringLiteral("Zoral sample data");
    c.params.createDate = QStringLiteral("2024-01-01");
    c.params.handler = QStringLiteral("Zoral");
    c.params.notes = QStringLiteral("A small magnetic survey for trying out the workstation.");

    QByteArray bytes;
    QString error;
    // The database goes first: if it fails, no project file is written that would refer to it.
    if (!writeSampleDatabase(db.path, error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    // Save runs only when Compose succeeded, so a failed composition never reaches the target
    // path.
    if (!zr::ZrProjectFile::Compose(c, folder, bytes, error) || !zr::ZrProjectFile::Save(path, bytes, error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
