#pragma once
// Access databases turned into the comma-separated text the import wizard
// reads: every user table becomes the rows of one line. The first column,
// "Line", holds the table's name; the other columns are the union of all
// tables' columns (names trimmed, the first spelling met kept when names
// differ only in case), in the order met. A table without one of them
// leaves it empty, as does a null value.
#include <QString>
#include <QStringList>

#include <memory>

#include "import/convert/ZrConvertedText.h"

namespace zr::convert {

// What the conversion reads: the tables of one database. The file reader
// below is one; tests give their own.
class AccessTableSource {
public:
    virtual ~AccessTableSource() = default;
    // The user tables (no system tables, no queries) in catalog order.
    virtual QStringList Tables() = 0;
    // Opens table `name` for reading and gives its column names; false with
    // Error() set when it cannot be read.
    virtual bool OpenTable(const QString& name, QStringList& columns) = 0;
    // The next row of the open table, one text per column (empty for null);
    // false at its end.
    virtual bool NextRow(QStringList& values) = 0;
    // The number of rows of the open table as its definition gives it; -1
    // when not known. Only the progress shown rests on it.
    virtual qint64 RowCount() const { return -1; }
    virtual void CloseTable() = 0;
    // The reason of the last failure, for messages.
    virtual QString Error() const = 0;
};

// Writes `target` from `source`. False with `message` set when a table
// cannot even be opened for its columns, the text cannot be written or
// `progress` (asked after every table opened and every row) stopped it;
// `target` is then untouched. True with `message` naming the tables left
// out when one could not be read again for its rows.
bool WriteAccessText(AccessTableSource& source, const QString& target, QString* message,
                     const ConvertProgress& progress = {});

// A value of a binary column as text: "0x" followed by two hexadecimal
// digits per byte; empty for no bytes.
QString BinaryValueText(const QByteArray& bytes);

// The reader of Access database files (.mdb; .accdb as far as the reader
// knows the format). Null with `message` set when the file is not an Access
// database or is damaged.
std::unique_ptr<AccessTableSource> OpenAccessFile(const QString& path, QString* message);

// OpenAccessFile then WriteAccessText.
bool ConvertAccessToText(const QString& source, const QString& target, QString* message = nullptr,
                         const ConvertProgress& progress = {});

} // namespace zr::convert
