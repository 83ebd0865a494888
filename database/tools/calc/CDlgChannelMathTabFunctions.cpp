/*
 * Builds the calculator page with the mathematical functions and the conditional, and turns a
 * button id into formula text. One static table holds the id, label, inserted text, caret step and
 * two hint texts of each button. The constructor lays the buttons out from it by position and
 * OnButton finds the pressed one by id, so both the order and the ids of the entries matter.
 */
#include "database/tools/calc/CDlgChannelMathTabFunctions.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"

const std::vector<zrcalc::FormulaPiece>& CDlgChannelMathTabSpecial::Pieces()
{
    // Min and Max leave the caret before the comma (the first argument comes
    // first), Pow after it (the base is usually the column already chosen).
    static const std::vector<zrcalc::FormulaPiece> pieces = {
        {1657, "Min", "min(,)", 2, "Minimum: output the minimum of the two columns", "最小值：输出两列中的最小值"},
        {1658, "Max", "max(,)", 2, "Maximum: output the maximum of the two columns", "最大值：输出两列中的最大值"},
        {1664, "Ceil", "ceil()", 1,
         "Output integer: output the smallest integer greater or equal to the input value",
         "取整：输出大于或等于输入值的最小整数"},
        {1666, "Floor", "floor()", 1,
         "Output integer: output the largest integer less or equal to the input value",
         "取整：输出小于或等于输入值的最大整数"},
        {1668, "Abs", "abs()", 1, "Absolute: output absolute", "绝对值：输出绝对值"},
        {1660, "Sign", "sign()", 1, "Symbolic function：X>0,sign(X)=1;X=0,sign(X)=0;X<0,sign(X)=-1",
         "符号函数：X>0,sign(X)=1;X=0,sign(X)=0;X<0,sign(X)=-1"},
        {1671, "Round", "round()", 1, "Retain integer: rounding, retain integer", "取整：四舍五入，保留整数"},
        {1672, "Pow", "pow(,)", 1, "Compute nth Power：pow(X,Y)-Compute X to the Yth Power",
         "计算n次方：pow(X,Y)-计算X的Y次方"},
        {1674, "True / False", "()?():()", 0,
         "True / false floating word is (judgment condition)? (output condition true): (output condition false)",
         "真假判断语句：(判断条件)?(条件为真时的输出):(条件为假时的输出)"},
    };
    return pieces;
}

CDlgChannelMathTabSpecial::CDlgChannelMathTabSpecial(QWidget* parent) : FormulaPage(parent)
{
    const auto& pieces = Pieces();
    auto* box = new QVBoxLayout(this);
    box->addWidget(new QLabel(zr::Lang("Mathematical Function:", "数学函数："), this));
    auto* functions = new QGridLayout;
    // The first eight entries go four to a row, so Sign (k = 5) lands in row 1, column 1. A
    // function added to the table must stand before the conditional, and this bound and the index
    // 8 below must move with it.
    for (int k = 0; k < 8; ++k)
        functions->addWidget(MakeButton(pieces[static_cast<size_t>(k)]), k / 4, k % 4);
    box->addLayout(functions);
    box->addWidget(new QLabel(zr::Lang("Conditional Statement:", "条件语句："), this));
    auto* conditional = new QGridLayout;
    conditional->addWidget(MakeButton(pieces[8]), 0, 0, 1, 2);
    // Columns 2 and 3 hold no widget; their stretch takes up spare width beside the conditional's
    // button.
    conditional->setColumnStretch(2, 1);
    conditional->setColumnStretch(3, 1);
    box->addLayout(conditional);
    box->addStretch(1);
}

bool CDlgChannelMathTabSpecial::OnButton(int id)
{
    for (const zrcalc::FormulaPiece& piece : Pieces())
        if (piece.id == id) {
            Insert(piece);
            return true;
        }
    // An id that is not in the table inserts nothing, and the caller learns it from false.
    return false;
}
