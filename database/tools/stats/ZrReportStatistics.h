#pragma once
// The Statistical Tool's figures: count, nulls, extremes, mean, population
// standard deviation and sum of one column (or of every element column of an
// array) over the current line (optionally a row range), the selected lines
// or all lines. Values are read in blocks, two passes in all (the second for
// the deviations from the mean), so a column of 10^7 values costs two reads
// of it and no more memory than one block.
#include <QString>

#include "app/progress/ZrToolProgress.h"

class ZrDataBase;

namespace zr {

enum ZrStatScope : int {
    kStatScopeCurrentLine = 0,
    kStatScopeSelectedLines = 1,
    kStatScopeAllLines = 2,
};

// What the launcher sets before the tool opens.
struct ZrReportStatInput {
    int scope = kStatScopeCurrentLine;
    // 1: every column of the current line whose array label equals
    // `arrayLabel` ignoring case; 0: column `column`.
    int arrayMode = 0;
    QString arrayLabel;
    int column = -1;
    // Rows of the current line (scope 0, column mode); both -1: the whole
    // column.
    int firstRow = -1;
    int lastRow = -1;
};

struct ZrReportStatResult {
    QString labelText;  // "Column Name" or "Array Name"
    QString columnName; // the column's name or the array label
    QString lineText;   // "Current Line", "Selected Lines" or "All Lines"
    QString rangeText;  // "All" or "first to last" (1-based)
    long long total = 0;
    long long nulls = 0;
    double maximum = 0.0;
    double minimum = 0.0;
    double mean = 0.0;
    double stdDev = 0.0;
    double sum = 0.0;
    // The shown texts: "%f" of the value, "*" when nothing was non-null.
    QString maximumText, minimumText, meanText, stdDevText, sumText;
    QString dbPath;
};

// Texts of the three scopes and of the whole range, in the current language.
QString StatScopeText(int scope);
QString StatWholeRangeText();

// Computes the figures. False when the user cancelled through `progress`
// (the result is then incomplete) or there is no database.
bool ComputeReportStatistic(ZrDataBase* db, const ZrReportStatInput& input, const ZrToolProgress& progress,
                            ZrReportStatResult& result);

// The report file's text for a result, line by line as saved.
QString ReportStatisticText(const ZrReportStatResult& result);

} // namespace zr
