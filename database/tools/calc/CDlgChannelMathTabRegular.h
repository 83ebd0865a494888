#pragma once
// "Regular Calculation", the first page of the Database Calculator: the
// arithmetic, comparison and logical operators, brackets, the constants π and
// ê, and sqrt, ln and log.
#include <vector>

#include "database/tools/calc/ZrFormulaBox.h"

class CDlgChannelMathTabRegular : public zrcalc::FormulaPage {
public:
    explicit CDlgChannelMathTabRegular(QWidget* parent = nullptr);

    // Buttons 1570 to 1622.
    bool OnButton(int id) override;

    // The page's buttons in layout order.
    static const std::vector<zrcalc::FormulaPiece>& Pieces();

    // Ids of the buttons the numeric pad's keys stand for.
    static constexpr int kAdd = 1570;
    static constexpr int kSubtract = 1571;
    static constexpr int kMultiply = 1572;
    static constexpr int kDivide = 1573;
};
