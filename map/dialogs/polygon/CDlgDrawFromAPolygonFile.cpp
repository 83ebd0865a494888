/*
 * Collects a polygon file name and drawing options, has the file drawn on the map page and
 * remembers the inputs. The constructor builds the widgets and runs Initialize, before
 * SetSettingsFile can have been called; SetSettingsFile loads nothing into the widgets, so
 * Initialize must run again after it for stored inputs to show. On OK, accept calls OnOK, which
 * checks the fields, passes FullPath and Options to DrawPolygonFileOnPage and stores the inputs
 * only after a successful draw. The folder and both colours live in members, not in the widgets'
 * text.
 */
#include "map/dialogs/polygon/CDlgDrawFromAPolygonFile.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/MapDialogText.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using zr::mapdlg::Tr;
using zr::polygon::PolygonDrawStatus;

namespace {

// The order matters: Options treats index 1 as yes, and the settings store the index, so the
// choice does not depend on the interface language.
QComboBox* MakeNoYesList(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->addItem(Tr("No", "否"));
    list->addItem(Tr("Yes", "是"));
    return list;
}

// A stored colour: decimal, or hexadecimal or octal by its prefix; anything
// from the no-colour value up means no colour.
bool ParseStoredColor(const QString& text, std::uint32_t& color)
{
    bool ok = false;
    // Base 0 lets the prefix choose the base: "255", "0xFF" and "0377" all give 255. Empty or
    // unreadable text fails and leaves color untouched.
    const qulonglong v = text.trimmed().toULongLong(&ok, 0);
    if (!ok)
        return false;
    // Compared while still 64 bits wide; cast first, 4294967296 would wrap round to 0 instead of
    // becoming no colour.
    color = v >= zr::kNoColor ? zr::kNoColor : static_cast<std::uint32_t>(v);
    return true;
}

} // namespace

CDlgDrawFromAPolygonFile::CDlgDrawFromAPolygonFile(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Draw Polygon", "绘制多边形"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\PrimaryMenuFolder\\DrawPolygon.htm"));

    m_file = new QLineEdit(this);
    m_file->setMinimumWidth(220);
    auto* browse = new QPushButton(Tr("Browse", "浏览"), this);
    m_viewList = new QComboBox(this);
    // Options relies on this order: index 1, "Base Map", means page units.
    m_viewList->addItem(Tr("Data", "数据"));
    m_viewList->addItem(Tr("Base Map", "底图"));
    m_cut = MakeNoYesList(this);
    m_polyline = MakeNoYesList(this);
    m_single = MakeNoYesList(this);
    m_weight = new QLineEdit(this);
    m_lineButton = new zr::ZrColorButton(this);
    m_fillButton = new zr::ZrColorButton(this);
    m_viewList->setToolTip(Tr("Data: the file holds map coordinates; Base Map: page units",
                              "数据：文件为地图坐标；底图：页面单位"));
    m_cut->setToolTip(Tr("Cut the polygons to the map frame", "按图框裁剪多边形"));

    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_file, 1);
    fileRow->addWidget(browse);
    auto* form = new QFormLayout;
    form->addRow(Tr("Polygon File(.ply)", "多边形文件(.ply)"), fileRow);
    form->addRow(Tr("View", "视图"), m_viewList);
    form->addRow(Tr("Cut", "裁剪"), m_cut);
    form->addRow(Tr("Draw as a Polyline?", "绘制为折线？"), m_polyline);
    form->addRow(Tr("Multiple polygons are drawn \nas one project?", "多个多边形绘制为\n一个对象？"), m_single);
    form->addRow(Tr("Line Weight", "线宽"), m_weight);
    form->addRow(Tr("Line Color", "线颜色"), m_lineButton);
    form->addRow(Tr("Fill Color（Polyline Invalid）", "填充颜色（折线无效）"), m_fillButton);

    auto* buttons = zrtool::MakeToolButtons(this, Tr("Draw the polygons of the file as a new layer",
                                                     "将文件中的多边形绘制为新图层"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(m_lineButton, &QPushButton::clicked, this, [this] {
        // The picker gets a copy, so the member and the button change only when it returns true.
        std::uint32_t picked = m_lineColor;
        if (zr::PickColorWithClear(m_lineColor, picked, this))
            SetLineColor(picked);
    });
    connect(m_fillButton, &QPushButton::clicked, this, [this] {
        std::uint32_t picked = m_fillColor;
        if (zr::PickColorWithClear(m_fillColor, picked, this))
            SetFillColor(picked);
    });
    // Has to come last, since it fills the widgets created above.
    Initialize();
}

// The page is looked up here once and kept; with a null document it is null too, and OnOK then
// refuses to draw.
void CDlgDrawFromAPolygonFile::SetMapDocument(zr::CMapDoc* doc)
{
    m_doc = doc;
    m_page = doc ? doc->GetBasemap() : nullptr;
}

// Call this before Initialize, which takes the project folder as the default folder and reads its
// values through m_settings.
void CDlgDrawFromAPolygonFile::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_projectFolder = projectFolder;
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, SettingsSection(), projectFolder);
}

// Changes the member and the button together: drawing and storing read the member, while the
// button only shows it.
void CDlgDrawFromAPolygonFile::SetLineColor(std::uint32_t color)
{
    m_lineColor = color;
    m_lineButton->SetColor(color);
}

void CDlgDrawFromAPolygonFile::SetFillColor(std::uint32_t color)
{
    m_fillColor = color;
    m_fillButton->SetColor(color);
}

// Sets every default first and then lays the stored values over them, so a missing or unusable
// entry leaves its default. Calling it again discards what the user has entered.
void CDlgDrawFromAPolygonFile::Initialize()
{
    m_file->clear();
    m_folder = m_projectFolder;
    m_viewList->setCurrentIndex(0);
    m_cut->setCurrentIndex(0);
    m_polyline->setCurrentIndex(0);
    m_single->setCurrentIndex(0);
    m_weight->setText(QStringLiteral("0.15"));
    SetLineColor(0);
    SetFillColor(0xFFFFFF);

    m_settings.ApplyText(m_file, QStringLiteral("PLYName"));
    // Without a stored folder the project folder set above stays in force.
    if (const QString folder = m_settings.Folder(QStringLiteral("PLYDir")); !folder.isEmpty())
        m_folder = folder;
    // The lists are stored by index.
    auto index = [this](QComboBox* list, const QString& key) {
        bool ok = false;
        const int i = m_settings.Text(key).toInt(&ok);
        // An index outside the list is ignored: for a No/Yes list "1" selects Yes, while "2", "-1"
        // or "abc" keeps the default.
        if (ok && i >= 0 && i < list->count())
            list->setCurrentIndex(i);
    };
    index(m_viewList, QStringLiteral("View"));
    index(m_cut, QStringLiteral("ClipToView"));
    index(m_polyline, QStringLiteral("DrawAsPolyline"));
    index(m_single, QStringLiteral("DrawAsSingle"));
    // OnOK stores the weight under exactly this spelling; changing it in one place only would lose
    // the remembered value.
    m_settings.ApplyText(m_weight, QStringLiteral("LineThicknes"));
    std::uint32_t color = 0;
    if (ParseStoredColor(m_settings.Text(QStringLiteral("LineColor")), color))
        SetLineColor(color);
    if (ParseStoredColor(m_settings.Text(QStringLiteral("LineFillColor")), color))
        SetFillColor(color);
}

// A typed absolute path wins over the folder. Otherwise "a.ply" with the folder "D:/proj" gives
// "D:/proj/a.ply", and without a folder the name is returned as typed, apart from trimming.
QString CDlgDrawFromAPolygonFile::FullPath() const
{
    const QString name = m_file->text().trimmed();
    if (QFileInfo(name).isAbsolute() || m_folder.isEmpty())
        return name;
    return QDir(m_folder).filePath(name);
}

void CDlgDrawFromAPolygonFile::OnBrowse()
{
    // With a name entered the picker starts at that file, otherwise at the current folder.
    const QString start = m_file->text().trimmed().isEmpty() ? m_folder : FullPath();
    const QString chosen = zr::ZrFilePicker::GetOpenFileName(Tr("Open a polygon file", "打开多边形文件"), start,
                                                             QStringLiteral("Polygon File (*.ply)"), this);
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // Name and folder are replaced together, because FullPath joins them again; setting only one
    // would point to a different file.
    m_file->setText(info.fileName());
    m_folder = info.absolutePath();
}

zr::polygon::PolygonDrawOptions CDlgDrawFromAPolygonFile::Options() const
{
    zr::polygon::PolygonDrawOptions o;
    o.pageUnits = m_viewList->currentIndex() == 1;
    o.clipToFrame = m_cut->currentIndex() == 1;
    o.asPolyline = m_polyline->currentIndex() == 1;
    o.oneFeature = m_single->currentIndex() == 1;
    o.lineWeight = m_weight->text().trimmed().toDouble();
    o.lineColor = m_lineColor;
    o.fillColor = m_fillColor;
    return o;
}

bool CDlgDrawFromAPolygonFile::OnOK()
{
    // The set of checks is cleared and built anew at each press of OK, before CheckControlSet
    // runs.
    ClearCheckSet();
    AddCheckEditBox(m_file, kTextNotEmpty, true);
    for (QComboBox* list : {m_viewList, m_cut, m_polyline, m_single})
        AddCheckComboBox(list, kTextNotEmpty, true);
    AddCheckEditBox(m_weight, kReal, true);
    if (!CheckControlSet())
        return false;
    // Without a page the dialog stays open and no message appears.
    if (!m_page)
        return false;

    const QString fileName = m_file->text().trimmed();
    zr::CDlgMapView* view = m_view;
    // Stopping the view's CAD editing is handed over as a callback, so the drawing function
    // decides when it happens; with no view the callback does nothing.
    const PolygonDrawStatus status =
        zr::polygon::DrawPolygonFileOnPage(m_doc, *m_page, FullPath(), Options(), [view] {
            if (view)
                view->StopCadEditing();
        });
    // Empty has its own message; every other status but Drawn is reported as a failure to open.
    // Returning here keeps the dialog open and leaves the remembered inputs as they were.
    if (status != PolygonDrawStatus::Drawn) {
        const QString text = status == PolygonDrawStatus::Empty
                                 ? Tr("The opened  %1 file is empty!", "打开的 %1 文件为空！").arg(fileName)
                                 : Tr("Failed to open %1 file!", "打开 %1 文件失败！").arg(fileName);
        zr::ZrMessageBox::Warning(text, QStringLiteral("Tip!"), this);
        return false;
    }

    // The keys must match those read in Initialize. Write comes last so that it covers all the
    // values set here.
    m_settings.SetText(QStringLiteral("PLYName"), fileName);
    m_settings.SetFolder(QStringLiteral("PLYDir"), m_folder);
    m_settings.SetText(QStringLiteral("View"), QString::number(m_viewList->currentIndex()));
    m_settings.SetText(QStringLiteral("ClipToView"), QString::number(m_cut->currentIndex()));
    m_settings.SetText(QStringLiteral("DrawAsPolyline"), QString::number(m_polyline->currentIndex()));
    m_settings.SetText(QStringLiteral("DrawAsSingle"), QString::number(m_single->currentIndex()));
    m_settings.SetText(QStringLiteral("LineThicknes"), m_weight->text().trimmed());
    // Stored in decimal, which ParseStoredColor reads back; the no-colour value also survives the
    // round trip.
    m_settings.SetText(QStringLiteral("LineColor"), QString::number(m_lineColor));
    m_settings.SetText(QStringLiteral("LineFillColor"), QString::number(m_fillColor));
    m_settings.Write();
    return true;
}

// The base accept, which closes the dialog, is reached only when OnOK has drawn the file; after a
// failed check or draw the user can correct the inputs.
void CDlgDrawFromAPolygonFile::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}
