#pragma once
// The handler of fatal signals (SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS):
// it writes a text crash report (the signal and a backtrace) to
// "Dump/Zoral_%Y%m%d.dmp" under the program's writable data folder, leaves a
// marker so that the next start tells the user, and lets the process end
// with the signal. Everything the handler needs is prepared at install time;
// in the handler only async-signal-safe calls are made.
#include <QString>

#include <csignal>

namespace zr {

class ZrCrashHandler {
public:
    // Installs the handler; `dumpFolder` is the "Dump" folder (created when
    // missing). False when the handler could not be installed.
    static bool Install(const QString& dumpFolder);
    static void Uninstall();
    static bool IsInstalled();
    static QString DumpFolder();

    // The dump file name of a local date: "Zoral_YYYYMMDD.dmp".
    static QString DumpFileName(int year, int month, int day);

    // The message shown after a crash: "Sorry. An error occurred, please
    // contact us! Telephone:" followed by the support number.
    static QString CrashMessage();
    // True when a crash marker is left in `dumpFolder`; TakePendingCrash also
    // removes it. Both give the dump's path when known.
    static bool HasPendingCrash(const QString& dumpFolder, QString* dumpPath = nullptr);
    static bool TakePendingCrash(const QString& dumpFolder, QString* dumpPath = nullptr);
    static QString MarkerFileName();

    // The handler itself: writes the report and the marker, then lets the
    // signal end the process.
    static void WriteMiniDump(int signal, siginfo_t* info, void* context);

    // The civil date of a count of days since 1970-01-01.
    static void CivilFromDays(long long days, int& year, int& month, int& day);
};

} // namespace zr
