#include <QApplication>
#include <QTimer>

#include <csignal>

#include "app/CMainFrame.h"
#include "app/CZoralApp.h"
#include "coords/ZrCoordCommands.h"
#include "coords/tools/ZrDistanceProjection.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "database/datetime/ZrDateTimeCommands.h"
#include "database/frame/ZrDatabaseWindows.h"
#include "database/gridding/ZrGridCommands.h"
#include "database/marking/ZrMarkingCommands.h"
#include "database/profile/ZrProfileCommands.h"
#include "database/tools/arrays/ZrArrayTools.h"
#include "database/tools/calc/ZrCalculatorTools.h"
#include "database/tools/columns/ZrColumnEditTools.h"
#include "database/tools/columns/copy/ZrColumnCopyTools.h"
#include "database/tools/columns/derived/ZrDerivedColumnTools.h"
#include "database/tools/columns/resample/ZrResampleTools.h"
#include "database/tools/columns/search/ZrColumnSearchTools.h"
#include "database/tools/columns/sort/ZrColumnSortTools.h"
#include "database/tools/interp/ZrInterpolationTools.h"
#include "database/tools/lines/merge/ZrLineMergeTools.h"
#include "database/tools/lines/split/ZrLineSplitAzimuthPolygonTools.h"
#include "database/tools/lines/split/ZrLineSplitTools.h"
#include "database/tools/selection/ZrMaskTools.h"
#include "database/tools/statistics/ZrSummaryStatisticsTools.h"
#include "database/tools/stats/ZrStatisticsTools.h"
#include "database/tools/utilities/ZrUtilityTools.h"
#include "database/tools/utilities/extract/ZrExtractTools.h"
#include "database/tools/utilities/merge/ZrMergeDatabaseTool.h"
#include "database/tools/utilities/xy/ZrXyGridTools.h"
#include "database/tools/utilities/resample/ZrResampleDatabaseTools.h"
#include "import/wizard/ZrImportCommands.h"
#include "map/dialogs/ZrGridToolCommands.h"
#include "map/dialogs/ZrMapModelServices.h"
#include "map/frame/ZrMapWindows.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    CZoralApp theApp;
    zr::InstallMapModelServices();
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallDatabaseWindows(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallMapWindows(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallImportCommands(frame); });
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallDatabaseCommands(frame); });
    zr::InstallDateTimeTools();
    zr::InstallMarkingTools();
    zr::InstallProfileTools();
    zr::InstallGridTools();
    zr::InstallGriddingTools();
    zr::InstallInterpolationTools();
    zr::InstallStatisticsTools();
    zr::InstallCalculatorTools();
    zr::InstallColumnSearchTools();
    zr::InstallColumnSortTools();
    zr::InstallLineMergeTools();
    zr::InstallLineSplitTools();
    zr::InstallLineSplitAzimuthPolygonTools();
    zr::InstallArrayTools();
    zr::InstallMaskTools();
    zr::InstallDerivedColumnTools();
    zr::InstallColumnEditTools();
    zr::InstallColumnCopyTools();
    zr::InstallResampleTools();
    zr::InstallDatabaseUtilityTools();
    zr::InstallResampleDatabaseTools();
    zr::InstallDatabaseExtractTools();
    zr::InstallDatabaseMergeTool();
    zr::InstallDatabaseXyGridTools();
    zr::InstallSummaryStatisticsTools();
    zr::InstallDistanceProjectionChooser();
    CZoralApp::AddFrameInstaller([](CMainFrame& frame) { zr::InstallCoordinateTools(frame); });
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
