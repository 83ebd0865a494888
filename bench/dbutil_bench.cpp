// Database-utilities benchmark. Each part times one tool's work method,
// without its dialog, against a peer on the same values: the extraction
// matchers against pandas and numpy, the extraction by coordinates against
// scipy (each timed inside Python after loading), the merge against the
// engine's own bulk floor in the same run. `--small` uses a tenth of the
// points, `--dir D` puts the temporary folder under D. The last line printed is
//   exact_vs_pandas=E nearest_vs_numpy=N xy_vs_scipy=K merge_vs_bulk=M
// (our time over the peer's; "unmeasured" for a part that is missing or
// failed, with the reason on stderr).
#include "bench/bench_summary.h"
#include "bench/dbutil_bench_parts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

namespace {
// Stays empty until main has made the temporary folder, so the helpers that build paths from it
// must run after that. It holds only the path; the QTemporaryDir in main owns the folder itself.
QString g_dbUtilFolder;
bool g_dbUtilSmall = false;

// All six columns draw from one generator in a fixed order, so a given seed repeats the same
// survey on the same standard library. Adding, removing or reordering a draw in the loop changes
// the values of every column that follows.
DbUtilBenchColumns MakeDbUtilBenchColumns(int lines, int points, bool reference, uint64_t seed)
{
    DbUtilBenchColumns c;
    const size_t n = size_t(lines) * size_t(points);
    c.x.resize(n);
    c.y.resize(n);
    c.k1.resize(n);
    c.k2.resize(n);
    c.t.resize(n);
    c.mag.resize(n);
    std::mt19937_64 random(seed);
    std::normal_distribution<double> wander(0.0, 1.5);
    std::uniform_int_distribution<int> key(0, 999);
    std::uniform_real_distribution<double> along(0.0, 1.0e6);
    std::normal_distribution<double> field(50000.0, 300.0);
    const double dx = reference ? 5.0 : 0.0;
    const double dy = reference ? 50.0 : 0.0;
    for (int l = 0; l < lines; ++l)
        for (int p = 0; p < points; ++p) {
            const size_t k = size_t(l) * size_t(points) + size_t(p);
            c.x[k] = 500000.0 + p * 10.0 + dx + wander(random);
            c.y[k] = 4000000.0 + l * 100.0 + dy + wander(random);
            c.k1[k] = key(random);
            c.k2[k] = key(random);
            c.t[k] = along(random);
            c.mag[k] = field(random);
        }
    // Overwriting after the loop leaves the random sequence untouched. The test on n keeps points
    // - 1 from wrapping round when there are no points.
    if (reference && n > 0)
        c.t[size_t(points) - 1] = 1.0e9;
    return c;
}

// Returns null on any failure. The order of the names fixes the channel indices, X = 0 to Mag = 5,
// and the timed parts address the columns by those numbers, so the two arrays here and the indices
// there must change together.
std::unique_ptr<ZrDataBase> MakeDbUtilBenchDatabase(const DbUtilBenchColumns& c, int lines, int points,
                                                    const QString& path)
{
    QFile::remove(path);
    auto db = std::make_unique<ZrDataBase>();
    db->SetDbPath(path);
    db->SetCreateDateTime();
    const char* names[] = {"X", "Y", "K1", "K2", "T", "Mag"};
    const std::vector<double>* values[] = {&c.x, &c.y, &c.k1, &c.k2, &c.t, &c.mag};
    for (const char* name : names)
        if (db->AddChannel(QString::fromLatin1(name), ZR_STYLE_NUMERIC) < 0)
            return nullptr;
    // The bulk change has to be closed on every way out, which is why both early returns in the
    // loop call EndBulkChange first.
    db->BeginBulkChange();
    for (int l = 0; l < lines; ++l) {
        const int index = db->AddLine(points, QStringLiteral("L"), QString::number(1000 + l));
        if (index < 0) {
            db->EndBulkChange();
            return nullptr;
        }
        ZrLine* line = db->GetLine(index);
        for (int col = 0; col < 6; ++col)
            if (!line->GetChannel(col)->SetChannelData(values[col]->data() + size_t(l) * size_t(points), points)) {
                db->EndBulkChange();
                return nullptr;
            }
        db->SelectLine(index, true);
    }
    db->EndBulkChange();
    db->SetIndex(0);
    if (!db->SaveFile()) {
        std::fprintf(stderr, "cannot save %s: %s\n", qPrintable(path), qPrintable(db->GetLastError()));
        return nullptr;
    }
    return db;
}

// The names are in the same order as the value arrays. A prefix of "exact_a_" gives
// exact_a_k1.npy, the name the Python script loads, so a renamed column must be renamed there too.
bool WriteDbUtilBenchNpys(const QString& prefix, const DbUtilBenchColumns& c)
{
    const char* names[] = {"x", "y", "k1", "k2", "t", "mag"};
    const std::vector<double>* values[] = {&c.x, &c.y, &c.k1, &c.k2, &c.t, &c.mag};
    for (int col = 0; col < 6; ++col)
        if (!DbUtilWriteNpy(QDir(g_dbUtilFolder).filePath(prefix + QString::fromLatin1(names[col]) + ".npy"),
                            values[col]->data(), (long long)values[col]->size()))
            return false;
    return true;
}
} // namespace

// Defined here because the header only forward-declares ZrDataBase, and destroying or
// move-assigning a unique_ptr needs the complete type.
DbUtilBenchSurvey::DbUtilBenchSurvey() = default;
DbUtilBenchSurvey::~DbUtilBenchSurvey() = default;
DbUtilBenchSurvey::DbUtilBenchSurvey(DbUtilBenchSurvey&&) noexcept = default;
DbUtilBenchSurvey& DbUtilBenchSurvey::operator=(DbUtilBenchSurvey&&) noexcept = default;

QString DbUtilBenchFolder() { return g_dbUtilFolder; }

bool DbUtilBenchSmall() { return g_dbUtilSmall; }

// The values go out exactly as they lie in memory, so the '<f8' in the header describes them on a
// little-endian machine. A count of 0 gives the valid shape (0,).
bool DbUtilWriteNpy(const QString& path, const double* values, long long count)
{
    if (count < 0)
        return false;
    QByteArray header = QByteArray("{'descr': '<f8', 'fortran_order': False, 'shape': (")
                        + QByteArray::number(count) + ",), }";
    // Magic (6) + version (2) + length (2) + header, padded to 64 bytes, ending in '\n'.
    const qsizetype total = ((10 + header.size() + 1 + 63) / 64) * 64;
    // For a count of 1000000 the text has 63 characters, so total is 128. 54 spaces and the
    // newline bring the header to 118 bytes, and the 10 bytes before it complete the 128.
    header.append(QByteArray(total - 10 - header.size() - 1, ' '));
    header.append('\n');
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The explicit length keeps the final zero byte of the version, which would otherwise end the
    // string early.
    QByteArray head("\x93NUMPY\x01\x00", 8);
    // The length covers the padding and newline too, and is stored low byte first: 118 becomes
    // 0x76, 0x00.
    const uint16_t len = uint16_t(header.size());
    head.append(char(len & 0xFF));
    head.append(char(len >> 8));
    head.append(header);
    const qint64 bytes = qint64(count) * qint64(sizeof(double));
    // A short write counts as failure, and the values are written only once the whole header has
    // been accepted.
    return f.write(head) == head.size() && f.write(reinterpret_cast<const char*>(values), bytes) == bytes;
}

bool MakeDbUtilBenchSurvey(const QString& stem, DbUtilBenchSurvey& survey)
{
    // Releases any databases the caller's survey still held before new ones are made.
    survey = DbUtilBenchSurvey();
    survey.lines = 100;
    survey.points = g_dbUtilSmall ? 1000 : 10000;
    // Fixed seeds make runs comparable; different ones keep the reference from repeating the
    // active survey's keys.
    survey.activeValues = MakeDbUtilBenchColumns(survey.lines, survey.points, false, 20261214);
    survey.referenceValues = MakeDbUtilBenchColumns(survey.lines, survey.points, true, 20261215);
    survey.activePath = QDir(g_dbUtilFolder).filePath(stem + QStringLiteral("_active.zdb"));
    survey.referencePath = QDir(g_dbUtilFolder).filePath(stem + QStringLiteral("_reference.zdb"));
    survey.active = MakeDbUtilBenchDatabase(survey.activeValues, survey.lines, survey.points, survey.activePath);
    survey.reference =
        MakeDbUtilBenchDatabase(survey.referenceValues, survey.lines, survey.points, survey.referencePath);
    if (!survey.active || !survey.reference) {
        std::fprintf(stderr, "%s: cannot make the survey databases\n", qPrintable(stem));
        return false;
    }
    if (!WriteDbUtilBenchNpys(stem + QStringLiteral("_a_"), survey.activeValues)
        || !WriteDbUtilBenchNpys(stem + QStringLiteral("_r_"), survey.referenceValues)) {
        std::fprintf(stderr, "%s: cannot write the .npy files\n", qPrintable(stem));
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which picks the platform then. A value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Comes after QApplication, whose constructor can adopt the system locale on Unix; a decimal
    // comma would then appear in the printed ratios.
    std::setlocale(LC_NUMERIC, "C");
    zr::ZrUiScript::SetScripted(true);
    QString parent = QDir::tempPath();
    for (int i = 1; i < argc; ++i) {
        // Unknown arguments are ignored, as is a --dir with no folder after it.
        if (std::strcmp(argv[i], "--small") == 0)
            g_dbUtilSmall = true;
        else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            parent = QString::fromLocal8Bit(argv[++i]);
    }
    // Removes the folder and its files when main returns, so it has to outlive the parts below.
    QTemporaryDir temp(parent + QStringLiteral("/dbutil_bench-XXXXXX"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    g_dbUtilFolder = temp.path();
    // The Python peers run here and find the .npy files by name.
    QDir::setCurrent(temp.path());

    const double exact = ExactVsPandas();
    std::printf("exact: %.3f\n", exact);
    // Flushed so that a result shows while the next long part runs, even when stdout is a pipe.
    std::fflush(stdout);
    const double nearest = NearestVsNumpy();
    std::printf("nearest: %.3f\n", nearest);
    std::fflush(stdout);
    const double xy = XyVsScipy();
    std::printf("xy: %.3f\n", xy);
    std::fflush(stdout);
    const double merge = MergeVsBulk();
    std::printf("merge: %.3f\n", merge);
    BenchSummary()
        .Add("exact_vs_pandas", exact, 2)
        .Add("nearest_vs_numpy", nearest, 2)
        .Add("xy_vs_scipy", xy, 2)
        .Add("merge_vs_bulk", merge, 2)
        .Print();
    // The exit code is 0 even when a part returned -1, so a calling script has to read the summary
    // line.
    return 0;
}
