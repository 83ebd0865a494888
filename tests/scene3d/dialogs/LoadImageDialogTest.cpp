// "3D Image" driven without exec(): what a chosen picture fills in, the
// checks and messages of OK, new layers, replaced and edited layers (built
// before the scene changes), the georeferencing dialog, the remembered
// inputs, and the command and properties the installer wires.
#include "scene3d/dialogs/CDlg3DLoadImage.h"

#include "TestSupport.h"
#include "libs/linedb/ProcessTools.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Layer3DProperties.h"
#include "scene3d/dialogs/SurveyImage3DCommands.h"
#include "scene3d/frame/C3DDoc.h"
#include "scene3d/layers/C3DLoadImage.h"
#include "tests/scene3d/dialogs/Dialog3DTestSupport.h"

#include <QByteArray>
#include <QColor>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using zr::scene3d::C3DLoadImage;

namespace loadimage_dialog_tests {

// Each line ties a pixel to a map position and a height, here the four corners of the 40 x 20 test
// picture. Across, 800 map units over 40 pixels make 20 a pixel; down, 400 over 20 make 20 as
// well. Map y falls as the pixel row grows.
const QByteArray kGcp = "\"geology.png\"\r\n"
                        "GCPLT=0,0,500000,3500400,100\r\n"
                        "GCPRT=40,0,500800,3500400,100\r\n"
                        "GCPRB=40,20,500800,3500000,60\r\n"
                        "GCPLB=0,20,500000,3500000,60\r\n";
// All three points lie on one diagonal, so they cannot fix a mapping of the plane. The file exists
// and can be read, yet a build with it has to fail.
const QByteArray kLineGcp = "GCP1=0,0,0,0,0\r\nGCP2=10,10,10,10,0\r\nGCP3=20,20,20,20,0\r\n";

class LoadImageDialogTest : public zr::scene3d::test::Dialog3DTest {
protected:
    // Writes a 40 x 20 picture of one colour and returns its full path. The checks are EXPECT,
    // because ASSERT cannot be used in a function that returns a value.
    QString Picture(const QString& relative, QColor colour = Qt::red)
    {
        const QString path = dir.File(relative);
        // Names such as "maps/geology.png" need their folder first, since saving does not create
        // it.
        QDir().mkpath(QFileInfo(path).path());
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(colour);
        // The format is named outright because Qt would otherwise take it from the file ending,
        // and "maps.v2/scan" has none.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    QString Text(const QString& relative, const QByteArray& text)
    {
        const QString path = dir.File(relative);
        QDir().mkpath(QFileInfo(path).path());
        // Opened without the Text flag, so the line ends are written exactly as given. The file is
        // closed when f goes out of scope, before a dialog reads it.
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return path;
    }
    QString Ini() const { return dir.File(QStringLiteral("Survey.zr3d.ini")); }

    // The setters come before OnInitDialog(), which reads the edited layer or the remembered
    // inputs. The records are cleared last, so a test sees only messages shown after opening.
    std::unique_ptr<CDlg3DLoadImage> Open(C3DLoadImage* edit = nullptr)
    {
        auto d = std::make_unique<CDlg3DLoadImage>();
        d->SetScene(&scene);
        d->SetLayer(edit);
        d->SetSettingsFile(Ini(), dir.Path());
        d->OnInitDialog();
        zr::ZrUiScript::ClearRecords();
        return d;
    }

    // A dialog with the picture and registration file typed in.
    std::unique_ptr<CDlg3DLoadImage> Filled(const QString& name, const QString& picture, const QString& gcp,
                                            C3DLoadImage* edit = nullptr)
    {
        auto d = Open(edit);
        // An edited layer keeps its own name, so the name box is left alone.
        if (!edit)
            d->m_name->setText(name);
        // The box holds a path relative to m_imageDir, and ImagePath() joins the two. Both must be
        // set together, or the text would be looked up in the folder of an earlier picture. The
        // registration file works the same way.
        d->m_imageDir = Folder();
        d->m_image->setText(QDir(Folder()).relativeFilePath(picture));
        d->m_registrationDir = Folder();
        d->m_registration->setText(QDir(Folder()).relativeFilePath(gcp));
        return d;
    }

    // Gives null for an empty scene, for more than one layer and for a layer of another kind, so
    // comparing with it also checks the layer count.
    C3DLoadImage* Only() const
    {
        return scene.GetLayerCount() == 1 ? dynamic_cast<C3DLoadImage*>(scene.GetLayer(0)) : nullptr;
    }
};

TEST_F(LoadImageDialogTest, ChosenPictureFillsTheNameAndItsRegistrationFile)
{
    const QString picture = Picture(QStringLiteral("maps/geology.png"));
    const QString gcp = Text(QStringLiteral("maps/geology.gcp"), kGcp);
    auto d = Open();
    // An old entry shows that a registration file found beside the picture replaces what was in
    // the box.
    d->m_registration->setText(QStringLiteral("earlier.gcp"));
    zr::ZrUiScript::PushFileAnswer(picture);
    d->OnBrowseImage();
    EXPECT_EQ(d->m_image->text(), QStringLiteral("geology.png"));
    EXPECT_EQ(d->m_imageDir, Folder() + QStringLiteral("maps/"));
    EXPECT_EQ(d->m_name->text(), QStringLiteral("Image_geology"));
    EXPECT_EQ(d->m_registration->text(), QStringLiteral("geology.gcp"));
    EXPECT_EQ(d->RegistrationPath(), gcp);

    // Without a registration file beside it, the box keeps what it had.
    const QString lone = Picture(QStringLiteral("photos/aerial.png"));
    zr::ZrUiScript::PushFileAnswer(lone);
    d->OnBrowseImage();
    EXPECT_EQ(d->m_name->text(), QStringLiteral("Image_aerial"));
    // The picture is now in photos/ while the registration file is still the one in maps/: each
    // box has its own folder, and changing one must not move the other.
    EXPECT_EQ(d->RegistrationPath(), gcp);

    // Cancelled: nothing changes.
    zr::ZrUiScript::PushFileAnswer(QString());
    // An empty answer stands for a cancelled file dialog.
    d->OnBrowseImage();
    EXPECT_EQ(d->ImagePath(), lone);
}

TEST_F(LoadImageDialogTest, PictureWithoutExtensionLooksBesideItselfNotInAFolderName)
{
    // "maps.v2/scan": cutting the whole path at its last '.' would look for
    // "maps.gcp" in the parent folder.
    const QString picture = Picture(QStringLiteral("maps.v2/scan"));
    Text(QStringLiteral("maps.gcp"), kGcp);
    auto d = Open();
    d->TakeImagePath(picture);
    EXPECT_EQ(d->m_name->text(), QStringLiteral("Image_scan"));
    EXPECT_TRUE(d->m_registration->text().isEmpty());

    // The same call now finds the file, because the folder is looked at each time a picture is
    // taken.
    const QString beside = Text(QStringLiteral("maps.v2/scan.gcp"), kGcp);
    d->TakeImagePath(picture);
    EXPECT_EQ(d->RegistrationPath(), beside);
}

TEST_F(LoadImageDialogTest, MissingOrUnusableFilesAreNamedAndTheDialogStaysOpen)
{
    const QString picture = Picture(QStringLiteral("geology.png"));
    const QString gcp = Text(QStringLiteral("geology.gcp"), kGcp);
    const QString line = Text(QStringLiteral("line.gcp"), kLineGcp);
    const QString junk = Text(QStringLiteral("junk.png"), "not a picture");
    // The message has to contain the last text. The first two cases give the whole sentence, the
    // other two just the path of the file to blame.
    struct Case {
        const char* what;
        QString picture, gcp, message;
    } cases[] = {
        {"missing picture", dir.File(QStringLiteral("none.png")), gcp,
         QStringLiteral("Image %1 does not exist!").arg(dir.File(QStringLiteral("none.png")))},
        {"missing registration file", picture, dir.File(QStringLiteral("none.gcp")),
         QStringLiteral("Registration file %1 does not exist!").arg(dir.File(QStringLiteral("none.gcp")))},
        {"points on a line", picture, line, line},
        {"damaged picture", junk, gcp, junk},
    };
    // Each case opens a new dialog, which clears the records, so exactly one message must come
    // from this OK. No case leaves a layer behind, so no replacement question can mix in.
    for (const Case& c : cases) {
        auto d = Filled(QStringLiteral("Image_geology"), c.picture, c.gcp);
        EXPECT_FALSE(d->OnOK()) << c.what;
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1) << c.what;
        EXPECT_TRUE(zr::ZrUiScript::ShownMessages().front().contains(c.message))
            << c.what << ": " << zr::ZrUiScript::ShownMessages().front().toStdString();
        EXPECT_NE(d->result(), QDialog::Accepted) << c.what;
        EXPECT_EQ(scene.GetLayerCount(), 0) << c.what;
        // The inputs are saved only after a successful build, so after failures alone the settings
        // file does not even exist.
        EXPECT_FALSE(QFile::exists(Ini())) << c.what << ": nothing remembered";
    }

    // A new layer needs a name.
    auto d = Filled(QString(), picture, gcp);
    // Both files are good here, which leaves the empty name as the cause.
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(scene.GetLayerCount(), 0);
}

TEST_F(LoadImageDialogTest, OkDrapesANewLayerAndRemembersTheInputs)
{
    const QString picture = Picture(QStringLiteral("maps/geology.png"));
    const QString gcp = Text(QStringLiteral("maps/geology.gcp"), kGcp);
    auto d = Filled(QStringLiteral("Image_geology"), picture, gcp);
    ASSERT_TRUE(d->OnOK());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    C3DLoadImage* layer = Only();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(d->ResultLayer(), layer);
    EXPECT_EQ(layer->GetName(), QStringLiteral("Image_geology"));
    EXPECT_EQ(layer->LayerType, 11);
    EXPECT_EQ(layer->ImagePath, picture);
    EXPECT_EQ(layer->GcpPath, gcp);
    // Four registration points give four vertices, and six indices make two triangles of them.
    EXPECT_EQ(layer->Vertices.size(), 4u);
    EXPECT_EQ(layer->Indices.size(), 6u);
    // The highest y is that of the two top corners, pixel row 0.
    EXPECT_DOUBLE_EQ(layer->Extent.maxY, 3500400.0);

    // Stored relative to the project folder; read back absolute for a new layer.
    zr::ZrIniFile ini(Ini());
    EXPECT_EQ(ini.GetString(QStringLiteral("3DLoadImage"), QStringLiteral("ImagePath")),
              QStringLiteral("maps/geology.png"));
    EXPECT_EQ(ini.GetString(QStringLiteral("3DLoadImage"), QStringLiteral("GCPPath")),
              QStringLiteral("maps/geology.gcp"));
    EXPECT_EQ(ini.GetString(QStringLiteral("3DLoadImage"), QStringLiteral("LayerName")),
              QStringLiteral("Image_geology"));
    auto again = Open();
    EXPECT_EQ(again->ImagePath(), picture);
    EXPECT_EQ(again->RegistrationPath(), gcp);
    EXPECT_EQ(again->m_name->text(), QStringLiteral("Image_geology"));
}

TEST_F(LoadImageDialogTest, SameNamedLayerIsReplacedOnlyOnYes)
{
    const QString picture = Picture(QStringLiteral("geology.png"));
    const QString gcp = Text(QStringLiteral("geology.gcp"), kGcp);
    // The dialog is a temporary and is gone after this statement; the layer lives on in the scene.
    ASSERT_TRUE(Filled(QStringLiteral("Image_geology"), picture, gcp)->OnOK());
    C3DLoadImage* first = Only();
    ASSERT_NE(first, nullptr);

    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    // Names are compared without regard to case, while the question shows the name as it was
    // typed.
    auto no = Filled(QStringLiteral("IMAGE_GEOLOGY"), picture, gcp);
    EXPECT_FALSE(no->OnOK());
    EXPECT_EQ(zr::ZrUiScript::ShownMessages(),
              QStringList{QStringLiteral("IMAGE_GEOLOGY The layer already exists. Do you want to replace it?")});
    EXPECT_EQ(Only(), first);

    // Yes with a file that fails: the old layer stays.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    auto failing = Filled(QStringLiteral("Image_geology"), picture, Text(QStringLiteral("line.gcp"), kLineGcp));
    EXPECT_FALSE(failing->OnOK());
    EXPECT_EQ(Only(), first);

    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    auto yes = Filled(QStringLiteral("Image_geology"), picture, gcp);
    ASSERT_TRUE(yes->OnOK());
    ASSERT_NE(Only(), nullptr);
    // Only() would be null if the new layer had been added beside the old one.
    EXPECT_EQ(Only(), yes->ResultLayer());
}

TEST_F(LoadImageDialogTest, EditingKeepsTheNameAndFailingKeepsTheLayer)
{
    const QString picture = Picture(QStringLiteral("geology.png"));
    const QString gcp = Text(QStringLiteral("geology.gcp"), kGcp);
    ASSERT_TRUE(Filled(QStringLiteral("Image_geology"), picture, gcp)->OnOK());
    C3DLoadImage* layer = Only();
    ASSERT_NE(layer, nullptr);

    auto d = Open(layer);
    EXPECT_EQ(d->m_name->text(), QStringLiteral("Image_geology"));
    EXPECT_FALSE(d->m_name->isEnabled());
    EXPECT_EQ(d->ImagePath(), picture);
    EXPECT_EQ(d->RegistrationPath(), gcp);
    // Choosing a picture does not rename an edited layer.
    const QString other = Picture(QStringLiteral("other.png"), Qt::blue);
    d->TakeImagePath(other);
    EXPECT_EQ(d->m_name->text(), QStringLiteral("Image_geology"));

    // A failing build tells why and leaves the layer as it was.
    const std::vector<zr::scene3d::ImageVertex> vertices = layer->Vertices;
    // The name is just text until OK, so the file itself can be written on the next line.
    d->m_registration->setText(QStringLiteral("line.gcp"));
    Text(QStringLiteral("line.gcp"), kLineGcp);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(layer->ImagePath, picture);
    EXPECT_EQ(layer->GcpPath, gcp);
    EXPECT_EQ(layer->Vertices, vertices);

    d->m_registration->setText(QStringLiteral("geology.gcp"));
    zr::ZrUiScript::ClearRecords();
    ASSERT_TRUE(d->OnOK());
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << "no replacement question for an edit";
    // The same pointer as before: an edit rebuilds the layer in place, so pointers to it stay
    // good.
    EXPECT_EQ(Only(), layer);
    EXPECT_EQ(layer->ImagePath, other);
    ASSERT_FALSE(layer->Pixels.empty());
    // Pixels start with the blue byte. The earlier red picture would give 0 here.
    EXPECT_EQ(layer->Pixels[0], 255) << "blue, the new picture's first byte";
}

TEST_F(LoadImageDialogTest, GeoreferencingDialogGivesBackThePaths)
{
    // The button's state is set when a dialog opens, so this one is opened before a runner is
    // installed and the next one after.
    auto plain = Open();
    EXPECT_FALSE(plain->m_imageRegistration->isEnabled()) << "no georeferencing dialog installed";

    const QString picture = Picture(QStringLiteral("geology.png"));
    const QString made = Text(QStringLiteral("made/geology.gcp"), kGcp);
    QString seenImage = QStringLiteral("?"), seenGcp = QStringLiteral("?");
    int answer = 0;
    CDlg3DLoadImage::SetGeoreferenceRunner([&](QString& image, QString& gcp, QWidget*) {
        seenImage = image;
        seenGcp = gcp;
        // The path is changed whatever the answer, so the cancelled run below proves that the
        // dialog drops the runner's changes when the answer is -1.
        gcp = made;
        return answer;
    });
    auto d = Open();
    EXPECT_TRUE(d->m_imageRegistration->isEnabled());
    d->m_imageDir = Folder();
    d->m_image->setText(QStringLiteral("geology.png"));
    d->m_registration->setText(QStringLiteral("missing.gcp"));
    // The runner holds answer by reference, so one runner can first cancel and then accept.
    answer = -1;
    d->OnImageRegistration();
    EXPECT_EQ(seenImage, picture);
    EXPECT_TRUE(seenGcp.isEmpty()) << "a file that does not exist goes as empty";
    EXPECT_EQ(d->m_registration->text(), QStringLiteral("missing.gcp")) << "cancelled: unchanged";
    answer = 1;
    d->OnImageRegistration();
    EXPECT_EQ(d->RegistrationPath(), made);
    EXPECT_EQ(d->ImagePath(), picture);
    // The runner is shared by all dialogs of this class and refers to locals of this test, so it
    // must be removed before they go.
    CDlg3DLoadImage::SetGeoreferenceRunner({});
}

TEST_F(LoadImageDialogTest, InstallerWiresTheCommandAndTheProperties)
{
    zr::scene3d::InstallSurvey3DImageTools();
    // One installer call makes all the links for layer type 11: the command 33443 with its dialog,
    // the way back from type to command, the properties runner and the factory that creates an
    // empty layer.
    EXPECT_TRUE(zr::scene3d::C3DDoc::HasLayerDialog(33443));
    EXPECT_EQ(zr::scene3d::C3DDoc::CommandOfLayerType(11), 33443);
    EXPECT_TRUE(zr::scene3d::Has3DLayerProperties(11));
    const std::unique_ptr<zr::scene3d::C3DLayer> made = zr::scene3d::Zr3DBase::CreateLayerForType(11);
    EXPECT_NE(dynamic_cast<C3DLoadImage*>(made.get()), nullptr);
}

} // namespace loadimage_dialog_tests
