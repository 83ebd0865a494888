#pragma once
// "Point Symbol Properties": symbol, size, angle and the two colours of one
// point. Loaded from a point, edited, written back on OK.
#include "libs/dialogex/CZoralDialogEx.h"

#include <cstdint>

class QLineEdit;
class QTableWidget;

namespace zr {
class ZrColorButton;
}

namespace zr::model {
class D2PointFeature;
}

class CDlgPointProperty : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgPointProperty(QWidget* parent = nullptr);

    // Symbol, size, angle (shown in degrees), outline and fill colours.
    void LoadFromFeature(const zr::model::D2PointFeature& point);
    // Writes the values back; the drawing half size follows the size, in
    // map units times `mapScaleX` (map units per page centimetre) for a
    // point that is not in page units.
    void ApplyToFeature(zr::model::D2PointFeature& point, double mapScaleX) const;

    // Checks the inputs and takes them over; false (the dialog stays open,
    // the user told why) when a check failed or no symbol is selected.
    bool OnOK();
    void accept() override;
    void OnPickColor(bool edge);

    int SymbolCode() const { return m_code; }
    double SymbolSize() const { return m_size; }
    double Angle() const { return m_angle; }
    std::int32_t EdgeColor() const { return m_edgeColor; }
    std::int32_t FillColor() const { return m_fillColor; }

    QTableWidget* SymbolList() const { return m_list; }
    QLineEdit* SizeEdit() const { return m_sizeEdit; }
    QLineEdit* AngleEdit() const { return m_angleEdit; }
    zr::ZrColorButton* EdgeButton() const { return m_edgeButton; }
    zr::ZrColorButton* FillButton() const { return m_fillButton; }

private:
    void ShowValues();

    int m_code = -1;
    double m_size = 5.0;
    double m_angle = 0.0;
    std::int32_t m_edgeColor = 0;
    std::int32_t m_fillColor = 0xFFFFFF;
    QTableWidget* m_list = nullptr;
    QLineEdit* m_sizeEdit = nullptr;
    QLineEdit* m_angleEdit = nullptr;
    zr::ZrColorButton* m_edgeButton = nullptr;
    zr::ZrColorButton* m_fillButton = nullptr;
};
