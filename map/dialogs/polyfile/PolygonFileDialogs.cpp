/*
 * Runs three dialogs that write polygon blocks to .ply files: polygons drawn on the map, a
 * rectangle typed or picked, and a longitude and latitude rectangle with divided edges. The base
 * class holds the file field, the inside or outside list, the folder and the settings. Each dialog
 * checks its fields, turns the coordinates into vertex lines in a PolygonBlock and hands that to
 * WritePolygonBlock. The map picks run after the starting method has returned, so what they need
 * is kept in members.
 */
#include "map/dialogs/polyfile/PolygonFileDialogs.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/FormRows.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/polyfile/PolygonFileFormat.h"
#include "map/view/CDlgMapView.h"
#include "map/view/MapContextMenu.h"
#include "map/view/MapMenuPopup.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using zr::mapdlg::Tr;

namespace zr::polyfile {

namespace {

QString TipCaption()
{
    return QStringLiteral("Tip!");
}

void Tell(const QString& text, QWidget* parent)
{
    zr::ZrMessageBox::Info(text, TipCaption(), parent);
}

void Warn(const QString& text, QWidget* parent)
{
    zr::ZrMessageBox::Warning(text, TipCaption(), parent);
}

QString PolygonFilter()
{
    return QStringLiteral("Polygon File (*.ply)");
}

// The order of the entries is a rule: Exclusive() reads index 1 as external, and the index itself
// is what the settings store under "Mode".
QComboBox* MakeInsideOutsideList(QWidget* parent)
{
    auto* list = new QComboBox(parent);
    list->addItem(Tr("Internal", "内部"));
    list->addItem(Tr("External", "外部"));
    return list;
}

// A coordinate of a picked point as the bounds are written.
QString PickedText(double v)
{
    // Gives six decimals and a dot in any locale, so 1234.5 becomes "1234.500000".
    return QString::asprintf("%lf", v);
}

} // namespace

// ---------------------------------------------------------------------------

PolygonFileDialogBase::PolygonFileDialogBase(QWidget* parent) : CZoralDialogEx(parent)
{
    // Only creates the shared fields; each derived constructor places them in its own form.
    m_file = new QLineEdit(this);
    m_file->setMinimumWidth(240);
    m_mode = MakeInsideOutsideList(this);
}

// Must be called after construction, because LoadSettings fills widgets that the derived
// constructors create.
void PolygonFileDialogBase::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_projectFolder = projectFolder;
    m_settings = zr::mapdlg::MapDialogSettings(iniPath, Section(), projectFolder);
    // The project folder is set first as the default; LoadSettings replaces it only when a folder
    // was stored.
    m_folder = projectFolder;
    LoadSettings();
}

void PolygonFileDialogBase::SetMapView(zr::CDlgMapView* view)
{
    m_view = view;
}

zr::CDlgMapView* PolygonFileDialogBase::MapView() const
{
    return m_view;
}

// With the folder "D:/maps", "a.ply" gives "D:/maps/a.ply", while an absolute name is returned
// unchanged. With no folder set, the name stays relative to the working directory.
QString PolygonFileDialogBase::PathOf(const QString& name) const
{
    if (QFileInfo(name).isAbsolute() || m_folder.isEmpty())
        return name;
    return QDir(m_folder).filePath(name);
}

void PolygonFileDialogBase::Browse(const QString& caption, const QString& start)
{
    // A save picker is used so that the user can also name a file that does not exist yet.
    const QString chosen = zr::ZrFilePicker::GetSaveFileName(caption, start, PolygonFilter(), this);
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // The choice is split: the field shows the bare name and m_folder keeps the directory, and
    // PathOf joins them again when the file is written. A cancelled picker leaves both as they
    // were.
    m_file->setText(info.fileName());
    m_folder = info.absolutePath();
}

void PolygonFileDialogBase::RememberFolder(const QString& key)
{
    // The project folder is stored as an empty text. On loading, an empty folder keeps the default
    // from SetSettingsFile, so the settings still fit after the project has been moved. cleanPath
    // makes "D:/maps/" and "D:/maps" compare equal.
    if (!m_projectFolder.isEmpty() && QDir::cleanPath(m_folder) == QDir::cleanPath(m_projectFolder))
        m_settings.SetText(key, QString());
    else
        m_settings.SetFolder(key, m_folder);
}

// A list without a selection has index -1 and counts as internal.
bool PolygonFileDialogBase::Exclusive() const
{
    return m_mode->currentIndex() == 1;
}

// ---------------------------------------------------------------------------

CDlgCreatePolygonPLYFile::CDlgCreatePolygonPLYFile(QWidget* parent) : PolygonFileDialogBase(parent)
{
    setWindowTitle(Tr("Create Polygon File", "创建多边形文件"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\CADFolder\\CreatePolygonFile.htm"));
    auto* browse = new QPushButton(Tr("Browse", "浏览"), this);
    auto* form = new QFormLayout;
    form->addRow(Tr("Polygon File（.ply）", "多边形文件（.ply）"), zr::mapdlg::FieldWithButton(m_file, browse));
    form->addRow(Tr("Retain Internal or External", "保留内部或外部"), m_mode);

    auto* box = new QDialogButtonBox(this);
    // Buttons with the action role do not make the box emit accepted or rejected, so New and
    // Append work only through the click connections below, and the dialog stays open until the
    // drawing is done.
    m_new = box->addButton(Tr("New", "新建"), QDialogButtonBox::ActionRole);
    m_append = box->addButton(Tr("Append", "追加"), QDialogButtonBox::ActionRole);
    auto* cancel = box->addButton(QDialogButtonBox::Cancel);
    cancel->setText(Tr("Cancel", "取消"));
    m_new->setToolTip(Tr("Draw polygons into a new file", "绘制多边形到新文件"));
    m_append->setToolTip(Tr("Draw polygons at the end of the file", "绘制多边形追加到文件末尾"));
    m_append->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);

    connect(browse, &QPushButton::clicked, this,
            [this] { Browse(Tr("Create Polygon File", "创建多边形文件"), m_projectFolder); });
    connect(m_new, &QPushButton::clicked, this, [this] { OnNew(); });
    connect(m_append, &QPushButton::clicked, this, [this] { OnAppend(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgCreatePolygonPLYFile::LoadSettings()
{
    m_settings.ApplyText(m_file, QStringLiteral("OutputFile"));
    // An empty stored folder must not overwrite m_folder, which already holds the project folder.
    if (const QString folder = m_settings.Folder(QStringLiteral("OutputDir")); !folder.isEmpty())
        m_folder = folder;
    m_settings.ApplyIndex(m_mode, QStringLiteral("Mode"));
}

void CDlgCreatePolygonPLYFile::SaveSettings()
{
    m_settings.SetText(QStringLiteral("OutputFile"), m_file->text().trimmed());
    RememberFolder(QStringLiteral("OutputDir"));
    m_settings.SetText(QStringLiteral("Mode"), QString::number(m_mode->currentIndex()));
    m_settings.Write();
}

bool CDlgCreatePolygonPLYFile::OnNew()
{
    return StartDrawing(true);
}

bool CDlgCreatePolygonPLYFile::OnAppend()
{
    return StartDrawing(false);
}

// Checks the name, settles the overwrite question and starts the pick on the map. Nothing is
// written to the file here: the polygons arrive later through the two callbacks. False means that
// a check failed, the user declined to overwrite or the pick did not start.
bool CDlgCreatePolygonPLYFile::StartDrawing(bool newFile)
{
    ClearCheckSet();
    AddCheckEditBox(m_file, kTextNotEmpty, true);
    AddCheckComboBox(m_mode, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    // For Append the text is tested as typed; the extension is added for both ways further down,
    // before the path is built.
    const QString name = newFile ? WithPlyExtension(m_file->text().trimmed()) : m_file->text();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Looks at the part before the last dot: ".ply" leaves nothing and is refused, while "a.b.ply"
    // leaves "a.b" and passes.
    if ((dot < 0 ? name : name.left(dot)).trimmed().isEmpty()) {
        Warn(Tr("Please input the polygon file name!", "请输入多边形文件名！"), this);
        return false;
    }
    static const QString kForbidden = QStringLiteral("\\/:*?\"<>|");
    // Slashes and the colon are among the forbidden characters, so a typed path is refused and the
    // directory can come only from m_folder.
    if (std::any_of(name.begin(), name.end(), [](QChar c) { return kForbidden.contains(c); })) {
        Warn(Tr("File name cannot contains any of the following characters:\\ / : * ? < > |",
                "文件名不能包含下列任何字符：\\ / : * ? < > |"),
             this);
        return false;
    }
    const QString path = PathOf(WithPlyExtension(name.trimmed()));
    if (newFile && QFileInfo::exists(path)) {
        if (!zr::ZrMessageBox::AskYesNo(Tr("The file %1 already exists. Do you want to overwrite it?",
                                           "文件 %1 已存在，是否覆盖？")
                                            .arg(name),
                                        TipCaption(), this))
            return false;
        // The old file goes to the trash; the first polygon starts a new one.
        CMainFrame::ShellDeleteFile(path, false);
    }
    // Both members outlive this call because SavePolygon reads them each time a polygon is
    // finished. The extension is added here too, since an Append name does not have it yet.
    m_drawName = WithPlyExtension(name.trimmed());
    m_newFile = newFile;

    zr::MapPickRequest request;
    request.kind = zr::MapPickKind::Polyline;
    request.instruction = Tr("Select points on the screen to draw a polygon, right-click to complete the selection",
                             "在屏幕上选点绘制多边形，右键完成选择");
    request.view = m_view;
    request.frame = m_frame;
    request.end = zr::MapPickEnd::RightRelease;
    request.escTakesBackPoint = true;
    // The callbacks capture this dialog and run while the session is picking, after this method
    // has returned. The right button only asks what to do next; the session acts on the choice it
    // gets back.
    request.rightButton = [this](QPoint globalPos, const std::vector<zr::model::D2DPoint>& points,
                                 zr::ZrPageView&) { return OnRightButton(globalPos, points); };
    request.completed = [this](const std::vector<zr::model::D2DPoint>& points, zr::ZrPageView&) {
        OnPolygonCompleted(points);
    };
    return zr::MapPickSession::Instance().Start(*this, std::move(request));
}

// Maps the menu entry to the session's next step. Completing writes nothing here, as
// OnPolygonCompleted saves the last polygon. Going on to the next polygon saves the present one
// first, and a failed write cancels the drawing. Closing the menu without a choice keeps the
// points picked so far.
zr::MapPickRightChoice CDlgCreatePolygonPLYFile::OnRightButton(QPoint globalPos,
                                                               const std::vector<zr::model::D2DPoint>& points)
{
    zr::MapMenu menu(2);
    menu[0].id = kCmdCompletePolygon;
    menu[0].text = Tr("Complete the Polygon Drawing", "完成多边形绘制");
    menu[1].id = kCmdNextPolygon;
    menu[1].text = Tr("Continue to draw the next polygon", "继续绘制下一个多边形");
    // The view can be gone by now, in which case the dialog serves as the menu's parent.
    const int chosen = zr::RunMapMenu(menu, globalPos, m_view ? static_cast<QWidget*>(m_view.data()) : this);
    if (chosen == kCmdCompletePolygon)
        return zr::MapPickRightChoice::Complete;
    if (chosen == kCmdNextPolygon)
        return SavePolygon(points) ? zr::MapPickRightChoice::Continue : zr::MapPickRightChoice::Cancel;
    return zr::MapPickRightChoice::Keep;
}

// Writes the points as one block of the file. In a drawing begun with New, three polygons are
// written as NewFile, Append and Append; without the change of m_newFile below, each would start
// the file again and only the last would remain.
bool CDlgCreatePolygonPLYFile::SavePolygon(const std::vector<zr::model::D2DPoint>& points)
{
    PolygonBlock block;
    block.exclusive = Exclusive();
    for (const zr::model::D2DPoint& p : points)
        block.vertexLines += DrawnVertexLine(p.x, p.y);
    const QString path = PathOf(m_drawName);
    if (!WritePolygonBlock(path, m_newFile ? PolygonWrite::NewFile : PolygonWrite::Append, block)) {
        Warn(Tr("Failed to write the polygon file <%1>!", "写入多边形文件 <%1> 失败！").arg(m_drawName), this);
        // Returns before m_newFile is cleared, so the flag changes only once a block has really
        // been written.
        return false;
    }
    // The later polygons of this drawing go to the end of the file.
    m_newFile = false;
    return true;
}

void CDlgCreatePolygonPLYFile::OnPolygonCompleted(const std::vector<zr::model::D2DPoint>& points)
{
    const bool written = SavePolygon(points);
    // Saved before the result is looked at, so the name, folder and mode are remembered after a
    // failed write as well.
    SaveSettings();
    if (!written)
        return; // the dialog is back for another file
    Tell(Tr("Draw <%1> file successfully", "绘制 <%1> 文件成功").arg(m_drawName), this);
    accept();
}

// ---------------------------------------------------------------------------

CDlgCreateRectPLYFile::CDlgCreateRectPLYFile(QWidget* parent) : PolygonFileDialogBase(parent)
{
    setWindowTitle(Tr("Create Rectangular File", "创建矩形文件"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\CADFolder\\CreateRectangularFile.htm"));
    auto* browse = new QPushButton(Tr("Browse", "浏览"), this);
    m_xmin = new QLineEdit(this);
    m_xmax = new QLineEdit(this);
    m_ymin = new QLineEdit(this);
    m_ymax = new QLineEdit(this);
    auto* form = new QFormLayout;
    form->addRow(Tr("Polygon File", "多边形文件"), zr::mapdlg::FieldWithButton(m_file, browse));
    form->addRow(Tr("Internal or External", "内部或外部"), m_mode);
    form->addRow(Tr("X Minimum", "X 最小值"), m_xmin);
    form->addRow(Tr("X Maximum", "X 最大值"), m_xmax);
    form->addRow(Tr("Y Minimum", "Y 最小值"), m_ymin);
    form->addRow(Tr("Y Maximum", "Y 最大值"), m_ymax);

    auto* box = new QDialogButtonBox(this);
    auto* interaction = box->addButton(Tr("Interaction", "交互"), QDialogButtonBox::ActionRole);
    auto* newButton = box->addButton(Tr("New", "新建"), QDialogButtonBox::ActionRole);
    auto* append = box->addButton(Tr("Append", "追加"), QDialogButtonBox::ActionRole);
    auto* close = box->addButton(QDialogButtonBox::Close);
    close->setText(Tr("Close", "关闭"));
    interaction->setToolTip(Tr("Pick the rectangle with two clicks on the map", "在地图上点击两点选取矩形"));
    newButton->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(box);

    // The picker starts in the project folder, not in the folder chosen last.
    connect(browse, &QPushButton::clicked, this,
            [this] { Browse(Tr("Create Rectangular Mask File", "创建矩形掩膜文件"), m_projectFolder); });
    connect(interaction, &QPushButton::clicked, this, [this] { OnInteraction(); });
    connect(newButton, &QPushButton::clicked, this, [this] { OnNew(); });
    connect(append, &QPushButton::clicked, this, [this] { OnAppend(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

void CDlgCreateRectPLYFile::LoadSettings()
{
    m_settings.ApplyText(m_file, QStringLiteral("OutputFile"));
    if (const QString folder = m_settings.Folder(QStringLiteral("OutputDir")); !folder.isEmpty())
        m_folder = folder;
    m_settings.ApplyIndex(m_mode, QStringLiteral("Mode"));
    // The bounds are kept as text, so they come back just as they were typed.
    m_settings.ApplyText(m_xmax, QStringLiteral("XMax"));
    m_settings.ApplyText(m_xmin, QStringLiteral("XMin"));
    m_settings.ApplyText(m_ymax, QStringLiteral("YMax"));
    m_settings.ApplyText(m_ymin, QStringLiteral("YMin"));
}

void CDlgCreateRectPLYFile::SaveSettings()
{
    m_settings.SetText(QStringLiteral("OutputFile"), m_file->text().trimmed());
    RememberFolder(QStringLiteral("OutputDir"));
    m_settings.SetText(QStringLiteral("Mode"), QString::number(m_mode->currentIndex()));
    m_settings.SetText(QStringLiteral("XMax"), m_xmax->text().trimmed());
    m_settings.SetText(QStringLiteral("XMin"), m_xmin->text().trimmed());
    m_settings.SetText(QStringLiteral("YMax"), m_ymax->text().trimmed());
    m_settings.SetText(QStringLiteral("YMin"), m_ymin->text().trimmed());
    m_settings.Write();
}

bool CDlgCreateRectPLYFile::OnNew()
{
    // The flag means append here, the reverse of StartDrawing's newFile in the polygon dialog.
    return Write(false);
}

bool CDlgCreateRectPLYFile::OnAppend()
{
    return Write(true);
}

// Checks the fields, asks before overwriting and writes the rectangle as one block. It does not
// close the dialog, so several rectangles can be written in a row, for example one with New and
// more with Append.
bool CDlgCreateRectPLYFile::Write(bool append)
{
    ClearCheckSet();
    AddCheckEditBox(m_file, kTextNotEmpty, true);
    AddCheckComboBox(m_mode, kTextNotEmpty, true);
    for (QLineEdit* edit : {m_xmin, m_xmax, m_ymin, m_ymax})
        AddCheckEditBox(edit, kReal, true);
    if (!CheckControlSet())
        return false;
    // Remembered whatever the outcome.
    struct SaveOnExit {
        CDlgCreateRectPLYFile* dialog;
        // Runs at every return below, after a refused value or a failed write too. The return
        // above comes before this object exists, so a failed control check saves nothing.
        ~SaveOnExit() { dialog->SaveSettings(); }
    } saveOnExit{this};

    QString name = m_file->text().trimmed();
    if (name.isEmpty()) {
        Warn(Tr("Please fill in the name of the polygon file!", "请填写多边形文件名！"), this);
        return false;
    }
    name = WithPlyExtension(name);
    struct Bound {
        QLineEdit* edit;
        // Both pairs hold the English text first and the Chinese one second, the order in which Tr
        // takes them.
        const char* empty[2];
        const char* notNumber[2];
    };
    const Bound bounds[] = {
        {m_xmin, {"X minimum cannot be empty!", "X 最小值不能为空！"}, {"X minimum must be number!", "X 最小值必须为数字！"}},
        {m_xmax, {"X maximum cannot be empty!", "X 最大值不能为空！"}, {"X maximum must be number!", "X 最大值必须为数字！"}},
        {m_ymin, {"Y minimum cannot be empty!", "Y 最小值不能为空！"}, {"Y minimum must be number!", "Y 最小值必须为数字！"}},
        {m_ymax, {"Y maximum cannot be empty!", "Y 最大值不能为空！"}, {"Y maximum must be number!", "Y 最大值必须为数字！"}},
    };
    // Stops at the first bad bound, so the user sees one message at a time, in the order of this
    // table.
    for (const Bound& b : bounds) {
        const QString text = b.edit->text().trimmed();
        if (text.isEmpty()) {
            Warn(Tr(b.empty[0], b.empty[1]), this);
            return false;
        }
        if (!ProcessTools::IsAllNumber(text)) {
            Warn(Tr(b.notNumber[0], b.notNumber[1]), this);
            return false;
        }
    }
    // The bounds stay text from here on and go to TypedVertexLine without a detour through a
    // double, so no rounding happens on the way.
    const QString xmin = m_xmin->text().trimmed();
    const QString xmax = m_xmax->text().trimmed();
    const QString ymin = m_ymin->text().trimmed();
    const QString ymax = m_ymax->text().trimmed();
    const QString path = PathOf(name);
    const bool exists = QFileInfo::exists(path);
    // Only New asks, since Append keeps what the file holds. A refusal leaves the file untouched.
    if (!append && exists &&
        !zr::ZrMessageBox::AskYesNo(
            Tr("The file %1 already exists. Do you want to overwrite it?", "文件 %1 已存在，是否覆盖？").arg(name),
            TipCaption(), this))
        return false;

    PolygonBlock block;
    block.exclusive = Exclusive();
    // Goes round the corners in order; for X 0 to 10 and Y 0 to 5 that is (0,0), (10,0), (10,5),
    // (0,5). Another order could make the edges cross. The first corner is not repeated here.
    block.vertexLines = TypedVertexLine(xmin, ymin) + TypedVertexLine(xmax, ymin) + TypedVertexLine(xmax, ymax) +
                        TypedVertexLine(xmin, ymax);
    // Append to a file that does not exist yet is written as a new file.
    const PolygonWrite how = append && exists ? PolygonWrite::Append : PolygonWrite::NewFile;
    if (!WritePolygonBlock(path, how, block)) {
        Warn(Tr("Failed to create file!", "创建文件失败！"), this);
        return false;
    }
    Tell(append ? Tr("Successfully attached a new rectangle file to <%1>", "已成功追加新矩形到 <%1>").arg(name)
                : Tr("Rectangle file <%1> is created successfully", "矩形文件 <%1> 创建成功").arg(name),
         this);
    return true;
}

bool CDlgCreateRectPLYFile::OnInteraction()
{
    zr::MapPickRequest request;
    request.kind = zr::MapPickKind::Rectangle;
    request.instruction = Tr("Select two points to determine the rectangle.", "选择两点确定矩形。");
    request.view = m_view;
    request.frame = m_frame;
    request.completed = [this](const std::vector<zr::model::D2DPoint>& points, zr::ZrPageView&) {
        OnRectanglePicked(points);
    };
    return zr::MapPickSession::Instance().Start(*this, std::move(request));
}

// The two clicks may be any opposite corners: (10,5) and (0,20) give X 0 to 10 and Y 5 to 20. The
// result only fills the fields; nothing is written until New or Append is pressed.
void CDlgCreateRectPLYFile::OnRectanglePicked(const std::vector<zr::model::D2DPoint>& points)
{
    if (points.size() < 2)
        return;
    const zr::model::D2DPoint& a = points[0];
    const zr::model::D2DPoint& b = points[1];
    m_xmin->setText(PickedText(std::min(a.x, b.x)));
    m_xmax->setText(PickedText(std::max(a.x, b.x)));
    m_ymin->setText(PickedText(std::min(a.y, b.y)));
    m_ymax->setText(PickedText(std::max(a.y, b.y)));
}

// ---------------------------------------------------------------------------

CDlgCreateGeoPLYFile::CDlgCreateGeoPLYFile(QWidget* parent) : PolygonFileDialogBase(parent)
{
    setWindowTitle(Tr("Create Geographic Coordinate File", "创建地理坐标文件"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\CADFolder\\CreateGeographicCoordinatePolygon.htm"));
    auto* browse = new QPushButton(Tr("Browse", "浏览"), this);
    // OnOK reads index 1 as Append, so the order of these two entries must stay.
    m_newOrAppend = new QComboBox(this);
    m_newOrAppend->addItem(Tr("New", "新建"));
    m_newOrAppend->addItem(Tr("Append", "追加"));
    m_west = new QLineEdit(this);
    m_east = new QLineEdit(this);
    m_south = new QLineEdit(this);
    m_north = new QLineEdit(this);
    m_divisions = new QLineEdit(QStringLiteral("16"), this);
    m_divisions->setToolTip(Tr("Each edge is cut into this number plus one equal steps (at most 100000)",
                               "每条边等分为此数加一段（最多 100000）"));
    auto* form = new QFormLayout;
    form->addRow(Tr("Output Mask File", "输出掩膜文件"), zr::mapdlg::FieldWithButton(m_file, browse));
    form->addRow(Tr("New or Append File", "新建或追加文件"), m_newOrAppend);
    form->addRow(Tr("Internal or External", "内部或外部"), m_mode);
    form->addRow(Tr("Minimum Longitude", "最小经度"), m_west);
    form->addRow(Tr("Maximum Longitude", "最大经度"), m_east);
    form->addRow(Tr("Minimum Latitude", "最小纬度"), m_south);
    form->addRow(Tr("Maximum Latitude", "最大纬度"), m_north);
    form->addRow(Tr("Number of Border Divisions", "边界等分数"), m_divisions);

    auto* buttons = zrtool::MakeToolButtons(this, Tr("Write the rectangle to the file", "将矩形写入文件"));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    // Starts at the file now named in the field, unlike the other two dialogs, which start in the
    // project folder.
    connect(browse, &QPushButton::clicked, this, [this] {
        Browse(Tr("Create Rectangular Mask File", "创建矩形掩膜文件"), PathOf(m_file->text().trimmed()));
    });
}

void CDlgCreateGeoPLYFile::LoadSettings()
{
    m_settings.ApplyText(m_file, QStringLiteral("OutFile"));
    m_settings.ApplyText(m_divisions, QStringLiteral("Side"));
    // In the stored keys X stands for longitude and Y for latitude, so XMax is the east edge and
    // YMin the south edge.
    m_settings.ApplyText(m_east, QStringLiteral("XMax"));
    m_settings.ApplyText(m_west, QStringLiteral("XMin"));
    m_settings.ApplyText(m_north, QStringLiteral("YMax"));
    m_settings.ApplyText(m_south, QStringLiteral("YMin"));
    m_settings.ApplyIndex(m_mode, QStringLiteral("Mode"));
    if (const QString folder = m_settings.Folder(QStringLiteral("FilePath")); !folder.isEmpty())
        m_folder = folder;
}

void CDlgCreateGeoPLYFile::SaveSettings()
{
    m_settings.SetText(QStringLiteral("OutFile"), m_file->text().trimmed());
    m_settings.SetText(QStringLiteral("Side"), m_divisions->text().trimmed());
    m_settings.SetText(QStringLiteral("XMax"), m_east->text().trimmed());
    m_settings.SetText(QStringLiteral("XMin"), m_west->text().trimmed());
    m_settings.SetText(QStringLiteral("YMax"), m_north->text().trimmed());
    m_settings.SetText(QStringLiteral("YMin"), m_south->text().trimmed());
    m_settings.SetText(QStringLiteral("Mode"), QString::number(m_mode->currentIndex()));
    RememberFolder(QStringLiteral("FilePath"));
    m_settings.Write();
}

bool CDlgCreateGeoPLYFile::OnOK()
{
    ClearCheckSet();
    AddCheckComboBox(m_newOrAppend, kTextNotEmpty, true);
    AddCheckComboBox(m_mode, kTextNotEmpty, true);
    AddCheckEditBox(m_file, kTextNotEmpty, true);
    AddCheckEditBox(m_divisions, kReal, false);
    for (QLineEdit* edit : {m_west, m_east, m_south, m_north})
        AddCheckEditBox(edit, kReal, true);
    if (!CheckControlSet())
        return false;

    // An unreadable text becomes NaN. Every comparison with NaN is false, so the range tests below
    // refuse it without a separate check.
    auto value = [](QLineEdit* edit) {
        double v = 0.0;
        return zr::ParseDouble(edit->text().trimmed(), v) ? v : std::nan("");
    };
    const double west = value(m_west);
    const double east = value(m_east);
    const double south = value(m_south);
    const double north = value(m_north);
    auto within = [](double v, double limit) { return v >= -limit && v <= limit; };
    // Both limits are allowed: 180 passes and 180.5 is refused.
    if (!within(west, 180) || !within(east, 180)) {
        Warn(Tr("The longitude setting is incorrect, please input a number between -180~180!",
                "经度设置不正确，请输入 -180~180 之间的数！"),
             this);
        return false;
    }
    if (!within(south, 90) || !within(north, 90)) {
        Warn(Tr("The latitude setting is incorrect, please input a number between -90~90!",
                "纬度设置不正确，请输入 -90~90 之间的数！"),
             this);
        return false;
    }
    QString name = m_file->text().trimmed();
    if (name.isEmpty()) {
        Warn(Tr("Please select output mask file!", "请选择输出掩膜文件！"), this);
        return false;
    }
    name = WithPlyExtension(name);
    const QString countText = m_divisions->text().trimmed();
    if (countText == QLatin1String("0")) {
        Warn(Tr("The number of boundary divisions cannot be 0!", "边界等分数不能为 0！"), this);
        return false;
    }
    // Stands for an empty field, which cuts each edge into two equal steps.
    int divisions = 1;
    if (!countText.isEmpty()) {
        // The whole part of the number; "0.5" gives the four corners alone.
        const double count = std::trunc(value(m_divisions));
        // Written as a negated range so that NaN is refused too; "count < 0 || count > max" would
        // let it through. It also keeps the conversion to int below within range.
        if (!(count >= 0 && count <= kMaxBorderDivisions)) {
            Warn(Tr("The number of boundary divisions must be from 0 to 100000!", "边界等分数必须在 0 到 100000 之间！"),
                 this);
            return false;
        }
        divisions = static_cast<int>(count);
    }

    PolygonBlock block;
    block.exclusive = Exclusive();
    // The doubles above serve the range tests only; the ring takes its corners from the same texts
    // through StringToGeoValue.
    const std::vector<Point2d> ring =
        GeoRectangleRing(ProcessTools::StringToGeoValue(m_west->text().trimmed()),
                         ProcessTools::StringToGeoValue(m_east->text().trimmed()),
                         ProcessTools::StringToGeoValue(m_south->text().trimmed()),
                         ProcessTools::StringToGeoValue(m_north->text().trimmed()), divisions);
    // With 100000 divisions the four edges have 100001 steps each, about 400000 vertices, so the
    // room is reserved once instead of growing again and again.
    block.vertexLines.reserve(static_cast<qsizetype>(ring.size()) * 43);
    for (const Point2d& p : ring)
        block.vertexLines += GeoVertexLine(p.x, p.y);
    const bool append = m_newOrAppend->currentIndex() == 1;
    if (WritePolygonBlock(PathOf(name), append ? PolygonWrite::Append : PolygonWrite::NewFileAfterGap, block))
        Tell(Tr("Draw <%1> file successfully", "绘制 <%1> 文件成功").arg(name), this);
    else
        Warn(Tr("Failed to save file!", "保存文件失败！"), this);
    // Reached after a good and a failed write alike, but not after the refusals above, which
    // return without saving.
    SaveSettings();
    // True tells accept() that the input passed the checks; the user has already been told how the
    // write went.
    return true;
}

// Stands between the accepting button and the base class: when OnOK refuses the input, the base
// accept is not called and the dialog stays open for correction.
void CDlgCreateGeoPLYFile::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}

} // namespace zr::polyfile
