/*
 * Loads a colour palette from a binary file and looks colours up in it by number. ReadPalette
 * fetches just the bytes the entries need and leaves the decoding to ReadPaletteBytes, which
 * checks the signature and the count again and so also works on bytes from elsewhere. Both empty
 * the caller's palette first.
 */
#include "map/items/ColorPalette.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace zr {

namespace {

constexpr char kPaletteMagic[] = "PCOLOR 3";
constexpr qsizetype kPaletteFirstEntry = 156;
constexpr qsizetype kPaletteEntrySize = 32;

} // namespace

QString PaletteFilePath(bool zoralPalette)
{
    // applicationDirPath needs an application object; without one the current folder is used.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dir).filePath(zoralPalette ? QStringLiteral("ColorTbl_Zoral.ini") : QStringLiteral("ColorTbl.ini"));
}

bool ReadPaletteBytes(QByteArrayView bytes, ColorPalette& palette)
{
    palette.clear();
    const qsizetype magic = qsizetype(sizeof(kPaletteMagic) - 1);
    if (bytes.size() < magic || std::memcmp(bytes.data(), kPaletteMagic, size_t(magic)) != 0)
        return false;
    if (bytes.size() < 12)
        return true;  // recognised, but the count is cut off: no colours
    const qint32 count = qFromLittleEndian<qint32>(bytes.data() + 8);
    // The file lists count - 1 entries; never trust the count beyond the bytes.
    const qsizetype available =
        bytes.size() > kPaletteFirstEntry ? (bytes.size() - kPaletteFirstEntry) / kPaletteEntrySize : 0;
    // The count is signed and one higher than the number of entries: 5 means four entries, and 1,
    // 0 or a negative value means none.
    const qsizetype wanted = count > 1 ? qsizetype(count) - 1 : 0;
    const qsizetype entries = std::min(wanted, available);
    palette.reserve(size_t(entries));
    for (qsizetype i = 0; i < entries; ++i) {
        const auto* e = reinterpret_cast<const unsigned char*>(bytes.data() + kPaletteFirstEntry + i * kPaletteEntrySize);
        const int black = e[0];
        const int cyan = e[1];
        const int magenta = e[2];
        const int yellow = e[3];
        // Black is taken off each channel along with its own ink, and the floor at 0 keeps heavy
        // inks in range: black 20, cyan 100, magenta 0, yellow 250 give red 135, green 235, blue
        // 0.
        palette.push_back({std::max(0, 255 - cyan - black), std::max(0, 255 - magenta - black),
                           std::max(0, 255 - yellow - black)});
    }
    return true;
}

bool ReadPalette(const QString& path, ColorPalette& palette)
{
    palette.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // The header and the entries the file can hold, read at once; a palette
    // is a few kilobytes, and the size of the read is bounded by the file.
    const QByteArray head = file.read(12);
    if (head.size() < 8 || std::memcmp(head.constData(), kPaletteMagic, 8) != 0)
        return false;
    QByteArray all = head;
    // A file of 8 to 11 bytes skips this step and still succeeds, with an empty palette.
    if (head.size() == 12) {
        const qint32 count = qFromLittleEndian<qint32>(head.constData() + 8);
        const qsizetype wanted = count > 1 ? qsizetype(count) - 1 : 0;
        const qint64 fileBytes = file.size();
        const qint64 entryBytes = fileBytes > kPaletteFirstEntry ? fileBytes - kPaletteFirstEntry : 0;
        const qint64 entries = std::min<qint64>(wanted, entryBytes / kPaletteEntrySize);
        // The first 12 bytes are already in `all`, so this read goes on from there and offsets
        // stay those of the file. For four entries it asks for 144 + 128 = 272 bytes.
        all += file.read(kPaletteFirstEntry - 12 + entries * kPaletteEntrySize);
    }
    return ReadPaletteBytes(all, palette);
}

items::ColorRef GetPaletteColor(const ColorPalette& palette, int number)
{
    // Testing for less than 1 first keeps a negative number from turning into a huge size_t.
    if (number < 1 || size_t(number) > palette.size())
        return items::MakeColorRef(255, 255, 255);
    const PaletteRgb& c = palette[size_t(number - 1)];
    return items::MakeColorRef(c.red, c.green, c.blue);
}

} // namespace zr
