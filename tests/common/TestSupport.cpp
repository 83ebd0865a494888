#include "TestSupport.h"
#include <QDir>

namespace zrtest {

QString DataPath(const QString& relative)
{
    QString root = qEnvironmentVariable("ZR_TEST_DATA");
    if (root.isEmpty())
        root = QStringLiteral(ZR_SOURCE_TESTS_DATA);
    return QDir(root).filePath(relative);
}

ScratchDir::ScratchDir() = default;

} // namespace zrtest
