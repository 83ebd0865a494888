// "Image Import": the placement arithmetic, placing a picture on a map
// (replacing one of its name, undoable), and the dialog driven through the
// command with scripted answers in each of its four location schemes.
#include "../open/OpenTestSupport.h"

#include "map/dialogs/MapImportCommands.h"
#include "map/dialogs/imageimport/CDlgPlaceImagOnMap.h"
#include "map/dialogs/imageimport/ImageImportCommands.h"
#include "map/dialogs/imageimport/ImagePlacement.h"
#include "map/model/import/GcpRectify.h"
#include "libs/raster/image/CmImage.h"
#include "map/items/ItemsFeedback.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrGrid.h"
#include "map/model/ZrHtyStack.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapPickSession.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrCommandTarget.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/map/view/MapTestPage.h"

#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

using namespace zr;
using zr::model::D2DBox;
using zr::mapimport::FitImageInRect;

namespace image_import_tests {

// Checks how a picture gets onto a map, from the fitting arithmetic and file names up to the whole
// command. Placing fits the picture to a page rectangle with its aspect kept and adds it as a
// layer named after the file; the dialog's schemes differ only in where that rectangle comes from.
// The fixture leaves dialogs open instead of running them to an end, so a test can type, click and
// press OK step by step and follow the outcome in lastResult. Map ranges are turned into page
// units through the window's draw context before they are compared with a layer's extent.
TEST(ImageImportFit, ThePictureKeepsItsAspectFromTheMinimumCorner)
{
    struct Case {
        const char* name;
        D2DBox target;
        int width;
        int height;
        D2DBox placed;
    };
    // Where picture and rectangle both have an area, one side of the rectangle is kept and the
    // other follows from the aspect, and the placed box covers the whole rectangle. On the 4 x 2
    // rectangle a square picture keeps width 4 and grows to height 4, so ymax goes from 5 to 7.
    // 800 x 600 at height 27.7 becomes 27.7 / 600 * 800 = 36.93 wide. A picture without pixels or
    // a rectangle without height gives the rectangle back unchanged, so nothing is divided by
    // zero.
    const Case cases[] = {
        // A portrait page rectangle keeps its height: a landscape picture
        // reaches past the right edge, a portrait one stays inside.
        {"landscape on portrait page", {0, 19, 0, 27.7}, 800, 600, {0, 27.7 / 600 * 800, 0, 27.7}},
        {"portrait on portrait page", {0, 19, 0, 27.7}, 600, 800, {0, 20.775, 0, 27.7}},
        {"from the minimum corner", {2, 6, 3, 5}, 100, 100, {2, 6, 3, 7}},
        // A rectangle flatter than the picture keeps its width.
        {"wide rectangle", {1, 41, 1, 11}, 100, 100, {1, 41, 1, 41}},
        {"same ratio", {0, 8, 0, 6}, 800, 600, {0, 8, 0, 6}},
        {"no pixels", {0, 8, 0, 6}, 0, 600, {0, 8, 0, 6}},
        {"no area", {0, 8, 3, 3}, 800, 600, {0, 8, 3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const D2DBox got = FitImageInRect(c.target, c.width, c.height);
        EXPECT_NEAR(got.xmin, c.placed.xmin, 1e-9);
        EXPECT_NEAR(got.xmax, c.placed.xmax, 1e-9);
        EXPECT_NEAR(got.ymin, c.placed.ymin, 1e-9);
        EXPECT_NEAR(got.ymax, c.placed.ymax, 1e-9);
    }
    // The same landscape case against a plain number, so the check does not lean on the formula
    // used in the table.
    EXPECT_NEAR(FitImageInRect({0, 19, 0, 27.7}, 800, 600).xmax, 36.93, 0.005);
}

TEST(ImageImportNames, LayerNameAndRegistrationFileFollowThePicture)
{
    struct Case {
        const char* path;
        const char* layer;
        const char* gcp;
    };
    // Both kinds of slash separate folders. The layer name keeps the extension and its case, while
    // the registration file replaces only the last extension: scan.v2.tiff gives scan.v2.gcp.
    // Without an extension .gcp is simply added.
    const Case cases[] = {
        {"D:\\img\\scan.jpg", "scan.jpg", "D:\\img\\scan.gcp"},
        {"/data/img/scan.JPG", "scan.JPG", "/data/img/scan.gcp"},
        {"/data/scan.v2.tiff", "scan.v2.tiff", "/data/scan.v2.gcp"},
        // A dot in a folder name is no extension.
        {"/data/img.old/scan", "scan", "/data/img.old/scan.gcp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(mapimport::ImageLayerName(QString::fromUtf8(c.path)), QString::fromUtf8(c.layer));
        EXPECT_EQ(mapimport::RegistrationFileFor(QString::fromUtf8(c.path)), QString::fromUtf8(c.gcp));
    }
}

// A map window on a map (0..1000 x 0..800) drawn on the page rectangle
// 1..20 x 1..28.7 cm, with "Image Import" installed.
class ImageImportTest : public opentest::OpenersTest {
protected:
    void SetUp() override
    {
        OpenersTest::SetUp();
        // Installed on the frame before a map exists, so the tests can also ask for the command's
        // state with no window open.
        mapimport::InstallImageImportCommands(*frame);
        // The rectification test looks for a message here, and one left by an earlier test would
        // satisfy it.
        items::ClearLastMessage();
    }
    void TearDown() override
    {
        // The maps are usually modified by now and are dropped without saving, before the base
        // fixture takes down what they stand on.
        for (CChildFrameMap* w : Windows())
            w->CloseWithoutSaving();
        Settle();
        OpenersTest::TearDown();
    }

    void OpenMap()
    {
        auto made = std::make_unique<CMapDoc>();
        made->OnNewDocument();
        made->SetBasemap(test::MakeTestPage(D2DBox(0, 1000, 0, 800), kPage, 100, 10000));
        made->SetPathName(File(QStringLiteral("survey.map")));
        // The window takes ownership of the document, so `doc` and `view` are plain pointers that
        // hold only as long as this window does.
        window = CChildFrameMap::Create(*frame, std::move(made), kMapFrameMap);
        ASSERT_NE(window, nullptr);
        doc = window->GetMapDoc();
        // Cleared after the set-up, so that a later IsModified can only come from what the test
        // did.
        doc->SetModifiedFlag(false);
        view = window->GetMapView();
        ASSERT_NE(view, nullptr);
        ASSERT_NE(Page(window)->GetHistory(), nullptr);
    }
    QString WritePicture(const QString& name, int width, int height, QColor color = Qt::darkCyan)
    {
        // A single flat colour, so a sampled pixel can be compared exactly when the format is
        // lossless.
        QImage picture(width, height, QImage::Format_RGB32);
        picture.fill(color);
        const QString path = File(name);
        // QImage::save does not create folders, and names such as img/scan.png need one.
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(picture.save(path)) << path.toStdString();
        return path;
    }
    model::ZrGrid* Layer(const QString& name) const
    {
        // Null both when there is no layer of that name and when the layer is of another type.
        return dynamic_cast<model::ZrGrid*>(Page(window)->FindGroup(name));
    }
    model::MapDrawContext* Dc() const { return Page(window)->GetDrawContext(); }
    bool Enabled()
    {
        ZrCommandState state;
        return frame->OnUpdateCommand(mapimport::kCmdImageImport, state) && state.enabled;
    }

    // Runs the command; its dialog is left open and returned with the
    // picture `image` typed and `scheme` chosen. lastResult takes its result.
    CDlgPlaceImagOnMap* OpenDialog(const QString& image, int scheme)
    {
        // Tracks the dialog without owning it and turns null when the dialog is destroyed.
        QPointer<CDlgPlaceImagOnMap> opened;
        // Every dialog stays open for the test, "Input Coordinate Point" too.
        ZrOpenDialog::SetRunner([&opened](QDialog& d) {
            if (auto* main = qobject_cast<CDlgPlaceImagOnMap*>(&d))
                opened = main;
            d.show();
        });
        EXPECT_TRUE(frame->OnCommand(mapimport::kCmdImageImport));
        // The first runner refers to the local `opened`, so it is replaced before this function
        // returns. The new one still shows dialogs that OK opens later, such as the one for typed
        // coordinates.
        ZrOpenDialog::SetRunner([](QDialog& d) { d.show(); });
        // No dialog came up; callers check for null before they go on.
        if (!opened)
            return nullptr;
        // Connected with the dialog as context, so the connection ends together with it.
        QObject::connect(opened, &QDialog::finished, opened, [this](int r) { lastResult = r; });
        // Set after the command has run, so these values win over inputs remembered from an
        // earlier use.
        opened->ImageEdit()->setText(image);
        opened->SchemeCombo()->setCurrentIndex(scheme);
        return opened;
    }
    static void ExpectBox(const D2DBox& got, const D2DBox& want)
    {
        // The tolerance is absolute and in page units, only enough for rounding in the
        // conversions.
        EXPECT_NEAR(got.xmin, want.xmin, 1e-9);
        EXPECT_NEAR(got.xmax, want.xmax, 1e-9);
        EXPECT_NEAR(got.ymin, want.ymin, 1e-9);
        EXPECT_NEAR(got.ymax, want.ymax, 1e-9);
    }
    // A map range on the page, each pair ascending (page y grows downwards).
    D2DBox PageOfMapRange(double x0, double x1, double y0, double y1) const
    {
        const double px0 = Dc()->MapXToPage(x0);
        const double px1 = Dc()->MapXToPage(x1);
        const double py0 = Dc()->MapYToPage(y0);
        const double py1 = Dc()->MapYToPage(y1);
        // Sorted after the conversion, because a larger map y gives a smaller page y and the ends
        // change places. The box takes xmin, xmax, ymin, ymax in that order.
        return D2DBox(std::min(px0, px1), std::max(px0, px1), std::min(py0, py1), std::max(py0, py1));
    }

    // 19 wide and 27.7 high; the 27.7 in the expected extents below is this height.
    static inline const D2DBox kPage{1, 20, 1, 28.7};
    QPointer<CChildFrameMap> window;
    CMapDoc* doc = nullptr;
    CDlgMapView* view = nullptr;
    // -1 is neither Rejected (0) nor Accepted (1), so it means that the dialog has not finished.
    int lastResult = -1;
};

TEST_F(ImageImportTest, PlacingCoversThePageRectangleReplacesByNameAndUndoes)
{
    ASSERT_NO_FATAL_FAILURE(OpenMap());
    const QString wide = WritePicture(QStringLiteral("scan.png"), 800, 600);
    // Given null instead of a rectangle, the call fits the picture to the page rectangle of the
    // map.
    ASSERT_TRUE(mapimport::PlaceImageOnMap(*frame, wide, nullptr, window));
    model::ZrGrid* layer = Layer(QStringLiteral("scan.png"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetCoordKind(), 16) << "in page units";
    EXPECT_EQ(layer->GetGridPath(), wide);
    ASSERT_NE(layer->GetImage(), nullptr);
    EXPECT_EQ(layer->GetImage()->IsGrdImg(), 0);
    EXPECT_EQ(layer->GetImage()->GetWidth(), 800);
    // The height 27.7 is kept and the width is 36.93, so the layer runs past the page's right edge
    // at 20 to 37.93.
    ExpectBox(layer->GetDataExtent(), D2DBox(1, 1 + 27.7 / 600 * 800, 1, 28.7));
    EXPECT_TRUE(doc->IsModified());
    model::ZrHtyStack* history = Page(window)->GetHistory();
    // One placement with nothing to replace is one step in the history.
    EXPECT_EQ(history->GetPosition(), 1);
    EXPECT_FALSE(QFileInfo::exists(CmImage::CreatePropertyFilePath(wide))) << "no property file for a picture";

    // The same name again: one layer, the new picture.
    WritePicture(QStringLiteral("scan.png"), 600, 800);
    ASSERT_TRUE(mapimport::PlaceImageOnMap(*frame, wide, nullptr, window));
    EXPECT_EQ(Page(window)->GetGroupCount(), 1);
    ExpectBox(Layer(QStringLiteral("scan.png"))->GetDataExtent(), D2DBox(1, 21.775, 1, 28.7));

    // Undoing the second placement brings the first picture back; undoing
    // the first leaves the map empty.
    history->Undo();
    EXPECT_EQ(Layer(QStringLiteral("scan.png")), nullptr);
    history->Undo();
    ASSERT_NE(Layer(QStringLiteral("scan.png")), nullptr);
    // The extent is that of the first picture, although the file on disk now holds the second.
    EXPECT_NEAR(Layer(QStringLiteral("scan.png"))->GetDataExtent().xmax, 1 + 27.7 / 600 * 800, 1e-9);
    history->Undo();
    EXPECT_EQ(Page(window)->GetGroupCount(), 0);
}

// The map keeps the picture's path and place: reopened, the picture shows
// where it was put.
TEST_F(ImageImportTest, APlacedPictureComesBackWithTheSavedMap)
{
    ASSERT_NO_FATAL_FAILURE(OpenMap());
    const QString picture = WritePicture(QStringLiteral("img/scan.png"), 800, 600);
    ASSERT_TRUE(mapimport::PlaceImageOnMap(*frame, picture, nullptr, window));
    const QString path = File(QStringLiteral("survey.map"));
    ASSERT_TRUE(doc->OnSaveDocument(path)) << doc->LastError().toStdString();
    // The window must be gone before the file is opened again, so that the layer checked below
    // comes from the saved map and not from memory.
    ASSERT_TRUE(window->CloseWithoutSaving());
    Settle();
    ASSERT_TRUE(OpenMapFile(*frame, path));
    // Points the fixture at the new window; `doc` and `view` still refer to the closed one and are
    // not used after this.
    window = FindMapWindowByPath(*frame, path);
    ASSERT_NE(window, nullptr);
    model::ZrGrid* layer = Layer(QStringLiteral("scan.png"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetCoordKind(), 16);
    // The same box as for a fresh placement, so neither saving nor loading may fit the picture a
    // second time.
    ExpectBox(layer->GetDataExtent(), D2DBox(1, 1 + 27.7 / 600 * 800, 1, 28.7));
    ASSERT_NE(layer->GetImage(), nullptr);
    EXPECT_EQ(layer->GetImage()->GetWidth(), 800);
    EXPECT_FALSE(QFileInfo::exists(CmImage::CreatePropertyFilePath(picture)));
}

TEST_F(ImageImportTest, APictureThatCannotBeLoadedChangesNothing)
{
    const QString picture = WritePicture(QStringLiteral("scan.png"), 20, 10);
    // No map window: nothing, and nothing said.
    EXPECT_FALSE(mapimport::PlaceImageOnMap(*frame, picture, nullptr));
    EXPECT_EQ(Shown(), 0);

    ASSERT_NO_FATAL_FAILURE(OpenMap());
    const QString broken = File(QStringLiteral("broken.png"));
    opentest::WriteText(broken, "not a picture at all");
    // A file that is no picture and an empty path take the same way out, with the same message.
    for (const QString& path : {broken, QString()}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(mapimport::PlaceImageOnMap(*frame, path, nullptr, window));
        EXPECT_EQ(LastMessage(), QStringLiteral("Failed to load %1!").arg(QDir::toNativeSeparators(path)));
    }
    EXPECT_EQ(Page(window)->GetGroupCount(), 0);
    EXPECT_FALSE(doc->IsModified());
    // Even a step that was undone again would count here, so the failed calls must not touch the
    // history at all.
    EXPECT_EQ(Page(window)->GetHistory()->GetCount(), 0);
}

TEST_F(ImageImportTest, TheCommandNeedsAMapWindowInFront)
{
    EXPECT_FALSE(Enabled());
    const QString grid = File(QStringLiteral("mag.grd"));
    opentest::WriteGrid(grid, 5, 5);
    // The open window is now of another kind, which shows that the command asks for a map window
    // and not just any window.
    ASSERT_NE(OpenGridAsMap(*frame, grid), nullptr);
    EXPECT_FALSE(Enabled()) << "a grid window takes no pictures";
    ASSERT_NO_FATAL_FAILURE(OpenMap());
    EXPECT_TRUE(Enabled());

    // The map goes while the dialog is open: it is rejected, nothing placed.
    const QString picture = WritePicture(QStringLiteral("scan.png"), 20, 10);
    // Held in a QPointer because the dialog is destroyed during the test and this must be seen
    // without touching it.
    QPointer<CDlgPlaceImagOnMap> dlg = OpenDialog(QStringLiteral("scan.png"), CDlgPlaceImagOnMap::kDefaultLocation);
    ASSERT_TRUE(dlg);
    // The dialog is not told anything directly; it has to notice that its map window went away.
    ASSERT_TRUE(window->CloseWithoutSaving());
    Settle();
    EXPECT_EQ(lastResult, int(QDialog::Rejected));
    // A second round, since the rejected dialog is deleted later than it finishes; only then does
    // the pointer turn null.
    Settle();
    EXPECT_TRUE(dlg.isNull());
    EXPECT_EQ(Windows(kMapFrameMap).size(), 0u);
}

TEST_F(ImageImportTest, OnlyTheRegistrationSchemeTakesARegistrationFile)
{
    CDlgPlaceImagOnMap dlg;
    dlg.Initialize();
    ASSERT_EQ(dlg.SchemeCombo()->count(), 4);
    EXPECT_EQ(dlg.SchemeCombo()->currentIndex(), 0);
    // Starts away from the current index 0, so each step is a real change: a combo box sends no
    // change signal when its index is set to the value it has. The order enters the registration
    // scheme and leaves it again.
    for (int scheme : {1, 3, 2, 0}) {
        SCOPED_TRACE(scheme);
        dlg.SchemeCombo()->setCurrentIndex(scheme);
        EXPECT_EQ(dlg.RegistrationEdit()->isEnabled(), scheme == CDlgPlaceImagOnMap::kRegistrationFile);
        EXPECT_EQ(dlg.BrowseRegistrationButton()->isEnabled(), scheme == CDlgPlaceImagOnMap::kRegistrationFile);
    }
}

TEST_F(ImageImportTest, BrowsingAPictureFindsTheRegistrationFileBesideIt)
{
    const QString scan = WritePicture(QStringLiteral("img/scan.jpg"), 8, 6);
    // Has to exist before the picture is chosen, because the lookup happens while browsing.
    opentest::WriteText(File(QStringLiteral("img/scan.gcp")), "GCPLT=0,0,1,2,0\n");
    const QString other = WritePicture(QStringLiteral("other/photo.png"), 8, 6);

    CDlgPlaceImagOnMap dlg;
    dlg.SetSettingsFile(frame->GetMapSettingsIniPath(), frame->ProjectDir());
    dlg.Initialize();
    EXPECT_EQ(dlg.ImageFolder(), frame->ProjectDir());
    // Queued ahead, since the browse call asks for its file at once and takes this answer.
    ZrUiScript::PushFileAnswer(scan);
    dlg.OnBrowseImage();
    // The field shows only the file name; the folder is kept apart and joined again when a path is
    // needed.
    EXPECT_EQ(dlg.ImageEdit()->text(), QStringLiteral("scan.jpg"));
    EXPECT_EQ(dlg.ImageFolder(), File(QStringLiteral("img/")));
    EXPECT_EQ(dlg.RegistrationEdit()->text(), QStringLiteral("scan.gcp"));
    EXPECT_EQ(dlg.RegistrationPath(), File(QStringLiteral("img/scan.gcp")));

    // A picture without one leaves the registration file as it was.
    ZrUiScript::PushFileAnswer(other);
    dlg.OnBrowseImage();
    EXPECT_EQ(dlg.ImageEdit()->text(), QStringLiteral("photo.png"));
    EXPECT_EQ(dlg.ImageFolder(), File(QStringLiteral("other/")));
    // The registration file has a folder of its own, so it still points into img after the
    // picture's folder has moved to other.
    EXPECT_EQ(dlg.RegistrationPath(), File(QStringLiteral("img/scan.gcp")));

    // Cancel changes nothing; a registration file chosen elsewhere is taken.
    ZrUiScript::PushFileAnswer(QStringList{});
    dlg.OnBrowseImage();
    EXPECT_EQ(dlg.ImageEdit()->text(), QStringLiteral("photo.png"));
    QDir().mkpath(File(QStringLiteral("pts")));
    opentest::WriteText(File(QStringLiteral("pts/photo.gcp")), "GCP1=0,0,1,2,0\n");
    ZrUiScript::PushFileAnswer(File(QStringLiteral("pts/photo.gcp")));
    dlg.OnBrowseRegistration();
    EXPECT_EQ(dlg.RegistrationEdit()->text(), QStringLiteral("photo.gcp"));
    // Chosen by hand, the file may lie in another folder than the picture, which stays in other.
    EXPECT_EQ(dlg.RegistrationFolder(), File(QStringLiteral("pts/")));
}

TEST_F(ImageImportTest, OkNeedsTheFilesAndRemembersTheInputsForTheProject)
{
    ASSERT_NO_FATAL_FAILURE(OpenMap());
    struct Case {
        const char* name;
        const char* image;
        int scheme;
        const char* message;  // null: accepted
    };
    WritePicture(QStringLiteral("img/scan.png"), 16, 12);
    // The registration file is missing in each case, but only the registration scheme looks for
    // it, so the last case is accepted without it. The pictures are typed relative to the project
    // folder, and the messages name the full path.
    const Case cases[] = {
        {"missing picture", "img/none.png", 0, "Image %1 does not exist!"},
        {"missing registration file", "img/scan.png", 3, "Registration file %1 does not exist!"},
        {"default location", "img/scan.png", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lastResult = -1;
        // Earlier messages are dropped so that LastMessage and Shown speak for this case alone.
        ZrUiScript::ClearRecords();
        CDlgPlaceImagOnMap* dlg = OpenDialog(QString::fromUtf8(c.image), c.scheme);
        ASSERT_NE(dlg, nullptr);
        dlg->RegistrationEdit()->setText(QStringLiteral("scan.gcp"));
        // A refused OK returns false and leaves the dialog open, which is why the test rejects it
        // itself.
        const bool went = dlg->OnOK();
        EXPECT_EQ(went, c.message == nullptr);
        if (c.message) {
            const QString named = File(QString::fromUtf8(c.scheme == 3 ? "scan.gcp" : c.image));
            EXPECT_EQ(LastMessage(), QString::fromUtf8(c.message).arg(named));
            EXPECT_EQ(lastResult, -1) << "the dialog stays open";
            dlg->reject();
        } else {
            EXPECT_EQ(lastResult, int(QDialog::Accepted));
            EXPECT_EQ(Shown(), 0);
        }
        Settle();
    }
    ASSERT_NE(Layer(QStringLiteral("scan.png")), nullptr);
    // 16 x 12 has the same 4:3 shape as 800 x 600, so the width is again 36.93.
    ExpectBox(Layer(QStringLiteral("scan.png"))->GetDataExtent(), D2DBox(1, 1 + 27.7 / 12 * 16, 1, 28.7));

    const ZrIniFile ini(frame->GetMapSettingsIniPath());
    const QString section = QStringLiteral("PlaceImagOnMap");
    EXPECT_EQ(ini.GetString(section, QStringLiteral("ImageName")), QStringLiteral("img/scan.png"));
    EXPECT_EQ(ini.GetString(section, QStringLiteral("Position")), QStringLiteral("0"));
    // Remembered although the default scheme did not use the field.
    EXPECT_EQ(ini.GetString(section, QStringLiteral("GCPName")), QStringLiteral("scan.gcp"));

    // A picture chosen in a folder of the project: the folder is kept
    // relative to the project and read back in front of it.
    CDlgPlaceImagOnMap* dlg = OpenDialog(QString(), 0);
    ASSERT_NE(dlg, nullptr);
    ZrUiScript::PushFileAnswer(File(QStringLiteral("img/scan.png")));
    dlg->OnBrowseImage();
    dlg->SchemeCombo()->setCurrentIndex(1);
    dlg->RegistrationEdit()->clear();
    // With this scheme OK starts a pick on the map and returns true while the dialog is still
    // unfinished. The inputs are stored at that point, so they are kept even though the dialog is
    // rejected below.
    ASSERT_TRUE(dlg->OnOK());
    // The pick is ended first, so that it does not stay active after its dialog has gone.
    MapPickSession::Instance().Cancel();
    dlg->reject();
    Settle();
    const QString storedDir = ZrIniFile(frame->GetMapSettingsIniPath()).GetString(section, QStringLiteral("ImageDir"));
    // Either spelling is accepted in the file; what matters is the folder the next dialog makes of
    // it, checked below.
    EXPECT_TRUE(storedDir == QStringLiteral("img") || storedDir == QStringLiteral("img/")) << storedDir.toStdString();
    // A new dialog, so its values can only come from the settings file.
    CDlgPlaceImagOnMap again;
    again.SetSettingsFile(frame->GetMapSettingsIniPath(), frame->ProjectDir());
    again.Initialize();
    EXPECT_EQ(again.ImageEdit()->text(), QStringLiteral("scan.png"));
    EXPECT_EQ(again.ImageFolder(), File(QStringLiteral("img/")));
    EXPECT_EQ(again.SchemeCombo()->currentIndex(), 1);
    // The restored scheme must also set the state of the fields, not just the combo box.
    EXPECT_FALSE(again.RegistrationEdit()->isEnabled());
}

// "Input Coordinate Point": the range typed in map coordinates, in either
// order, becomes the page rectangle; the texts are remembered as typed.
TEST_F(ImageImportTest, TypedRangePlacesThePictureInAscendingOrder)
{
    ASSERT_NO_FATAL_FAILURE(OpenMap());
    WritePicture(QStringLiteral("scan.png"), 40, 30);
    CDlgPlaceImagOnMap* dlg = OpenDialog(QStringLiteral("scan.png"), CDlgPlaceImagOnMap::kInputCoordinatePoint);
    ASSERT_NE(dlg, nullptr);
    // OK only opens the second dialog here; "Image Import" itself stays unfinished until a range
    // is accepted.
    ASSERT_TRUE(dlg->OnOK());
    QPointer<CDlgPlaceImagOnMap_Range> range = dlg->RangeDialog();
    ASSERT_TRUE(range);

    // Refused ranges keep the small dialog open.
    struct Case {
        const char* x0;
        const char* x1;
        const char* y0;
        const char* y1;
        const char* message;
    };
    // Only an empty range is refused, not a reversed one: the second case has x from 500 down to
    // 100 and fails on y alone. 1e999 is beyond the range of a double and counts as no number; its
    // message is not compared, only that one was shown.
    const Case refused[] = {
        {"300", "300", "100", "700", "X reverse range is 0!"},
        {"500", "100", "200", "200", "Y reverse range is 0!"},
        {"500", "1e999", "100", "700", nullptr},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.message ? c.message : "not a number");
        ZrUiScript::ClearRecords();
        range->XMinEdit()->setText(QLatin1String(c.x0));
        range->XMaxEdit()->setText(QLatin1String(c.x1));
        range->YMinEdit()->setText(QLatin1String(c.y0));
        range->YMaxEdit()->setText(QLatin1String(c.y1));
        range->accept();
        ASSERT_TRUE(range);
        // accept() was called but must not have gone through; a finished accept would leave 1
        // here.
        EXPECT_EQ(range->result(), 0);
        EXPECT_EQ(Shown(), 1);
        if (c.message)
            EXPECT_EQ(LastMessage(), QLatin1String(c.message));
    }
    // None of the refusals may have ended the main dialog.
    EXPECT_EQ(lastResult, -1);

    range->XMinEdit()->setText(QStringLiteral("500"));
    range->XMaxEdit()->setText(QStringLiteral("100"));
    range->YMinEdit()->setText(QStringLiteral("100"));
    range->YMaxEdit()->setText(QStringLiteral("400"));
    // Accepting the range finishes both dialogs, and the main one reports Accepted.
    range->accept();
    EXPECT_EQ(lastResult, int(QDialog::Accepted));
    Settle();
    model::ZrGrid* layer = Layer(QStringLiteral("scan.png"));
    ASSERT_NE(layer, nullptr);
    // 400 x 300 map units have the picture's shape: it fills the range,
    // from x = 100 to 500.
    ExpectBox(layer->GetDataExtent(), PageOfMapRange(100, 500, 100, 400));
    EXPECT_NEAR(layer->GetDataExtent().xmin, Dc()->MapXToPage(100), 1e-9);
    EXPECT_NEAR(layer->GetDataExtent().xmax, Dc()->MapXToPage(500), 1e-9);

    const ZrIniFile ini(frame->GetMapSettingsIniPath());
    // Stored as typed, with the larger value still under XMin; sorting happens only for the
    // placement.
    EXPECT_EQ(ini.GetString(QStringLiteral("PlaceImagOnMap_Range"), QStringLiteral("XMin")), QStringLiteral("500"));
    EXPECT_EQ(ini.GetString(QStringLiteral("PlaceImagOnMap_Range"), QStringLiteral("XMax")), QStringLiteral("100"));

    // Next time: the typed texts come back; Cancel there keeps "Image
    // Import" open as it was.
    lastResult = -1;
    dlg = OpenDialog(QStringLiteral("scan.png"), CDlgPlaceImagOnMap::kInputCoordinatePoint);
    ASSERT_TRUE(dlg->OnOK());
    range = dlg->RangeDialog();
    ASSERT_TRUE(range);
    EXPECT_EQ(range->XMinEdit()->text(), QStringLiteral("500"));
    EXPECT_EQ(range->YMaxEdit()->text(), QStringLiteral("400"));
    // Cancel ends the small dialog alone. The main one keeps its picture and can be confirmed
    // again or rejected, as the last lines do.
    range->reject();
    EXPECT_EQ(lastResult, -1);
    EXPECT_EQ(dlg->RangeDialog(), nullptr);
    EXPECT_EQ(dlg->ImageEdit()->text(), QStringLiteral("scan.png"));
    dlg->reject();
    EXPECT_EQ(lastResult, int(QDialog::Rejected));
}

// "Specify Location": the dialog hides, two corners clicked on the map make
// the page rectangle.
TEST_F(ImageImportTest, PickedRectanglePlacesThePicture)
{
    ASSERT_NO_FATAL_FAILURE(OpenMap());
    WritePicture(QStringLiteral("scan.png"), 40, 30);
    QPointer<CDlgPlaceImagOnMap> dlg = OpenDialog(QStringLiteral("scan.png"), CDlgPlaceImagOnMap::kSpecifyLocation);
    ASSERT_TRUE(dlg);
    // Clears the record so that the message checked below must come from this OK.
    ZrUiScript::ClearRecords();
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_EQ(LastMessage(), QStringLiteral("Select two points to determine the rectangle."));
    // Hidden, not finished: the dialog has to live on until the second corner arrives.
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(view->PickMode(), MapPickMode::Rectangle);

    // The first corner lies below and to the right of the second, so the pick also has to cope
    // with a rectangle drawn backwards.
    const QPoint first(260, 220);
    const QPoint second(90, 70);
    // Worked out before the clicks with the same draw context, from pixel to map and from there to
    // the page.
    const model::D2DPoint a = Dc()->MapToPage(Dc()->DeviceToMap(first));
    const model::D2DPoint b = Dc()->MapToPage(Dc()->DeviceToMap(second));
    QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, first);
    // One corner makes no rectangle, so the dialog is still waiting.
    EXPECT_EQ(lastResult, -1);
    QTest::mouseClick(view->Viewport(), Qt::LeftButton, Qt::NoModifier, second);
    EXPECT_EQ(lastResult, int(QDialog::Accepted));
    EXPECT_EQ(view->PickMode(), MapPickMode::None);
    model::ZrGrid* layer = Layer(QStringLiteral("scan.png"));
    ASSERT_NE(layer, nullptr);
    // The corners are sorted before fitting. The clicked rectangle need not have the picture's 4:3
    // shape, so the expected extent is the fitted one, not the rectangle itself.
    const D2DBox rect(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
    ExpectBox(layer->GetDataExtent(), FitImageInRect(rect, 40, 30));
}

// "Registration File": the picture is rectified from its control points
// and the rectified picture placed over their extent.
class ImageImportRegistration : public ImageImportTest {
protected:
    // A 40 x 30 picture tied by its corners to map (100..500, 400..700): ten
    // map units a pixel, north up.
    void WriteRegisteredPicture(const char* gcpText)
    {
        WritePicture(QStringLiteral("img/scan.png"), 40, 30, QColor(200, 40, 10));
        opentest::WriteText(File(QStringLiteral("img/scan.gcp")), gcpText);
    }
    // Each entry gives a pixel position and then the map position it belongs to. Column 0 to 40
    // maps to x 100 to 500 and row 0 to 30 to y 700 down to 400. The leading comment and the
    // quoted name are lines the reader has to accept as well.
    static constexpr const char* kCorners = "// corners\n\"scan.png\"\nGCPLT=0,0,100,700,0\nGCPRT=40,0,500,700,0\n"
                                            "GCPRB=40,30,500,400,0\nGCPLB=0,30,100,400,0\n";
};

TEST_F(ImageImportRegistration, TheRectifiedPictureGoesOverThePointsExtent)
{
    ASSERT_NO_FATAL_FAILURE(OpenMap());
    WriteRegisteredPicture(kCorners);
    CDlgPlaceImagOnMap* dlg = OpenDialog(QString(), CDlgPlaceImagOnMap::kRegistrationFile);
    ASSERT_NE(dlg, nullptr);
    ZrUiScript::PushFileAnswer(File(QStringLiteral("img/scan.png")));
    dlg->OnBrowseImage();
    ASSERT_EQ(dlg->RegistrationEdit()->text(), QStringLiteral("scan.gcp"));
    ASSERT_TRUE(dlg->OnOK()) << LastMessage().toStdString();
    EXPECT_EQ(lastResult, int(QDialog::Accepted));
    // The rectified picture is written beside the source under a name derived from it, and that
    // name, not the original one, becomes the layer's.
    const QString rectified = File(QStringLiteral("img/scan_Resample.tiff"));
    EXPECT_TRUE(QFileInfo(rectified).isFile());
    Settle();
    model::ZrGrid* layer = Layer(QStringLiteral("scan_Resample.tiff"));
    ASSERT_NE(layer, nullptr) << LastMessage().toStdString();
    EXPECT_EQ(layer->GetGridPath(), rectified);
    // 400 x 300 map units at ten units a pixel give 40 x 30 again, so the size tells that the
    // scale was found correctly.
    ASSERT_EQ(layer->GetImage()->GetWidth(), 40);
    ASSERT_EQ(layer->GetImage()->GetHeight(), 30);
    const D2DBox area = PageOfMapRange(100, 500, 400, 700);
    // The expected box uses the extent of the control points, turned into page units, and the size
    // of the rectified picture.
    ExpectBox(layer->GetDataExtent(), FitImageInRect(area, 40, 30));
    // Inside the points' extent the picture's own colour shows.
    const QRgb middle = layer->GetImage()->ColoredImage().pixel(20, 15);
    EXPECT_EQ(qRed(middle), 200);
    EXPECT_EQ(qGreen(middle), 40);
    EXPECT_EQ(qBlue(middle), 10);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(ImageImportRegistration, AFailedRectificationSaysSoAndKeepsTheDialogOpen)
{
    ASSERT_NO_FATAL_FAILURE(OpenMap());
    // Every point on one line: no extent to rectify into.
    WriteRegisteredPicture("GCPLT=0,0,100,700,0\nGCPRT=40,0,500,700,0\nGCP1=20,0,300,700,0\n");
    CDlgPlaceImagOnMap* dlg = OpenDialog(QStringLiteral("img/scan.png"), CDlgPlaceImagOnMap::kRegistrationFile);
    ASSERT_NE(dlg, nullptr);
    dlg->RegistrationEdit()->setText(QStringLiteral("img/scan.gcp"));
    // Leaves only what this OK reports. The rectifier's reason is kept separately, in the items
    // message that SetUp cleared.
    ZrUiScript::ClearRecords();
    EXPECT_FALSE(dlg->OnOK());
    EXPECT_EQ(LastMessage(), QStringLiteral("The image %1 could not be rectified with %2!")
                                 .arg(File(QStringLiteral("img/scan.png")), File(QStringLiteral("img/scan.gcp"))));
    EXPECT_FALSE(items::LastMessage().isEmpty()) << "the rectifier says why";
    EXPECT_EQ(lastResult, -1) << "the dialog stays open";
    EXPECT_EQ(dlg->ImageEdit()->text(), QStringLiteral("img/scan.png"));
    // The failure must come before anything is added, so the map has no layer and is not marked as
    // modified.
    EXPECT_EQ(Page(window)->GetGroupCount(), 0);
    EXPECT_FALSE(doc->IsModified());

    // Mended, the same dialog goes on.
    opentest::WriteText(File(QStringLiteral("img/scan.gcp")), kCorners);
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_EQ(lastResult, int(QDialog::Accepted));
    Settle();
    EXPECT_NE(Layer(QStringLiteral("scan_Resample.tiff")), nullptr);
}

} // namespace image_import_tests
