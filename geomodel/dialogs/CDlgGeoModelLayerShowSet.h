#pragma once
// How a plan or section shows its strata data: the symbol size and line
// width of its points and lines, and whether it hides all its feature points
// or all its occurrences.
#include "libs/dialogex/CZoralDialogEx.h"

class QCheckBox;
class QLineEdit;

namespace zr::strata {
class C2DGMLayer;
}

namespace zr::geomodel {

class CDlgGeoModelLayerShowSet : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgGeoModelLayerShowSet(strata::C2DGMLayer& layer, QWidget* parent = nullptr);

    QLineEdit* SymbolSizeEdit() const { return m_symbolSize; }
    QLineEdit* LineWidthEdit() const { return m_lineWidth; }
    QCheckBox* HideFeaturesCheck() const { return m_hideFeatures; }
    QCheckBox* HideOccurrencesCheck() const { return m_hideOccurrences; }
    bool TryAccept();
    bool Changed() const { return m_changed; }

    // Sizes beyond any screen are typing slips.
    static constexpr double kMaxPixels = 1000;

private:
    strata::C2DGMLayer& m_layer;
    QLineEdit* m_symbolSize = nullptr;
    QLineEdit* m_lineWidth = nullptr;
    QCheckBox* m_hideFeatures = nullptr;
    QCheckBox* m_hideOccurrences = nullptr;
    bool m_changed = false;
};

} // namespace zr::geomodel
