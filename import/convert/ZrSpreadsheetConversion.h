#pragma once
// Workbooks (.xlsx and .xlsm, .xls, .ods) turned into the comma-separated
// text the import wizard reads, in-process. The sheet converted is the one
// the workbook was saved with as the active sheet (.xlsx, .xlsm), else the
// first. Every row of the sheet comes as it stands, its first row included:
// nothing is taken as a header and no type is guessed, so numbers keep the
// digits the workbook stores and the wizard sees exactly the sheet's rows.
#include <QString>

namespace zr::convert {

// Writes `target` from the workbook `source`; false with `message` set (and
// `target` untouched) when the workbook cannot be read.
bool ConvertSpreadsheetToText(const QString& source, const QString& target, QString* message = nullptr);

} // namespace zr::convert
