#pragma once
// "Mathematical Function", the second page of the Database Calculator: min,
// max, ceil, floor, abs, sign, round, pow and the conditional.
#include <vector>

#include "database/tools/calc/ZrFormulaBox.h"

class CDlgChannelMathTabSpecial : public zrcalc::FormulaPage {
public:
    explicit CDlgChannelMathTabSpecial(QWidget* parent = nullptr);

    // Buttons 1657 to 1674.
    bool OnButton(int id) override;

    // The functions, then the conditional.
    static const std::vector<zrcalc::FormulaPiece>& Pieces();
};
