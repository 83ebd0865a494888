// The gmt runs of the levelling benchmark's peers.
#include "bench/levelling_bench.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

namespace levelbench {

bool RunX2sysGmt(const char* part, const QString& gmt, const QString& folder, const QStringList& args,
                 const QString& output)
{
    QProcess p;
    // Arguments such as -Dxyz.fmt and -Apairs.txt are relative names, so they resolve only from
    // this folder.
    p.setWorkingDirectory(folder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("X2SYS_HOME"), folder);
    p.setProcessEnvironment(env);
    if (!output.isEmpty())
        p.setStandardOutputFile(output);
    p.start(gmt, args);
    // A program that cannot start fails the wait too, as does one still running after an hour. The
    // message names only the first argument, the gmt module.
    if (!p.waitForFinished(3600 * 1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s: gmt %s failed: %s\n", part, qPrintable(args.value(0)),
                     p.readAllStandardError().constData());
        return false;
    }
    return true;
}

} // namespace levelbench
