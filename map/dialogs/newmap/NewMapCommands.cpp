/*
 * Runs the "New Map" commands: it finds a database window with selected lines, gathers what the
 * wizard needs into a NewMapWizardSetup, and turns the accepted wizard's page into a saved map
 * document in a window. The outcome arrives in a callback given to MapDialogCommand, so the two
 * halves share only the wizard and the remembered map name. Each early return before the wizard is
 * created leaves nothing to undo.
 */
#include "map/dialogs/newmap/NewMapCommands.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>

#include <memory>

#include "app/CMainFrame.h"
#include "coords/tools/ProjStorage.h"
#include "database/frame/CChildFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/dialogs/MapDialogCommand.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/newmap/CNewMapWizard.h"
#include "map/dialogs/newmap/NewMapFileCheck.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "map/dialogs/open/ZrMapOpenersInternal.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrUiSeams.h"

namespace zr::newmap {

using mapdlg::Tr;

namespace {

// The name of the last map the wizard made: the next run starts from it
// when the project remembers none.
QString& PendingMapName()
{
    // One string for the whole process, handed out by reference so that callers can both read and
    // replace it; it is empty until a map is made and is lost on exit.
    static QString name;
    return name;
}

bool AnyLineSelected(ZrDataBase& db)
{
    const int n = db.GetLineCount();
    for (int i = 0; i < n; ++i)
        if (db.GetLineSelect(i))
            return true;
    return false;
}

// The database window's record of coordinate systems: its view's when it
// has one (it may hold a conversion not yet saved), else the stored one.
ProjStorageEntry LastConversionOf(ZrChildFrame* window, ZrDataBase& db)
{
    // The pointer starts at the local record and moves to the view's when there is a view; the XML
    // is read only in the other case, so unsaved conversions are not hidden by stored ones.
    ProjStorage stored;
    ProjStorage* storage = &stored;
    if (auto* dbWindow = dynamic_cast<CChildFrame*>(window); dbWindow && dbWindow->GridView())
        storage = &ViewProjStorage(*dbWindow->GridView());
    else
        stored.LoadFromXml(db);
    const int last = storage->GetLastTrans();
    // A negative index means no conversion was recorded; the empty entry then tells the caller to
    // keep the database's own system.
    return last < 0 ? ProjStorageEntry{} : storage->GetAt(last);
}

void MakeMapFromWizard(CMainFrame& frame, CNewMapWizard& wizard)
{
    // Taking the page moves ownership out of the wizard, so this works once per accepted run.
    std::unique_ptr<model::ZrBasemap> page = wizard.TakePage();
    if (!page)
        return;
    const QString path = wizard.MapPath();
    const QString name = wizard.MapName();
    // Remembered before the save, so the next run proposes this name even if writing the file
    // fails.
    PendingMapName() = name;
    page->SetFilePath(path);
    const NewMapCoordinates& cs = wizard.Coordinates();
    // A system is set only when both parts are present; a name without parameters, or the reverse,
    // leaves the page's system as it was.
    if (!cs.csName.isEmpty() && !cs.proj4.isEmpty())
        page->SetCoordinateSystem(cs.csName, cs.proj4);
    auto doc = std::make_unique<CMapDoc>();
    // The page pointer is null after this move, so the path and the coordinate system have to be
    // set above.
    doc->SetBasemap(std::move(page));
    doc->OnNewDocument();
    doc->SetPathName(path);
    doc->SetModifiedFlag(true);
    if (!doc->OnSaveDocument(path)) {
        ZrMessageBox::Warning(Tr("Cannot save %1: %2", "无法保存 %1：%2").arg(QDir::toNativeSeparators(path), doc->LastError()),
                              CMainFrame::AppTitle(), &frame);
        // The document is still owned here, so returning destroys it with its page and no window
        // appears.
        return;
    }
    openers::ShowNewMapWindow(frame, std::move(doc), name);
}

} // namespace

void NewMapFromDatabase(CMainFrame& frame, bool byXY)
{
    ZrChildFrame* window = frame.FindDatabaseFrame(1);
    if (!window) {
        if (!frame.PromptOpenDatabase())
            return;
        // The prompt can succeed without a window of the wanted kind turning up, so the search
        // result is tested again.
        window = frame.FindDatabaseFrame(1);
        if (!window)
            return;
    }
    ZrDataBase* db = window->GetDataBase();
    if (!db)
        return;
    if (!AnyLineSelected(*db)) {
        ZrMessageBox::Warning(Tr("Please select at least one line, and then proceed!", "请至少选择一条测线再继续！"),
                              CMainFrame::AppTitle(), &frame);
        return;
    }

    NewMapWizardSetup setup;
    setup.lonLat = !byXY;
    const int x = db->GetXIndex();
    const int y = db->GetYIndex();
    // A negative index means the database has no such column; the name then stays empty.
    setup.coordinates.xName = x >= 0 ? db->GetChannelName(x) : QString();
    setup.coordinates.yName = y >= 0 ? db->GetChannelName(y) : QString();
    setup.coordinates.csName = db->GetProjName();
    setup.coordinates.proj4 = db->GetProjParam();
    if (setup.lonLat && gridplace::ProjMethodOf(setup.coordinates.proj4) != 2) {
        // A database converted to longitude/latitude keeps the system it came
        // from as its last conversion: the map goes back into it.
        const ProjStorageEntry last = LastConversionOf(window, *db);
        // One non-empty part is enough, and both fields are then replaced together, so a name is
        // never paired with the parameters of another system.
        if (!last.ProjName.isEmpty() || !last.ProjParam.isEmpty()) {
            setup.coordinates.csName = last.ProjName;
            setup.coordinates.proj4 = last.ProjParam;
        }
    }
    setup.mapName = PendingMapName();
    const mapdlg::ProjectMapSettingsPlace place = mapdlg::ProjectMapSettings(&frame);
    setup.settingsIni = place.ini;
    setup.projectFolder = frame.ProjectDir();
    // Without a project the map goes beside the database it shows.
    if (setup.projectFolder.isEmpty())
        setup.projectFolder = QFileInfo(db->GetDbPath()).absolutePath();
    setup.projectFile = frame.ProjectDir().isEmpty() ? QString() : frame.ProjectPath();

    // The wizard can outlive the database window; the guarded pointer turns null then, and the
    // callback reports no database.
    QPointer<ZrChildFrame> dbWindow(window);
    setup.database = [&frame, dbWindow]() -> ZrDataBase* {
        if (!dbWindow)
            return nullptr;
        frame.ActivateChildFrame(dbWindow);
        return dbWindow->GetDataBase();
    };
    setup.openGrids = [&frame] {
        QStringList names;
        int index = 0;
        frame.GetOpenGridNames(names, index);
        return names;
    };
    const OpenMapsAccess maps = OpenMapsOf(frame);
    setup.mapNames = maps.mapNames;
    setup.openMapFiles = maps.openMapFiles;
    setup.closeMapFile = maps.closeMapFile;

    // The setup is moved from here, so it must be complete by now; OnInitDialog already scans the
    // data and needs its callbacks.
    auto* wizard = new CNewMapWizard(std::move(setup), &frame);
    wizard->OnInitDialog();
    // The database the wizard reads going away ends it, unanswered.
    mapdlg::MapDialogTarget target;
    target.databaseWindow = window;
    target.database = db;
    mapdlg::MapDialogCommand* command = mapdlg::MapDialogCommand::Start(frame, target);
    QPointer<CMainFrame> owner(&frame);
    command->Open(wizard, [owner, wizard](int result) {
        if (result == QDialog::Accepted && owner)
            MakeMapFromWizard(*owner, *wizard);
    });
}

void InstallNewMapCommands(CMainFrame& frame)
{
    // The condition holds at all times, so a missing database or selection is dealt with when the
    // command runs.
    const auto always = [] { return true; };
    frame.RegisterCommand(kCmdNewMap, [&frame] { NewMapFromDatabase(frame, true); }, always);
    frame.RegisterCommand(kCmdNewMapByXY, [&frame] { NewMapFromDatabase(frame, true); }, always);
    frame.RegisterCommand(kCmdNewMapByLonLat, [&frame] { NewMapFromDatabase(frame, false); }, always);
    frame.RegisterCommand(kTreeNewMap, [&frame] { NewMapFromDatabase(frame, true); }, always);
}

} // namespace zr::newmap
