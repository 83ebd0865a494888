#pragma once
// Printing and exporting a map page. Everything here draws straight onto the
// output device's painter on a copy of the page's draw context set to that
// device (zoom 1, the origin where the sheet starts, pixels per centimetre
// from the device's resolution); the page's own context, zoom and origin
// never change. While an output draws, the document's renders are held off
// and the page's draw lock is held. Vector devices (PDF, SVG, printers) get
// the page's features as vector paths and grid layers as their coloured
// image at one pixel per node; raster images are drawn in bands of rows on
// several threads. Files are written beside their target and renamed into
// place, so a cancel or a failure leaves no file and an old one untouched.
#include "map/model/Geometry.h"

#include <QImage>
#include <QPageLayout>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;
class QPrinter;

namespace zr {
class ZrPageDocument;
}

namespace zr::model {
class MapDrawContext;
class MapRenderFeedback;
class ZrBase;
} // namespace zr::model

namespace zr::output {

enum class OutputFormat { Pdf, Svg, Png, Tiff };
// The whole sheet, or what the window shows.
enum class OutputArea { WholePage, VisibleArea };
// At the page's own scale, or fitted into the printable area of the paper.
enum class OutputScale { PageScale, FitToPaper };

// The widest and tallest image written.
inline constexpr int kMaxRasterSide = 30000;
inline constexpr double kMinDpi = 10.0;
inline constexpr double kMaxDpi = 4800.0;

struct OutputOptions {
    OutputFormat format = OutputFormat::Pdf;
    double dpi = 300.0;
    OutputArea area = OutputArea::WholePage;
    OutputScale scale = OutputScale::PageScale;
    // The paper a fitted output fills (the print settings).
    QPageLayout paper;
};

// Where a page region goes on an output device.
struct OutputGeometry {
    model::D2DBox pageRect;  // page centimetres drawn (y down)
    double dpi = 0.0;        // of the device
    double pxPerCm = 0.0;    // device pixels per page centimetre (a fit included)
    QSizeF sheetCm;          // the output sheet
    QSize pixels;            // the sheet in device pixels
    QPointF offset;          // device position of the region's top-left corner
    bool clip = false;       // the region does not fill the sheet: clip to it
};

// What to output: the page, its document (null for a page without one,
// e.g. in tests) and whether the whole page means its paper sheet (map
// windows) or everything drawn (grid windows, pages without paper).
struct OutputSource {
    model::ZrBase* page = nullptr;
    ZrPageDocument* doc = nullptr;
    bool withPaper = true;
};

struct OutputResult {
    bool ok = false;
    bool cancelled = false;
    QString error; // for the user; empty on success and on a cancel
};

// The page region of the area, in page centimetres; empty when the page has
// nothing to show.
model::D2DBox OutputPageRect(model::ZrBase& page, OutputArea area, bool withPaper);
// The sheet, resolution and placement of a region for the options.
OutputGeometry ComputeOutputGeometry(const model::D2DBox& pageRect, const OutputOptions& options);
// A region fitted into a device's printable area of `size` pixels at `dpi`:
// at the page's scale when it fits, else shrunk to fit; centred.
OutputGeometry FitIntoPrintableArea(const model::D2DBox& pageRect, const QSize& size, double dpi);

// The copy of the page's context the output draws with.
model::MapDrawContext OutputContext(const model::ZrBase& page, const OutputGeometry& geometry);

// Draws the region on a painter of the geometry's device; false when the
// drawing was cancelled through feedback or a layer failed. The page must
// have been prepared for drawing and its draw lock held (see OutputHold).
bool DrawPageOnDevice(model::ZrBase& page, QPainter& painter, const OutputGeometry& geometry,
                      model::MapRenderFeedback* feedback);
// The region as a white RGB32 image at the geometry's size, drawn in bands
// of rows; null when it cannot be allocated or the drawing was cancelled.
QImage RenderPageImage(model::ZrBase& page, const OutputGeometry& geometry, model::MapRenderFeedback* feedback);

// Holds the document's renders off (cancelling and waiting for a running
// one), prepares the page for drawing and holds its draw lock.
class OutputHold {
public:
    explicit OutputHold(const OutputSource& source);
    ~OutputHold();
    OutputHold(const OutputHold&) = delete;
    OutputHold& operator=(const OutputHold&) = delete;

private:
    struct State;
    State* m_state;
};

// Runs `work` on a worker thread while this (user-interface) thread shows
// the global progress display; its Cancel cancels the feedback. The work's
// result, or false when cancelled (`cancelled` then true).
bool RunWithGlobalProgress(const QString& title, const std::function<bool(model::MapRenderFeedback&)>& work,
                           bool* cancelled);

// Writes the page to `path` in the options' format. A refused size, a bad
// resolution or a failed write give a message; a cancel gives none. The old
// file at path stays as it was unless the export succeeded.
OutputResult ExportPage(const OutputSource& source, const QString& path, const OutputOptions& options);

// Prints the whole page on printer (any QPrinter, a PDF-format one too),
// into its printable area. With progress the drawing runs under the global
// progress display and can be cancelled; without, it draws here at once
// (the print preview's page requests).
OutputResult PrintPage(const OutputSource& source, QPrinter& printer, bool withProgress);

// The message for an image too large to write.
QString TooLargeMessage(const QSize& pixels);

} // namespace zr::output
