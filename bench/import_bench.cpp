// Speed of the text import against reading the file and against the sqlite3
// command-line program's CSV import of the same file.
//
// Writes a CSV of R rows x 10 columns (line number, fiducial, X, Y, Z and five
// values; R = 10,000,000 by default, about 1 GB; `--rows N` or the variable
// ZR_IMPORT_BENCH_ROWS scale it down) in a temporary folder, then times:
//   floor   reading the file once with read() into a buffer of its size;
// each from a cold start (the file dropped from the page cache first).
//   import  ZrAsciiImportWriter in line-column mode into a database file
//           (100,000 rows a line), journal made durable, without a window;
//   sqlite3 `sqlite3 x.db ".import --csv file t"` into a new table.
// `--keep PATH` writes the CSV at PATH, or uses the file there when it
// exists (repeated runs); `--no-sqlite` leaves the comparison out.
// Last line: import_vs_floor=F import_vs_sqlite=S (our time over theirs; S is
// "unmeasured" when sqlite3 is left out, not installed or failed).
#include "bench/bench_summary.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <charconv>
#include <chrono>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "import/ZrAsciiImportWriter.h"
#include "libs/linedb/ZrDataBase.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void Report(const char* phase, double seconds, double bytes)
{
    std::printf("%-28s %9.3f s %10.1f MB/s\n", phase, seconds, bytes / 1e6 / std::max(seconds, 1e-9));
    std::fflush(stdout);
}

void Put(std::string& out, double v)
{
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 3);
    out.append(buf, r.ptr);
}

// The survey file: 100,000 rows a line, coordinates walking along the line.
bool WriteCsv(const QString& path, long long rows)
{
    FILE* f = std::fopen(QFile::encodeName(path).constData(), "wb");
    if (!f)
        return false;
    std::string block;
    block.reserve(8 << 20);
    unsigned seed = 12345;
    auto noise = [&] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) & 0xFFFF) / 65536.0;
    };
    for (long long i = 0; i < rows; ++i) {
        const long long line = 1000 + i / 100000;
        const long long fid = i % 100000;
        block += 'L';
        char buf[24];
        auto r = std::to_chars(buf, buf + sizeof buf, line);
        block.append(buf, r.ptr);
        block += ',';
        r = std::to_chars(buf, buf + sizeof buf, fid);
        block.append(buf, r.ptr);
        const double values[8] = {500000.0 + fid * 2.5, 4200000.0 + (line - 1000) * 100.0, 120.0 + noise(),
                                  55000.0 + noise() * 40, noise() * 10, -noise(), 1.0 / (1.0 + fid), noise() * 1e3};
        for (double v : values) {
            block += ',';
            Put(block, v);
        }
        block += '\n';
        if (block.size() > (7 << 20)) {
            if (std::fwrite(block.data(), 1, block.size(), f) != block.size()) {
                std::fclose(f);
                return false;
            }
            block.clear();
        }
    }
    const bool ok = std::fwrite(block.data(), 1, block.size(), f) == block.size();
    return std::fclose(f) == 0 && ok;
}

// Makes the next read of the file come from the disk, as a user's first
// import of a fresh survey file does: both the floor and the imports are
// timed from a cold start, so neither is a copy out of memory.
void DropFromCache(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// Reads the whole file once with read() into one buffer of its size.
double ReadFloor(const QString& path, long long& bytes)
{
    DropFromCache(path);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return NAN;
    const auto t0 = Clock::now();
    const off_t size = ::lseek(fd, 0, SEEK_END);
    ::lseek(fd, 0, SEEK_SET);
    std::vector<char> buf(size_t(size > 0 ? size : 0) + 1);
    bytes = 0;
    ssize_t n;
    while (bytes < size && (n = ::read(fd, buf.data() + bytes, size_t(size - bytes))) > 0)
        bytes += n;
    const double s = SecondsSince(t0);
    ::close(fd);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    long long rows = 10000000;
    if (const char* env = std::getenv("ZR_IMPORT_BENCH_ROWS"))
        rows = std::atoll(env);
    QString keep;
    bool withSqlite = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rows" && i + 1 < argc)
            rows = std::atoll(argv[++i]);
        else if (arg == "--keep" && i + 1 < argc)
            keep = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--no-sqlite")
            withSqlite = false;
    }
    if (rows < 1)
        rows = 1;

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString csv = keep.isEmpty() ? dir.filePath(QStringLiteral("survey.csv")) : keep;
    auto t0 = Clock::now();
    const bool reuse = !keep.isEmpty() && QFile::exists(keep);
    if (!reuse && !WriteCsv(csv, rows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(csv));
        return 1;
    }
    const double bytes = double(QFile(csv).size());
    if (reuse) {
        std::printf("reused file: %.1f MB\n", bytes / 1e6);
    } else {
        std::printf("rows %lld, %.1f MB\n", rows, bytes / 1e6);
        Report("write csv", SecondsSince(t0), bytes);
    }

    long long readBytes = 0;
    const double floor = ReadFloor(csv, readBytes);
    Report("read() floor", floor, double(readBytes));

    // Our import: line column, then nine numeric channels.
    double ours = NAN;
    {
        ZrDataBase db;
        db.SetDbPath(dir.filePath(QStringLiteral("survey.zdb")));
        if (!db.SaveFile()) {
            std::fprintf(stderr, "cannot create the database: %s\n", qPrintable(db.GetLastError()));
            return 1;
        }
        ColumnParamList cols;
        const char* names[] = {"Line", "Fid", "X", "Y", "Z", "Mag", "Grav", "Res", "Decay", "Cond"};
        for (int c = 0; c < 10; ++c) {
            ColumnParam p;
            p.m_strName = QString::fromLatin1(names[c]);
            p.m_nColumnType = c == 0 ? Lines : Data;
            cols.push_back(p);
        }
        AsciiImportSource src;
        src.path = csv;
        src.options.m_nComma = 1;
        unsigned counter = 0;
        ZrAsciiImportWriter writer(db, counter);
        DropFromCache(csv);
        t0 = Clock::now();
        const AsciiImportResult r = writer.Write(src, cols, kModeAppend);
        ours = SecondsSince(t0);
        if (r.outcome != AsciiImportResult::Written) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(r.message));
            return 1;
        }
        Report("import (ours)", ours, bytes);
        t0 = Clock::now();
        db.SaveFile();
        Report("save afterwards (not timed)", SecondsSince(t0), bytes);
    }

    double theirs = NAN;
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (!withSqlite) {
        std::printf("sqlite3 comparison left out\n");
    } else if (sqlite.isEmpty()) {
        std::printf("sqlite3 is not installed: no comparison\n");
    } else {
        const QString target = dir.filePath(QStringLiteral("sqlite.db"));
        QProcess p;
        DropFromCache(csv);
        t0 = Clock::now();
        p.start(sqlite, {target, QStringLiteral("CREATE TABLE t(line,fid,x,y,z,mag,grav,res,decay,cond);"),
                         QStringLiteral(".import --csv %1 t").arg(csv)});
        const bool done = p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
        theirs = SecondsSince(t0);
        if (!done) {
            std::fprintf(stderr, "sqlite3 failed: %s\n", p.readAllStandardError().constData());
            theirs = NAN;
        } else {
            Report("sqlite3 .import", theirs, bytes);
        }
    }
    BenchSummary()
        .Add("import_vs_floor", ours / floor, 2)
        .Add("import_vs_sqlite", ours / theirs, 2,
             !withSqlite ? "left out (--no-sqlite)" : sqlite.isEmpty() ? "sqlite3 is not installed" : "sqlite3 failed")
        .Print();
    return 0;
}
