#pragma once
// The region symbol fields shared by "Regions Symbol Editing" (every
// polygon of a layer) and "Regions Symbol Properties" (one polygon): the
// fill style from the list, the outline, fill and border colours and the
// border's line type ("None" or one of the six line types).
#include "map/dialogs/edit/SymbolList.h"
#include "map/dialogs/symboledit/CDlgSymbolEdit.h"

class QComboBox;

namespace zr::model {
class D2PolygonFeature;
}

namespace zr::symboledit {

// The stored border style of a "Border Style" list index (0 "None", then the
// line types: minus the index) and back; -1 for a style the list lacks.
int BorderStyleFromIndex(int index);
int BorderIndexFromStyle(int style);

class CDlgRegionSymbolEdit : public CDlgSymbolEdit {
    Q_OBJECT
public:
    void OnPickColor(int which); // 0 line, 1 fill, 2 border

    const edit::PolygonSymbol& Symbol() const { return m_symbol; }

    ZrColorButton* LineButton() const { return m_lineButton; }
    ZrColorButton* FillButton() const { return m_fillButton; }
    ZrColorButton* BorderButton() const { return m_borderButton; }
    QComboBox* BorderStyleBox() const { return m_borderBox; }

protected:
    CDlgRegionSymbolEdit(QWidget* parent, const QString& title);

    // Shows `symbol`: its fill style's row, its colours and border style.
    void ShowSymbol(const edit::PolygonSymbol& symbol);
    // Sets the held style on a polygon (the fill style as the polygon allows).
    void ApplySymbol(model::D2PolygonFeature& polygon) const;

    int FeatureCount(const model::CBaseGroup& layer) const override;
    void ShowFirstFeature(const model::CBaseGroup& layer) override;
    void AddChecks() override;
    void ReadInputs(int code) override;
    void Restyle(model::CBaseGroup& layer, int from, int to) override;
    QString ProgressText() const override;

    edit::PolygonSymbol m_symbol;

private:
    ZrColorButton* m_lineButton = nullptr;
    ZrColorButton* m_fillButton = nullptr;
    ZrColorButton* m_borderButton = nullptr;
    QComboBox* m_borderBox = nullptr;
};

} // namespace zr::symboledit

// "Regions Symbol Editing": the style of every polygon of a layer at once.
class CDlgPolygonAllEdit : public zr::symboledit::CDlgRegionSymbolEdit {
    Q_OBJECT
public:
    explicit CDlgPolygonAllEdit(QWidget* parent = nullptr);
};

// "Regions Symbol Properties": the style of one polygon, copied from it and
// written back to it (and to the style of the next polygon drawn).
class CDlgPolygonProperty : public zr::symboledit::CDlgRegionSymbolEdit {
    Q_OBJECT
public:
    explicit CDlgPolygonProperty(QWidget* parent = nullptr);

    void LoadFromFeature(const zr::model::D2PolygonFeature& polygon);
    void ApplyToFeature(zr::model::D2PolygonFeature& polygon) const;
};
