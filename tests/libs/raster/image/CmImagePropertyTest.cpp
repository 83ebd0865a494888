// Property files: written where other readers expect each field, read back
// on load, and damaged files that change nothing.
#include "ImageTestFiles.h"
#include "libs/raster/image/CComUtil.h"
#include "libs/raster/image/CmImage.h"

#include <QTemporaryDir>
#include <QtEndian>
#include <array>
#include <cstring>
#include <gtest/gtest.h>

using namespace imagetest;

namespace imgprop {

// Exercises the property file that CmImage can save for a grid: its byte layout, the round trip
// through save and load, and the refusal of damaged bytes. Each fixture test has its own temporary
// folder, where Load builds an image from a three-colour template and a 2 by 3 grid of values 0 to
// 5; the expected numbers rest on these. Damaged files are made by cutting or patching a good one
// in memory. The closing tests cover path splitting, the derived property path and folder
// creation.
struct CmImageProperty : ::testing::Test {
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    // A loaded grid image with three colours and a coordinate system.
    void Load(CmImage& image)
    {
        image.SetColorTemplatePath(
            WriteTemplate(path("t.tbl"), {{{255, 0, 0}}, {{0, 255, 0}}, {{0, 0, 255}}}));
        // A failed ASSERT here returns from Load only; the calling test carries on with the
        // failure recorded.
        ASSERT_TRUE(image.LoadImage(WriteGrid(path("mag.asc"), {{0, 1, 2}, {3, 4, 5}})));
    }
};

QByteArray ReadAll(const QString& p)
{
    // A file that cannot be opened reads as empty, so the callers' size checks catch it.
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace imgprop
using namespace imgprop;

TEST_F(CmImageProperty, WrittenFieldsSitAtTheirPositions)
{
    CmImage image;
    Load(image);
    image.m_strCoordName = QStringLiteral("北京54 / zone 20");
    image.m_strProjParam = QStringLiteral("+proj=tmerc +lon_0=117");
    image.m_strProjParam2 = QStringLiteral("+proj=longlat");
    image.m_nTransform = CmImage::kTransformEqualize;
    image.SetPropertyPath(path("imgasst/mag.pro"));
    ASSERT_TRUE(image.SaveGridProperty()); // creates the missing folder

    const QByteArray b = ReadAll(path("imgasst/mag.pro"));
    const int n = 3;
    // With n = 3 this is 1462 bytes. The colour table starts at 53 and takes 3n bytes, so every
    // later field shifts by 9: the minimum sits at 62, the coordinate name at 182, the projections
    // at 438 and 950.
    ASSERT_EQ(b.size(), 941 + 3 * n + 512);
    // The explicit length keeps the two closing zeros in the comparison; without it the array
    // would end after six characters.
    EXPECT_EQ(b.left(8), QByteArray("PRO3.0\0\0", 8));
    EXPECT_TRUE(b.mid(8, 41).startsWith("hashcode:"));
    EXPECT_EQ(qFromLittleEndian<qint32>(b.constData() + 49), n);
    // Three bytes per colour, red first, with no padding between entries.
    EXPECT_EQ(b.mid(53, 9), QByteArray("\xff\x00\x00\x00\xff\x00\x00\x00\xff", 9));
    EXPECT_EQ(qFromLittleEndian<double>(b.constData() + 53 + 3 * n), 0.0);      // grid minimum
    EXPECT_EQ(qFromLittleEndian<double>(b.constData() + 61 + 3 * n), 5.0);      // grid maximum
    // The texts are zero-terminated within their fields.
    const auto text = [&b](int at) { return QByteArray(b.mid(at).constData()); };
    // Reading stops at the first zero, which drops the padding. The Chinese characters in the name
    // make this a check of the UTF-8 encoding too.
    EXPECT_EQ(QString::fromUtf8(text(173 + 3 * n)), image.m_strCoordName);
    EXPECT_EQ(text(429 + 3 * n), "+proj=tmerc +lon_0=117");
    EXPECT_EQ(text(941 + 3 * n), "+proj=longlat");
}

// Reopening a grid with its property path brings back its colours (over the
// template), transform and coordinate system.
TEST_F(CmImageProperty, LoadingWithThePropertyPathRestoresTheSettings)
{
    const QString pro = CmImage::CreatePropertyFilePath(path("mag.asc"));
    EXPECT_EQ(pro, path("imgasst/mag.pro"));
    {
        // The inner scope destroys the image, and so writes the file, before its existence is
        // checked. The grid written by Load stays for the second image.
        CmImage image;
        Load(image);
        image.SetColorTemplate({zr::MakeColorRef(9, 8, 7), zr::MakeColorRef(6, 5, 4)});
        image.m_strCoordName = QStringLiteral("WGS 84");
        image.m_strProjParam = image.m_strProjParam2 = QStringLiteral("+proj=longlat +datum=WGS84");
        image.m_nTransform = CmImage::kTransformEqualize;
        image.SetPropertyPath(pro);
        image.SetSaveProperty(1); // written when the image goes
    }
    ASSERT_TRUE(QFile::exists(pro));

    CmImage again;
    again.SetPropertyPath(pro);
    // One colour here against two in the property file, so the colour list shows which source won.
    // Both paths are set before LoadImage, which reads them.
    again.SetColorTemplatePath(WriteTemplate(path("other.tbl"), {{{1, 1, 1}}}));
    ASSERT_TRUE(again.LoadImage(path("mag.asc")));
    EXPECT_EQ(again.Colours(), (std::vector<zr::ColorRef>{zr::MakeColorRef(9, 8, 7), zr::MakeColorRef(6, 5, 4)}));
    EXPECT_EQ(again.m_nTransform, CmImage::kTransformEqualize);
    EXPECT_EQ(again.m_strCoordName, QStringLiteral("WGS 84"));
    EXPECT_EQ(again.m_strProjParam, QStringLiteral("+proj=longlat +datum=WGS84"));
    EXPECT_EQ(again.m_strProjParam2, QStringLiteral("+proj=longlat +datum=WGS84"));
    // The first grid value is 0, the minimum, so it takes the first restored colour: the picture
    // is coloured with the restored list too.
    EXPECT_EQ(again.ColoredImage().pixel(0, 0), qRgb(9, 8, 7));
}

TEST_F(CmImageProperty, SavingIsOptInAndMissingPathsAreHarmless)
{
    const QString pro = path("p/off.pro");
    {
        CmImage image;
        Load(image);
        image.SetPropertyPath(pro);
        image.SetSaveProperty(0);
    }
    EXPECT_FALSE(QFile::exists(pro));

    CmImage empty;
    // Without a property path all three operations return false.
    EXPECT_FALSE(empty.SaveGridProperty());
    EXPECT_FALSE(empty.LoadGridProperty());
    EXPECT_FALSE(empty.DeleteGridProperty());
    empty.SetPropertyPath(pro);
    // Now there is a path but no file, since the first image saved nothing; deleting still reports
    // failure.
    EXPECT_FALSE(empty.DeleteGridProperty());

    CmImage image;
    Load(image);
    image.SetPropertyPath(pro);
    // An explicit save works without a call to SetSaveProperty.
    ASSERT_TRUE(image.SaveGridProperty());
    EXPECT_TRUE(image.DeleteGridProperty());
    EXPECT_FALSE(QFile::exists(pro));
}

// Each damaged file is refused with a message; the image keeps its colours,
// texts and coloured image.
TEST_F(CmImageProperty, DamagedPropertyFilesChangeNothing)
{
    CmImage source;
    Load(source);
    source.m_strCoordName = QStringLiteral("good");
    source.SetPropertyPath(path("good.pro"));
    ASSERT_TRUE(source.SaveGridProperty());
    const QByteArray good = ReadAll(path("good.pro"));
    ASSERT_EQ(good.size(), 941 + 9 + 512);

    // Overwrites four bytes of a copy in the file's little-endian order, leaving the good bytes
    // intact for the next case.
    const auto withInt = [&](int at, qint32 v) {
        QByteArray b = good;
        qToLittleEndian(v, b.data() + at);
        return b;
    };
    QByteArray pro2TagFull = good;
    // All eight tag bytes are replaced, so the version reads 2.0 but no zero ends it.
    std::memcpy(pro2TagFull.data(), "PRO2.0xy", 8);
    QByteArray badPrefix = good;
    // Byte 8 starts the "hashcode:" prefix; a capital H shows that the match is case-sensitive.
    badPrefix[8] = 'H';
    QByteArray otherVersion = good;
    otherVersion[3] = '4';

    // The cuts follow the layout for three colours: 50 bytes leave one of the count's four, 57
    // leave four of nine colour bytes, 538 end 100 bytes into the first projection and 960 ten
    // bytes into the second. The huge count would need 6442450941 colour bytes, which wraps in
    // 32-bit arithmetic.
    struct Case {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"cut in the tag", good.left(5)},
        {"cut before the count", good.left(50)},
        {"cut in the colours", good.left(57)},
        {"cut before the projection ends", good.left(429 + 9 + 100)},
        {"third text cut short", good.left(941 + 9 + 10)},
        {"other version", otherVersion},
        {"tag without its zero", pro2TagFull},
        {"no hashcode prefix", badPrefix},
        {"negative count", withInt(49, -1)},
        {"count beyond the file", withInt(49, 1000)},
        {"huge count", withInt(49, 0x7fffffff)},
    };

    CmImage image;
    Load(image);
    // Colour and name differ from those in the good file, so a load that stopped halfway after
    // storing something would show.
    image.SetColorTemplate({zr::MakeColorRef(1, 2, 3)});
    image.m_strCoordName = QStringLiteral("mine");
    // A deep copy, so recolouring the image cannot alter the reference.
    const QImage before = image.ColoredImage().copy();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        image.SetPropertyPath(WriteFile(path("bad.pro"), c.bytes));
        EXPECT_FALSE(image.LoadGridProperty());
        EXPECT_FALSE(image.GetLastError().isEmpty());
        EXPECT_EQ(image.Colours(), (std::vector<zr::ColorRef>{zr::MakeColorRef(1, 2, 3)}));
        EXPECT_EQ(image.m_strCoordName, QStringLiteral("mine"));
        EXPECT_EQ(image.ColoredImage(), before);
    }
    // A version-2 file that ends right after the projection parameters is whole.
    QByteArray v2 = good.left(941 + 9);
    // Only the digit changes, so the tag keeps its zeros. The 950 bytes end exactly where the
    // second projection would begin.
    v2[3] = '2';
    image.SetPropertyPath(WriteFile(path("v2.pro"), v2));
    EXPECT_TRUE(image.LoadGridProperty()) << image.GetLastError().toStdString();
    EXPECT_EQ(image.m_strCoordName, QStringLiteral("good"));

    // A damaged property file does not stop the grid from loading with its template.
    CmImage fresh;
    // 60 bytes stop inside the colours, at seven of nine. The grid and template are those Load
    // wrote above.
    fresh.SetPropertyPath(WriteFile(path("bad.pro"), good.left(60)));
    fresh.SetColorTemplatePath(path("t.tbl"));
    EXPECT_TRUE(fresh.LoadImage(path("mag.asc")));
    EXPECT_EQ(fresh.GetColorCount(), 3);
}

TEST(CComUtil, SplitsAtTheLastSeparatorOfEitherKind)
{
    // The folder keeps its closing separator, so folder plus name gives the path back. Only the
    // last extension is dropped from the stem, and a dot in a folder name does not count.
    struct Case {
        const char* path;
        const char* name;
        const char* stem;
        const char* folder;
    } cases[] = {
        {"D:\\survey\\mag.grd", "mag.grd", "mag", "D:\\survey\\"},
        {"/data/a.b/mag.v2.grd", "mag.v2.grd", "mag.v2", "/data/a.b/"},
        {"/data\\mixed/x", "x", "x", "/data\\mixed/"},
        {"plain.tbl", "plain.tbl", "plain", ""},
        {"/folder/", "", "", "/folder/"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const QString p = QString::fromLatin1(c.path);
        EXPECT_EQ(CComUtil::GetFileName(p), QString::fromLatin1(c.name));
        EXPECT_EQ(CComUtil::GetFileNameNotExt(p), QString::fromLatin1(c.stem));
        EXPECT_EQ(CComUtil::GetFilePath(p), QString::fromLatin1(c.folder));
    }
    // The added folder follows the backslash style of the given path.
    EXPECT_EQ(CmImage::CreatePropertyFilePath(QStringLiteral("D:\\data\\mag.grd")),
              QStringLiteral("D:\\data\\imgasst\\mag.pro"));
    EXPECT_EQ(CmImage::CreatePropertyFilePath(QString()), QString());
}

TEST(CComUtil, CreateLongDirectoryMakesEveryMissingParent)
{
    QTemporaryDir dir;
    const QString deep = dir.filePath(QStringLiteral("a/b/c/imgasst/"));
    EXPECT_TRUE(CComUtil::CreateLongDirectory(deep));
    // None of the four levels existed in the new temporary folder, and the closing slash adds no
    // further level.
    EXPECT_TRUE(QFileInfo(deep).isDir());
    EXPECT_FALSE(CComUtil::CreateLongDirectory(QString()));
    SetAssistDirectory(deep);
    // The directory comes back exactly as given, closing slash included.
    EXPECT_EQ(GetAssistDirectory(), deep);
}
