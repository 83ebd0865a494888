// "New Map", "New Map by X/Y" and "New Map by Lon/Lat" on a main frame with a
// database window: the wizard opens over the selected lines, the map is
// saved at once and shown under "Map"; without a selected line or a
// database nothing opens; the database window going away ends the wizard.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QLineEdit>

#include "coords/tools/ProjStorage.h"
#include "map/dialogs/newmap/CNewMapWizard.h"
#include "map/dialogs/newmap/NewMapCommands.h"
#include "map/frame/CChildFrameMap.h"
#include "map/frame/ZrMapWindows.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/view/CMapDoc.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace newmap_command_tests {

using zr::newmap::CNewMapWizard;

// Adds to the database window fixture what the map commands need: a program folder with paper
// tables, a project location, and the map windows and commands installed on the frame. Tests open
// `dbPath` themselves, so they can also start without a database window.
class NewMapCommand : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        // Comes first because `folder` and `frame`, used right below, belong to the base fixture.
        DatabaseWindowTest::SetUp();
        zr::ZrUiScript::SetScripted(true);
        const QString program = folder + QStringLiteral("program");
        // QFile does not create folders, so this has to precede the two table files.
        QDir().mkpath(program);
        zr::model::SetMapProgramFolder(program);
        zr::model::SetMapUserFolder(program + QStringLiteral("/user"));
        // The template table names its paper "A4", and that name must have a row here, or the
        // template has no size to lay a map out on.
        WriteFile(program + QStringLiteral("/PaperSize.ini"), "Media,Width,Height\r\nA4,21,29.7\r\n");
        WriteFile(program + QStringLiteral("/PaperTemplateEN.ini"),
                  "template,Rotation,paperName,in_Top,in_Bottom,in_Left,in_Right,out_Top,out_Bottom,out_Left,"
                  "out_Right,frameSize,DataExtend\r\nPortrait A4,0,A4,1,1,0.8,0.8,1.15,1.15,1,1,0.2,0\r\n");
        // Maps are saved next to the project: the first test looks for "survey.map" in this
        // folder.
        frame->SetProjectLocation(folder, QStringLiteral("p.zr"));
        zr::InstallMapWindows(*frame);
        zr::newmap::InstallNewMapCommands(*frame);
        dbPath = MakeDatabase(QStringLiteral("survey.zdb"));
    }
    void TearDown() override
    {
        // The runner holds `this`, so it is removed before the fixture goes away.
        zr::ZrOpenDialog::SetRunner({});
        zr::ZrUiScript::SetScripted(false);
        DatabaseWindowTest::TearDown();
        // The folders are set through free functions and would otherwise carry over into later
        // tests. They are reset after the base has taken its windows down.
        zr::model::SetMapProgramFolder(QString());
        zr::model::SetMapUserFolder(QString());
    }
    static void WriteFile(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    QString LastMessage() const
    {
        const QStringList m = zr::ZrUiScript::ShownMessages();
        return m.isEmpty() ? QString() : m.last();
    }
    // Every wizard opened is handed to `drive`.
    void DriveWizards(std::function<void(CNewMapWizard&)> drive)
    {
        // `drive` is captured by value because the runner lives on after DriveWizards returns.
        // What a test's own lambda captures by reference must last until its final command. A
        // dialog that is not the wizard is rejected, so it cannot stay open, and it is not
        // counted.
        zr::ZrOpenDialog::SetRunner([this, drive](QDialog& d) {
            if (auto* w = qobject_cast<CNewMapWizard*>(&d)) {
                ++wizards;
                drive(*w);
            } else {
                d.reject();
            }
        });
    }

    QString dbPath;
    int wizards = 0;
};

TEST_F(NewMapCommand, ByXYSavesTheMapAndShowsItUnderMap)
{
    CChildFrame* dbWindow = Open(dbPath);
    ASSERT_NE(dbWindow, nullptr);
    dbWindow->GetDataBase()->SelectedAll(true);
    zr::newmap::NewMapCoordinates seen;
    DriveWizards([&seen](CNewMapWizard& w) {
        seen = w.Coordinates();
        // An ASSERT inside the lambda returns from the lambda alone. The wizard is then not
        // completed, and the test fails further down where it looks for the map file.
        ASSERT_TRUE(w.OnNext());
        w.NameEdit()->setText(QStringLiteral("survey"));
        w.OnComplete();
    });
    // The commands are asked for their state while a database window is open and its lines are
    // selected.
    for (int id : {zr::newmap::kCmdNewMap, zr::newmap::kCmdNewMapByXY, zr::newmap::kCmdNewMapByLonLat,
                   zr::newmap::kTreeNewMap}) {
        zr::ZrCommandState state;
        EXPECT_TRUE(frame->OnUpdateCommand(id, state) && state.enabled) << id;
    }
    ASSERT_TRUE(frame->OnCommand(zr::newmap::kCmdNewMapByXY));
    EXPECT_EQ(wizards, 1);
    EXPECT_EQ(seen.xName, QStringLiteral("X"));
    // The X/Y command takes the database's own system, and the page must end up with the same one
    // below.
    EXPECT_EQ(seen.proj4, QStringLiteral("+proj=utm +zone=50 +datum=WGS84"));

    const QString mapPath = folder + QStringLiteral("survey.map");
    // The name was typed as "survey"; the wizard added the extension.
    ASSERT_TRUE(QFileInfo::exists(mapPath));
    zr::CChildFrameMap* map = zr::FindMapWindowByPath(*frame, mapPath);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->MapName(), QStringLiteral("survey.map"));
    EXPECT_FALSE(map->GetMapDoc()->IsModified()) << "saved at once";
    EXPECT_EQ(map->GetMapDoc()->GetBasemap()->GetProj4String(), QStringLiteral("+proj=utm +zone=50 +datum=WGS84"));
    EXPECT_EQ(map->GetMapDoc()->GetBasemap()->GetUnitName(), QStringLiteral("m"));

    // The saved file reads back with the same page.
    zr::CMapDoc reread;
    ASSERT_TRUE(reread.OnOpenDocument(mapPath)) << reread.LastError().toStdString();
    // Compares a page read from disk with the one in the open window, so a scale lost in saving
    // would show.
    EXPECT_DOUBLE_EQ(reread.GetBasemap()->GetScaleDenominator(),
                     map->GetMapDoc()->GetBasemap()->GetScaleDenominator());
    reread.OnCloseDocument();
}

TEST_F(NewMapCommand, NothingOpensWithoutASelectedLineOrADatabase)
{
    DriveWizards([](CNewMapWizard& w) { w.reject(); });
    // No database window: "Open Database" is offered; cancelled, nothing runs.
    zr::ZrUiScript::PushFileAnswer(QString());
    frame->OnCommand(zr::newmap::kCmdNewMap);
    // The empty answer stands for a cancelled file picker. One picker was asked, so the command
    // did offer to open a database before it gave up.
    EXPECT_EQ(zr::ZrUiScript::AskedPickers().size(), 1);
    EXPECT_EQ(wizards, 0);

    CChildFrame* dbWindow = Open(dbPath);
    ASSERT_NE(dbWindow, nullptr);
    // Here a database is open and the missing selection alone stops the command, this time with a
    // message.
    dbWindow->GetDataBase()->SelectedAll(false);
    frame->OnCommand(zr::newmap::kCmdNewMapByLonLat);
    EXPECT_EQ(LastMessage(), QStringLiteral("Please select at least one line, and then proceed!"));
    EXPECT_EQ(wizards, 0);
}

TEST_F(NewMapCommand, LonLatOnAGeographicDatabaseTakesItsLastConversion)
{
    CChildFrame* dbWindow = Open(dbPath);
    ASSERT_NE(dbWindow, nullptr);
    ZrDataBase* db = dbWindow->GetDataBase();
    db->SelectedAll(true);
    db->SetProjName(QStringLiteral("WGS 84"));
    db->SetProjParam(QStringLiteral("+proj=longlat +datum=WGS84"));
    ProjStorage& storage = ViewProjStorage(*dbWindow->GridView());
    // Set returns the index of the stored conversion, and SetLastTrans takes that index. The
    // commit comes last so that it carries both changes.
    const int utm = storage.Set({QStringLiteral("E"), QStringLiteral("N"), QStringLiteral("UTM 51N"),
                                 QStringLiteral("+proj=utm +zone=51 +datum=WGS84")});
    storage.SetLastTrans(utm);
    CommitViewProjStorage(*dbWindow->GridView());

    QStringList systems;
    DriveWizards([&systems](CNewMapWizard& w) {
        systems.append(w.Coordinates().proj4);
        w.reject();
    });
    frame->OnCommand(zr::newmap::kCmdNewMapByLonLat);
    frame->OnCommand(zr::newmap::kCmdNewMapByXY);
    // The list follows the order of the two commands. Lon/Lat cannot use a geographic system for
    // the map, so it takes the stored UTM 51N; X/Y keeps the database's own system, even a
    // geographic one.
    EXPECT_EQ(systems, (QStringList{QStringLiteral("+proj=utm +zone=51 +datum=WGS84"),
                                    QStringLiteral("+proj=longlat +datum=WGS84")}));
    EXPECT_TRUE(zr::MapWindows(*frame).empty()) << "a cancelled wizard makes no map";
}

TEST_F(NewMapCommand, ClosingTheDatabaseWindowEndsTheWizard)
{
    CChildFrame* dbWindow = Open(dbPath);
    ASSERT_NE(dbWindow, nullptr);
    dbWindow->GetDataBase()->SelectedAll(true);
    // A QPointer turns null when its object is destroyed, so the test can ask about the wizard
    // after its deletion without touching freed memory.
    QPointer<CNewMapWizard> open;
    // Neither accepts nor rejects, so the wizard is still open when OnCommand returns.
    DriveWizards([&open](CNewMapWizard& w) { open = &w; });
    frame->OnCommand(zr::newmap::kCmdNewMap);
    ASSERT_TRUE(open);
    ASSERT_TRUE(dbWindow->CloseWithoutSaving());
    // Objects released with deleteLater() go when their DeferredDelete event is delivered, and no
    // event loop runs here to do that. The second pass catches deletions that were posted during
    // the first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(open) << "the wizard was rejected and went";
    EXPECT_TRUE(zr::MapWindows(*frame).empty());
}

} // namespace newmap_command_tests
