/*
 * Declares the point version of the symbol editor: the overridden hooks, the style held between
 * reading the controls and writing the points, and accessors for the held values and the controls.
 */
#pragma once
// "Point Symbol Editing": symbol, size, angle and the two colours of every
// point of a layer at once.
#include "map/dialogs/symboledit/CDlgSymbolEdit.h"

#include <cstdint>

class QLineEdit;

class CDlgPointAllEdit : public zr::symboledit::CDlgSymbolEdit {
    Q_OBJECT
public:
    explicit CDlgPointAllEdit(QWidget* parent = nullptr);

    void OnPickColor(bool edge);

    // The held style, not the live text: typing shows up here only after ReadInputs.
    int SymbolCode() const { return m_code; }
    double SymbolSize() const { return m_size; }
    double Angle() const { return m_angle; } // degrees
    std::int32_t EdgeColor() const { return m_edgeColor; }
    std::int32_t FillColor() const { return m_fillColor; }

    QLineEdit* SizeEdit() const { return m_sizeEdit; }
    QLineEdit* AngleEdit() const { return m_angleEdit; }
    zr::ZrColorButton* EdgeButton() const { return m_edgeButton; }
    zr::ZrColorButton* FillButton() const { return m_fillButton; }

protected:
    int FeatureCount(const zr::model::CBaseGroup& layer) const override;
    void ShowFirstFeature(const zr::model::CBaseGroup& layer) override;
    void AddChecks() override;
    void ReadInputs(int code) override;
    void Restyle(zr::model::CBaseGroup& layer, int from, int to) override;
    QString ProgressText() const override;

private:
    // Starting style until a point is shown: -1 is the first row of the list, and the colours are
    // a black edge and a white fill.
    int m_code = -1;
    double m_size = 0.0;
    double m_angle = 0.0;
    std::int32_t m_edgeColor = 0;
    std::int32_t m_fillColor = 0xFFFFFF;
    // Children of the dialog, deleted by Qt along with it.
    QLineEdit* m_sizeEdit = nullptr;
    QLineEdit* m_angleEdit = nullptr;
    zr::ZrColorButton* m_edgeButton = nullptr;
    zr::ZrColorButton* m_fillButton = nullptr;
};
