/*
 * Builds the calculator page with the operators, brackets, constants and basic functions. The
 * constructor walks one static table to make the buttons in order, and OnButton searches the same
 * table by id to insert the matching text, so a new button needs only a new entry.
 */
#include "database/tools/calc/CDlgChannelMathTabRegular.h"

#include <QGridLayout>
#include <QPushButton>

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid. Label and inserted text may differ: "pi" inserts π and "e" inserts ê. The && label
// is doubled because Qt shows "&&" in a button's text as a single &.
const std::vector<zrcalc::FormulaPiece>& CDlgChannelMathTabRegular::Pieces()
{
    // Five to a row: arithmetic; brackets and constants; functions and the
    // logical operators; comparisons.
    static const std::vector<zrcalc::FormulaPiece> pieces = {
        {1570, "＋", "+", 0, "Add", "加"},
        {1571, "－", "-", 0, "Subtract", "减"},
        {1572, "×", "*", 0, "Multiply", "乘"},
        {1573, "÷", "/", 0, "Divide", "除"},
        {1589, "%", "%", 0, "Calculate Remainder", "求余数"},
        {1574, "(", "(", 0, "Left Parenthesis", "左括号"},
        {1576, ")", ")", 0, "Right Parenthesis", "右括号"},
        {1581, "pi", "π", 0, "π", "π"},
        {1593, "e", "ê", 0, "2.71828182846", "2.71828182846"},
        {1579, "sqrt", "sqrt()", 1, "Square Root", "平方根"},
        {1583, "ln", "ln()", 1, "Natural logarithm to the base of e", "以e为底的自然对数"},
        {1585, "log", "log()", 1, "Logarithm to the base of 10", "以10为底的对数"},
        {1609, "&&&&", "&&", 0,
         "Logical AND: (Condition A)&&( Condition B), which means that both A and B are established",
         "逻辑与：(条件A)&&(条件B)，表示A与B同时成立"},
        {1614, "||", "||", 0,
         "Logical OR: (Condition A) || (Condition B), which means that one of A or B is established",
         "逻辑或：(条件A)||(条件B)，表示A与B至少有一个成立"},
        {1622, "==", "==", 0, "Judge equality", "判断相等"},
        {1619, "!=", "!=", 0, "Not Equal", "不等于"},
        {1600, ">", ">", 0, "Greater than sign", "大于号"},
        {1601, "<", "<", 0, "Less than sign", "小于号"},
        {1606, ">=", ">=", 0, "Greater than and Equal sign", "大于等于号"},
        {1604, "<=", "<=", 0, "Less than and Equal sign", "小于等于号"},
    };
    return pieces;
}

CDlgChannelMathTabRegular::CDlgChannelMathTabRegular(QWidget* parent) : FormulaPage(parent)
{
    auto* grid = new QGridLayout(this);
    int k = 0;
    for (const zrcalc::FormulaPiece& piece : Pieces()) {
        // The table order is the layout: && is entry 12 and goes to row 12 / 5 = 2, column 12 % 5
        // = 2.
        grid->addWidget(MakeButton(piece), k / 5, k % 5);
        ++k;
    }
}

bool CDlgChannelMathTabRegular::OnButton(int id)
{
    for (const zrcalc::FormulaPiece& piece : Pieces())
        if (piece.id == id) {
            Insert(piece);
            return true;
        }
    return false;
}
