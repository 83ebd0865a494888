#pragma once
// "Label Setting": size, font, colour, weight, decimal places and direction
// of the labels written along contour lines. The opener copies the six
// settings in before the dialog runs and reads them back only after OK;
// Cancel leaves the opener's settings as they were.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>

#include <cstdint>

class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPushButton;

namespace zr {
class ZrColorButton;
}

class CDlgContourLabelSet : public CZoralDialogEx {
    Q_OBJECT
public:
    // The label style; the colour is 0x00BBGGRR, the direction one of
    // 0 "Up Gradient", 1 "Up on Map", 2 "Up Gradient, Straight",
    // 3 "Up on Map, Straight".
    struct LabelStyle {
        double size = 1.0;
        QString font = QStringLiteral("SimSun");
        std::int32_t color = 0;
        bool bold = false;
        int decimals = 1;
        int direction = 1;
    };

    explicit CDlgContourLabelSet(QWidget* parent = nullptr);

    // Puts the style into the controls.
    void SetStyle(const LabelStyle& style);
    LabelStyle Style() const { return m_style; }

    // Checks the controls and takes them over; false (the dialog stays
    // open) when a check failed.
    bool OnOK();
    void accept() override;
    // The colour button: the colour question with the current colour.
    void OnPickColor();

    QLineEdit* SizeEdit() const { return m_size; }
    QFontComboBox* FontList() const { return m_font; }
    zr::ZrColorButton* ColorButton() const { return m_color; }
    QComboBox* BoldList() const { return m_bold; }
    QLineEdit* DecimalsEdit() const { return m_decimals; }
    QComboBox* DirectionList() const { return m_direction; }

private:
    void ShowColor();

    LabelStyle m_style;
    QLineEdit* m_size = nullptr;
    QFontComboBox* m_font = nullptr;
    zr::ZrColorButton* m_color = nullptr;
    QComboBox* m_bold = nullptr;
    QLineEdit* m_decimals = nullptr;
    QComboBox* m_direction = nullptr;
};
