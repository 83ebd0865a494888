#pragma once
// The fixed word tables shared by every style picker, the data-format manager
// and the channel calculator. Tables with two languages pick the entry by
// zr::GetLanguage() at each read.
#include <QString>
#include <QStringList>

namespace zr {

constexpr int kLineStyleCount = 6;
constexpr int kPointSymbolCount = 15;
constexpr int kCalculatorFunctionCount = 30;
constexpr int kCalculatorOperatorCount = 8;
constexpr int kDataFormatTypeCount = 5;
constexpr int kDateTimePartCount = 12;

// Entry at a position; an empty text when the position is out of range.
QString LineStyleName(int position);
QString PointSymbolName(int position);
QString DataFormatTypeName(int typeCode);
QString DateTimePartName(int partCode);
QString CalculatorFunctionName(int position);
QString CalculatorOperatorWord(int position);

// Whole tables in table order, in the current language, for filling pickers.
QStringList LineStyleNames();
QStringList PointSymbolNames();
QStringList DataFormatTypeNames();
QStringList DateTimePartNames();

// Style and symbol codes are -(position + 1); a code of 0 or above names no
// entry, and its position is -1.
inline int StyleCodeFromPosition(int position) { return -(position + 1); }
inline int PositionFromStyleCode(int code) { return code < 0 ? ~code : -1; }

// Position of a calculator function or operator word compared without regard
// to case; -1 when it is none.
int FindCalculatorFunction(const QString& word);
int FindCalculatorOperator(const QString& word);

} // namespace zr
