#pragma once
// Workbooks (.xlsx and .xlsm, .xls, .ods) turned into the comma-separated
// text the import wizard reads, in-process. The sheet converted is the one
// the workbook was saved with as the active sheet, else the first. Every
// row of the sheet comes as it stands, its first row included: nothing is
// taken as a header and no type is guessed, so the wizard sees exactly the
// sheet's rows. Numbers keep every digit: the text the workbook stores
// (.xlsx, .ods), or the shortest text that reads back as the same number
// (.xls).
#include <QString>

#include "import/convert/ZrConvertedText.h"

namespace zr::convert {

// Writes `target` from the workbook `source`; false with `message` set (and
// `target` untouched) when the workbook cannot be read or `progress`
// stopped the conversion (it is asked after every row).
bool ConvertSpreadsheetToText(const QString& source, const QString& target, QString* message = nullptr,
                              const ConvertProgress& progress = {});

} // namespace zr::convert
