// Throughput of the line database against plain stdio on the same bytes.
//
// Writes lines x channels x points doubles (100 x 10 x 100,000 = 800 MB, or a
// tenth of the points with --small), saves and closes; reopens and reads every
// channel of every line; opens again and reads one line. The floors are the
// same bytes in one plain file: for writing, fwrite followed by fsync (a save
// waits until its data is on the disk, so the floor does too); for reading,
// fread. Plain fwrite alone is printed for reference.
//
// Output: one line per phase, then
//   write_ratio=W read_ratio=R reopen_ms=M
// W is the database write (save and close included) over fwrite + fsync, R the
// database open and full read over fread, M the longer of the two opens.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

void report(const char* phase, double seconds, double bytes)
{
    std::printf("%-34s %9.3f s %10.1f MB/s\n", phase, seconds, bytes / 1e6 / std::max(seconds, 1e-9));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    bool small = false;
    QString folder;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--small") == 0)
            small = true;
        else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            folder = QString::fromLocal8Bit(argv[++i]);
    }
    const int lines = 100;
    const int channels = 10;
    const int points = small ? 10000 : 100000;
    const double bytes = double(lines) * channels * points * 8;

    QTemporaryDir temp(folder.isEmpty() ? QDir::tempPath() + QStringLiteral("/linedb_bench-XXXXXX")
                                        : folder + QStringLiteral("/linedb_bench-XXXXXX"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "cannot create a temporary folder\n");
        return 1;
    }
    const QString dbPath = temp.filePath(QStringLiteral("bench.zdb"));
    const QString plainPath = temp.filePath(QStringLiteral("plain.bin"));
    std::printf("lines=%d channels=%d points=%d bytes=%.0f folder=%s\n", lines, channels, points, bytes,
                qPrintable(temp.path()));

    std::vector<double> values(points);
    for (int i = 0; i < points; ++i)
        values[i] = i * 0.125 + 1.0;

    // ---- floor: fwrite / fread ----------------------------------------------------
    auto t0 = Clock::now();
    {
        FILE* f = std::fopen(QFile::encodeName(plainPath).constData(), "wb");
        if (!f) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(plainPath));
            return 1;
        }
        for (int l = 0; l < lines; ++l)
            for (int c = 0; c < channels; ++c) {
                values[0] = l * 1000 + c;
                std::fwrite(values.data(), sizeof(double), points, f);
            }
        std::fclose(f);
    }
    const double fwriteSeconds = secondsSince(t0);
    report("fwrite (reference only)", fwriteSeconds, bytes);
    // The write floor: the same bytes made durable, as a save makes its file.
    t0 = Clock::now();
    {
        FILE* f = std::fopen(QFile::encodeName(plainPath).constData(), "rb+");
        if (!f || ::fsync(fileno(f)) != 0) {
            std::fprintf(stderr, "cannot sync %s\n", qPrintable(plainPath));
            return 1;
        }
        std::fclose(f);
    }
    const double durableSeconds = fwriteSeconds + secondsSince(t0);
    report("fwrite + fsync (write floor)", durableSeconds, bytes);

    t0 = Clock::now();
    double checksum = 0;
    {
        FILE* f = std::fopen(QFile::encodeName(plainPath).constData(), "rb");
        for (int l = 0; l < lines; ++l)
            for (int c = 0; c < channels; ++c) {
                if (std::fread(values.data(), sizeof(double), points, f) != size_t(points))
                    return 1;
                checksum += values[0];
            }
        std::fclose(f);
    }
    const double freadSeconds = secondsSince(t0);
    report("fread", freadSeconds, bytes);
    QFile::remove(plainPath);

    // ---- database write ---------------------------------------------------------------
    t0 = Clock::now();
    double saveSeconds = 0;
    {
        ZrDataBase db;
        db.SetDbPath(dbPath);
        db.SetCreateDateTime();
        if (!db.SaveFile()) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(db.GetLastError()));
            return 1;
        }
        for (int c = 0; c < channels; ++c)
            db.AddChannel(QStringLiteral("C%1").arg(c), 0);
        for (int l = 0; l < lines; ++l) {
            ZrLine* line = db.GetLine(db.AddLine(0, QStringLiteral("Line"), QString::number(l + 1)));
            for (int c = 0; c < channels; ++c) {
                values[0] = l * 1000 + c;
                line->GetChannel(c)->SetChannelData(values.data(), points);
            }
        }
        const auto save0 = Clock::now();
        const bool saved = db.SaveFile();
        saveSeconds = secondsSince(save0);
        if (!saved) {
            std::fprintf(stderr, "save failed: %s\n", qPrintable(db.GetLastError()));
            return 1;
        }
    }
    const double writeSeconds = secondsSince(t0);
    report("database write + save + close", writeSeconds, bytes);
    std::printf("%-34s %9.3f s\n", "  of which the final save", saveSeconds);

    // ---- reopen and read everything -----------------------------------------------------
    t0 = Clock::now();
    double dbChecksum = 0;
    double reopenMs = 0;
    {
        ZrDataBase db;
        const auto open0 = Clock::now();
        if (!db.ReadFile(dbPath)) {
            std::fprintf(stderr, "read failed: %s\n", qPrintable(db.GetLastError()));
            return 1;
        }
        reopenMs = secondsSince(open0) * 1000;
        for (int l = 0; l < db.GetLineCount(); ++l) {
            ZrLine* line = db.GetLine(l);
            for (int c = 0; c < line->GetChannelCount(); ++c) {
                line->GetChannel(c)->GetChannelData(values.data(), points);
                dbChecksum += values[0];
            }
        }
    }
    const double readSeconds = secondsSince(t0);
    report("database open + read all", readSeconds, bytes);
    std::printf("%-34s %9.3f ms\n", "database open", reopenMs);
    if (dbChecksum != checksum) {
        std::fprintf(stderr, "checksum mismatch: %f vs %f\n", dbChecksum, checksum);
        return 1;
    }

    // ---- open again, read one line ----------------------------------------------------------
    t0 = Clock::now();
    double oneOpenMs = 0;
    {
        ZrDataBase db;
        const auto open0 = Clock::now();
        if (!db.ReadFile(dbPath))
            return 1;
        oneOpenMs = secondsSince(open0) * 1000;
        ZrLine* line = db.GetLine(lines / 2);
        for (int c = 0; c < line->GetChannelCount(); ++c)
            line->GetChannel(c)->GetChannelData(values.data(), points);
    }
    report("database open + read one line", secondsSince(t0), bytes / lines);
    std::printf("%-34s %9.3f ms\n", "database open (second)", oneOpenMs);

    // ---- cell by cell, as importers and tools do (for reference) --------------------
    {
        const QString cellPath = temp.filePath(QStringLiteral("cells.zdb"));
        const int cellLines = 10;
        t0 = Clock::now();
        ZrDataBase db;
        db.SetDbPath(cellPath);
        db.SaveFile();
        for (int c = 0; c < channels; ++c)
            db.AddChannel(QStringLiteral("C%1").arg(c), 0);
        for (int l = 0; l < cellLines; ++l) {
            ZrLine* line = db.GetLine(db.AddLine(0, QStringLiteral("Line"), QString::number(l + 1)));
            std::vector<ZrChannel*> chans;
            for (int c = 0; c < channels; ++c)
                chans.push_back(line->GetChannel(c));
            for (int p = 0; p < points; ++p) {
                const int row = line->AddRow();
                for (ZrChannel* ch : chans)
                    ch->SetValue(row, p * 0.5);
            }
        }
        db.SaveFile();
        report("  AddRow + SetValue, 10 lines", secondsSince(t0), bytes / lines * cellLines);
        t0 = Clock::now();
        double sum = 0;
        for (int l = 0; l < cellLines; ++l) {
            ZrLine* line = db.GetLine(l);
            for (int c = 0; c < channels; ++c) {
                ZrChannel* ch = line->GetChannel(c);
                for (int p = 0; p < points; ++p)
                    sum += ch->GetValue(p);
            }
        }
        report("  GetValue of the same", secondsSince(t0), bytes / lines * cellLines);
        if (sum < 0)
            return 1;
    }

    std::printf("write_ratio=%.2f read_ratio=%.2f reopen_ms=%.1f\n", writeSeconds / std::max(durableSeconds, 1e-9),
                readSeconds / std::max(freadSeconds, 1e-9), std::max(reopenMs, oneOpenMs));
    return 0;
}
