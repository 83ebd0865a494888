// libFuzzer target for database files: any bytes handed to ZrDataBase::ReadFile
// must give either a clear refusal or a database that can be read in full and
// saved again, without a crash, undefined behaviour or an allocation the input
// does not justify.
//
//   zdb_fuzz --write-seeds DIR   writes small databases made by our own writer
//   zdb_fuzz [libFuzzer flags] CORPUS...
//
// tests/fuzz/build.sh builds it, tests/fuzz/run.sh runs it.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sqlite3.h>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace {

// SQLite's own memory stays bounded whatever a file claims; what our code
// allocates is bounded by libFuzzer's -malloc_limit_mb (run.sh).
constexpr sqlite3_int64 kSqliteHeapLimit = 256ll << 20;
// Samples per channel formatted through the column's data format (dates,
// angles): enough to reach every format path without making a run slow.
constexpr int kFormattedSamples = 16;

// Created once and never destroyed: at exit Qt's own globals are gone before
// ours would be.
QCoreApplication* g_app = nullptr;
QTemporaryDir* g_dir = nullptr;

[[noreturn]] void fail(const char* what, const QString& detail)
{
    std::fprintf(stderr, "zdb_fuzz: %s: %s\n", what, qPrintable(detail));
    std::abort();
}

// Removes everything a run left in the work folder (the database, its copy,
// journals, lock and settings files).
void clearFolder(const QString& folder)
{
    QDir dir(folder);
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& e : entries) {
        if (e.isDir() && !e.isSymLink())
            QDir(e.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(e.absoluteFilePath());
    }
}

// A sum over everything read, so the reads cannot be optimised away.
struct Digest {
    uint64_t value = 0;
    void add(uint64_t v) { value = value * 1099511628211ull ^ v; }
    void add(double d)
    {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        add(bits);
    }
    void add(const QString& s) { add(uint64_t(qHash(s))); }
};

void readEverything(ZrDataBase& db, Digest& digest)
{
    digest.add(db.GetCreateDateTime());
    digest.add(db.GetLastDateTime());
    digest.add(db.GetProjName());
    digest.add(db.GetProjParam());
    digest.add(uint64_t(db.GetXIndex() + 1) << 32 | uint64_t(db.GetYIndex() + 1) << 16 | uint64_t(db.GetZIndex() + 1));
    digest.add(uint64_t(db.IsEmptyDb()));

    const int columns = db.GetChannelCount();
    for (int c = 0; c < columns; ++c) {
        ChannelHead head;
        if (db.GetChannelHead(c, head)) {
            digest.add(head.name);
            digest.add(head.unit);
            digest.add(head.arrayLabel);
            digest.add(uint64_t(head.format) << 32 | uint32_t(head.decimals));
        }
        digest.add(db.GetChannelName(c));
        digest.add(uint64_t(db.GetChannelIndex(db.GetChannelName(c)) + 1));
    }
    QStringList labels;
    db.GetChannelArrayLabel(labels);
    for (const QString& label : labels) {
        std::vector<int> elements;
        db.GetArChannelIndex(label, elements);
        for (int e : elements)
            digest.add(uint64_t(e));
    }

    const int lines = db.GetLineCount();
    db.ReSortLine();
    for (int i = 0; i < lines; ++i) {
        digest.add(uint64_t(db.GetSortLineIndex(i) + 1));
        const LineIndex record = db.GetLineIndex(i);
        digest.add(record.lineStyle);
        digest.add(record.lineNo);
        digest.add(record.date);
        digest.add(db.GetLineFullName(i));
        ZrLine* line = db.GetLine(i);
        if (!line)
            fail("no line object for a listed line", QString::number(i));
        digest.add(uint64_t(line->GetPointCount()));
        digest.add(uint64_t(line->GetLineMasterSample() + 1));
        digest.add(uint64_t(line->GetLineFidStart()));
        for (int c = 0; c < line->GetChannelCount(); ++c) {
            ZrChannel* channel = line->GetChannel(c);
            if (!channel)
                continue;
            digest.add(uint64_t(line->GetChannelRelativeStart(c)));
            digest.add(uint64_t(channel->GetChannelRealPointCnt()));
            digest.add(uint64_t(channel->GetChannelIncrement()));
            // Both forms of every sample: numbers of a text column and texts of
            // a numeric one go through the conversions too.
            for (double v : channel->GetChannelValues())
                digest.add(v);
            for (const QString& t : channel->GetChannelTexts())
                digest.add(t);
            const int shown = std::min(channel->GetChannelPointCount(), kFormattedSamples);
            for (int p = 0; p < shown; ++p) {
                digest.add(channel->GetData(p, true));
                digest.add(channel->GetExportData(p));
            }
        }
    }
}

void writeFile(const QString& path, const uint8_t* data, size_t size)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        fail("cannot write the input file", path);
}

// ---- seeds ---------------------------------------------------------------------

void fillLine(ZrLine* line, int lineNo, int points, int textColumn)
{
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        ZrChannel* ch = line->GetChannel(c);
        if (c == textColumn) {
            std::vector<QString> texts(points);
            for (int p = 0; p < points; ++p) {
                // Line feeds and backslashes exercise the text chunk escapes.
                if (p % 7 == 3)
                    texts[p] = QStringLiteral("note %1\\n\nline\\%2").arg(p).arg(lineNo);
                else if (p % 5 != 1)
                    texts[p] = QStringLiteral("S%1-%2 测点").arg(lineNo).arg(p);
            }
            ch->SetChannelTexts(texts);
        } else {
            std::vector<double> values(points);
            for (int p = 0; p < points; ++p)
                values[p] = (p % 11 == 5) ? ZR_NULL_VALUE : lineNo * 1000.0 + c * 10.0 + std::sin(p * 0.01) * p;
            ch->SetChannelData(values.data(), points);
        }
    }
}

bool saveSeed(ZrDataBase& db, const QString& folder, const char* name)
{
    if (!db.SaveAsFile(folder + QLatin1Char('/') + QLatin1String(name))) {
        std::fprintf(stderr, "zdb_fuzz: seed %s: %s\n", name, qPrintable(db.GetLastError()));
        return false;
    }
    return true;
}

// Rewrites a database file with another page size (the reader takes any).
bool repage(const QString& path, int pageSize)
{
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    const QByteArray sql = QStringLiteral("PRAGMA page_size=%1; VACUUM;").arg(pageSize).toLatin1();
    ok = ok && sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok)
        std::fprintf(stderr, "zdb_fuzz: cannot repage %s: %s\n", qPrintable(path), db ? sqlite3_errmsg(db) : "");
    sqlite3_close(db);
    return ok;
}

int writeSeeds(const QString& target)
{
    if (!QDir().mkpath(target)) {
        std::fprintf(stderr, "zdb_fuzz: cannot create %s\n", qPrintable(target));
        return 1;
    }
    // Written in a scratch folder: only the database files go to the corpus,
    // not the settings files saved beside them.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return 1;
    const QString folder = scratch.path();
    bool ok = true;
    {
        // One empty placeholder line, no columns.
        ZrDataBase db;
        db.AddDefaultDB();
        ok &= saveSeed(db, folder, "empty.zdb");
    }
    {
        // Numeric and text columns, an array, coordinate columns, a few lines.
        ZrDataBase db;
        db.SetCreateDateTime();
        db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
        db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
        db.AddChannel(QStringLiteral("Station"), ZR_STYLE_TEXT);
        db.AddChannel(QStringLiteral("Mag"), ZR_STYLE_NUMERIC);
        std::vector<int> emElements;
        db.AddArrayChannel(QStringLiteral("EM"), 3, 0, emElements);
        db.SetXIndex(0);
        db.SetYIndex(1);
        db.SetChannelUnit(3, QStringLiteral("nT"));
        db.SetChannelDecimals(3, 4);
        db.SetProjName(QStringLiteral("WGS 84 / UTM 50N"));
        db.SetProjParam(QStringLiteral("+proj=utm +zone=50"));
        const struct { const char* type; const char* number; int points; } lines[] = {
            {"L", "10", 120}, {"L", "20", 90}, {"T", "5", 40}, {"B", "1", 0}};
        int n = 0;
        for (const auto& l : lines) {
            const int index = db.AddLine(l.points, QLatin1String(l.type), QLatin1String(l.number));
            if (index >= 0)
                fillLine(db.GetLine(index), ++n, l.points, 2);
        }
        db.SelectLine(1, true);
        db.GetLine(0)->SetLineMasterSample(3);
        db.GetLine(0)->ChangeFiducial(3, 5, 2);
        db.GetLine(0)->SetLineDate(QStringLiteral("2024/05/17"));
        ok &= saveSeed(db, folder, "mixed.zdb");
    }
    {
        // A line longer than one chunk with a chunk of missing values between
        // stored ones, and a column in a date format.
        ZrDataBase db;
        db.AddChannel(QStringLiteral("Grav"), ZR_STYLE_NUMERIC);
        db.AddChannel(QStringLiteral("Date"), ZR_STYLE_NUMERIC);
        db.SetChannelFormat(1, 2);
        const int points = 17000;
        const int index = db.AddLine(points, QStringLiteral("L"), QStringLiteral("100"));
        if (index >= 0) {
            std::vector<double> values(points, ZR_NULL_VALUE);
            for (int p = 0; p < 8000; ++p)
                values[p] = 978000.0 + p * 0.001;
            for (int p = 16000; p < points; ++p)
                values[p] = 978100.0 - p * 0.002;
            db.GetLine(index)->GetChannel(0)->SetChannelData(values.data(), points);
            std::vector<double> dates(40, 45000.5);
            db.GetLine(index)->GetChannel(1)->SetChannelData(dates.data(), int(dates.size()));
        }
        ok &= saveSeed(db, folder, "chunks.zdb");
    }
    for (const QString& name : QDir(folder).entryList({QStringLiteral("*.zdb")}, QDir::Files)) {
        const QString to = target + QLatin1Char('/') + name;
        QFile::remove(to);
        ok &= QFile::copy(folder + QLatin1Char('/') + name, to);
        // The same database in 512-byte pages: a file a few KB long lets the
        // fuzzer's mutations land on records rather than on empty page space.
        const QString small = target + QLatin1Char('/') + QFileInfo(name).completeBaseName() + QStringLiteral("-p512.zdb");
        QFile::remove(small);
        ok &= QFile::copy(to, small) && repage(small, 512);
    }
    return ok ? 0 : 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static int qtArgc = 1;
    static char* qtArgv[] = {(*argv)[0], nullptr};
    g_app = new QCoreApplication(qtArgc, qtArgv);
    std::setlocale(LC_NUMERIC, "C");
    // The heap limit counts only with memory statistics on; they must be
    // switched on before SQLite's first use.
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 1);
    sqlite3_hard_heap_limit64(kSqliteHeapLimit);

    for (int i = 1; i < *argc; ++i) {
        if (std::strcmp((*argv)[i], "--write-seeds") == 0) {
            if (i + 1 >= *argc) {
                std::fprintf(stderr, "usage: %s --write-seeds DIR\n", (*argv)[0]);
                std::exit(2);
            }
            std::exit(writeSeeds(QString::fromLocal8Bit((*argv)[i + 1])));
        }
    }

    // Saving syncs to disk: a folder in memory keeps the runs fast. run.sh
    // names a folder of its own, removed when it ends.
    QString base = qEnvironmentVariable("ZDB_FUZZ_TMP");
    if (base.isEmpty() || !QDir().mkpath(base))
        base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    g_dir = new QTemporaryDir(base + QStringLiteral("/zdb_fuzz-XXXXXX"));
    if (!g_dir->isValid())
        fail("cannot create a work folder in", base);
    // The folder goes when the fuzzer stops normally; a crash leaves it, with
    // the input that caused it as x.zdb.
    std::atexit([] { g_dir->remove(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = g_dir->path();
    const QString path = folder + QStringLiteral("/x.zdb");
    const QString copyPath = folder + QStringLiteral("/y.zdb");
    writeFile(path, data, size);
    Digest digest;
    {
        ZrDataBase db;
        if (db.ReadFile(path)) {
            readEverything(db, digest);
            const int lines = db.GetLineCount();
            const int columns = db.GetChannelCount();
            // What we wrote ourselves must open again, with the same lists.
            if (db.SaveAsFile(copyPath)) {
                ZrDataBase copy;
                if (!copy.ReadFile(copyPath))
                    fail("a saved copy does not open", copy.GetLastError());
                if (copy.GetLineCount() != lines || copy.GetChannelCount() != columns)
                    fail("a saved copy differs", QStringLiteral("%1 lines %2 columns, was %3 and %4")
                                                      .arg(copy.GetLineCount()).arg(copy.GetChannelCount())
                                                      .arg(lines).arg(columns));
                readEverything(copy, digest);
            }
        } else if (db.GetLastError().isEmpty()) {
            fail("a refused file gives no reason", path);
        }
    }
    clearFolder(folder);
    // Keeps the digest alive without printing it.
    if (digest.value == 0x5eed5eed5eed5eedull)
        std::fputc('\n', stderr);
    return 0;
}
