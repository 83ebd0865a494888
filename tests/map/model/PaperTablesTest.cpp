/*
 * Tests how the paper size and page template tables are read from comma separated files, searched,
 * edited and written back. A table loads when it is constructed, from the user folder if a copy is
 * there and otherwise from the program folder, and an edited table is written to the user folder
 * when it is destroyed. The fixture points both folders into a temporary directory and collects
 * the messages. Folders, language and message sink are global settings, so they must be in place
 * before a table is made. Inner blocks in the tests end a table's life so that the file it leaves
 * can be checked.
 */
#include "map/model/PaperTables.h"

#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zr::model;

namespace {

// Program and user folders of their own, English messages caught by a sink.
class PaperTables : public ::testing::Test {
protected:
    // Only the program folder is created here, so a test that saves without writing a user file
    // first also checks that saving creates the user folder.
    void SetUp() override
    {
        ASSERT_TRUE(m_root.isValid());
        QDir(m_root.path()).mkpath(QStringLiteral("program"));
        m_program = m_root.path() + QStringLiteral("/program/");
        m_user = m_root.path() + QStringLiteral("/user/");
        SetMapProgramFolder(m_program);
        SetMapUserFolder(m_user);
        // The language is kept before it is changed, because TearDown has to put it back for the
        // tests that follow. In these tests 1 is English and 0 is Chinese.
        m_language = zr::GetLanguage();
        zr::SetLanguage(1);
        SetPaperMessageSink([this](const QString& text, const QString& caption) {
            m_messages.append(text);
            m_captions.append(caption);
        });
    }
    void TearDown() override
    {
        // The sink holds a pointer to this fixture, so it must be cleared before the fixture is
        // destroyed.
        SetPaperMessageSink({});
        SetMapProgramFolder(QString());
        SetMapUserFolder(QString());
        zr::SetLanguage(m_language);
    }

    // Replaces the whole file and adds no line end conversion, so the tests control each CR and
    // LF. A failed assertion returns from this helper only; the calling test goes on.
    static void Write(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }
    // A file that cannot be opened reads as empty bytes, so tests that care whether it is there
    // ask QFile::exists instead.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QString Shipped(const char* name) const { return m_program + QLatin1String(name); }
    QString User(const char* name) const { return m_user + QLatin1String(name); }

    QTemporaryDir m_root;
    QString m_program;
    QString m_user;
    QStringList m_messages;
    QStringList m_captions;
    int m_language = 0;
};

// The 13 column names in file order. The text also serves as the exact header expected from the
// writer, CRLF included.
const QByteArray kPaperTestTemplateHeader =
    "template,Rotation,paperName,in_Top,in_Bottom,in_Left,in_Right,out_Top,out_Bottom,out_Left,out_Right,"
    "frameSize,DataExtend\r\n";

} // namespace

// A comma closes a field even when the field is empty, while the text after the last comma counts
// only if it is not blank. So "," gives one empty field and a blank line gives none.
TEST(PaperFields, SplitsAtCommasAndTrims)
{
    struct Case {
        const char* line;
        QStringList fields;
    };
    const Case cases[] = {
        {"A4, 21 ,29.7", {"A4", "21", "29.7"}},
        {"  A4,21,29.7,  ", {"A4", "21", "29.7"}},   // a trailing comma adds no field
        {",21,29.7", {"", "21", "29.7"}},            // a leading comma gives an empty name
        {"A4,,21", {"A4", "", "21"}},
        {"A4, 21, 29.7, x", {"A4", "21", "29.7", "x"}},
        {"\tA5\t,\t14.8\r", {"A5", "14.8"}},
        {"", {}},
        {"   ", {}},
        {",", {""}},
        {"one field", {"one field"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitPaperFields(QString::fromUtf8(c.line)), c.fields) << c.line;
}

TEST_F(PaperTables, ReadsPapersSkippingShortLines)
{
    // The header is matched without regard to case, spaces or extra columns. The lines mix CRLF
    // and LF, and the last one has no line end at all.
    Write(Shipped("PaperSize.ini"),
          " media , WIDTH ,Height,Comment\r\n"
          "A4, 21, 29.7, x\r\n"
          "A5, 14.8\r\n"
          "\r\n"
          ",21,29.7\n"
          "B5,wide,25\n"
          "Letter,21.59,27.94");
    PaperSizeTable table;
    // Of the six lines below the header, the A5 line has two fields and the next is blank; both
    // are dropped and four records remain.
    ASSERT_EQ(table.GetCount(), 4);
    EXPECT_EQ(table.GetAt(0)->Media, "A4");
    EXPECT_DOUBLE_EQ(table.GetAt(0)->Width, 21.0);
    EXPECT_DOUBLE_EQ(table.GetAt(0)->Height, 29.7);
    EXPECT_EQ(table.GetAt(1)->Media, "");
    EXPECT_DOUBLE_EQ(table.GetAt(1)->Width, 21.0);
    EXPECT_EQ(table.GetAt(2)->Media, "B5");
    EXPECT_DOUBLE_EQ(table.GetAt(2)->Width, 0.0); // text that is no number reads as 0
    EXPECT_DOUBLE_EQ(table.GetAt(2)->Height, 25.0);
    EXPECT_EQ(table.GetAt(3)->Media, "Letter");
    // An index equal to the count gives null, while a negative one throws, as IndexAndRemovalRules
    // shows.
    EXPECT_EQ(table.GetAt(4), nullptr);
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_F(PaperTables, FindIgnoresCaseAndTakesTheFirst)
{
    Write(Shipped("PaperSize.ini"), "Media,Width,Height\nA4,21,29.7\na4,1,1\nLetter,21.59,27.94\n");
    PaperSizeTable table;
    ASSERT_NE(table.FindPaper("a4"), nullptr);
    EXPECT_DOUBLE_EQ(table.FindPaper("a4")->Width, 21.0);
    // Letter sits at index 2, so the second "a4" was kept as a record although a search by name
    // stops at the first.
    EXPECT_EQ(table.FindPaper("LETTER"), table.GetAt(2));
    EXPECT_EQ(table.FindPaper("A3"), nullptr);
    EXPECT_EQ(table.FindPaper(""), nullptr);
}

TEST_F(PaperTables, IndexAndRemovalRules)
{
    Write(Shipped("PaperSize.ini"), "Media,Width,Height\nA4,21,29.7\nA3,29.7,42\nA5,14.8,21\n");
    PaperSizeTable table;
    EXPECT_THROW(table.GetAt(-1), std::invalid_argument);
    // Remove identifies a record by its address, so one the table does not hold is refused with an
    // exception. Null is simply ignored, by Append as well.
    ZrPaperSize stranger;
    EXPECT_THROW(table.Remove(&stranger), std::invalid_argument);
    table.Remove(nullptr);
    table.Append(nullptr);
    EXPECT_EQ(table.GetCount(), 3);
    table.Remove(table.GetAt(1));
    ASSERT_EQ(table.GetCount(), 2);
    EXPECT_EQ(table.GetAt(1)->Media, "A5"); // later records move up
}

TEST_F(PaperTables, WrongHeaderMissingAndEmptyFiles)
{
    struct Case {
        const char* what;
        bool write;
        QByteArray bytes;
        QString message;
    };
    // A wrong header yields an empty table without a message; only a missing or an empty file is
    // reported.
    const Case cases[] = {
        {"header names two columns", true, "Media,Width\nA4,21,29.7\n", QString()},
        {"header misspelt", true, "Media,Wide,Height\nA4,21,29.7\n", QString()},
        {"no file", false, QByteArray(), "File PaperSize.ini is missing!"},
        {"no data", true, QByteArray(), "File PaperSize.ini is empty!"},
    };
    for (const Case& c : cases) {
        QFile::remove(Shipped("PaperSize.ini"));
        m_messages.clear();
        if (c.write)
            Write(Shipped("PaperSize.ini"), c.bytes);
        {
            // The table is destroyed before the checks below, so anything its destructor reports
            // or writes is counted too.
            PaperSizeTable table;
            EXPECT_EQ(table.GetCount(), 0) << c.what;
            EXPECT_EQ(table.LastMessage(), c.message) << c.what;
        }
        // Comparing the whole list also shows that the message is sent once, not repeated.
        EXPECT_EQ(m_messages, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.what;
        // An empty table writes nothing: no user copy appears.
        EXPECT_FALSE(QFile::exists(User("PaperSize.ini"))) << c.what;
    }
    // Captions are not cleared between rounds, and the two header cases send none, so the first
    // one comes from the missing file.
    EXPECT_EQ(m_captions.value(0), "An error occurred!");
}

TEST_F(PaperTables, MessagesFollowTheLanguage)
{
    // Set before the table is constructed, because the message is made up while loading.
    zr::SetLanguage(0);
    PaperSizeTable table;
    EXPECT_EQ(table.LastMessage(), QStringLiteral("文件 PaperSize.ini 不存在！"));
}

TEST_F(PaperTables, AFileTooLargeForATableIsNotRead)
{
    QByteArray big = "Media,Width,Height\n";
    big += QByteArray(5 * 1024 * 1024, 'x');
    Write(Shipped("PaperSize.ini"), big);
    PaperSizeTable table;
    EXPECT_EQ(table.GetCount(), 0);
    // The count alone would prove nothing: the 5 MiB line has no comma and would be dropped as too
    // short anyway. The message shows that the file was refused.
    EXPECT_FALSE(table.LastMessage().isEmpty());
}

TEST_F(PaperTables, UserCopyTakesPrecedenceAndReceivesWrites)
{
    const QByteArray shipped = "Media,Width,Height\r\nA4,21,29.7\r\n";
    Write(Shipped("PaperSize.ini"), shipped);
    {
        PaperSizeTable table;
        ASSERT_EQ(table.GetCount(), 1);
        EXPECT_EQ(table.ReadPath(), Shipped("PaperSize.ini"));
    }
    // Reading alone changes nothing, so the shipped table is not copied.
    EXPECT_FALSE(QFile::exists(User("PaperSize.ini")));
    {
        PaperSizeTable table;
        auto p = std::make_unique<ZrPaperSize>();
        p->Media = "Poster";
        p->Width = 50;
        p->Height = 70;
        // Nothing is saved explicitly; the record reaches the user file when the table goes out of
        // scope.
        table.Append(std::move(p));
    }
    EXPECT_EQ(Read(Shipped("PaperSize.ini")), shipped);
    EXPECT_EQ(Read(User("PaperSize.ini")), "Media,Width,Height\r\nA4,21,29.7\r\nPoster,50,70\r\n");
    PaperSizeTable again;
    EXPECT_EQ(again.ReadPath(), User("PaperSize.ini"));
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_NE(again.FindPaper("poster"), nullptr);
}

TEST_F(PaperTables, WriterFormatsWithSixSignificantDigits)
{
    Write(Shipped("PaperSize.ini"), "Media,Width,Height\nSmall,0.1,29.7\nOdd,12.3456789,1e7\n");
    {
        PaperSizeTable table;
        ASSERT_EQ(table.GetCount(), 2);
        // Reading keeps the full value; rounding happens only on writing. Six digits turn
        // 12.3456789 into 12.3457, and 1e7, which needs eight, into 1e+07.
        EXPECT_DOUBLE_EQ(table.GetAt(1)->Width, 12.3456789);
        EXPECT_TRUE(table.Save());
    }
    EXPECT_EQ(Read(User("PaperSize.ini")), "Media,Width,Height\r\nSmall,0.1,29.7\r\nOdd,12.3457,1e+07\r\n");
}

TEST_F(PaperTables, RemovingTheLastRecordLeavesTheFileAsItWas)
{
    const QByteArray user = "Media,Width,Height\nA4,21,29.7\n";
    Write(User("PaperSize.ini"), user);
    {
        PaperSizeTable table;
        table.Remove(table.GetAt(0));
        // Save reports success but does not write an empty table, so the removed A4 is still in
        // the file and would be read again by the next table.
        EXPECT_TRUE(table.Save());
    }
    EXPECT_EQ(Read(User("PaperSize.ini")), user);
}

TEST_F(PaperTables, GbkNamesFromTheWindowsProgramAreRead)
{
    // The name is stored as GBK bytes and must come back as the same text, so the reader cannot
    // take every file for UTF-8.
    Write(Shipped("PaperSize.ini"), "Media,Width,Height\n" + zr::UnicodeToGbk(QStringLiteral("大纸")) + ",100,70\n");
    PaperSizeTable table;
    ASSERT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.GetAt(0)->Media, QStringLiteral("大纸"));
}

TEST_F(PaperTables, TemplatesReadAllThirteenFields)
{
    // The first line has a fourteenth field, which is ignored. The "Short" line stops at twelve
    // and is dropped, so A4 Landscape gets index 1.
    Write(Shipped("PaperTemplate.ini"),
          kPaperTestTemplateHeader + "A4 Portrait, 0, A4, 1, 2, 3, 4, 5, 6, 7, 8, 0.5, 0.25, extra\r\n"
                            "Short,0,A4,1,2,3,4,5,6,7,8,0.5\r\n"
                            "A4 Landscape,90,a4,1,1,1,1,1,1,1,1,0.2,0\r\n");
    // Language 0 selects PaperTemplate.ini; under the English set by SetUp the table would look
    // for PaperTemplateEN.ini.
    zr::SetLanguage(0);
    PaperTemplateTable table;
    ASSERT_EQ(table.GetCount(), 2);
    const ZrTemplate* t = table.GetAt(0);
    EXPECT_EQ(t->name, "A4 Portrait");
    EXPECT_EQ(t->Rotation, 0);
    EXPECT_EQ(t->paperName, "A4");
    // Ten different values, so that two swapped columns cannot pass unnoticed.
    const double expected[] = {1, 2, 3, 4, 5, 6, 7, 8, 0.5, 0.25};
    const double got[] = {t->in_Top, t->in_Bottom, t->in_Left, t->in_Right, t->out_Top,
                          t->out_Bottom, t->out_Left, t->out_Right, t->frameSize, t->DataExtend};
    for (int i = 0; i < 10; ++i)
        EXPECT_DOUBLE_EQ(got[i], expected[i]) << i;
    EXPECT_EQ(table.FindTemplate("a4 landscape"), table.GetAt(1));
    EXPECT_EQ(table.GetAt(1)->Rotation, 90);
    // The old entry must be gone afterwards: the call replaces the list instead of adding to it.
    QStringList names{"stale"};
    table.GetTemplateNames(names);
    EXPECT_EQ(names, QStringList({"A4 Portrait", "A4 Landscape"}));
}

TEST_F(PaperTables, TemplateHeaderMustNameAllColumns)
{
    QByteArray twelve = kPaperTestTemplateHeader;
    twelve.replace(",DataExtend", "");
    // The data line has all 13 fields and would be accepted under a full header, so the empty
    // table is due to the header alone.
    Write(Shipped("PaperTemplateEN.ini"), twelve + "A4,0,A4,1,1,1,1,1,1,1,1,0.2,0\r\n");
    PaperTemplateTable table;
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_TRUE(table.LastMessage().isEmpty());
}

TEST_F(PaperTables, EnglishUsesItsOwnFileButNamesTheChineseOneInMessages)
{
    Write(Shipped("PaperTemplate.ini"), kPaperTestTemplateHeader + "中文,0,A4,1,1,1,1,1,1,1,1,0.2,0\r\n");
    zr::SetLanguage(1);
    {
        PaperTemplateTable table;
        EXPECT_EQ(table.GetCount(), 0);
        EXPECT_EQ(table.LastMessage(), "File PaperTemplate.ini is missing!");
        table.Append(std::make_unique<ZrTemplate>());
        // The record is changed after Append, yet the file below holds "Mine", so the table writes
        // its state at destruction and not at the time of the append.
        table.GetAt(0)->name = "Mine";
        table.GetAt(0)->paperName = "A3";
    }
    EXPECT_TRUE(QFile::exists(User("PaperTemplateEN.ini")));
    EXPECT_FALSE(QFile::exists(User("PaperTemplate.ini")));
    EXPECT_EQ(Read(User("PaperTemplateEN.ini")), kPaperTestTemplateHeader + "Mine,0,A3,0,0,0,0,0,0,0,0,0,0\r\n");
    zr::SetLanguage(0);
    PaperTemplateTable chinese;
    ASSERT_EQ(chinese.GetCount(), 1);
    EXPECT_EQ(chinese.GetAt(0)->name, QStringLiteral("中文"));
}

TEST_F(PaperTables, ReloadKeepsRecordsWhenTheFileIsWrong)
{
    Write(User("PaperTemplateEN.ini"), kPaperTestTemplateHeader + "One,0,A4,1,1,1,1,1,1,1,1,0.2,0\r\n");
    PaperTemplateTable table;
    ASSERT_EQ(table.GetCount(), 1);
    Write(User("PaperTemplateEN.ini"), "template,Rotation\r\nTwo,0,A4,1,1,1,1,1,1,1,1,0.2,0\r\n");
    // A reload that fails on the header returns false and leaves the loaded records alone.
    EXPECT_FALSE(table.Reload());
    ASSERT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.GetAt(0)->name, "One");
    Write(User("PaperTemplateEN.ini"),
          kPaperTestTemplateHeader + "Two,0,A4,1,1,1,1,1,1,1,1,0.2,0\r\nThree,1,A3,1,1,1,1,1,1,1,1,0.2,0\r\n");
    EXPECT_TRUE(table.Reload());
    QStringList names;
    table.GetTemplateNames(names);
    // A successful reload replaces the records instead of merging them, so "One" is gone.
    EXPECT_EQ(names, QStringList({"Two", "Three"}));
}

TEST_F(PaperTables, SavedTemplatesReadBackEqual)
{
    {
        PaperTemplateTable table;
        auto t = std::make_unique<ZrTemplate>();
        t->name = "Wide";
        t->Rotation = 1;
        t->paperName = "A0";
        // These values fit in six significant digits, so the writer does not round them and they
        // read back equal.
        t->in_Top = 1.25;
        t->out_Right = 2.5;
        t->frameSize = 0.3;
        t->DataExtend = 0.125;
        table.Append(std::move(t));
        EXPECT_TRUE(table.Save());
    }
    PaperTemplateTable back;
    ASSERT_EQ(back.GetCount(), 1);
    const ZrTemplate* t = back.FindTemplate("WIDE");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->Rotation, 1);
    EXPECT_EQ(t->paperName, "A0");
    EXPECT_DOUBLE_EQ(t->in_Top, 1.25);
    EXPECT_DOUBLE_EQ(t->out_Right, 2.5);
    EXPECT_DOUBLE_EQ(t->frameSize, 0.3);
    EXPECT_DOUBLE_EQ(t->DataExtend, 0.125);
}

TEST_F(PaperTables, ShippedTablesAreWellFormed)
{
    // The tables installed with the program: every template names a paper of
    // the paper table and leaves a data area on it.
    const QString data = QString::fromUtf8(qgetenv("ZR_TEST_DATA"));
    if (data.isEmpty())
        GTEST_SKIP() << "ZR_TEST_DATA is not set";
    // Only the program folder moves to the installed data; the user folder is still the empty
    // temporary one, so no user copy can take precedence.
    SetMapProgramFolder(QDir::cleanPath(data + QStringLiteral("/../../map/model/data")));
    PaperSizeTable papers;
    EXPECT_GE(papers.GetCount(), 6);
    for (const char* name : {"A0", "A1", "A2", "A3", "A4", "Letter"})
        EXPECT_NE(papers.FindPaper(name), nullptr) << name;
    for (int language : {0, 1}) {
        zr::SetLanguage(language);
        // Made anew for each language, because the language decides which template file is loaded.
        PaperTemplateTable templates;
        EXPECT_GE(templates.GetCount(), 10) << language;
        EXPECT_NE(templates.FindTemplate("Adaptive(Horizontal)"), nullptr);
        EXPECT_NE(templates.FindTemplate("Adaptive(Vertical)"), nullptr);
        // The openers of grids and imported data lay pages out on it by name.
        if (language == 1)
            EXPECT_NE(templates.FindTemplate("Portrait A4"), nullptr);
        for (int i = 0; i < templates.GetCount(); ++i) {
            const ZrTemplate* t = templates.GetAt(i);
            const ZrPaperSize* p = papers.FindPaper(t->paperName);
            // Fatal, because p is dereferenced on the next line.
            ASSERT_NE(p, nullptr) << t->name.toStdString();
            // A nonzero Rotation turns the paper, so its height becomes the page width. For a
            // turned A4 with margins of 1 and a frame of 0.2, 29.7 - 4 - 0.4 leaves 25.3; the
            // frame counts twice, once on each side.
            const double w = t->Rotation ? p->Height : p->Width;
            EXPECT_GT(w - t->out_Left - t->out_Right - t->in_Left - t->in_Right - 2 * t->frameSize, 0.0);
        }
    }
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_FALSE(QFile::exists(User("PaperSize.ini")));
}
