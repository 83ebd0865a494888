// Line-tools benchmark: one line of 1,000,000 points with 10 numeric columns
// of random values (fixed seed, about 1% missing) and one text column holding
// each point's line name (1,000 names, drawn at random per point). Each part
// times one tool's work method, without its dialog, against a Python peer on
// the same values (saved as .npy; the peer is timed inside Python after
// loading). `--small` uses a tenth of the points, `--dir D` puts the
// temporary folder under D. The last line printed is
//   sort_vs_pandas=S collate_vs_pandas=C polysplit_vs_shapely=P
// (our time over the peer's; -1 for a part that is missing or failed).
#include "bench/linetools_bench_parts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "libs/linedb/ZrRecords.h"
#include "platform/ui/ZrUiSeams.h"

namespace {

// Writes a one-dimensional .npy array (format 1.0): `descr` is its dtype,
// `payload` the little-endian items.
bool WriteNpy(const QString& path, const char* descr, int64_t count, const char* payload, int64_t bytes)
{
    QByteArray header = QByteArray("{'descr': '") + descr + "', 'fortran_order': False, 'shape': ("
                        + QByteArray::number(qlonglong(count)) + ",), }";
    // Magic (6) + version (2) + length (2) + header, padded to 64 bytes, ending in '\n'.
    const qsizetype total = ((10 + header.size() + 1 + 63) / 64) * 64;
    header.append(QByteArray(total - 10 - header.size() - 1, ' '));
    header.append('\n');
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray head("\x93NUMPY\x01\x00", 8);
    const uint16_t len = uint16_t(header.size());
    head.append(char(len & 0xFF));
    head.append(char(len >> 8));
    head.append(header);
    return f.write(head) == head.size() && f.write(payload, bytes) == bytes;
}

bool WriteLineToolsNpy(const LineToolsBenchData& data)
{
    for (size_t c = 0; c < data.numeric.size(); ++c) {
        const auto& v = data.numeric[c];
        if (!WriteNpy(QDir(data.folder).filePath(QStringLiteral("c%1.npy").arg(c)), "<f8", int64_t(v.size()),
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
    return WriteNpy(QDir(data.folder).filePath(QStringLiteral("names.npy")), descr.constData(),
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    zr::ZrUiScript::SetScripted(true);
    bool small = false;
    QString parent = QDir::tempPath();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--small") == 0)
            small = true;
        else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            parent = QString::fromLocal8Bit(argv[++i]);
    }
    QTemporaryDir temp(parent + QStringLiteral("/linetools_bench-XXXXXX"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const LineToolsBenchData data = MakeLineToolsData(small ? 100000 : 1000000, temp.path());
    if (!WriteLineToolsNpy(data)) {
        std::fprintf(stderr, "cannot write the .npy files\n");
        return 1;
    }
    // The Python peers run here and find the .npy files by name.
    QDir::setCurrent(temp.path());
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
    std::printf("sort_vs_pandas=%.2f collate_vs_pandas=%.2f polysplit_vs_shapely=%.2f\n", sort, collate, poly);
    return 0;
}
