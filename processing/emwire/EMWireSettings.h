#pragma once
// What the EM wiring map dialog remembers in its database's settings (root
// "EM", element "EM:EMWire"): the list positions and colours, the edit
// boxes as typed, and the transmitters of all three kinds.
#include "map/items/CEMWire.h"

#include <QString>

#include <cstdint>
#include <vector>

class CXMLSetting;

namespace emwire {

// The dipole frame drawn at every station.
struct EMWireDipole {
    QString name;         // a channel's name, or a fixed label
    int nameChannel = -1; // that channel's position; -1 when the name is a label
    double xOffset = 0.0; // east offset of the second frame
    double yOffset = 0.0; // north offset
    double length = 0.0;
    double width = 0.0;
    double azimuth = 0.0;
    int colorType = 0; // 0 one colour, 1 a random colour per station
    std::uint32_t color = 0;

    bool operator==(const EMWireDipole&) const = default;
};

// Every input of the dialog, with the values a first run starts from. List
// choices are positions (-1 none); the edit boxes keep their text.
struct EMWireInputs {
    int xChannel = -1;
    int yChannel = -1;
    int drawLine = 0;
    std::uint32_t lineColor = 0;
    QString lineWidth = QStringLiteral("0.15");
    int lineIdPos = 0;
    QString lineIdFontSize = QStringLiteral("2");
    QString lineIdOffset = QStringLiteral("0");
    int pointSymbol = 0;
    QString pointSize = QStringLiteral("1");
    std::uint32_t pointColor = 0;
    int transmitType = 0;
    std::vector<zr::items::EMWire_Loop> loops;
    EMWireDipole dipole;
    std::vector<zr::items::EMWire_Line> lines;

    bool operator==(const EMWireInputs&) const = default;
};

inline const QString kEMWireRoot = QStringLiteral("EM");
inline const QString kEMWireElement = QStringLiteral("EM:EMWire");

// Overwrites the fields of `inputs` whose keys hold a text; the others stay.
// Loops and line sources are read one after the other as long as their
// entries are there (a damaged count reads no further than the stored
// entries); a line source without any stored vertex is left out.
void ReadEMWireSettings(CXMLSetting& store, EMWireInputs& inputs);

// Writes every key (numbers of the transmitters with six decimals, the edit
// boxes as typed) and saves the store; false when the file could not be
// written.
bool WriteEMWireSettings(CXMLSetting& store, const EMWireInputs& inputs);

} // namespace emwire
