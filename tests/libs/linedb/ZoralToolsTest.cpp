// Natural string order, path splitting, UTF-8 detection, default template.
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZoralTools.h"
#include "platform/text/ZrText.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>

namespace zoraltools_test {

// Reduces a comparison result to -1, 0 or 1, so that the tests depend on its sign and not its
// size: 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
int Sign(int v)
{
    return (v > 0) - (v < 0);
}

TEST(ZoralToolsTest, LogicalComparison)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Digit runs compare as numbers, so L2 comes before L10, and case is ignored. More leading
    // zeros sort first, but just as a tie-break after the rest of the text. The minus in "L-1" is
    // an ordinary character. The 24-digit numbers do not fit a 64-bit integer, so the runs cannot
    // simply be converted to one.
    const Case cases[] = {
        {"L2", "L10", -1},
        {"L10", "L10", 0},
        {"line", "LINE", 0},
        {"B", "a", 1},
        {"L01", "L1", -1},
        {"L1", "L01", 1},
        {"L01a", "L1b", -1}, // letters decide before the zeros
        {"L007", "L7", -1},
        {"L0", "L00", 1},
        {"", "", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"L1", "L1a", -1},
        {"x2y10", "x2y9", 1},
        {"x2y", "x10", -1},
        {"1a", "a", -1},
        {"L-1", "L1", -1},
        {"L123456789012345678901234", "L99", 1},
        {"L123456789012345678901234", "L123456789012345678901235", -1},
        {"测线2", "测线10", -1},
        {"T 5", "T 40", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        EXPECT_EQ(Sign(ZoralTools::StrCmpLogical(a, b)), c.sign);
        // Swapping the arguments must swap the sign. A sort relies on that, since a comparator
        // that contradicts itself breaks the ordering std::stable_sort requires.
        EXPECT_EQ(Sign(ZoralTools::StrCmpLogical(b, a)), -c.sign);
    }
    // Sorting line names with it gives the order a surveyor expects.
    QStringList names = {QStringLiteral("L100"), QStringLiteral("l2"), QStringLiteral("L10"), QStringLiteral("B1"),
                         QStringLiteral("L1"), QStringLiteral("T3"), QStringLiteral("L02")};
    // "l2" stands before "L02" in the input, yet "L02" must come out first. The leading zero
    // decides that, since a stable sort would keep the input order of equal names.
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return ZoralTools::StrCmpLogical(a, b) < 0; });
    EXPECT_EQ(names, (QStringList{QStringLiteral("B1"), QStringLiteral("L1"), QStringLiteral("L02"), QStringLiteral("l2"),
                                  QStringLiteral("L10"), QStringLiteral("L100"), QStringLiteral("T3")}));
}

TEST(ZoralToolsTest, SplitPath)
{
    struct Case {
        const char* path;
        const char* folder;
        const char* name;
        const char* title;
        const char* ext;
    };
    // Backslashes come back as slashes, and the folder keeps its final slash. The last dot starts
    // the extension, so "v.model.zrvox" splits into "v.model" and ".zrvox", while a dot at the
    // very start of a name starts none.
    const Case cases[] = {
        {"/data/survey/a.zdb", "/data/survey/", "a.zdb", "a", ".zdb"},
        {"C:\\Zoral\\tbl\\Default.tbl", "C:/Zoral/tbl/", "Default.tbl", "Default", ".tbl"},
        {"/data/v.model.zrvox", "/data/", "v.model.zrvox", "v.model", ".zrvox"},
        {"name", "", "name", "name", ""},
        {"/data/folder/", "/data/folder/", "", "", ""},
        {"/data/.hidden", "/data/", ".hidden", ".hidden", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The outputs start as "x", so an expected empty part proves that the function cleared it.
        QString folder = QStringLiteral("x"), name = QStringLiteral("x"), ext = QStringLiteral("x");
        ZoralTools::SplitPathCString(QString::fromUtf8(c.path), folder, name);
        EXPECT_EQ(folder, QString::fromUtf8(c.folder));
        EXPECT_EQ(name, QString::fromUtf8(c.name));
        // With the fourth argument, `name` receives the title without its extension and no longer
        // the full file name.
        ZoralTools::SplitPathCString(QString::fromUtf8(c.path), folder, name, ext);
        EXPECT_EQ(folder, QString::fromUtf8(c.folder));
        EXPECT_EQ(name, QString::fromUtf8(c.title));
        EXPECT_EQ(ext, QString::fromUtf8(c.ext));
    }
}

TEST(ZoralToolsTest, Utf8Detection)
{
    zrtest::ScratchDir dir;
    const QByteArray chinese = QStringLiteral("测线,经度,纬度\r\n").toUtf8();
    // A character split by the reader's chunk boundary (1 MiB) is still whole.
    QByteArray straddling(1 << 20, 'a');
    // Leaves 1048575 bytes, so the first three-byte character has one byte in the first 1 MiB
    // chunk and two in the next.
    straddling.chop(1);
    straddling += chinese;
    QByteArray badAtEnd(3 << 20, 'b');
    badAtEnd += "\xB2\xE2"; // GBK bytes after 3 MiB of ASCII
    struct Case {
        const char* name;
        QByteArray bytes;
        bool utf8;
    };
    // The cut case drops four bytes: CR, LF and two of the three bytes of the final character. An
    // unfinished sequence at the end of the file must count as not UTF-8, unlike one that merely
    // continues in the next chunk.
    const Case cases[] = {
        {"ascii", "x,y\r\n1,2\r\n", true},
        {"utf-8", chinese, true},
        {"utf-8 with BOM", QByteArray("\xEF\xBB\xBF") + chinese, true},
        {"gbk", zr::UnicodeToGbk(QStringLiteral("测线,经度")), false},
        {"straddling a chunk", straddling, true},
        {"bad bytes far in", badAtEnd, false},
        {"cut inside the last character", chinese.left(chinese.size() - 4), false},
        {"empty", QByteArray(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.File(QStringLiteral("t.txt"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        // Closing flushes the buffered bytes, which the detector needs because it opens the file
        // by its path.
        f.close();
        EXPECT_EQ(ZoralTools::IsUTF8File(path), c.utf8);
    }
    EXPECT_FALSE(ZoralTools::IsUTF8File(dir.File(QStringLiteral("missing.txt"))));
}

TEST(ZoralToolsTest, LineBytesBecomeProgramText)
{
    const QString text = QStringLiteral("测线1");
    // UTF-8 and GBK bytes of the same text must both decode to the same QString, so the function
    // has to tell the encodings apart by itself. The in-place overload below gets text that is
    // already decoded and must leave it alone.
    EXPECT_EQ(ZoralTools::ConverUtf8ToGBK(text.toUtf8()), text);
    EXPECT_EQ(ZoralTools::ConverUtf8ToGBK(zr::UnicodeToGbk(text)), text);
    QString held = text;
    ZoralTools::ConverUtf8ToGBK(held);
    EXPECT_EQ(held, text);
}

TEST(ZoralToolsTest, DefaultColourTemplateIsAlwaysReadable)
{
    // Test mode points QStandardPaths at separate locations, so the copy written on demand below
    // does not land in the user's real configuration.
    QStandardPaths::setTestModeEnabled(true);
    // The program path is a static shared with other tests in the process, so it is put back at
    // the end.
    const QString savedExe = ProcessTools::m_strExePATH;
    zrtest::ScratchDir program;

    // Shipped with the program: that file.
    ASSERT_TRUE(QDir(program.Path()).mkpath(QStringLiteral("tbl")));
    const QString shipped = program.Path() + QStringLiteral("/tbl/") + ZoralTools::GetDefaultTblColorName();
    ASSERT_TRUE(ZoralTools::WriteDefaultTblColor(shipped));
    ProcessTools::m_strExePATH = program.Path() + QStringLiteral("/");
    EXPECT_EQ(ZoralTools::GetDefaultTblColor(), shipped);

    // Missing there: a copy in the user's config folder, written on demand.
    ProcessTools::m_strExePATH = program.File(QStringLiteral("elsewhere/"));
    const QString own = ZoralTools::GetDefaultTblColor();
    EXPECT_TRUE(own.endsWith(QStringLiteral("/tbl/") + ZoralTools::GetDefaultTblColorName()));
    QFile f(own);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file ends with a line feed, so split() yields an empty last element. The last colour row
    // is therefore at size() - 2, and the loop below stops before size() - 1. A row measures 22
    // bytes: three fields of 7 and the CR that split() leaves in place.
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Header naming the columns, then one "%7d%7d%7d" row per colour, blue to red.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines.front().toLower().contains("red"));
    EXPECT_EQ(lines[1], QByteArray("      0      0    255\r"));
    EXPECT_EQ(lines[lines.size() - 2], QByteArray("    255      0      0\r"));
    for (int i = 1; i < lines.size() - 1; ++i)
        EXPECT_EQ(lines[i].size(), 22) << i;
    QFile::remove(own);
    ProcessTools::m_strExePATH = savedExe;
    QStandardPaths::setTestModeEnabled(false);
}

} // namespace zoraltools_test
