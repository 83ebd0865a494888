/*
 * Turns positions into display names in the current language, and calculator words into positions.
 * The bilingual tables go through two templates, one giving a single name and one the full list in
 * the same order, both choosing the language when called. Calculator functions and operators have
 * no translation, so they sit in plain word tables that can also be searched. A position is what
 * links these calls, so the order of each table must stay fixed.
 */
#include "platform/text/ZrVocabulary.h"

#include "platform/text/ZrLanguage.h"

namespace zr {

namespace {

// English and Chinese twins of one table, same length and order.
struct VocabularyPair {
    const char* english;
    const char* chinese;
};

// The index is the position callers pass, so a new entry belongs at the end with the count raised:
// a row beyond the count does not compile, and a missing one leaves null pointers.
constexpr VocabularyPair kLineStyles[kLineStyleCount] = {
    {"Solid", "实线"},
    {"Long Dashes", "长划线"},
    {"Dash Dot", "点划线"},
    {"Shot Dashes", "短划线"},
    {"Long Shot Dashes", "长短划线"},
    {"Long Dash Dot", "长点划线"},
};

constexpr VocabularyPair kPointSymbols[kPointSymbolCount] = {
    {"Circle", "圆"},
    {"Dot", "点"},
    {"Cross", "+"},
    {"X", "x"},
    {"Rectangle", "矩形"},
    {"Triangle", "三角形"},
    {"Inverted Triangle", "倒三角"},
    {"Hexagon", "六边形"},
    {"Small Rectangle", "小矩形"},
    {"Rhombus", "菱形"},
    {"Drill Hole", "钻孔"},
    {"Mine", "矿点"},
    {"Dry Well", "干井"},
    {"Oil Well", "油井"},
    {"Long Line", "竖线"},
};

// Indexed directly by type code: code 2 reads "Date".
constexpr VocabularyPair kDataFormatTypes[kDataFormatTypeCount] = {
    {"Normal", "普通"},
    {"EXP", "指数"},
    {"Date", "日期"},
    {"Time", "时间"},
    {"Lon/lat", "经纬度"},
};

// Codes 7/10 and 8/11 share their labels (minutes and seconds of time, and
// of arc); they are told apart by code only. "Moth(4)" is the stored label
// of the four-digit year.
constexpr VocabularyPair kDateTimeParts[kDateTimePartCount] = {
    {"None", "无"},
    {"Year(2)", "年(2)"},
    {"Moth(4)", "年(4)"},
    {"Moth(2)", "月(2)"},
    {"Moth(English)", "月(英)"},
    {"Day(2)", "日(2)"},
    {"Hour(2)", "时(2)"},
    {"Minute(2)", "分(2)"},
    {"Second(2)", "秒(2)"},
    {"Degree(3)", "度(3)"},
    {"Minute(2)", "分(2)"},
    {"Second(2)", "秒(2)"},
};

// Each _deg name sits nine places after its plain form: sin is 0, sin_deg is 9.
constexpr const char* kCalculatorFunctions[kCalculatorFunctionCount] = {
    "sin", "cos", "tan", "asin", "acos", "atan", "sinh", "cosh", "tanh",
    "sin_deg", "cos_deg", "tan_deg", "asin_deg", "acos_deg", "atan_deg",
    "sinh_deg", "cosh_deg", "tanh_deg",
    "ln", "log", "abs", "floor", "ceil", "round", "min", "max", "sign", "sqrt", "exp", "pow",
};

constexpr const char* kCalculatorOperators[kCalculatorOperatorCount] = {
    "==", "!=", ">=", ">", "<", "<=", "&&", "||",
};

// The language is looked up at every read: a switch shows at once.
template <int N>
QString VocabularyEntry(const VocabularyPair (&table)[N], int position)
{
    // N is deduced from the table, so the bound follows its size; a position outside it gives a
    // null string.
    if (position < 0 || position >= N)
        return QString();
    return QString::fromUtf8(IsEnglish() ? table[position].english : table[position].chinese);
}

template <int N>
QStringList VocabularyList(const VocabularyPair (&table)[N])
{
    // Read once, so a switch on another thread cannot mix two languages in one list.
    const bool english = IsEnglish();
    QStringList list;
    list.reserve(N);
    for (const VocabularyPair& entry : table)
        list << QString::fromUtf8(english ? entry.english : entry.chinese);
    return list;
}

template <int N>
int FindVocabularyWord(const char* const (&table)[N], const QString& word)
{
    // Whole words are compared, so ">" finds 3 although ">=" stands before it at 2; case is
    // ignored, so "SQRT" finds 27.
    for (int i = 0; i < N; ++i)
        if (word.compare(QLatin1String(table[i]), Qt::CaseInsensitive) == 0)
            return i;
    // The name functions reject -1, so a failed search passed on to them gives a null string.
    return -1;
}

} // namespace

QString LineStyleName(int position) { return VocabularyEntry(kLineStyles, position); }
QString PointSymbolName(int position) { return VocabularyEntry(kPointSymbols, position); }
QString DataFormatTypeName(int typeCode) { return VocabularyEntry(kDataFormatTypes, typeCode); }
QString DateTimePartName(int partCode) { return VocabularyEntry(kDateTimeParts, partCode); }

QString CalculatorFunctionName(int position)
{
    if (position < 0 || position >= kCalculatorFunctionCount)
        return QString();
    return QLatin1String(kCalculatorFunctions[position]);
}

QString CalculatorOperatorWord(int position)
{
    if (position < 0 || position >= kCalculatorOperatorCount)
        return QString();
    return QLatin1String(kCalculatorOperators[position]);
}

QStringList LineStyleNames() { return VocabularyList(kLineStyles); }
QStringList PointSymbolNames() { return VocabularyList(kPointSymbols); }
QStringList DataFormatTypeNames() { return VocabularyList(kDataFormatTypes); }
QStringList DateTimePartNames() { return VocabularyList(kDateTimeParts); }

int FindCalculatorFunction(const QString& word) { return FindVocabularyWord(kCalculatorFunctions, word); }
int FindCalculatorOperator(const QString& word) { return FindVocabularyWord(kCalculatorOperators, word); }

} // namespace zr
