// "Import Section Image" driven without exec(): which sections are offered,
// where the control points put the picture, what a second import of the
// same picture does to the history, and that bad input or a failed load
// leaves the page (and a layer being refilled) as it was.
#include "section/dialogs/CDlgSectionImageImport.h"

#include "SecDialogTestPage.h"

#include "libs/raster/image/CmImage.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionImageImport.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/CSectionNull.h"
#include "section/layers/SectionFrame.h"
#include "tests/section/layers/SectionRecordTestSupport.h"

#include <QByteArray>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QImage>
#include <QLineEdit>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::section::CDlgSectionImageImport;
using zr::section::CSectionGrid;
using zr::section::CSectionNull;

// The picture: 100 x 50 pixels, red above, blue below. Its corners are tied
// to survey x 600 and 1400 on the line y = 500, at vertical values 250 (top)
// and 50 (bottom).
constexpr int kPictureWidth = 100;
// The height fits the cell size the import picks: 8 cm over 100 columns gives 0.08 cm, and 4 cm /
// 0.08 gives these 50 rows, so the resampled size can be compared exactly.
constexpr int kPictureHeight = 50;
// Each GCP line reads pixel column, pixel row, survey x, survey y, vertical value. The comment
// line and the quoted picture name may be left out, as the second registration in the refill test
// does.
const char* const kCornerGcps = "// section picture\n"
                                "\"pic.png\"\n"
                                "GCPLT=0,0,600,500,250\n"
                                "GCPRT=100,0,1400,500,250\n"
                                "GCPRB=100,50,1400,500,50\n"
                                "GCPLB=0,50,600,500,50\n";

// Holds one section in view A1 plus a picture and its registration file on disk. The tests then
// vary one input at a time and drive the dialog by calling its handlers directly.
class SectionImageImportTest : public zr::test::SecDialogFolderTest {
protected:
    void SetUp() override
    {
        // A fatal assertion in the base SetUp leaves only that function, so the wrapper is needed
        // to stop here before s.page is used.
        ASSERT_NO_FATAL_FAILURE(zr::test::SecDialogFolderTest::SetUp());
        // An empty section in A1: survey x 500 .. 1500 along y = 500 on the
        // page's 3 .. 13 cm, vertical values 0 .. 300 on 9 .. 3 cm.
        auto null = std::make_unique<CSectionNull>();
        null->Frame.PlotRect = D2DBox(3.0, 13.0, 3.0, 9.0);
        null->Frame.DataXMin = null->Frame.HorzStart = 0.0;
        null->Frame.DataXMax = null->Frame.HorzEnd = 1000.0;
        // 10 cm of plot over 1000 units of distance gives 0.01 cm per unit; vertically 6 cm over
        // 300 gives 0.02.
        null->Frame.ScaleX = null->Frame.HorzFactor = 0.01;
        null->Frame.DataYMin = 0.0;
        null->Frame.DataYMax = 300.0;
        null->Frame.ScaleY = 0.02;
        // The third number of a station is its distance from the centre, -500 to 500.
        // DistanceOffset shifts that to 0 .. 1000, the range DataXMin to DataXMax covers.
        null->Geometry.CentreX = 1000.0;
        null->Geometry.CentreY = 500.0;
        null->Geometry.DistanceOffset = 500.0;
        null->Geometry.Stations = {{500.0, 500.0, -500.0}, {1500.0, 500.0, 500.0}};
        // The page takes the layer over, so the fixture keeps just a plain pointer. The
        // static_cast holds because the object handed in is a CSectionNull.
        section = static_cast<CSectionNull*>(
            s.page->AddGroup(QStringLiteral("Null"), std::move(null), QStringLiteral("A1"), s.a1, true));
        s.page->RebuildLayerTree(false);
        WritePicture(QStringLiteral("pic.png"));
        WriteFile(QStringLiteral("pic.gcp"), kCornerGcps);
    }

    // Rows 0 to 24 end up red and 25 to 49 blue, so a picture placed upside down shows in the
    // pixel checks.
    void WritePicture(const QString& name)
    {
        QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
        image.fill(Qt::blue);
        for (int y = 0; y < kPictureHeight / 2; ++y)
            for (int x = 0; x < kPictureWidth; ++x)
                image.setPixelColor(x, y, Qt::red);
        ASSERT_TRUE(image.save(dir.filePath(name)));
    }

    // The dialog on the page, with the picture and registration file typed.
    std::unique_ptr<CDlgSectionImageImport> Dialog(const QString& image = QStringLiteral("pic.png"),
                                                   const QString& gcp = QStringLiteral("pic.gcp"))
    {
        // Page and document are set before OnInitDialog, since the section list is already filled
        // when this returns. The file names go in afterwards, so OnOK reads these whatever the
        // initialisation put in the fields.
        auto dialog = std::make_unique<CDlgSectionImageImport>();
        dialog->m_pSecMap = s.page;
        dialog->SetDocument(s.doc.get());
        dialog->OnInitDialog();
        dialog->m_imageName->setText(image);
        dialog->m_gcpName->setText(gcp);
        return dialog;
    }

    // Looks the layer up by the picture's file name, which the import uses as layer name. The
    // result is null both when A1 has no such layer and when it is of another type.
    CSectionGrid* Picture() const
    {
        return dynamic_cast<CSectionGrid*>(s.page->FindGroupInView(QStringLiteral("pic.png"), s.a1));
    }

    // Tests compare this with a count taken just before the action, so records from earlier steps
    // don't matter.
    int Records() const { return s.page->GetHistory()->GetCount(); }

    // Not owned. It also serves as the expected value for SectionAt.
    CSectionNull* section = nullptr;
};

// Works out the corners with the section's own WorldToPage and expects the new layer to fill just
// that box, then checks the pixels, the frame's mapping, the history, the stored settings and
// undo.
TEST_F(SectionImageImportTest, ControlPointsMappedThroughTheSectionGiveThePicturesPlace)
{
    auto dialog = Dialog();
    ASSERT_EQ(dialog->m_sectionMap->count(), 1);
    EXPECT_EQ(dialog->m_sectionMap->itemText(0), QStringLiteral("A1<-A"));
    EXPECT_EQ(dialog->SectionAt(0), section);
    const int before = Records();
    dialog->OnOK();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->LastOutcome().result, zr::section::SectionImageResult::Added);

    // The corners through the section's own mapping span the picture.
    double left = 0, top = 0, right = 0, bottom = 0;
    // Survey x 600 lies 400 before the centre: -400 + 500 = 100, times 0.01 is 1 cm, plus 3 gives
    // 4. Value 250 lies 50 below the maximum: 50 * 0.02 = 1 cm, so top is also 4.
    section->WorldToPage(600.0, 500.0, 250.0, left, top);
    // Survey x 1400 gives 900 * 0.01 + 3 = 12, and value 50 gives 250 * 0.02 + 3 = 8. The picture
    // is thus 8 cm wide and 4 cm high.
    section->WorldToPage(1400.0, 500.0, 50.0, right, bottom);
    EXPECT_DOUBLE_EQ(left, 4.0);
    EXPECT_DOUBLE_EQ(bottom, 8.0);
    CSectionGrid* picture = Picture();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture, dialog->LastOutcome().layer);
    const D2DBox& plot = picture->Frame.PlotRect;
    EXPECT_DOUBLE_EQ(plot.xmin, left);
    EXPECT_DOUBLE_EQ(plot.xmax, right);
    // Page y grows downwards, so the top corner is the box's ymin although its vertical value is
    // the larger one.
    EXPECT_DOUBLE_EQ(plot.ymin, top);
    EXPECT_DOUBLE_EQ(plot.ymax, bottom);
    // The data extent of a picture layer is in page centimetres, the same box as its plot
    // rectangle, not in survey units.
    EXPECT_EQ(picture->GetDataExtent().xmin, plot.xmin);
    EXPECT_EQ(picture->GetDataExtent().ymax, plot.ymax);
    EXPECT_EQ(picture->GetGridPath(), dir.filePath(QStringLiteral("pic_Resample.tiff")));
    ASSERT_NE(picture->GetImage(), nullptr);
    EXPECT_EQ(picture->GetImage()->IsGrdImg(), 0);
    // Cell 8 / 100 = 0.08 cm gives the picture's own size, its top (the
    // page's smallest y) red.
    EXPECT_EQ(picture->GetImage()->GetRealWidth(), kPictureWidth);
    EXPECT_EQ(picture->GetImage()->GetRealHeight(), kPictureHeight);
    const QImage& pixels = picture->GetImage()->ColoredImage();
    // Rows 5 and 45 lie well away from the colour change at row 25, so smoothing in the resampling
    // cannot disturb the comparison.
    EXPECT_EQ(QColor(pixels.pixel(50, 5)), QColor(Qt::red));
    EXPECT_EQ(QColor(pixels.pixel(50, 45)), QColor(Qt::blue));

    // The picture's frame maps survey points as its section does.
    for (const auto& [x, v] : {std::pair{700.0, 100.0}, std::pair{1234.5, 280.0}, std::pair{450.0, -20.0}}) {
        // The last point, x 450 and value -20, lies outside the section's range and comes out at
        // 2.5 and 9.4 cm. The mapping must run on past the frame instead of stopping at its edges.
        double sx = 0, sy = 0, px = 0, py = 0;
        section->WorldToPage(x, 500.0, v, sx, sy);
        picture->WorldToPage(x, 500.0, v, px, py);
        EXPECT_NEAR(px, sx, 1e-12);
        EXPECT_NEAR(py, sy, 1e-12);
    }

    // Adding the layer and placing it must share one history record, or the single Undo below
    // would not remove the picture.
    EXPECT_EQ(Records(), before + 1);
    EXPECT_TRUE(s.doc->IsModified());
    zr::ZrIniFile ini(s.page->GetIniFilePath());
    EXPECT_EQ(ini.GetString(QStringLiteral("SecImageImport"), QStringLiteral("Section")), QStringLiteral("0"));
    // The names are stored as typed, without the folder.
    EXPECT_EQ(ini.GetString(QStringLiteral("SecImageImport"), QStringLiteral("ImageName")), QStringLiteral("pic.png"));
    EXPECT_EQ(ini.GetString(QStringLiteral("SecImageImport"), QStringLiteral("GCPFileName")),
              QStringLiteral("pic.gcp"));
    s.page->GetHistory()->Undo();
    EXPECT_EQ(Picture(), nullptr);
}

// Stores the imported layer as a record and loads that into a fresh layer. The record leads back
// to the resampled file, so that file has to outlive the dialog.
TEST_F(SectionImageImportTest, TheImportedPictureComesBackFromItsResampledFileWithTheMap)
{
    Dialog()->OnOK();
    CSectionGrid* picture = Picture();
    ASSERT_NE(picture, nullptr);
    const QByteArray record = secrecordtest::StoreRecord(*picture);

    // Stands alone, outside the page, so whatever it shows after loading came through the record.
    CSectionGrid back;
    ASSERT_NO_THROW(secrecordtest::LoadRecord(back, record));
    ASSERT_NE(back.GetImage(), nullptr);
    EXPECT_EQ(back.GetImage()->IsGrdImg(), 0);
    EXPECT_EQ(back.GetImage()->GetRealWidth(), kPictureWidth);
    EXPECT_EQ(back.GetImage()->GetRealHeight(), kPictureHeight);
    EXPECT_EQ(QColor(back.GetImage()->ColoredImage().pixel(50, 5)), QColor(Qt::red));
    // Compared without tolerance: the frame's doubles have to survive the round trip unchanged.
    EXPECT_EQ(back.Frame.PlotRect.xmin, picture->Frame.PlotRect.xmin);
    EXPECT_EQ(back.Frame.PlotRect.ymax, picture->Frame.PlotRect.ymax);
    EXPECT_EQ(back.Frame.DataXMin, picture->Frame.DataXMin);
}

// Imports pic.png twice with different control points. The second run must reuse the layer of that
// name, and one Undo must bring back the first placing.
TEST_F(SectionImageImportTest, TheSamePictureTwiceRefillsItsLayerInOneUndoStep)
{
    Dialog()->OnOK();
    CSectionGrid* first = Picture();
    ASSERT_NE(first, nullptr);
    const int groups = s.page->GetGroupCount();
    // Counted after the first import, so the later comparison covers the refill alone.
    const int before = Records();

    // The picture's lower half is tied further down the second time.
    WriteFile(QStringLiteral("pic.gcp"), "GCPLT=0,0,600,500,250\nGCPRT=100,0,1400,500,250\n"
                                         "GCPRB=100,50,1400,500,0\nGCPLB=0,50,600,500,0\n");
    auto dialog = Dialog();
    // A section grid showing a picture is not offered.
    EXPECT_EQ(dialog->m_sectionMap->count(), 1);
    dialog->OnOK();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->LastOutcome().result, zr::section::SectionImageResult::Refilled);
    EXPECT_EQ(s.page->GetGroupCount(), groups);
    EXPECT_EQ(Records(), before + 1);
    // Looked up again rather than taken from first, so the check holds for whatever layer the page
    // now shows under that name.
    CSectionGrid* refilled = Picture();
    ASSERT_NE(refilled, nullptr);
    // The bottom corners now carry value 0 instead of 50: 300 * 0.02 + 3 = 9, where the first
    // import gave 8.
    EXPECT_DOUBLE_EQ(refilled->Frame.PlotRect.ymax, 9.0);
    // The second run must end with its result under the same file name, with no numbered or
    // temporary file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("pic_Resample*")}, QDir::Files),
              QStringList{QStringLiteral("pic_Resample.tiff")});

    s.page->GetHistory()->Undo();
    // Compared by pointer: undo has to show the very same object again, not an equal copy.
    EXPECT_EQ(Picture(), first);
    EXPECT_DOUBLE_EQ(first->Frame.PlotRect.ymax, 8.0);
    EXPECT_EQ(s.page->GetGroupCount(), groups);
}

// Lets the resampling step succeed and the loading of its result fail, the point where an existing
// layer and its file could already have been touched.
TEST_F(SectionImageImportTest, AFailedLoadIntoAnExistingPictureLayerLeavesIt)
{
    Dialog()->OnOK();
    CSectionGrid* first = Picture();
    ASSERT_NE(first, nullptr);
    const int before = Records();
    // A copy, not a reference, so the later check compares with the values from before the
    // attempt.
    const D2DBox plot = first->Frame.PlotRect;

    // A "resampled picture" no reader takes.
    auto dialog = Dialog();
    // Stands in for the real resampling: it writes a text file at the requested path and reports
    // success by returning that path. Its box of 1 .. 2 differs from the real 4 .. 12, so an early
    // write into the layer's frame would show.
    dialog->SetRectifier([](const std::vector<GDAL_GCP>&, const QString&, double& xmin, double& xmax, double& ymin,
                            double& ymax, const QString& output) {
        QFile file(output);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("not a picture");
        xmin = 1.0, xmax = 2.0, ymin = 1.0, ymax = 2.0;
        return output;
    });
    // Empties the message log so that back() below can only be a message of this OnOK.
    zr::ZrUiScript::ClearRecords();
    dialog->OnOK();
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->LastOutcome().result, zr::section::SectionImageResult::Refused);
    ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().back().startsWith(QStringLiteral("Faied to import image!")));
    EXPECT_EQ(Picture(), first);
    EXPECT_EQ(Records(), before);
    EXPECT_EQ(first->Frame.PlotRect.xmin, plot.xmin);
    ASSERT_NE(first->GetImage(), nullptr);
    EXPECT_EQ(first->GetImage()->GetRealWidth(), kPictureWidth);
    // The file the layer is read from when the map opens again is the one
    // it showed, and nothing of the failed attempt is left beside it.
    CmImage reread;
    // Read from disk into a new object, because the layer's own image could still be right in
    // memory after its file had been overwritten.
    EXPECT_NE(reread.LoadImage(first->GetGridPath()), 0);
    EXPECT_EQ(reread.GetRealWidth(), kPictureWidth);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("pic_Resample*")}, QDir::Files),
              QStringList{QStringLiteral("pic_Resample.tiff")});
}

TEST_F(SectionImageImportTest, BadInputIsNamedAndChangesNothing)
{
    // The first line has no equals sign and the second no numbers, so no control point can be
    // read. The space after \x02 also ends the hex escape.
    WriteFile(QStringLiteral("damaged.gcp"), "\x01\x02 GCPLT 0 0\nGCP1=abc\n");
    // Three points on one line in the section give no spline.
    WriteFile(QStringLiteral("line.gcp"), "GCPLT=0,0,600,500,250\nGCPRT=100,0,1400,500,250\nGCP1=50,25,1000,500,250\n");
    struct Case {
        const char* image;
        const char* gcp;
        const char* named;    // the file the message names
        const char* message;  // how the last message starts
    };
    // Each row spoils one input and keeps the other good. In line.gcp the points fall on page
    // (4,4), (12,4) and (8,4), all at y = 4, so the file reads well and the failure comes only at
    // the resampling.
    const Case cases[] = {
        {"missing.png", "pic.gcp", "missing.png", "Image "},
        {"pic.png", "missing.gcp", "missing.gcp", "Registration file "},
        {"pic.png", "damaged.gcp", "damaged.gcp", "The registration file "},
        {"pic.png", "line.gcp", "line.gcp", "Faied to resample image!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gcp);
        const int groups = s.page->GetGroupCount();
        const int records = Records();
        // Without this, a case that showed no message would pass on the text left by the one
        // before.
        zr::ZrUiScript::ClearRecords();
        auto dialog = Dialog(QString::fromLatin1(c.image), QString::fromLatin1(c.gcp));
        dialog->OnOK();
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
        const QString shown = zr::ZrUiScript::ShownMessages().back();
        EXPECT_TRUE(shown.startsWith(QString::fromLatin1(c.message))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(dir.filePath(QString::fromLatin1(c.named)))) << shown.toStdString();
        EXPECT_EQ(s.page->GetGroupCount(), groups);
        EXPECT_EQ(Records(), records);
        // The flag is not reset between cases, so a change made by one of them would fail the
        // later ones too.
        EXPECT_FALSE(s.doc->IsModified());
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("pic_Resample.tiff"))));
    }
}

// Puts an empty grid in B1 and a grid with a picture in B2 beside the section in A1, then reads
// the dialog's list.
TEST_F(SectionImageImportTest, OnlySectionsThatMapSurveyPointsAreOffered)
{
    // A section grid still without an image is a section; one showing a
    // picture is not; a plain layer is neither.
    s.page->AddGroup(QStringLiteral("Empty Grid"), std::make_unique<CSectionGrid>(), QStringLiteral("B1"), s.b1, true);
    auto shown = std::make_unique<CSectionGrid>();
    shown->Frame.PlotRect = D2DBox(16, 26, 3, 9);
    // Loaded before the layer is moved into the page, as the pointer is empty afterwards.
    ASSERT_TRUE(shown->LoadImageFile(dir.filePath(QStringLiteral("pic.png"))));
    s.page->AddGroup(QStringLiteral("Shown"), std::move(shown), QStringLiteral("B2"), s.b2, true);
    auto dialog = Dialog();
    QStringList entries;
    for (int i = 0; i < dialog->m_sectionMap->count(); ++i)
        entries << dialog->m_sectionMap->itemText(i) + QLatin1Char(':') + dialog->SectionAt(i)->GetName();
    // The order counts too: B1 stands before A1, although A1's section was added first. SectionAt
    // must follow the same order as the visible texts.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("B1<-B:Empty Grid"), QStringLiteral("A1<-A:Null")}));
}

// Browses to a picture without a .gcp of the same name, then to one that has it. Only the second
// may replace the registration name.
TEST_F(SectionImageImportTest, ChoosingAPictureFindsItsRegistrationFileBesideIt)
{
    auto dialog = Dialog(QString(), QStringLiteral("kept.gcp"));
    WritePicture(QStringLiteral("alone.png"));
    // Queued before the call, since OnBrowseImage takes its answer from the script instead of
    // opening a file dialog.
    zr::ZrUiScript::PushFileAnswer(dir.filePath(QStringLiteral("alone.png")));
    dialog->OnBrowseImage();
    EXPECT_EQ(dialog->m_imageName->text(), QStringLiteral("alone.png"));
    // There is no alone.gcp in the folder, so the name typed earlier stays.
    EXPECT_EQ(dialog->m_gcpName->text(), QStringLiteral("kept.gcp"));

    zr::ZrUiScript::PushFileAnswer(dir.filePath(QStringLiteral("pic.png")));
    dialog->OnBrowseImage();
    EXPECT_EQ(dialog->m_imageName->text(), QStringLiteral("pic.png"));
    EXPECT_EQ(dialog->m_gcpName->text(), QStringLiteral("pic.gcp"));
    EXPECT_EQ(dialog->GcpPath(), dir.filePath(QStringLiteral("pic.gcp")));
}

TEST_F(SectionImageImportTest, AMapWithoutSectionsOffersNothingAndOkDoesNothing)
{
    // Must come before Dialog(), which fills the list from the page. Both file names stay valid,
    // so the lack of a section is the only thing that holds OK back.
    s.page->RemoveGroup(section);
    auto dialog = Dialog();
    EXPECT_EQ(dialog->m_sectionMap->count(), 0);
    const int groups = s.page->GetGroupCount();
    dialog->OnOK();
    EXPECT_NE(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(s.page->GetGroupCount(), groups);
}

} // namespace
