/*
 * Asks for a picture and for where it goes on the map, and leaves the path, scheme and optional
 * page rectangle for the caller. OnOK checks the picture, stores the inputs, then branches: the
 * default location finishes at once, a rectangle pick and typed coordinates finish later from
 * callbacks, and a registration file first produces a rectified picture. The successful routes
 * close through Finish, so the dialog stays open while a callback is awaited or after an error.
 * The small range dialog validates and orders four map coordinates, which the main dialog converts
 * to page coordinates.
 */
#include "map/dialogs/imageimport/CDlgPlaceImagOnMap.h"
#include "map/dialogs/FormRows.h"

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/raster/image/CComUtil.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/PagePointPick.h"
#include "map/dialogs/imageimport/ImagePlacement.h"
#include "map/model/MapDrawContext.h"
#include "map/model/ZrBasemap.h"
#include "map/model/import/GcpRectify.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "platform/ui/ZrWaitCursor.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using zr::mapdlg::Tr;

namespace {

// These names, and the range keys below, are how saved values are found again. Renaming one loses
// what users have stored under it.
const QString kImageKeyName = QStringLiteral("ImageName");
const QString kImageKeyPosition = QStringLiteral("Position");
const QString kImageKeyDir = QStringLiteral("ImageDir");
const QString kImageKeyGcp = QStringLiteral("GCPName");
// The order X minimum, X maximum, Y minimum, Y maximum is shared with the labels, ids, edit boxes
// and parsed values of the range dialog. All are addressed by the same index and must change
// together.
const QString kRangeKeys[4] = {QStringLiteral("XMin"), QStringLiteral("XMax"), QStringLiteral("YMin"),
                               QStringLiteral("YMax")};

// Remembered values are read up to this many characters.
constexpr int kImageValueLimit = 255;

QString ImageImportCaption()
{
    return CMainFrame::AppTitle();
}

// A folder as names are appended to it: with its trailing separator.
QString ImageFolderWithSeparator(const QString& folder)
{
    // "D:/pics" becomes "D:/pics/", and either kind of slash at the end is accepted. An empty
    // folder stays empty, because adding a slash would turn it into the root.
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

// A name typed in a folder; a full path typed stands for itself.
QString ImageFileIn(const QString& folder, const QString& name)
{
    // Plain concatenation, so `folder` must already end in a separator: "D:/pics/" and "a.png"
    // give "D:/pics/a.png".
    return QDir::isAbsolutePath(name) ? name : folder + name;
}

QPushButton* ImageBrowseButton(QWidget* parent, const QString& tip)
{
    auto* button = new QPushButton(Tr("Browse", "浏览"), parent);
    button->setIcon(parent->style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setToolTip(tip);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------
// "Input Coordinate Point"

CDlgPlaceImagOnMap_Range::CDlgPlaceImagOnMap_Range(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Input Coordinate Point", "输入坐标点"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\ImageImportOrExportFolder\\ImageLocation.htm"));
    const char* const labels[4][2] = {
        {"X Minimum", "X 最小值"}, {"X Maximum", "X 最大值"}, {"Y Minimum", "Y 最小值"}, {"Y Maximum", "Y 最大值"}};
    const int ids[4] = {2311, 2312, 2313, 2314};
    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    for (int i = 0; i < 4; ++i) {
        m_edits[i] = new QLineEdit(this);
        m_edits[i]->setToolTip(Tr("In the map's coordinates", "使用地图坐标"));
        SetControlId(m_edits[i], ids[i]);
        form->addRow(Tr(labels[i][0], labels[i][1]), m_edits[i]);
    }
    auto* buttons = zrtool::MakeToolButtons(this, Tr("Place the picture over this range", "将图像放在此范围内"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

CDlgPlaceImagOnMap_Range::~CDlgPlaceImagOnMap_Range() = default;

// Must be called before Initialize, which reads from the settings object made here.
void CDlgPlaceImagOnMap_Range::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, QLatin1String(kSettingsSection), projectFolder);
}

// Restores the values typed last time. A key without a stored value leaves its box untouched.
void CDlgPlaceImagOnMap_Range::Initialize()
{
    for (int i = 0; i < 4; ++i) {
        const QString stored = m_settings.Text(kRangeKeys[i]).left(kImageValueLimit);
        if (!stored.isEmpty())
            m_edits[i]->setText(stored);
    }
}

// Checks in stages: the boxes must hold real numbers, the numbers must be finite, and neither
// range may be zero. The members and the settings change only once these have passed, so a refused
// entry alters nothing.
bool CDlgPlaceImagOnMap_Range::OnOK()
{
    ClearCheckSet();
    for (QLineEdit* edit : m_edits)
        AddCheckEditBox(edit, kReal, true);
    if (!CheckControlSet())
        return false;
    double v[4] = {};
    for (int i = 0; i < 4; ++i) {
        v[i] = zr::Atof(m_edits[i]->text());
        // A number too large for a coordinate would place nothing anyone
        // could see and make the layer's extent infinite.
        if (!std::isfinite(v[i])) {
            zr::ZrMessageBox::Warning(Tr("Please enter a valid coordinate!", "请输入有效的坐标！"),
                                      ImageImportCaption(), this);
            return false;
        }
    }
    // Only equal limits are refused. Limits in reverse order are accepted and sorted below.
    if (v[0] == v[1]) {
        zr::ZrMessageBox::Warning(Tr("X reverse range is 0!", "X 范围为 0！"), ImageImportCaption(), this);
        return false;
    }
    if (v[2] == v[3]) {
        zr::ZrMessageBox::Warning(Tr("Y reverse range is 0!", "Y 范围为 0！"), ImageImportCaption(), this);
        return false;
    }
    // Typing 500 as minimum and 100 as maximum gives m_xmin = 100 and m_xmax = 500, so the caller
    // can count on minimum below maximum.
    m_xmin = std::min(v[0], v[1]);
    m_xmax = std::max(v[0], v[1]);
    m_ymin = std::min(v[2], v[3]);
    m_ymax = std::max(v[2], v[3]);
    // Stores the texts as typed, unsorted, so that the boxes show the same entries next time.
    for (int i = 0; i < 4; ++i)
        m_settings.SetText(kRangeKeys[i], m_edits[i]->text());
    m_settings.Write();
    return true;
}

// A failed check keeps the dialog open for correction.
void CDlgPlaceImagOnMap_Range::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}

// ---------------------------------------------------------------------------
// "Image Import"

CDlgPlaceImagOnMap::CDlgPlaceImagOnMap(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Image Import", "图像导入"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\ImageImportOrExportFolder\\ImageImport.htm"));

    m_image = new QLineEdit(this);
    m_image->setToolTip(Tr("The picture to place: PNG, JPEG, BMP or TIFF", "要放置的图像：PNG、JPEG、BMP 或 TIFF"));
    SetControlId(m_image, 1037);
    m_browseImage = ImageBrowseButton(this, Tr("Choose the picture", "选择图像"));
    SetControlId(m_browseImage, 1511);
    m_schemes = new QComboBox(this);
    m_schemes->setToolTip(Tr("Where the picture goes on the map", "图像在地图上的位置"));
    SetControlId(m_schemes, 2025);
    m_gcp = new QLineEdit(this);
    m_gcp->setToolTip(Tr("The registration file (.gcp) of the picture's control points",
                         "图像控制点的配准文件（.gcp）"));
    SetControlId(m_gcp, 1038);
    m_browseGcp = ImageBrowseButton(this, Tr("Choose the registration file", "选择配准文件"));
    SetControlId(m_browseGcp, 1512);

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    auto addRow = [this, form](const QString& text, QWidget* field, QWidget* button = nullptr) {
        zr::mapdlg::AddFormRow(*form, this, text, field, button);
    };
    addRow(Tr("Input Image", "输入图像"), m_image, m_browseImage);
    addRow(Tr("Location Scheme", "定位方式"), m_schemes);
    addRow(Tr("Located Image", "配准文件"), m_gcp, m_browseGcp);

    auto* buttons = zrtool::MakeToolButtons(this, Tr("Place the picture on the map", "将图像放到地图上"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(480);

    connect(m_browseImage, &QPushButton::clicked, this, [this] { OnBrowseImage(); });
    connect(m_browseGcp, &QPushButton::clicked, this, [this] { OnBrowseRegistration(); });
    connect(m_schemes, &QComboBox::currentIndexChanged, this, [this] { OnSchemeChange(); });
    // The list of schemes is still empty here, so its index is -1 and the registration controls
    // start disabled. Initialize fills the list and sets them again.
    OnSchemeChange();
}

CDlgPlaceImagOnMap::~CDlgPlaceImagOnMap() = default;

void CDlgPlaceImagOnMap::SetView(zr::CDlgMapView* view)
{
    m_view = view;
}

// The two paths are kept besides the settings object because AskRange hands them on to the range
// dialog.
void CDlgPlaceImagOnMap::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_iniPath = iniPath;
    m_projectFolder = projectFolder;
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, QLatin1String(kSettingsSection), projectFolder);
}

// Sets defaults first and lets ReadSettings replace them where something was stored.
// SetSettingsFile has to come before this call.
void CDlgPlaceImagOnMap::Initialize()
{
    m_imageFolder = ImageFolderWithSeparator(m_projectFolder);
    {
        // Clearing and filling the list changes its index, which would run OnSchemeChange on a
        // half-filled list. It is called once at the end instead.
        const QSignalBlocker block(m_schemes);
        m_schemes->clear();
        // The position of each entry is its scheme number: OnOK switches on the index and the
        // settings store it. Reordering the entries would change the meaning of stored values.
        m_schemes->addItems({Tr("Default Location", "默认位置"), Tr("Specify Location", "指定位置"),
                             Tr("Input Coordinate Point", "输入坐标点"), Tr("Registration File", "配准文件")});
        m_schemes->setCurrentIndex(kDefaultLocation);
    }
    m_gcpFolder = ImageFolderWithSeparator(m_projectFolder);
    ReadSettings();
    OnSchemeChange();
}

void CDlgPlaceImagOnMap::ReadSettings()
{
    const QString name = m_settings.Text(kImageKeyName).left(kImageValueLimit);
    if (!name.isEmpty())
        m_image->setText(name);
    int scheme = 0;
    // Compared with the filled list, so the items must be added before this runs. Text that is no
    // number, or an index outside the list, keeps the default location.
    if (zr::ParseInt(m_settings.Text(kImageKeyPosition).left(kImageValueLimit), scheme) && scheme >= 0 &&
        scheme < m_schemes->count()) {
        const QSignalBlocker block(m_schemes);
        m_schemes->setCurrentIndex(scheme);
    }
    const QString folder = m_settings.Text(kImageKeyDir).left(kImageValueLimit);
    // The raw text only tells whether a folder was stored. The value itself is fetched through
    // Folder(), the counterpart of SetFolder in WriteSettings.
    if (!folder.isEmpty())
        m_imageFolder = ImageFolderWithSeparator(m_settings.Folder(kImageKeyDir));
    const QString gcp = m_settings.Text(kImageKeyGcp).left(kImageValueLimit);
    if (!gcp.isEmpty())
        m_gcp->setText(gcp);
}

void CDlgPlaceImagOnMap::WriteSettings()
{
    m_settings.SetText(kImageKeyName, m_image->text());
    m_settings.SetText(kImageKeyPosition, QString::number(m_schemes->currentIndex()));
    m_settings.SetFolder(kImageKeyDir, m_imageFolder);
    m_settings.SetText(kImageKeyGcp, m_gcp->text());
    m_settings.Write();
}

// The registration file matters to one scheme only. Its text is kept while disabled, so switching
// away and back loses nothing.
void CDlgPlaceImagOnMap::OnSchemeChange()
{
    const bool registration = m_schemes->currentIndex() == kRegistrationFile;
    m_gcp->setEnabled(registration);
    m_browseGcp->setEnabled(registration);
}

// Splits the chosen path into the remembered folder and the bare name shown in the box; OnOK joins
// them again.
void CDlgPlaceImagOnMap::OnBrowseImage()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(
        Tr("Select Image", "选择图像"), m_imageFolder + m_image->text(),
        Tr("PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp);;Tiff (*.tiff *.tif)",
           "PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp);;Tiff (*.tiff *.tif)"),
        this);
    if (path.isEmpty())
        return;
    m_imageFolder = CComUtil::GetFilePath(path);
    m_image->setText(CComUtil::GetFileName(path));
    // A registration file made for the picture lies beside it.
    const QString gcp = zr::mapimport::RegistrationFileFor(path);
    // An existing registration file replaces whatever the box held. If there is none, the earlier
    // entry stays. The scheme is not switched in either case.
    if (QFileInfo(gcp).isFile()) {
        m_gcpFolder = CComUtil::GetFilePath(gcp);
        m_gcp->setText(CComUtil::GetFileName(gcp));
    }
}

void CDlgPlaceImagOnMap::OnBrowseRegistration()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(Tr("Select Registration File", "选择配准文件"),
                                                           m_gcpFolder + m_gcp->text(),
                                                           Tr("Registration File (*.gcp)", "配准文件 (*.gcp)"), this);
    if (path.isEmpty())
        return;
    m_gcpFolder = CComUtil::GetFilePath(path);
    m_gcp->setText(CComUtil::GetFileName(path));
}

// Blanks around the name are dropped. With an empty box this is just the folder, which is why
// Rectify tests the text as well.
QString CDlgPlaceImagOnMap::RegistrationPath() const
{
    return ImageFileIn(m_gcpFolder, m_gcp->text().trimmed());
}

// Returning true means that the chosen route has finished or has started, not that the dialog is
// closed: the rectangle pick and the range dialog complete later.
bool CDlgPlaceImagOnMap::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(m_image, kTextNotEmpty, true, Tr("Input Image", "输入图像"));
    AddCheckComboBox(m_schemes, kTextNotEmpty, true, Tr("Location Scheme", "定位方式"));
    if (!CheckControlSet())
        return false;
    m_scheme = m_schemes->currentIndex();
    // Forgets the rectangle of an earlier attempt, so that the default location does not inherit
    // one.
    m_hasRect = false;
    m_imagePath = ImageFileIn(m_imageFolder, m_image->text().trimmed());
    if (!QFileInfo(m_imagePath).isFile()) {
        zr::ZrMessageBox::Warning(Tr("Image %1 does not exist!", "图像 %1 不存在！").arg(m_imagePath),
                                  ImageImportCaption(), this);
        return false;
    }
    // Saved before the scheme's own step, so the entries are remembered even when the user then
    // cancels the pick or the rectifying fails.
    WriteSettings();

    switch (m_scheme) {
    case kSpecifyLocation:
        if (!m_view) {
            // Without a view to pick on the picture goes where the default puts it.
            Finish();
            return true;
        }
        // The view and the function passed here take over: OnRectanglePicked closes the dialog
        // once the points give a rectangle.
        return zr::mapdlg::StartRectanglePick(
            *this, m_view, m_frame,
            [this](const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view) {
                OnRectanglePicked(points, view);
            });
    case kInputCoordinatePoint:
        return AskRange();
    case kRegistrationFile:
        return Rectify();
    default:
        Finish();
        return true;
    }
}

// Does not pass on to the base class. Closing here would end the dialog while a pick or the range
// dialog is still waiting, so that is left to Finish.
void CDlgPlaceImagOnMap::accept()
{
    OnOK();
}

void CDlgPlaceImagOnMap::done(int result)
{
    // The typed range no longer has a dialog to go to.
    if (CDlgPlaceImagOnMap_Range* range = m_range) {
        // Cleared before reject(), because the range dialog's result callback compares m_range
        // with its own dialog. Finding them different, it returns without acting on a dialog that
        // is closing.
        m_range = nullptr;
        range->reject();
    }
    CZoralDialogEx::done(result);
}

// Calls the base accept directly. This class's own accept would run OnOK again and start the
// scheme a second time.
void CDlgPlaceImagOnMap::Finish()
{
    CZoralDialogEx::accept();
}

// If the points give no rectangle on the page, the dialog stays open and no rectangle is recorded.
void CDlgPlaceImagOnMap::OnRectanglePicked(const std::vector<zr::model::D2DPoint>& points, zr::CDlgMapView& view)
{
    if (!zr::mapdlg::TwoCornersOnPage(points, view, m_rect))
        return;
    m_hasRect = true;
    Finish();
}

// Turns a range in map coordinates into the page rectangle m_rect. It needs a page with a draw
// context, and without one it warns and leaves m_rect and m_hasRect alone.
bool CDlgPlaceImagOnMap::MapRangeToPage(double xmin, double xmax, double ymin, double ymax)
{
    zr::model::ZrBasemap* page = m_view ? m_view->GetPage() : nullptr;
    const zr::model::MapDrawContext* dc = page ? page->GetDrawContext() : nullptr;
    if (!dc) {
        zr::ZrMessageBox::Warning(Tr("There is no map currently, please add a map!", "当前没有地图，请添加地图！"),
                                  ImageImportCaption(), this);
        return false;
    }
    const double x0 = dc->MapXToPage(xmin);
    const double x1 = dc->MapXToPage(xmax);
    const double y0 = dc->MapYToPage(ymin);
    const double y1 = dc->MapYToPage(ymax);
    // Sorted again after the conversion, since an axis may run the other way on the page: if Y
    // limits of 0 and 10 land on 200 and 50, the box needs 50 to 200.
    m_rect = zr::model::D2DBox(std::min(x0, x1), std::max(x0, x1), std::min(y0, y1), std::max(y0, y1));
    m_hasRect = true;
    return true;
}

// Closes the dialog only if the range could be converted. Otherwise the user can choose another
// scheme.
bool CDlgPlaceImagOnMap::OnRangeTyped(double xmin, double xmax, double ymin, double ymax)
{
    if (!MapRangeToPage(xmin, xmax, ymin, ymax))
        return false;
    Finish();
    return true;
}

bool CDlgPlaceImagOnMap::AskRange()
{
    // A second OK while the range dialog is open must not open another one.
    if (m_range)
        return true;
    // Tested before the user types anything. MapRangeToPage tests again, as the map may be gone by
    // the time the range is accepted.
    if (!m_view || !m_view->GetPage()) {
        zr::ZrMessageBox::Warning(Tr("There is no map currently, please add a map!", "当前没有地图，请添加地图！"),
                                  ImageImportCaption(), this);
        return false;
    }
    auto* range = new CDlgPlaceImagOnMap_Range(this);
    // The range dialog deletes itself when closed, so the callback holds a QPointer and checks it
    // before reading the values.
    range->setAttribute(Qt::WA_DeleteOnClose);
    range->SetSettingsFile(m_iniPath, m_projectFolder);
    range->Initialize();
    m_range = range;
    QPointer<CDlgPlaceImagOnMap_Range> guard(range);
    // Cancel there leaves this dialog open as it was.
    zr::ZrOpenDialog::Open(*range, [this, guard](int result) {
        if (!guard || m_range != guard)
            return;
        // Cleared for a cancelled range too, so that the next OK can open a fresh dialog.
        m_range = nullptr;
        if (result == QDialog::Accepted)
            OnRangeTyped(guard->XMin(), guard->XMax(), guard->YMin(), guard->YMax());
    });
    return true;
}

// Order of work: check the registration file and the map, create the rectified picture, then
// convert its extent to the page. The checks come first so that a missing map is reported before
// the slow part.
bool CDlgPlaceImagOnMap::Rectify()
{
    const QString gcpPath = RegistrationPath();
    if (m_gcp->text().trimmed().isEmpty() || !QFileInfo(gcpPath).isFile()) {
        zr::ZrMessageBox::Warning(Tr("Registration file %1 does not exist!", "配准文件 %1 不存在！").arg(gcpPath),
                                  ImageImportCaption(), this);
        return false;
    }
    if (!m_view || !m_view->GetPage()) {
        zr::ZrMessageBox::Warning(Tr("There is no map currently, please add a map!", "当前没有地图，请添加地图！"),
                                  ImageImportCaption(), this);
        return false;
    }
    zr::mapimport::GcpSet points;
    points.ReadGcpFile(gcpPath);
    double xmin = 0.0;
    double xmax = 0.0;
    double ymin = 0.0;
    double ymax = 0.0;
    QString rectified;
    {
        // The wait cursor and the busy guard live only in this block. They are released before the
        // message below, which needs the user's attention.
        zr::ZrWaitCursor wait;
        ZrBusyGuard busy(m_doc);
        rectified = zr::mapimport::RectifyImageByGcps(points, m_imagePath, xmin, xmax, ymin, ymax);
    }
    if (rectified.isEmpty()) {
        // The user may mend the registration file or choose another and try
        // again without starting over.
        zr::ZrMessageBox::Warning(
            Tr("The image %1 could not be rectified with %2!", "无法用 %2 校正图像 %1！").arg(m_imagePath, gcpPath),
            ImageImportCaption(), this);
        return false;
    }
    if (!MapRangeToPage(xmin, xmax, ymin, ymax))
        return false;
    // From here on the rectified picture is the one to place. The path is replaced only after the
    // conversion succeeded, so a failure keeps the picture the user chose.
    m_imagePath = rectified;
    Finish();
    return true;
}
