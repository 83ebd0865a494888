/*
 * Declares the line version of the symbol editor: the hooks it overrides, the style it holds
 * between reading the controls and writing the curves, and access to both the held values and the
 * controls.
 */
#pragma once
// "Line Symbols Editing": line type, width, colour and the three decoration
// parameters of every curve of a layer at once.
#include "map/dialogs/symboledit/CDlgSymbolEdit.h"

#include <cstdint>

class QLineEdit;

class CDlgLineAllEdit : public zr::symboledit::CDlgSymbolEdit {
    Q_OBJECT
public:
    explicit CDlgLineAllEdit(QWidget* parent = nullptr);

    void OnPickColor();

    // These return the held values, which do not follow typing; they change when a first curve is
    // shown, a colour is picked or the inputs are read.
    int LineType() const { return m_lineType; }
    double LineSize() const { return m_size; }
    std::int32_t LineColor() const { return m_color; }

    QLineEdit* SizeEdit() const { return m_sizeEdit; }
    QLineEdit* SpacingEdit() const { return m_spacingEdit; }
    QLineEdit* LengthEdit() const { return m_lengthEdit; }
    QLineEdit* InternalEdit() const { return m_internalEdit; }
    zr::ZrColorButton* ColorButton() const { return m_colorButton; }

protected:
    int FeatureCount(const zr::model::CBaseGroup& layer) const override;
    void ShowFirstFeature(const zr::model::CBaseGroup& layer) override;
    void AddChecks() override;
    void ReadInputs(int code) override;
    void Restyle(zr::model::CBaseGroup& layer, int from, int to) override;
    QString ProgressText() const override;

private:
    int m_lineType = -1;
    double m_size = 0.0;
    std::int32_t m_color = 0;
    double m_spacing = 0.0;
    double m_length = 0.0;
    double m_internal = 0.0;
    // The edits are created with the dialog as parent, so Qt deletes them with it and these
    // pointers own nothing.
    QLineEdit* m_sizeEdit = nullptr;
    QLineEdit* m_spacingEdit = nullptr;
    QLineEdit* m_lengthEdit = nullptr;
    QLineEdit* m_internalEdit = nullptr;
    zr::ZrColorButton* m_colorButton = nullptr;
};
