/*
 * Catches fatal signals, writes a dated text report and leaves a marker file that a later start
 * can find. Install must run first: it stores the folder, the UTC offset, the previous handlers
 * and an alternate stack in one static state, which WriteMiniDump then reads. The handler builds
 * its texts in fixed stack buffers and ends by raising the signal again. HasPendingCrash and
 * TakePendingCrash read the marker afterwards and need only the folder, not an installed handler.
 */
#include "app/ZrCrashHandler.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace zr {

namespace {

// Everything the signal handler reads is prepared by Install; the handler
// itself only does arithmetic, open/write/close and backtrace into the file.
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGILL, SIGBUS};
constexpr int kCrashSignalCount = int(sizeof(kCrashSignals) / sizeof(kCrashSignals[0]));
// Bounds the stored folder, including its closing zero, and the number of bytes read back from a
// marker.
constexpr size_t kCrashPathMax = 4096;

// Shared by Install, Uninstall and the handler. The folder is kept twice: as plain bytes for the
// handler and as a QString for DumpFolder().
struct CrashState {
    bool installed = false;
    char folder[kCrashPathMax] = {};   // ends with '/'
    size_t folderLen = 0;
    long utcOffset = 0;                // seconds east of UTC at install time
    // Entry i belongs to kCrashSignals[i], so both arrays must be walked in the same order.
    struct sigaction previous[kCrashSignalCount];
    void* altStack = nullptr;
    stack_t previousStack{};
    QString folderText;
};

CrashState& Crash()
{
    static CrashState state;
    return state;
}

const char* CrashSignalName(int sig)
{
    switch (sig) {
    case SIGSEGV: return "SIGSEGV";
    case SIGABRT: return "SIGABRT";
    case SIGFPE: return "SIGFPE";
    case SIGILL: return "SIGILL";
    case SIGBUS: return "SIGBUS";
    default: return "signal";
    }
}

// A small append-only text buffer on the stack (no allocation).
struct CrashText {
    // The extra 256 bytes leave room for the fixed wording around a path of full length. Text that
    // does not fit is cut off, and the last byte stays reserved for the closing zero.
    char data[kCrashPathMax + 256];
    size_t len = 0;
    void Add(const char* s)
    {
        while (*s && len + 1 < sizeof(data))
            data[len++] = *s++;
        data[len] = '\0';
    }
    void AddBytes(const char* s, size_t n)
    {
        for (size_t i = 0; i < n && len + 1 < sizeof(data); ++i)
            data[len++] = s[i];
        data[len] = '\0';
    }
    void AddUnsigned(unsigned long long v, int minDigits = 1)
    {
        char digits[24];
        int n = 0;
        // Digits come out lowest first and are copied back in reverse. The loop runs at least
        // once, so zero prints as "0"; the value 5 with minDigits 2 is stored as '5', '0' and
        // printed as "05".
        do {
            digits[n++] = char('0' + v % 10);
            v /= 10;
        } while (v && n < 24);
        while (n < minDigits && n < 24)
            digits[n++] = '0';
        while (n > 0 && len + 1 < sizeof(data))
            data[len++] = digits[--n];
        data[len] = '\0';
    }
    void AddHex(unsigned long long v)
    {
        Add("0x");
        char digits[20];
        int n = 0;
        // Each pass takes the lowest four bits: 0x1f yields 'f', then '1', and is printed in
        // reverse as "0x1f".
        do {
            const int d = int(v & 0xF);
            digits[n++] = char(d < 10 ? '0' + d : 'a' + d - 10);
            v >>= 4;
        } while (v && n < 20);
        while (n > 0 && len + 1 < sizeof(data))
            data[len++] = digits[--n];
        data[len] = '\0';
    }
};

void CrashWriteAll(int fd, const char* data, size_t len)
{
    while (len > 0) {
        // write may take only part of the data, so the loop goes on from where it stopped. An
        // error or a zero result ends it, and the rest is left out.
        const ssize_t n = ::write(fd, data, len);
        if (n <= 0)
            return;
        data += n;
        len -= size_t(n);
    }
}

} // namespace

void ZrCrashHandler::WriteMiniDump(int sig, siginfo_t* info, void*)
{
    const CrashState& state = Crash();

    // Local date of the crash from the offset taken at install time.
    const long long local = static_cast<long long>(::time(nullptr)) + state.utcOffset;
    long long days = local / 86400;
    // Division rounds toward zero, so times before 1970 need one day less. A local value of -1
    // gives 0 days with remainder -1, corrected to day -1, which is 1969-12-31.
    if (local % 86400 < 0)
        --days;
    int year = 1970, month = 1, day = 1;
    ZrCrashHandler::CivilFromDays(days, year, month, day);

    CrashText path;
    path.AddBytes(state.folder, state.folderLen);
    path.Add("Zoral_");
    path.AddUnsigned(static_cast<unsigned long long>(year), 4);
    path.AddUnsigned(static_cast<unsigned long long>(month), 2);
    path.AddUnsigned(static_cast<unsigned long long>(day), 2);
    path.Add(".dmp");

    // The name holds only the date, so a second crash on the same day replaces the earlier report.
    const int fd = ::open(path.data, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        CrashText head;
        head.Add("Zoral crash report\nSignal: ");
        head.AddUnsigned(static_cast<unsigned long long>(sig));
        head.Add(" (");
        head.Add(CrashSignalName(sig));
        head.Add(")\n");
        if (info) {
            head.Add("Code: ");
            // si_code can be negative; going through unsigned prints -6 as 4294967290.
            head.AddUnsigned(static_cast<unsigned long long>(static_cast<unsigned>(info->si_code)));
            head.Add("\nAddress: ");
            head.AddHex(reinterpret_cast<unsigned long long>(info->si_addr));
            head.Add("\n");
        }
        head.Add("Process: ");
        head.AddUnsigned(static_cast<unsigned long long>(::getpid()));
        head.Add("\nTime (seconds since 1970, UTC): ");
        head.AddUnsigned(static_cast<unsigned long long>(local - state.utcOffset));
        head.Add("\nBacktrace:\n");
        // Written before the backtrace is taken, so these lines are already in the file if
        // unwinding fails.
        CrashWriteAll(fd, head.data, head.len);
        void* frames[128];
        const int count = ::backtrace(frames, 128);
        ::backtrace_symbols_fd(frames, count, fd);
        ::close(fd);

        // The marker tells the next start to show the crash message.
        CrashText marker;
        // The marker is made only when the report could be opened, and its content is the report's
        // full path.
        marker.AddBytes(state.folder, state.folderLen);
        marker.Add("crash.pending");
        const int mfd = ::open(marker.data, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (mfd >= 0) {
            CrashWriteAll(mfd, path.data, path.len);
            ::close(mfd);
        }
    }

    CrashText note;
    note.Add("Zoral: fatal ");
    note.Add(CrashSignalName(sig));
    if (fd >= 0) {
        note.Add(", crash report written to ");
        note.AddBytes(path.data, path.len);
    }
    note.Add("\n");
    CrashWriteAll(STDERR_FILENO, note.data, note.len);

    // The handler was reset on entry (SA_RESETHAND): raising again ends the
    // process with the signal, as it would have ended without us.
    ::raise(sig);
}

void ZrCrashHandler::CivilFromDays(long long days, int& year, int& month, int& day)
{
    // Days since 1970-01-01 to a proleptic Gregorian date (pure arithmetic,
    // safe inside a signal handler).
    days += 719468;
    // The shift above puts day zero at 0000-03-01, so the leap day falls at the end of a computed
    // year. An era is 400 years, or 146097 days; subtracting 146096 first makes the division round
    // down for negative days.
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. For 1970-01-01 the shifted count 719468 gives era 4, doe
    // 135080, yoe 369 and doy 306; mp is then 10, which maps to January, day 1. January and
    // February belong to the next civil year, so 369 + 1600 + 1 gives 1970.
    const long long mp = (5 * doy + 2) / 153;
    const long long d = doy - (153 * mp + 2) / 5 + 1;
    const long long m = mp < 10 ? mp + 3 : mp - 9;
    year = int(yoe + era * 400 + (m <= 2 ? 1 : 0));
    month = int(m);
    day = int(d);
}

QString ZrCrashHandler::DumpFileName(int year, int month, int day)
{
    // Must stay in step with the name WriteMiniDump builds without Qt. The date 2024, 3, 5 gives
    // "Zoral_20240305.dmp".
    return QStringLiteral("Zoral_%1%2%3.dmp")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(day, 2, 10, QLatin1Char('0'));
}

QString ZrCrashHandler::MarkerFileName()
{
    // The handler spells this name out itself, so the two literals must change together.
    return QStringLiteral("crash.pending");
}

QString ZrCrashHandler::CrashMessage()
{
    return QStringLiteral("Sorry. An error occurred, please contact us! Telephone:")
           + QStringLiteral("000-0000-0000");
}

bool ZrCrashHandler::Install(const QString& dumpFolder)
{
    CrashState& state = Crash();
    // Taking the old handlers off first keeps `previous` from recording this handler as the one to
    // restore.
    if (state.installed)
        Uninstall();

    QString folder = QDir::cleanPath(QDir(dumpFolder).absolutePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // The folder is the program's own: make it, so that a crash leaves a report.
    QDir().mkpath(folder);
    const QByteArray encoded = QFile::encodeName(folder);
    // The 64 spare bytes hold the file name that the handler appends: 18 characters for a report
    // with a four-digit year, 13 for the marker.
    if (encoded.size() + 64 >= qsizetype(kCrashPathMax))
        return false;
    std::memcpy(state.folder, encoded.constData(), size_t(encoded.size()));
    state.folder[encoded.size()] = '\0';
    state.folderLen = size_t(encoded.size());
    state.folderText = folder;

    const time_t now = ::time(nullptr);
    struct tm local {};
    ::localtime_r(&now, &local);
    // The handler adds this offset instead of converting time zones itself. It stays fixed until
    // the next Install, even across a change to summer time.
    state.utcOffset = local.tm_gmtoff;

    // backtrace() loads its unwinder on first use; do that now, not in the handler.
    void* warm[2];
    (void)::backtrace(warm, 2);

    // An alternate stack, so that a stack overflow still gets its report.
    const size_t stackSize = 256 * 1024;
    state.altStack = ::operator new(stackSize);
    stack_t alt{};
    alt.ss_sp = state.altStack;
    alt.ss_size = stackSize;
    alt.ss_flags = 0;
    ::sigaltstack(&alt, &state.previousStack);

    struct sigaction action {};
    // The handler can run as soon as the first sigaction succeeds, so everything it reads is set
    // before this point.
    action.sa_sigaction = &ZrCrashHandler::WriteMiniDump;
    sigemptyset(&action.sa_mask);
    // SA_SIGINFO supplies the code and address, SA_ONSTACK selects the alternate stack, and
    // SA_RESETHAND restores the default action so that the final raise ends the process.
    action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    for (int i = 0; i < kCrashSignalCount; ++i) {
        if (::sigaction(kCrashSignals[i], &action, &state.previous[i]) != 0) {
            // Puts back the handlers already replaced, so the signals are taken over all together
            // or not at all.
            for (int j = 0; j < i; ++j)
                ::sigaction(kCrashSignals[j], &state.previous[j], nullptr);
            return false;
        }
    }
    state.installed = true;
    return true;
}

void ZrCrashHandler::Uninstall()
{
    CrashState& state = Crash();
    if (!state.installed)
        return;
    // The handlers go back before the stack is released; in the other order a signal could run on
    // freed memory.
    for (int i = 0; i < kCrashSignalCount; ++i)
        ::sigaction(kCrashSignals[i], &state.previous[i], nullptr);
    ::sigaltstack(&state.previousStack, nullptr);
    ::operator delete(state.altStack);
    state.altStack = nullptr;
    state.installed = false;
}

bool ZrCrashHandler::IsInstalled()
{
    return Crash().installed;
}

QString ZrCrashHandler::DumpFolder()
{
    // Empty until Install has accepted a folder, and unchanged by Uninstall.
    return Crash().folderText;
}

bool ZrCrashHandler::HasPendingCrash(const QString& dumpFolder, QString* dumpPath)
{
    QFile marker(QDir(dumpFolder).filePath(MarkerFileName()));
    if (!marker.exists())
        return false;
    // The result depends only on the marker's existence. If it cannot be opened, the path comes
    // back empty while the result is still true.
    if (dumpPath) {
        dumpPath->clear();
        // The marker holds one path; never read more than a path's worth.
        if (marker.open(QIODevice::ReadOnly))
            *dumpPath = QFile::decodeName(marker.read(qint64(kCrashPathMax)));
    }
    return true;
}

bool ZrCrashHandler::TakePendingCrash(const QString& dumpFolder, QString* dumpPath)
{
    // The path is read before the marker is removed, since it is stored nowhere else. The report
    // file itself stays.
    if (!HasPendingCrash(dumpFolder, dumpPath))
        return false;
    QFile::remove(QDir(dumpFolder).filePath(MarkerFileName()));
    return true;
}

} // namespace zr
