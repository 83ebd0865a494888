// Settings-file paths named by the main frame and the project's image-assist
// folder.
#include <gtest/gtest.h>

#include <QDir>

#include "FrameTestSupport.h"
#include "libs/linedb/ProcessTools.h"

using frametest::FakeFrame;
using zr::ZrDocKind;

namespace frame_paths_tests {

// Checks how the frame derives settings-file names and the image-assist folder from the project
// location. SetProjectLocation is the starting point of each test, and the getters then build
// their answers from it; for 3D settings, open Scene3D windows take precedence over the project.
// The location is also kept in the static ProcessTools::m_strProjectDir, which outlives a frame,
// so TearDown empties it before the base class cleans up.
class SettingsPathsTest : public frametest::FrameTest {
protected:
    void TearDown() override
    {
        frame->SetProjectLocation(QString(), QString());
        frametest::FrameTest::TearDown();
    }
};

// One project location and the three paths expected from it.
struct PathsCase {
    const char* name;
    const char* folder;
    const char* project;
    const char* map;
    const char* euler;
    const char* threeD;
};

// Found by googletest through the parameter's type, so failures name the case instead of dumping
// its bytes.
void PrintTo(const PathsCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingsPathsTableTest : public SettingsPathsTest, public ::testing::WithParamInterface<PathsCase> {};

TEST_P(SettingsPathsTableTest, NamesFollowTheProject)
{
    const PathsCase& c = GetParam();
    frame->SetProjectLocation(QString::fromUtf8(c.folder), QString::fromUtf8(c.project));
    EXPECT_EQ(frame->GetMapSettingsIniPath(), QString::fromUtf8(c.map));
    EXPECT_EQ(frame->GetEulerSettingsIniPath(), QString::fromUtf8(c.euler));
    EXPECT_EQ(frame->Get3DSettingsIniPath(), QString::fromUtf8(c.threeD));
    EXPECT_EQ(ProcessTools::m_strProjectDir, frame->ProjectDir()) << "kept in the library's settings";
}

// The name is cut at its last dot: "Area1.rev.zr" gives "Area1.rev", and "Area1" without a dot
// gives an empty name, hence "ZrMap_.ini". A missing slash is added to the folder, but an empty
// folder stays empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsPathsTableTest,
    ::testing::Values(
        PathsCase{"plain", "/Survey/", "Area1.zr", "/Survey/ZrMap_Area1.ini", "/Survey/ZrEuler_Area1.ini",
                  "/Survey/Zr3D_Area1.ini"},
        PathsCase{"folder_without_slash", "/Survey", "Area1.zr", "/Survey/ZrMap_Area1.ini",
                  "/Survey/ZrEuler_Area1.ini", "/Survey/Zr3D_Area1.ini"},
        PathsCase{"two_dots", "/Survey/", "Area1.rev.zr", "/Survey/ZrMap_Area1.rev.ini",
                  "/Survey/ZrEuler_Area1.rev.ini", "/Survey/Zr3D_Area1.rev.ini"},
        PathsCase{"no_dot", "/Survey/", "Area1", "/Survey/ZrMap_.ini", "/Survey/ZrEuler_.ini",
                  "/Survey/Zr3D_.ini"},
        PathsCase{"no_project", "", "", "ZrMap_.ini", "ZrEuler_.ini", "Zr3D_.ini"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsPathsTest, ThreeDSettingsFollowTheLastActivatedVisibleWindow)
{
    frame->SetProjectLocation("/Survey/", "Area1.zr");
    FakeFrame* one = Add(ZrDocKind::Scene3D, "/Survey/One.zr3d");
    FakeFrame* two = Add(ZrDocKind::Scene3D, "/Survey/Two.zr3d");
    FakeFrame* map = Add(ZrDocKind::Map, "/Survey/m.map");
    // The map is activated after the 3D window on purpose: the active window is then no 3D window,
    // and the last 3D one must still be found.
    Activate(one);
    Activate(map);
    // The window's full path gets ".ini" appended; its own extension is kept.
    EXPECT_EQ(frame->Get3DSettingsIniPath(), "/Survey/One.zr3d.ini");
    EXPECT_EQ(frame->ActiveChildFrame(), map) << "asking activates nothing";
    Activate(two);
    EXPECT_EQ(frame->Get3DSettingsIniPath(), "/Survey/Two.zr3d.ini");
    // Hidden windows are passed over, so the answer falls back from Two to One, and to the project
    // file once both are hidden.
    two->hide();
    EXPECT_EQ(frame->Get3DSettingsIniPath(), "/Survey/One.zr3d.ini");
    one->hide();
    EXPECT_EQ(frame->Get3DSettingsIniPath(), "/Survey/Zr3D_Area1.ini");
}

TEST_F(SettingsPathsTest, UnsavedThreeDMapUsesTheProjectFile)
{
    frame->SetProjectLocation("/Survey/", "Area1.zr");
    // An empty path gives no name to build on, although the window is open and visible.
    Add(ZrDocKind::Scene3D, QString());
    EXPECT_EQ(frame->Get3DSettingsIniPath(), "/Survey/Zr3D_Area1.ini");
}

TEST_F(SettingsPathsTest, ImageAssistFolderIsCreatedAndHandedOver)
{
    // The slash at the end matters, because the expected folder is formed by plain joining.
    const QString project = sandbox.File("Survey") + "/";
    ASSERT_TRUE(QDir().mkpath(project));
    frame->SetProjectLocation(project, "Area1.zr");
    QStringList handed;
    frame->SetAssistDirectoryHandler([&](const QString& dir) { handed << dir; });
    frame->SetupImageAssistDirectory();
    EXPECT_EQ(frame->ImageAssistDirectory(), project + "imgasst/");
    EXPECT_TRUE(QFileInfo(project + "imgasst").isDir());
    EXPECT_EQ(handed, QStringList{project + "imgasst/"});

    // Already there: kept as it is, handed over again.
    QFile marker(project + "imgasst/kept.cac");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // A second call must neither empty the folder nor skip the handler.
    frame->SetupImageAssistDirectory();
    EXPECT_TRUE(QFileInfo::exists(project + "imgasst/kept.cac"));
    EXPECT_EQ(handed.size(), 2);
}

TEST_F(SettingsPathsTest, ImageAssistFolderCannotBeMadeIsStillHandedOver)
{
    // A file where the project folder should be: the folder cannot be made.
    const QString blocker = sandbox.File("blocker");
    QFile f(blocker);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    frame->SetProjectLocation(blocker + "/", "Area1.zr");
    QStringList handed;
    frame->SetAssistDirectoryHandler([&](const QString& dir) { handed << dir; });
    frame->SetupImageAssistDirectory();
    // The handler gets the path whether or not the folder exists, so a receiver cannot take its
    // existence for granted.
    EXPECT_EQ(handed, QStringList{blocker + "/imgasst/"});
}

} // namespace frame_paths_tests
