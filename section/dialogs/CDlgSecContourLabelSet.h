#pragma once
// "Label Settings" of the section contours: size, font, colour, weight,
// decimal places and labelling method of the value labels. The opener sets
// the six members, runs the dialog and reads them back only after OK;
// OnBnClickedOk is public so the dialog is driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QComboBox;
class QFontComboBox;
class QLineEdit;

namespace zr {
class ZrColorButton;
}

namespace zr::section {

class CDlgSecContourLabelSet : public CZoralDialogEx {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kSize = 2112;
    static constexpr int kFont = 2486;
    static constexpr int kColor = 2487;
    static constexpr int kBold = 2488;
    static constexpr int kDecimal = 2489;
    static constexpr int kMethod = 2490;
    // The label colour that follows the colour of the labelled line.
    static constexpr std::int32_t kLineColor = 0x1000000;

    explicit CDlgSecContourLabelSet(QWidget* parent = nullptr);
    ~CDlgSecContourLabelSet() override;

    // Shows the members in the controls; the opener calls it after setting
    // them, before running the dialog.
    void OnInitDialog();
    // The colour chooser on the current colour; a chosen white asks whether
    // white or the line's colour is meant.
    void OnLabelColor();
    // Checks the controls and takes them into the members; the dialog stays
    // open when a check fails.
    void OnBnClickedOk();
    void accept() override;

    double m_dLabelSize = 1.0;
    QString m_strLabelFont = QStringLiteral("Arial");
    std::int32_t m_nLabelColor = 0;
    int m_nLabelBold = 0;
    int m_nLabelDecimal = 0;
    int m_nLabelType = 1;

    QLineEdit* m_size = nullptr;
    QFontComboBox* m_font = nullptr;
    zr::ZrColorButton* m_color = nullptr;
    QComboBox* m_bold = nullptr;
    QLineEdit* m_decimal = nullptr;
    QComboBox* m_method = nullptr;

private:
    void ShowColor();
};

// The four labelling methods as the lists show them.
QStringList ContourLabelMethodTexts();

} // namespace zr::section
