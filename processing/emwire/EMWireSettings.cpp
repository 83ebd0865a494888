/*
 * Moves the dialog's inputs between an EMWireInputs and one element of the XML settings store.
 * Both directions go through Keys, which finds the element once and converts between texts and
 * numbers. Single values have fixed keys; loops, line sources and their vertices have numbered
 * keys next to a stored count. Reading lays the stored values over what the caller passes in, so
 * the caller supplies the defaults, while writing puts out each field and then saves. The key
 * names in the two functions must stay the same, or a value is lost between runs.
 */
#include "processing/emwire/EMWireSettings.h"

#include "processing/emwire/EMWireFile.h"

#include "libs/linedb/CXMLSetting.h"
#include "platform/text/ZrText.h"

#include <algorithm>
#include <cstddef>

namespace emwire {

namespace {

// Access to the keys of the one settings element. The readers take the value by reference and
// touch it only when the stored text is not empty, which is how defaults survive a missing key. It
// holds a reference to the store, so it must not outlive it.
class Keys {
public:
    explicit Keys(CXMLSetting& store)
        : m_store(store), m_element(store.GetElement(store.GetRootElement(kEMWireRoot), kEMWireElement))
    {
    }
    QString Text(const QString& key) const { return m_store.ReadElement(m_element, key); }
    void Int(const QString& key, int& value) const
    {
        const QString t = Text(key);
        if (!t.isEmpty())
            value = zr::Atoi(t);
    }
    // Colours are stored as one decimal number, not as three parts: 0x00FF0000 is kept as
    // 16711680.
    void Color(const QString& key, std::uint32_t& value) const
    {
        const QString t = Text(key);
        if (!t.isEmpty())
            value = static_cast<std::uint32_t>(zr::Atoi(t));
    }
    void Real(const QString& key, double& value) const
    {
        const QString t = Text(key);
        if (!t.isEmpty())
            value = zr::Atof(t);
    }
    void Edit(const QString& key, QString& value) const
    {
        const QString t = Text(key);
        if (!t.isEmpty())
            value = t;
    }
    void Write(const QString& key, const QString& value) { m_store.WriteElement(m_element, key, value); }
    void WriteInt(const QString& key, long long value) { Write(key, QString::number(value)); }
    // Six decimals are kept, so 1.23456789 comes back as 1.234568 and may no longer compare equal
    // to the value that was written.
    void WriteReal(const QString& key, double value) { Write(key, zr::Format("%f", value)); }

private:
    CXMLSetting& m_store;
    CXMLElement m_element;
};

QString Key(const char* name) { return QString::fromLatin1(name); }
// The position, counted from 0, is joined straight to the name: "EMWire:LoopX" and 2 give
// "EMWire:LoopX2".
QString Key(const char* name, std::size_t i) { return QString::fromLatin1(name) + QString::number(i); }
QString VertexKey(char axis, std::size_t line, std::size_t k)
{
    return QStringLiteral("EMWire:Line%1Vec%2%3").arg(line).arg(QLatin1Char(axis)).arg(k);
}

} // namespace

void ReadEMWireSettings(CXMLSetting& store, EMWireInputs& in)
{
    const Keys keys(store);
    keys.Int(Key("EMWire:XChannel"), in.xChannel);
    keys.Int(Key("EMWire:YChannel"), in.yChannel);
    keys.Int(Key("EMWire:DrawLine"), in.drawLine);
    keys.Color(Key("EMWire:LineColor"), in.lineColor);
    keys.Edit(Key("EMWire:LineWidth"), in.lineWidth);
    keys.Int(Key("EMWire:LineIDPos"), in.lineIdPos);
    keys.Edit(Key("EMWire:LineIDFontSize"), in.lineIdFontSize);
    keys.Edit(Key("EMWire:LineIDOffset"), in.lineIdOffset);
    keys.Int(Key("EMWire:PointSymbol"), in.pointSymbol);
    keys.Edit(Key("EMWire:PointSize"), in.pointSize);
    keys.Color(Key("EMWire:PointColor"), in.pointColor);
    keys.Int(Key("EMWire:TransmitType"), in.transmitType);

    // Stays 0 when the key is missing, so the loops passed in are then kept.
    int loopCount = 0;
    keys.Int(Key("EMWire:LoopCount"), loopCount);
    // Only a positive count empties the list; with a stored count of 0 the caller's loops stay as
    // they were.
    if (loopCount > 0)
        in.loops.clear();
    // The count is raised to 0 before the cast, since a negative number would turn into a huge
    // unsigned one.
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(loopCount, 0)); ++i) {
        // A loop is there when its centre is; the count alone is not trusted.
        if (keys.Text(Key("EMWire:LoopX", i)).isEmpty() || keys.Text(Key("EMWire:LoopY", i)).isEmpty())
            break;
        // Size, azimuth and name may be missing: the numbers then keep the defaults of a new loop,
        // the name is empty and the colour is 0.
        zr::items::EMWire_Loop loop;
        loop.name = keys.Text(Key("EMWire:LoopName", i));
        keys.Real(Key("EMWire:LoopX", i), loop.centerX);
        keys.Real(Key("EMWire:LoopY", i), loop.centerY);
        keys.Real(Key("EMWire:LoopLength", i), loop.length);
        keys.Real(Key("EMWire:LoopWidth", i), loop.width);
        keys.Real(Key("EMWire:LoopAzimuth", i), loop.azimuth);
        // Read through an unsigned helper variable because Color takes that type, while the loop
        // holds its colour signed.
        std::uint32_t color = 0;
        keys.Color(Key("EMWire:LoopColor", i), color);
        loop.color = static_cast<std::int32_t>(color);
        in.loops.push_back(std::move(loop));
    }

    keys.Edit(Key("EMWire:DipoleName"), in.dipole.name);
    keys.Int(Key("EMWire:DipoleID"), in.dipole.nameChannel);
    keys.Real(Key("EMWire:DipoleXOffset"), in.dipole.xOffset);
    keys.Real(Key("EMWire:DipoleYOffset"), in.dipole.yOffset);
    keys.Real(Key("EMWire:DipoleLength"), in.dipole.length);
    keys.Real(Key("EMWire:DipoleWidth"), in.dipole.width);
    keys.Real(Key("EMWire:DipoleAzimuth"), in.dipole.azimuth);
    keys.Int(Key("EMWire:DipoleColorType"), in.dipole.colorType);
    keys.Color(Key("EMWire:DipoleColor"), in.dipole.color);

    int lineCount = 0;
    keys.Int(Key("EMWire:LineCount"), lineCount);
    if (lineCount > 0)
        in.lines.clear();
    for (std::size_t i = 0; i < static_cast<std::size_t>(std::max(lineCount, 0)); ++i) {
        const QString countText = keys.Text(Key("EMWire:LineVertexCount", i));
        // The vertex count marks a line source as present, as the centre does for a loop; the
        // first gap ends the list.
        if (countText.isEmpty())
            break;
        // Cut down to the limit, so a longer line source loses its tail here, whereas the file
        // import leaves such a row out.
        const int count = std::min(zr::Atoi(countText), kMaxWireVertices);
        zr::items::EMWire_Line line;
        line.name = keys.Text(Key("EMWire:LineName", i));
        std::uint32_t color = 0;
        keys.Color(Key("EMWire:LineColor", i), color);
        line.color = static_cast<std::int32_t>(color);
        for (std::size_t k = 0; k < static_cast<std::size_t>(std::max(count, 0)); ++k) {
            const QString x = keys.Text(VertexKey('X', i, k));
            const QString y = keys.Text(VertexKey('Y', i, k));
            // Only a vertex with neither text ends the line. With one of them present both values
            // are added, which keeps xs and ys equally long.
            if (x.isEmpty() && y.isEmpty())
                break;
            line.xs.push_back(zr::Atof(x));
            line.ys.push_back(zr::Atof(y));
        }
        // Leaving out an empty line moves the later ones up, so a position in the list can differ
        // from the number in the keys.
        if (!line.xs.empty())
            in.lines.push_back(std::move(line));
    }
}

bool WriteEMWireSettings(CXMLSetting& store, const EMWireInputs& in)
{
    Keys keys(store);
    keys.WriteInt(Key("EMWire:XChannel"), in.xChannel);
    keys.WriteInt(Key("EMWire:YChannel"), in.yChannel);
    keys.WriteInt(Key("EMWire:DrawLine"), in.drawLine);
    keys.WriteInt(Key("EMWire:LineColor"), in.lineColor);
    keys.Write(Key("EMWire:LineWidth"), in.lineWidth);
    keys.WriteInt(Key("EMWire:LineIDPos"), in.lineIdPos);
    keys.Write(Key("EMWire:LineIDFontSize"), in.lineIdFontSize);
    keys.Write(Key("EMWire:LineIDOffset"), in.lineIdOffset);
    keys.WriteInt(Key("EMWire:PointSymbol"), in.pointSymbol);
    keys.Write(Key("EMWire:PointSize"), in.pointSize);
    keys.WriteInt(Key("EMWire:PointColor"), in.pointColor);
    keys.WriteInt(Key("EMWire:TransmitType"), in.transmitType);

    // Entries of an earlier, longer list are not removed here; the count is what stops the reader.
    // After going from 5 loops to 3, the keys numbered 3 and 4 are no longer read.
    keys.WriteInt(Key("EMWire:LoopCount"), static_cast<long long>(in.loops.size()));
    for (std::size_t i = 0; i < in.loops.size(); ++i) {
        const zr::items::EMWire_Loop& loop = in.loops[i];
        keys.Write(Key("EMWire:LoopName", i), loop.name);
        keys.WriteReal(Key("EMWire:LoopX", i), loop.centerX);
        keys.WriteReal(Key("EMWire:LoopY", i), loop.centerY);
        keys.WriteReal(Key("EMWire:LoopLength", i), loop.length);
        keys.WriteReal(Key("EMWire:LoopWidth", i), loop.width);
        keys.WriteReal(Key("EMWire:LoopAzimuth", i), loop.azimuth);
        // Made unsigned before it widens to long long, so the sign bit is not spread and the
        // number written is never negative.
        keys.WriteInt(Key("EMWire:LoopColor", i), static_cast<std::uint32_t>(loop.color));
    }

    keys.Write(Key("EMWire:DipoleName"), in.dipole.name);
    keys.WriteInt(Key("EMWire:DipoleID"), in.dipole.nameChannel);
    keys.WriteReal(Key("EMWire:DipoleXOffset"), in.dipole.xOffset);
    keys.WriteReal(Key("EMWire:DipoleYOffset"), in.dipole.yOffset);
    keys.WriteReal(Key("EMWire:DipoleLength"), in.dipole.length);
    keys.WriteReal(Key("EMWire:DipoleWidth"), in.dipole.width);
    keys.WriteReal(Key("EMWire:DipoleAzimuth"), in.dipole.azimuth);
    keys.WriteInt(Key("EMWire:DipoleColorType"), in.dipole.colorType);
    keys.WriteInt(Key("EMWire:DipoleColor"), in.dipole.color);

    keys.WriteInt(Key("EMWire:LineCount"), static_cast<long long>(in.lines.size()));
    for (std::size_t i = 0; i < in.lines.size(); ++i) {
        const zr::items::EMWire_Line& line = in.lines[i];
        // The shorter of the two lists decides, so the stored count matches the complete pairs
        // written below and neither list is read past its end.
        const std::size_t n = std::min(line.xs.size(), line.ys.size());
        keys.Write(Key("EMWire:LineName", i), line.name);
        keys.WriteInt(Key("EMWire:LineColor", i), static_cast<std::uint32_t>(line.color));
        keys.WriteInt(Key("EMWire:LineVertexCount", i), static_cast<long long>(n));
        for (std::size_t k = 0; k < n; ++k) {
            keys.WriteReal(VertexKey('X', i, k), line.xs[k]);
            keys.WriteReal(VertexKey('Y', i, k), line.ys[k]);
        }
    }
    // Saved once after all keys are set, and the result is that of this save.
    return store.Save();
}

} // namespace emwire
