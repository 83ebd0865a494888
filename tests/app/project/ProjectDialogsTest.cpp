// The new-project, project-information and open-file-management dialogs,
// driven without showing them, and the frame's use of the last one.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "ProjectFrameTest.h"
#include "app/CMainFrame.h"
#include "app/commands/ZrCommandTable.h"
#include "app/project/ZrProjectDialogs.h"
#include "libs/dialogex/CZrListCtrl.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"

using projecttest::ReadAll;
using projecttest::WriteAll;
using zr::ZrUiScript;

namespace {

// Makes a project look open for the length of a scope by setting the process-wide folder and name.
// The destructor clears them and does not restore earlier values, so two of these must not be
// nested; without it the next test would still see an open project.
struct ProjectLocation {
    ProjectLocation(const QString& dir, const QString& name)
    {
        ProcessTools::m_strProjectDir = dir;
        ProcessTools::m_strProjectName = name;
    }
    ~ProjectLocation()
    {
        ProcessTools::m_strProjectDir.clear();
        ProcessTools::m_strProjectName.clear();
    }
};

// Answers message boxes and file pickers from a script, so that no test waits for a user. The
// script is process-wide: it is cleared before each test and switched off after it.
class ProjectDialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZrUiScript::SetScripted(true);
        ZrUiScript::ClearRecords();
    }
    void TearDown() override { ZrUiScript::SetScripted(false); }
    zrtest::ScratchDir scratch;
};

} // namespace

// Each row is typed into the name field and confirmed with OnOK. "survey" gains the extension,
// "survey.ZR" keeps its own because case does not matter, and "survey.txt" has ".zr" added behind
// it, not put in place of ".txt".
TEST_F(ProjectDialogsTest, NewProjectNameRules)
{
    const struct {
        const char* typed;
        const char* path;       // empty: refused
        const char* message;    // the refusal's message
    } cases[] = {
        {"survey", "survey.zr", ""},
        {"survey.ZR", "survey.ZR", ""},
        {"survey.txt", "survey.txt.zr", ""},
        {"", "", "empty"},
        {".zr", "", "Please enter  file name!"},
        {"a:b", "", "File name cannot contains any of the following characters:\\ / : * ? < > |"},
        {"sub/x", "", "File name cannot contains any of the following characters:\\ / : * ? < > |"},
        {"x|y.zr", "", "File name cannot contains any of the following characters:\\ / : * ? < > |"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ZrUiScript::ClearRecords();
        // A fresh dialog for each row: the refusal checks need a result and a project path that no
        // earlier row has set.
        CDlgProjectNew dialog;
        dialog.SetFolder(scratch.Path());
        dialog.NameEdit()->setText(QString::fromUtf8(c.typed));
        dialog.GroupEdit()->setText(QStringLiteral("Survey Co"));
        const bool accepted = dialog.OnOK();
        if (*c.path) {
            ASSERT_TRUE(accepted);
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.ProjectPath(), scratch.Path() + QLatin1Char('/') + QString::fromUtf8(c.path));
            EXPECT_EQ(dialog.Params().company, QStringLiteral("Survey Co"));
            // Only the form is checked, such as "2026/12/14 10:00:00", since the value depends on
            // when the test runs.
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                            .match(dialog.Params().createDate)
                            .hasMatch())
                << dialog.Params().createDate.toStdString();
            EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
        } else {
            EXPECT_FALSE(accepted);
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            ASSERT_EQ(ZrUiScript::ShownMessages().size(), 1);
            // "empty" in the table is a marker, not a text to expect; for that row only the number
            // of messages is checked.
            if (QString::fromUtf8(c.message) != QLatin1String("empty"))
                EXPECT_EQ(ZrUiScript::ShownMessages()[0], QString::fromUtf8(c.message));
            EXPECT_TRUE(dialog.ProjectPath().isEmpty());
        }
    }
}

// Covers the three ways a name can meet an existing file: it is the open project, it was typed, or
// it was picked.
TEST_F(ProjectDialogsTest, NewProjectRefusesTheOpenProjectAndAsksBeforeReplacingAFile)
{
    const QString folder = scratch.Path() + QLatin1Char('/');
    // Has to exist before the dialog is made, which takes its starting folder from it.
    ProjectLocation open(folder, QStringLiteral("open.zr"));
    CDlgProjectNew dialog;
    EXPECT_EQ(dialog.Folder(), folder);
    // Completed to "open.zr", the name of the open project, and so refused.
    dialog.NameEdit()->setText(QStringLiteral("open"));
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_EQ(ZrUiScript::ShownMessages(), QStringList{QStringLiteral("The project has been opened!")});

    // A typed name of a file that exists would empty it: asked first.
    ASSERT_TRUE(WriteAll(folder + QStringLiteral("old.zr"), "keep"));
    ZrUiScript::ClearRecords();
    dialog.NameEdit()->setText(QStringLiteral("old.zr"));
    ZrUiScript::PushMessageAnswer(QMessageBox::No);
    // A refusal leaves the dialog usable: the same object is confirmed again below and accepts
    // once the answer is Yes.
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_EQ(ZrUiScript::ShownMessages().size(), 1);
    ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(dialog.OnOK());
    EXPECT_EQ(dialog.ProjectPath(), folder + QStringLiteral("old.zr"));

    // Chosen through the picker (which asked already): not asked again.
    CDlgProjectNew browsed;
    ZrUiScript::ClearRecords();
    // Queues the path that the file picker in OnBrowse will return. The name field then shows the
    // file name alone, and OnOK has to tell this picked name from a typed one to leave out the
    // question.
    ZrUiScript::PushFileAnswer(folder + QStringLiteral("old.zr"));
    browsed.OnBrowse();
    EXPECT_EQ(browsed.NameEdit()->text(), QStringLiteral("old.zr"));
    EXPECT_TRUE(browsed.OnOK());
    EXPECT_TRUE(ZrUiScript::ShownMessages().isEmpty());
}

// The path is only text here, so no such file is needed. The texts come as file name, full path,
// date, company, handler and notes, which is not the order of the fields in the parameters.
TEST_F(ProjectDialogsTest, ProjectInformationShowsTheProject)
{
    zr::ZrProjectParams params{QStringLiteral("Survey Co"), QStringLiteral("2026/12/14 10:00:00"),
                               QStringLiteral("Lee"), QStringLiteral("north block")};
    CDlgProjectParam dialog(QStringLiteral("/data/jobs/north.zr"), params);
    EXPECT_EQ(dialog.ShownTexts(), (QStringList{QStringLiteral("north.zr"), QStringLiteral("/data/jobs/north.zr"),
                                                params.createDate, params.company, params.handler, params.notes}));
}

// The hidden curve group makes row and list index differ: rows 0, 1, 2 and 3 stand for entries 0,
// 2, 3 and 4. The dialog has to map a marked row back to its entry before it changes a status.
TEST_F(ProjectDialogsTest, OpenFileManageChoices)
{
    const std::vector<ZrFileParam> list = {
        {zr::kProjectDatabase, QStringLiteral("/p/a.zdb|10|0|0|0|0|0"), zr::kProjectOpenCopy},
        {zr::kProjectChartParam, QStringLiteral("0|1|Mag"), 0},
        {zr::kProjectMap, QStringLiteral("/p/m.map"), zr::kProjectOpenSaved},
        {zr::kProjectGrid, QStringLiteral("/p/gone.grd"), zr::kProjectMissing},
        {zr::kProjectGeoModel, QStringLiteral("/p/g.zgm"), zr::kProjectOpenCopy},
    };
    CDlgOpenFileManage dialog(list);
    CZrListCtrl* ctrl = dialog.ListCtrl();
    // The curve group is not shown; the database shows its path only.
    ASSERT_EQ(ctrl->GetItemCount(), 4);
    const auto row = [&](int r) {
        return QStringList{ctrl->GetItemText(r, 0), ctrl->GetItemText(r, 1), ctrl->GetItemText(r, 2)};
    };
    EXPECT_EQ(row(0), (QStringList{"Read unsaved file", "Database", "/p/a.zdb"}));
    EXPECT_EQ(row(1), (QStringList{"Read raw file", "Map", "/p/m.map"}));
    EXPECT_EQ(row(2), (QStringList{"*File not exists*", "Grid", "/p/gone.grd"}));
    EXPECT_EQ(row(3), (QStringList{"Read unsaved file", "Geological Model", "/p/g.zgm"}));

    // No row at the mark: nothing happens.
    dialog.OnReadRawFile();
    dialog.OnToggle();
    // The whole list is compared, so a change to any entry would show, the hidden one included.
    EXPECT_EQ(dialog.List(), list);

    // The copy switched to raw is marked as having a copy.
    ctrl->SetSelectionMark(0);
    dialog.OnReadRawFile();
    // The status alone no longer says that a copy exists, so the dialog has to remember it from
    // the start. The row text shows it with asterisks, and the toggle below can go back to the
    // copy.
    EXPECT_EQ(dialog.List()[0].status, zr::kProjectOpenSaved);
    EXPECT_EQ(ctrl->GetItemText(0, 0), QStringLiteral("*read raw file*"));
    dialog.OnToggle();
    EXPECT_EQ(dialog.List()[0].status, zr::kProjectOpenCopy);

    // Without a copy it cannot read one; a missing file stays missing.
    ctrl->SetSelectionMark(1);
    // Row 1 is the map, entry 2, which came without a copy; neither call may switch it to one.
    dialog.OnReadUnsavedFile();
    dialog.OnToggle();
    EXPECT_EQ(dialog.List()[2].status, zr::kProjectOpenSaved);
    ctrl->SetSelectionMark(2);
    dialog.OnReadRawFile();
    dialog.OnReadUnsavedFile();
    EXPECT_EQ(dialog.List()[3].status, zr::kProjectMissing);

    // Changes the two entries that have a copy and leaves the missing grid missing. The reverse
    // call below brings back entries 0 and 4 only, because the map never had a copy to read.
    dialog.OnAllReadRaw();
    EXPECT_EQ(dialog.List()[0].status, zr::kProjectOpenSaved);
    EXPECT_EQ(dialog.List()[4].status, zr::kProjectOpenSaved);
    EXPECT_EQ(dialog.List()[3].status, zr::kProjectMissing);
    dialog.OnAllReadUnsaved();
    EXPECT_EQ(dialog.List()[0].status, zr::kProjectOpenCopy);
    EXPECT_EQ(dialog.List()[2].status, zr::kProjectOpenSaved);
    EXPECT_EQ(dialog.List()[4].status, zr::kProjectOpenCopy);
    // The curve group goes back with the list.
    EXPECT_EQ(dialog.List()[1], list[1]);
}

namespace {

// Adds to the project fixture a database with a leftover journal, and a project file that lists it
// beside a map.
class ProjectRecoveryChoiceTest : public projecttest::ProjectFrameTest {
protected:
    // A database in the project folder with an unsaved change left in its
    // journal, as a crash leaves it.
    QString DatabaseWithLeftover()
    {
        const QString path = folder + QStringLiteral("d.zdb");
        {
            // Saves a plain database file first; the scope ends this object before the next one
            // reads the file.
            ZrDataBase db;
            db.SetDbPath(path);
            EXPECT_TRUE(db.SaveFile());
        }
        QByteArray journal;
        {
            ZrDataBase db;
            EXPECT_TRUE(db.ReadFile(path));
            db.SetProjName(QStringLiteral("unsaved"));
            db.SaveTempIndex();
            // Taken while the database object still exists, since its end may change or remove the
            // journal.
            journal = ReadAll(zr::BackupPath(path));
            EXPECT_FALSE(journal.isEmpty());
        }
        // Written again once the object is gone, so the journal is on disk whatever the destructor
        // did with it.
        EXPECT_TRUE(WriteAll(zr::BackupPath(path), journal));
        return path;
    }
    // Composes the bytes with the program's own writer, so these tests do not depend on the
    // details of the format. EXPECT_TRUE is used because ASSERT_TRUE cannot stand in a function
    // that returns a value.
    QByteArray ProjectBytes(const QString& database, const QString& map)
    {
        zr::ZrProjectContent c;
        zr::ZrProjectDatabase db;
        db.path = database;
        c.databases.push_back(db);
        c.maps << map;
        c.params.company = QStringLiteral("Survey Co");
        QByteArray bytes;
        QString error;
        EXPECT_TRUE(zr::ZrProjectFile::Compose(c, folder, bytes, error)) << error.toStdString();
        return bytes;
    }
};

} // namespace

// Opening passes the entries to the choice dialog and then calls the openers with the status each
// entry has afterwards.
TEST_F(ProjectRecoveryChoiceTest, DocumentsWithCopiesAreOfferedOnceAndTheChoiceIsUsed)
{
    const QString db = DatabaseWithLeftover();
    const QString map = Doc(QStringLiteral("m.map"));
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes(db, map)));

    std::vector<std::pair<QString, int>> opened;
    // The openers only record path and mode and make no window, so the database and its journal
    // stay untouched for the second opening.
    frame->SetDocumentOpener(zr::kProjectDatabase, [&](const QString& p, int mode) {
        opened.emplace_back(p, mode);
        return true;
    });
    frame->SetDocumentOpener(zr::kProjectMap, [&](const QString& p, int mode) {
        opened.emplace_back(p, mode);
        return true;
    });
    int asked = 0;
    frame->SetOpenFileManageDialog([&](std::vector<ZrFileParam>& list) {
        ++asked;
        // The database and the map; this database has no curve groups, so no third entry appears.
        EXPECT_EQ(list.size(), 2u);
        for (ZrFileParam& e : list) {
            if (e.type == zr::kProjectDatabase) {
                EXPECT_EQ(e.status, zr::kProjectOpenCopy);
                e.status = zr::kProjectOpenSaved;  // the user reads the saved file
            }
        }
        return true;
    });
    ASSERT_TRUE(frame->OpenProject(projectPath));
    // One dialog serves the whole project, not one for each document.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(opened, (std::vector<std::pair<QString, int>>{{db, zr::kProjectOpenSaved}, {map, zr::kProjectOpenSaved}}));

    // Cancel keeps the list as read: the copy is restored.
    ASSERT_EQ(frame->CloseProject(), 1);
    opened.clear();
    frame->SetOpenFileManageDialog([](std::vector<ZrFileParam>& list) {
        // Emptied and then cancelled: the frame must ignore what a cancelled dialog did to the
        // list and open both documents with the modes it had found itself.
        list.clear();
        return false;
    });
    ASSERT_TRUE(frame->OpenProject(projectPath));
    EXPECT_EQ(opened, (std::vector<std::pair<QString, int>>{{db, zr::kProjectOpenCopy}, {map, zr::kProjectOpenSaved}}));
}

// The command state is asked anew at each call, so it must follow the opening at once.
TEST_F(ProjectRecoveryChoiceTest, ProjectInformationIsEnabledWithAProject)
{
    EXPECT_FALSE(Enabled(zr::ZrCmd::kProjectInformation));
    ASSERT_TRUE(WriteAll(projectPath, ProjectBytes(Doc(QStringLiteral("a.zdb")), Doc(QStringLiteral("m.map")))));
    ASSERT_TRUE(frame->OpenProject(projectPath));
    EXPECT_TRUE(Enabled(zr::ZrCmd::kProjectInformation));
}
