// Statistics benchmark: each part times one tool's work over a large survey,
// without showing its dialog, against a Python peer on the same values (the
// peer is timed inside Python after loading). `--small` uses a tenth of the
// points, `--dir D` puts the temporary folder under D. The last line printed is
//   histogram_vs_numpy=H polymask_vs_shapely=P
// (our time over the peer's; -1 for a part that is missing or failed).
#include "bench/stats_bench_parts.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "platform/ui/ZrUiSeams.h"

namespace {
QString g_statsBenchFolder;
bool g_statsBenchSmall = false;
} // namespace

QString StatsBenchFolder() { return g_statsBenchFolder; }
bool StatsBenchSmall() { return g_statsBenchSmall; }

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    zr::ZrUiScript::SetScripted(true);
    QString parent = QDir::tempPath();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--small") == 0)
            g_statsBenchSmall = true;
        else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            parent = QString::fromLocal8Bit(argv[++i]);
    }
    QTemporaryDir temp(parent + QStringLiteral("/stats_bench-XXXXXX"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    g_statsBenchFolder = temp.path();
    // The Python peers run here and find their files by name.
    QDir::setCurrent(temp.path());

    const double histogram = HistogramVsNumpy();
    std::printf("histogram: %.3f\n", histogram);
    std::fflush(stdout);
    const double polymask = PolymaskVsShapely();
    std::printf("polymask: %.3f\n", polymask);
    std::printf("histogram_vs_numpy=%.2f polymask_vs_shapely=%.2f\n", histogram, polymask);
    return 0;
}
