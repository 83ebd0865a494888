// Line-tools benchmark: one line of 1,000,000 points with 10 numeric columns
// of random values (fixed seed, about 1% missing) and one text column holding
// each point's line name (1,000 names, drawn at random per point). Each part
// times one tool's work method, without its dialog, against a Python peer on
// the same values (saved as .npy; the peer is timed inside Python after
// loading). `--small` uses a tenth of the points, `--dir D` puts the
// temporary folder under D. The last line printed is
//   sort_vs_pandas=S collate_vs_pandas=C polysplit_vs_shapely=P
// (our time over the peer's; "unmeasured" for a part that is missing or
// failed, with the reason on stderr).
#include "bench/bench_summary.h"
#include "bench/linetools_bench_common.h"
#include "bench/linetools_bench_parts.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <random>

#include "libs/linedb/ZrRecords.h"

namespace {

bool WriteLineToolsNpy(const LineToolsBenchData& data)
{
    for (size_t c = 0; c < data.numeric.size(); ++c) {
        const auto& v = data.numeric[c];
        if (!BenchWriteNpy(QDir(data.folder).filePath(QStringLiteral("c%1.npy").arg(c)), "<f8", int64_t(v.size()),
                           reinterpret_cast<const char*>(v.data()), int64_t(v.size() * sizeof(double))))
            return false;
    }
    // Names as fixed-width UTF-32 ("<Uw"), zero-padded.
    int width = 1;
    for (const QString& s : data.names)
        width = std::max(width, int(s.toUcs4().size()));
    std::vector<uint32_t> cells(data.names.size() * size_t(width), 0);
    for (size_t i = 0; i < data.names.size(); ++i) {
        const QList<uint> u = data.names[i].toUcs4();
        for (qsizetype k = 0; k < u.size(); ++k)
            cells[i * size_t(width) + size_t(k)] = u[k];
    }
    const QByteArray descr = "<U" + QByteArray::number(width);
    return BenchWriteNpy(QDir(data.folder).filePath(QStringLiteral("names.npy")), descr.constData(),
                         int64_t(data.names.size()), reinterpret_cast<const char*>(cells.data()),
                         int64_t(cells.size() * sizeof(uint32_t)));
}

LineToolsBenchData MakeLineToolsData(int points, const QString& folder)
{
    LineToolsBenchData data;
    data.points = points;
    data.folder = folder;
    std::mt19937_64 rng(20261214);
    std::uniform_real_distribution<double> value(-5000.0, 5000.0);
    std::uniform_int_distribution<int> percent(0, 99);
    data.numeric.assign(10, std::vector<double>(size_t(points)));
    for (auto& column : data.numeric)
        for (double& v : column)
            v = percent(rng) == 0 ? ZR_NULL_VALUE : value(rng);
    std::vector<QString> names;
    for (int k = 0; k < 1000; ++k)
        names.push_back(QStringLiteral("L%1").arg(10010 + 10 * k));
    std::uniform_int_distribution<int> pick(0, 999);
    data.names.resize(size_t(points));
    for (QString& s : data.names)
        s = names[size_t(pick(rng))];
    return data;
}

} // namespace

int main(int argc, char** argv)
{
    BenchPreferOffscreen();
    QApplication app(argc, argv);
    bool small = false;
    const std::unique_ptr<QTemporaryDir> temp = BenchStart(argc, argv, "linetools_bench", &small);
    if (!temp)
        return 1;
    const LineToolsBenchData data = MakeLineToolsData(small ? 100000 : 1000000, temp->path());
    if (!WriteLineToolsNpy(data)) {
        std::fprintf(stderr, "cannot write the .npy files\n");
        return 1;
    }
    std::printf("%d points x 10 numeric columns + 1 text column of 1000 names\n", data.points);
    std::fflush(stdout);

    const double sort = SortVsPandas(data);
    std::printf("sort: %.3f\n", sort);
    std::fflush(stdout);
    const double collate = CollateVsPandas(data);
    std::printf("collate: %.3f\n", collate);
    std::fflush(stdout);
    const double poly = PolySplitVsShapely(data);
    std::printf("polysplit: %.3f\n", poly);
    BenchSummary()
        .Add("sort_vs_pandas", sort, 2)
        .Add("collate_vs_pandas", collate, 2)
        .Add("polysplit_vs_shapely", poly, 2)
        .Print();
    return 0;
}
