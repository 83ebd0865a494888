/*
 * Checks the curve line-style and point-symbol lists from three sides: the texts in two languages,
 * the combo boxes filled from them, and the conversion between list position and the code kept in
 * a layer. Position and code are tied by list order, so an entry moved or inserted in one language
 * would change what a code means. The tests switch the global language, which the fixture puts
 * back afterwards.
 */
#include "section/electrical/CurveStyleNames.h"

#include "platform/text/ZrLanguage.h"

#include <QComboBox>
#include <QString>

#include <gtest/gtest.h>

namespace zr::section {
namespace {

// Saves the language before a test and restores it after, because SetLanguage changes state that
// outlives the test.
class CurveStyleNamesTest : public ::testing::Test {
protected:
    void SetUp() override { m_language = GetLanguage(); }
    void TearDown() override { SetLanguage(m_language); }
    int m_language = 1;
};

TEST_F(CurveStyleNamesTest, ListsKeepTheirOrderInBothLanguages)
{
    SetLanguage(1);
    const QStringList styles = CurveLineStyleNames();
    ASSERT_EQ(styles.size(), 6);
    EXPECT_EQ(styles.front(), QStringLiteral("Solid"));
    EXPECT_EQ(styles.back(), QStringLiteral("Long Dash Dot"));
    const QStringList symbols = CurvePointSymbolNames(true);
    // Sixteen entries with "None" in front, fifteen without it; the later position limits rest on
    // these sizes.
    ASSERT_EQ(symbols.size(), 16);
    EXPECT_EQ(symbols[0], QStringLiteral("None"));
    EXPECT_EQ(symbols[1], QStringLiteral("Circle"));
    EXPECT_EQ(symbols[15], QStringLiteral("Long Line"));
    EXPECT_EQ(CurvePointSymbolNames(false).front(), QStringLiteral("Circle"));

    SetLanguage(2);
    const QStringList chineseStyles = CurveLineStyleNames();
    const QStringList chineseSymbols = CurvePointSymbolNames(true);
    // Equal sizes in both languages keep a position meaning the same entry after a switch.
    ASSERT_EQ(chineseStyles.size(), styles.size());
    ASSERT_EQ(chineseSymbols.size(), symbols.size());
    EXPECT_EQ(chineseStyles.front(), QString::fromUtf8("实线"));
    EXPECT_EQ(chineseSymbols[0], QString::fromUtf8("无"));
    EXPECT_EQ(chineseSymbols[15], QString::fromUtf8("竖线"));
}

TEST_F(CurveStyleNamesTest, FillingChoosesTheFirstEntry)
{
    SetLanguage(1);
    QComboBox styles;
    // A leftover entry shows that filling replaces the contents: the count must be 6, not 7.
    styles.addItem(QStringLiteral("stale"));
    FillCurveLineStyles(&styles);
    EXPECT_EQ(styles.count(), 6);
    EXPECT_EQ(styles.currentIndex(), 0);
    QComboBox symbols;
    FillCurvePointSymbols(&symbols, true);
    EXPECT_EQ(symbols.count(), 16);
    EXPECT_EQ(symbols.currentText(), QStringLiteral("None"));
    // Refilling the same box without "None" must drop from 16 entries to 15 and choose "Circle"
    // again.
    FillCurvePointSymbols(&symbols, false);
    EXPECT_EQ(symbols.count(), 15);
    EXPECT_EQ(symbols.currentText(), QStringLiteral("Circle"));
}

TEST_F(CurveStyleNamesTest, CodesAndPositionsRoundTrip)
{
    struct Case {
        int position;
        int styleCode;
        int symbolCodeWithNone;
        int symbolCodeWithout;
    };
    // A style at position p has code -(p + 1), so 2 gives -3. Symbols listed with "None" use -p,
    // so 2 gives -2, and without it -(p + 1) again. Values for positions outside a list are
    // fillers that the guards below skip.
    const Case cases[] = {
        {0, -1, 0, -1},
        {2, -3, -2, -3},
        {5, -6, -5, -6},
        {14, -1, -14, -15},
        {15, -1, -15, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        if (c.position < 6) {
            EXPECT_EQ(CurveLineStyleCode(c.position), c.styleCode);
            EXPECT_EQ(CurveLineStylePosition(c.styleCode), c.position);
        }
        EXPECT_EQ(CurvePointSymbolCode(c.position, true), c.symbolCodeWithNone);
        EXPECT_EQ(CurvePointSymbolPosition(c.symbolCodeWithNone, true), c.position);
        if (c.position < 15) {
            EXPECT_EQ(CurvePointSymbolCode(c.position, false), c.symbolCodeWithout);
            EXPECT_EQ(CurvePointSymbolPosition(c.symbolCodeWithout, false), c.position);
        }
    }
    // Codes from a damaged or foreign layer name no entry.
    EXPECT_EQ(CurveLineStylePosition(0), -1);
    // The six styles end at code -6, so -7 is the first one past the list.
    EXPECT_EQ(CurveLineStylePosition(-7), -1);
    EXPECT_EQ(CurveLineStylePosition(3), -1);
    EXPECT_EQ(CurvePointSymbolPosition(-16, true), -1);
    EXPECT_EQ(CurvePointSymbolPosition(1, true), -1);
    // Code 0 stands for "None", which this form of the list lacks.
    EXPECT_EQ(CurvePointSymbolPosition(0, false), -1);
}

} // namespace
} // namespace zr::section
