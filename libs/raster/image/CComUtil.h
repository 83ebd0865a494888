#pragma once
// Path helpers of the grid library. Paths may use either separator: a path
// splits at its last "/" or "\".
#include <QString>

class CComUtil {
public:
    // The text after the last separator, extension included.
    static QString GetFileName(const QString& path);
    // The file name without folder and extension (".../mag.grd" -> "mag").
    static QString GetFileNameNotExt(const QString& path);
    // The folder part with its trailing separator ("" when there is none),
    // so callers can append a file name directly.
    static QString GetFilePath(const QString& path);
    // Creates the folder with all missing parents; true when it exists after.
    static bool CreateLongDirectory(const QString& path);
};

// The image-assist folder, where images keep their caches. Handed over after
// a project is created or opened; kept even when the folder cannot be made.
void SetAssistDirectory(const QString& folder);
QString GetAssistDirectory();
