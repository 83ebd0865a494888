#pragma once
// "Line Symbol Properties": line type, width, colour and the ornament
// spacings of one curve. Loaded from a curve, edited, written back on OK.
#include "libs/dialogex/CZoralDialogEx.h"

#include <cstdint>

class QLineEdit;
class QTableWidget;

namespace zr {
class ZrColorButton;
}

namespace zr::model {
class D2CurveFeature;
}

class CDlgLineProperty : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgLineProperty(QWidget* parent = nullptr);

    // The width shown is the pen width for dash styles, the ornament width
    // for decorated types (which have no row: none is selected then).
    void LoadFromFeature(const zr::model::D2CurveFeature& curve);
    // The line size goes into both the pen width and the ornament width.
    void ApplyToFeature(zr::model::D2CurveFeature& curve) const;

    bool OnOK();
    void accept() override;
    void OnPickColor();

    int LineType() const { return m_lineType; }
    double LineSize() const { return m_size; }
    std::int32_t Color() const { return m_color; }
    double SymbolSpacing() const { return m_spacing; }
    double SymbolLength() const { return m_length; }
    double SymbolInternalSpacing() const { return m_internal; }

    QTableWidget* SymbolList() const { return m_list; }
    QLineEdit* SizeEdit() const { return m_sizeEdit; }
    QLineEdit* SpacingEdit() const { return m_spacingEdit; }
    QLineEdit* LengthEdit() const { return m_lengthEdit; }
    QLineEdit* InternalEdit() const { return m_internalEdit; }
    zr::ZrColorButton* ColorButton() const { return m_colorButton; }

private:
    void ShowValues();

    int m_lineType = -1;
    double m_size = 0.05;
    std::int32_t m_color = 0;
    double m_spacing = 100.0;
    double m_length = 13.0;
    double m_internal = 25.0;
    QTableWidget* m_list = nullptr;
    QLineEdit* m_sizeEdit = nullptr;
    QLineEdit* m_spacingEdit = nullptr;
    QLineEdit* m_lengthEdit = nullptr;
    QLineEdit* m_internalEdit = nullptr;
    zr::ZrColorButton* m_colorButton = nullptr;
};
