#pragma once
// The formula language of the Database Calculator.
//
// A formula is tokenized into a CalcToken list whose priorities carry the
// bracket depth; the evaluator reduces the leftmost token of highest priority
// until one operand is left. The reduction is done once per list on the shapes
// of the operands (numbers are folded on the spot) and yields a small program
// of element-wise steps over the columns, which then runs over the line in
// blocks of values that stay in cache, with bulk reads of the columns.
//
// Order of calls for one run:
//   Calculator calc(db, formula);
//   calc.CheckFormulaSyntax(formula);                // once
//   for every line:
//     CalcToken* head = calc.TokenizeFormula(formula);
//     calc.ValidateTokens(head);                     // frees the list on false
//     calc.LoadLineValues(line, head);
//     calc.EvaluateFormula(head);                    // head -> the result token
//     ... use head (number, column or array) ...
//     Calculator::FreeTokens(head);
// Every refusal leaves a message naming the place in the formula in
// GetErrorText() / GetErrorPosition().
#include <QString>
#include <memory>
#include <vector>

#include "database/tools/calc/CalcToken.h"
#include "database/tools/calc/CalcValue.h"

class ZrDataBase;
class ZrLine;

namespace zrcalc {
struct Program;
}

class Calculator {
public:
    Calculator(ZrDataBase* db, const QString& formula);
    virtual ~Calculator();
    Calculator(const Calculator&) = delete;
    Calculator& operator=(const Calculator&) = delete;

    // Replaces the constants "π" and "ê" in `formula` (the caller goes on with
    // the replaced text), then checks that "?" and ":" and that the calls of
    // min, max, pow and the commas come in equal numbers.
    bool CheckFormulaSyntax(QString& formula);
    // A new token list, or nullptr when the text breaks a rule (nothing is
    // left allocated then).
    CalcToken* TokenizeFormula(const QString& formula);
    // Checks every token and sets the numbers; on false the list is freed.
    bool ValidateTokens(CalcToken* head);
    // Reads the values of every column and array token from the line.
    void LoadLineValues(ZrLine* line, CalcToken* head);
    // Reduces the list to one token (head then points at it). On false the
    // caller frees what is left.
    bool EvaluateFormula(CalcToken*& head);
    static void FreeTokens(CalcToken* head);

    static bool IsFunctionName(const QString& name);
    bool IsArrayColumnName(const QString& label) const;

    const QString& GetFormula() const { return m_formula; }
    // The reason of the last refusal, naming the place in the formula
    // ("... at position 7"); empty when nothing was refused.
    QString GetErrorText() const { return m_errorText; }
    // 1-based character position of the last refusal; 0 when none or unknown.
    int GetErrorPosition() const { return m_errorPosition; }

    // The message the dialog shows for any refused formula.
    static QString NotEffectiveText();

private:
    void setError(int position, const QString& english, const QString& chinese);

    ZrDataBase* m_db;
    QString m_formula;
    QString m_nullWord;
    QString m_errorText;
    int m_errorPosition = 0;
};
