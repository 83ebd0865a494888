#pragma once
// "Dipole": the frame the EM wiring map draws at every station of the
// selected lines, once around the station and once around the point moved
// by the offsets, labelled from a channel (chosen or typed) or with a fixed
// name.
#include "libs/dialogex/CZoralDialogEx.h"
#include "processing/emwire/EMWireSettings.h"

#include <cstdint>

class QComboBox;
class QLineEdit;
class ZrDataBase;

namespace zr {
class ZrColorButton;
}

class CDlgEMWire_Dipole : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgEMWire_Dipole(QWidget* parent = nullptr);
    ~CDlgEMWire_Dipole() override;

    void SetDatabase(ZrDataBase* db) { m_db = db; }
    void SetDipole(const emwire::EMWireDipole& dipole) { m_dipole = dipole; }
    const emwire::EMWireDipole& Dipole() const { return m_dipole; }

    // Shows the description: numbers, colour type, colour, and the channel
    // names of the current line with the name as the text.
    void Initialize();
    // Checks and takes the inputs; true when the dialog may close.
    bool OnOK();
    void accept() override;

    std::uint32_t CurrentColor() const { return m_color; }
    void SetCurrentColor(std::uint32_t color);

    QComboBox* NameList() const { return m_name; }
    // East offset, north offset, length, width, azimuth.
    QLineEdit* Box(int index) const { return m_boxes[index]; }
    QComboBox* ColorTypeList() const { return m_colorType; }

private:
    ZrDataBase* m_db = nullptr;
    emwire::EMWireDipole m_dipole;
    std::uint32_t m_color = 0;

    QComboBox* m_name = nullptr;
    QLineEdit* m_boxes[5] = {};
    QComboBox* m_colorType = nullptr;
    zr::ZrColorButton* m_colorButton = nullptr;
};
