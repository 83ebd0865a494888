#pragma once
// "North Arrow Properties": the style of a section page's north arrow and
// its azimuth (degrees clockwise from the top of the sheet). Placing it, the
// arrow fills the marked rectangle's height, centred in it; editing it, the
// box shows the arrow's own azimuth, so that OK without a change keeps it.
#include "section/dialogs/SectionSurroundDialog.h"

class QComboBox;
class QLineEdit;

namespace zr::items {
class CNorthArrow;
}

namespace zr::section {

class CDlgNorthArrowProperty : public SectionSurroundDialog {
    Q_OBJECT
public:
    static constexpr int kAzimuthEdit = 2080;
    static constexpr int kStyleList = 2024;

    explicit CDlgNorthArrowProperty(int mode, QWidget* parent = nullptr);
    ~CDlgNorthArrowProperty() override;

    // The styles ("Arrow" chosen) and azimuth 0; with an item its style and
    // its azimuth.
    void OnInitDialog() override;
    // Checks the style and the azimuth (an empty box counts 0), then places
    // or changes the arrow; false keeps the dialog open.
    bool OnBnClickedOk() override;

    QLineEdit* AzimuthEdit() const { return m_azimuth; }
    QComboBox* StyleList() const { return m_style; }

    zr::items::CNorthArrow* m_pGroup = nullptr; // edit mode; not owned

private:
    QLineEdit* m_azimuth = nullptr;
    QComboBox* m_style = nullptr;
};

} // namespace zr::section
