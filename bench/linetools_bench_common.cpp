// Helpers shared by the line-tools benchmark parts: the benchmark database
// and the Python peer runner.
#include "bench/linetools_bench_parts.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <cstdio>

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

#ifndef ZR_SOURCE_DIR
#define ZR_SOURCE_DIR "."
#endif

std::unique_ptr<ZrDataBase> MakeLineToolsDatabase(const LineToolsBenchData& data, const QString& path)
{
    auto db = std::make_unique<ZrDataBase>();
    db->SetDbPath(path);
    for (size_t c = 0; c < data.numeric.size(); ++c)
        if (db->AddChannel(QStringLiteral("C%1").arg(c + 1), ZR_STYLE_NUMERIC) < 0)
            return nullptr;
    const int nameColumn = db->AddChannel(QStringLiteral("Name"), ZR_STYLE_TEXT);
    if (nameColumn < 0 || db->AddLine(data.points, QStringLiteral("Line"), QStringLiteral("1")) != 0)
        return nullptr;
    ZrLine* line = db->GetLine(0);
    for (size_t c = 0; c < data.numeric.size(); ++c) {
        if (data.numeric[c].size() != size_t(data.points))
            return nullptr;
        if (!line->GetChannel(int(c))->SetChannelData(data.numeric[c].data(), data.points))
            return nullptr;
    }
    if (!line->GetChannel(nameColumn)->SetChannelTexts(data.names))
        return nullptr;
    db->SetIndex(0);
    if (!db->SaveFile()) {
        std::fprintf(stderr, "cannot save %s: %s\n", qPrintable(path), qPrintable(db->GetLastError()));
        return nullptr;
    }
    return db;
}

QString PythonProgram()
{
    // Debian's packages live under the system Python; a user-level Python
    // earlier on PATH (pyenv and the like) would not see them.
    if (QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        return QStringLiteral("/usr/bin/python3");
    return QStringLiteral("python3");
}

namespace {

bool LineToolsBenchPeersPresent()
{
    QProcess probe;
    probe.start(PythonProgram(), {QStringLiteral("-c"), QStringLiteral("import numpy, pandas, scipy, shapely")});
    return probe.waitForFinished(120000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

bool LineToolsBenchEnsurePeers()
{
    static int state = -1; // -1 unknown, 0 missing, 1 present
    if (state >= 0)
        return state == 1;
    if (!LineToolsBenchPeersPresent()) {
        std::fprintf(stderr, "installing the Python peers (scripts/install-bench-deps)\n");
        QProcess install;
        install.setProcessChannelMode(QProcess::ForwardedChannels);
        install.start(QStringLiteral(ZR_SOURCE_DIR "/scripts/install-bench-deps"), {});
        install.waitForFinished(-1);
    }
    state = LineToolsBenchPeersPresent() ? 1 : 0;
    if (state == 0)
        std::fprintf(stderr, "the Python peers are missing; their comparisons are skipped\n");
    return state == 1;
}

} // namespace

double RunPythonSeconds(const QString& script)
{
    if (!LineToolsBenchEnsurePeers())
        return -1.0;
    QProcess python;
    python.start(PythonProgram(), {QStringLiteral("-c"), script});
    if (!python.waitForFinished(3600 * 1000) || python.exitStatus() != QProcess::NormalExit
        || python.exitCode() != 0) {
        std::fprintf(stderr, "python failed:\n%s\n", python.readAllStandardError().constData());
        return -1.0;
    }
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    const QByteArray last = lines.isEmpty() ? QByteArray() : lines.last().trimmed();
    if (!last.startsWith("seconds="))
        return -1.0;
    bool ok = false;
    const double seconds = last.mid(8).toDouble(&ok);
    return ok && seconds > 0 ? seconds : -1.0;
}
