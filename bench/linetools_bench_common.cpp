// Helpers shared by the benchmarks: the headless start, .npy and polygon
// files, the line-tools benchmark database and the Python peer runner.
#include "bench/linetools_bench_common.h"
#include "bench/linetools_bench_parts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/memory/ZrProcessMemory.h"
#include "platform/ui/ZrUiSeams.h"

#ifndef ZR_SOURCE_DIR
// Prepares a benchmark process, writes its input files and database, and times Python scripts as
// the peers to compare with. BenchPreferOffscreen belongs before the QApplication is built and
// BenchStart after it; BenchStart then moves the process into a temporary folder, where peer
// scripts can open the data by bare file name. RunPythonSeconds checks that the needed modules
// import, tries one installation if they don't, and takes the time from what the script prints.
// Failures come back as false, a null pointer or -1.0, with a message on stderr in some cases. The
// locale, the current folder and the table of probed modules are shared by the whole process.
#define ZR_SOURCE_DIR "."
#endif

// Qt reads this variable while the application object is constructed, so a later call has no
// effect. A non-empty value set by the user is kept.
void BenchPreferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// One-character arguments select parts, and longer ones such as "--small" are ignored. With
// "--small a c", part a is wanted and b is not; with "--small" alone, each part is wanted.
bool BenchPartWanted(int argc, char** argv, char part)
{
    bool any = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strlen(argv[i]) != 1)
            continue;
        any = true;
        if (argv[i][0] == part)
            return true;
    }
    return !any;
}

// The caller owns the returned folder, which is deleted with the object, so it must outlive all
// use of the files. The flag is only ever set to true here; the caller initialises it to false.
std::unique_ptr<QTemporaryDir> BenchStart(int argc, char** argv, const char* name, bool* small)
{
    // On Unix the Qt application object adopts the user's locale, so this has to come after it to
    // keep a decimal point in C number formatting.
    std::setlocale(LC_NUMERIC, "C");
    // As the workstation starts.
    zr::KeepLargeBlocksForReuse();
    zr::ZrUiScript::SetScripted(true);
    QString parent = QDir::tempPath();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--small") == 0)
            *small = true;
        else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            parent = QString::fromLocal8Bit(argv[++i]);
    }
    auto temp = std::make_unique<QTemporaryDir>(parent + QLatin1Char('/') + QString::fromLatin1(name)
                                                + QStringLiteral("-XXXXXX"));
    if (!temp->isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return nullptr;
    }
    // Child processes inherit the current folder, which lets a peer script load "names.npy"
    // without a path.
    QDir::setCurrent(temp->path());
    return temp;
}

// Writes a one-dimensional array. The caller must pass bytes equal to count times the item size
// named by descr, as the two are not compared here.
bool BenchWriteNpy(const QString& path, const char* descr, int64_t count, const char* payload, int64_t bytes)
{
    if (count < 0 || bytes < 0)
        return false;
    QByteArray header = QByteArray("{'descr': '") + descr + "', 'fortran_order': False, 'shape': ("
                        + QByteArray::number(qlonglong(count)) + ",), }";
    // Magic (6) + version (2) + length (2) + header, padded to 64 bytes, ending in '\n'.
    const qsizetype total = ((10 + header.size() + 1 + 63) / 64) * 64;
    // For "<f8" and 1,000,000 values the dictionary has 63 characters: total becomes 128, 54
    // spaces are added, and the length stored below is 118.
    header.append(QByteArray(total - 10 - header.size() - 1, ' '));
    header.append('\n');
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // The explicit length 8 keeps the zero byte of the version, where a plain C string would end.
    QByteArray head("\x93NUMPY\x01\x00", 8);
    const uint16_t len = uint16_t(header.size());
    // The length goes out low byte first, as the format requires, whatever the byte order of the
    // machine.
    head.append(char(len & 0xFF));
    head.append(char(len >> 8));
    head.append(header);
    return f.write(head) == head.size() && f.write(payload, bytes) == bytes;
}

bool BenchWriteBlockPolygons(const QString& path)
{
    constexpr int kPolygons = 20;
    constexpr int kVertices = 5000;
    std::mt19937_64 rng(114);
    std::uniform_real_distribution<double> noise(-3.0, 3.0), phase(0.0, 2.0 * M_PI);
    QByteArray text;
    for (int k = 0; k < kPolygons; ++k) {
        // Centres form a grid of 5 by 4: k = 7 lands at (0, -1250). The radius stays below 300 *
        // 1.4 + 3 = 423, so polygons with centres at least 2000 apart cannot overlap.
        const double cx = -4000.0 + 2000.0 * (k % 5);
        const double cy = -3750.0 + 2500.0 * (k / 5);
        const double p1 = phase(rng), p2 = phase(rng);
        text += "poly " + QByteArray::number(k + 1) + "\n";
        for (int i = 0; i < kVertices; ++i) {
            // The last angle stops one step short of the full circle, so the first vertex is not
            // repeated and a reader has to close the ring itself.
            const double a = 2.0 * M_PI * i / kVertices;
            const double r = 300.0 * (1.0 + 0.25 * std::sin(3 * a + p1) + 0.15 * std::sin(7 * a + p2)) + noise(rng);
            // Seventeen significant digits bring back the identical double when the text is
            // parsed.
            text += QByteArray::number(cx + r * std::cos(a), 'g', 17) + " "
                    + QByteArray::number(cy + r * std::sin(a), 'g', 17) + "\n";
        }
    }
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

// Builds and saves a one-line database that the caller owns, or returns null if a step fails.
// Numeric columns are added first, so column c of the data is channel c, and the text column
// follows them.
std::unique_ptr<ZrDataBase> MakeLineToolsDatabase(const LineToolsBenchData& data, const QString& path)
{
    auto db = std::make_unique<ZrDataBase>();
    db->SetDbPath(path);
    for (size_t c = 0; c < data.numeric.size(); ++c)
        if (db->AddChannel(QStringLiteral("C%1").arg(c + 1), ZR_STYLE_NUMERIC) < 0)
            return nullptr;
    const int nameColumn = db->AddChannel(QStringLiteral("Name"), ZR_STYLE_TEXT);
    if (nameColumn < 0 || db->AddLine(data.points, QStringLiteral("Line"), QStringLiteral("1")) != 0)
        return nullptr;
    ZrLine* line = db->GetLine(0);
    for (size_t c = 0; c < data.numeric.size(); ++c) {
        // SetChannelData receives just a pointer and a count, so a shorter column must be refused
        // before the call.
        if (data.numeric[c].size() != size_t(data.points))
            return nullptr;
        if (!line->GetChannel(int(c))->SetChannelData(data.numeric[c].data(), data.points))
            return nullptr;
    }
    if (!line->GetChannel(nameColumn)->SetChannelTexts(data.names))
        return nullptr;
    db->SetIndex(0);
    if (!db->SaveFile()) {
        std::fprintf(stderr, "cannot save %s: %s\n", qPrintable(path), qPrintable(db->GetLastError()));
        return nullptr;
    }
    return db;
}

QString PythonProgram()
{
    // Debian's packages live under the system Python; a user-level Python
    // earlier on PATH (pyenv and the like) would not see them.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStringLiteral("python3");
}

namespace {

// The modules every Python peer imports; a benchmark may ask for more.
const char kBasePeerModules[] = "numpy, pandas, scipy, shapely";

// Imports the comma-separated modules in a throwaway interpreter. A single failed import gives a
// non-zero exit code; a missing interpreter or a two-minute timeout also counts as absent.
bool LineToolsBenchPeersPresent(const QString& modules)
{
    QProcess probe;
    probe.start(PythonProgram(), {QStringLiteral("-c"), QStringLiteral("import ") + modules});
    return probe.waitForFinished(120000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// Remembers the answer for each exact module string, failures included, so the installer is
// started at most once per list.
bool LineToolsBenchEnsurePeers(const QString& modules)
{
    static std::map<QString, bool> known; // per module list asked for
    const auto found = known.find(modules);
    if (found != known.end())
        return found->second;
    if (!LineToolsBenchPeersPresent(modules)) {
        std::fprintf(stderr, "installing the Python peers (scripts/install-bench-deps)\n");
        QProcess install;
        install.setProcessChannelMode(QProcess::ForwardedChannels);
        install.start(QStringLiteral(ZR_SOURCE_DIR "/scripts/install-bench-deps"), {});
        install.waitForFinished(-1);
    }
    // Probing again, rather than relying on the installer's exit code, decides whether the peers
    // can be used.
    const bool present = LineToolsBenchPeersPresent(modules);
    known[modules] = present;
    if (!present)
        std::fprintf(stderr, "the Python peers (%s) are missing; their comparisons are skipped\n", qPrintable(modules));
    return present;
}

} // namespace

double RunPythonSeconds(const QString& script)
{
    return RunPythonSeconds(script, QStringList());
}

// Runs the script and returns the seconds it reports, or -1.0. The script does its own timing, so
// interpreter start and data loading stay out of the result if it starts its clock after them.
double RunPythonSeconds(const QString& script, const QStringList& modules)
{
    QString imports = QString::fromLatin1(kBasePeerModules);
    for (const QString& module : modules)
        imports += QStringLiteral(", ") + module;
    if (!LineToolsBenchEnsurePeers(imports))
        return -1.0;
    QProcess python;
    python.start(PythonProgram(), {QStringLiteral("-c"), script});
    if (!python.waitForFinished(3600 * 1000) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0) {
        std::fprintf(stderr, "python failed:\n%s\n", python.readAllStandardError().constData());
        return -1.0;
    }
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    // Only the last line counts, so a script may print other things first. "seconds=0.25" yields
    // 0.25 after its 8-character prefix is cut.
    const QByteArray last = lines.isEmpty() ? QByteArray() : lines.last().trimmed();
    if (!last.startsWith("seconds="))
        return -1.0;
    bool ok = false;
    const double seconds = last.mid(8).toDouble(&ok);
    // Zero is rejected as well, since callers divide by this value.
    return ok && seconds > 0 ? seconds : -1.0;
}
