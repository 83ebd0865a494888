// "Collar Parameters" and "Traces Parameters": numbers as shown, the checks
// of OK, the font list, colours kept only through OK of the caller, and the
// style sections of the settings file.
#include "scene3d/drillholes/dialogs/CDlg3DDHHeadParam.h"
#include "scene3d/drillholes/dialogs/CDlg3DDHLocusParam.h"
#include "scene3d/drillholes/dialogs/CDlg3DDrillHoleLocus.h"
#include "scene3d/drillholes/dialogs/DrillHoleSettings.h"

#include "map/dialogs/MapDialogSettings.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrColorButton.h"
#include "tests/scene3d/drillholes/dialogs/DrillHoleDialogTestSupport.h"

#include <QColor>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using zr::scene3d::drillholes::DHAssayElement;
using zr::scene3d::drillholes::DHGeoAssayParam;
using zr::scene3d::drillholes::DHGeoLithyParam;
using zr::scene3d::drillholes::DHLithyPattern;
using zr::scene3d::drillholes::DHLocusParam;

// The value is rounded to three decimals before trailing zeros are dropped: 1.23456 becomes 1.235,
// and 0.0004 becomes 0.000 and then "0". The zeros of a whole number such as 100 must stay.
TEST(DrillStyleNumbers, ThreeDecimalsWithoutTrailingZeros)
{
    struct Case {
        double value;
        const char* text;
    };
    for (const Case& c : {Case{8.0, "8"}, Case{2.25, "2.25"}, Case{0.0004, "0"}, Case{100, "100"}, Case{-2.5, "-2.5"},
                          Case{1.23456, "1.235"}})
        EXPECT_EQ(zr::scene3d::drillholes::StyleNumberText(c.value), QString::fromLatin1(c.text)) << c.value;
}

class DrillStyleDialogTest : public drawdlg_test::DrillTablesTest {};

// Both sizes must be numbers above zero. The first three cases each spoil one of them and the last
// is accepted.
TEST_F(DrillStyleDialogTest, CollarChecksRefuseSizesThatAreNotPositive)
{
    struct Case {
        const char* symbolSize;
        const char* labelSize;
        bool accepted;
    };
    for (const Case& c : {Case{"0", "10", false}, Case{"8", "-1", false}, Case{"abc", "10", false},
                          Case{"12.5", "9", true}}) {
        // A new dialog for each case, so the texts start from the defaults again and the check for
        // "8" holds on each pass.
        CDlg3DDHHeadParam d;
        // TakeFrom copies the style into the dialog first; OnInitDialog then shows those values in
        // the controls.
        d.TakeFrom(DHLocusParam{});
        d.OnInitDialog();
        EXPECT_EQ(d.m_symbolSize->text(), QStringLiteral("8"));
        EXPECT_EQ(d.m_symbol->currentText(), QStringLiteral("Circular"));
        d.m_symbol->setCurrentIndex(3);
        d.m_symbolSize->setText(QString::fromLatin1(c.symbolSize));
        d.m_labelSize->setText(QString::fromLatin1(c.labelSize));
        EXPECT_EQ(d.OnOK(), c.accepted) << c.symbolSize << " " << c.labelSize;
        if (c.accepted) {
            DHLocusParam style;
            // PutInto writes into a style at its defaults, so the values below can only have come
            // from the dialog.
            d.PutInto(style);
            EXPECT_EQ(style.Symbol, 3);
            EXPECT_DOUBLE_EQ(style.SymbolSize, 12.5);
            EXPECT_DOUBLE_EQ(style.LabelSize, 9.0);
        }
    }
}

TEST_F(DrillStyleDialogTest, TraceOffsetIsFreeAndAFontOfTheOtherLanguageMustBeChosenAgain)
{
    struct Case {
        const char* offset;
        double expected;
    };
    // Unlike the sizes, the offset may be negative or zero, and a text that is no number is
    // accepted and read as 0.
    for (const Case& c : {Case{"-3", -3.0}, Case{"0", 0.0}, Case{"left", 0.0}}) {
        CDlg3DDHLocusParam d;
        d.TakeFrom(DHLocusParam{});
        d.OnInitDialog();
        EXPECT_EQ(d.m_labelFont->count(), 8);
        EXPECT_EQ(d.m_labelFont->currentText(), QStringLiteral("Arial"));
        d.m_labelOffset->setText(QString::fromLatin1(c.offset));
        ASSERT_TRUE(d.OnOK()) << c.offset;
        EXPECT_DOUBLE_EQ(d.LabelOffset, c.expected);
    }
    DHLocusParam chinese;
    // The list holds the fonts under their English names here, so a Chinese name matches no entry.
    // The selection stays at -1 and OK refuses rather than swap the font silently.
    chinese.LabelFont = QStringLiteral("黑体");
    CDlg3DDHLocusParam d;
    d.TakeFrom(chinese);
    d.OnInitDialog();
    EXPECT_EQ(d.m_labelFont->currentIndex(), -1);
    EXPECT_FALSE(d.OnOK());
    d.m_labelFont->setCurrentIndex(d.m_labelFont->findText(QStringLiteral("SimHei")));
    // The font is valid by now, so this refusal comes from the scale spacing alone, for which 0 is
    // not enough.
    d.m_scaleSpace->setText(QStringLiteral("0"));
    EXPECT_FALSE(d.OnOK());
    d.m_scaleSpace->setText(QStringLiteral("25"));
    ASSERT_TRUE(d.OnOK());
    DHLocusParam style;
    d.PutInto(style);
    EXPECT_EQ(style.LabelFont, QStringLiteral("SimHei"));
    EXPECT_DOUBLE_EQ(style.ScaleSpace, 25.0);
}

TEST_F(DrillStyleDialogTest, APickedColourReachesTheDrawingOnlyThroughOk)
{
    CDlg3DDrillHoleLocus drawing;
    drawing.SetScene(&scene);
    drawing.OnInitDialog();
    const std::uint32_t before = drawing.DHLocus_Param.clrLocus;
    struct Case {
        int answer;
        std::uint32_t expected;
    };
    // The order matters: the rejected case runs first, while the drawing still has its old colour.
    // After the accepted one the colour is already blue and a rejection could no longer be told
    // apart from it.
    for (const Case& c : {Case{QDialog::Rejected, before}, Case{QDialog::Accepted, 0x00FF0000u}}) {
        // This runs inside OnTraceParameters, through the runner set by the fixture. The cast to a
        // reference throws if a dialog of another type is opened.
        modalAnswer = [&](QDialog& dialog) {
            auto& traces = dynamic_cast<CDlg3DDHLocusParam&>(dialog);
            // Blue sits in the third byte of the packed colour, so QColor(0, 0, 255) arrives as
            // 0x00FF0000.
            zr::ZrUiScript::PushColorAnswer(QColor(0, 0, 255));
            traces.OnLocusColor();
            EXPECT_EQ(traces.clrLocus, 0x00FF0000u);
            EXPECT_EQ(traces.m_locusColor->ShownColor(), 0x00FF0000u);
            // The runner only returns a result code and presses no button, so OnOK has to be
            // called here to make the dialog take over its fields.
            if (c.answer == QDialog::Accepted)
                traces.OnOK();
            return c.answer;
        };
        drawing.OnTraceParameters();
        EXPECT_EQ(drawing.DHLocus_Param.clrLocus, c.expected);
    }
    // A cancelled colour chooser keeps the colour.
    CDlg3DDHHeadParam head;
    head.TakeFrom(DHLocusParam{});
    head.OnInitDialog();
    // An invalid QColor is what Qt's colour chooser returns when it is cancelled.
    zr::ZrUiScript::PushColorAnswer(QColor());
    head.OnSymbolColor();
    EXPECT_EQ(head.clrSymbol, DHLocusParam{}.clrSymbol);
}

TEST_F(DrillStyleDialogTest, StyleLithologyAndAssaySectionsRoundTrip)
{
    // The table needs no lithology columns, as the settings look it up by name only.
    ZrDataBase* lith = Table(QStringLiteral("Lithology.zdb"), {{QStringLiteral("HoleNumber"), true, {QStringLiteral("H1")}}});
    DHLocusParam style;
    style.Symbol = 2;
    style.SymbolSize = 4.75;
    style.clrSymbol = 0x00FFFFFF;
    style.LabelFont = QStringLiteral("KaiTi");
    style.DepthLabelSize = 7.5;
    style.clrDepthLabel = 0x00010203;
    DHGeoLithyParam lithy;
    // The folder is deliberately not the scratch folder: only the file name is stored, and loading
    // puts in the path of the open database that bears it.
    lithy.LithyDB = QStringLiteral("C:\\data\\Lithology.zdb");
    lithy.LithyID = 0;
    lithy.LithyFrom = 1;
    lithy.LithyTo = 2;
    lithy.LithyGeoID = 3;
    lithy.LithyDiameter = 3.25;
    lithy.Patterns = {{QStringLiteral("GR"), 1, QStringLiteral("Granite"), 4, 0x0000FF, 0xFFFFFF},
                      {QStringLiteral("SH"), 0, QStringLiteral("Shale"), 7, 0x00FF00, 0x000000}};
    DHGeoAssayParam assay;
    assay.AssayDB = dir.File(QStringLiteral("lithology.ZDB"));
    assay.AssayMinDiameter = 2.5;
    assay.AssayIsLog = 1;
    assay.Elements = {{QStringLiteral("Cu"), 3, 0x0000FF}, {QStringLiteral("Au"), 4, 0x00FFFF}};
    {
        // The three sections go into one file through separate objects, so each Write has to keep
        // the sections already there.
        zr::mapdlg::MapDialogSettings s1(IniPath(), QStringLiteral("DHLocus_Param"), Folder());
        zr::scene3d::drillholes::SaveLocusParamSettings(s1, style);
        ASSERT_TRUE(s1.Write());
        zr::mapdlg::MapDialogSettings s2(IniPath(), QStringLiteral("DHGeoLithy"), Folder());
        zr::scene3d::drillholes::SaveLithySettings(s2, lithy);
        ASSERT_TRUE(s2.Write());
        zr::mapdlg::MapDialogSettings s3(IniPath(), QStringLiteral("DHGeoAssay"), Folder());
        zr::scene3d::drillholes::SaveAssaySettings(s3, assay);
        ASSERT_TRUE(s3.Write());
    }
    const zr::mapdlg::MapDialogSettings lithySection(IniPath(), QStringLiteral("DHGeoLithy"), Folder());
    EXPECT_EQ(lithySection.Text(QStringLiteral("LithyDB")), QStringLiteral("Lithology.zdb"));
    // Real numbers are written with six decimals and colours as decimal integers, so 0xFFFFFF
    // becomes 16777215.
    EXPECT_EQ(lithySection.Text(QStringLiteral("LithyDiameter")), QStringLiteral("3.250000"));
    EXPECT_EQ(lithySection.Text(QStringLiteral("VeinBackClr-0")), QStringLiteral("16777215"));

    DHLocusParam style2;
    zr::scene3d::drillholes::LoadLocusParamSettings(
        zr::mapdlg::MapDialogSettings(IniPath(), QStringLiteral("DHLocus_Param"), Folder()), style2);
    // A field left at its default compares equal even if it was never stored. A new field is
    // covered only if it gets another value above.
    EXPECT_EQ(style2, style);
    DHGeoLithyParam lithy2;
    zr::scene3d::drillholes::LoadLithySettings(
        zr::mapdlg::MapDialogSettings(IniPath(), QStringLiteral("DHGeoLithy"), Folder()), lithy2, Open());
    // The name is found among the open databases, ignoring case.
    EXPECT_EQ(lithy2.database, lith);
    EXPECT_EQ(lithy2.LithyDB, lith->GetDbPath());
    EXPECT_EQ(lithy2.Patterns, lithy.Patterns);
    EXPECT_DOUBLE_EQ(lithy2.LithyDiameter, 3.25);
    DHGeoAssayParam assay2;
    // Set beforehand so that a path left alone can be told from one that was cleared.
    assay2.AssayDB = QStringLiteral("kept");
    zr::scene3d::drillholes::LoadAssaySettings(
        zr::mapdlg::MapDialogSettings(IniPath(), QStringLiteral("DHGeoAssay"), Folder()), assay2, {});
    // No open database of the name: the block keeps its own.
    EXPECT_EQ(assay2.database, nullptr);
    EXPECT_EQ(assay2.AssayDB, QStringLiteral("kept"));
    // The missing database holds back only the database and its path; sizes, logarithm and
    // elements are loaded all the same.
    EXPECT_DOUBLE_EQ(assay2.AssayMinDiameter, 2.5);
    EXPECT_EQ(assay2.AssayIsLog, 1);
    EXPECT_EQ(assay2.Elements, assay.Elements);
}

TEST_F(DrillStyleDialogTest, SectionsOtherProgramsWroteReadAsTheyRead)
{
    QFile ini(IniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // The text is written raw to fix the key pattern: a name, a dash and a zero-based entry
    // number. Entry 1 has no VeinVeinClr-1, and the numbers include a negative colour, a word and
    // an empty value.
    ini.write("[DHGeoLithy]\r\nVeinCount=3\r\n"
              "VeinID-0=GR\r\nVeinstrDraw-0=1\r\nVeinstrCode-0=Granite\r\nVeinVeinID-0=2\r\nVeinVeinClr-0=255\r\n"
              "VeinBackClr-0=-1\r\n"
              "VeinID-1=SH\r\nVeinstrDraw-1=1\r\nVeinstrCode-1=Shale\r\nVeinVeinID-1=3\r\nVeinBackClr-1=0\r\n"
              "VeinID-2=QZ\r\nVeinstrDraw-2=0\r\nVeinstrCode-2=Quartz\r\nVeinVeinID-2=5\r\nVeinVeinClr-2=65280\r\n"
              "VeinBackClr-2=16777215\r\nLithyDiameter=abc\r\n"
              "[DHGeoAssay]\r\nAssayMinDiameter=2.500000\r\nElementCount=2147483647\r\n"
              "ElementName-0=Cu\r\nElementIndex-0=4\r\nclrElement-0=255\r\n"
              "[DHLocus_Param]\r\nSymbolSize=\r\nLabelSize=12.000000\r\n");
    ini.close();
    DHGeoLithyParam lithy;
    // This pattern must be replaced, not added to: with it the count below would be 3 instead of
    // 2.
    lithy.Patterns.push_back({});
    zr::scene3d::drillholes::LoadLithySettings(
        zr::mapdlg::MapDialogSettings(IniPath(), QStringLiteral("DHGeoLithy"), Folder()), lithy, Open());
    // Entry 1 lacks its stroke colour: entries 0 and 2 come back.
    ASSERT_EQ(lithy.Patterns.size(), 2u);
    EXPECT_EQ(lithy.Patterns[0].VeinID, QStringLiteral("GR"));
    // The -1 in the file is read as a signed number and fills all 32 bits of the unsigned colour.
    EXPECT_EQ(lithy.Patterns[0].VeinBackClr, 0xFFFFFFFFu);
    // The list closes up over the dropped entry, so entry 2 of the file is at position 1 and
    // positions no longer match the numbers in the keys.
    EXPECT_EQ(lithy.Patterns[1].VeinID, QStringLiteral("QZ"));
    EXPECT_EQ(lithy.Patterns[1].VeinstrDraw, 0);
    EXPECT_DOUBLE_EQ(lithy.LithyDiameter, 0.0); // a bad number reads as 0
    // A count far beyond what the section holds keeps what it does hold.
    DHGeoAssayParam assay;
    zr::scene3d::drillholes::LoadAssaySettings(
        zr::mapdlg::MapDialogSettings(IniPath(), QStringLiteral("DHGeoAssay"), Folder()), assay, Open());
    EXPECT_DOUBLE_EQ(assay.AssayMinDiameter, 2.5);
    // The count in the file is the largest 32-bit signed integer, so memory must not be set aside
    // by it. Only entry 0 has keys, hence one element.
    ASSERT_EQ(assay.Elements.size(), 1u);
    EXPECT_EQ(assay.Elements[0].ElementIndex, 4);
    // An empty or missing key leaves the field at its default.
    DHLocusParam style;
    zr::scene3d::drillholes::LoadLocusParamSettings(
        zr::mapdlg::MapDialogSettings(IniPath(), QStringLiteral("DHLocus_Param"), Folder()), style);
    // An empty value is not a bad number: "SymbolSize=" keeps the default 8, whereas "abc" above
    // became 0. LabelSize is present and read as 12, and DepthLabelSize is missing and stays at
    // 10.
    EXPECT_DOUBLE_EQ(style.SymbolSize, 8.0);
    EXPECT_DOUBLE_EQ(style.LabelSize, 12.0);
    EXPECT_DOUBLE_EQ(style.DepthLabelSize, 10.0);
    EXPECT_EQ(style.clrDepthLabel, 0x141414u);
}

} // namespace
