#pragma once
// Pieces the geological model's dialogs share: texts in the user's
// language, the box editor (six numbers, each minimum below its maximum),
// the choice of the 2-D layer a drawing object goes onto, how a picture is
// georeferenced (world file or GeoTIFF), how a MapGIS file is told apart,
// and the fitting of a new plan or section into its tab's client area.
#include "libs/strata/GeoModelTypes.h"

#include <QPointF>
#include <QRect>
#include <QString>

#include <optional>
#include <vector>

class CZoralDialogEx;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QWidget;

namespace zr::strata {
class C2DGMLayer;
class ZrGeoModelBase;
} // namespace zr::strata

namespace zr::geomodel {

// `english` or `chinese` by the program's language.
QString GmText(const char* english, const char* chinese);

// Six line edits for a box, laid out as a grid of min/max rows for X, Y and
// Z. Their labels are the controls' names in check messages.
class GmBoxEditor {
public:
    // Adds the labels and edits to `grid` from `row` on (three rows).
    GmBoxEditor(QWidget* parent, QGridLayout* grid, int row);
    void SetBox(const strata::Box3D& box);
    // Registers the six edits as required real numbers with `dialog`.
    void AddChecks(CZoralDialogEx& dialog) const;
    // The box typed; nothing when a number cannot be read or a minimum is not
    // below its maximum: the user was told which control is wrong, and that
    // control has the focus.
    std::optional<strata::Box3D> ReadChecked(QWidget* parent) const;
    QLineEdit* Edit(int index) const { return m_edits[index]; } // minX, maxX, minY, maxY, minZ, maxZ

private:
    QLineEdit* m_edits[6] = {};
    QString m_names[6];
};

// Numbers shown as typed ("%g" would lose digits of survey coordinates).
QString GmNumber(double value);
// A C-locale number with blanks around; nothing when it is not one or not finite.
std::optional<double> GmParseNumber(const QString& text);

// Fills `combo` with the model's 2-D layers (plans, then sections), item
// data the layer id, and selects the active plan, else the active section.
void FillLayerCombo(QComboBox* combo, const strata::ZrGeoModelBase& model);
strata::C2DGMLayer* ChosenLayer(const QComboBox* combo, const strata::ZrGeoModelBase& model);
// Fills `combo` with the column's strata and faults in column order (faults
// marked as such), item data the name, and selects `select`; nothing is
// selected when `select` is not in the column.
void FillStrataCombo(QComboBox* combo, const strata::ZrGeoModelBase& model, const QString& select);
// The name of the chosen stratum or fault; empty when none is chosen.
QString ChosenStratum(const QComboBox* combo);
// True when another layer than `except` already has the name (ignoring case
// and blanks around).
bool LayerNameTaken(const strata::ZrGeoModelBase& model, const QString& name,
                    const strata::C2DGMLayer* except = nullptr);
// When the name typed in `edit` is taken (LayerNameTaken): says so over
// `dialog`, puts the focus back on the box and returns true.
bool RefuseTakenLayerName(const strata::ZrGeoModelBase& model, QLineEdit* edit, QWidget* dialog,
                          const strata::C2DGMLayer* except = nullptr);

// Where a picture lies on a plan: model coordinates of its outer edges.
struct GmPicturePlacement {
    double left = 0, bottom = 0, right = 0, top = 0;
};
// The six numbers of a world file (pixel width, two rotation terms, pixel
// height, x and y of the upper-left pixel's centre), read as other programs
// write them: any blanks, tabs and line ends between numbers. Nothing when
// the file is missing or does not hold six finite numbers.
std::optional<std::vector<double>> ReadWorldFile(const QString& path);
// The world file beside a picture: its suffix's first and last letters plus
// 'w' (".tfw", ".jgw", ".pgw"), the suffix plus 'w' (".tiffw"), or ".wld";
// empty when there is none.
QString FindWorldFile(const QString& picturePath);
enum class GmGeorefStatus { None, Placed, Rotated, Unreadable };
// The picture's size and georeferencing: its world file when there is one,
// else its own (a GeoTIFF's), read through GDAL. `width`/`height` in pixels.
GmGeorefStatus GeoreferencePicture(const QString& path, GmPicturePlacement& placement, int* width = nullptr,
                                   int* height = nullptr);

// What a vector file is by its suffix and first bytes.
enum class GmVectorKind { Ogr, MapGisText, MapGisBinary };
GmVectorKind ClassifyVectorFile(const QString& path);
inline constexpr const char* kMapGisBinaryMessage =
    "This MapGIS file format cannot be read: convert it to Shapefile, GeoJSON or DXF.";


// The file's name without folder and suffix, as objects are named.
QString GmBaseName(const QString& path);

} // namespace zr::geomodel
