#pragma once
// "Contour Settings": width, line type, colour and label choice of the major
// and of the minor contour lines. The opener copies the six settings in
// before the dialog runs and reads them back after OK.
#include "libs/dialogex/CZoralDialogEx.h"

#include <cstdint>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace zr {
class ZrColorButton;
}

class CDlgContourLineSet : public CZoralDialogEx {
    Q_OBJECT
public:
    // One line kind's settings; the colour is 0x00BBGGRR, the line type one
    // of -1 ("Solid") to -6.
    struct LineStyle {
        double width = 0.1;
        int lineType = -1;
        std::int32_t color = 0;
        bool label = false;
    };

    explicit CDlgContourLineSet(QWidget* parent = nullptr);

    // Puts the settings into the controls.
    void SetStyles(const LineStyle& major, const LineStyle& minor);
    LineStyle Major() const { return m_major; }
    LineStyle Minor() const { return m_minor; }

    // Checks the controls and takes them over; false (the dialog stays
    // open) when a check failed.
    bool OnOK();
    void accept() override;
    // The colour buttons: the colour question with the current colour.
    void OnPickColor(bool major);

    QLineEdit* WidthEdit(bool major) const { return major ? m_majorWidth : m_minorWidth; }
    QComboBox* TypeList(bool major) const { return major ? m_majorType : m_minorType; }
    zr::ZrColorButton* ColorButton(bool major) const { return major ? m_majorColor : m_minorColor; }
    QComboBox* LabelList(bool major) const { return major ? m_majorLabel : m_minorLabel; }

private:
    void ShowColor(bool major);

    LineStyle m_major{0.2, -1, 0, true};
    LineStyle m_minor{0.1, -1, 0, false};
    QLineEdit* m_majorWidth = nullptr;
    QLineEdit* m_minorWidth = nullptr;
    QComboBox* m_majorType = nullptr;
    QComboBox* m_minorType = nullptr;
    zr::ZrColorButton* m_majorColor = nullptr;
    zr::ZrColorButton* m_minorColor = nullptr;
    QComboBox* m_majorLabel = nullptr;
    QComboBox* m_minorLabel = nullptr;
};
