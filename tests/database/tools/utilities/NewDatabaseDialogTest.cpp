// The "New Database" dialog, driven without running it.
#include "tests/database/frame/DatabaseWindowTestSupport.h"

#include <QLineEdit>
#include <QTest>

#include "database/tools/utilities/CDlgDataBaseNew.h"
#include "libs/linedb/ProcessTools.h"

namespace dbnewdlg_test {

// Tests the dialog that names a new database, and the record of the last accepted name that it
// keeps in the project file. The file starts with a block padded to 20000 bytes, and records are
// appended after it. ProcessTools' static folder and name tell the dialog which project to use, so
// the fixture sets them before each test and clears them afterwards. An accepted OK appends a
// record, and the next dialog proposes the name from the last one. The final test goes through the
// frame's command and checks that saving the project keeps the record.
class NewDatabaseDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zr::SetLanguage(1);
        // The folder ends in a slash because file names are joined straight onto it.
        ProcessTools::m_strProjectDir = dir.Path() + QStringLiteral("/");
        ProcessTools::m_strProjectName = QStringLiteral("p.zr");
        // A project file: its text, then blanks up to the block's end.
        QByteArray block = "[Database]\r\n[END]\r\n";
        // Pads to exactly 20000 bytes, the offset after which the tests expect records.
        block.append(20000 - block.size(), ' ');
        ASSERT_TRUE(projecttest::WriteAll(ProjectFile(), block));
    }
    QString ProjectFile() const { return dir.Path() + QStringLiteral("/p.zr"); }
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
    // One .zdb is added if missing, and one is dropped if two stand at the end, whatever their
    // case: "x.Zdb.ZDB" loses the last and keeps "x.Zdb". Other dots belong to the name. Blanks at
    // the ends are cut, and a name that is only an extension is refused.
    const struct {
        const char* typed;
        const char* name;  // null: refused, the dialog stays
    } cases[] = {
        {"survey", "survey.zdb"},
        {"  survey  ", "survey.zdb"},
        {"SURVEY.ZDB", "SURVEY.ZDB"},
        {"a.b", "a.b.zdb"},
        // Typed over a proposal that kept its extension: one extension.
        {"x.zdb.zdb", "x.zdb"},
        {"x.Zdb.ZDB", "x.Zdb"},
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
        CDlgDataBaseNew dlg;
        dlg.NameEdit()->setText(QString::fromUtf8(c.typed));
        // Leaves only the messages of this OK, so that a refusal can be checked to show exactly
        // one.
        zr::ZrUiScript::ClearRecords();
        const bool ok = dlg.OnOK();
        EXPECT_EQ(ok, c.name != nullptr);
        if (c.name) {
            EXPECT_EQ(dlg.Name(), QLatin1String(c.name));
            EXPECT_EQ(dlg.Path(), dir.Path() + QStringLiteral("/") + QLatin1String(c.name));
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
        } else {
            // After a refusal the path stays empty, so a caller cannot pick up half a name.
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
        // The answer gives both parts: its folder becomes the dialog's folder and its file name
        // goes into the edit field.
        zr::ZrUiScript::PushFileAnswer(other + QStringLiteral("picked.zdb"));
        dlg.OnBrowse();
        EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("picked.zdb"));
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_EQ(dlg.Path(), other + QStringLiteral("picked.zdb"));
    }
    // The record past the block, as the project file keeps it.
    const QByteArray bytes = projecttest::ReadAll(ProjectFile());
    // Compares everything from byte 20000 on, which also shows that the record starts right after
    // the padding.
    EXPECT_EQ(bytes.mid(20000), QByteArray("[DataBaseCreate]\nDataBaseNew.NewFileName=picked.zdb\n[DataBaseCreateEND]\n"));
    CDlgDataBaseNew again;
    EXPECT_EQ(again.NameEdit()->text(), QStringLiteral("picked.zdb"));
    again.NameEdit()->setText(QStringLiteral("second"));
    ASSERT_TRUE(again.OnOK());
    // Two records now stand in the file, and the later one wins. It holds the completed name,
    // although "second" was typed.
    EXPECT_EQ(CDlgDataBaseNew(nullptr).NameEdit()->text(), QStringLiteral("second.zdb"));
    // Only the name is remembered; the folder browsed to earlier is not, so this dialog is back at
    // the project folder.
    EXPECT_EQ(again.Folder(), dir.Path() + QStringLiteral("/"));
    // Another project proposes nothing.
    ProcessTools::m_strProjectName = QStringLiteral("q.zr");
    CDlgDataBaseNew other;
    EXPECT_TRUE(other.NameEdit()->text().isEmpty());
}

TEST_F(NewDatabaseDialogTest, TheProposalIsSelectedSoWhatIsTypedReplacesIt)
{
    // Typing replaces the selected "MagImport" and leaves ".zdb" standing. "MTSites.zdb" therefore
    // shows as "MTSites.zdb.zdb", which OK cuts to one extension. The first click keeps the
    // selection; the second drops it, so "2" lands after the extension and OK adds another .zdb.
    const struct {
        const char* what;
        int clicks;         // clicks into the name before typing
        const char* typed;
        const char* shown;  // the name field after typing
        const char* name;   // after OK
    } cases[] = {
        {"typed at once", 0, "MTSites", "MTSites.zdb", "MTSites.zdb"},
        {"typed after a click", 1, "MTSites", "MTSites.zdb", "MTSites.zdb"},
        {"the extension typed too", 1, "MTSites.zdb", "MTSites.zdb.zdb", "MTSites.zdb"},
        // The second click places the caret where it lands (the end here).
        {"typed after two clicks", 2, "2", "MagImport.zdb2", "MagImport.zdb2.zdb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The name last accepted is the proposal.
        ASSERT_TRUE(CDlgDataBaseNew::AppendCreateRecord(ProjectFile(), QStringLiteral("MagImport.zdb")));
        CDlgDataBaseNew dlg;
        // The clicks and the edit's width below need a dialog that is laid out and visible.
        dlg.show();
        QLineEdit* edit = dlg.NameEdit();
        EXPECT_EQ(edit->text(), QStringLiteral("MagImport.zdb"));
        EXPECT_EQ(edit->selectedText(), QStringLiteral("MagImport"));
        EXPECT_TRUE(dlg.IsProposalUntouched());
        // Three pixels inside the right edge and halfway down, so the click lands in the field
        // beyond the end of the text.
        const QPoint end(edit->width() - 3, edit->height() / 2);
        for (int i = 0; i < c.clicks; ++i)
            QTest::mouseClick(edit, Qt::LeftButton, {}, end);
        QTest::keyClicks(edit, QString::fromLatin1(c.typed));
        EXPECT_FALSE(dlg.IsProposalUntouched());
        EXPECT_EQ(edit->text(), QLatin1String(c.shown));
        ASSERT_TRUE(dlg.OnOK());
        EXPECT_EQ(dlg.Name(), QLatin1String(c.name));
    }
}

TEST_F(NewDatabaseDialogTest, OnlyRecordsPastTheBlockAreRead)
{
    // The last record counts, blanks around a line and CRLF endings are accepted, and the value
    // starts after the first equals sign, so "c=d.zdb" stays whole.
    const struct {
        const char* tail;
        const char* name;
    } cases[] = {
        {"", ""},
        {"[DataBaseCreate]\nDataBaseNew.NewFileName=a.zdb\n[DataBaseCreateEND]\n", "a.zdb"},
        {"[DataBaseCreate]\r\n  DataBaseNew.NewFileName=b.zdb  \r\n[DataBaseCreateEND]\r\n", "b.zdb"},
        {"[DataBaseCreate]\nDataBaseNew.NewFileName=a.zdb\n[DataBaseCreateEND]\n"
         "[DataBaseCreate]\nDataBaseNew.NewFileName=c=d.zdb\n[DataBaseCreateEND]\n", "c=d.zdb"},
        // "NewFileName" must follow the line's first character.
        {"[DataBaseCreate]\nNewFileName=x.zdb\n[DataBaseCreateEND]\n", ""},
        {"[Other]\nDataBaseNew.NewFileName=y.zdb\n", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        // Cuts off the record of the case before, so each tail is read alone.
        QByteArray bytes = projecttest::ReadAll(ProjectFile()).left(20000);
        ASSERT_TRUE(projecttest::WriteAll(ProjectFile(), bytes + c.tail));
        EXPECT_EQ(CDlgDataBaseNew::ReadCreateRecord(ProjectFile()), QString::fromUtf8(c.name));
    }
    // A record inside the block is the project's own text, not a record.
    QByteArray inside = "[DataBaseCreate]\nDataBaseNew.NewFileName=in.zdb\n[DataBaseCreateEND]\n[END]\r\n";
    // The whole record ends up within the first 20000 bytes, with nothing after them.
    inside.append(20000 - inside.size(), ' ');
    ASSERT_TRUE(projecttest::WriteAll(ProjectFile(), inside));
    EXPECT_TRUE(CDlgDataBaseNew::ReadCreateRecord(ProjectFile()).isEmpty());
    // No project: nothing read or written.
    EXPECT_TRUE(CDlgDataBaseNew::ReadCreateRecord(QString()).isEmpty());
    EXPECT_FALSE(CDlgDataBaseNew::AppendCreateRecord(QString(), QStringLiteral("a.zdb")));
}

// Uses the window fixture as it is. The project setup of the dialog tests does not apply, so the
// test sets its own project location.
class NewDatabaseCommandTest : public dbwindowtest::DatabaseWindowTest {};

TEST_F(NewDatabaseCommandTest, CreatesAndOpensAnEmptyDatabaseAndTheProjectKeepsTheName)
{
    frame->SetProjectLocation(folder, QStringLiteral("p.zr"));
    // The project file has to exist before the command runs, as the dialog appends its record to
    // it.
    ASSERT_TRUE(frame->WriteProjectFile(projectPath));
    QString typed = QStringLiteral("fresh");
    // The name is captured by reference, so it must live as long as this runner is set. A dialog
    // of another type is rejected, which keeps an unexpected one from being accepted.
    zr::ZrModalDialog::SetRunner([&typed](QDialog& dialog) {
        auto* dlg = qobject_cast<CDlgDataBaseNew*>(&dialog);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->NameEdit()->setText(typed);
        return dlg->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    ASSERT_TRUE(frame->OnCommand(32868));
    CChildFrame* w = WindowOf(folder + QStringLiteral("fresh.zdb"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->GetDataBase()->IsEmptyDb());
    EXPECT_EQ(w->GetDataBase()->GetChannelCount(), 0);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("fresh.zdb")).isFile());

    // Saving the project keeps the record; the next run proposes the name.
    ASSERT_TRUE(frame->WriteProjectFile(projectPath));
    // Writing the project anew must carry over what stands after the block, not just the block.
    EXPECT_EQ(CDlgDataBaseNew::ReadCreateRecord(projectPath), QStringLiteral("fresh.zdb"));
    std::vector<ZrFileParam> list;
    QString selected;
    EXPECT_EQ(frame->ReadProjectFile(projectPath, list, selected), 1);
    ASSERT_TRUE(frame->WriteProjectFile(projectPath));
    // Reading and then writing again must not double the record.
    EXPECT_EQ(projecttest::ReadAll(projectPath).count("[DataBaseCreate]"), 1);

    // The same file under another spelling is the open window's file: the
    // question comes, and No leaves the window.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("sub")));
    zr::ZrModalDialog::SetRunner([](QDialog& dialog) {
        auto* dlg = qobject_cast<CDlgDataBaseNew*>(&dialog);
        if (!dlg)
            return int(QDialog::Rejected);
        // Gives the same folder by way of "sub/..", which is why that subfolder was created first.
        // The path differs as text but leads to the same file.
        dlg->SetFolder(dlg->Folder() + QStringLiteral("sub/.."));
        dlg->NameEdit()->setText(QStringLiteral("fresh"));
        return dlg->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    zr::ZrUiScript::SetScripted(true);
    zr::ZrUiScript::ClearRecords();
    // The answer must be queued before the command runs, since the question comes while it is
    // running.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    frame->OnCommand(32868);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    // The same pointer as before: the window was neither closed nor replaced by a new one.
    EXPECT_EQ(WindowOf(folder + QStringLiteral("fresh.zdb")), w);
    zr::ZrUiScript::SetScripted(false);
    // The scripted mode and the runner are both static, so they are reset for the tests that
    // follow.
    zr::ZrModalDialog::SetRunner(nullptr);
}

} // namespace dbnewdlg_test
