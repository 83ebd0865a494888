// F1, the Help commands and the dialogs' Help: which page of the HTML help
// is opened, the documents named by "Zoral.ini", and the messages when the
// help is missing or nothing can open it.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QUrl>

#include "FrameTestSupport.h"
#include "app/commands/ZrCommandDispatcher.h"
#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/ini/ZrIni.h"

namespace frame_help_tests {

// Relative to the program folder, so tests put the folder in front before comparing.
const char kHome[] = "help/Zoral Help/HomePage.htm";
const char kReference[] = "help/Zoral Help/Commands.htm";
const char kHelpMissing[] = "Help document not found (Zoral Help/HomePage.htm)!";

// Runs the frame against a made-up program folder inside the sandbox. Pages exist only where a
// test creates them with Touch, and the URL opener is replaced by one that records what would have
// been opened.
class HelpTest : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        frametest::FrameTest::SetUp();
        // The closing slash matters, as relative paths are appended directly.
        program = sandbox.File("program") + "/";
        ASSERT_TRUE(QDir().mkpath(program + "help"));
        ProcessTools::m_strExePATH = program;
        // toLocalFile drops the fragment, so it is put back to let tests check the anchor too. The
        // returned openerAnswer lets a test play a system that cannot open the file.
        CMainFrame::SetUrlOpener([this](const QUrl& url) {
            opened << url.toLocalFile() + (url.hasFragment() ? "#" + url.fragment() : QString());
            return openerAnswer;
        });
    }
    void TearDown() override
    {
        // The opener holds a pointer to this fixture and is not tied to the frame, so it must go
        // before the fixture does. The program path is static too and would otherwise reach later
        // tests.
        CMainFrame::SetUrlOpener({});
        ProcessTools::m_strExePATH.clear();
        frametest::FrameTest::TearDown();
    }
    // Makes an empty file and its missing parent folders. A failed ASSERT here leaves this helper,
    // not the test that called it.
    void Touch(const QString& relative)
    {
        const QString path = program + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    void Ini(const QString& key, const QString& value)
    {
        ASSERT_TRUE(zr::WritePrivateProfileString("HelpFile", key, value, program + "Zoral.ini"));
    }

    QString program;
    QStringList opened;
    bool openerAnswer = true;
};

TEST_F(HelpTest, F1OpensTheHomePageAndIsConsumed)
{
    Touch(kHome);
    Touch("help/Zoral Help.pdf"); // a manual of another kind is not looked for
    // A focused edit inside a document window that would otherwise take the key.
    auto* doc = new frametest::FakeFrame(zr::ZrDocKind::Map, "/p/m.map");
    auto* edit = new QLineEdit(doc->GetActiveView());
    frame->AddChildFrame(doc);
    frame->activateWindow();
    // Keyboard focus is given to the edit only in an active window, so the key press has to wait
    // for this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    // The list has exactly one entry, so the key was not handled a second time by the edit or its
    // window.
    EXPECT_EQ(opened, QStringList{program + kHome});
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());

    opened.clear();
    // The fixture starts in language 1 and sets it back in TearDown.
    zr::SetLanguage(2);
    frame->OnHelpF1();
    EXPECT_EQ(opened, QStringList{program + kHome}) << "one help for both languages";
}

TEST_F(HelpTest, WithoutTheHelpInstalledEachEntrySaysSoOnce)
{
    // Each command counts as handled although nothing opens. The records are cleared per id, so a
    // message shown twice would fail.
    for (int id : {57670, 33273, 57667, 33416, 33417, 33418}) {
        zr::ZrUiScript::ClearRecords();
        EXPECT_TRUE(frame->Dispatcher()->Execute(id)) << id;
        EXPECT_TRUE(opened.isEmpty()) << id;
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{kHelpMissing}) << id;
        EXPECT_EQ(zr::ZrUiScript::ShownCaptions(), QStringList{"Zoral Vuzididurod Software"}) << id;
    }
}

struct IniCase {
    const char* name;
    int id;
    const char* key;
    const char* value;     // written to Zoral.ini (null: key absent)
    const char* create;    // file made under the program folder (null: none)
    const char* opens;     // expected path relative to the program folder
};

void PrintTo(const IniCase& c, std::ostream* os)
{
    *os << c.name;
}

// HelpTest is already a googletest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class HelpIniTest : public HelpTest, public ::testing::WithParamInterface<IniCase> {};

TEST_P(HelpIniTest, DocumentNamedByTheIniFileElseTheHomePage)
{
    const IniCase& c = GetParam();
    // The home page is present in every case, so falling back to it is told apart from help that
    // is missing altogether.
    Touch(kHome);
    if (c.value)
        Ini(QString::fromUtf8(c.key), QString::fromUtf8(c.value));
    if (c.create)
        Touch(QString::fromUtf8(c.create));
    EXPECT_TRUE(frame->Dispatcher()->Execute(c.id));
    EXPECT_EQ(opened, QStringList{program + QString::fromUtf8(c.opens)});
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
}

// A named file is opened only if it exists as a file. "docs\en\guide.pdf" is found as
// "docs/en/guide.pdf", whereas "help" exists but is a folder and so gives the home page. The last
// argument names each test after its case, so names must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HelpIniTest,
    ::testing::Values(
        IniCase{"user_guide", 57667, "UserPath", "help/guide.pdf", "help/guide.pdf", "help/guide.pdf"},
        IniCase{"subfolder_with_backslashes", 57667, "UserPath", "docs\\en\\guide.pdf", "docs/en/guide.pdf",
                "docs/en/guide.pdf"},
        IniCase{"user_guide_not_installed", 57667, "UserPath", "help/none.pdf", nullptr, kHome},
        IniCase{"em_tutorials", 33416, "ElectricalPath", "em.pdf", "em.pdf", "em.pdf"},
        IniCase{"tutorials_wrong_path", 33417, "TutorialsPath", "nowhere.pdf", nullptr, kHome},
        IniCase{"upgrade_not_installed", 33418, "VersionUpdate", "v.pdf", nullptr, kHome},
        IniCase{"key_absent", 33418, "VersionUpdate", nullptr, nullptr, kHome},
        IniCase{"names_a_folder", 33417, "TutorialsPath", "help", nullptr, kHome}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelpTest, NoAssociatedProgram)
{
    Ini("UserPath", "guide.pdf");
    Touch("guide.pdf");
    // The file is there and is handed over, but the opener reports failure, which has its own
    // message.
    openerAnswer = false;
    EXPECT_TRUE(frame->Dispatcher()->Execute(57667));
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{"There is no associated application!"});
}

// The two files are combined key by key: the user's value wins where there is one, and other keys
// still come from the program folder.
TEST_F(HelpTest, UserIniOverridesTheInstalledOne)
{
    Ini("UserPath", "installed.pdf");
    Touch("installed.pdf");
    // Made in the program folder, since a relative name in the user's file is resolved there and
    // not beside that file.
    Touch("mine.pdf");
    const QString userIni = sandbox.File("config") + "/Zoral/Zoral/Zoral.ini";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(userIni).absolutePath()));
    ASSERT_TRUE(zr::WritePrivateProfileString("HelpFile", "UserPath", "mine.pdf", userIni));
    EXPECT_TRUE(frame->Dispatcher()->Execute(57667));
    EXPECT_EQ(opened, QStringList{program + "mine.pdf"});

    opened.clear();
    Ini("TutorialsPath", "installed.pdf");
    EXPECT_TRUE(frame->Dispatcher()->Execute(33417)) << "a key the user's file lacks";
    EXPECT_EQ(opened, QStringList{program + "installed.pdf"});
}

TEST_F(HelpTest, OnlineHelpOpensTheHomePage)
{
    Touch(kHome);
    EXPECT_TRUE(frame->Dispatcher()->Execute(33273));
    EXPECT_EQ(opened, QStringList{program + kHome});
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
}

// A dialog's own topic page first, then the reference entry of the command
// that opened it, then the home page.
TEST_F(HelpTest, DialogHelpOpensTheBestPageThereIs)
{
    const int kDrawGrid = 32983;
    std::unique_ptr<CZoralDialogEx> dlg;
    // The dialog is built while the command runs, which is when it picks up the id. It keeps that
    // id after Execute has returned.
    frame->RegisterCommand(kDrawGrid, [&] { dlg = std::make_unique<CZoralDialogEx>(); });
    ASSERT_TRUE(frame->Dispatcher()->Execute(kDrawGrid));
    ASSERT_TRUE(dlg);
    EXPECT_EQ(dlg->CommandId(), kDrawGrid);
    // The old style path is turned into one below the HTML help: ".chm::" ends the folder name
    // "Zoral Help" and backslashes become slashes. The page made further down is spelled
    // "DataBaseToolsFolder", so the lookup also has to bridge the difference in case.
    dlg->SetHelpPath("help\\Zoral Help.chm::DatabaseToolsFolder\\LineTools\\Split.htm");

    // The pages are added from worst to best, and the same dialog is asked each time, so every
    // call must look at the disk again.
    dlg->ShowHelp();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{kHelpMissing});

    Touch(kHome);
    dlg->ShowHelp();
    EXPECT_EQ(opened, QStringList{program + kHome}) << "the reference is not installed";

    opened.clear();
    Touch(kReference);
    dlg->ShowHelp();
    // The anchor is "cmd-" followed by the id of the command that made the dialog.
    EXPECT_EQ(opened, QStringList{program + kReference + "#cmd-32983"});

    opened.clear();
    Touch("help/Zoral Help/DataBaseToolsFolder/LineTools/Split.htm");
    dlg->ShowHelp();
    EXPECT_EQ(opened, QStringList{program + "help/Zoral Help/DataBaseToolsFolder/LineTools/Split.htm"});

    // A dialog made outside any command, or by an id the table does not know.
    opened.clear();
    // Id 0 and the unknown 999999 have no entry in the reference, so both dialogs open the home
    // page even though the reference is installed by now.
    CZoralDialogEx loose;
    EXPECT_EQ(loose.CommandId(), 0);
    loose.ShowHelp();
    {
        const CZoralDialogEx::CommandScope scope(999999);
        CZoralDialogEx unknown;
        unknown.ShowHelp();
    }
    EXPECT_EQ(opened, (QStringList{program + kHome, program + kHome}));
}

// Commands whose dialogs are still to come: known to the frame (so no window
// answers them instead), never run, and replaced by a real handler later.
TEST_F(HelpTest, PendingCommandsStayDisabledUntilRegistered)
{
    const int kNewMap = 32976;
    frame->RegisterPendingCommand(kNewMap);
    EXPECT_TRUE(frame->HasCommand(kNewMap));
    EXPECT_TRUE(frame->IsPendingCommand(kNewMap));
    // The command is known but disabled, and Execute reports false without running anything.
    EXPECT_FALSE(frame->Dispatcher()->QueryState(kNewMap).enabled);
    EXPECT_FALSE(frame->Dispatcher()->Execute(kNewMap));

    bool ran = false;
    // A real handler ends the pending state without a separate call.
    frame->RegisterCommand(kNewMap, [&] { ran = true; });
    EXPECT_FALSE(frame->IsPendingCommand(kNewMap));
    EXPECT_TRUE(frame->Dispatcher()->Execute(kNewMap));
    EXPECT_TRUE(ran);

    // Marked as pending again after having had a handler, so a single unregister has to remove
    // both.
    frame->RegisterPendingCommand(kNewMap);
    frame->UnregisterCommand(kNewMap);
    EXPECT_FALSE(frame->HasCommand(kNewMap));
    EXPECT_FALSE(frame->IsPendingCommand(kNewMap));
}

TEST_F(HelpTest, CommandScopesNestAndRestore)
{
    {
        const CZoralDialogEx::CommandScope outer(32868);
        {
            const CZoralDialogEx::CommandScope inner(32962);
            // The temporary dialog reads the scope in force when it is constructed.
            EXPECT_EQ(CZoralDialogEx().CommandId(), 32962);
        }
        // Leaving the inner scope brings back 32868, not 0, so each scope must remember the id it
        // replaced.
        EXPECT_EQ(CZoralDialogEx().CommandId(), 32868);
    }
    EXPECT_EQ(CZoralDialogEx().CommandId(), 0);
}

} // namespace frame_help_tests
