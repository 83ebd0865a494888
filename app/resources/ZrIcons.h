#pragma once
// Images of the commands and of the program. Common actions (save, cut,
// zoom, align …) come from an installed freedesktop icon theme, loaded from
// a search path and theme name the program sets itself, so they look the
// same under every desktop; the field's own commands (grids, maps, layers,
// sections, 3-D, drill holes …) use the program's own SVG images.
#include <QIcon>
#include <QStyle>
#include <QString>

#include <vector>

namespace zr {

// The theme the program draws with: a light one, or its dark variant for
// dark looks. Idempotent; call before the first CommandIcon.
void InstallIconTheme(bool dark);
// The theme name InstallIconTheme chose.
QString IconThemeName();

// The image of a command id; a plain command image for an id with none of
// its own, so no button is ever blank.
QIcon CommandIcon(int id);
// The ids that have an image chosen for them, ascending.
std::vector<int> CommandsWithImages();
// True when the id has an image chosen for it (not the plain stand-in).
bool HasOwnCommandIcon(int id);

// One of the program's own images by file stem ("grid", "contour" …); null
// when there is none.
QIcon OwnIcon(const QString& stem);

// The desktop theme's image of that name, else the style's stand-in.
QIcon ThemedIcon(const char* themeName, QStyle::StandardPixmap fallback);

// The program's icon (window, about box).
QIcon AppIcon();

} // namespace zr
