/*
 * Builds the calculator page with the trigonometric, inverse and hyperbolic functions and keeps
 * the angle unit they are inserted in. The unit lives in m_radian; a click on a radio button
 * changes it through OnAngleUnit, and code changes it through SetRadian. OnButton reads it at the
 * moment of the press, so text already in the formula keeps the unit it was inserted with.
 */
#include "database/tools/calc/CDlgChannelMathTabTrig.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "libs/dialogex/CZoralDialogEx.h"

const std::vector<zrcalc::FormulaPiece>& CDlgChannelMathTabTrig::Pieces()
{
    static const std::vector<zrcalc::FormulaPiece> pieces = {
        {1635, "Sin", "sin()", 1, "Sine", "正弦"},
        {1638, "Cos", "cos()", 1, "Cosine", "余弦"},
        {1640, "Tan", "tan()", 1, "Tangent", "正切"},
        {1642, "Asin", "asin()", 1, "Arcsine", "反正弦"},
        {1644, "Acos", "acos()", 1, "Arccosine", "反余弦"},
        {1646, "Atan", "atan()", 1, "Arctangent", "反正切"},
        {1647, "Sinh", "sinh()", 1, "Hyperbolic Sine", "双曲正弦"},
        {1649, "Cosh", "cosh()", 1, "Hyperbolic Cosine", "双曲余弦"},
        {1651, "Tanh", "tanh()", 1, "Hyperbolic Tangent", "双曲正切"},
    };
    return pieces;
}

CDlgChannelMathTabTrig::CDlgChannelMathTabTrig(QWidget* parent) : FormulaPage(parent)
{
    using zr::Lang;
    auto* box = new QVBoxLayout(this);
    auto* units = new QHBoxLayout;
    m_degree = new QRadioButton(Lang("Degree", "角度"), this);
    m_degree->setToolTip(Lang("Angles in degrees", "角度单位为度"));
    m_radianButton = new QRadioButton(Lang("Radian", "弧度"), this);
    m_radianButton->setToolTip(Lang("Angles in radians", "角度单位为弧度"));
    CZoralDialogEx::SetControlId(m_degree, kDegree);
    CZoralDialogEx::SetControlId(m_radianButton, kRadian);
    units->addWidget(m_degree);
    units->addWidget(m_radianButton);
    units->addStretch(1);
    box->addLayout(units);
    // clicked comes from the user's clicks and not from setChecked, so SetRadian does not call
    // back into OnAngleUnit.
    connect(m_degree, &QRadioButton::clicked, this, [this] { OnAngleUnit(kDegree); });
    connect(m_radianButton, &QRadioButton::clicked, this, [this] { OnAngleUnit(kRadian); });

    const char* groups[3][2] = {{"Trigonometric Function:", "三角函数："},
                                {"Inverse Trigonometric:", "反三角函数："},
                                {"Hyperbolic Function:", "双曲函数："}};
    auto* grid = new QGridLayout;
    const auto& pieces = Pieces();
    for (int g = 0; g < 3; ++g) {
        auto* label = new QLabel(Lang(groups[g][0], groups[g][1]), this);
        grid->addWidget(label, g, 0);
        // The table must stay in three groups of three in the order of the labels: Atan is entry 3
        // * 1 + 2 = 5 and goes to row 1, column 3, since column 0 holds the label.
        for (int k = 0; k < 3; ++k)
            grid->addWidget(MakeButton(pieces[static_cast<size_t>(3 * g + k)]), g, k + 1);
    }
    box->addLayout(grid);
    box->addStretch(1);
    // This needs both radio buttons to exist, and makes them agree with the flag from the start.
    SetRadian(true);
}

void CDlgChannelMathTabTrig::SetRadian(bool radian)
{
    m_radian = radian ? 1 : 0;
    m_radianButton->setChecked(radian);
    m_degree->setChecked(!radian);
}

// Only the flag changes here, as the clicked button has already checked itself; an id other than
// the two units leaves the flag alone.
void CDlgChannelMathTabTrig::OnAngleUnit(int id)
{
    if (id == kRadian)
        m_radian = 1;
    else if (id == kDegree)
        m_radian = 0;
}

bool CDlgChannelMathTabTrig::OnButton(int id)
{
    for (const zrcalc::FormulaPiece& piece : Pieces())
        if (piece.id == id) {
            // The table holds only the radian form, so the text is built here instead of passing
            // the entry on unchanged.
            QString text = QString::fromUtf8(piece.text);
            // "sin()" -> "sin_deg()".
            if (!m_radian)
                text.insert(text.size() - 2, QStringLiteral("_deg"));
            zrcalc::InsertFormulaText(FormulaBox(), text, 1);
            return true;
        }
    return false;
}
