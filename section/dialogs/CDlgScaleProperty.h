#pragma once
// "Draw Scale Bar": the scale bar of a plan view on a section page. It
// shows the scale of the chosen reference view in the chosen length unit,
// in one of five styles (previewed as the bar itself draws them), with the
// decimals typed. A page without a plan view has no scale to show: the
// dialog says so and OK stays disabled.
#include "section/dialogs/SectionSurroundDialog.h"

#include <QImage>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zr::items {
class CMapScaleBar;
}

namespace zr::section {

class CDlgScaleProperty : public SectionSurroundDialog {
    Q_OBJECT
public:
    static constexpr int kViewList = 2228;
    static constexpr int kUnitList = 1433;
    static constexpr int kStyleList = 1434;
    static constexpr int kDecimalsEdit = 1458;
    static constexpr int kPreview = 2448;

    explicit CDlgScaleProperty(int mode, QWidget* parent = nullptr);
    ~CDlgScaleProperty() override;

    // The plan views of the page (item data: the view id), the length units
    // in table order, the five styles, one decimal; with an item its unit,
    // view, style and decimals. Then the preview.
    void OnInitDialog() override;
    // The preview of the chosen style.
    void OnScaleStyleChange();
    // Checks the choices and the decimals, then places or changes the bar;
    // false keeps the dialog open.
    bool OnBnClickedOk() override;

    QComboBox* ViewList() const { return m_view; }
    QComboBox* UnitList() const { return m_unit; }
    QComboBox* StyleList() const { return m_style; }
    QLineEdit* DecimalsEdit() const { return m_decimals; }
    QLabel* Preview() const { return m_preview; }
    // Why the dialog cannot be confirmed (hidden while it can).
    QLabel* Reason() const { return m_reason; }
    QPushButton* OkButton() const { return m_ok; }
    // The preview as last drawn, in device pixels.
    const QImage& PreviewImage() const { return m_previewImage; }

    zr::items::CMapScaleBar* m_pGroup = nullptr; // edit mode; not owned

private:
    QComboBox* m_view = nullptr;
    QComboBox* m_unit = nullptr;
    QComboBox* m_style = nullptr;
    QLineEdit* m_decimals = nullptr;
    QLabel* m_preview = nullptr;
    QLabel* m_reason = nullptr;
    QPushButton* m_ok = nullptr;
    QImage m_previewImage;
};

} // namespace zr::section
