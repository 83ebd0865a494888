// Merge Databases, "Append Merge": 100 lines x 4 columns x 10^5 points (10^4
// with --small) from a database held in memory as a window holds it, into a
// raw database bound to its file whose lines of the same names hold 100
// points each; the merge runs as the tool runs it (checkpoint, merge,
// commit). The floor is the engine's own bulk copy in the same run: every
// source column read whole (GetChannelValues) and written whole into the
// matching raw line (SetChannelData). Best of three runs each (ZR_BENCH_VERBOSE
// prints every run).
#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "bench/dbutil_bench_parts.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

namespace {

constexpr int kMergeBenchLines = 100;
constexpr int kMergeBenchRawPoints = 100;
const char* const kMergeBenchColumns[] = {"X", "Y", "Mag", "T"};

double MergeBenchNow()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A database of the bench's lines and columns, `points` per line, values
// from `seed`; saved to `path` when it is not empty.
std::unique_ptr<ZrDataBase> MakeMergeBenchDatabase(int points, double seed, const QString& path)
{
    auto db = std::make_unique<ZrDataBase>();
    if (!path.isEmpty()) {
        QFile::remove(path);
        db->SetDbPath(path);
        db->SetCreateDateTime();
    }
    for (const char* name : kMergeBenchColumns)
        if (db->AddChannel(QString::fromLatin1(name), ZR_STYLE_NUMERIC) < 0)
            return nullptr;
    db->BeginBulkChange();
    std::vector<double> values(static_cast<size_t>(points));
    for (int l = 0; l < kMergeBenchLines; ++l) {
        const int index = db->AddLine(points, QStringLiteral("L"), QString::number(1000 + l));
        if (index < 0) {
            db->EndBulkChange();
            return nullptr;
        }
        ZrLine* line = db->GetLine(index);
        for (int c = 0; c < 4; ++c) {
            for (int p = 0; p < points; ++p)
                values[size_t(p)] = seed + l * 1.0e6 + c * 1.0e5 + p * 0.5;
            if (!line->GetChannel(c)->SetChannelData(values.data(), points)) {
                db->EndBulkChange();
                return nullptr;
            }
        }
        db->SelectLine(index, true);
    }
    db->EndBulkChange();
    db->SetIndex(0);
    if (!path.isEmpty() && !db->SaveFile()) {
        std::fprintf(stderr, "merge: cannot save %s: %s\n", qPrintable(path), qPrintable(db->GetLastError()));
        return nullptr;
    }
    return db;
}

} // namespace

double MergeVsBulk()
{
    const int points = DbUtilBenchSmall() ? 10000 : 100000;
    auto source = MakeMergeBenchDatabase(points, 1.0, QString());
    auto raw = MakeMergeBenchDatabase(kMergeBenchRawPoints, 7.0,
                                      QDir(DbUtilBenchFolder()).filePath(QStringLiteral("merge_raw.zdb")));
    auto floorRaw = MakeMergeBenchDatabase(kMergeBenchRawPoints, 7.0,
                                           QDir(DbUtilBenchFolder()).filePath(QStringLiteral("merge_floor.zdb")));
    if (!source || !raw || !floorRaw) {
        std::fprintf(stderr, "merge: cannot make the databases\n");
        return -1.0;
    }

    double bestMerge = 1e300;
    double bestFloor = 1e300;
    for (int rep = 0; rep < 3; ++rep) {
        {
            const double t0 = MergeBenchNow();
            zrtool::ZrToolRun run(*raw);
            DatabaseProcessor processor(raw.get());
            const int ok = processor.MergeDatabase({source.get()}, 1, 1, DatabaseProcessor::kMergeAppendMerge);
            run.Commit();
            const double t1 = MergeBenchNow();
            if (ok != 1 || raw->GetLine(kMergeBenchLines - 1)->GetPointCount() != kMergeBenchRawPoints + points) {
                std::fprintf(stderr, "merge: the merge failed: %s\n", qPrintable(processor.FailureText()));
                return -1.0;
            }
            bestMerge = std::min(bestMerge, t1 - t0);
            if (qEnvironmentVariableIsSet("ZR_BENCH_VERBOSE"))
                std::printf("merge: run %d append merge %.3f s\n", rep, t1 - t0);
            // Back to the saved raw database for the next run (not timed).
            raw->ResumeDB();
        }
        {
            const double t0 = MergeBenchNow();
            for (int l = 0; l < kMergeBenchLines; ++l) {
                ZrLine* from = source->GetLine(l);
                ZrLine* to = floorRaw->GetLine(l);
                for (int c = 0; c < 4; ++c) {
                    const std::vector<double> v = from->GetChannel(c)->GetChannelValues();
                    to->GetChannel(c)->SetChannelData(v.data(), int(v.size()));
                }
            }
            const double t1 = MergeBenchNow();
            bestFloor = std::min(bestFloor, t1 - t0);
            if (qEnvironmentVariableIsSet("ZR_BENCH_VERBOSE"))
                std::printf("merge: run %d bulk floor %.3f s\n", rep, t1 - t0);
            floorRaw->ResumeDB();
        }
    }
    std::printf("merge: append merge %.3f s, bulk floor %.3f s (%d lines x 4 columns x %d points)\n", bestMerge,
                bestFloor, kMergeBenchLines, points);
    return bestFloor > 0 ? bestMerge / bestFloor : -1.0;
}
