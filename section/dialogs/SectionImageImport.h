#pragma once
// A picture placed into a section of a section page: the picture's control
// points (a ".gcp" registration file tying pixels to survey X, Y and a
// vertical value) are taken through the chosen section's survey-to-page
// mapping onto the page, the picture is resampled onto the page through a
// thin-plate spline of those points into "<picture>_Resample.tiff" beside
// it, and that picture becomes a section grid layer named after the picture
// file, in the section's view. Importing the same picture into the same view
// again refills that layer, as one step of the page's history.
//
// Everything is checked and built before the page changes: bad input, a
// rectification that fails or a resampled picture that cannot be loaded
// leave the page and its history as they were (an existing layer of the
// picture keeps what it showed), and the user is told why.
#include "map/model/Geometry.h"
#include "section/layers/SectionFrame.h"

#include <QString>

#include <gdal.h>

#include <functional>
#include <vector>

class QWidget;

namespace zr {
class ZrPageDocument;
}
namespace zr::model {
class CBaseGroup;
class ZrSecBasemap;
} // namespace zr::model

namespace zr::section {

class CSectionGrid;

// The layers a picture can take its geometry from: resistivity-depth
// sections, section curve maps, empty sections, and section grids that hold
// a grid or nothing yet (one showing a picture has no section mapping).
bool IsSectionImageSource(const zr::model::CBaseGroup& layer);

// The frame of a picture covering the page rectangle `extent` that maps
// survey points onto the page exactly as `source` does: the source's scales,
// with the data ranges of the rectangle's sides under the source's mapping.
// A source without a usable scale gives its own values with `extent` as the
// plotting rectangle.
SectionFrame SectionPictureFrame(const SectionFrame& source, const zr::model::D2DBox& extent);

// Resamples the picture through the page points (see
// zr::mapimport::RectifyImageByGdalGcps); the written path, empty on failure.
using SectionImageRectifier =
    std::function<QString(const std::vector<GDAL_GCP>& gcps, const QString& imagePath, double& xmin, double& xmax,
                          double& ymin, double& ymax, const QString& outputPath)>;

struct SectionImageRequest {
    // The page's document: the change runs in its edit scope and marks it
    // modified. May be null (a page alone, as the sample writer holds it).
    zr::ZrPageDocument* doc = nullptr;
    zr::model::ZrSecBasemap* page = nullptr;
    // The section on `page` whose mapping places the picture; the picture
    // goes into its view.
    zr::model::CBaseGroup* section = nullptr;
    QString imagePath;
    QString gcpPath;
    // Empty: the GDAL thin-plate-spline rectification.
    SectionImageRectifier rectify;
    // Owner of the message boxes.
    QWidget* parent = nullptr;
};

enum class SectionImageResult {
    // A new layer was added, or the layer of the picture refilled.
    Added,
    Refilled,
    // Nothing to do (no page, the section not on it): no message.
    NoSection,
    // Bad input or a failed rectification or load: page unchanged, the
    // user was told (`why`).
    Refused,
};

struct SectionImageOutcome {
    SectionImageResult result = SectionImageResult::NoSection;
    CSectionGrid* layer = nullptr;
    QString why;
    bool Imported() const { return result == SectionImageResult::Added || result == SectionImageResult::Refilled; }
};

// "Image %s does not exist!" / "Registration file %s does not exist!" for
// the first file missing (shown to the user); true when both are there.
bool CheckSectionImageFiles(const QString& imagePath, const QString& gcpPath, QWidget* parent, QString& why);

// The whole import (see the header comment). The page's history gets one
// record: the added layer, or the refilled layer as it was.
SectionImageOutcome ImportSectionImage(const SectionImageRequest& request);

// The same, for the section layer named `sectionName` in the view named
// `viewName` (any parent) of `page`, without a document: the way the sample
// writer places its picture. Refused with `why` when there is no such
// section.
SectionImageOutcome ImportSectionImageInto(zr::model::ZrSecBasemap& page, const QString& viewName,
                                           const QString& sectionName, const QString& imagePath,
                                           const QString& gcpPath);

} // namespace zr::section
