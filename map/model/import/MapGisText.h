#pragma once
// MapGIS plain-text exports (point, line and area files) read into map
// layers, with the colour numbers of the program's palette.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

#include "map/items/ColorPalette.h"
#include "map/model/Geometry.h"

namespace zr::model {
class CBaseGroup;
class ZrBase;
}

namespace zr::mapimport {

// The comma split of the MapGIS and label files: the text before each comma
// is a field as it stands; the rest after a comma is trimmed, and an empty
// rest ends the list. A line without a comma is one untrimmed field.
QStringList SplitCommaFields(const QString& line);

// The palette colours of one run of imports: the palette file is read once,
// and when it cannot be read the user is told once, however many files the
// run reads. Without a palette, lines, outlines and texts are drawn black and
// areas and symbols are left unfilled, so that nothing is drawn white on
// white paper.
class MapGisColours {
public:
    // Reads the palette file at `palettePath`.
    explicit MapGisColours(const QString& palettePath = PaletteFilePath(true));

    bool HasPalette() const { return m_hasPalette; }
    // The colour of a number for a line, an outline or a text: the palette's
    // colour (white beyond the palette), black without a palette.
    std::int32_t Stroke(int number) const;
    // The colour of a number for an area or a symbol's fill: the palette's
    // colour (white beyond the palette), no colour without a palette.
    std::int32_t Fill(int number) const;
    // Shows the message that the colours could not be read, the first time
    // only, when there is no palette.
    void TellMissingOnce();

private:
    QString m_path;
    ColorPalette m_palette;
    bool m_hasPalette = false;
    bool m_told = false;
};

// The extent of every vertex of the file (of every record of a point file);
// empty when it cannot be read, it is damaged, its tag is unknown or it holds
// no vertex. No message: the reader reports a damaged file.
model::D2DBox GetWmapFileExtent(const QString& path);

// The file's features as a new layer for `map` (in map units; widths brought
// to its page by the map's y scale, text sizes left in map units). Null when
// the file cannot be opened (no message) or is damaged (a message names the
// file and the line, and nothing of the file is kept). A file whose tag is
// none of the three gives an empty layer. `colours` carries the palette
// across the files of one import; without it the palette is read for this
// call.
std::unique_ptr<model::CBaseGroup> ReadWmapTextFile(const model::ZrBase& map, const QString& path,
                                                    MapGisColours* colours = nullptr);

} // namespace zr::mapimport
