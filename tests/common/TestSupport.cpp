#include "TestSupport.h"
#include <QDir>

namespace zrtest {

QString DataPath(const QString& relative)
{
    // CTest sets ZR_TEST_DATA; a test run by hand from the source root finds
    // the folder relative to the working directory. No absolute path is
    // compiled in, so objects stay shareable through ccache across clones.
    QString root = qEnvironmentVariable("ZR_TEST_DATA");
    if (root.isEmpty())
        root = QStringLiteral("tests/data");
    return QDir(root).filePath(relative);
}

ScratchDir::ScratchDir() = default;

} // namespace zrtest
