// "Merge Databases" over open windows and files: a cancelled merge into a
// database open in another window keeps that window's unsaved edit, a raw
// file that cannot be saved back is a failure told to the user, the raw
// database is refused under any spelling, and the dialog's list and OK.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "database/tools/utilities/merge/CDlgMergeDatabase.h"
#include "database/tools/utilities/merge/CDlgMergeDatabase_List.h"
#include "database/tools/utilities/merge/ZrMergeDatabaseRun.h"
#include "database/tools/utilities/merge/ZrMergeDatabaseTool.h"
#include "database/commands/ZrDatabaseCommands.h"
#include "tests/database/frame/DatabaseWindowTestSupport.h"

namespace mergedlg_test {

// Merges sample databases through RunDatabaseMerge and through the dialog, then checks both the
// databases in memory and the files on disk. Each test makes a raw database and sources in the
// inherited folder where it needs them, opens a window to launch from, and compares dumps, file
// hashes or point counts before and after. Message boxes are scripted: their texts are recorded,
// so a test clears the records before counting and reads the last one after a refusal. Language
// and scripting outlive a test, hence the set-up and tear-down around it.
class MergeDatabaseDialogTest : public dbwindowtest::DatabaseWindowTest {
protected:
    void SetUp() override
    {
        DatabaseWindowTest::SetUp();
        // The tests compare message texts literally, in English.
        zr::SetLanguage(1);
        zr::ZrUiScript::SetScripted(true);
    }
    void TearDown() override
    {
        // Recorded messages and the scripted state are shared between tests, so both are reset
        // before the base fixture closes down.
        zr::ZrUiScript::ClearRecords();
        zr::ZrUiScript::SetScripted(false);
        DatabaseWindowTest::TearDown();
    }
    // A source of 3 lines of 30 rows: the same names as MakeDatabase's.
    QString MakeSource(const QString& name)
    {
        const QString path = QFileInfo(folder + name).absoluteFilePath();
        zrdbtest::MakeSample(path, {3, 30});
        return path;
    }
    // A progress whose `cancelAt`-th step is the user's cancel.
    static zr::ZrToolProgress CancellingProgress(int cancelAt, int* steps)
    {
        zr::ZrToolProgress p;
        p.begin = [](const QString&, int) {};
        p.end = [] {};
        p.step = [cancelAt, steps](long long, long long) { return ++*steps < cancelAt; };
        return p;
    }
};

TEST_F(MergeDatabaseDialogTest, CancelledMergeIntoAnotherWindowKeepsItsUnsavedEdit)
{
    const QString rawPath = MakeDatabase(QStringLiteral("raw.zdb"));
    const QString srcPath = MakeSource(QStringLiteral("src.zdb"));
    CChildFrame* rawWindow = Open(rawPath);
    ASSERT_NE(rawWindow, nullptr);
    ZrDataBase* raw = rawWindow->GetDataBase();
    // Two kinds of unsaved edit, a cell value and the project name; neither is in the raw file, so
    // reloading that file could not bring them back.
    raw->GetLine(1)->GetChannel(2)->SetValue(5, -77.0);
    raw->SetProjName(QStringLiteral("edited"));
    // A full dump taken after the edits is the state a cancelled merge must return to.
    const QString before = zrdbtest::Dump(*raw);
    // The launching window shows the source, so the merge target is a database open in a different
    // window from the one that starts the run.
    CChildFrame* launching = Open(srcPath);
    ASSERT_NE(launching, nullptr);
    ASSERT_NE(launching->GetDataBase(), raw);

    for (int mode : {0, 2, 3}) {
        zrmergedb::MergeRequest request;
        request.rawPath = rawPath;
        request.mergePaths = {srcPath};
        request.lineChoice = 1;
        request.columnChoice = 1;
        request.mode = mode;
        // Counted from zero for each mode, so that the cancel comes at the same step every time.
        int steps = 0;
        // Cancelled after the first line was merged.
        EXPECT_EQ(zrmergedb::RunDatabaseMerge(frame.get(), *launching->GetDataBase(), nullptr, request,
                                              CancellingProgress(3, &steps), nullptr),
                  zrmergedb::MergeEnd::Cancelled)
            << mode;
        EXPECT_EQ(zrdbtest::Dump(*raw), before) << mode;
        EXPECT_TRUE(raw->IsModified());
        EXPECT_EQ(raw->GetLine(1)->GetChannel(2)->GetValue(5), -77.0);
        // A checkpoint left behind would be stale for the next run, so a cancelled merge must not
        // keep one.
        EXPECT_FALSE(raw->HasCheckpoint());
    }
    // A completed run keeps the edit and adds the rows.
    zrmergedb::MergeRequest request{rawPath, {srcPath}, 1, 1, 3};
    EXPECT_EQ(zrmergedb::RunDatabaseMerge(frame.get(), *launching->GetDataBase(), nullptr, request, {}, nullptr),
              zrmergedb::MergeEnd::Merged);
    // The source adds 30 rows to the 20 already on the line. Row 5 still reads -77 below, so the
    // added rows come after the existing ones.
    EXPECT_EQ(raw->GetLine(1)->GetPointCount(), 50);
    EXPECT_EQ(raw->GetLine(1)->GetChannel(2)->GetValue(5), -77.0);
}

TEST_F(MergeDatabaseDialogTest, RawFileThatCannotBeSavedIsAFailure)
{
    const QString rawPath = MakeDatabase(QStringLiteral("locked.zdb"));
    const QString srcPath = MakeSource(QStringLiteral("src.zdb"));
    CChildFrame* launching = Open(srcPath);
    ASSERT_NE(launching, nullptr);
    const QByteArray before = zrdbtest::FileHash(rawPath);
    // Takes away write permission while leaving the file readable, so the merge can load the raw
    // database but fails when saving. The raw database is in no window here, so the file is the
    // sole place for the result.
    QFile::setPermissions(rawPath, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    zrmergedb::MergeRequest request{rawPath, {srcPath}, 1, 1, 3};
    EXPECT_EQ(zrmergedb::RunDatabaseMerge(frame.get(), *launching->GetDataBase(), nullptr, request, {}, nullptr),
              zrmergedb::MergeEnd::Failed);
    // One message, naming the save as the cause; the file keeps its bytes and the launching
    // database is not marked as changed.
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(QStringLiteral("could not be saved")));
    EXPECT_EQ(zrdbtest::FileHash(rawPath), before);
    EXPECT_FALSE(launching->GetDataBase()->IsModified());

    // Writable again: merged and saved back.
    QFile::setPermissions(rawPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    zr::ZrUiScript::ClearRecords();
    EXPECT_EQ(zrmergedb::RunDatabaseMerge(frame.get(), *launching->GetDataBase(), nullptr, request, {}, nullptr),
              zrmergedb::MergeEnd::Merged);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
    ZrDataBase saved;
    ASSERT_TRUE(saved.ReadFile(rawPath));
    EXPECT_EQ(saved.GetLine(0)->GetPointCount(), 50);
}

TEST_F(MergeDatabaseDialogTest, DialogRefusesTheRawDatabaseUnderAnySpellingAndMergesOnOk)
{
    const QString rawPath = MakeDatabase(QStringLiteral("raw.zdb"));
    const QString srcPath = MakeSource(QStringLiteral("src.zdb"));
    // Gives the raw database a second name in the same folder, so that comparing path texts alone
    // would not recognise it.
    ASSERT_TRUE(QFile::link(rawPath, folder + QStringLiteral("alias.zdb")));
    CChildFrame* launching = Open(srcPath);
    ASSERT_NE(launching, nullptr);

    CDlgMergeDatabase dlg(launching->GridView(), launching->GetDataBase(), frame.get());
    dlg.SetProgress({});
    // The open source is listed, while the raw database exists only as a file.
    ASSERT_EQ(dlg.OpenPaths().size(), 1);
    EXPECT_EQ(dlg.MergeCombo()->itemText(0), QStringLiteral("List Selection"));
    EXPECT_EQ(dlg.ModeCombo()->currentText(), QStringLiteral("Append Merge"));

    // Nothing chosen yet: the required check.
    EXPECT_FALSE(dlg.OnOK());
    zr::ZrUiScript::ClearRecords();

    // Bare names typed into the raw box are looked up in this folder. "raw" gets the extension
    // added, while a typed "raw.ZDB" keeps its own spelling.
    dlg.SetRawFolder(folder);
    dlg.RawCombo()->setEditText(QStringLiteral("raw"));
    EXPECT_EQ(dlg.RawPath(), rawPath);
    dlg.RawCombo()->setEditText(QStringLiteral("raw.ZDB"));
    EXPECT_TRUE(dlg.RawPath().endsWith(QStringLiteral("raw.ZDB")));
    dlg.RawCombo()->setEditText(QStringLiteral("raw"));
    // Entry 0 takes the sources from the list set with SetMergeList.
    dlg.MergeCombo()->setCurrentIndex(0);

    // Three disguises for one file: another letter case, a link, and a path with a redundant "./"
    // in it.
    for (const QString& spelling : {rawPath.toUpper(), folder + QStringLiteral("alias.zdb"),
                                    folder + QStringLiteral("./raw.zdb")}) {
        // The upper-case path is tried just where no file answers to it; there the refusal has to
        // come from comparing names without regard to case.
        if (spelling == rawPath.toUpper() && QFileInfo::exists(spelling))
            continue;
        dlg.SetMergeList({spelling});
        EXPECT_FALSE(dlg.OnOK()) << spelling.toStdString();
        ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().back(), QStringLiteral("The specified databases cannot be merged!"));
    }
    // An empty list gets a message of its own, different from the refusal of the raw database.
    dlg.SetMergeList({});
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().back(),
              QStringLiteral("Please specify at least one database to be merged!"));

    // The list: the open database and a chosen file not among them.
    CDlgMergeDatabase_List list(dlg.OpenPaths(), {folder + QStringLiteral("other.zdb")});
    ASSERT_EQ(list.List()->count(), 2);
    EXPECT_FALSE(list.List()->item(0)->isSelected());
    EXPECT_TRUE(list.List()->item(1)->isSelected());
    EXPECT_EQ(list.List()->item(1)->text(), QStringLiteral("other.zdb | ") + folder + QStringLiteral("other.zdb"));
    // With nothing selected the list refuses to close; selecting the open database alone then
    // makes it the whole result, and other.zdb drops out.
    list.OnDeselectAll();
    EXPECT_FALSE(list.OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().back(), QStringLiteral("Please select at least one database!"));
    list.List()->item(0)->setSelected(true);
    EXPECT_TRUE(list.OnOK());
    EXPECT_EQ(list.Chosen(), QStringList{srcPath});

    dlg.SetMergeList(list.Chosen());
    dlg.LineCombo()->setCurrentIndex(1);
    dlg.ColumnCombo()->setCurrentIndex(1);
    EXPECT_TRUE(dlg.OnOK());
    ZrDataBase saved;
    ASSERT_TRUE(saved.ReadFile(rawPath));
    // Source and raw lines share their names, so the line count stays at 3 and the rows are
    // joined: 20 + 30 = 50.
    ASSERT_EQ(saved.GetLineCount(), 3);
    EXPECT_EQ(saved.GetLine(2)->GetPointCount(), 50);

    // The inputs are remembered.
    CDlgMergeDatabase again(launching->GridView(), launching->GetDataBase(), frame.get());
    // The raw box brings back the text as typed, not the resolved path; the folder is remembered
    // separately.
    EXPECT_EQ(again.RawCombo()->currentText(), QStringLiteral("raw"));
    EXPECT_EQ(again.RawFolder(), folder);
    EXPECT_EQ(again.MergeList(), QStringList{srcPath});
    EXPECT_EQ(again.LineCombo()->currentIndex(), 1);
}

TEST_F(MergeDatabaseDialogTest, UnreadableSourceIsToldAndTheOthersMerge)
{
    const QString rawPath = MakeDatabase(QStringLiteral("raw.zdb"));
    const QString srcPath = MakeSource(QStringLiteral("src.zdb"));
    const QString junk = folder + QStringLiteral("junk.zdb");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    CChildFrame* launching = Open(srcPath);
    ASSERT_NE(launching, nullptr);
    // The unreadable file comes first, so the good source can be merged only if the run carries on
    // after the failure.
    zrmergedb::MergeRequest request{rawPath, {junk, srcPath}, 1, 1, 2};
    EXPECT_EQ(zrmergedb::RunDatabaseMerge(frame.get(), *launching->GetDataBase(), nullptr, request, {}, nullptr),
              zrmergedb::MergeEnd::Merged);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QStringLiteral("Unsupported data file!")});
    ZrDataBase saved;
    ASSERT_TRUE(saved.ReadFile(rawPath));
    // In this mode the source's three lines are added beside the raw database's three, although
    // the names are the same; no rows are joined.
    EXPECT_EQ(saved.GetLineCount(), 6);

    zr::InstallDatabaseMergeTool();
    EXPECT_TRUE(zr::HasDatabaseTool(zr::kCmdMergeDatabases));
}

// Every label and button reads whole in English and Chinese (the window
// pictures go to ZR_GRAB_DIR when it is set).
TEST_F(MergeDatabaseDialogTest, EveryTextFitsInBothLanguages)
{
    CChildFrame* launching = Open(MakeSource(QStringLiteral("src.zdb")));
    ASSERT_NE(launching, nullptr);
    for (int language : {1, 0}) {
        // Set before the dialogs are built, so that their texts are created in this language.
        zr::SetLanguage(language);
        CDlgMergeDatabase dlg(launching->GridView(), launching->GetDataBase(), frame.get());
        CDlgMergeDatabase_List list(dlg.OpenPaths(), {});
        for (QDialog* d : {static_cast<QDialog*>(&dlg), static_cast<QDialog*>(&list)}) {
            // The size is fitted, the window shown and pending events handled first, because
            // widths are not final until the layout has run.
            d->adjustSize();
            d->show();
            QCoreApplication::processEvents();
            // The size hint is the width the text needs; a label narrower than that would cut it
            // off.
            for (QLabel* label : d->findChildren<QLabel*>())
                EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
            // Hidden buttons are skipped, since a layout gives them no proper width.
            for (QPushButton* button : d->findChildren<QPushButton*>())
                if (button->isVisible())
                    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            const QString dir = qEnvironmentVariable("ZR_GRAB_DIR");
            if (!dir.isEmpty())
                d->grab().save(QStringLiteral("%1/%2_%3.png").arg(dir, d->metaObject()->className()).arg(language));
            d->hide();
        }
    }
    // Back to English, as the language setting lasts beyond this test.
    zr::SetLanguage(1);
}

} // namespace mergedlg_test
