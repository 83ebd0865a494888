/*
 * Computes a formula over the columns of one database line by cutting its text into a linked token
 * list and shrinking that list to one result token. The steps build on each other:
 * CheckFormulaSyntax writes out the constants and counts pairs, TokenizeFormula assigns
 * priorities, ValidateTokens fills in the numbers, LoadLineValues reads the columns, and
 * EvaluateFormula reduces. Bracket depth and operator rank are merged into one priority number per
 * token, which together with the place in the list sets the order of the reduction. The steps that
 * can refuse a formula share one error text and position, cleared at their start.
 */
#include "database/tools/calc/Calculator.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "database/tools/calc/CalcProgram.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/text/ZrLanguage.h"

using zrcalc::BinOp;
using zrcalc::Operand;
using zrcalc::UnFn;

namespace {

// Names that ValidateTokens accepts, compared without case by IsFunctionName. A new one-argument
// function also needs an entry in calcUnaryByName, or it passes validation and fails in the
// reduction; a new two-argument one must also be added to the counts in CheckFormulaSyntax and to
// the name tests in reduceOperand and applyPair.
const char* const kCalcFunctionNames[] = {
    "sin",      "cos",      "tan",      "asin",     "acos",     "atan",     "sinh",  "cosh",  "tanh", "sin_deg",
    "cos_deg",  "tan_deg",  "asin_deg", "acos_deg", "atan_deg", "sinh_deg", "cosh_deg", "tanh_deg", "ln", "log",
    "abs",      "floor",    "ceil",     "round",    "min",      "max",      "sign",  "sqrt",  "exp",  "pow",
};

const char* const kCalcOperatorTexts[] = {"==", "!=", ">=", ">", "<", "<=", "&&", "||"};

const char kCalcPiText[] = "3.14159265358979324";
const char kCalcEText[] = "2.71828182845904524";

// Each character listed here has its own branch in TokenizeFormula ahead of the word branch. That
// keeps words at least one character long; a character added here without such a branch would give
// an empty word, and the scan would stay on the spot forever.
bool calcIsWordEnd(QChar c)
{
    switch (c.unicode()) {
    case '+': case '-': case '*': case '/': case '%': case '(': case ')': case '=': case '!':
    case '>': case '<': case '&': case '|': case '?': case ':': case ',':
        return true;
    default:
        return false;
    }
}

bool calcIsCompareChar(QChar c)
{
    switch (c.unicode()) {
    case '=': case '!': case '>': case '<': case '&': case '|':
        return true;
    default:
        return false;
    }
}

bool calcIsOperand(const CalcToken* t)
{
    return t && (t->kind == CalcNumber || t->kind == CalcColumn || t->kind == CalcArray);
}

bool calcIsOperator(const CalcToken* t)
{
    return t && (t->kind == CalcArithmetic || t->kind == CalcComparison || t->kind == CalcPunctuation);
}

int calcCountOf(const QString& text, const QString& what)
{
    int count = 0;
    for (int at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + 1))
        ++count;
    return count;
}

// The one-argument functions an evaluation knows, by their exact spelling.
bool calcUnaryByName(const QString& name, UnFn& fn)
{
    // min, max and pow are missing because reduceOperand sends them to applyPair before this
    // lookup is reached.
    static const std::pair<const char*, UnFn> table[] = {
        {"sin", UnFn::Sin},          {"cos", UnFn::Cos},          {"tan", UnFn::Tan},
        {"asin", UnFn::Asin},        {"acos", UnFn::Acos},        {"atan", UnFn::Atan},
        {"sinh", UnFn::Sinh},        {"cosh", UnFn::Cosh},        {"tanh", UnFn::Tanh},
        {"sin_deg", UnFn::SinDeg},   {"cos_deg", UnFn::CosDeg},   {"tan_deg", UnFn::TanDeg},
        {"asin_deg", UnFn::AsinDeg}, {"acos_deg", UnFn::AcosDeg}, {"atan_deg", UnFn::AtanDeg},
        {"sinh_deg", UnFn::SinhDeg}, {"cosh_deg", UnFn::CoshDeg}, {"tanh_deg", UnFn::TanhDeg},
        {"ln", UnFn::Ln},            {"log", UnFn::Log},          {"abs", UnFn::Abs},
        {"floor", UnFn::Floor},      {"ceil", UnFn::Ceil},        {"round", UnFn::Round},
        {"sign", UnFn::Sign},        {"sqrt", UnFn::Sqrt},        {"exp", UnFn::Exp},
    };
    for (const auto& [text, f] : table) {
        if (name == QLatin1String(text)) {
            fn = f;
            return true;
        }
    }
    return false;
}

bool calcBinaryByText(const CalcToken* t, BinOp& op)
{
    if (t->kind == CalcArithmetic) {
        switch (t->opChar) {
        case '+': op = BinOp::Add; return true;
        case '-': op = BinOp::Sub; return true;
        case '*': op = BinOp::Mul; return true;
        case '/': op = BinOp::Div; return true;
        case '%': op = BinOp::Mod; return true;
        default: return false;
        }
    }
    static const std::pair<const char*, BinOp> table[] = {
        {"==", BinOp::Eq}, {"!=", BinOp::Ne}, {">=", BinOp::Ge}, {">", BinOp::Gt},
        {"<", BinOp::Lt},  {"<=", BinOp::Le}, {"&&", BinOp::And}, {"||", BinOp::Or},
    };
    for (const auto& [text, o] : table) {
        if (t->text == QLatin1String(text)) {
            op = o;
            return true;
        }
    }
    return false;
}

// A number result that is not finite (an overflow of exp or pow, say) is the
// null: no infinity may reach a column.
double calcFinite(double v)
{
    // Infinities and NaN are caught, large finite numbers are not: 1e20 stays usable as an
    // intermediate number, although CalcValue::Clamp would turn it into the null when stored.
    return std::isfinite(v) ? v : CALC_NULL;
}

// Two plain numbers: the rules of the arithmetic and comparison steps, which
// differ from the element rules (comparisons and logic take the null as a
// number, "&&" and "||" test for non-zero).
double calcFoldNumbers(BinOp op, double p, double q)
{
    const double N = CALC_NULL;
    switch (op) {
    case BinOp::Add: case BinOp::Sub: case BinOp::Mul: case BinOp::Div: case BinOp::Mod:
        return calcFinite(zrcalc::ApplyBinaryElement(op, p, q));
    // A false comparison gives the null and not 0: 2 > 3 yields 4294967295, 3 > 2 yields 1. Since
    // the null is compared like a plain number, "Null == Null" yields 1.
    case BinOp::Gt: return p > q ? 1.0 : N;
    case BinOp::Ge: return p >= q ? 1.0 : N;
    case BinOp::Lt: return p < q ? 1.0 : N;
    case BinOp::Le: return p <= q ? 1.0 : N;
    case BinOp::Ne: return p != q ? 1.0 : N;
    case BinOp::Eq: return p == q ? 1.0 : N;
    case BinOp::And: return (p != 0 && q != 0) ? 1.0 : N;
    case BinOp::Or: return (p != 0 || q != 0) ? 1.0 : N;
    // With the null as the large number 4294967295, min(Null,5) gives 5 while max(Null,5) gives
    // the null.
    case BinOp::Min: return q > p ? p : q;
    case BinOp::Max: return p > q ? p : q;
    case BinOp::Pow: return calcFinite(std::pow(p, q));
    }
    return N;
}

// A one-argument function on a plain number (no null test for most of them).
double calcFoldFunction(UnFn fn, double x)
{
    const double N = CALC_NULL;
    switch (fn) {
    case UnFn::Round: return x == N ? N : std::floor(x + 0.5);
    // Without the null test, the null would count as a positive number and give 1.
    case UnFn::Sign: return x == N ? N : (x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0));
    default: return calcFinite(zrcalc::ApplyUnaryElement(fn, x));
    }
}

} // namespace

// ---------------------------------------------------------------------------

Calculator::Calculator(ZrDataBase* db, const QString& formula)
    : m_db(db), m_formula(formula), m_nullWord(QStringLiteral("Null"))
{
}

Calculator::~Calculator() = default;

QString Calculator::NotEffectiveText()
{
    return zr::IsEnglish() ? QStringLiteral("Not an effective formula!") : QStringLiteral("不是有效的公式！");
}

void Calculator::setError(int position, const QString& english, const QString& chinese)
{
    m_errorPosition = position + 1;
    m_errorText = zr::IsEnglish() ? QStringLiteral("%1 at position %2").arg(english).arg(m_errorPosition)
                                  : QStringLiteral("%1（位置 %2）").arg(chinese).arg(m_errorPosition);
}

// Works on the raw text before any token exists, so it compares counts and not places: "1:2?3"
// passes here and is refused later in reduceOperand. An empty formula passes too, with all counts
// at 0, and is refused by TokenizeFormula.
bool Calculator::CheckFormulaSyntax(QString& formula)
{
    m_errorText.clear();
    m_errorPosition = 0;
    formula.replace(QChar(0x03C0), QLatin1String(kCalcPiText));
    formula.replace(QChar(0x00EA), QLatin1String(kCalcEText));
    const int questions = calcCountOf(formula, QStringLiteral("?"));
    const int colons = calcCountOf(formula, QStringLiteral(":"));
    if (questions != colons) {
        const QString what = questions > colons ? QStringLiteral("?") : QStringLiteral(":");
        const int at = questions > colons ? formula.lastIndexOf(QLatin1Char('?')) : formula.lastIndexOf(QLatin1Char(':'));
        setError(at, QStringLiteral("\"%1\" without its partner").arg(what),
                 QStringLiteral("\"%1\" 不成对").arg(what));
        return false;
    }
    // Each two-argument call brings exactly one comma: "min(a,max(b,c))" has 2 calls and 2 commas.
    const int pairs = calcCountOf(formula, QStringLiteral("min(")) + calcCountOf(formula, QStringLiteral("max("))
                      + calcCountOf(formula, QStringLiteral("pow("));
    const int commas = calcCountOf(formula, QStringLiteral(","));
    if (pairs != commas) {
        const int at = commas > pairs ? formula.lastIndexOf(QLatin1Char(',')) : std::max(0, int(formula.size()) - 1);
        setError(at,
                 commas > pairs ? QStringLiteral("\",\" outside min, max or pow")
                                : QStringLiteral("min, max or pow needs two arguments"),
                 commas > pairs ? QStringLiteral("\",\" 不在 min、max 或 pow 中")
                                : QStringLiteral("min、max 或 pow 需要两个参数"));
        return false;
    }
    return true;
}

// One pass from left to right. Each open bracket adds 5 to `level`, and operators add their rank
// of 1 to 4 on top, so anything inside a bracket outranks everything directly outside it: in
// "(1+2)*3" the plus gets 5+3 = 8 and the star 0+4 = 4. The list belongs to the caller; on a
// refusal the part built so far is freed here and null is returned.
CalcToken* Calculator::TokenizeFormula(const QString& formula)
{
    m_errorText.clear();
    m_errorPosition = 0;
    const int n = int(formula.size());
    if (n == 0) {
        setError(0, QStringLiteral("Empty formula"), QStringLiteral("公式为空"));
        return nullptr;
    }
    enum class Last { Start, Open, Close, Arith, Compare, Punct, Number, Column, Function };
    CalcToken* head = nullptr;
    CalcToken* tail = nullptr;
    int level = 0;
    // Level raised by the first negation still waiting for its operand, or -1 when none is
    // waiting.
    int negLevel = -1;
    // Kind of the last thing read, brackets included, which the token list does not record. It
    // tells a minus that subtracts from one that negates.
    Last last = Last::Start;
    // Where each level raise began ("(" or a negation sign), for the message
    // about a bracket that is never closed.
    std::vector<int> opened;

    auto append = [&](uint32_t kind, int priority, char opChar, const QString& text, int pos) {
        auto* t = new CalcToken;
        t->kind = kind;
        t->priority = priority;
        t->opChar = opChar;
        t->text = text;
        t->position = pos;
        t->prev = tail;
        if (tail)
            tail->next = t;
        else
            head = t;
        tail = t;
    };
    auto refuse = [&](int pos, const QString& english, const QString& chinese) -> CalcToken* {
        FreeTokens(head);
        setError(pos, english, chinese);
        return nullptr;
    };
    auto afterOperand = [&] { return last == Last::Close || last == Last::Number || last == Last::Column; };
    // An operand at the level a negation raised completes the negation.
    auto operandDone = [&] {
        // In "-2*3" the minus raises the level to 5 and the 2 brings it back to 0, so the star
        // gets priority 4 and the product is (0-2)*3 = -6.
        if (negLevel >= 0 && level == negLevel) {
            level -= 5;
            negLevel = -1;
            if (!opened.empty())
                opened.pop_back();
        }
    };

    int i = 0;
    while (i < n) {
        const QChar c = formula[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('\'')) {
            int end = formula.indexOf(QLatin1Char('\''), i + 1);
            // A missing closing quote takes the rest of the text as the name; i then becomes n +
            // 1, which also ends the loop.
            if (end < 0)
                end = n;
            const QString name = formula.mid(i + 1, end - i - 1);
            if (name.isEmpty())
                return refuse(i, QStringLiteral("Empty column name"), QStringLiteral("列名为空"));
            const int marker = name.indexOf(QLatin1String("[array]"));
            // Array columns are recognized in this quoted form only. The name is cut at the marker
            // and the rest is dropped; with the marker at its very start it stays a plain column.
            if (marker >= 1)
                append(CalcArray, level, ' ', name.left(marker), i);
            else
                append(CalcColumn, level, ' ', name, i);
            last = Last::Column;
            operandDone();
            i = end + 1;
            continue;
        }
        if (c == QLatin1Char('(')) {
            level += 5;
            opened.push_back(i);
            last = Last::Open;
            ++i;
            continue;
        }
        if (c == QLatin1Char(')')) {
            // A level below 0 can never be reduced: refused here, where it happens.
            if (level < 5)
                return refuse(i, QStringLiteral("\")\" without \"(\""), QStringLiteral("\")\" 没有对应的 \"(\""));
            level -= 5;
            if (!opened.empty())
                opened.pop_back();
            last = Last::Close;
            // The bracket may close the operand of a negation, as in "-sin(x)" or "-(a+b)", where
            // the level is now back at the one the minus raised.
            if (negLevel >= 0 && level == negLevel)
                operandDone();
            ++i;
            continue;
        }
        if (c == QLatin1Char('+') || c == QLatin1Char('*') || c == QLatin1Char('/') || c == QLatin1Char('%')) {
            // Brackets leave no token, so "2(+3)" would later look like 2+3; `last` still knows
            // about the bracket and refuses it here.
            if (!afterOperand())
                return refuse(i, QStringLiteral("\"%1\" without a left operand").arg(c),
                              QStringLiteral("\"%1\" 缺少左操作数").arg(c));
            append(CalcArithmetic, level + (c == QLatin1Char('+') ? 3 : 4), char(c.unicode()), QString(), i);
            last = Last::Arith;
            ++i;
            continue;
        }
        if (c == QLatin1Char('-')) {
            if (afterOperand()) {
                append(CalcArithmetic, level + 3, '-', QString(), i);
            } else {
                // A negation is written as 0 minus the operand, one level up, so that it binds
                // tighter than the operators around it: "2*-3" becomes 2 (priority 0), * (4), 0
                // (5), - (8), 3 (5), which gives 0-3 = -3 first and then -6.
                level += 5;
                opened.push_back(i);
                if (negLevel < 0)
                    negLevel = level;
                append(CalcNumber, level, ' ', QStringLiteral("0"), i);
                append(CalcArithmetic, level + 3, '-', QString(), i);
            }
            last = Last::Arith;
            ++i;
            continue;
        }
        if (calcIsCompareChar(c)) {
            if (!afterOperand())
                return refuse(i, QStringLiteral("\"%1\" without a left operand").arg(c),
                              QStringLiteral("\"%1\" 缺少左操作数").arg(c));
            QString text(c);
            // Takes at most two characters and does not test the pair; ValidateTokens refuses
            // texts such as "=" or "><".
            if (i + 1 < n && calcIsCompareChar(formula[i + 1]))
                text += formula[i + 1];
            const bool logical = text == QLatin1String("&&") || text == QLatin1String("||");
            // Logic ranks below comparison: in "a>1&&b<2" the ">" and "<" get 2 and the "&&" gets
            // 1, so both comparisons are done first.
            append(CalcComparison, level + (logical ? 1 : 2), ' ', text, i);
            last = Last::Compare;
            i += int(text.size());
            continue;
        }
        if (c == QLatin1Char('?') || c == QLatin1Char(':') || c == QLatin1Char(',')) {
            if (!afterOperand())
                return refuse(i, QStringLiteral("\"%1\" without a value before it").arg(c),
                              QStringLiteral("\"%1\" 前面缺少值").arg(c));
            // Punctuation has the bare level without a rank, so the operators on the same level
            // are reduced before it: in "a>1?2:3" the ">" has 2 and the "?" has 0.
            append(CalcPunctuation, level, char(c.unicode()), QString(), i);
            last = Last::Punct;
            ++i;
            continue;
        }
        // A word: up to the next operator character. Blanks inside belong to
        // it; blanks at its end separate it from the next token.
        int end = i;
        while (end < n && !calcIsWordEnd(formula[end]))
            ++end;
        int wordEnd = end;
        while (wordEnd > i && (formula[wordEnd - 1] == QLatin1Char(' ') || formula[wordEnd - 1] == QLatin1Char('\t')))
            --wordEnd;
        const QString word = formula.mid(i, wordEnd - i);
        // The first character decides: a word that starts with a digit or a point is a number
        // here, even if a column has that name, and ValidateTokens refuses it when the rest does
        // not fit.
        if (word == m_nullWord || c.isDigit() || c == QLatin1Char('.')) {
            append(CalcNumber, level, ' ', word, i);
            last = Last::Number;
            operandDone();
        } else if (end < n && formula[end] == QLatin1Char('(')) {
            append(CalcFunction, level, ' ', word, i);
            last = Last::Function;
        } else {
            append(CalcColumn, level, ' ', word, i);
            last = Last::Column;
            operandDone();
        }
        i = end;
    }
    // Brackets and negation signs raise the level alike, so one test covers both; the message
    // points at the last one still open.
    if (level != 0) {
        const int at = opened.empty() ? n - 1 : opened.back();
        return refuse(at, QStringLiteral("Bracket or negation not closed"), QStringLiteral("括号或负号未闭合"));
    }
    if (!head)
        setError(0, QStringLiteral("Empty formula"), QStringLiteral("公式为空"));
    return head;
}

bool Calculator::IsFunctionName(const QString& name)
{
    for (const char* f : kCalcFunctionNames)
        if (name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool Calculator::IsArrayColumnName(const QString& label) const
{
    if (!m_db)
        return false;
    std::vector<int> members;
    m_db->GetArChannelIndex(label, members);
    return !members.empty();
}

// Fills in the value of each number and checks kinds, names and neighbours; priorities are not
// looked at. On a refusal the list is freed, so the caller's pointer is invalid once this returns
// false and must not be freed again.
bool Calculator::ValidateTokens(CalcToken* head)
{
    m_errorText.clear();
    m_errorPosition = 0;
    if (!head) {
        setError(0, QStringLiteral("Empty formula"), QStringLiteral("公式为空"));
        return false;
    }
    auto fail = [&](const CalcToken* t, const QString& english, const QString& chinese) {
        setError(t->position, english, chinese);
        FreeTokens(head);
        return false;
    };
    for (CalcToken* t = head; t; t = t->next) {
        switch (t->kind) {
        case CalcArithmetic:
        case CalcComparison:
        case CalcPunctuation: {
            bool known = false;
            if (t->kind == CalcArithmetic) {
                // strchr also finds the terminating zero of its text, so an opChar of 0 is ruled
                // out first.
                known = t->opChar && std::strchr("+-*/%", t->opChar);
            } else if (t->kind == CalcPunctuation) {
                known = t->opChar && std::strchr("?:,", t->opChar);
            } else {
                for (const char* op : kCalcOperatorTexts)
                    known = known || t->text.compare(QLatin1String(op), Qt::CaseInsensitive) == 0;
            }
            const QString shown = t->kind == CalcComparison ? t->text : QString(QChar(t->opChar));
            if (!known)
                return fail(t, QStringLiteral("Unknown operator \"%1\"").arg(shown),
                            QStringLiteral("未知运算符 \"%1\"").arg(shown));
            if (!calcIsOperand(t->prev))
                return fail(t, QStringLiteral("\"%1\" without a value before it").arg(shown),
                            QStringLiteral("\"%1\" 前面缺少值").arg(shown));
            if (!t->next || calcIsOperator(t->next))
                return fail(t, QStringLiteral("\"%1\" without a value after it").arg(shown),
                            QStringLiteral("\"%1\" 后面缺少值").arg(shown));
            break;
        }
        case CalcNumber:
        case CalcColumn:
        case CalcArray: {
            if (t->kind == CalcNumber) {
                // A number token gets its value here and nowhere earlier. Evaluating a list that
                // was not validated would compute with the default 0.
                if (t->text == m_nullWord) {
                    t->number = CALC_NULL;
                } else if (ProcessTools::IsNumber(t->text)) {
                    const QByteArray bytes = t->text.toLatin1();
                    t->number = std::atof(bytes.constData());
                } else {
                    return fail(t, QStringLiteral("\"%1\" is not a number").arg(t->text),
                                QStringLiteral("\"%1\" 不是数字").arg(t->text));
                }
            } else if (t->kind == CalcColumn) {
                if (!m_db || !m_db->ExistChannelName(t->text))
                    return fail(t, QStringLiteral("No column \"%1\"").arg(t->text),
                                QStringLiteral("没有列 \"%1\"").arg(t->text));
            } else if (!IsArrayColumnName(t->text)) {
                return fail(t, QStringLiteral("No array column \"%1\"").arg(t->text),
                            QStringLiteral("没有数组列 \"%1\"").arg(t->text));
            }
            // "2(3)" arrives as two adjacent numbers, because brackets leave no token, and is
            // refused with the position of the second one.
            if (calcIsOperand(t->prev) || calcIsOperand(t->next)) {
                const CalcToken* at = calcIsOperand(t->next) ? t->next : t;
                return fail(at, QStringLiteral("Two values without an operator between them"),
                            QStringLiteral("两个值之间缺少运算符"));
            }
            break;
        }
        case CalcFunction:
            if (!IsFunctionName(t->text))
                return fail(t, QStringLiteral("Unknown function \"%1\"").arg(t->text),
                            QStringLiteral("未知函数 \"%1\"").arg(t->text));
            if (calcIsOperand(t->prev))
                return fail(t, QStringLiteral("Two values without an operator between them"),
                            QStringLiteral("两个值之间缺少运算符"));
            if (!t->next || calcIsOperator(t->next))
                return fail(t, QStringLiteral("Function \"%1\" without an argument").arg(t->text),
                            QStringLiteral("函数 \"%1\" 缺少参数").arg(t->text));
            break;
        default:
            return fail(t, QStringLiteral("Unknown token"), QStringLiteral("未知记号"));
        }
    }
    return true;
}

void Calculator::FreeTokens(CalcToken* head)
{
    while (head) {
        CalcToken* next = head->next;
        delete head;
        head = next;
    }
}

// Refills the column and array tokens from one line. `values` follows the order of `channels`,
// which the sharing below and CalcReducer::run count on. With no database, no line or an unknown
// column name the values stay empty, and the evaluation then refuses the formula.
void Calculator::LoadLineValues(ZrLine* line, CalcToken* head)
{
    for (CalcToken* t = head; t; t = t->next) {
        if (t->kind != CalcColumn && t->kind != CalcArray)
            continue;
        t->values.clear();
        t->channels.clear();
        if (!m_db || !line)
            continue;
        if (t->kind == CalcColumn) {
            const int index = m_db->GetChannelIndex(t->text);
            if (index >= 0)
                t->channels.push_back(index);
        } else {
            m_db->GetArChannelIndex(t->text, t->channels);
        }
        for (int index : t->channels) {
            // A column named twice is read once; the copy costs no lock.
            const CalcValue* same = nullptr;
            // The search stops before t, so `same` points into another token's values and stays
            // valid while t->values grows.
            for (CalcToken* o = head; o != t && !same; o = o->next)
                for (size_t k = 0; k < o->channels.size() && k < o->values.size(); ++k)
                    if (o->channels[k] == index)
                        same = &o->values[k];
            CalcValue v;
            if (same)
                v = *same;
            else
                v.LoadChannel(line->GetChannel(index));
            t->values.push_back(std::move(v));
        }
    }
}

// ---------------------------------------------------------------------------
// Evaluation. The list is reduced as the calculator always did, leftmost token
// of highest priority first, but on the shapes of the operands: numbers are
// computed on the spot, columns and arrays become steps of a program (one
// column step per array member), which then runs over the line's values in
// blocks. Every step removes tokens or lowers a priority, and a step that
// could do neither is refused, so the reduction always ends.

namespace {

// Reduces the list in place. Work on columns is just recorded as program nodes along the way, and
// their values are computed at the end by one call of prog.Run. Errors are held here until
// EvaluateFormula passes them to the Calculator.
struct CalcReducer {
    zrcalc::Program prog;
    // Program nodes of every column (one) and array (one per member) token.
    std::unordered_map<CalcToken*, std::vector<int>> nodes;
    // A reference to the caller's pointer, because the first token may be removed, as with the 1
    // in "1+2".
    CalcToken*& head;
    QString error;
    QString errorZh;
    int errorAt = -1;

    explicit CalcReducer(CalcToken*& h) : head(h) {}

    bool fail(const CalcToken* t, const QString& english, const QString& chinese)
    {
        errorAt = t ? t->position : 0;
        error = english;
        errorZh = chinese;
        return false;
    }

    void unlinkFree(CalcToken* t)
    {
        if (!t)
            return;
        if (t->prev)
            t->prev->next = t->next;
        if (t->next)
            t->next->prev = t->prev;
        if (head == t)
            head = t->next;
        nodes.erase(t);
        t->prev = t->next = nullptr;
        delete t;
    }

    // Numbers and single columns ignore `member`, which is how they are paired with every member
    // of an array. A member past the end of an array is read as the null.
    Operand operandOf(CalcToken* t, size_t member)
    {
        if (t->kind == CalcNumber)
            return Operand::Number(t->number);
        const std::vector<int>& n = nodes[t];
        if (t->kind == CalcColumn)
            return Operand::Node(n.empty() ? -1 : n[0]);
        return member < n.size() ? Operand::Node(n[member]) : Operand::Number(CALC_NULL);
    }

    // The two-operand operation on any two operand shapes; the result goes
    // into `into` (kind, number or nodes).
    void combine(BinOp op, CalcToken* p, CalcToken* q, CalcToken* into)
    {
        // `into` may be p itself, as in applyPair, so the result is complete before the kind or
        // the nodes of `into` change.
        if (p->kind == CalcNumber && q->kind == CalcNumber) {
            const double v = calcFoldNumbers(op, p->number, q->number);
            nodes.erase(into);
            into->kind = CalcNumber;
            into->number = v;
            return;
        }
        std::vector<int> result;
        if (p->kind != CalcArray && q->kind != CalcArray) {
            result.push_back(prog.Binary(op, operandOf(p, 0), operandOf(q, 0)));
            into->kind = CalcColumn;
        } else {
            const std::vector<int> pn = p->kind == CalcArray ? nodes[p] : std::vector<int>{};
            const std::vector<int> qn = q->kind == CalcArray ? nodes[q] : std::vector<int>{};
            // The longer array sets the member count: arrays of 3 and 2 members give 3, the last
            // one combined with nulls. Next to an array, a number or a single column is used again
            // for each member.
            const size_t members = std::max(pn.size(), qn.size());
            for (size_t m = 0; m < members; ++m) {
                Operand a = operandOf(p, m);
                Operand b = operandOf(q, m);
                // A member one array lacks counts as nulls as long as the other's.
                if (p->kind == CalcArray && m >= pn.size())
                    a = Operand::Node(prog.NullOf(qn[m]));
                if (q->kind == CalcArray && m >= qn.size())
                    b = Operand::Node(prog.NullOf(pn[m]));
                result.push_back(prog.Binary(op, a, b));
            }
            into->kind = CalcArray;
        }
        into->number = 0.0;
        nodes[into] = std::move(result);
    }

    // The operator token itself becomes the result, and its two neighbours are freed. Taking off
    // the rank leaves the bare level: in "(1+2)*3" the plus goes from 8 to 5 and holds 3, still
    // inside its bracket.
    bool reduceOperator(CalcToken* t)
    {
        CalcToken* p = t->prev;
        CalcToken* q = t->next;
        const QString shown = t->kind == CalcComparison ? t->text : QString(QChar(t->opChar));
        if (!calcIsOperand(p) || !calcIsOperand(q))
            return fail(t, QStringLiteral("\"%1\" needs a value on each side").arg(shown),
                        QStringLiteral("\"%1\" 两边都需要值").arg(shown));
        BinOp op;
        if (!calcBinaryByText(t, op))
            return fail(t, QStringLiteral("Unknown operator \"%1\"").arg(shown),
                        QStringLiteral("未知运算符 \"%1\"").arg(shown));
        combine(op, p, q, t);
        if (op == BinOp::Add || op == BinOp::Sub)
            t->priority -= 3;
        else if (op == BinOp::Mul || op == BinOp::Div || op == BinOp::Mod)
            t->priority -= 4;
        else if (op == BinOp::And || op == BinOp::Or)
            t->priority -= 1;
        else
            t->priority -= 2;
        t->opChar = ' ';
        unlinkFree(p);
        unlinkFree(q);
        return true;
    }

    // Works on x in place: a number is computed at once, a column or array gets a new step for
    // each of its nodes. The 5 taken off is the bracket of the call; the function token is left
    // for reduceOperand to remove.
    bool applyFunction(CalcToken* x, CalcToken* f)
    {
        UnFn fn;
        if (!calcUnaryByName(f->text, fn))
            return fail(f, QStringLiteral("Unknown function \"%1\"").arg(f->text),
                        QStringLiteral("未知函数 \"%1\"").arg(f->text));
        if (x->kind == CalcNumber) {
            x->number = calcFoldFunction(fn, x->number);
        } else {
            for (int& n : nodes[x])
                n = prog.Unary(fn, n);
        }
        x->priority -= 5;
        return true;
    }

    // The comma must be on the level of the first argument. In "min(1),2" it is on 0 while the 1
    // is on 5, so the call is refused although the comma count was right. The result replaces x,
    // one bracket level lower.
    bool applyPair(CalcToken* x, CalcToken* f)
    {
        CalcToken* comma = x->next;
        if (!comma || comma->kind != CalcPunctuation || comma->opChar != ',' || comma->priority != x->priority)
            return fail(comma ? comma : f, QStringLiteral("\"%1\" needs two arguments").arg(f->text),
                        QStringLiteral("\"%1\" 需要两个参数").arg(f->text));
        CalcToken* y = comma->next;
        if (!calcIsOperand(y) || y->priority != x->priority)
            return fail(y ? y : comma, QStringLiteral("Second argument of \"%1\" is not complete").arg(f->text),
                        QStringLiteral("\"%1\" 的第二个参数不完整").arg(f->text));
        const BinOp op = f->text == QLatin1String("min") ? BinOp::Min
                         : f->text == QLatin1String("max") ? BinOp::Max
                                                           : BinOp::Pow;
        combine(op, x, y, x);
        x->priority -= 5;
        unlinkFree(comma);
        unlinkFree(y);
        return true;
    }

    // Writes the choice into x and leaves the other tokens to the caller. A number as condition
    // picks one side as a whole, with all members of an array; a column or array condition is
    // decided for each element by a program step.
    bool conditional(CalcToken* x, CalcToken* v1, CalcToken* v2)
    {
        if (x->kind == CalcNumber) {
            CalcToken* chosen = (x->number != CALC_NULL && x->number > 0) ? v1 : v2;
            x->kind = chosen->kind;
            x->number = chosen->number;
            if (chosen->kind == CalcNumber)
                nodes.erase(x);
            else
                nodes[x] = nodes[chosen];
            return true;
        }
        // operandOf looks up other tokens in the same map; references into an unordered_map stay
        // valid through that, even if an entry is inserted.
        std::vector<int>& xn = nodes[x];
        for (size_t m = 0; m < xn.size(); ++m) {
            // A column condition takes the first member of a chosen array; an
            // array condition the member of its own index.
            const size_t member = x->kind == CalcArray ? m : 0;
            xn[m] = prog.Conditional(xn[m], operandOf(v1, member), operandOf(v2, member));
        }
        return true;
    }

    // Called when an operand has the highest priority, so everything above its level is already
    // reduced. It is then the argument of a function, the condition of a "?" or the content of a
    // finished bracket. The order of the tests matters: in "sin(a)?1:2" the a is also 5 above the
    // "?" and would be taken as the condition if the function were not tried first.
    bool reduceOperand(CalcToken* x)
    {
        if (!x->prev && !x->next)
            return fail(x, QStringLiteral("Nothing to apply to the value"), QStringLiteral("值没有可用的运算"));
        CalcToken* f = x->prev;
        // The argument must be exactly one level above the function: in "sin((2))" the 2 starts at
        // 10, drops to 5 at the end of this method, and is taken on the next round.
        if (f && f->kind == CalcFunction && x->priority == f->priority + 5) {
            const bool pair = f->text == QLatin1String("min") || f->text == QLatin1String("max")
                              || f->text == QLatin1String("pow");
            if (!(pair ? applyPair(x, f) : applyFunction(x, f)))
                return false;
            unlinkFree(f);
            return true;
        }
        CalcToken* question = x->next;
        if (question && question->kind == CalcPunctuation && question->opChar == '?'
            && (x->priority == question->priority || x->priority == question->priority + 5)) {
            // With the leftmost token taken first, "a?b:c?d:e" is worked out as (a?b:c)?d:e.
            const int p = x->priority;
            const int q = question->priority;
            CalcToken* v1 = question->next;
            CalcToken* colon = v1 ? v1->next : nullptr;
            CalcToken* v2 = colon ? colon->next : nullptr;
            // By now both choices must be single values on the condition's level p, and the colon
            // must be on the level q of the question mark.
            if (!calcIsOperand(v1) || v1->priority != p || !colon || colon->kind != CalcPunctuation
                || colon->opChar != ':' || colon->priority != q || !calcIsOperand(v2) || v2->priority != p)
                return fail(question, QStringLiteral("Incomplete condition"), QStringLiteral("条件表达式不完整"));
            if (!conditional(x, v1, v2))
                return false;
            // In "(a?1:2)" both p and q are 5, so the result lands on 0, outside the bracket.
            x->priority = p - q;
            unlinkFree(question);
            unlinkFree(v1);
            unlinkFree(colon);
            unlinkFree(v2);
            return true;
        }
        if (x->priority >= 5) {
            // Drops one bracket level: in "(1+2)*3" the sum goes from 5 to 0, below the 4 of the
            // star, which is then next.
            x->priority -= 5;
            return true;
        }
        // Nothing would change: the same token would be chosen forever.
        const CalcToken* at = x->next ? x->next : x;
        // "1:2?3" ends here: it passes the counts and ValidateTokens, but no rule applies to a
        // value followed by a colon.
        return fail(at, QStringLiteral("Misplaced value or operator"), QStringLiteral("值或运算符的位置不对"));
    }

    bool run()
    {
        // Hand the loaded values to the program: a column named twice is kept once.
        for (CalcToken* t = head; t; t = t->next) {
            if (t->kind != CalcColumn && t->kind != CalcArray)
                continue;
            const size_t want = t->kind == CalcColumn ? 1 : std::max<size_t>(1, t->channels.size());
            // A column needs exactly one value and an array at least one, so a formula with
            // columns is refused here when LoadLineValues has not filled them.
            if (t->values.empty() || (t->kind == CalcColumn && t->values.size() != want))
                return fail(t, QStringLiteral("No values for \"%1\"").arg(t->text),
                            QStringLiteral("\"%1\" 没有数据").arg(t->text));
            std::vector<int>& n = nodes[t];
            for (size_t k = 0; k < t->values.size(); ++k) {
                const int channel = k < t->channels.size() ? t->channels[k] : -1;
                n.push_back(prog.Leaf(std::move(t->values[k]), channel));
            }
            t->values.clear();
        }
        while (head && head->next) {
            CalcToken* best = nullptr;
            // The strict ">" keeps the leftmost of equal priorities, which makes "8-3-2" come out
            // as 5-2 = 3 and not as 8-1 = 7.
            for (CalcToken* t = head; t; t = t->next)
                if (!best || t->priority > best->priority)
                    best = t;
            bool ok = false;
            switch (best->kind) {
            case CalcArithmetic:
            case CalcComparison: ok = reduceOperator(best); break;
            case CalcNumber:
            case CalcColumn:
            case CalcArray: ok = reduceOperand(best); break;
            case CalcPunctuation:
                ok = fail(best, QStringLiteral("Misplaced \"%1\"").arg(QChar(best->opChar)),
                          QStringLiteral("\"%1\" 的位置不对").arg(QChar(best->opChar)));
                break;
            // "sin()2" gets here: the empty brackets leave no token, so function and number are
            // both on 0 and the function, being first, is chosen.
            default:
                ok = fail(best, QStringLiteral("Function \"%1\" has no complete argument").arg(best->text),
                          QStringLiteral("函数 \"%1\" 的参数不完整").arg(best->text));
                break;
            }
            if (!ok)
                return false;
        }
        if (!head)
            return fail(nullptr, QStringLiteral("Empty formula"), QStringLiteral("公式为空"));
        // A list of one token skips the loop, so a lone operator or function name is caught here.
        if (!calcIsOperand(head))
            return fail(head, QStringLiteral("The formula gives no value"), QStringLiteral("公式没有结果"));
        // A number result is left in head->number; a column or array result is computed now, in
        // one run over the nodes of the last token, with one value per array member.
        if (head->kind != CalcNumber) {
            std::vector<CalcValue> values = prog.Run(nodes[head]);
            head->values = std::move(values);
        }
        return true;
    }
};

} // namespace

// On success the list has shrunk to one token, which holds the result in `number` or `values`,
// depending on its kind. On failure the tokens not yet reduced stay in the list and the caller
// still has to free them, unlike after ValidateTokens. Tokens are removed and overwritten on the
// way, so a formula with operators or functions needs a freshly built list for the next line.
bool Calculator::EvaluateFormula(CalcToken*& head)
{
    m_errorText.clear();
    m_errorPosition = 0;
    if (!head) {
        setError(0, QStringLiteral("Empty formula"), QStringLiteral("公式为空"));
        return false;
    }
    CalcReducer reducer(head);
    if (reducer.run())
        return true;
    setError(std::max(0, reducer.errorAt), reducer.error, reducer.errorZh);
    return false;
}
