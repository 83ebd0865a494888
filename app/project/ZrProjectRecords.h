#pragma once
// Small records that dialogs append past the block of the open project file
// so that their next run proposes the same answers ("[DataBaseCreate]",
// "[MapViewNew]"): a line "[Tag]", lines "Prefix.Key=value", and a line
// "[TagEND]". Records are only looked for past the block, and the last
// record of a tag wins. Project saves keep them (ZrProjectFile's
// RecordsAfterBlock).
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace zr::project {

using RecordLine = std::pair<QString, QString>; // key, value

// The lines of the last "[tag]" record past the project block of
// `projectFile`, each trimmed, up to "[tagEND]" or the end of the file.
// False (and `lines` empty) when there is no such record or no such file.
// Lines are read with a length limit, so a damaged file costs no more than
// its size.
bool ReadLastProjectRecord(const QString& projectFile, const QString& tag, QStringList& lines);

// The value of `key` in a record's lines: the first line holding `key`
// after its first character, the text after its first '='; a null string
// when no line does.
QString ProjectRecordValue(const QStringList& lines, const QString& key);

// Appends "[tag]", a "key=value" line for each entry and "[tagEND]" to
// `projectFile`, padding a file shorter than the project block first so the
// record lies past it. False when the file is missing or cannot be written,
// or a text holds a line break (the record would not read back).
bool AppendProjectRecord(const QString& projectFile, const QString& tag, const std::vector<RecordLine>& entries);

} // namespace zr::project
