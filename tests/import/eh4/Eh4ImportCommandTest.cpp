// The main frame's "EH4@ Import" command on the active database window.
#include <gtest/gtest.h>

#include <QSettings>

#include "TestSupport.h"
#include "app/CMainFrame.h"
#include "database/CDlgGridView.h"
#include "import/eh4/CDlgImportEH4.h"
#include "import/eh4/ZrEh4ImportCommand.h"
#include "import/wizard/ZrImportCommands.h"
#include "platform/ui/ZrChildFrame.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/import/eh4/Eh4TestSupport.h"

namespace eh4commandtest {

// Settings and data folders in a scratch folder for the life of the object.
class Sandbox {
public:
    Sandbox()
    {
        m_config = qgetenv("XDG_CONFIG_HOME");
        m_data = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.File(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.File(QStringLiteral("data"))));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.File(QStringLiteral("settings")));
    }
    ~Sandbox()
    {
        Restore("XDG_CONFIG_HOME", m_config);
        Restore("XDG_DATA_HOME", m_data);
    }

private:
    static void Restore(const char* name, const QByteArray& v)
    {
        if (v.isNull())
            qunsetenv(name);
        else
            qputenv(name, v);
    }
    zrtest::ScratchDir m_dir;
    QByteArray m_config, m_data;
};

// Registered with the other import commands and offered with a database
// window; cancelling the file question or the dialog changes nothing, OK
// imports into the window's database and makes the new line current.
TEST(Eh4ImportCommand, ImportsIntoTheActiveDatabaseWindow)
{
    Sandbox sandbox;
    zr::ZrScriptedUi scripted;
    zrtest::ScratchDir dir;
    eh4test::Survey survey;
    survey.WriteIndex("header\nA RX=1\n");
    survey.WriteStation(QStringLiteral("A"), eh4test::Pair(1));

    auto frame = std::make_unique<CMainFrame>();
    ASSERT_TRUE(frame->OnCreate());
    frame->show();
    zr::InstallImportCommands(*frame);
    ASSERT_TRUE(frame->HasCommand(zr::kCmdEh4Import));
    zr::ZrCommandState state;
    ASSERT_TRUE(frame->OnUpdateCommand(zr::kCmdEh4Import, state));
    EXPECT_FALSE(state.enabled);

    auto* window = new zr::ZrChildFrame(zr::ZrDocKind::Database);
    auto* view = new CDlgGridView;
    view->SetDatabaseFile(dir.File(QStringLiteral("survey.zdb")), QStringLiteral("survey"), true);
    window->SetView(view);
    frame->AddChildFrame(window);
    window->show();
    view->OnInitialUpdate();
    ZrDataBase* db = view->GetDataBase();
    ASSERT_NE(db, nullptr);
    state = {};
    ASSERT_TRUE(frame->OnUpdateCommand(zr::kCmdEh4Import, state));
    EXPECT_TRUE(state.enabled);
    const int lines = db->GetLineCount();

    int runs = 0;
    bool pressOk = false;
    const eh4test::RunnerGuard guard([&](QDialog& d) {
        ++runs;
        auto* eh4 = dynamic_cast<CDlgImportEH4*>(&d);
        EXPECT_NE(eh4, nullptr);
        if (!eh4 || !pressOk) {
            d.reject();
            return d.result();
        }
        eh4->SetProgress({});
        eh4->OnOK();
        return d.result();
    });

    zr::ZrUiScript::PushFileAnswer(QStringList{});
    EXPECT_FALSE(zr::RunEh4ImportCommand(*frame));
    EXPECT_EQ(zr::ZrUiScript::AskedPickers(), QStringList{QStringLiteral("EH4@ Import")});
    EXPECT_EQ(runs, 0);

    zr::ZrUiScript::PushFileAnswer(survey.Index());
    EXPECT_FALSE(zr::RunEh4ImportCommand(*frame));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(db->GetLineCount(), lines);

    pressOk = true;
    zr::ZrUiScript::PushFileAnswer(survey.Index());
    EXPECT_TRUE(zr::RunEh4ImportCommand(*frame));
    EXPECT_EQ(runs, 2);
    ASSERT_GE(db->GetLineCount(), 1);
    EXPECT_EQ(db->GetIndex(), db->GetLineCount() - 1);
    EXPECT_GE(db->GetChannelIndex(QStringLiteral("ZXX Real Part[1]")), 0);
}

} // namespace eh4commandtest
