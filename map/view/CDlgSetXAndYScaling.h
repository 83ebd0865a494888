#pragma once
// "Set XY Zoom Scale": the page's map scale (X) and the vertical scale (Y)
// in map units per page centimetre. The page's horizontal and vertical
// drawing scales follow them in the proportion they had to the map scale,
// and the page's scale bars are rebuilt. The dialog's logic runs without
// exec(): fill the boxes, Check, ApplyTo.
#include "libs/dialogex/CZoralDialogEx.h"

class QLineEdit;

namespace zr::model {
class ZrBasemap;
}

namespace zr {

class CDlgSetXAndYScaling : public CZoralDialogEx {
    Q_OBJECT
public:
    // The boxes show the page's scales; without a page they start empty and
    // OK never closes the dialog.
    explicit CDlgSetXAndYScaling(model::ZrBasemap* page, QWidget* parent = nullptr);

    QLineEdit* XEdit() const { return m_x; }
    QLineEdit* YEdit() const { return m_y; }

    // "%f" without trailing zeros and then without a trailing point.
    static QString FormatScale(double value);
    // Both boxes hold positive numbers (the user is told otherwise).
    bool Check();
    // The new map scale X and vertical scale Y applied to page.
    void ApplyTo(model::ZrBasemap& page) const;
    static void ApplyScales(model::ZrBasemap& page, double x, double y);

    void accept() override;

private:
    model::ZrBasemap* m_page;
    QLineEdit* m_x = nullptr;
    QLineEdit* m_y = nullptr;
};

} // namespace zr
