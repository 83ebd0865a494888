#pragma once
// "Collar Parameters": the collar symbol and the hole-ID and total-depth
// labels of a drill-trace layer, one of the two small style dialogs of the
// drill-hole drawing dialog ("Traces Parameters" is the other). Each works on
// its own copies of the style fields; the caller puts the values in before OnInitDialog and takes
// them back only when the dialog ends with OK. A colour picked on a colour
// button is kept at once (and shown on the button), the other fields on OK.
// Every handler is public so tests drive the dialogs without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "scene3d/drillholes/DrillHoleTypes.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QComboBox;
class QFormLayout;
class QLineEdit;
class QWidget;

namespace zr {
class ZrColorButton;
}

namespace zr::scene3d::drillholes {

// A real as the style dialogs show it: three decimals, trailing zeros and a
// trailing point removed (8.0 -> "8", 2.25 -> "2.25", 0.0004 -> "0").
QString StyleNumberText(double value);
// The label fonts offered: "Arial" and seven faces, named in the user's
// language.
QStringList DrillLabelFontFaces();

// The fields of the style dialogs: a number box, a colour button (it never
// takes Enter), and a row of a form with its label right-aligned.
QLineEdit* MakeStyleNumberEdit(QWidget* owner, const QString& tip, int id);
zr::ZrColorButton* MakeStyleColorButton(QWidget* owner, const QString& tip, int id);
void AddStyleRow(QFormLayout* form, const QString& label, QWidget* field);

} // namespace zr::scene3d::drillholes

class CDlg3DDHHeadParam : public CZoralDialogEx {
    Q_OBJECT
public:
    static constexpr int kSymbol = 2613;
    static constexpr int kSymbolSize = 1998;
    static constexpr int kSymbolColor = 1179;
    static constexpr int kLabelSize = 2112;
    static constexpr int kLabelColor = 2487;

    explicit CDlg3DDHHeadParam(QWidget* parent = nullptr);
    ~CDlg3DDHHeadParam() override;

    // Takes the five collar fields of `style`; PutInto gives them back.
    void TakeFrom(const zr::scene3d::drillholes::DHLocusParam& style);
    void PutInto(zr::scene3d::drillholes::DHLocusParam& style) const;

    void OnInitDialog();
    void OnSymbolColor();
    void OnLabelColor();
    // Checks and takes the typed values; true when the dialog closed with OK.
    bool OnOK();

    int Symbol = 1;
    double SymbolSize = 8.0;
    std::uint32_t clrSymbol = 0xFF8080;
    double LabelSize = 10.0;
    std::uint32_t clrLabel = 0xFF8080;

    QComboBox* m_symbol = nullptr;
    QLineEdit* m_symbolSize = nullptr;
    zr::ZrColorButton* m_symbolColor = nullptr;
    QLineEdit* m_labelSize = nullptr;
    zr::ZrColorButton* m_labelColor = nullptr;
};
