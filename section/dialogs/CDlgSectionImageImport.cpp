/*
 * A dialog that takes a section layer, a picture and a registration file and hands them to
 * ImportSectionImage. OnInitDialog fills the layer list from m_pSecMap, so that pointer has to be
 * set first. Each of the two files is kept as a folder member plus the name in its box; browsing
 * sets both halves, and ImagePath and GcpPath join them again. OnOK checks the boxes, then the
 * section, then the files, saves the inputs, runs the import and closes the dialog only when the
 * outcome says the picture is in.
 */
#include "section/dialogs/CDlgSectionImageImport.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/FormRows.h"
#include "libs/raster/image/CComUtil.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrSecBasemap.h"
#include "map/model/import/GcpRectify.h"
#include "platform/ini/ZrIni.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariant>

namespace zr::section {

namespace {

// A folder as names are appended to it: with its trailing separator.
QString ImageImportFolder(const QString& folder)
{
    // An empty folder gets no separator, so a name joined to it stays relative; a lone separator
    // in front would make it point at the root.
    return folder.isEmpty() ? folder : zr::WithTrailingSlash(folder);
}

// A name typed in a folder; a full path typed stands for itself.
QString ImageImportFileIn(const QString& folder, const QString& name)
{
    // The two parts are joined as they are, so the folder must already end in a separator:
    // "/maps/" with "a.png" gives "/maps/a.png", while "/data/b.png" comes back unchanged.
    return QDir::isAbsolutePath(name) ? name : folder + name;
}

// "view<-parent" of the layer's view; the view's name alone at the top.
QString ImageSectionEntry(const zr::model::ZrSecBasemap& page, const zr::model::CBaseGroup& layer)
{
    const zr::model::ParentName* view = page.GetViewById(layer.GetViewId());
    if (!view)
        return layer.GetViewName();
    // A negative parent id marks a view at the top; a parent id the page can't resolve is treated
    // the same way and yields the view's name alone.
    const zr::model::ParentName* parent = view->nParentId >= 0 ? page.GetViewById(view->nParentId) : nullptr;
    return parent ? view->strName + QStringLiteral("<-") + parent->strName : view->strName;
}

QPushButton* ImageImportBrowseButton(QWidget* parent, const QString& tip)
{
    auto* button = new QPushButton(Tr("Browse", "浏览"), parent);
    button->setIcon(parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setToolTip(tip);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box
    // could then open the file picker instead of pressing OK.
    button->setAutoDefault(false);
    return button;
}

} // namespace

CDlgSectionImageImport::CDlgSectionImageImport(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Import Section Image", "导入剖面图像"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\ImportSectionImage.htm"));

    m_sectionMap = new QComboBox(this);
    m_sectionMap->setToolTip(Tr("The section whose survey positions and depths place the picture",
                                "以其测点位置和深度定位图片的剖面"));
    SetControlId(m_sectionMap, kSectionMap);
    m_imageName = new QLineEdit(this);
    m_imageName->setToolTip(Tr("The picture to import", "要导入的图片"));
    SetControlId(m_imageName, kImageName);
    auto* imageBrowse = ImageImportBrowseButton(this, Tr("Choose the picture", "选择图片"));
    SetControlId(imageBrowse, kImageBrowse);
    m_gcpName = new QLineEdit(this);
    m_gcpName->setToolTip(Tr("The registration file (.gcp) of the picture's control points",
                             "图片控制点的配准文件（.gcp）"));
    SetControlId(m_gcpName, kGcpName);
    auto* gcpBrowse = ImageImportBrowseButton(this, Tr("Choose the registration file", "选择配准文件"));
    SetControlId(gcpBrowse, kGcpBrowse);

    auto* form = new QFormLayout;
    form->addRow(Tr("Section Map", "剖面图"), m_sectionMap);
    form->addRow(Tr("Input Image", "输入图像"), zr::mapdlg::FieldWithButton(m_imageName, imageBrowse));
    form->addRow(Tr("Locate File", "定位文件"), zr::mapdlg::FieldWithButton(m_gcpName, gcpBrowse));

    // OK imports first; the dialog closes only when the picture is in.
    QDialogButtonBox* buttons = zrtool::MakeToolButtonsRunningOk(
        this, Tr("Import the picture into the section", "将图片导入剖面"), [this] { OnOK(); },
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
    setMinimumWidth(420);

    connect(imageBrowse, &QPushButton::clicked, this, [this] { OnBrowseImage(); });
    connect(gcpBrowse, &QPushButton::clicked, this, [this] { OnBrowseGcp(); });
}

CDlgSectionImageImport::~CDlgSectionImageImport() = default;

void CDlgSectionImageImport::OnInitDialog()
{
    // Clearing first lets the dialog be initialised again without doubling its entries; without a
    // map the list simply stays empty.
    m_sectionMap->clear();
    if (m_pSecMap) {
        for (int i = 0; i < m_pSecMap->GetGroupCount(); ++i) {
            const zr::model::CBaseGroup* layer = m_pSecMap->GetGroupAt(i);
            // The entry carries the layer's key, not its pointer, and SectionAt looks the key up
            // again when the layer is needed.
            if (layer && IsSectionImageSource(*layer))
                m_sectionMap->addItem(ImageSectionEntry(*m_pSecMap, *layer), m_pSecMap->GroupKey(layer));
        }
    }
    if (m_sectionMap->count() > 0)
        m_sectionMap->setCurrentIndex(0);
    m_strImageFolder = ImageImportFolder(ProcessTools::m_strProjectDir);
    // Both folders start out equal but move separately afterwards, since the picture and its
    // registration file may lie in different places.
    m_strGcpFolder = m_strImageFolder;
}

zr::model::CBaseGroup* CDlgSectionImageImport::SectionAt(int index) const
{
    // An index of -1, which the combo box reports without a choice, ends here as null.
    if (!m_pSecMap || index < 0 || index >= m_sectionMap->count())
        return nullptr;
    return m_pSecMap->FindGroup(m_sectionMap->itemData(index).toString());
}

QString CDlgSectionImageImport::ImagePath() const
{
    return ImageImportFileIn(m_strImageFolder, m_imageName->text().trimmed());
}

QString CDlgSectionImageImport::GcpPath() const
{
    return ImageImportFileIn(m_strGcpFolder, m_gcpName->text().trimmed());
}

void CDlgSectionImageImport::OnBrowseImage()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(
        Tr("Select Image", "选择图像"), m_strImageFolder + m_imageName->text(),
        Tr("PNG (*.png);;JPEG (*.jpg);;BMP (*.bmp)", "PNG (*.png);;JPEG (*.jpg);;BMP (*.bmp)"), this);
    if (path.isEmpty())
        return;
    // ImageImportFileIn adds no separator of its own, so the folder kept here has to end in one.
    m_strImageFolder = CComUtil::GetFilePath(path);
    m_imageName->setText(CComUtil::GetFileName(path));
    // A registration file made for the picture lies beside it.
    const QString gcp = zr::mapimport::RegistrationFileFor(path);
    // Without such a file the registration box and its folder keep what they held.
    if (QFileInfo(gcp).isFile()) {
        m_strGcpFolder = CComUtil::GetFilePath(gcp);
        m_gcpName->setText(CComUtil::GetFileName(gcp));
    }
}

void CDlgSectionImageImport::OnBrowseGcp()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(Tr("Select Registration File", "选择配准文件"),
                                                           m_strGcpFolder + m_gcpName->text(),
                                                           Tr("Registration File (*.gcp)", "配准文件 (*.gcp)"), this);
    if (path.isEmpty())
        return;
    m_strGcpFolder = CComUtil::GetFilePath(path);
    m_gcpName->setText(CComUtil::GetFileName(path));
}

void CDlgSectionImageImport::SaveSettings()
{
    // Without a map file there is no folder to keep the settings in.
    if (!m_pSecMap || m_pSecMap->GetFilePath().trimmed().isEmpty())
        return;
    // Only the names as typed are stored, not the folders, and the section is stored as its
    // position in the list.
    zr::ZrIniFile ini(m_pSecMap->GetIniFilePath());
    const QString section = QString::fromLatin1(kSettingsSection);
    ini.SetString(section, QStringLiteral("Section"), QString::asprintf("%d", m_sectionMap->currentIndex()));
    ini.SetString(section, QStringLiteral("ImageName"), m_imageName->text());
    ini.SetString(section, QStringLiteral("GCPFileName"), m_gcpName->text());
    ini.Save();
}

void CDlgSectionImageImport::OnOK()
{
    // Reset before the first early return, so that LastOutcome doesn't report an earlier attempt
    // when this one stops at a check.
    m_outcome = {};
    // The rules are registered afresh on every OK, after those of the previous attempt are
    // dropped.
    ClearCheckSet();
    AddCheckEditBox(kImageName, kTextNotEmpty, true);
    AddCheckEditBox(kGcpName, kTextNotEmpty, true);
    if (!CheckControlSet())
        return;
    zr::model::CBaseGroup* section = SectionAt(m_sectionMap->currentIndex());
    // Reached with an empty list or when the key no longer finds a layer; the dialog stays open
    // without a message from here.
    if (!section)
        return;
    const QString imagePath = ImagePath();
    const QString gcpPath = GcpPath();
    QString why;
    if (!CheckSectionImageFiles(imagePath, gcpPath, this, why))
        return;
    // Saved after the checks but before the import, so the inputs are kept even when the import
    // itself fails.
    SaveSettings();

    SectionImageRequest request;
    request.doc = m_doc;
    request.page = m_pSecMap;
    request.section = section;
    request.imagePath = imagePath;
    request.gcpPath = gcpPath;
    request.rectify = m_rectify;
    request.parent = this;
    m_outcome = ImportSectionImage(request);
    if (m_outcome.Imported())
        accept();
}

} // namespace zr::section
