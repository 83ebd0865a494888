// Printing and exporting a map page: what each format writes, read back the
// way other programs read it (the SVG renderer, the PDF's own content, GDAL),
// and what a cancel, a failure or a refused size leaves on disk.
#include "map/output/MapOutput.h"

#include "../view/MapTestPage.h"
#include "PdfTestSupport.h"

#include "libs/raster/CGrdData.h"
#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Feature.h"
#include "map/model/MapDrawContext.h"
#include "map/model/MapProgress.h"
#include "map/model/PaperTables.h"
#include "map/model/ZrBasemap.h"
#include "map/model/ZrGrid.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gdal.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace zr;
using model::D2DBox;
using model::D2DPoint;

constexpr int kCurves = 5;

// A page of 12 x 10 cm paper: the map (0..1000, 0..800) m at 100 m/cm on
// page (1..11, 1..9) cm, a small coloured grid and five lines over it.
std::unique_ptr<model::ZrBasemap> MakePage(bool withGrid)
{
    auto page = test::MakeTestPage(D2DBox(0, 1000, 0, 800), D2DBox(1, 11, 1, 9), 100.0, 10000.0);
    model::ZrPaperSize paper;
    paper.Media = QStringLiteral("Test");
    paper.Width = 12.0;
    paper.Height = 10.0;
    page->SetPaperSize(paper);
    page->SetCoordinateSystem(QStringLiteral("UTM 50N"), QStringLiteral("+proj=utm +zone=50 +datum=WGS84"));
    if (withGrid) {
        CGrdData grid;
        grid.SetCols(37);
        grid.SetRows(29);
        grid.SetXCellSize(20.0);
        grid.SetYCellSize(20.0);
        grid.SetXllCorner(120.0);
        grid.SetYllCorner(90.0);
        grid.SetNodataValue(-99999.0);
        std::vector<double> values(37 * 29);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = std::sin(double(i % 37) * 0.3) + std::cos(double(i / 37) * 0.2);
        EXPECT_TRUE(grid.SetGrdData(std::move(values)));
        auto image = std::make_unique<CmImage>();
        image->SetGrid(std::move(grid));
        image->SetColorTemplate({0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00});
        auto layer = std::make_unique<model::ZrGrid>();
        layer->name = QStringLiteral("Field");
        layer->SetViewName(QStringLiteral("Data"));
        layer->SetImage(std::move(image));
        layer->drawOrder = 1;
        page->AddGroup(std::move(layer));
    }
    auto lines = std::make_unique<model::CBaseGroup>();
    lines->name = QStringLiteral("Lines");
    lines->SetViewName(QStringLiteral("Data"));
    for (int k = 0; k < kCurves; ++k) {
        auto part = std::make_unique<model::D2Polyline>();
        for (int i = 0; i <= 40; ++i)
            part->AddPoint(50.0 + i * 22.5, 100.0 + 130.0 * k + 60.0 * std::sin(i * 0.4 + k));
        auto curve = std::make_unique<model::D2CurveFeature>();
        curve->AddPart(std::move(part));
        curve->color = 0x103080 + 0x200000 * k;
        curve->lineWidth = k == 0 ? 0.0 : 0.3; // the first is a hairline
        lines->AddCurve(std::move(curve));
    }
    lines->drawOrder = 0;
    page->AddGroup(std::move(lines));
    return page;
}

output::OutputSource Source(model::ZrBasemap& page)
{
    output::OutputSource s;
    s.page = &page;
    s.withPaper = true;
    return s;
}

output::OutputOptions Options(output::OutputFormat format, double dpi)
{
    output::OutputOptions o;
    o.format = format;
    o.dpi = dpi;
    return o;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

using pdftest::PdfStreams;

int CountOperator(const QByteArray& content, const char* op)
{
    const QRegularExpression re(QStringLiteral("(^|\\s)%1(\\s|$)").arg(QRegularExpression::escape(QString::fromLatin1(op))));
    int n = 0;
    auto it = re.globalMatch(QString::fromLatin1(content));
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

// Refuses the first step: the drawing is cancelled before it starts.
class CancellingSink final : public model::ProgressSink {
public:
    void Begin(int) override {}
    bool Step(qint64, qint64) override
    {
        cancelled = true;
        return false;
    }
    bool Cancelled() const override { return cancelled; }
    void End() override { cancelled = false; }
    bool cancelled = false;
};

class MapOutput : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QTemporaryDir dir;
};

// Every pixel of the SVG drawn back matches the page drawn on an image of
// the same size, or a neighbour of it does (anti-aliased edges may move by
// a pixel); the grid's nodes keep their colours.
TEST_F(MapOutput, SvgDrawnBackMatchesThePageDrawnOnAnImage)
{
    auto page = MakePage(true);
    const QString path = Path(QStringLiteral("page.svg"));
    const output::OutputResult r = output::ExportPage(Source(*page), path, Options(output::OutputFormat::Svg, 96));
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    const output::OutputGeometry g = output::ComputeOutputGeometry(
        output::OutputPageRect(*page, output::OutputArea::WholePage, true), Options(output::OutputFormat::Svg, 96));
    EXPECT_EQ(g.pixels, QSize(454, 378)); // 12 x 10 cm at 96 dpi
    page->PrepareForDraw();
    const QImage reference = output::RenderPageImage(*page, g, nullptr);
    ASSERT_FALSE(reference.isNull());

    QSvgRenderer svg(path);
    ASSERT_TRUE(svg.isValid());
    QImage back(reference.size(), QImage::Format_RGB32);
    back.fill(Qt::white);
    {
        QPainter p(&back);
        svg.render(&p, QRectF(QPointF(0, 0), QSizeF(reference.size())));
    }
    const auto close = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 60 && std::abs(qGreen(a) - qGreen(b)) <= 60 &&
               std::abs(qBlue(a) - qBlue(b)) <= 60;
    };
    int coloured = 0;
    int off = 0;
    for (int y = 0; y < back.height(); ++y) {
        for (int x = 0; x < back.width(); ++x) {
            const QRgb b = back.pixel(x, y);
            if (reference.pixel(x, y) != qRgb(255, 255, 255))
                ++coloured;
            bool found = false;
            for (int dy = -1; dy <= 1 && !found; ++dy)
                for (int dx = -1; dx <= 1 && !found; ++dx) {
                    const int xx = x + dx, yy = y + dy;
                    if (xx >= 0 && yy >= 0 && xx < back.width() && yy < back.height())
                        found = close(b, reference.pixel(xx, yy));
                }
            off += found ? 0 : 1;
        }
    }
    EXPECT_GT(coloured, back.width() * back.height() / 4); // the grid and lines are there
    EXPECT_LE(off, back.width() * back.height() / 500) << off << " pixels differ";
}

// The PDF's page is the page's paper and its lines are stroked paths, the
// hairline too; the grid goes in as its image of one pixel per node.
TEST_F(MapOutput, PdfPageIsThePaperAndLinesAreStrokes)
{
    auto page = MakePage(true);
    const QString path = Path(QStringLiteral("page.pdf"));
    const output::OutputResult r = output::ExportPage(Source(*page), path, Options(output::OutputFormat::Pdf, 600));
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QByteArray pdf = ReadAll(path);
    ASSERT_TRUE(pdf.startsWith("%PDF"));

    const QRegularExpression box(QStringLiteral("/MediaBox \\[\\s*0\\s+0\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    const auto m = box.match(QString::fromLatin1(pdf));
    ASSERT_TRUE(m.hasMatch());
    EXPECT_NEAR(m.captured(1).toDouble(), 12.0 / 2.54 * 72.0, 0.5);
    EXPECT_NEAR(m.captured(2).toDouble(), 10.0 / 2.54 * 72.0, 0.5);

    const QByteArray content = PdfStreams(pdf);
    EXPECT_GE(CountOperator(content, "S"), kCurves) << content.left(2000).toStdString();
    EXPECT_EQ(CountOperator(content, "f"), 0);
    EXPECT_EQ(CountOperator(content, "f*"), 0);
    EXPECT_TRUE(pdf.contains("/Width 37") && pdf.contains("/Height 29")) << "grid image at one pixel per node";
}

// Lines of one style (a contour level) share one pen state in the PDF: the
// file does not grow by a pen change, and its writer by a state flush, per line.
TEST_F(MapOutput, PdfWritesOnePenStateForLinesOfOneStyle)
{
    auto page = MakePage(false);
    model::CBaseGroup* lines = page->FindGroup(QStringLiteral("Lines"));
    ASSERT_NE(lines, nullptr);
    for (int i = 0; i < lines->GetCurveCount(); ++i) {
        lines->GetCurve(i)->color = 0x204080;
        lines->GetCurve(i)->lineWidth = 0.3;
    }
    const QString path = Path(QStringLiteral("style.pdf"));
    ASSERT_TRUE(output::ExportPage(Source(*page), path, Options(output::OutputFormat::Pdf, 300)).ok);
    const QByteArray content = PdfStreams(ReadAll(path));
    EXPECT_GE(CountOperator(content, "S"), kCurves);
    EXPECT_LE(CountOperator(content, "w"), 2) << "pen width set once, not per line";
}

// The TIFF's georeference (read by GDAL) puts its corners on the map
// coordinates of the paper's corners; LZW and the resolution tags are set.
TEST_F(MapOutput, TiffGeoreferenceMapsCornersToThePagesMapCorners)
{
    auto page = MakePage(true);
    const QString path = Path(QStringLiteral("page.tif"));
    const output::OutputResult r = output::ExportPage(Source(*page), path, Options(output::OutputFormat::Tiff, 150));
    ASSERT_TRUE(r.ok) << r.error.toStdString();

    GDALAllRegister();
    GDALDatasetH ds = GDALOpen(path.toUtf8().constData(), GA_ReadOnly);
    ASSERT_NE(ds, nullptr);
    double gt[6];
    ASSERT_EQ(GDALGetGeoTransform(ds, gt), CE_None);
    const int w = GDALGetRasterXSize(ds);
    const int h = GDALGetRasterYSize(ds);
    EXPECT_EQ(GDALGetRasterCount(ds), 3);
    const char* compression = GDALGetMetadataItem(ds, "COMPRESSION", "IMAGE_STRUCTURE");
    EXPECT_STREQ(compression ? compression : "", "LZW");
    const char* res = GDALGetMetadataItem(ds, "TIFFTAG_XRESOLUTION", nullptr);
    EXPECT_EQ(QString::fromLatin1(res ? res : ""), QStringLiteral("150"));
    const QString wkt = QString::fromUtf8(GDALGetProjectionRef(ds));
    EXPECT_TRUE(wkt.contains(QStringLiteral("UTM"), Qt::CaseInsensitive) || wkt.contains(QStringLiteral("Transverse")))
        << wkt.toStdString();
    GDALClose(ds);

    const model::MapDrawContext& ctx = *page->GetDrawContext();
    const D2DPoint topLeft = ctx.PageToMap(D2DPoint(0.0, 0.0));
    const D2DPoint bottomRight = ctx.PageToMap(D2DPoint(12.0, 10.0));
    const double pixel = 100.0 * 2.54 / 150.0; // map metres per pixel
    EXPECT_NEAR(gt[0], topLeft.x, pixel);
    EXPECT_NEAR(gt[3], topLeft.y, pixel);
    EXPECT_NEAR(gt[0] + w * gt[1], bottomRight.x, pixel);
    EXPECT_NEAR(gt[3] + h * gt[5], bottomRight.y, pixel);
    EXPECT_NEAR(gt[1], pixel, 1e-9);
    EXPECT_NEAR(gt[5], -pixel, 1e-9);
    EXPECT_EQ(gt[2], 0.0);
    EXPECT_EQ(gt[4], 0.0);
}

// A PDF-format printer needs no printer installed; the drawing goes to its
// file, with and without the progress display.
TEST_F(MapOutput, PrintsToAPdfPrinterHeadless)
{
    auto page = MakePage(true);
    for (bool progress : {false, true}) {
        SCOPED_TRACE(progress);
        const QString path = Path(progress ? QStringLiteral("print1.pdf") : QStringLiteral("print0.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageSize(QPageSize(QPageSize::A4));
        const output::OutputResult r = output::PrintPage(Source(*page), printer, progress);
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        const QByteArray pdf = ReadAll(path);
        EXPECT_TRUE(pdf.startsWith("%PDF"));
        EXPECT_GE(CountOperator(PdfStreams(pdf), "S"), kCurves);
    }
}

// A cancelled export writes nothing: no new file, an old file as it was, no
// temporary file left beside it.
TEST_F(MapOutput, CancelledExportLeavesNoFileAndKeepsTheOldOne)
{
    auto page = MakePage(true);
    CancellingSink sink;
    model::SetGlobalProgressSink(&sink);
    const QString kept = Path(QStringLiteral("kept.png"));
    {
        QFile f(kept);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old picture");
    }
    for (output::OutputFormat format :
         {output::OutputFormat::Pdf, output::OutputFormat::Svg, output::OutputFormat::Png, output::OutputFormat::Tiff}) {
        SCOPED_TRACE(int(format));
        const output::OutputResult fresh = output::ExportPage(Source(*page), Path(QStringLiteral("new.out")), Options(format, 96));
        EXPECT_FALSE(fresh.ok);
        EXPECT_TRUE(fresh.cancelled);
        EXPECT_TRUE(fresh.error.isEmpty());
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("new.out"))));
        const output::OutputResult old = output::ExportPage(Source(*page), kept, Options(format, 96));
        EXPECT_TRUE(old.cancelled);
        EXPECT_EQ(ReadAll(kept), QByteArray("old picture"));
    }
    model::SetGlobalProgressSink(nullptr);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("kept.png")});
}

// Images above 30,000 pixels a side are refused before anything is drawn. A folder
// that does not exist fails with a message and leaves nothing.
TEST_F(MapOutput, RefusesHugeImagesAndReportsWriteFailures)
{
    auto page = MakePage(false);
    // A visible area of 70 cm at 4800 dpi is 132,283 pixels wide.
    for (output::OutputFormat format : {output::OutputFormat::Png, output::OutputFormat::Tiff}) {
        SCOPED_TRACE(int(format));
        output::OutputOptions o = Options(format, 4800);
        page->GetDrawContext()->SetPixelsPerCm(10.0, 10.0);
        page->GetDrawContext()->SetDeviceRect(model::ZrRect{0, 0, 700, 300});
        o.area = output::OutputArea::VisibleArea;
        const output::OutputResult r = output::ExportPage(Source(*page), Path(QStringLiteral("big.img")), o);
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.cancelled);
        EXPECT_TRUE(r.error.contains(QStringLiteral("30000"))) << r.error.toStdString();
        EXPECT_FALSE(QFile::exists(Path(QStringLiteral("big.img"))));
    }
    // A small area so far out that its device origin overflows an int.
    page->GetDrawContext()->SetDeviceRect(model::ZrRect{0, 0, 100, 100});
    page->GetDrawContext()->GetDeviceOrigin() = QPoint(-100000000, 0);
    output::OutputOptions far = Options(output::OutputFormat::Pdf, 4800);
    far.area = output::OutputArea::VisibleArea;
    const output::OutputResult distant = output::ExportPage(Source(*page), Path(QStringLiteral("far.pdf")), far);
    EXPECT_FALSE(distant.ok);
    EXPECT_TRUE(distant.error.contains(QStringLiteral("too large"))) << distant.error.toStdString();
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("far.pdf"))));
    page->GetDrawContext()->GetDeviceOrigin() = QPoint(0, 0);

    const output::OutputResult missing = output::ExportPage(
        Source(*page), Path(QStringLiteral("no/such/folder/page.pdf")), Options(output::OutputFormat::Pdf, 96));
    EXPECT_FALSE(missing.ok);
    EXPECT_FALSE(missing.error.isEmpty());
    const output::OutputResult badDpi =
        output::ExportPage(Source(*page), Path(QStringLiteral("page.pdf")), Options(output::OutputFormat::Pdf, 0));
    EXPECT_FALSE(badDpi.ok);
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("page.pdf"))));
}

// Fitted to the paper the region fills the printable area, centred; the
// sheet is the paper's whatever the region.
TEST(MapOutputGeometry, FitToPaperCentresTheRegionInThePrintableArea)
{
    output::OutputOptions o = Options(output::OutputFormat::Png, 254); // 100 px per cm
    o.scale = output::OutputScale::FitToPaper;
    o.paper = QPageLayout(QPageSize(QSizeF(200, 100), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                          QPageLayout::Portrait, QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    const output::OutputGeometry g = output::ComputeOutputGeometry(D2DBox(2, 6, 0, 4), o);
    EXPECT_EQ(g.pixels, QSize(2000, 1000));
    EXPECT_NEAR(g.pxPerCm, 200.0, 1e-9); // 4 cm into 8 cm of printable height
    EXPECT_NEAR(g.offset.x(), 600.0, 1e-6);
    EXPECT_NEAR(g.offset.y(), 100.0, 1e-6);
    EXPECT_TRUE(g.clip);
    const output::OutputGeometry p = output::ComputeOutputGeometry(D2DBox(2, 6, 0, 4), Options(output::OutputFormat::Png, 254));
    EXPECT_EQ(p.pixels, QSize(400, 400));
    EXPECT_FALSE(p.clip);
}

} // namespace
