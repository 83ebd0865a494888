// F1 and the Help commands: which document is opened, the messages when it
// is missing or nothing can open it, and the "Zoral.ini" lookup.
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

const char kUserGuideMissing[] = "Help document not found (Zoral geophysical software tutorials).pdf)!";
const char kTutorialsMissing[] = "Help document not found (Zoral Electromagnetic operation tutorials.pdf)!";
const char kUpgradeMissing[] = "Help document not found (Zoral Version Upgrade Instructions V3.8.0.pdf)!";

class HelpTest : public frametest::FrameTest {
protected:
    void SetUp() override
    {
        frametest::FrameTest::SetUp();
        program = sandbox.File("program") + "/";
        ASSERT_TRUE(QDir().mkpath(program + "help"));
        ProcessTools::m_strExePATH = program;
        CMainFrame::SetUrlOpener([this](const QUrl& url) {
            opened << url.toLocalFile();
            return openerAnswer;
        });
    }
    void TearDown() override
    {
        CMainFrame::SetUrlOpener({});
        ProcessTools::m_strExePATH.clear();
        frametest::FrameTest::TearDown();
    }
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

TEST_F(HelpTest, F1OpensTheManualOfTheLanguageAndIsConsumed)
{
    Touch("help/Zoral Help.pdf");
    // A focused edit inside a document window that would otherwise take the key.
    auto* doc = new frametest::FakeFrame(zr::ZrDocKind::Map, "/p/m.map");
    auto* edit = new QLineEdit(doc->GetActiveView());
    frame->AddChildFrame(doc);
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F1);
    EXPECT_EQ(opened, QStringList{program + "help/Zoral Help.pdf"});
    EXPECT_TRUE(edit->text().isEmpty());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());

    opened.clear();
    zr::SetLanguage(2);
    Touch("help/Zoral 用户手册.pdf");
    frame->OnHelpF1();
    EXPECT_EQ(opened, QStringList{program + "help/Zoral 用户手册.pdf"});
}

TEST_F(HelpTest, F1WithoutTheManualSaysSoOnce)
{
    EXPECT_TRUE(frame->Dispatcher()->Execute(57670));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{kUserGuideMissing});
    EXPECT_EQ(zr::ZrUiScript::ShownCaptions(), QStringList{"Zoral Vuzididurod Software"});
}

struct IniCase {
    const char* name;
    int id;
    const char* key;
    const char* value;     // written to Zoral.ini (null: key absent)
    const char* create;    // file made under the program folder (null: none)
    const char* opens;     // expected path relative to the program folder (null: nothing)
    const char* message;   // expected message (null: none)
};

void PrintTo(const IniCase& c, std::ostream* os)
{
    *os << c.name;
}

class HelpIniTest : public HelpTest, public ::testing::WithParamInterface<IniCase> {};

TEST_P(HelpIniTest, DocumentNamedByTheIniFile)
{
    const IniCase& c = GetParam();
    if (c.value)
        Ini(QString::fromUtf8(c.key), QString::fromUtf8(c.value));
    if (c.create)
        Touch(QString::fromUtf8(c.create));
    EXPECT_TRUE(frame->Dispatcher()->Execute(c.id));
    if (c.opens)
        EXPECT_EQ(opened, QStringList{program + QString::fromUtf8(c.opens)});
    else
        EXPECT_TRUE(opened.isEmpty());
    if (c.message)
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QString::fromUtf8(c.message)});
    else
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HelpIniTest,
    ::testing::Values(
        IniCase{"user_guide", 57667, "UserPath", "help/guide.pdf", "help/guide.pdf", "help/guide.pdf", nullptr},
        IniCase{"subfolder_with_backslashes", 57667, "UserPath", "docs\\en\\guide.pdf", "docs/en/guide.pdf",
                "docs/en/guide.pdf", nullptr},
        IniCase{"user_guide_missing", 57667, "UserPath", "help/none.pdf", nullptr, nullptr, kUserGuideMissing},
        IniCase{"em_tutorials", 33416, "ElectricalPath", "em.pdf", "em.pdf", "em.pdf", nullptr},
        IniCase{"tutorials_wrong_path", 33417, "TutorialsPath", "nowhere.pdf", nullptr, nullptr,
                kTutorialsMissing},
        IniCase{"upgrade_missing", 33418, "VersionUpdate", "v.pdf", nullptr, nullptr, kUpgradeMissing},
        IniCase{"key_absent_opens_folder", 33418, "VersionUpdate", nullptr, nullptr, "", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HelpTest, NoAssociatedProgram)
{
    Ini("UserPath", "guide.pdf");
    Touch("guide.pdf");
    openerAnswer = false;
    EXPECT_TRUE(frame->Dispatcher()->Execute(57667));
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{"There is no associated application!"});
}

TEST_F(HelpTest, UserIniOverridesTheInstalledOne)
{
    Ini("UserPath", "installed.pdf");
    Touch("installed.pdf");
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
    EXPECT_TRUE(frame->Dispatcher()->Execute(33273));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    Touch("help/Zoral Help/HomePage.htm");
    EXPECT_TRUE(frame->Dispatcher()->Execute(33273));
    EXPECT_EQ(opened, QStringList{program + "help/Zoral Help/HomePage.htm"});
}

TEST_F(HelpTest, DialogTopicsOpenInTheHtmlHelpWithTheHomePageAsFallback)
{
    CZoralDialogEx dlg;
    dlg.SetHelpPath("help\\Zoral Help.chm::DatabaseToolsFolder\\LineTools\\Split.htm");
    dlg.ShowHelp();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{"Help document not found (Zoral Help/HomePage.htm)!"});

    Touch("help/Zoral Help/HomePage.htm");
    dlg.ShowHelp();
    EXPECT_EQ(opened, QStringList{program + "help/Zoral Help/HomePage.htm"});

    opened.clear();
    Touch("help/Zoral Help/DataBaseToolsFolder/LineTools/Split.htm");
    dlg.ShowHelp();
    EXPECT_EQ(opened, QStringList{program + "help/Zoral Help/DataBaseToolsFolder/LineTools/Split.htm"});
}

} // namespace frame_help_tests
