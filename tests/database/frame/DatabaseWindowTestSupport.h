/*
 * Builds on the project frame fixture to give tests a main frame with database windows, plus
 * helpers that write sample files, open them and find the resulting windows. SetUp must finish
 * first, since the helpers use the frame, the project folder and the `windows` pointer it fills. A
 * typical test calls MakeDatabase for a path, passes that path to Open and works on the returned
 * CChildFrame. Windows are looked up by absolute file path in the frame's current list, so no
 * helper keeps its own record of what is open.
 */
#pragma once
// A headless main frame with a project folder, its panes made and the
// database windows installed; sample databases in the project folder.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QProcessEnvironment>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "database/CDlgGridView.h"
#include "database/frame/CChildFrame.h"
#include "database/frame/ZrDatabaseWindows.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/paths/ZrPath.h"
#include "tests/app/project/ProjectFrameTest.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

namespace dbwindowtest {

class DatabaseWindowTest : public projecttest::ProjectFrameTest {
protected:
    void SetUp() override
    {
        ProjectFrameTest::SetUp();
        ASSERT_TRUE(frame->CreateToolbarsAndPanes());
        windows = zr::InstallDatabaseWindows(*frame);
        ASSERT_NE(windows, nullptr);
        windows->SetOpenLinesListWithFirstWindow(false);
        // Messages recorded during set-up are dropped, so a test can check that the list is empty
        // or read its first entry as its own.
        zr::ZrUiScript::ClearRecords();
    }

    // A saved sample database in the project folder.
    QString MakeDatabase(const QString& name)
    {
        // The path is made absolute here because WindowOf compares absolute paths.
        const QString path = QFileInfo(folder + name).absoluteFilePath();
        zrdbtest::MakeSample(path);
        EXPECT_TRUE(QFileInfo::exists(path));
        return path;
    }

    // What a session killed after an edit leaves: the saved file and a
    // whole journal beside it holding the edit (the projection name).
    QString MakeDatabaseWithLeftover(const QString& name)
    {
        const QString path = MakeDatabase(name);
        const QString journal = zr::BackupPath(path);
        QByteArray bytes;
        {
            // The journal is read while `db` is still alive and written back after this block has
            // destroyed it. Whatever closing the database does to the journal, the file left on
            // disk holds the bytes of the unsaved edit.
            ZrDataBase db;
            EXPECT_TRUE(db.ReadFile(path));
            db.SetProjName(QStringLiteral("unsaved"));
            db.SaveTempIndex();
            QFile f(journal);
            EXPECT_TRUE(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        QFile f(journal);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        EXPECT_EQ(f.write(bytes), bytes.size());
        f.close();
        EXPECT_TRUE(ZrDataBase().IsExistTempIndex(path)) << name.toStdString();
        return path;
    }

    // Returns void because the ASSERT macros can only be used in such functions. `message` stays
    // null when the statement succeeds, and sqlite3_free accepts null.
    static void Sql(const QString& path, const char* sql)
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &raw), SQLITE_OK);
        char* message = nullptr;
        EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
        sqlite3_free(message);
        sqlite3_close(raw);
    }

    // Returns null when no database window holds the file, so callers assert on the result before
    // using it.
    CChildFrame* WindowOf(const QString& path) const
    {
        for (CChildFrame* w : CChildFrame::DatabaseFrames(*frame)) {
            if (w->GetFilePath() == QFileInfo(path).absoluteFilePath())
                return w;
        }
        return nullptr;
    }
    int WindowCount() const { return int(CChildFrame::DatabaseFrames(*frame).size()); }
    // The cast gives null when the active window is of another kind or there is none.
    CChildFrame* Active() const { return qobject_cast<CChildFrame*>(frame->ActiveChildFrame()); }

    CChildFrame* Open(const QString& path)
    {
        // A wrong result is only recorded, so EndBatch still runs to close the batch and the
        // caller gets null if no window appeared.
        EXPECT_EQ(windows->OpenDatabaseFile(path, zr::ZrDatabaseWindows::kRecoveryAsk), 1) << path.toStdString();
        windows->EndBatch();
        return WindowOf(path);
    }

    // Makes `window` the tree's selection, as a click on its item does.
    void Select(CChildFrame* window)
    {
        zr::CZrProTreeCtrl* tree = frame->WorkspaceBar()->Tree();
        QTreeWidgetItem* item = tree->ItemOf(window);
        ASSERT_NE(item, nullptr);
        tree->setCurrentItem(item);
    }

    // Files of that name in the user's trash.
    QString TrashedFile(const QString& name) const
    {
        const QString home = QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_DATA_HOME"));
        // Only files directly in the trash folder are visited, and the name must match exactly. An
        // empty string means that none was found.
        QDirIterator it(home + QStringLiteral("/Trash/files"), QDir::Files);
        while (it.hasNext()) {
            const QString f = it.next();
            if (QFileInfo(f).fileName() == name)
                return f;
        }
        return QString();
    }

    // Counts the strings that contain `part`, not its occurrences: for {"aa", "b"} and "a" the
    // result is 1. Case matters.
    static int Count(const QStringList& list, const QString& part)
    {
        int n = 0;
        for (const QString& s : list)
            n += s.contains(part) ? 1 : 0;
        return n;
    }

    // Set in SetUp once the frame exists; the fixture never deletes it.
    zr::ZrDatabaseWindows* windows = nullptr;
};

} // namespace dbwindowtest
