// The "New Database" dialog, driven without running it.
#include "DatabaseWindowTestSupport.h"

#include <QLineEdit>

#include "database/frame/CDlgDataBaseNew.h"
#include "libs/linedb/ProcessTools.h"

namespace dbnewdlg_test {

// The project folder and name are static members of ProcessTools, shared by the whole process.
// SetUp points them at a scratch project and TearDown clears them, so that no later test inherits
// this one's project.
class NewDatabaseDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        // The trailing slash belongs to the value: the expected paths below are this string
        // followed directly by the file name.
        ProcessTools::m_strProjectDir = dir.Path() + QStringLiteral("/");
        ProcessTools::m_strProjectName = QStringLiteral("p.zr");
    }
    void TearDown() override
    {
        ProcessTools::m_strProjectDir.clear();
        ProcessTools::m_strProjectName.clear();
    }
    frametest::SettingsSandbox sandbox;
    zr::ZrScriptedUi scripted;
    zrtest::ScratchDir dir;
};

TEST_F(NewDatabaseDialogTest, OkCompletesTheNameOrRefusesIt)
{
    // An accepted name is trimmed and given the extension unless it already ends in it, in either
    // case: "a.b" becomes "a.b.zdb" while "SURVEY.ZDB" stays as typed. A bare ".zdb" is refused
    // like an empty name.
    const struct {
        const char* typed;
        const char* name;  // null: refused, the dialog stays
    } cases[] = {
        {"survey", "survey.zdb"},
        {"  survey  ", "survey.zdb"},
        {"SURVEY.ZDB", "SURVEY.ZDB"},
        {"a.b", "a.b.zdb"},
        {"", nullptr},
        {"   ", nullptr},
        {"say\"hi\"", nullptr},
        {"a/b", nullptr},
        {"a:b", nullptr},
        {"a|b", nullptr},
        {".zdb", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case gets a new dialog, whose result starts as Rejected, so an Accepted result can
        // only come from this case's OnOK.
        CDlgDataBaseNew dlg;
        dlg.NameEdit()->setText(QString::fromUtf8(c.typed));
        // Cleared for each case so that the count of one message below covers this refusal alone.
        zr::ZrUiScript::ClearRecords();
        const bool ok = dlg.OnOK();
        EXPECT_EQ(ok, c.name != nullptr);
        if (c.name) {
            EXPECT_EQ(dlg.Name(), QLatin1String(c.name));
            EXPECT_EQ(dlg.Path(), dir.Path() + QStringLiteral("/") + QLatin1String(c.name));
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
        } else {
            EXPECT_TRUE(dlg.Path().isEmpty());
            EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
            EXPECT_NE(dlg.result(), QDialog::Accepted);
        }
    }
}

TEST_F(NewDatabaseDialogTest, BrowseChoosesTheFolderAndTheNextRunProposesTheLastName)
{
    {
        CDlgDataBaseNew dlg;
        EXPECT_TRUE(dlg.NameEdit()->text().isEmpty());
        const QString other = dir.Path() + QStringLiteral("/elsewhere/");
        QDir().mkpath(other);
        // The answer is queued before OnBrowse, which takes it in place of a user's choice in the
        // file dialog.
        zr::ZrUiScript::PushFileAnswer(other + QStringLiteral("picked.zdb"));
        dlg.OnBrowse();
        EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("picked.zdb"));
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_EQ(dlg.Path(), other + QStringLiteral("picked.zdb"));
    }
    CDlgDataBaseNew again;
    EXPECT_EQ(again.NameEdit()->text(), QStringLiteral("picked.zdb"));
    // Only the name carries over to the next dialog. The folder is the project's again, not the
    // one browsed to.
    EXPECT_EQ(again.Folder(), dir.Path() + QStringLiteral("/"));
    // Another project proposes nothing.
    ProcessTools::m_strProjectName = QStringLiteral("q.zr");
    // The folder is unchanged and only the project name differs, which shows that the remembered
    // name depends on the project name too.
    CDlgDataBaseNew other;
    EXPECT_TRUE(other.NameEdit()->text().isEmpty());
}

} // namespace dbnewdlg_test
