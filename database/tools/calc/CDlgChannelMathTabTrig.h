#pragma once
// "Trigonometric Function", the third page of the Database Calculator: the
// trigonometric, inverse trigonometric and hyperbolic functions, in radians
// or in degrees (the "_deg" forms).
#include <vector>

#include "database/tools/calc/ZrFormulaBox.h"

class QRadioButton;

class CDlgChannelMathTabTrig : public zrcalc::FormulaPage {
public:
    explicit CDlgChannelMathTabTrig(QWidget* parent = nullptr);

    // Buttons 1635 to 1651: the function's radian or degree form.
    bool OnButton(int id) override;
    // "Degree" (1547) clears the radian flag, "Radian" (1548) sets it.
    void OnAngleUnit(int id);
    // 1 for radians, 0 for degrees.
    int Radian() const { return m_radian; }
    // Sets the flag and the radio buttons (the dialog starts in radians).
    void SetRadian(bool radian);

    QRadioButton* DegreeButton() const { return m_degree; }
    QRadioButton* RadianButton() const { return m_radianButton; }

    static constexpr int kDegree = 1547;
    static constexpr int kRadian = 1548;

    // The nine functions; `text` is the radian form.
    static const std::vector<zrcalc::FormulaPiece>& Pieces();

private:
    int m_radian = 1;
    QRadioButton* m_degree = nullptr;
    QRadioButton* m_radianButton = nullptr;
};
