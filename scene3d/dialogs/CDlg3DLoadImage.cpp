// "3D Image": its controls, remembered inputs, the picture's registration
// file found beside it, the georeferencing dialog, and the build of the
// layer on OK.
#include "scene3d/dialogs/CDlg3DLoadImage.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/FormRows.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "map/model/import/GcpRectify.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/layers/C3DLoadImage.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>

using zr::mapdlg::Tr;
using zr::scene3d::C3DLoadImage;

namespace {

using zr::scene3d::DialogFolderOf;
using zr::scene3d::DialogNameOf;
using zr::scene3d::Make3DBrowseButton;

// One runner serves every dialog of this class. As a static inside the function it is made on
// first use, so it can be set early in start-up, and it stays empty until SetGeoreferenceRunner is
// called.
CDlg3DLoadImage::GeoreferenceRunner& GeoreferenceSlot()
{
    static CDlg3DLoadImage::GeoreferenceRunner runner;
    return runner;
}

// The picture's name up to its extension: "geology.png" gives "geology", a
// name without one stands whole.
QString ImageNameWithoutExtension(const QString& name)
{
    // Only the last dot counts: "map.v2.tif" gives "map.v2". The test is `> 0` and not `>= 0` so
    // that a name like ".png" stands whole instead of becoming empty.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// LoadSettings and SaveSettings share these keys, so the names written and the names read cannot
// drift apart.
const QString kLoadImageKeyImage = QStringLiteral("ImagePath");
const QString kLoadImageKeyGcp = QStringLiteral("GCPPath");
const QString kLoadImageKeyName = QStringLiteral("LayerName");

} // namespace

// Set this before a dialog is initialised: OnInitDialog decides then whether the registration
// button is enabled, and a dialog already open does not follow a later change.
void CDlg3DLoadImage::SetGeoreferenceRunner(GeoreferenceRunner runner) { GeoreferenceSlot() = std::move(runner); }

CDlg3DLoadImage::CDlg3DLoadImage(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("3D Image", "三维图像"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder/3DImage.htm"));

    m_name = zr::scene3d::Make3DEdit(this, Tr("The name of the new image layer", "新图像图层的名称"), kLayerName);
    m_image = zr::scene3d::Make3DEdit(this, Tr("The picture draped in the map (JPEG, PNG, BMP, TIFF)",
                                               "铺在三维图中的图像（JPEG、PNG、BMP、TIFF）"),
                                      kImage);
    m_imageBrowse = Make3DBrowseButton(this, Tr("Choose the picture", "选择图像"), kImageBrowse);
    m_registration = zr::scene3d::Make3DEdit(
        this, Tr("The registration file (.gcp) of the picture's control points", "图像控制点的配准文件（.gcp）"),
        kRegistration);
    m_registrationBrowse =
        Make3DBrowseButton(this, Tr("Choose the registration file", "选择配准文件"), kRegistrationBrowse);
    m_imageRegistration = new QPushButton(Tr("Image Registration", "图像配准"), this);
    m_imageRegistration->setToolTip(
        Tr("Set the picture's control points and save its registration file", "设置图像控制点并保存配准文件"));
    // Push buttons in a QDialog are auto-default, so without this Enter could open the
    // georeferencing dialog by accident.
    m_imageRegistration->setAutoDefault(false);
    SetControlId(m_imageRegistration, kImageRegistration);

    auto* form = new QFormLayout;
    form->addRow(Tr("Layer Name", "图层名称"), m_name);
    form->addRow(Tr("Add Image", "添加图像"), zr::mapdlg::FieldWithButton(m_image, m_imageBrowse));
    form->addRow(Tr("Registration File", "配准文件"),
                 zr::mapdlg::FieldWithButton(m_registration, m_registrationBrowse));

    // The OK button only starts OnOK; the dialog closes from there, after the layer has been
    // built.
    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Drape the picture in the 3-D map", "将图像铺入三维图"), [this] {
            OnOK();
        });

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(zr::scene3d::RightAlignedButtonRow(m_imageRegistration));
    outer->addWidget(buttons);
    setMinimumWidth(440);

    connect(m_imageBrowse, &QPushButton::clicked, this, [this] { OnBrowseImage(); });
    connect(m_registrationBrowse, &QPushButton::clicked, this, [this] { OnBrowseRegistration(); });
    connect(m_imageRegistration, &QPushButton::clicked, this, [this] { OnImageRegistration(); });
}

CDlg3DLoadImage::~CDlg3DLoadImage() = default;

void CDlg3DLoadImage::OnInitDialog()
{
    m_result = nullptr;
    // Each box shows a bare file name and its folder is kept in a member. The two are joined
    // without a separator, so a folder stored here must end in a slash.
    m_imageDir = m_registrationDir = zr::scene3d::DialogFolderWithSlash(ProcessTools::m_strProjectDir);
    // Without a runner the button would do nothing, so it is disabled.
    m_imageRegistration->setEnabled(static_cast<bool>(GeoreferenceSlot()));
    // An edited layer keeps its name, so the box is locked and OnOK does not read it. Its files
    // come from the layer and not from the settings; where a path is empty, the project folder
    // remains the starting folder.
    if (m_layer) {
        m_name->setText(m_layer->GetName());
        m_name->setEnabled(false);
        if (!m_layer->ImagePath.isEmpty()) {
            m_imageDir = DialogFolderOf(m_layer->ImagePath);
            m_image->setText(DialogNameOf(m_layer->ImagePath));
        }
        if (!m_layer->GcpPath.isEmpty()) {
            m_registrationDir = DialogFolderOf(m_layer->GcpPath);
            m_registration->setText(DialogNameOf(m_layer->GcpPath));
        }
    } else {
        m_name->setEnabled(true);
        LoadSettings();
    }
}

void CDlg3DLoadImage::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    // An entry that is missing or empty leaves the folder and the box as OnInitDialog set them.
    // Otherwise the stored path, which SaveSettings wrote relative to the project, is made
    // absolute and split into folder and name.
    const auto apply = [&settings](const QString& key, QString& folder, QLineEdit* box) {
        const QString stored = settings.Text(key).left(255);
        if (stored.isEmpty())
            return;
        const QString path = ProcessTools::GetAbsolutePathForProj(stored, QString());
        folder = DialogFolderOf(path);
        box->setText(DialogNameOf(path));
    };
    apply(kLoadImageKeyImage, m_imageDir, m_image);
    apply(kLoadImageKeyGcp, m_registrationDir, m_registration);
    if (const QString name = settings.Text(kLoadImageKeyName).left(255); !name.isEmpty())
        m_name->setText(name);
}

void CDlg3DLoadImage::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    // Both paths are passed through the project-relative form, the counterpart of the absolute one
    // LoadSettings asks for.
    settings.SetText(kLoadImageKeyImage, ProcessTools::GetRelativePathForProj(ImagePath(), QString()));
    settings.SetText(kLoadImageKeyGcp, ProcessTools::GetRelativePathForProj(RegistrationPath(), QString()));
    settings.SetText(kLoadImageKeyName, m_name->text());
    settings.Write();
}

// A typed name is taken in the folder last chosen: "D:/maps/" and " geology.png " give
// "D:/maps/geology.png". With an empty box the result is the folder alone, so callers must test
// the text or the file before using it.
QString CDlg3DLoadImage::ImagePath() const { return m_imageDir + m_image->text().trimmed(); }

QString CDlg3DLoadImage::RegistrationPath() const { return m_registrationDir + m_registration->text().trimmed(); }

void CDlg3DLoadImage::TakeImagePath(const QString& path)
{
    // An empty path means that nothing was picked; all inputs stay.
    if (path.isEmpty())
        return;
    m_imageDir = DialogFolderOf(path);
    m_image->setText(DialogNameOf(path));
    // For a new layer each picked picture renames it, replacing typed text too: "geology.png"
    // gives "Image_geology".
    if (!m_layer)
        m_name->setText(QStringLiteral("Image_") + ImageNameWithoutExtension(DialogNameOf(path)));
    // A registration file named as the picture is taken with it.
    const QString gcp = zr::mapimport::RegistrationFileFor(path);
    // If there is no such file beside the picture, the registration box keeps what it had.
    if (QFileInfo(gcp).isFile()) {
        m_registrationDir = DialogFolderOf(gcp);
        m_registration->setText(DialogNameOf(gcp));
    }
}

void CDlg3DLoadImage::OnBrowseImage()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(
        Tr("Add Image", "添加图像"), m_imageDir + m_image->text().trimmed(),
        QStringLiteral("JPEG (*.jpg);;PNG (*.png);;BMP (*.bmp);;Tiff (*.tiff *.tif)"), this);
    TakeImagePath(path);
}

void CDlg3DLoadImage::OnBrowseRegistration()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(Tr("Registration File", "配准文件"),
                                                           m_registrationDir + m_registration->text().trimmed(),
                                                           Tr("Registration File (*.gcp)", "配准文件 (*.gcp)"), this);
    // As with the picture, an empty path leaves the folder and the box alone.
    if (path.isEmpty())
        return;
    m_registrationDir = DialogFolderOf(path);
    m_registration->setText(DialogNameOf(path));
}

void CDlg3DLoadImage::OnImageRegistration()
{
    // The button is disabled without a runner, but this handler can also be called directly, and
    // calling an empty std::function would throw.
    if (!GeoreferenceSlot())
        return;
    // The runner gets a path only if the file is there; a blank box or a missing file is passed as
    // an empty string.
    const auto existing = [](const QString& path, const QString& name) {
        return !name.isEmpty() && QFileInfo(path).isFile() ? path : QString();
    };
    QString image = existing(ImagePath(), m_image->text().trimmed());
    QString gcp = existing(RegistrationPath(), m_registration->text().trimmed());
    // A result of -1 leaves both boxes alone. After any other result the two strings are read
    // back, so the runner can hand over other files through them. Unlike TakeImagePath, this path
    // does not rename the layer.
    if (GeoreferenceSlot()(image, gcp, this) == -1)
        return;
    if (!image.isEmpty()) {
        m_imageDir = DialogFolderOf(image);
        m_image->setText(DialogNameOf(image));
    }
    if (!gcp.isEmpty()) {
        m_registrationDir = DialogFolderOf(gcp);
        m_registration->setText(DialogNameOf(gcp));
    }
}

bool CDlg3DLoadImage::OnOK()
{
    if (!m_scene)
        return false;
    ClearCheckSet();
    // Two layers without a name would replace each other: a new one needs one.
    AddCheckEditBox(m_name, kTextNotEmpty, !m_layer, Tr("Layer Name", "图层名称"));
    // Blank file boxes are not refused by these two checks; the tests below catch them and name
    // the path in their message.
    AddCheckEditBox(m_image, kTextNotEmpty, false, Tr("Add Image", "添加图像"));
    AddCheckEditBox(m_registration, kTextNotEmpty, false, Tr("Registration File", "配准文件"));
    if (!CheckControlSet())
        return false;
    const QString image = ImagePath();
    // isFile() also refuses a folder. For a blank box the message shows just the folder, since
    // that is all ImagePath() has.
    if (m_image->text().trimmed().isEmpty() || !QFileInfo(image).isFile()) {
        zr::scene3d::Tell3D(QStringLiteral("Image %1 does not exist!").arg(image),
                            QStringLiteral("图像 %1 不存在！").arg(image), this);
        return false;
    }
    const QString gcp = RegistrationPath();
    if (m_registration->text().trimmed().isEmpty() || !QFileInfo(gcp).isFile()) {
        zr::scene3d::Tell3D(QStringLiteral("Registration file %1 does not exist!").arg(gcp),
                            QStringLiteral("配准文件 %1 不存在！").arg(gcp), this);
        return false;
    }
    // The reason is held by the layer whose build failed, so this must run while that layer still
    // exists: before `built` goes out of scope in the new-layer branch.
    const auto tellFailure = [this](const C3DLoadImage& layer) {
        const QString why = layer.LastError();
        zr::ZrMessageBox::Warning(why, CMainFrame::AppTitle(), this);
    };

    // Built before anything in the scene changes: a failure leaves the
    // scene, and an edited layer, as they were.
    zr::scene3d::Gl3DContextScope scope = m_scene->MakeCurrent();
    // BuildFromGCP works from the paths in the layer, so an edit has to set them first. On failure
    // both are put back before the message appears, so the layer already has its old paths while
    // the message is open.
    if (m_layer) {
        const QString oldImage = m_layer->ImagePath, oldGcp = m_layer->GcpPath;
        m_layer->ImagePath = image;
        m_layer->GcpPath = gcp;
        if (!m_layer->BuildFromGCP()) {
            m_layer->ImagePath = oldImage;
            m_layer->GcpPath = oldGcp;
            tellFailure(*m_layer);
            return false;
        }
        m_result = m_layer;
    } else {
        const QString name = m_name->text().trimmed();
        // A layer found here is only noted. It is removed after the new one has built, so refusing
        // the replacement or failing the build keeps it.
        zr::scene3d::C3DLayer* existing = m_scene->FindLayer(name);
        if (existing && !zr::scene3d::AskReplace3DLayer(name, this))
            return false;
        auto built = std::make_unique<C3DLoadImage>();
        built->SetName(name);
        built->ImagePath = image;
        built->GcpPath = gcp;
        if (!built->BuildFromGCP()) {
            tellFailure(*built);
            return false;
        }
        if (existing)
            m_scene->RemoveLayer(existing);
        // The pointer is taken before ownership moves to the scene, and the Build() call below
        // needs it because `built` no longer holds the layer.
        m_result = built.get();
        m_scene->AddLayer(std::move(built));
        // Its GL objects are made in the scene's context now that it has one.
        m_result->Build();
    }
    // Reached only on success, for edited layers as well, so the next new layer starts from the
    // files used here.
    SaveSettings();
    accept();
    return true;
}

namespace zr::scene3d {

// A null `edit` makes a new layer. The scene, layer and settings file must be set before
// OnInitDialog, which reads the layer or the remembered inputs at once. Without a project folder
// no settings file is set.
bool Run3DLoadImageDialog(QWidget* parent, Zr3DBase& scene, C3DLoadImage* edit)
{
    CDlg3DLoadImage dialog(parent);
    dialog.SetScene(&scene);
    dialog.SetLayer(edit);
    const Frame3DInputs inputs = MainFrame3DInputs(parent);
    if (!inputs.projectFolder.isEmpty())
        dialog.SetSettingsFile(inputs.settingsPath, inputs.projectFolder);
    dialog.OnInitDialog();
    // Acceptance alone is not enough: OnInitDialog cleared the result, so a non-null one proves
    // that OnOK really added or rebuilt a layer.
    return ZrModalDialog::Run(dialog) == QDialog::Accepted && dialog.ResultLayer() != nullptr;
}

} // namespace zr::scene3d
