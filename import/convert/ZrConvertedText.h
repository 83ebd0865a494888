#pragma once
// The comma-separated text that workbooks and Access tables become before
// the text import wizard reads them: UTF-8, one record per line, fields
// quoted when they hold a comma or a quote ("" inside quotes is one quote).
//
// The wizard reads one record per line, so a line break inside a value can
// not survive as such: it becomes one space, and the record stays whole.
#include <QSaveFile>
#include <QString>
#include <QStringList>

#include <functional>

namespace zr::convert {

// The progress of a conversion: `done` of `total` rows (a total of 0 when it
// is not known). Answering false stops the conversion, which then leaves
// nothing at its target.
using ConvertProgress = std::function<bool(qint64 done, qint64 total)>;

// "The conversion of <source> was cancelled." ("The conversion was
// cancelled." without a source).
QString ConversionCancelledText(const QString& source);

// `value` as one field of a record.
QString TextField(const QString& value);
// The fields joined by commas.
QString TextRecord(const QStringList& fields);

// The shortest text that reads back as the same number, with a decimal
// point whatever the locale.
QString NumberText(double v);
QString NumberText(float v);

// Writes the text to a file that appears at its path only when Commit()
// succeeds: a failed or abandoned conversion leaves nothing behind, and a
// file of an earlier run is replaced whole.
class ConvertedTextFile {
public:
    explicit ConvertedTextFile(const QString& path);
    // False with `message` set when the file cannot be created.
    bool Open(QString* message);
    // One record and its line end.
    bool WriteRecord(const QStringList& fields);
    // False with `message` set when writing failed.
    bool Commit(QString* message);

private:
    QSaveFile m_file;
    bool m_failed = false;
};

} // namespace zr::convert
