// The look at a binary workbook's compound file before its reader gets it:
// damaged structures and sizes the file cannot hold are refused, sound
// files pass.
#include <gtest/gtest.h>

#include <functional>

#include "WorkbookFixtures.h"
#include "import/convert/ZrBinaryWorkbookCheck.h"

namespace binarycheck {

// Overwrites four bytes in place, lowest byte first: 0x100000 is stored as 00 00 10 00. The array
// must already reach to at + 3.
void SetLe(QByteArray& b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xff);
}

// Places of the plain fixture: header fields, the allocation table (sector
// 0), the directory (sector 1) and its second entry, the workbook stream.
constexpr qsizetype kFat = 512;
// The header fills the first 512 bytes, so sector n starts at 512 * (n + 1) and the directory at
// 1024. Its entries are 128 bytes each, which puts the second at 1152.
constexpr qsizetype kStreamEntry = 1024 + 128;
// Sector 2 holds this table only in the short stream fixture; in the plain one the workbook stream
// is there.
constexpr qsizetype kMiniFat = 3 * 512;

} // namespace binarycheck

TEST(BinaryWorkbookCheck, DamagedStructuresAndImpossibleSizesAreRefused)
{
    using binarycheck::SetLe;
    const std::vector<zrsheettest::XlsCell> cells = {{0, 0, "X"}, {1, 0, nullptr, 1.5}};
    const QByteArray plain = zrsheettest::XlsWorkbook(cells);
    // This shape keeps the workbook stream in short sectors, which have a chain of their own, so
    // its damage is tested apart from the plain file's.
    const QByteArray shortStream = zrsheettest::XlsWorkbook(cells, zrsheettest::XlsShape().Short());
    struct Case {
        const char* what;
        QByteArray file;
        // Edits the file in place. For the circle in the plain file, entry 2 of the allocation
        // table, at byte 520, is set to 2, so that sector 2 follows itself and the chain has no
        // end.
        std::function<void(QByteArray&)> change;
        const char* says;  // null: the file passes
    } cases[] = {
        {"plain", plain, [](QByteArray&) {}, nullptr},
        {"short stream", shortStream, [](QByteArray&) {}, nullptr},
        {"last sector cut short", plain, [](QByteArray& b) { b.chop(100); }, nullptr},
        {"no signature", plain, [](QByteArray& b) { b[0] = 'X'; }, "not a compound file"},
        {"cut inside the header", plain, [](QByteArray& b) { b.truncate(300); }, "not a compound file"},
        {"sector size", plain, [](QByteArray& b) { b[0x1E] = 10; }, "sector sizes"},
        {"no allocation table", plain, [](QByteArray& b) { SetLe(b, 0x2C, 0); }, "allocation table"},
        {"table outside the file", plain, [](QByteArray& b) { SetLe(b, 0x4C, 0x100000); }, "allocation table"},
        {"more table sectors than the file", plain, [](QByteArray& b) { SetLe(b, 0x2C, 0x7FFFFFFF); },
         "allocation table"},
        {"directory outside the file", plain, [](QByteArray& b) { SetLe(b, 0x30, 0x100000); }, "directory"},
        {"stream chain in a circle", plain, [](QByteArray& b) { SetLe(b, binarycheck::kFat + 2 * 4, 2); },
         "workbook stream is damaged"},
        {"stream longer than the file", plain,
         [](QByteArray& b) { SetLe(b, binarycheck::kStreamEntry + 0x78, 0x7FFFFFF0); }, "longer than the file"},
        {"no workbook stream", plain, [](QByteArray& b) { b[binarycheck::kStreamEntry + 2] = 'x'; },
         "no workbook stream"},
        {"short chain in a circle", shortStream, [](QByteArray& b) { SetLe(b, binarycheck::kMiniFat, 0); },
         "workbook stream is damaged"},
        {"short store missing", shortStream, [](QByteArray& b) { SetLe(b, 1024 + 0x74, 0xFFFFFFFE); },
         "workbook stream is damaged"},
        {"huge sheet", zrsheettest::XlsWorkbook(cells, zrsheettest::XlsShape().Declared(65536, 256)),
         [](QByteArray&) {}, "claims 16777216 places"},
        {"huge string table", zrsheettest::XlsWorkbook(cells, zrsheettest::XlsShape().Strings(0x7FFFFFFF)), [](QByteArray&) {},
         "string table"},
    };
    for (const Case& c : cases) {
        // A copy, because the cases are const and the change works on the array it is given.
        QByteArray file = c.file;
        c.change(file);
        QString why;
        // The huge sheet declares 65536 by 256, which makes the 16777216 places its message names,
        // four times the 1u << 22 passed here.
        const bool ok = zr::convert::CheckBinaryWorkbook(file, 1u << 22, &why);
        if (!c.says) {
            EXPECT_TRUE(ok) << c.what << ": " << why.toStdString();
            // The checks below expect a refusal and would fail for a sound file.
            continue;
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.says))) << c.what << ": " << why.toStdString();
    }
}
