#pragma once
// A look at a binary workbook (.xls) before its reader gets it. That reader
// sets aside room for every place of the rectangle each sheet declares and
// for every string the shared string table announces, whatever the file
// holds; a file of a few bytes could make it take gigabytes. This check
// finds the workbook stream in its compound file and compares those counts
// with what the stream can hold.
#include <QByteArray>
#include <QString>

namespace zr::convert {

// True when `file` (the whole file) is a compound file whose workbook stream
// declares nothing it cannot hold; `cellLimit` caps the places of a sheet's
// rectangle. False with `why` set (English) otherwise. `activeSheet` gets the
// index of the sheet the workbook was saved with as the active one (0 when
// it does not say).
bool CheckBinaryWorkbook(const QByteArray& file, quint64 cellLimit, QString* why, int* activeSheet = nullptr);

} // namespace zr::convert
