#include "TestSupport.h"
#include <QApplication>
#include <QDir>
#include <QWidget>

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

ModalCloser::ModalCloser(int intervalMs)
{
    QObject::connect(&m_timer, &QTimer::timeout, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    m_timer.start(intervalMs);
}

} // namespace zrtest
