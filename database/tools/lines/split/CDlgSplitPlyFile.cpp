/*
 * Collects the coordinate columns, the line scope, a polygon file and three either-or choices, and
 * has the processor split the lines by the polygons. The file is held in two parts, the name in
 * the edit box and its folder in m_folder, and PolygonPath joins them for browsing, checking and
 * reading alike. The constructor starts from the project folder and loadSettings may replace it;
 * OnBrowse updates both parts together. Validate tests that the file exists, while RunWork reads
 * it, and only a successful read reaches the processor.
 */
#include "database/tools/lines/split/CDlgSplitPlyFile.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>

#include "database/columns/ZrDialogText.h"
#include "database/tools/PolygonSet.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolForm.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

const QString kSplitPlyTool = QStringLiteral("SplitPlyFile");

// A folder text with its closing "/" (an empty one stays empty).
QString SplitPlyFolderText(QString folder)
{
    // PolygonPath appends the file name directly, so the separator must already be there:
    // "C:\data" becomes "C:/data/". An empty folder gets none, because a lone "/" would point at
    // the root.
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

} // namespace

CDlgSplitPlyFile::CDlgSplitPlyFile(CDlgGridView* view, ZrDataBase* db, QWidget* parent)
    : CDlgLineSplitBase(view, db, parent)
{
    setWindowTitle(Lang("Split by Polygon", "按多边形分割测线"));
    SetHelpPath(zrsplit::HelpTopic(QStringLiteral("SplitLinesByPolygonFile.htm")));
    m_x = AddComboRow(Lang("X Column", "X 列"), 2031, Lang("The column of X coordinates", "X 坐标所在的列"));
    m_y = AddComboRow(Lang("Y Column", "Y 列"), 2053, Lang("The column of Y coordinates", "Y 坐标所在的列"));
    m_scope = AddComboRow(Lang("Split Line", "分割测线"), 1478, Lang("Which lines are split", "要分割哪些测线"));
    m_retain = AddComboRow(Lang("Retain Raw Line", "保留原测线"), 1686,
                           Lang("Keep the lines that were split, or delete them", "保留被分割的测线，或删除它们"));
    m_file = AddEditRow(Lang("Polygon File", "多边形文件"), 2142,
                        Lang("The polygon file (.ply) whose polygons select the points",
                             "用其多边形选取测点的多边形文件（.ply）"));
    // The theme icon is used where the desktop has one; otherwise the style's own open-folder icon
    // stands in.
    m_browse = new QPushButton(QIcon::fromTheme(QStringLiteral("document-open"),
                                                style()->standardIcon(QStyle::SP_DirOpenIcon)),
                               Lang("Browse", "浏览"), this);
    SetControlId(m_browse, 1511);
    m_browse->setToolTip(Lang("Choose the polygon file", "选择多边形文件"));
    // Buttons in a QDialog are auto-default unless told otherwise, so Enter could open the file
    // picker instead of confirming the dialog.
    m_browse->setAutoDefault(false);
    AddBeside(m_file, m_browse);
    connect(m_browse, &QPushButton::clicked, this, &CDlgSplitPlyFile::OnBrowse);
    m_split = AddComboRow(Lang("Whether to Split?", "是否分割？"), 1347,
                          Lang("Each run of kept points as a line of its own, or all kept points of a line in one",
                               "每段保留的测点成为单独的测线，或一条测线的全部保留点合为一条"));
    m_location = AddComboRow(Lang("Retain Location", "保留位置"), 2141,
                             Lang("Keep the points inside the polygons, or those outside all of them",
                                  "保留多边形内的测点，或所有多边形外的测点"));
    FinishLayout(Lang("Copy the kept parts of the lines into new lines", "将测线的保留部分复制为新测线"));

    // Without a current line the controls stay empty and OK fails its checks.
    if (!m_db || !m_db->GetCurLine())
        return;
    zrtool::FillXYCombos(m_x, m_y, m_db);
    zrtool::FillScopeCombo(m_scope, false, zrtool::kCurrentLine);
    m_retain->addItems(zrsplit::RetainTexts());
    m_retain->setCurrentIndex(1);
    // The order of these items and of the split items below is part of the processor call, which
    // gets positions: 0 for Internal and for Split, 1 for External and for Not Split.
    m_location->addItems({Lang("Internal", "内部"), Lang("External", "外部")});
    m_location->setCurrentIndex(0);
    m_split->addItems({Lang("Split", "分割"), Lang("Not Split", "不分割")});
    m_split->setCurrentIndex(0);
    m_file->clear();
    // The project folder is only the starting value, so it must be set before loadSettings, which
    // overrides it with a remembered folder.
    m_folder = SplitPlyFolderText(ProcessTools::m_strProjectDir);
    loadSettings();
}

void CDlgSplitPlyFile::loadSettings()
{
    const zrtool::ZrToolSettings s(m_db, zrsplit::SettingsFamily(), kSplitPlyTool);
    s.RestoreIndex(m_x, QStringLiteral("XChannel"));
    s.RestoreIndex(m_y, QStringLiteral("YChannel"));
    s.RestoreIndex(m_scope, QStringLiteral("Line"));
    s.RestoreIndex(m_retain, QStringLiteral("LineRemove"));
    s.RestoreText(m_file, QStringLiteral("PlyFileName"));
    s.RestoreIndex(m_split, QStringLiteral("Split"));
    s.RestoreIndex(m_location, QStringLiteral("ReservePos"));
    // An empty result means no remembered folder, and the project folder stays. A stored one is
    // normalised again so that it ends in a slash.
    const QString folder = s.Read(QStringLiteral("PlyFileDir"));
    if (!folder.isEmpty())
        m_folder = SplitPlyFolderText(folder);
}

void CDlgSplitPlyFile::SaveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings s(m_db, zrsplit::SettingsFamily(), kSplitPlyTool);
    s.WriteIndex(QStringLiteral("XChannel"), m_x->currentIndex());
    s.WriteIndex(QStringLiteral("YChannel"), m_y->currentIndex());
    s.WriteIndex(QStringLiteral("Line"), m_scope->currentIndex());
    s.WriteIndex(QStringLiteral("LineRemove"), m_retain->currentIndex());
    // Name and folder are saved under separate keys, matching the two parts that loadSettings puts
    // back.
    s.Write(QStringLiteral("PlyFileName"), m_file->text());
    s.WriteIndex(QStringLiteral("Split"), m_split->currentIndex());
    s.WriteIndex(QStringLiteral("ReservePos"), m_location->currentIndex());
    s.Write(QStringLiteral("PlyFileDir"), m_folder);
    s.Save();
}

QString CDlgSplitPlyFile::PolygonPath() const
{
    // With m_folder "D:/survey/", the name "a.ply" gives "D:/survey/a.ply". The name is trimmed
    // here, so callers need not do it.
    const QString name = m_file->text().trimmed();
    // A full path typed into the box stands for itself.
    if (QDir::isAbsolutePath(name))
        return name;
    return m_folder + name;
}

void CDlgSplitPlyFile::OnBrowse()
{
    // The picker opens at the present file if one is named, otherwise at the remembered folder.
    const QString start = m_file->text().trimmed().isEmpty() ? m_folder : PolygonPath();
    const QString chosen = zr::ZrFilePicker::GetOpenFileName(
        Lang("Create mask columns from PLY polygon files", "由 PLY 多边形文件创建掩膜列"), start,
        Lang("Polygon File (*.ply)", "多边形文件 (*.ply)"), this);
    // An empty result means the user cancelled; name and folder both stay as they were.
    if (chosen.isEmpty())
        return;
    // Converting to forward slashes first lets one search find the last separator.
    // "D:/survey/a.ply" has it at 9, so the folder is the first 10 characters, "D:/survey/", and
    // the box gets "a.ply".
    const QString path = QDir::fromNativeSeparators(chosen);
    const int cut = path.lastIndexOf(QLatin1Char('/'));
    m_folder = path.left(cut + 1);
    m_file->setText(path.mid(cut + 1));
}

bool CDlgSplitPlyFile::Validate()
{
    ClearCheckSet();
    for (QComboBox* c : {m_x, m_y, m_scope, m_retain, m_split, m_location})
        AddCheckComboBox(c, kInteger, true);
    AddCheckEditBox(m_file, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    // This waits until the control checks pass, because an empty name would make the path just the
    // folder and bring up a misleading message. isFile also refuses a directory.
    if (!QFileInfo(PolygonPath()).isFile()) {
        zrtool::ToolMessage(Lang("The polygon file does not exist!", "多边形文件不存在！"), this);
        return false;
    }
    return true;
}

zrsplit::ZrSplitResult CDlgSplitPlyFile::RunWork(DatabaseProcessor& processor)
{
    // Existence was checked in Validate, but the content is read only here, so a file that cannot
    // be parsed shows up at this point. The invalid result is returned before the processor is
    // called, and no line is touched.
    PolygonSet polygons;
    if (!polygons.Read(PolygonPath())) {
        zr::ZrMessageBox::Show(Lang("Cannot read PLY file!", "无法读取 PLY 文件！"), QStringLiteral("Zoral"),
                               QMessageBox::Ok, QMessageBox::Critical, parentWidget());
        return zrsplit::kSplitInvalid;
    }
    // The four choices are all plain ints, so swapping two of them would still compile; keep the
    // order scope, retain, split, location.
    return static_cast<zrsplit::ZrSplitResult>(processor.SplitByPolygon(
        zrtool::CurrentColumn(m_x), zrtool::CurrentColumn(m_y), m_scope->currentIndex(), m_retain->currentIndex(),
        m_split->currentIndex(), m_location->currentIndex(), polygons));
}

QString CDlgSplitPlyFile::ProgressText() const
{
    return Lang("Split by Polygon...", "按多边形分割测线...");
}
