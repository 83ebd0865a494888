#pragma once
// The file of the user's datums and coordinate systems: an SQLite database
// with one table of each, marked as ours by its application id. Reading
// checks everything before any of it is used; writing replaces both tables
// in one transaction.
#include "libs/geodesy/GeoRecords.h"

#include <QString>
#include <vector>

namespace zrgeo {

struct UserRows {
    std::vector<Datum> datums;
    std::vector<Srs> systems;
};

enum class LoadResult { Missing, Loaded, Damaged };

// Limits of a file we read: more is not a file of ours.
inline constexpr int kMaxUserRows = 100000;
inline constexpr int kMaxFieldChars = 65536;

// Damaged: `detail` says what was found (English), the file is not changed.
LoadResult LoadUserRows(const QString& path, UserRows& rows, QString& detail);
// Creates the folder and the file when missing; false with `detail` when the
// file could not be written (or is not ours: it is then left alone).
bool SaveUserRows(const QString& path, const UserRows& rows, QString& detail);

// A datum definition: "towgs84=" and three or seven numbers.
bool IsDatumDefinition(const QString& definition);
// A decimal integer identifier (blanks and a trailing line feed tolerated).
bool ParseIdentifier(const QString& text, int& value);

} // namespace zrgeo
