/*
 * Pins the exact bytes of the four colour file formats, the palette matching behind the VEL
 * records, and the way the save dialog picks a format, refuses or overwrites. The byte builders
 * are first compared with bytes spelled out in the tests. The dialog tests then compare written
 * files with the output of those same builders, so a format error shows in the first group and an
 * error in the dialog's flow in the second. Answers to message boxes and file dialogs are scripted
 * and must be pushed before the OnOK or OnBrowse call that uses them.
 */
#include "map/dialogs/CDlgColorSaveAs.h"
#include "map/dialogs/ColorTemplateExport.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/common/TestSupport.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using zr::items::ColorRef;
using zr::items::MakeColorRef;

const ColorRef kRed = MakeColorRef(255, 0, 0);
const ColorRef kGreen = MakeColorRef(0, 128, 0);
const ColorRef kBlue = MakeColorRef(0, 0, 255);

// Opened without text translation, so CR LF endings are compared as written. A file that cannot be
// opened yields no bytes, which fails against the non-empty contents expected by the callers.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(ColorFileBytes, TemplateListsColoursLastFirstInSevenColumns)
{
    // Red is first in the legend yet last in the file. An empty legend still gets its heading
    // line.
    EXPECT_EQ(zr::ColorTblBytes({kRed, kBlue}), QByteArray("{   red  green   blue  }\r\n"
                                                           "      0      0    255\r\n"
                                                           "    255      0      0\r\n"));
    EXPECT_EQ(zr::ColorTblBytes({}), QByteArray("{   red  green   blue  }\r\n"));
}

TEST(ColorFileBytes, TemplateReadsBackThroughTheTemplateReader)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("t.tbl"));
    // The fourth colour has three different channels, so swapping red and blue anywhere on the
    // round trip would show.
    zr::ColorLegendEntry legend{QStringLiteral("L"), {kRed, kGreen, kBlue, MakeColorRef(1, 2, 3)}, {}};
    ASSERT_TRUE(zr::WriteColorFile(path, zr::ColorFileFormat::Tbl, legend, {}));
    std::vector<ColorRef> read;
    zr::items::ReadColorTemplate(path, read);
    // The writer puts the last colour first and the reader keeps file order, so the colours come
    // back reversed.
    const std::vector<ColorRef> reversed(legend.colours.rbegin(), legend.colours.rend());
    EXPECT_EQ(read, reversed);
}

TEST(ColorFileBytes, ColourMapPositionsRunFromLastToFirst)
{
    // Positions are spread evenly from 0 to 100, a step of 100 / (n - 1): two colours land on 0
    // and 100, three on 0, 50 and 100. The last colour gets position 0.
    EXPECT_EQ(zr::ColorClrBytes({kRed, kBlue}), QByteArray("ColorMap 2 1\r\n"
                                                           "0.000000 000 000 255 255\r\n"
                                                           "100.000000 255 000 000 255\r\n"));
    EXPECT_EQ(zr::ColorClrBytes({kRed, kGreen, kBlue}), QByteArray("ColorMap 2 1\r\n"
                                                                   "0.000000 000 000 255 255\r\n"
                                                                   "50.000000 000 128 000 255\r\n"
                                                                   "100.000000 255 000 000 255\r\n"));
    // One colour spans the whole map instead of dividing by zero.
    EXPECT_EQ(zr::ColorClrBytes({kGreen}), QByteArray("ColorMap 2 1\r\n"
                                                      "0.000000 000 128 000 255\r\n"
                                                      "100.000000 000 128 000 255\r\n"));
}

TEST(ColorFileBytes, LevelFileTakesTheLastValueKnown)
{
    const QByteArray head = "LVL3\r\n'Level Flags LColor LStyle LWidth FVersion FFGColor FBGColor FPattern "
                            "OffsetX OffsetY ScaleX ScaleY Angle Coverage\r\n";
    // Values belong to colours by index, while rows run from the last colour back. Blue has index
    // 2 and no value, and no row comes before it, so its level is 0. Green then takes 20 and red
    // -1.5.
    EXPECT_EQ(zr::ColorLvlBytes({kRed, kGreen, kBlue}, {-1.5, 20.0}),
              head
                  + "0.000000 1 \"Black\" \"Solid\" 0 1 \"R0 G0 B255 A255\" \"R0 G0 B255 A255\" \"Solid\" 0 0 1 1 0 0\r\n"
                    "20.000000 1 \"Black\" \"Solid\" 0 1 \"R0 G128 B0 A255\" \"R0 G128 B0 A255\" \"Solid\" 0 0 1 1 0 0\r\n"
                    "-1.500000 1 \"Black\" \"Solid\" 0 1 \"R255 G0 B0 A255\" \"R255 G0 B0 A255\" \"Solid\" 0 0 1 1 0 0\r\n");
    // Values missing in the middle repeat the level of the row before.
    const QByteArray rows = zr::ColorLvlBytes({kRed, kGreen, kBlue}, {7.0, 8.0, 9.0, 10.0}).mid(head.size());
    // Blue is the first row and takes the value at its own index, 9. The surplus fourth value, 10,
    // belongs to no colour and is not used.
    EXPECT_TRUE(rows.startsWith("9.000000 1"));
}

TEST(ColorPalette, RgbToHsv)
{
    // Hue is in degrees, saturation and value run from 0 to 1, and black is marked by hue -1. For
    // (102, 51, 51) the value is 102 / 255 = 0.4 and the saturation (102 - 51) / 102 = 0.5. For
    // magenta (0 - 255) / 255 gives -1, or -60 degrees, which wraps to 300.
    const struct {
        ColorRef c;
        double h, s, v;
    } cases[] = {
        {MakeColorRef(0, 0, 0), -1.0, 0.0, 0.0},
        {MakeColorRef(255, 255, 255), 60.0, 0.0, 1.0},  // grey: h' is 1
        {MakeColorRef(255, 0, 0), 0.0, 1.0, 1.0},
        {MakeColorRef(0, 255, 0), 120.0, 1.0, 1.0},
        {MakeColorRef(0, 0, 255), 240.0, 1.0, 1.0},
        {MakeColorRef(255, 0, 255), 300.0, 1.0, 1.0},   // negative hue wrapped
        {MakeColorRef(102, 51, 51), 0.0, 0.5, 0.4},
    };
    for (const auto& c : cases) {
        const zr::Hsv hsv = zr::RgbToHsv(c.c);
        EXPECT_NEAR(hsv.h, c.h, 1e-9) << c.c;
        EXPECT_NEAR(hsv.s, c.s, 1e-9) << c.c;
        EXPECT_NEAR(hsv.v, c.v, 1e-9) << c.c;
    }
}

TEST(ColorPalette, NearestColourRule)
{
    // Palette numbers count from 1, so the result is the entry's index plus one. Red and blue
    // appear twice to pin which of two equal entries wins.
    const zr::ColorPalette palette = {
        {255, 0, 0},      // 1 red
        {0, 0, 255},      // 2 blue
        {255, 0, 0},      // 3 red again
        {128, 128, 128},  // 4 grey
        {0, 0, 255},      // 5 blue again
        {0, 0, 0},        // 6 black
    };
    const struct {
        ColorRef c;
        int want;
    } cases[] = {
        {MakeColorRef(255, 0, 0), 1},      // exact: the lower of two equal entries
        {MakeColorRef(0, 0, 255), 2},
        {MakeColorRef(240, 10, 10), 1},
        {MakeColorRef(128, 128, 128), 4},
        {MakeColorRef(10, 10, 10), 6},
        {MakeColorRef(0, 0, 0), 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zr::NearestPaletteColor(palette, c.c), c.want) << c.c;
    // With no entries to compare the answer is still 1, the number that VEL records carry when
    // there is no palette.
    EXPECT_EQ(zr::NearestPaletteColor({}, kRed), 1);
    // A grey's hue (60 by the rule for no spread) plays no part: it sits on
    // the cone's axis and finds the grey of its own value, not a coloured
    // entry nearer in hue.
    const zr::ColorPalette greys = {{200, 200, 0}, {60, 60, 60}, {77, 77, 77}, {0, 200, 0}};
    EXPECT_EQ(zr::NearestPaletteColor(greys, MakeColorRef(77, 77, 77)), 3);
    // 62 lies 2 away from the grey 60 and 15 away from the grey 77, so entry 2 wins.
    EXPECT_EQ(zr::NearestPaletteColor(greys, MakeColorRef(62, 62, 62)), 2);
}

TEST(ColorFileBytes, VelRecordsCarryPaletteNumbersAndValues)
{
    const zr::ColorPalette palette = {{0, 0, 255}, {255, 0, 0}, {0, 128, 0}};
    const QByteArray b = zr::ColorVelBytes({kRed, kGreen, kBlue}, {3.5}, palette);
    // An 8-byte head, six bytes of signature and a 16-bit count, is followed by one 139-byte
    // record for each colour.
    ASSERT_EQ(b.size(), 8 + 3 * 139);
    EXPECT_EQ(b.left(6), QByteArray("ZVEL60"));
    EXPECT_EQ(qFromLittleEndian<quint16>(b.constData() + 6), 3);
    // Records run from the last colour to the first. Blue is palette entry 1, green entry 3 and
    // red entry 2.
    const int wantNumber[] = {1, 3, 2};  // blue, green, red
    // The single value belongs to colour 0, red, which is the last record. Blue and green have
    // none and get 0.
    const double wantValue[] = {0.0, 0.0, 3.5};
    for (int r = 0; r < 3; ++r) {
        const char* rec = b.constData() + 8 + r * 139;
        // Starting from zeros makes the comparison cover the whole record: a byte not set below
        // must be zero in the file too.
        QByteArray expected(139, '\0');
        qToLittleEndian<qint16>(1, expected.data());
        expected[2] = 1;
        expected[3] = 1;
        qToLittleEndian<float>(0.05f, expected.data() + 8);
        expected[12] = 1;
        qToLittleEndian<float>(10.0f, expected.data() + 13);
        qToLittleEndian<float>(10.0f, expected.data() + 17);
        // The fields are packed without padding, so offsets such as 13, 67 and 130 are not
        // aligned. The endian helpers copy bytes and can write there, where a cast to double*
        // could not be relied on.
        qToLittleEndian<qint32>(wantNumber[r], expected.data() + 67);
        qToLittleEndian<double>(wantValue[r], expected.data() + 130);
        expected[138] = 1;
        // Hex text keeps the many zero bytes readable when a record differs.
        EXPECT_EQ(QByteArray(rec, 139).toHex(), expected.toHex()) << r;
    }
    // Without a palette every colour is number 1.
    const QByteArray none = zr::ColorVelBytes({kRed, kBlue}, {}, {});
    ASSERT_EQ(none.size(), 8 + 2 * 139);
    EXPECT_EQ(qFromLittleEndian<qint32>(none.constData() + 8 + 67), 1);
    EXPECT_EQ(qFromLittleEndian<qint32>(none.constData() + 8 + 139 + 67), 1);
    // More colours than the 16-bit count holds is refused, not truncated.
    EXPECT_TRUE(zr::ColorVelBytes(std::vector<ColorRef>(70000, kRed), {}, {}).isEmpty());
}

TEST(ColorFileBytes, FormatFromExtension)
{
    // The format comes from the text after the last dot, in any letter case, or from the whole
    // name when it has no dot. That is why "tbl" alone is accepted while "a.tbl.bak" is not.
    const struct {
        const char* name;
        zr::ColorFileFormat want;
    } cases[] = {
        {"a.vel", zr::ColorFileFormat::Vel},  {"a.CLR", zr::ColorFileFormat::Clr},
        {"x.y.Lvl", zr::ColorFileFormat::Lvl}, {"t.tbl", zr::ColorFileFormat::Tbl},
        {"tbl", zr::ColorFileFormat::Tbl},     {"a.txt", zr::ColorFileFormat::Unknown},
        {"a.tbl.bak", zr::ColorFileFormat::Unknown}, {"a.", zr::ColorFileFormat::Unknown},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zr::ColorFileFormatOf(QString::fromUtf8(c.name)), c.want) << c.name;
}

class ColorSaveAsDialog : public ::testing::Test {
protected:
    // The refusal tests compare messages with literal English texts, so the language is fixed
    // before each test instead of depending on what ran earlier.
    void SetUp() override { zr::SetLanguage(1); }
    // Builds a fresh dialog, so its result starts at 0 and the first legend is selected. The
    // second legend has no colours, which one of the refusals needs. The palette must stay equal
    // to the one used for the expected VEL bytes.
    std::unique_ptr<CDlgColorSaveAs> Make()
    {
        auto dlg = std::make_unique<CDlgColorSaveAs>(std::vector<zr::ColorLegendEntry>{
            {QStringLiteral("Legend A"), {kRed, kBlue}, {1.0, 2.0}},
            {QStringLiteral("Empty"), {}, {}},
        });
        dlg->SetPalette({{255, 0, 0}, {0, 0, 255}});
        dlg->SetFolder(dir.Path());
        return dlg;
    }
    zrtest::ScratchDir dir;
    // Held as a member so that it lives through the whole test, around each dialog call that takes
    // a scripted answer.
    zr::ZrScriptedUi scripted;
};

TEST_F(ColorSaveAsDialog, WritesTheFormatOfTheExtension)
{
    const std::vector<ColorRef> colours{kRed, kBlue};
    const std::vector<double> values{1.0, 2.0};
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"a.tbl", zr::ColorTblBytes(colours)},
        {"b.CLR", zr::ColorClrBytes(colours)},
        {"c.lvl", zr::ColorLvlBytes(colours, values)},
        {"d.vel", zr::ColorVelBytes(colours, values, {{255, 0, 0}, {0, 0, 255}})},
    };
    for (const auto& c : cases) {
        auto dlg = Make();
        // The legend is never chosen in this test, so the expected bytes depend on the first one
        // being preselected.
        EXPECT_EQ(dlg->LegendList()->currentText(), QStringLiteral("Legend A"));
        dlg->FileEdit()->setText(QString::fromUtf8(c.name));
        ASSERT_TRUE(dlg->OnOK()) << c.name;
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(FileBytes(dir.File(QString::fromUtf8(c.name))), c.bytes) << c.name;
    }
}

TEST_F(ColorSaveAsDialog, RefusalsKeepTheDialogOpenAndWriteNothing)
{
    const QString existing = dir.File(QStringLiteral("keep.tbl"));
    {
        // The inner scope closes the file, so "old" is on disk before a dialog looks at it.
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    const struct {
        const char* name;
        int legend;
        // Null means that a message must appear but its text is not compared.
        const char* message;
    } cases[] = {
        {"", 0, nullptr},
        {"out.txt", 0, "The corresponding format was not found, please enter it again!"},
        {"out", 0, "The corresponding format was not found, please enter it again!"},
        {"out.tbl", 1, "Version upgrade, please redraw the color bar of grid!"},
        {"keep.tbl", 0, "The file already exists, Whether to replace it?"},  // answered No
    };
    for (const auto& c : cases) {
        auto dlg = Make();
        // Clearing first lets each case count exactly one message of its own.
        zr::ZrUiScript::ClearRecords();
        zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
        dlg->FileEdit()->setText(QString::fromUtf8(c.name));
        dlg->LegendList()->setCurrentIndex(c.legend);
        EXPECT_FALSE(dlg->OnOK()) << c.name;
        EXPECT_EQ(dlg->result(), 0) << c.name;
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1) << c.name;
        if (c.message)
            EXPECT_EQ(zr::ZrUiScript::ShownMessages().front(), QString::fromUtf8(c.message));
        // The folder listing catches a stray new file, and the byte check after it catches a
        // changed old one.
        EXPECT_EQ(QDir(dir.Path()).entryList(QDir::Files), QStringList{QStringLiteral("keep.tbl")}) << c.name;
        EXPECT_EQ(FileBytes(existing), QByteArray("old"));
    }
    // Yes replaces it.
    auto dlg = Make();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    dlg->FileEdit()->setText(QStringLiteral("keep.tbl"));
    EXPECT_TRUE(dlg->OnOK());
    EXPECT_EQ(FileBytes(existing), zr::ColorTblBytes({kRed, kBlue}));
}

TEST_F(ColorSaveAsDialog, BrowseTakesNameAndFolder)
{
    auto dlg = Make();
    const QString sub = dir.File(QStringLiteral("sub"));
    // The folder has to exist beforehand, because writing a colour file does not create missing
    // folders.
    ASSERT_TRUE(QDir().mkpath(sub));
    zr::ZrUiScript::PushFileAnswer(sub + QStringLiteral("/bar.lvl"));
    dlg->OnBrowse();
    EXPECT_EQ(dlg->FileEdit()->text(), QStringLiteral("bar.lvl"));
    ASSERT_TRUE(dlg->OnOK());
    // The dialog was set up with the scratch folder, so finding the file in sub shows that
    // browsing replaced the folder and not just the name.
    EXPECT_EQ(FileBytes(sub + QStringLiteral("/bar.lvl")), zr::ColorLvlBytes({kRed, kBlue}, {1.0, 2.0}));
}

TEST(ColorFileWrite, UnwritablePathWritesNothing)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("no/such/folder/x.tbl"));
    EXPECT_FALSE(zr::WriteColorFile(path, zr::ColorFileFormat::Tbl, {QStringLiteral("L"), {kRed}, {}}, {}));
    EXPECT_FALSE(QFileInfo::exists(path));
    // Here the folder is writable, so the refusal can only come from the unknown format, and not
    // even an empty file may be left behind.
    EXPECT_FALSE(zr::WriteColorFile(dir.File(QStringLiteral("x.txt")), zr::ColorFileFormat::Unknown,
                                    {QStringLiteral("L"), {kRed}, {}}, {}));
    EXPECT_TRUE(QDir(dir.Path()).entryList(QDir::Files).isEmpty());
}

} // namespace
