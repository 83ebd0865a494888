/*
 * Checks how the main frame writes a project file and reads it back, by comparing exact bytes on
 * disk and the frame's state afterwards. The tests add document windows or write a project file by
 * hand, then call WriteProjectFile or ReadProjectFile directly instead of opening and closing a
 * project. A read fills an entry list and the selected path, and on success also sets the frame's
 * parameters and project path. Questions and errors pass through ZrUiScript, so an answer has to
 * be queued before the call that asks for it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "../frame/FrameTestSupport.h"
#include "ProjectFrameTest.h"
#include "ProjectTestSupport.h"
#include "app/project/ZrProjectFile.h"

using zr::ZrDocKind;

using projecttest::Bytes;
using projecttest::ReadAll;
using projecttest::WriteAll;

namespace {

class MainFrameProjectFileTest : public projecttest::ProjectFrameTest {
protected:
    void SetUp() override
    {
        // Must come first: it fills folder, which the next line passes to the frame.
        ProjectFrameTest::SetUp();
        frame->SetProjectLocation(folder, QStringLiteral("p.zr"));
    }
};

} // namespace

// The windows are added in mixed order, while the file is expected to group them by section:
// database, grid, map, then 3D.
TEST_F(MainFrameProjectFileTest, WritesOpenWindowsInTreeOrderAndReadsThemBack)
{
    // Lies outside the project folder, so its path has to be written in full, unlike those of the
    // documents inside it.
    const QString outside = scratch.File(QStringLiteral("elsewhere/m2.map"));
    ASSERT_TRUE(WriteAll(outside, "x"));
    Add(ZrDocKind::Map, Doc(QStringLiteral("m1.map")));
    Add(ZrDocKind::Database, Doc(QStringLiteral("a.zdb")));
    Add(ZrDocKind::Map, Doc(QStringLiteral("g.grd")), zr::kMapFrameGrid);
    Add(ZrDocKind::Map, outside);
    Add(ZrDocKind::Map, Doc(QStringLiteral("picture.png")));  // neither a grid nor a map file
    auto* scene = Add(ZrDocKind::Scene3D, Doc(QStringLiteral("s.3d")));
    Activate(scene);
    // Heights and curve groups are not set on the window; the frame gets them from this callback
    // while it writes. Here row 2 comes out as the first number after the path in the ChartParam
    // line.
    frame->SetDatabaseLayoutSource([](zr::ZrChildFrame*, zr::ZrProjectDatabase& db) {
        db.heights = {10, 20, 30, 40, 50, 60};
        zr::ZrProjectChartGroup g;
        g.row = 2;
        g.channels = {1};
        db.groups.push_back(g);
    });
    frame->ProjectParams() = {QStringLiteral("Co"), QStringLiteral("2024"), QStringLiteral("Me"), QStringLiteral("N")};

    // An auto-save copy is removed by a real save.
    const QString autoSave = folder + QStringLiteral("Tmp~p.zr");
    // This first write and read happen while no auto-save copy exists, so no question is asked.
    // The copy is created only afterwards, and the second write has to delete it.
    ASSERT_TRUE(frame->WriteProjectFile(projectPath));
    std::vector<ZrFileParam> list;
    QString selected;
    ASSERT_EQ(frame->ReadProjectFile(projectPath, list, selected), 1);
    EXPECT_EQ(frame->AutoSavePath(), autoSave);
    ASSERT_TRUE(WriteAll(autoSave, "copy"));
    ASSERT_TRUE(frame->WriteProjectFile(projectPath));
    EXPECT_FALSE(QFileInfo::exists(autoSave));

    const QByteArray bytes = ReadAll(projectPath);
    // Files of the project folder are written relative to it, the outside map and the selected
    // document in full. The picture has no line at all. Only the start of the file is compared;
    // the parameters are checked by reading them back below.
    EXPECT_TRUE(bytes.startsWith("[Database]\r\nDatabaseFilePath=a.zdb|10,20,30,40,50,60\r\n"
                                 "ChartParam=a.zdb|2,1,1,0,0,0,0,0,0,0,0,0,0,10.000000,0\r\n"
                                 "[GRD]\r\nGRDFilePath=g.grd\r\n"
                                 "[MAP]\r\nMAPFilePath=m1.map\r\nMAPFilePath=" + outside.toUtf8() + "\r\n"
                                 "[3D]\r\n3DFilePath=s.3d\r\n"
                                 "[Select]\r\nSelected=" + (folder + QStringLiteral("s.3d")).toUtf8() + "\r\n"))
        << bytes.left(400).toStdString();

    // Emptied so that the values compared below can only have come from the file.
    frame->ProjectParams() = {};
    list.clear();
    ASSERT_EQ(frame->ReadProjectFile(projectPath, list, selected), 1);
    EXPECT_EQ(frame->ProjectPath(), projectPath);
    EXPECT_EQ(selected, folder + QStringLiteral("s.3d"));
    EXPECT_EQ(frame->ProjectParams(),
              (zr::ZrProjectParams{QStringLiteral("Co"), QStringLiteral("2024"), QStringLiteral("Me"), QStringLiteral("N")}));
    // The database, its curve group line, the grid, two maps and the 3D scene. The selected path
    // is returned separately and is no entry of the list.
    ASSERT_EQ(list.size(), 6u);
    EXPECT_EQ(list[0].value, folder + QStringLiteral("a.zdb|10,20,30,40,50,60"));
    EXPECT_EQ(list[3].value, folder + QStringLiteral("m1.map"));
    EXPECT_EQ(list[4].value, outside);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
}

// No window is added here, so what the second write puts out can only be what the read remembered.
// The input has the grid first, yet the output starts with the database: the writer uses its own
// section order, not that of the file read.
TEST_F(MainFrameProjectFileTest, MissingDocumentsSurviveTheNextSave)
{
    ASSERT_TRUE(WriteAll(projectPath, "[GRD]\r\nGRDFilePath=gone.grd\r\n"
                                      "[Database]\r\nDatabaseFilePath=gone.zdb|1,2,3,4,5,6\r\n"
                                      "ChartParam=gone.zdb|1,1,4,0,0,0,0,0,0,0,0,0,0,10.000000,0\r\n"
                                      "[END]\r\n"));
    std::vector<ZrFileParam> list;
    QString selected;
    ASSERT_EQ(frame->ReadProjectFile(projectPath, list, selected), 1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].status, zr::kProjectMissing);
    EXPECT_EQ(list[1].status, zr::kProjectMissing);

    ASSERT_TRUE(frame->WriteProjectFile(projectPath));
    EXPECT_TRUE(ReadAll(projectPath).startsWith("[Database]\r\nDatabaseFilePath=gone.zdb|1,2,3,4,5,6\r\n"
                                                "ChartParam=gone.zdb|1,1,4,0,0,0,0,0,0,0,0,0,0,10.000000,0\r\n"
                                                "[GRD]\r\nGRDFilePath=gone.grd\r\n"));
}

// The two files differ only in the company name, which therefore tells which one was read.
TEST_F(MainFrameProjectFileTest, AutoSaveCopyIsOfferedAndChosen)
{
    ASSERT_TRUE(WriteAll(projectPath, "ProjectCompany=saved\r\n[END]\r\n"));
    const QString copy = folder + QStringLiteral("Tmp~p.zr");
    ASSERT_TRUE(WriteAll(copy, "ProjectCompany=unsaved\r\n[END]\r\n"));
    std::vector<ZrFileParam> list;
    QString selected;

    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    ASSERT_EQ(frame->ReadProjectFile(projectPath, list, selected), 1);
    EXPECT_EQ(frame->ProjectParams().company, QStringLiteral("saved"));
    ASSERT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("There are unsaved project,whether to open it!")});
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions(), QStringList{QStringLiteral("Open Project")});

    // The copy is still there after the first read, so the same question comes again and takes
    // this second answer.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    ASSERT_EQ(frame->ReadProjectFile(projectPath, list, selected), 1);
    EXPECT_EQ(frame->ProjectParams().company, QStringLiteral("unsaved"));
    EXPECT_TRUE(QFileInfo::exists(copy));  // reading leaves the copy; the next save removes it
}

// A failed read returns 0 and empties both outputs, but leaves the frame's parameters and project
// path as they were.
TEST_F(MainFrameProjectFileTest, DamagedFileChangesNothing)
{
    frame->ProjectParams().company = QStringLiteral("kept");
    // The company line before the zero bytes is well formed, so a reader that applied each line as
    // it met it would already have replaced "kept" by "evil".
    ASSERT_TRUE(WriteAll(projectPath, Bytes("ProjectCompany=evil\r\nGRDFilePath=\0\0\0\r\n[END]\r\n")));
    // Filled beforehand to tell outputs that were cleared from outputs that were never touched.
    std::vector<ZrFileParam> list{{2, QStringLiteral("stale"), 0}};
    QString selected = QStringLiteral("stale");
    EXPECT_EQ(frame->ReadProjectFile(projectPath, list, selected), 0);
    EXPECT_TRUE(list.empty());
    EXPECT_TRUE(selected.isEmpty());
    EXPECT_EQ(frame->ProjectParams().company, QStringLiteral("kept"));
    EXPECT_TRUE(frame->ProjectPath().isEmpty());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QStringLiteral("binary")));
}

TEST_F(MainFrameProjectFileTest, FailedWriteIsShownAndKeepsTheOldFile)
{
    ASSERT_TRUE(WriteAll(projectPath, "old"));
    // The format holds one path per line, so a path with a line break cannot be written. The old
    // content must survive, which means that the target may not be emptied before the new content
    // is known to be good.
    Add(ZrDocKind::Map, folder + QStringLiteral("bad\nname.map"));
    EXPECT_FALSE(frame->WriteProjectFile(projectPath));
    EXPECT_EQ(ReadAll(projectPath), QByteArray("old"));
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions().front(), CMainFrame::AppTitle());

    // A project whose folder has become a file.
    const QString blocked = scratch.File(QStringLiteral("blocked"));
    ASSERT_TRUE(WriteAll(blocked, "file"));
    // The message of the first failure would otherwise be counted again below.
    zr::ZrUiScript::ClearRecords();
    frame->SetProjectLocation(blocked + QLatin1Char('/'), QStringLiteral("p.zr"));
    EXPECT_FALSE(frame->WriteProjectFile(blocked + QStringLiteral("/p.zr")));
    EXPECT_EQ(ReadAll(blocked), QByteArray("file"));
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
}
