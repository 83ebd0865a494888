#pragma once
// Where the program finds its own files and where it writes its own.
#include <QString>
#include <memory>

class QSettings;

namespace zr {

class ZrAppPaths {
public:
    // The program's folder for the files that lie "beside the executable"
    // (help, "Zoral.ini", tables), ending with '/': $ZR_DATA_DIR when set,
    // else <exe>/../share/zoral when it exists, else the executable's folder.
    static QString ProgramFolder();
    static void SetProgramFolder(const QString& folder);  // tests
    // The user's configuration folder (settings files the program writes):
    // "Zoral/Zoral/" under the user's config location.
    static QString UserConfigFolder();
    // The crash-dump folder: $ZR_DUMP_DIR when set, else "Zoral/Zoral/Dump/"
    // under the user's data location.
    static QString DumpFolder();
    // The program's settings: organisation "Zoral", application "Zoral", the
    // platform's native format.
    static std::unique_ptr<QSettings> OpenSettings();
    // The group of the workspace state ("Setting") and its look value.
    static QString LookKey();
};

} // namespace zr
