#pragma once
// Saving the statistics dialogs' reports as text files.
#include <QString>

class QWidget;

namespace zr {

// Asks for a text file to write, starting with `defaultName` (a name, or a
// folder and a name); the chosen path with ".txt" added when it has no
// suffix, empty when cancelled.
QString AskStatisticsSavePath(const QString& title, const QString& defaultName, QWidget* parent);

// Writes `text` (UTF-8, the platform's line ends) to `path`, replacing the
// file. A file that cannot be written is told to the user: false.
bool WriteStatisticsFile(const QString& path, const QString& text, QWidget* parent);

} // namespace zr
