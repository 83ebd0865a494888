// The formula language: tokens and their priorities, the results of formulas
// over numbers, columns, text columns and arrays, and the refusals with the
// place in the formula they name.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "database/tools/calc/Calculator.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrLanguage.h"

namespace {

// The calculator's null stands for a missing value, an undefined result and a false comparison
// alike: 1>2 gives N, not 0.
constexpr double N = CALC_NULL;

// A copy of what one run produced, as the tokens are freed before Eval returns. number counts for
// a plain number, values for a column (one entry) or an array (one entry per element); error and
// position are set only on a refusal.
struct CalcOutcome {
    bool ok = false;
    uint32_t kind = 0;
    double number = 0;
    std::vector<CalcValue> values;
    QString error;
    int position = 0;
};

// A database with one line of five points, whose columns hold nulls, zeros, negative numbers,
// texts and a shortened column, so that one formula meets several rules at once. Eval takes a
// formula through the whole run on that line.
class CalculatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fixes the language of the messages, since the refusals are compared with English text.
        zr::SetLanguage(1);
        db = std::make_unique<ZrDataBase>();
        db->AddChannel(QStringLiteral("a"), ZR_STYLE_NUMERIC);
        db->AddChannel(QStringLiteral("b"), ZR_STYLE_NUMERIC);
        db->AddChannel(QStringLiteral("short"), ZR_STYLE_NUMERIC);
        db->AddChannel(QStringLiteral("t"), ZR_STYLE_TEXT);
        db->AddChannel(QStringLiteral("Mag Total"), ZR_STYLE_NUMERIC);
        std::vector<int> arr, arr2;
        db->AddArrayChannel(QStringLiteral("arr"), 3, 1, arr);
        db->AddArrayChannel(QStringLiteral("arr2"), 2, 1, arr2);
        const int index = db->AddLine(5, QStringLiteral("Line"), QStringLiteral("10"));
        line = db->GetLine(index);
        Set("a", {1, -2, N, 10, 0.5});
        Set("b", {2, 0, 3, N, 4});
        Set("short", {7, 8, 9, 0, 0});
        // Removes the two points from index 3 on, so this column has three values while the others
        // have five.
        Ch("short")->DeletePoint(3, 2);
        Set("Mag Total", {1, 2, 3, 4, 5});
        // Only rows 0 and 3 read as numbers; the others are words or empty.
        const std::vector<QString> texts = {"1", "abc", "", "2.5", "x"};
        for (int i = 0; i < 5; ++i)
            Ch("t")->SetData(i, texts[size_t(i)]);
        SetIndex(arr[0], {1, 2, 3, 4, 5});
        SetIndex(arr[1], {10, 20, 30, 40, 50});
        // arr starts its third element with a null, and arr2 has no third element at all. The
        // array formulas tell these two kinds of gap apart.
        SetIndex(arr[2], {N, 1, 2, 3, 4});
        SetIndex(arr2[0], {1, 1, 1, 1, 1});
        SetIndex(arr2[1], {2, 2, 2, 2, 2});
    }

    ZrChannel* Ch(const char* name) { return line->GetChannel(db->GetChannelIndex(QString::fromUtf8(name))); }
    void Set(const char* name, const std::vector<double>& v) { Ch(name)->SetChannelData(v.data(), int(v.size())); }
    void SetIndex(int index, const std::vector<double>& v)
    {
        line->GetChannel(index)->SetChannelData(v.data(), int(v.size()));
    }

    // The whole run of one line, as the calculator dialog does it.
    CalcOutcome Eval(const QString& text)
    {
        CalcOutcome out;
        // A copy, because the syntax check rewrites the string it is given, replacing the signs
        // for pi and e by digits. The tokens must then be made from the rewritten text.
        QString formula = text;
        Calculator calc(db.get(), formula);
        // Takes message and place from the calculator, which keeps them itself; they can still be
        // read after the tokens are freed.
        auto refused = [&] {
            out.error = calc.GetErrorText();
            out.position = calc.GetErrorPosition();
            return out;
        };
        if (!calc.CheckFormulaSyntax(formula))
            return refused();
        CalcToken* head = calc.TokenizeFormula(formula);
        if (!head || !calc.ValidateTokens(head))
            return refused();
        // The values are loaded into the tokens after validation has accepted the names and before
        // evaluation uses them.
        calc.LoadLineValues(line, head);
        if (!calc.EvaluateFormula(head)) {
            Calculator::FreeTokens(head);
            return refused();
        }
        // Evaluation reduces the token list in place, until the head alone is left and carries the
        // result.
        EXPECT_EQ(head->next, nullptr);
        out.ok = true;
        out.kind = head->kind;
        out.number = head->number;
        out.values = head->values;
        // The values are copied out above, so the token can go now.
        Calculator::FreeTokens(head);
        return out;
    }

    // Reads through ValueAt, so the comparison gets numbers whatever the value holds inside.
    static std::vector<double> Numbers(const CalcValue& v)
    {
        std::vector<double> out;
        for (int i = 0; i < v.Count(); ++i)
            out.push_back(v.ValueAt(i));
        return out;
    }

    std::unique_ptr<ZrDataBase> db;
    ZrLine* line = nullptr;
};

void ExpectValues(const std::vector<double>& got, const std::vector<double>& want, const QString& formula)
{
    ASSERT_EQ(got.size(), want.size()) << formula.toStdString();
    for (size_t i = 0; i < want.size(); ++i) {
        // If either side is null, both must be; a number close to the null is not accepted.
        // Otherwise the tolerance grows with the size of the wanted value: for 1e20 it is 1e8, and
        // for values up to 1 it stays at 1e-12.
        if (want[i] == N || got[i] == N)
            EXPECT_EQ(got[i], want[i]) << formula.toStdString() << " element " << i;
        else
            EXPECT_NEAR(got[i], want[i], 1e-12 * std::max(1.0, std::fabs(want[i])))
                << formula.toStdString() << " element " << i;
    }
}

TEST_F(CalculatorTest, NumberFormulas)
{
    // Operators of equal rank go from left to right: 2-3-4 is -5 and 8/2*2 is 8. True is 1 and
    // false is null. For plain numbers && takes a negative number or a null as true, whereas ?:
    // takes a null as false. The remainder has the sign of the dividend, so -7%3 is -1, and log is
    // the logarithm to base ten.
    const struct {
        const char* formula;
        double want;
    } cases[] = {
        {"2+3*4", 14},           {"(2+3)*4", 20},         {"2*3+4*5", 26},         {"8/2*2", 8},
        {"2-3-4", -5},           {"-5", -5},              {"2--3", 5},             {"2*-3", -6},
        {"-(1+2)*2", -6},        {"-7%3", -1},            {"1+2>2&&3<4", 1},       {"1>2", N},
        {"2>=2", 1},             {"3!=3", N},             {"Null+1", N},           {"Null>1", 1},
        {"Null&&1", 1},          {"-2&&3", 1},            {"0||0", N},             {"1/0", N},
        {"5%0", N},              {"sqrt(-1)", N},         {"ln(0)", N},            {"log(1000)", 3},
        {"ln(1)", 0},            {"pow(10,20)", 1e20},    {"pow(2,-1)", 0.5},      {"min(Null,3)", 3},
        {"max(2,7)", 7},         {"min(4, 2.5)", 2.5},    {"round(2.5)", 3},       {"round(Null)", N},
        {"sign(-3)", -1},        {"sign(Null)", N},       {"abs(-4)", 4},          {"floor(-1.5)", -2},
        {"ceil(1.2)", 2},        {"asin(2)", N},          {"sin(0)", 0},           {"-sin(0)", 0},
        {"1?2:3", 2},            {"0?2:3", 3},            {"Null?2:3", 3},         {"sin((1)?(0):(2))", 0},
        {"2 + 3 * 4", 14},       {".5*4", 2},             {"\xcf\x80*2", 6.283185307179586},
        // Overflow of a plain number gives the null, never an infinity.
        {"exp(1000)", N},        {"pow(10,400)", N},      {"1e308*10", N},
    };
    for (const auto& c : cases) {
        const QString f = QString::fromUtf8(c.formula);
        const CalcOutcome r = Eval(f);
        ASSERT_TRUE(r.ok) << c.formula << ": " << r.error.toStdString();
        // A formula without columns must stay a plain number and not become a column of equal
        // values.
        ASSERT_EQ(r.kind, uint32_t(CalcNumber)) << c.formula;
        ExpectValues({r.number}, {c.want}, f);
    }
    // The degree forms and e.
    EXPECT_NEAR(Eval("sin_deg(30)").number, 0.5, 1e-15);
    EXPECT_NEAR(Eval("asin_deg(0.5)").number, 30, 1e-12);
    EXPECT_NEAR(Eval(QString::fromUtf8("ln(\xc3\xaa)")).number, 1, 1e-15);
}

// Rules work row by row, and a null in an arithmetic operand makes that row null. In a column only
// a positive value counts as true: 'a'&&3 is null where a is -2, though -2&&3 is 1 for plain
// numbers.
TEST_F(CalculatorTest, ColumnFormulas)
{
    // Column results above 1e15 become null: pow('a',16) keeps 65536 for -2 but loses 1e16 for 10,
    // while the plain pow(10,20) is kept. ('a'>5)+1 is null where the comparison is false, because
    // false is null. 'a'?1:2?3:4 groups from the left: the first choice gives 1 or 2, both
    // positive, so each row ends as 3.
    const struct {
        const char* formula;
        std::vector<double> want;
    } cases[] = {
        {"'a'+'b'", {3, -2, N, N, 4.5}},
        {"a+b", {3, -2, N, N, 4.5}},
        {"'a'/'b'", {0.5, N, N, N, 0.125}},
        {"'a'%'b'", {1, N, N, N, 0.5}},
        {"-'a'", {-1, 2, N, -10, -0.5}},
        {"2-'a'*2", {0, 6, N, -18, 1}},
        {"'a'>0?'a':0", {1, 0, 0, 10, 0.5}},
        {"('a'>5)+1", {N, N, N, 2, N}},
        {"'a'&&3", {1, N, N, 1, 1}},
        {"'a'||'b'", {1, N, 1, 1, 1}},
        {"'a'=='b'", {N, N, N, N, N}},
        {"'a'!=Null", {1, 1, N, 1, 1}},
        {"min('a',3)", {1, -2, N, 3, 0.5}},
        {"max('b',1)", {2, 1, 3, N, 4}},
        {"pow('a',16)", {1, 65536, N, N, 1.52587890625e-05}},
        {"sqrt('a')", {1, N, N, std::sqrt(10.0), std::sqrt(0.5)}},
        {"log('a')", {0, N, N, 1, std::log10(0.5)}},
        {"exp('a'*3)", {std::exp(3.0), std::exp(-6.0), N, 1.0686474581524463e13, std::exp(1.5)}},
        {"exp('a'*4)", {std::exp(4.0), std::exp(-8.0), N, N, std::exp(2.0)}},
        {"(('a'>0)?('a'):(0))*2", {2, 0, 0, 20, 1}},
        {"2*(('a'>0)?('a'):(0))", {2, 0, 0, 20, 1}},
        {"1?'a':'b'", {1, -2, N, 10, 0.5}},
        {"0?'a':'b'", {2, 0, 3, N, 4}},
        {"Null?'a':'b'", {2, 0, 3, N, 4}},
        {"'a'?1:2?3:4", {3, 3, 3, 3, 3}},
        {"'a'?'b':'short'", {2, 8, 9, N, 4}},
        {"('a')?(1):(2)", {1, 2, 2, 1, 1}},
        {"sin(('a')?(0):(2))", {0, std::sin(2.0), std::sin(2.0), 0, 0}},
        {"round('a'*0.000000004)", {4e-9, -8e-9, N, 0, 2e-9}},
        {"'Mag Total'*2", {2, 4, 6, 8, 10}},
        {"Mag Total - 1", {0, 1, 2, 3, 4}},
        {"abs('a')+'a'*'a'", {2, 6, N, 110, 0.75}},
        // A shorter right column supplies nulls; a shorter left one gives a shorter result.
        {"'a'+'short'", {8, 6, N, N, N}},
        {"'short'+'a'", {8, 6, N}},
        {"'t'+1", {2, N, N, 3.5, N}},
    };
    for (const auto& c : cases) {
        const QString f = QString::fromUtf8(c.formula);
        const CalcOutcome r = Eval(f);
        ASSERT_TRUE(r.ok) << c.formula << ": " << r.error.toStdString();
        ASSERT_EQ(r.kind, uint32_t(CalcColumn)) << c.formula;
        ASSERT_EQ(r.values.size(), 1u) << c.formula;
        // Style 0 marks a numeric result; 't'+1 has it too, although its operand is a text column.
        EXPECT_EQ(r.values[0].style, 0) << c.formula;
        ExpectValues(Numbers(r.values[0]), c.want, f);
    }
}

TEST_F(CalculatorTest, TextColumnsKeepTheirTexts)
{
    // A result made from a text column is written back as text with six decimals. Where the text
    // is no number, sin keeps it as it is, while sqrt and ?: with Null leave an empty text.
    const struct {
        const char* formula;
        std::vector<QString> want;
    } cases[] = {
        {"'t'", {"1", "abc", "", "2.5", "x"}},
        {"sin('t')", {"0.841471", "abc", "", "0.598472", "x"}},
        {"sqrt('t')", {"1.000000", "", "", "1.581139", ""}},
        {"'t'?5:Null", {"5.000000", "", "", "5.000000", ""}},
    };
    for (const auto& c : cases) {
        const CalcOutcome r = Eval(QString::fromUtf8(c.formula));
        ASSERT_TRUE(r.ok) << c.formula << ": " << r.error.toStdString();
        ASSERT_EQ(r.values.size(), 1u);
        // Style 1 marks a result held as texts, so the texts are compared and not the numbers.
        EXPECT_EQ(r.values[0].style, 1) << c.formula;
        EXPECT_EQ(r.values[0].texts, c.want) << c.formula;
    }
    // Read again through the text: the six decimals count.
    const CalcOutcome twice = Eval("sin(sin('t'))");
    ASSERT_TRUE(twice.ok);
    // The outer sine works on the text 0.841471 and not on the full sine of 1, so the expected
    // value starts from the rounded number too.
    EXPECT_EQ(twice.values[0].texts[0], QString::asprintf("%f", std::sin(0.841471)));
}

TEST_F(CalculatorTest, ArrayFormulas)
{
    // Arrays are combined element by element, and a single column or number is applied to each
    // element. Where arr2 lacks the third element it counts as null: the sum there is null, but !=
    // gives 1 wherever arr has a value. In a choice the condition sets the number of elements, so
    // 'arr2[array]'>1 gives two although arr has three.
    const struct {
        const char* formula;
        std::vector<std::vector<double>> want;
    } cases[] = {
        {"'arr[array]'+1", {{2, 3, 4, 5, 6}, {11, 21, 31, 41, 51}, {N, 2, 3, 4, 5}}},
        {"10-'arr2[array]'", {{9, 9, 9, 9, 9}, {8, 8, 8, 8, 8}}},
        {"'arr[array]'+'arr2[array]'", {{2, 3, 4, 5, 6}, {12, 22, 32, 42, 52}, {N, N, N, N, N}}},
        {"'arr[array]'!='arr2[array]'", {{N, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {N, 1, 1, 1, 1}}},
        {"min('a','arr[array]')", {{1, -2, N, 4, 0.5}, {1, -2, N, 10, 0.5}, {N, -2, N, 3, 0.5}}},
        {"1?'arr[array]':0", {{1, 2, 3, 4, 5}, {10, 20, 30, 40, 50}, {N, 1, 2, 3, 4}}},
        {"'arr2[array]'>1?'arr[array]':0", {{0, 0, 0, 0, 0}, {10, 20, 30, 40, 50}}},
        {"asin_deg('arr2[array]'*0.5)", {{30, 30, 30, 30, 30}, {90, 90, 90, 90, 90}}},
        {"'a'*'arr2[array]'", {{1, -2, N, 10, 0.5}, {2, -4, N, 20, 1}}},
    };
    for (const auto& c : cases) {
        const QString f = QString::fromUtf8(c.formula);
        const CalcOutcome r = Eval(f);
        ASSERT_TRUE(r.ok) << c.formula << ": " << r.error.toStdString();
        ASSERT_EQ(r.kind, uint32_t(CalcArray)) << c.formula;
        ASSERT_EQ(r.values.size(), c.want.size()) << c.formula;
        for (size_t m = 0; m < c.want.size(); ++m) {
            std::vector<double> want = c.want[m];
            // The degree forms are exact only within rounding.
            std::vector<double> got = Numbers(r.values[m]);
            if (f.startsWith(QLatin1String("asin_deg")))
                for (double& g : got)
                    g = std::round(g * 1e9) / 1e9;
            ExpectValues(got, want, f);
        }
    }
}

TEST_F(CalculatorTest, RefusalsNameThePlace)
{
    // The place counts characters from 1, quotes included: in 'a') the closing bracket is the
    // fourth. A space does not end a word, which is why 1 2 is refused at 1 as a single word; the
    // same rule lets Mag Total be written without quotes.
    const struct {
        const char* formula;
        int position; // 1-based; 0: refused, wherever
    } cases[] = {
        {"", 0},
        {"''", 1},
        {"+5", 1},
        {"*2", 1},
        {"(+1)", 2},
        {"--3", 2},
        {"(('a')", 1},
        {"'a')", 4},
        {"'a')+('b'", 4},
        {"))'a'+'b'((", 1},
        {"max('a','b'", 4},
        {"max('a')", 0},
        {"'a','b'", 4},
        {"'a'?'b'", 4},
        {"'a'='b'", 4},
        {"'a'!'b'", 4},
        {"'a'&'b'", 4},
        {"'a'<>'b'", 4},
        // A quote does not end a word: "2 'a'" is one word, and no number.
        {"2 'a'", 1},
        {"'a''b'", 4},
        {"'nosuch'+1", 1},
        {"1+nosuch", 3},
        {"'nope[array]'", 1},
        {"SIN('a')", 1},
        {"log10('a')", 1},
        {"1:2?3", 2},
        {"('a')?1:2", 6},
        {"sin('a'?1:2)", 0},
        {"5+", 2},
        {"5*(", 3},
        {"sin(", 4},
        {"sin()", 1},
        {"()", 0},
        {"1 2", 1},
        {"1.2.3", 1},
    };
    for (const auto& c : cases) {
        const CalcOutcome r = Eval(QString::fromUtf8(c.formula));
        EXPECT_FALSE(r.ok) << c.formula;
        EXPECT_FALSE(r.error.isEmpty()) << c.formula;
        // With 0 the formula must only be refused with some message; the place is left open.
        if (c.position > 0) {
            EXPECT_EQ(r.position, c.position) << c.formula << ": " << r.error.toStdString();
            // The place must also stand at the end of the message, so that the text and the number
            // cannot drift apart.
            EXPECT_TRUE(r.error.endsWith(QStringLiteral("at position %1").arg(c.position))) << r.error.toStdString();
        }
    }
    EXPECT_EQ(Calculator::NotEffectiveText(), QStringLiteral("Not an effective formula!"));
}

// Works on the token list before validation, so the names in these formulas need not exist in the
// database.
TEST_F(CalculatorTest, TokensAndPriorities)
{
    Calculator calc(db.get(), QString());
    auto priorities = [&](const char* text) {
        std::vector<int> out;
        CalcToken* head = calc.TokenizeFormula(QString::fromUtf8(text));
        for (CalcToken* t = head; t; t = t->next)
            out.push_back(t->priority);
        Calculator::FreeTokens(head);
        return out;
    };
    // The basic ranks are 0 for operands, function names, ? and :, 1 for &&, 2 for comparisons, 3
    // for + and - and 4 for *. Brackets make no tokens of their own; they add 5 per level.
    EXPECT_EQ(priorities("'a'+'b'*2"), (std::vector<int>{0, 3, 0, 4, 0}));
    // The + inside the brackets gets 3 + 5 = 8 and so goes before the * with 4.
    EXPECT_EQ(priorities("('a'+'b')*2"), (std::vector<int>{5, 8, 5, 4, 0}));
    EXPECT_EQ(priorities("sin('a')>0.5&&'b'<3"), (std::vector<int>{0, 5, 2, 0, 1, 0, 2, 0}));
    // The minus sign in front of 'b' is placed one level deeper than the argument itself: 10 + 3 =
    // 13, with its operands at 10.
    EXPECT_EQ(priorities("min('a',-'b')"), (std::vector<int>{0, 5, 5, 10, 13, 10}));
    EXPECT_EQ(priorities("('a'>0)?('a'):(Null)"), (std::vector<int>{5, 7, 5, 0, 5, 0, 5}));

    // [array] marks an array only at the end of a name and is then cut off; at the start it is
    // part of a column's name. The last quote is left open on purpose, and the word then runs to
    // the end of the formula.
    CalcToken* head = calc.TokenizeFormula(QStringLiteral("'Spec[array]'+'[array]x'*'open"));
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->kind, uint32_t(CalcArray));
    EXPECT_EQ(head->text, QStringLiteral("Spec"));
    EXPECT_EQ(head->next->next->kind, uint32_t(CalcColumn));
    EXPECT_EQ(head->next->next->text, QStringLiteral("[array]x"));
    EXPECT_EQ(head->next->next->next->next->text, QStringLiteral("open"));
    Calculator::FreeTokens(head);

    QString formula = QString::fromUtf8("\xcf\x80*2+\xc3\xaa");
    EXPECT_TRUE(calc.CheckFormulaSyntax(formula));
    // The check changes the string it is given, so the caller has to go on with the changed
    // formula.
    EXPECT_EQ(formula, QStringLiteral("3.14159265358979324*2+2.71828182845904524"));
    // The name check ignores case, although a formula with SIN('a') is refused: functions have to
    // be written in lower case there.
    EXPECT_TRUE(Calculator::IsFunctionName(QStringLiteral("SIN")));
    EXPECT_FALSE(Calculator::IsFunctionName(QStringLiteral("log10")));
    EXPECT_TRUE(calc.IsArrayColumnName(QStringLiteral("arr")));
    EXPECT_FALSE(calc.IsArrayColumnName(QStringLiteral("a")));
}

// Lines longer than a block, operands of different lengths, and the result
// written into a column, against the rules computed element by element.
TEST_F(CalculatorTest, LongLinesMatchElementRules)
{
    ZrDataBase big;
    big.AddChannel(QStringLiteral("x"), ZR_STYLE_NUMERIC);
    big.AddChannel(QStringLiteral("y"), ZR_STYLE_NUMERIC);
    big.AddChannel(QStringLiteral("out"), ZR_STYLE_NUMERIC);
    const int points = 5000;
    ZrLine* l = big.GetLine(big.AddLine(points, QStringLiteral("Line"), QStringLiteral("1")));
    // y ends after 3001 of 5000 points. It stands to the right of the longer x, so the result
    // keeps 5000 elements and the rows without y are null.
    std::vector<double> x(points), y(3001);
    // The nulls come every 97 rows in x and every 89 in y, so they mostly fall on different rows
    // and each operand's gaps are met separately.
    for (int i = 0; i < points; ++i)
        x[size_t(i)] = i % 97 == 0 ? N : std::sin(i * 0.37) * 50;
    for (int i = 0; i < 3001; ++i)
        y[size_t(i)] = i % 89 == 0 ? N : std::cos(i * 0.11) * 3;
    l->GetChannel(0)->SetChannelData(x.data(), points);
    l->GetChannel(1)->SetChannelData(y.data(), 3001);
    QString formula = QStringLiteral("('x' + 'y'*2.5) / sqrt('y'*'y' + 1) - log(abs('x') + 1)");
    Calculator calc(&big, formula);
    ASSERT_TRUE(calc.CheckFormulaSyntax(formula));
    CalcToken* head = calc.TokenizeFormula(formula);
    ASSERT_TRUE(calc.ValidateTokens(head));
    calc.LoadLineValues(l, head);
    ASSERT_TRUE(calc.EvaluateFormula(head)) << calc.GetErrorText().toStdString();
    ASSERT_EQ(head->kind, uint32_t(CalcColumn));
    // The result goes to the third channel and is read back from there, so writing is covered as
    // well as evaluation.
    head->values[0].WriteChannel(l->GetChannel(2));
    Calculator::FreeTokens(head);
    const std::vector<double> got = l->GetChannel(2)->GetChannelValues();
    ASSERT_EQ(got.size(), size_t(points));
    // The column limit: beyond 1e15 a value becomes null. NaN fails the comparison as well and
    // becomes null too.
    auto clamp = [](double v) { return std::fabs(v) <= 1e15 ? v : N; };
    for (int i = 0; i < points; ++i) {
        const double xi = x[size_t(i)];
        const double yi = i < 3001 ? y[size_t(i)] : N;
        double want = N;
        // Both columns enter the formula, so a null in either makes the whole element null.
        if (xi != N && yi != N) {
            // The steps follow the order of the formula, because the comparison below is exact;
            // regrouping them could change the last bits.
            const double num = clamp(xi + clamp(yi * 2.5));
            const double den = std::sqrt(clamp(clamp(yi * yi) + 1));
            const double lg = std::log10(std::fabs(xi) + 1);
            want = clamp(num / den - lg);
        }
        ASSERT_EQ(got[size_t(i)], want) << "element " << i;
    }
}

} // namespace
