// Column-tools benchmark. Each part builds its own data in a temporary folder
// and times one tool's work method, without its dialog, against a peer: the
// resampling against numpy (timed inside Python after loading), the column
// tools against the engine's own bulk floor in the same run. `--small` uses a
// tenth of the points, `--dir D` puts the temporary folder under D. The last
// line printed is
//   resample_vs_numpy=R columns_vs_bulk=C
// (our time over the peer's; -1 for a part that is missing or failed).
#include "bench/coltools_bench_parts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/ui/ZrUiSeams.h"

namespace {
QString g_colToolsFolder;
bool g_colToolsSmall = false;
} // namespace

QString ColToolsBenchFolder() { return g_colToolsFolder; }

bool ColToolsBenchSmall() { return g_colToolsSmall; }

bool ColToolsWriteNpy(const QString& path, const double* values, long long count)
{
    if (count < 0)
        return false;
    QByteArray header = QByteArray("{'descr': '<f8', 'fortran_order': False, 'shape': (")
                        + QByteArray::number(count) + ",), }";
    // Magic (6) + version (2) + length (2) + header, padded to 64 bytes, ending in '\n'.
    const qsizetype total = ((10 + header.size() + 1 + 63) / 64) * 64;
    header.append(QByteArray(total - 10 - header.size() - 1, ' '));
    header.append('\n');
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray head("\x93NUMPY\x01\x00", 8);
    const uint16_t len = uint16_t(header.size());
    head.append(char(len & 0xFF));
    head.append(char(len >> 8));
    head.append(header);
    const qint64 bytes = qint64(count) * qint64(sizeof(double));
    return f.write(head) == head.size() && f.write(reinterpret_cast<const char*>(values), bytes) == bytes;
}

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
            g_colToolsSmall = true;
        else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc)
            parent = QString::fromLocal8Bit(argv[++i]);
    }
    QTemporaryDir temp(parent + QStringLiteral("/coltools_bench-XXXXXX"));
    if (!temp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    g_colToolsFolder = temp.path();
    // The Python peers run here and find the .npy files by name.
    QDir::setCurrent(temp.path());

    const double resample = ResampleVsNumpy();
    std::printf("resample: %.3f\n", resample);
    std::fflush(stdout);
    const double columns = ColumnsVsBulk();
    std::printf("columns: %.3f\n", columns);
    std::printf("resample_vs_numpy=%.2f columns_vs_bulk=%.2f\n", resample, columns);
    return 0;
}
