// Writes the help's command reference: the command table with, for each
// command, whether this build of the program runs it. The program is started
// hidden, with every part installed, in a settings folder of its own that is
// removed afterwards, so the user's settings are neither read nor changed.
#include <QApplication>
#include <QByteArray>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "app/commands/ZrCommandReference.h"
#include "app/parts/ZrProgramParts.h"
#include "platform/ui/ZrCommandTarget.h"
#include "processing/launch/ProcessingLaunch.h"
#include "processing/launch/ProcessingRegistry.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zr_make_help <Commands.htm>\n");
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "zr_make_help: no temporary folder\n");
        return 1;
    }
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "ZR_DUMP_DIR"})
        qputenv(name, (home.path() + QLatin1Char('/') + QString::fromLatin1(name)).toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    CZoralApp theApp;
    zr::InstallProgramParts();
    if (!theApp.InitInstance({}, false)) {
        std::fprintf(stderr, "zr_make_help: the program did not start\n");
        return 1;
    }
    const CMainFrame* frame = theApp.MainFrame();
    std::function<bool(int)> answered = [&](int id) {
        zr::ZrCommandState state;
        // A processing command that only says it is not available in this
        // build is listed as not built; one that runs another command is
        // listed as that command is.
        if (!zr::proc::IsProcessingCommandAvailable(id))
            return false;
        const zr::proc::ProcessingCommand* processing = zr::proc::ProcessingRegistry::FindCommand(id);
        if (processing && !processing->function && processing->sameAs != id && !answered(processing->sameAs))
            return false;
        return (frame->HasCommand(id) && !frame->IsPendingCommand(id)) || theApp.OnUpdateCommand(id, state);
    };
    const QString html = zr::ZrCommandReferenceHtml(answered);

    QSaveFile file(output);
    if (!file.open(QIODevice::WriteOnly) || file.write(html.toUtf8()) < 0 || !file.commit()) {
        std::fprintf(stderr, "zr_make_help: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
