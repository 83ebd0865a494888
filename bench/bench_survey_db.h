#pragma once
// Survey databases the benchmarks write for themselves: a new file with X
// and Y columns as its coordinates, filled and then saved once. `part`
// ("(b) ", or "" for none) opens the messages, so that a failure names the
// benchmark part it stopped.
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrRecords.h"

#include <QString>

#include <cstdio>

// The columns BenchCreateSurveyDb adds; `value` is -1 when none was asked for.
struct BenchSurveyColumns {
    int x = -1;
    int y = -1;
    int value = -1;
};

// Makes `db` a new database file at `path` with numeric columns X, Y and,
// when `valueName` is not empty, `valueName`, in that order.
inline bool BenchCreateSurveyDb(ZrDataBase& db, const QString& path, const char* part, BenchSurveyColumns& columns,
                                const QString& valueName = QString())
{
    db.SetDbPath(path);
    db.SetCreateDateTime();
    if (!db.SaveFile()) {
        std::fprintf(stderr, "%scannot create %s: %s\n", part, qPrintable(path), qPrintable(db.GetLastError()));
        return false;
    }
    columns.x = db.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
    columns.y = db.AddChannel(QStringLiteral("Y"), ZR_STYLE_NUMERIC);
    columns.value = valueName.isEmpty() ? -1 : db.AddChannel(valueName, ZR_STYLE_NUMERIC);
    db.SetXIndex(columns.x);
    db.SetYIndex(columns.y);
    return true;
}

// Saves the filled database, saying so when it cannot.
inline bool BenchSaveSurveyDb(ZrDataBase& db, const QString& path, const char* part)
{
    if (!db.SaveFile()) {
        std::fprintf(stderr, "%scannot save %s: %s\n", part, qPrintable(path), qPrintable(db.GetLastError()));
        return false;
    }
    return true;
}
