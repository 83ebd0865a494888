#include <QApplication>
#include <QTimer>

#include <csignal>

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "app/ZrAppPaths.h"
#include "app/parts/ZrProgramParts.h"
#include "platform/memory/ZrProcessMemory.h"
#include "scene3d/view/Gl3DSurfaceFormat.h"

int main(int argc, char** argv)
{
    zr::KeepLargeBlocksForReuse();
    // Every GL context of the program shares one group and one format; both
    // must be set before the application object exists.
    zr::scene3d::Install3DSurfaceFormat(zr::ZrAppPaths::UserConfigFolder() + QStringLiteral("Zoral.ini"));
    QApplication app(argc, argv);
    CZoralApp theApp;
    zr::InstallProgramParts();
    if (!theApp.InitInstance(app.arguments().mid(1))) {
        theApp.ExitInstance();
        return 1;
    }

    // Hooks for the start-up tests: a crash after the handler is in place,
    // and a program that closes its own window after a while.
    if (qEnvironmentVariableIntValue("ZR_TEST_CRASH") == 1)
        std::raise(SIGSEGV);
    bool autoQuit = false;
    const int quitAfter = qEnvironmentVariableIntValue("ZR_AUTOQUIT_MS", &autoQuit);
    if (autoQuit && quitAfter >= 0)
        QTimer::singleShot(quitAfter, theApp.MainFrame(), &QWidget::close);

    const int code = app.exec();
    const int exitCode = theApp.ExitInstance();
    return code != 0 ? code : exitCode;
}
