// Line selection files: saved and loaded back, names resolved, damaged files
// refused without any change.
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "LinesTestSupport.h"
#include "database/lines/CDlgLineStatus.h"
#include "libs/linedb/ProcessTools.h"

using linestest::LineSpec;
using linestest::Selected;
using namespace zr::lines;

namespace {

// Points the project folder, where selection files are looked up by bare name, at the test's
// temporary folder.
class LineSelectionFileTest : public linestest::LinesTest {
protected:
    void SetUp() override
    {
        LinesTest::SetUp();
        m_savedProject = ProcessTools::m_strProjectDir;
        // The project folder is a static shared by the whole process, so the old value is kept
        // above and put back in TearDown. Otherwise later tests would resolve names in a folder
        // that is gone.
        ProcessTools::m_strProjectDir = Folder() + QLatin1Char('/');
    }
    void TearDown() override
    {
        ProcessTools::m_strProjectDir = m_savedProject;
        LinesTest::TearDown();
    }

    // Selected at the start are L10, T1.2 and L30.1. A full name is the type's letter and the
    // number, with the version appended when it is not 0.
    ZrDataBase& OpenFive()
    {
        return Open({{"Line", "10", 0, true},
                     {"Line", "20", 0, false},
                     {"Tie", "1", 2, true},
                     {"Base", "a7", 0, false},
                     {"Line", "30", 1, true}});
    }

    // Replaces a file of the same name. The QFile closes as the function returns, so the bytes are
    // on disk before the caller loads the path. The check is an EXPECT because ASSERT cannot be
    // used in a function that returns a value.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = QDir(Folder()).filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // Returns what OnOK says: true when the file was loaded, false when the dialog refused and
    // told the user why.
    bool LoadThroughDialog(const QString& name)
    {
        CDlgLineGetSelection dlg(&View());
        dlg.NameEdit()->setText(name);
        return dlg.OnOK();
    }

    QString m_savedProject;
};

TEST_F(LineSelectionFileTest, SavedSelectionComesBackExactly)
{
    ZrDataBase& db = OpenFive();
    const QStringList saved = Selected(db);
    CDlgLineSaveSelection save(&View());
    save.NameEdit()->setText(QStringLiteral("picked"));
    ASSERT_TRUE(save.OnOK());
    EXPECT_EQ(save.WrittenPath(), QDir(Folder()).filePath(QStringLiteral("picked.sel")));
    EXPECT_TRUE(QFile::exists(save.WrittenPath()));

    // Turns each line's selection round first, so that the match below can come from nothing but
    // the loaded file.
    db.SelectedReverse();
    ASSERT_NE(Selected(db), saved);
    ASSERT_TRUE(LoadThroughDialog(QStringLiteral("picked.sel")));
    EXPECT_EQ(Selected(db), saved);

    // Record order does not matter; letters stand for their types.
    Write(QStringLiteral("mixed.sel"), "L 30 1\r\nBase a7 0\nline 10\n");
    // The name is given without its extension this time. The file mixes line endings, writes a
    // type as a letter or in lower case, and leaves out a version, which then counts as 0. T1.2 is
    // not listed and loses its selection.
    ASSERT_TRUE(LoadThroughDialog(QStringLiteral("mixed")));
    EXPECT_EQ(Selected(db), QStringList({"L10", "Ba7", "L30.1"}));
}

// A record selects a line when type, number and version all agree: "Tie 1 0" misses the Tie line
// because that one has version 2. Loading replaces the selection, so a file with no matching
// record, even an empty one, clears it and still counts as loaded.
TEST_F(LineSelectionFileTest, RecordsSelectOnlyExactlyMatchingFirstLines)
{
    struct Case {
        const char* content;
        QStringList selected;
    };
    const Case cases[] = {
        {"Line 99 0\nTie 1 0\n", {}},                 // no such line; wrong version
        {"Base A7 0\n", {}},                          // number differs in case
        {"Wobble 10 0\n\n   \nLine 20 0\n", {"L20"}}, // unknown type skipped, blank rows skipped
        {"Tie 1 2\n", {"T1.2"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        // Each case reopens the database, since the load before it has changed the selection.
        ZrDataBase& db = OpenFive();
        const QString path = Write(QStringLiteral("c.sel"), c.content);
        QString error;
        ASSERT_TRUE(LoadLineSelection(path, db, &error)) << error.toStdString();
        EXPECT_EQ(Selected(db), c.selected) << c.content;
    }
    // Two lines of the same identity: only the first is selected.
    ZrDataBase& db = Open({{"Line", "5"}, {"Line", "6"}, {"Line", "5"}});
    QString error;
    ASSERT_TRUE(LoadLineSelection(Write(QStringLiteral("d.sel"), "Line 5 0\n"), db, &error));
    EXPECT_EQ(db.GetLineSelect(0), true);
    EXPECT_EQ(db.GetLineSelect(2), false);
}

TEST_F(LineSelectionFileTest, DamagedFilesAreRefusedAndChangeNothing)
{
    struct Case {
        QByteArray content;
        const char* reason;
    };
    const Case cases[] = {
        {QByteArray("Line 20 0\n\0\x01\x02 binary", 22), "not text"},
        {"Line 20 0\nLine 10 zero\n", "version"},
        {"Line 20 0\nLine 10 0 extra\n", "record"},
        {"Line 20 99999999999\n", "version"},
    };
    // `reason` labels a failing case; the check on the text is that the error says nothing was
    // changed. The version 99999999999 is refused because it does not fit a 32-bit int.
    for (const Case& c : cases) {
        ZrDataBase& db = OpenFive();
        const QStringList before = Selected(db);
        const QString path = Write(QStringLiteral("bad.sel"), c.content);
        QString error;
        EXPECT_FALSE(LoadLineSelection(path, db, &error)) << c.reason;
        EXPECT_TRUE(error.contains(QStringLiteral("Nothing was changed"))) << error.toStdString();
        EXPECT_EQ(Selected(db), before) << c.reason;
        // Through the dialog: told, kept open.
        TakeMessages();
        // The dialog resolves "bad" to the bad.sel just written in the project folder, so the same
        // bytes go through both ways of loading.
        EXPECT_FALSE(LoadThroughDialog(QStringLiteral("bad")));
        EXPECT_EQ(TakeMessages().size(), 1);
        EXPECT_EQ(Selected(db), before);
    }
    // Too large (a sparse file, so the test writes nothing much) or missing.
    ZrDataBase& db = OpenFive();
    const QStringList before = Selected(db);
    const QString big = Write(QStringLiteral("big.sel"), "Line 20 0\n");
    // One byte over the limit is enough to be refused, although the file starts with a record that
    // would load.
    ASSERT_TRUE(QFile::resize(big, kMaxSelectionFileBytes + 1));
    QString error;
    EXPECT_FALSE(LoadLineSelection(big, db, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("too large"))) << error.toStdString();
    EXPECT_FALSE(LoadLineSelection(QDir(Folder()).filePath(QStringLiteral("none.sel")), db, &error));
    // A folder given as the file is refused like a missing file.
    EXPECT_FALSE(LoadLineSelection(Folder(), db, &error));
    EXPECT_EQ(Selected(db), before);
}

TEST_F(LineSelectionFileTest, GarbledFilesEitherLoadOrChangeNothing)
{
    ZrDataBase& db = OpenFive();
    const QStringList before = Selected(db);
    // Pieces of good records mixed with stray bytes, cut anywhere.
    const QByteArray pieces[] = {"Line", "Tie", "L", " ", "\t", "10", "1", "2", "\r\n", "\n", "-", "\xff\xfe",
                                 "\xd6\xd0", QByteArray("\0", 1), "99999999999", "a7", "Base"};
    // A fixed seed makes the 300 files the same on every run, so a failure can be repeated. The
    // unsigned arithmetic wraps at 32 bits, and `next` returns bits 16 to 30, a number from 0 to
    // 32767.
    quint32 seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 0x7fff;
    };
    for (int round = 0; round < 300; ++round) {
        // A file that happens to load replaces the selection, so each round first puts back the
        // state recorded in `before`.
        db.SelectedAll(false);
        for (int i = 0; i < db.GetLineCount(); ++i)
            db.SelectLine(i, before.contains(db.GetLineFullName(i)));
        QByteArray content;
        const int parts = int(next() % 24);
        for (int p = 0; p < parts; ++p)
            content += pieces[next() % (sizeof(pieces) / sizeof(pieces[0]))];
        const QString path = Write(QStringLiteral("g.sel"), content);
        QString error;
        // Some of the random files are valid. Those may select what they like, so just the refused
        // ones are held to an error text and an unchanged selection.
        if (!LoadLineSelection(path, db, &error)) {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_EQ(Selected(db), before) << content.toHex().toStdString();
        }
    }
}

// A bare name is placed in the project folder, or in the folder given as second argument, while an
// absolute path ignores both. The extension is compared with its case, so "a.SEL" gets a second
// one. An empty name stays empty, which lets the dialogs refuse it.
TEST_F(LineSelectionFileTest, TypedNamesAndBrowsedPaths)
{
    const QString dir = Folder() + QLatin1Char('/');
    EXPECT_EQ(SelectionPathFromName(QStringLiteral("a")), dir + QStringLiteral("a.sel"));
    EXPECT_EQ(SelectionPathFromName(QStringLiteral("a.sel")), dir + QStringLiteral("a.sel"));
    EXPECT_EQ(SelectionPathFromName(QStringLiteral("a.SEL")), dir + QStringLiteral("a.SEL.sel"));
    EXPECT_EQ(SelectionPathFromName(QString()), QString());
    EXPECT_EQ(SelectionPathFromName(QStringLiteral("c"), QStringLiteral("/x/y")), QStringLiteral("/x/y/c.sel"));
    EXPECT_EQ(SelectionPathFromName(QStringLiteral("/abs/d"), QStringLiteral("/x/y")), QStringLiteral("/abs/d.sel"));
    // A project folder given without its closing separator still holds the file.
    ProcessTools::m_strProjectDir = Folder();
    EXPECT_EQ(SelectionPathFromName(QStringLiteral("b")), dir + QStringLiteral("b.sel"));

    ZrDataBase& db = OpenFive();
    // Empty names are refused by both dialogs.
    {
        CDlgLineSaveSelection save(&View());
        TakeMessages();
        EXPECT_FALSE(save.OnOK());
        EXPECT_EQ(TakeMessages(), QStringList({"File name is not entered, save failed!"}));
        CDlgLineGetSelection load(&View());
        EXPECT_FALSE(load.OnOK());
        EXPECT_EQ(TakeMessages(), QStringList({"Please input the file name!"}));
    }
    // A browsed path is used even when the name box was edited afterwards.
    const QString elsewhere = m_dir.filePath(QStringLiteral("sub/chosen.sel"));
    QDir().mkpath(m_dir.filePath(QStringLiteral("sub")));
    CDlgLineSaveSelection save(&View());
    // The answer has to be queued before OnBrowse, which takes it in place of a file dialog.
    zr::ZrUiScript::PushFileAnswer(elsewhere);
    save.OnBrowse();
    EXPECT_EQ(save.NameEdit()->text(), QStringLiteral("chosen.sel"));
    save.NameEdit()->setText(QStringLiteral("other"));
    ASSERT_TRUE(save.OnOK());
    // The file went to the browsed path and not to "other" in the project folder.
    EXPECT_EQ(save.WrittenPath(), elsewhere);

    // Browsing to a missing file says so and leaves the name box alone.
    CDlgLineGetSelection load(&View());
    load.NameEdit()->setText(QStringLiteral("typed"));
    zr::ZrUiScript::PushFileAnswer(m_dir.filePath(QStringLiteral("missing.sel")));
    TakeMessages();
    load.OnBrowse();
    EXPECT_EQ(TakeMessages(), QStringList({"The file does not exist!"}));
    EXPECT_EQ(load.NameEdit()->text(), QStringLiteral("typed"));
    // Clears the selection, so that the lines checked at the end must come from the file. That
    // file is the one saved above, so the save has to stay ahead of this load.
    db.SelectedAll(false);
    zr::ZrUiScript::PushFileAnswer(elsewhere);
    load.OnBrowse();
    EXPECT_EQ(load.NameEdit()->text(), QStringLiteral("chosen.sel"));
    ASSERT_TRUE(load.OnOK());
    EXPECT_EQ(Selected(db), QStringList({"L10", "T1.2", "L30.1"}));
}

// The folder in the typed path does not exist. One message is shown and the dialog is not
// accepted, so the user can enter another name.
TEST_F(LineSelectionFileTest, AFileThatCannotBeWrittenIsReported)
{
    OpenFive();
    CDlgLineSaveSelection save(&View());
    save.NameEdit()->setText(m_dir.filePath(QStringLiteral("no/such/folder/x")));
    TakeMessages();
    EXPECT_FALSE(save.OnOK());
    EXPECT_EQ(TakeMessages().size(), 1);
    EXPECT_NE(save.result(), QDialog::Accepted);
}

} // namespace
