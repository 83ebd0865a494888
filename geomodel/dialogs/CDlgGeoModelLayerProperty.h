#pragma once
// A plan's or section's properties and display: its name (unique in the
// model), the symbol size and line width of its points and lines, and which
// of its pictures, grids and vector files are shown.
#include "libs/dialogex/CZoralDialogEx.h"

class QLineEdit;
class QListWidget;

namespace zr::strata {
class C2DGMLayer;
}

namespace zr::geomodel {

class CDlgGeoModelLayerProperty : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgGeoModelLayerProperty(strata::C2DGMLayer& layer, QWidget* parent = nullptr);
    ~CDlgGeoModelLayerProperty() override;

    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* SymbolSizeEdit() const { return m_symbolSize; }
    QLineEdit* LineWidthEdit() const { return m_lineWidth; }
    QListWidget* ObjectList() const { return m_objects; }
    bool TryAccept();
    bool Changed() const { return m_changed; }

private:
    strata::C2DGMLayer& m_layer;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_symbolSize = nullptr;
    QLineEdit* m_lineWidth = nullptr;
    QListWidget* m_objects = nullptr;
    bool m_changed = false;
};

} // namespace zr::geomodel
