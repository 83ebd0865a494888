#pragma once
// "EM Wiring Map": draws the layout of an EM survey on a map page, the
// stations of the database's selected lines with their line numbers and
// symbols, and the transmitter (loops, a dipole frame at every station, or
// line sources). OK fills the page's layer "Electromagnetic Wiring" with one
// undo record and remembers every input in the database's settings, which
// the next run starts from. The transmitters of all three kinds are kept,
// whichever is drawn.
#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/emwire/EMWireSettings.h"

#include <QString>

#include <cstdint>

class QComboBox;
class QLineEdit;
class QPushButton;
class ZrDataBase;

namespace zr {
class CDlgMapView;
class CMapDoc;
class ZrColorButton;
} // namespace zr
namespace zr::model {
class ZrBasemap;
}
namespace zr::items {
class CEMWire;
}

class CDlgEMWire : public CZoralDialogEx {
    Q_OBJECT
public:
    // The name of the page's wiring layer.
    static inline const QString kLayerName = QStringLiteral("Electromagnetic Wiring");

    explicit CDlgEMWire(QWidget* parent = nullptr);
    ~CDlgEMWire() override;

    void SetDatabase(ZrDataBase* db) { m_db = db; }
    // The map drawn on; its page is the document's page.
    void SetMapDocument(zr::CMapDoc* doc);
    // A page without a document (tools and tests).
    void SetPage(zr::model::ZrBasemap* page) { m_page = page; }

    // Fills the lists with the current line's channels and the fixed
    // choices, sets the initial values and restores the remembered inputs.
    // Without a current line every list stays empty.
    void Initialize();

    // The "Set" button: edits the transmitter kind selected.
    void OnSetTransmitter();
    // Checks, fills the layer, remembers; true when the dialog may close.
    bool OnOK();
    void accept() override;

    // The inputs as the controls and the transmitter lists give them.
    emwire::EMWireInputs Inputs() const;
    // The layer filled by the last successful OK.
    zr::items::CEMWire* PlacedLayer() const { return m_placed; }

    std::uint32_t LineColor() const { return m_lineColor; }
    std::uint32_t PointColor() const { return m_pointColor; }
    void SetLineColor(std::uint32_t color);
    void SetPointColor(std::uint32_t color);
    const std::vector<zr::items::EMWire_Loop>& Loops() const { return m_loops; }
    const std::vector<zr::items::EMWire_Line>& LineSources() const { return m_lines; }
    const emwire::EMWireDipole& Dipole() const { return m_dipole; }
    void SetLoops(std::vector<zr::items::EMWire_Loop> loops) { m_loops = std::move(loops); }
    void SetLineSources(std::vector<zr::items::EMWire_Line> lines) { m_lines = std::move(lines); }

    QComboBox* XList() const { return m_x; }
    QComboBox* YList() const { return m_y; }
    QComboBox* DrawLineList() const { return m_drawLine; }
    QComboBox* LabelPositionList() const { return m_lineIdPos; }
    QComboBox* SymbolList() const { return m_symbol; }
    QComboBox* TransmitterList() const { return m_transmit; }
    QLineEdit* LineWidthEdit() const { return m_lineWidth; }
    QLineEdit* FontSizeEdit() const { return m_fontSize; }
    QLineEdit* OffsetEdit() const { return m_offset; }
    QLineEdit* SymbolSizeEdit() const { return m_pointSize; }
    QPushButton* SetButton() const { return m_set; }

private:
    void Apply(const emwire::EMWireInputs& in);

    ZrDataBase* m_db = nullptr;
    zr::CMapDoc* m_doc = nullptr;
    zr::model::ZrBasemap* m_page = nullptr;
    zr::items::CEMWire* m_placed = nullptr;

    std::uint32_t m_lineColor = 0;
    std::uint32_t m_pointColor = 0;
    std::vector<zr::items::EMWire_Loop> m_loops;
    emwire::EMWireDipole m_dipole;
    std::vector<zr::items::EMWire_Line> m_lines;

    QComboBox* m_x = nullptr;
    QComboBox* m_y = nullptr;
    QComboBox* m_drawLine = nullptr;
    zr::ZrColorButton* m_lineColorButton = nullptr;
    QLineEdit* m_lineWidth = nullptr;
    QComboBox* m_lineIdPos = nullptr;
    QLineEdit* m_fontSize = nullptr;
    QLineEdit* m_offset = nullptr;
    QComboBox* m_symbol = nullptr;
    QLineEdit* m_pointSize = nullptr;
    zr::ZrColorButton* m_pointColorButton = nullptr;
    QComboBox* m_transmit = nullptr;
    QPushButton* m_set = nullptr;
};
