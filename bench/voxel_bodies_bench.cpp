// Bodies inside a voxel, three figures on one 300 × 300 × 150 regular model
// (13.5 × 10^6 cells) already loaded, each side the best of 3 runs:
//  (a) the threshold layer's faces for the middle third of the value range
//      against reading the voxel file (bench/voxel_bodies_threshold.h);
//  (b) a thick-slice layer of 8 slabs along each axis against the same read
//      (bench/voxel_bodies_slices.h);
//  (c) "Save as Database" of the model (one line per layer of cells, four
//      columns) against the database engine writing the same four columns
//      whole into a new database.
// `--small` uses an eighth of the cells; a one-letter argument runs only
// that part.
//
// Last line: threshold_vs_read=T thickslices_vs_read=K voxel_db_vs_bulk=W
#include "bench/bench_summary.h"
#include "bench/linetools_bench_common.h"
#include "bench/voxel_bench_common.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "map/model/MapProgress.h"
#include "scene3d/voxel/VoxelDatabaseRows.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/VoxelDatabaseExport.h"

#if __has_include("bench/voxel_bodies_threshold.h")
#include "bench/voxel_bodies_threshold.h"
#define ZR_BENCH_HAS_THRESHOLD 1
#endif
#if __has_include("bench/voxel_bodies_slices.h")
#include "bench/voxel_bodies_slices.h"
#define ZR_BENCH_HAS_SLICES 1
#endif

#include <QApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

using zr::scene3d::voxel::kVoxelNull;
using zr::scene3d::voxel::VoxelModel;

using voxelbench::BestOf3;
using voxelbench::Seconds;

// Resistivity of a layered earth with a conductive body under a rolling
// ground, 50 m cells, nothing above the ground.
VoxelModel MakeField(int nx, int ny, int nz)
{
    return voxelbench::MakeLayeredField(nx, ny, nz, voxelbench::FieldGround::Rolling);
}

// Best of 3 of the read of the voxel file.
double ReadSeconds(const QString& path, bool* ok)
{
    double best = 1e300;
    for (int i = 0; i < 3; ++i)
        best = std::min(best, Seconds([&path]() {
                            VoxelModel m;
                            return m.ReadVoxelFile(path);
                        },
                                      ok));
    return best;
}

// (c): the export against the engine's bulk write of the same columns. The
// peer gets its x and y columns made once (they are the same on every line)
// and its value column straight from the model; both sides write under a new
// name each run and take turns.
double DatabaseVsBulk(const VoxelModel& m, QTemporaryDir& temp)
{
    using namespace zr::scene3d::voxel;
    const int rows = VoxelDatabaseRowCount(m);
    const int lines = VoxelDatabaseLineCount(m);
    const VoxelCellCentres centres = VoxelCentres(m);
    if (rows <= 0 || lines <= 0)
        return -1;
    std::vector<double> px(static_cast<std::size_t>(rows)), py(static_cast<std::size_t>(rows));
    for (int j = 0; j < m.ny; ++j)
        for (int i = 0; i < m.nx; ++i) {
            px[std::size_t(j) * std::size_t(m.nx) + std::size_t(i)] = centres.x[std::size_t(i)];
            py[std::size_t(j) * std::size_t(m.nx) + std::size_t(i)] = centres.y[std::size_t(j)];
        }
    int run = 0;
    const auto fresh = [&temp, &run](const char* side) {
        const QString path = temp.filePath(QStringLiteral("%1_%2.zdb").arg(QLatin1String(side)).arg(++run));
        return path;
    };
    const auto bulk = [&]() {
        const QString path = fresh("bulk");
        std::vector<double> pz(static_cast<std::size_t>(rows));
        bool ok = true;
        {
            ZrDataBase db;
            db.SetCreateDateTime();
            db.SetDbPath(path);
            int ids[4];
            int c = 0;
            for (const QString& name : VoxelDatabaseColumns())
                ids[c++] = db.AddChannel(name, ZR_STYLE_NUMERIC, 1);
            {
                ZrBulkChange change(db);
                for (int k = 0; k < lines && ok; ++k) {
                    std::fill(pz.begin(), pz.end(), centres.z[std::size_t(k)]);
                    const int index = db.AddLine(rows, QStringLiteral("Line"), VoxelDatabaseLineNumber(k));
                    ZrLine* line = index >= 0 ? db.GetLine(index) : nullptr;
                    ok = line && line->GetChannel(ids[0])->SetChannelData(px.data(), rows)
                        && line->GetChannel(ids[1])->SetChannelData(py.data(), rows)
                        && line->GetChannel(ids[2])->SetChannelData(pz.data(), rows)
                        && line->GetChannel(ids[3])->SetChannelData(m.Values.data() + m.Index(0, 0, k), rows);
                }
            }
            db.SetIndex(0);
            ok = ok && db.SaveFile();
        }
        QFile::remove(path);
        return ok;
    };
    const auto ours = [&]() {
        const QString path = fresh("ours");
        QString message;
        const DatabaseLineFiller fill = [&](int index, DatabaseLine& line, QString&) {
            line.type = QStringLiteral("Line");
            line.number = VoxelDatabaseLineNumber(index);
            for (std::vector<double>& column : line.columns)
                column.resize(std::size_t(rows));
            return FillVoxelDatabaseLine(m, centres, index, line.columns[0], line.columns[1], line.columns[2],
                                         line.columns[3]);
        };
        const bool ok = WriteLineDatabase(path, VoxelDatabaseColumns(), lines, fill,
                                          [](long long done, long long total) {
                                              return zr::model::StepGlobalProgress(done, total);
                                          },
                                          message)
            == LineDatabaseResult::Written;
        if (!ok)
            std::fprintf(stderr, "export: %s\n", qPrintable(message));
        QFile::remove(path);
        return ok;
    };
    bool ok = true;
    double peer = 1e300, mine = 1e300;
    for (int i = 0; i < 3; ++i) {
        peer = std::min(peer, Seconds(bulk, &ok));
        mine = std::min(mine, Seconds(ours, &ok));
    }
    std::printf("database: ours %.3f s, bulk %.3f s (%d lines of %d rows)\n", mine, peer, lines, rows);
    std::fflush(stdout);
    return ok && peer > 0 ? mine / peer : -1;
}

} // namespace

int main(int argc, char** argv)
{
    BenchPreferOffscreen();
    QApplication app(argc, argv);
    bool small = false;
    const std::unique_ptr<QTemporaryDir> temp = BenchStart(argc, argv, "voxel_bodies_bench", &small);
    if (!temp)
        return 1;
    const int n = small ? 150 : 300, layers = small ? 75 : 150;
    const VoxelModel field = MakeField(n, n, layers);
    std::printf("model: %d x %d x %d cells\n", n, n, layers);
    std::fflush(stdout);

    double threshold = -1, slices = -1, database = -1;
    const bool wantA = BenchPartWanted(argc, argv, 'a'), wantB = BenchPartWanted(argc, argv, 'b');
    if (wantA || wantB) {
        const QString path = temp->filePath(QStringLiteral("field.zrvox"));
        bool ok = field.WriteVoxelFile(path);
        const double read = ok ? ReadSeconds(path, &ok) : -1;
        QFile::remove(path);
        std::printf("read: %.3f s\n", read);
        std::fflush(stdout);
#ifdef ZR_BENCH_HAS_THRESHOLD
        if (ok && wantA) {
            const double third = (field.Max - field.Min) / 3;
            bool good = true;
            const double t = BestOf3([&]() { return BenchThresholdFaces(field, field.Min + third, field.Max - third); },
                                     &good);
            std::printf("threshold faces: %.3f s\n", t);
            threshold = good && read > 0 ? t / read : -1;
        }
#endif
#ifdef ZR_BENCH_HAS_SLICES
        if (ok && wantB) {
            bool good = true;
            const double t = BestOf3([&]() { return BenchThickSlices(field); },
                                     &good);
            std::printf("thick slices: %.3f s\n", t);
            slices = good && read > 0 ? t / read : -1;
        }
#endif
        std::fflush(stdout);
    }
    if (BenchPartWanted(argc, argv, 'c'))
        database = DatabaseVsBulk(field, *temp);

    BenchSummary()
        .Add("threshold_vs_read", threshold, 2, "the threshold part is missing from this tree, failed or was not asked for")
        .Add("thickslices_vs_read", slices, 2, "the thick-slice part is missing from this tree, failed or was not asked for")
        .Add("voxel_db_vs_bulk", database, 2)
        .Print();
    return 0;
}
