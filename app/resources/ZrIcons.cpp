/*
 * Turns command ids and image names into icons, drawn from SVG files compiled into the program and
 * from an icon theme. A fixed table gives each known id an own image, a theme name or both, and
 * CommandIcon works through them until one is found. InstallIconTheme registers the compiled
 * resources and points Qt at the theme; the name it stores also marks that this has happened.
 * Functions that need the resources check that name and install the light theme themselves when it
 * is still empty.
 */
#include "app/resources/ZrIcons.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <unordered_map>

// Resources of a static library register only when asked to.
static void ZrInitIconResources()
{
    // The macro declares a function of its own, which must be a global one, so it cannot be used
    // inside namespace zr.
    Q_INIT_RESOURCE(zoral);
}

namespace zr {
namespace {

// Either pointer may be null, so both are tested before they become strings. An entry with both
// names, such as 33029 with "insert-text" and "contour", gets its own image first in CommandIcon
// and the theme's only when that is not found.
struct IconChoice {
    const char* themeName;  // freedesktop name, or null
    const char* ownStem;    // our own image, used when the theme has none
};

// Toolbar commands and a few menu commands of the field.
const std::unordered_map<int, IconChoice>& Choices()
{
    // Built on the first call and kept until the program ends, so references into it stay valid.
    // Each id needs a single entry: of two with the same id the map keeps one and gives no error.
    // Several ids may share an image, as 32983 and 33322 do with "grid".
    static const std::unordered_map<int, IconChoice> choices = {
        // Standard Tools
        {33081, {"document-save-all", nullptr}},
        {33076, {"document-save", nullptr}},
        {32868, {nullptr, "database-new"}},
        {32884, {nullptr, "database-open"}},
        {57635, {"edit-cut", nullptr}},
        {57634, {"edit-copy", nullptr}},
        {57637, {"edit-paste", nullptr}},
        {2328, {"edit-undo", nullptr}},
        {2329, {"edit-redo", nullptr}},
        {57607, {"document-print", nullptr}},
        {57609, {"document-print-preview", nullptr}},
        {57606, {"document-properties", nullptr}},
        {33086, {"document-export", nullptr}},
        {33273, {"help-contents", nullptr}},
        // Map Tools
        {33106, {nullptr, "workspace"}},
        {33047, {nullptr, "layers"}},
        {33048, {nullptr, "view-select"}},
        {33004, {nullptr, "layer-select"}},
        {33049, {nullptr, "cursor-crosshair"}},
        {33122, {nullptr, "map-db-link"}},
        {32997, {"transform-move", nullptr}},
        {32990, {"zoom-select", nullptr}},
        {32993, {"zoom-in", nullptr}},
        {32991, {"zoom-out", nullptr}},
        {32988, {"zoom-draw", nullptr}},
        {33072, {nullptr, "map-activate-current"}},
        {33073, {nullptr, "map-activate-all"}},
        {33074, {nullptr, "map-activate-other"}},
        {32996, {nullptr, "layer-centered"}},
        {32994, {"zoom-fit-page", nullptr}},
        {33219, {nullptr, "maps-full-page"}},
        // Line List Tools
        {33087, {"view-list-details", nullptr}},
        {33092, {"go-previous", nullptr}},
        {33093, {"go-next", nullptr}},
        {33223, {nullptr, "grid-previous"}},
        {33224, {nullptr, "grid-next"}},
        // Integrated Map Typesetting
        {33240, {nullptr, "sort-layers"}},
        {33264, {nullptr, "sort-views"}},
        {33241, {"align-horizontal-left", nullptr}},
        {33243, {"align-horizontal-center", nullptr}},
        {33242, {"align-horizontal-right", nullptr}},
        {33244, {"align-vertical-top", nullptr}},
        {33245, {"align-vertical-center", nullptr}},
        {33246, {"align-vertical-bottom", nullptr}},
        {33247, {nullptr, "uniform-width"}},
        {33249, {nullptr, "uniform-height"}},
        {33250, {nullptr, "uniform-size"}},
        {57667, {"documentation", nullptr}},
        {33351, {"view-split-top-bottom", nullptr}},
        {33352, {"view-split-left-right", nullptr}},
        // The untitled project bar
        {32869, {"folder-new", nullptr}},
        {32871, {"project-open", nullptr}},
        {33159, {nullptr, "measure-distance"}},
        {33160, {nullptr, "measure-angle"}},
        // Menu commands of the field
        {32983, {nullptr, "grid"}},
        {33322, {nullptr, "grid"}},
        {32998, {nullptr, "grid"}},
        {33027, {nullptr, "contour"}},
        {33028, {nullptr, "contour"}},
        {33029, {"insert-text", "contour"}},
        {33251, {nullptr, "contour"}},
        {33060, {nullptr, "contour"}},
        {32852, {nullptr, "profile"}},
        {33139, {nullptr, "profile"}},
        {33157, {"edit-clear-all", "profile-clear"}},
        {33146, {nullptr, "profile"}},
        {33017, {nullptr, "profile"}},
        {33304, {nullptr, "profile"}},
        {33235, {nullptr, "profile"}},
        {33642, {nullptr, "profile"}},
        {33262, {nullptr, "section"}},
        {33263, {nullptr, "section"}},
        {33303, {nullptr, "section"}},
        {33300, {nullptr, "section"}},
        {33290, {nullptr, "profile"}},
        {33305, {nullptr, "profile"}},
        {33509, {nullptr, "section"}},
        {33306, {nullptr, "profile"}},
        {33268, {nullptr, "grid"}},
        {33056, {nullptr, "scene3d"}},
        {33057, {nullptr, "scene3d"}},
        {33058, {nullptr, "scene3d"}},
        {33350, {nullptr, "voxel"}},
        {33353, {nullptr, "voxel"}},
        {33412, {nullptr, "voxel"}},
        {33375, {nullptr, "voxel-threshold"}},
        {33390, {nullptr, "voxel-chair"}},
        {33441, {nullptr, "voxel-slabs"}},
        {33535, {nullptr, "voxel-cut"}},
        {33686, {nullptr, "voxel-database"}},
        {33374, {nullptr, "voxel-slice"}},
        {33373, {nullptr, "voxel-isosurface"}},
        {33442, {nullptr, "voxel-curtain"}},
        {33465, {nullptr, "drillhole"}},
        {33487, {nullptr, "drillhole"}},
    };
    return choices;
}

// Empty until InstallIconTheme has run; OwnIcon, CommandIcon and AppIcon take that as the sign to
// run it. A function-local static is ready whenever it is first asked for, whatever the order in
// which other statics are set up.
QString& ThemeName()
{
    static QString name;
    return name;
}

} // namespace

// May be called again to switch between light and dark: the resources are registered once, while
// the theme name follows the latest call. Icons fetched earlier are not handed out anew here, so
// callers that keep them have to ask again.
void InstallIconTheme(bool dark)
{
    static bool resources = false;
    if (!resources) {
        ZrInitIconResources();
        resources = true;
    }
    // Only the folders we name: a desktop's own theme settings must not
    // change what the program shows.
    QStringList paths;
    for (const QString& data : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        paths << QDir(data).filePath(QStringLiteral("icons"));
    // The system folder is added only when the standard locations did not already give it, so it
    // is not searched twice.
    if (!paths.contains(QStringLiteral("/usr/share/icons")))
        paths << QStringLiteral("/usr/share/icons");
    // The list replaces Qt's search paths as a whole. It is set only when it differs, so a
    // repeated call does not set the same paths again.
    if (QIcon::themeSearchPaths() != paths)
        QIcon::setThemeSearchPaths(paths);
    // Names that the chosen theme lacks are looked up in hicolor, the common fallback of
    // freedesktop themes.
    QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
    const QString name = dark ? QStringLiteral("breeze-dark") : QStringLiteral("breeze");
    if (QIcon::themeName() != name)
        QIcon::setThemeName(name);
    // Stored last and never empty, so from here on the lazy checks in the other functions no
    // longer call back into this one.
    ThemeName() = name;
}

QString IconThemeName()
{
    return ThemeName();
}

// Uses whatever theme is set at the time and does not install one, unlike CommandIcon. The style's
// icon is built on every call, even when the theme has the image, so a QApplication must exist.
QIcon ThemedIcon(const char* themeName, QStyle::StandardPixmap fallback)
{
    return QIcon::fromTheme(QString::fromLatin1(themeName), QApplication::style()->standardIcon(fallback));
}

QIcon OwnIcon(const QString& stem)
{
    // The install also registers the resources; before that the path below would not be found.
    if (ThemeName().isEmpty())
        InstallIconTheme(false);
    const QString path = QStringLiteral(":/zoral/icons/%1.svg").arg(stem);
    // A null icon tells CommandIcon to go on to the theme name. For the stem "grid" the path
    // tested is ":/zoral/icons/grid.svg".
    if (!QFile::exists(path))
        return QIcon();
    return QIcon(path);
}

std::vector<int> CommandsWithImages()
{
    std::vector<int> ids;
    ids.reserve(Choices().size());
    for (const auto& [id, choice] : Choices())
        ids.push_back(id);
    // The map's own order is unspecified; sorting gives callers the same list each time.
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Tells only that the table has an entry. CommandIcon can still return the plain image for such an
// id, for example for 33076, which has just a theme name, when no installed theme offers
// "document-save".
bool HasOwnCommandIcon(int id)
{
    return Choices().count(id) != 0;
}

QIcon CommandIcon(int id)
{
    if (ThemeName().isEmpty())
        InstallIconTheme(false);
    const auto it = Choices().find(id);
    if (it != Choices().end()) {
        const IconChoice& c = it->second;
        if (c.ownStem) {
            QIcon own = OwnIcon(QString::fromLatin1(c.ownStem));
            if (!own.isNull())
                return own;
        }
        if (c.themeName) {
            const QString name = QString::fromLatin1(c.themeName);
            // Asking first keeps a name the theme lacks from ending in an empty icon; control then
            // falls through to the plain image.
            if (QIcon::hasThemeIcon(name))
                return QIcon::fromTheme(name);
        }
    }
    // Reached by ids outside the table and by entries for which neither image was found.
    return OwnIcon(QStringLiteral("command"));
}

QIcon AppIcon()
{
    // Needed for the resources, not for the theme: the program icon may be the first image asked
    // for.
    if (ThemeName().isEmpty())
        InstallIconTheme(false);
    return QIcon(QStringLiteral(":/zoral/zoral.svg"));
}

} // namespace zr
