/*
 * Lets the user draw a line on a map and writes its points, with the values of a chosen grid, to
 * an .xyz text file. The dialog takes its fields from the project settings, and OK checks them and
 * starts a polyline pick. When the line is finished, the grid is read, the rows are written, and
 * only then are the settings saved and the dialog accepted. The output file and the grid are each
 * held as a folder and a name; browsing, choosing an open grid and validation keep these in line
 * with the fields.
 */
#include "map/dialogs/digitise/CDlgDigitize.h"
#include "map/dialogs/FormRows.h"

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

#include "app/CMainFrame.h"
#include "libs/raster/GridFile.h"
#include "libs/raster/image/CComUtil.h"
#include "map/dialogs/GridFileFilter.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/digitise/DigitiseXyz.h"
#include "map/dialogs/open/ZrMapOpeners.h"
#include "map/view/CDlgMapView.h"
#include "map/view/CMapDoc.h"
#include "map/view/MapPickSession.h"
#include "platform/ui/ZrUiSeams.h"

using zr::mapdlg::Tr;

namespace {

QString DigitiseCaption()
{
    return CMainFrame::AppTitle();
}

// "dir/name" -> ("dir/", "name"), at the last separator of either kind.
void SplitDigitisePath(const QString& path, QString& folder, QString& name)
{
    folder = CComUtil::GetFilePath(path);
    name = CComUtil::GetFileName(path);
}

// The Browse handlers join folder and name by plain concatenation, so a folder needs its trailing
// separator: "D:/data" becomes "D:/data/". An empty folder stays empty, since a lone slash would
// turn a bare name into a path from the root.
QString DigitiseFolderWithSlash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('/');
}

} // namespace

CDlgDigitize::CDlgDigitize(CMainFrame& frame, zr::CDlgMapView* view, QWidget* parent)
    : CZoralDialogEx(parent), m_frame(frame), m_view(view)
{
    setWindowTitle(Tr("Numericalization", "数字化"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\CADFolder\\NumericXYZFile.htm"));

    m_output = new QLineEdit(this);
    m_output->setToolTip(Tr("The text file (.xyz) the digitised points go to", "数字化点写入的文本文件（.xyz）"));
    m_browseOutput = new QPushButton(Tr("Browse", "浏览"), this);
    m_browseOutput->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browseOutput->setToolTip(Tr("Choose the output file", "选择输出文件"));
    m_mode = new QComboBox(this);
    // The order of the items carries meaning: index 0 appends and index 1 replaces. OnLinePicked
    // compares with 0 and the settings store the index, so reordering the items would change what
    // saved settings do.
    m_mode->addItems({Tr("Append", "追加"), Tr("Replace", "替换")});
    m_mode->setToolTip(Tr("Add the points at the end of the file, or write a new file",
                          "将点追加到文件末尾，或写入新文件"));
    m_grid = new QComboBox(this);
    m_grid->setEditable(true);
    m_grid->setToolTip(Tr("The grid whose values are written: an open grid, or a file in the grid folder",
                          "写出其数值的网格：已打开的网格，或网格文件夹中的文件"));
    m_browseGrid = new QPushButton(Tr("Browse", "浏览"), this);
    m_browseGrid->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browseGrid->setToolTip(Tr("Choose a grid file", "选择网格文件"));
    // The same 10 is the fallback in OnLinePicked when the text cannot be read as a number.
    m_digits = new QLineEdit(QStringLiteral("10"), this);
    m_digits->setToolTip(Tr("Significant digits of every number written", "写出的每个数的有效位数"));
    m_prefix = new QLineEdit(this);
    m_prefix->setToolTip(Tr("Text put in front of every row", "加在每行前面的文本"));
    m_separator = new QLineEdit(QStringLiteral(","), this);
    m_separator->setToolTip(Tr("Text between X, Y and the value", "X、Y 与数值之间的分隔符"));

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    auto addRow = [this, form](const QString& text, QWidget* field, QWidget* button = nullptr) {
        zr::mapdlg::AddFormRow(*form, this, text, field, button);
    };
    addRow(Tr("Output File", "输出文件"), m_output, m_browseOutput);
    addRow(Tr("Overwrite or Append", "覆盖或追加"), m_mode);
    addRow(Tr("Grid", "网格"), m_grid, m_browseGrid);
    addRow(Tr("Numerical Digits", "有效位数"), m_digits);
    addRow(Tr("Value Prefix", "数值前缀"), m_prefix);
    addRow(Tr("Separator", "分隔符"), m_separator);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Tr("OK", "确定"), QDialogButtonBox::AcceptRole);
    ok->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    ok->setToolTip(Tr("Draw the line on the map; the right button writes it", "在地图上画线，右键写出"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(Tr("Cancel", "取消"), QDialogButtonBox::RejectRole);
    cancel->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    cancel->setToolTip(Tr("Close without writing", "不写出直接关闭"));

    // OK starts the pick; the dialog ends only when the line is written.
    disconnect(buttons, nullptr, this, nullptr);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_browseOutput, &QPushButton::clicked, this, [this] { OnBrowseOutput(); });
    connect(m_browseGrid, &QPushButton::clicked, this, [this] { OnBrowseGrid(); });
    // QComboBox::activated is sent for the user's choice only, so setting the index or text from
    // code does not reach OnGridSelChange.
    connect(m_grid, &QComboBox::activated, this, [this] { OnGridSelChange(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(480);

    // Must stay last, because it fills the controls created above.
    OnInitDialog();
}

CDlgDigitize::~CDlgDigitize() = default;

// Sets every default first and lets ReadSettings replace them. ReadSettings returns early when
// there is no settings file, so the folders and names must already be usable before that call.
void CDlgDigitize::OnInitDialog()
{
    int active = 0;
    m_frame.GetOpenGridNames(m_openGrids, active);
    zr::mapdlg::ListOpenGrids(*m_grid, m_openGrids, -1);
    {
        // The list is filled but the field starts empty, so a grid has to be chosen, typed or come
        // from the settings; Validate refuses an empty field.
        const QSignalBlocker block(m_grid);
        m_grid->setEditText(QString());
    }
    m_mode->setCurrentIndex(0);
    // The project folder; without a project the folder of the map drawn on,
    // never whatever folder the program happens to run in.
    QString start = m_frame.ProjectDir();
    if (start.isEmpty() && m_view && m_view->GetMapDoc() && !m_view->GetMapDoc()->GetPathName().isEmpty())
        start = QFileInfo(m_view->GetMapDoc()->GetPathName()).absolutePath();
    if (start.isEmpty())
        start = QDir::homePath();
    // Both folders start at the same place; afterwards each follows its own setting and its own
    // Browse button.
    m_outputFolder = DigitiseFolderWithSlash(start);
    m_gridFolder = m_outputFolder;
    m_outputName.clear();
    m_gridName.clear();
    ReadSettings();
}

QString CDlgDigitize::SettingsFile() const
{
    return zr::mapdlg::ProjectMapSettings(&m_frame).ini;
}

void CDlgDigitize::ReadSettings()
{
    const zr::mapdlg::ProjectMapSettingsPlace place = zr::mapdlg::ProjectMapSettings(&m_frame);
    const zr::mapdlg::MapDialogSettings s(place.ini, QLatin1String(kSettingsSection), place.folder);
    if (!s.IsOpen())
        return;
    m_outputName = s.Text(QStringLiteral("OutputFile"));
    m_output->setText(m_outputName);
    // A folder missing from the settings keeps the start folder chosen in OnInitDialog.
    if (const QString dir = s.Folder(QStringLiteral("OutputDir")); !dir.isEmpty())
        m_outputFolder = DigitiseFolderWithSlash(dir);
    bool ok = false;
    // An empty or non-numeric entry makes toInt fail, and an index such as 7 lies beyond the two
    // items; in both cases the mode stays at Append.
    const int mode = s.Text(QStringLiteral("Mode")).toInt(&ok);
    if (ok && mode >= 0 && mode < m_mode->count())
        m_mode->setCurrentIndex(mode);
    m_gridName = s.Text(QStringLiteral("GridFile"));
    {
        const QSignalBlocker block(m_grid);
        // Dropping the selection of an editable combo box also clears its text, so the index is
        // reset first and the name set after it. The other order would lose the name.
        m_grid->setCurrentIndex(-1);
        m_grid->setEditText(m_gridName);
    }
    if (const QString dir = s.Folder(QStringLiteral("GridDir")); !dir.isEmpty())
        m_gridFolder = DigitiseFolderWithSlash(dir);
    s.ApplyText(m_digits, QStringLiteral("Num"));
    m_prefix->setText(s.Text(QStringLiteral("PreFix")));
    // A separator stored empty gives the comma.
    const QString separator = s.Text(QStringLiteral("SpaceSym"));
    m_separator->setText(separator.isEmpty() ? QStringLiteral(",") : separator);
}

// Called only after the file was written, so a cancelled dialog or a failed write leaves the
// stored settings alone. The names come from the members, which Validate has brought in line with
// the fields.
void CDlgDigitize::WriteSettings()
{
    const zr::mapdlg::ProjectMapSettingsPlace place = zr::mapdlg::ProjectMapSettings(&m_frame);
    zr::mapdlg::MapDialogSettings s(place.ini, QLatin1String(kSettingsSection), place.folder);
    if (!s.IsOpen())
        return;
    s.SetText(QStringLiteral("OutputFile"), m_outputName);
    s.SetFolder(QStringLiteral("OutputDir"), m_outputFolder);
    // The index is stored instead of the item's text, which depends on the language of the
    // interface.
    s.SetText(QStringLiteral("Mode"), QString::number(m_mode->currentIndex()));
    s.SetText(QStringLiteral("GridFile"), m_gridName);
    s.SetFolder(QStringLiteral("GridDir"), m_gridFolder);
    s.SetText(QStringLiteral("Num"), m_digits->text().trimmed());
    // Unlike the digits, the prefix and separator are not trimmed: blanks in them are part of each
    // row, for example a single space as separator.
    s.SetText(QStringLiteral("PreFix"), m_prefix->text());
    s.SetText(QStringLiteral("SpaceSym"), m_separator->text());
    s.Write();
}

void CDlgDigitize::OnBrowseOutput()
{
    const QString path = zr::ZrFilePicker::GetSaveFileName(Tr("XYZ File", "XYZ文件"), m_outputFolder + m_output->text(),
                                                           Tr("XYZ Files (*.xyz)", "XYZ文件 (*.xyz)"), this);
    if (path.isEmpty())
        return;
    // The suffix is added before the split, so the field shows the name that will really be
    // written.
    SplitDigitisePath(zr::digitise::WithXyzSuffix(path), m_outputFolder, m_outputName);
    m_output->setText(m_outputName);
}

void CDlgDigitize::OnBrowseGrid()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(Tr("Grid File", "网格文件"), m_gridFolder + m_grid->currentText(),
                                                           zr::mapdlg::GridFileFilter(), this);
    if (path.isEmpty())
        return;
    SplitDigitisePath(path, m_gridFolder, m_gridName);
    const QSignalBlocker block(m_grid);
    m_grid->setCurrentIndex(-1);
    m_grid->setEditText(m_gridName);
}

void CDlgDigitize::OnGridSelChange()
{
    const int i = m_grid->currentIndex();
    // Rows past the open grids have no path in m_openGrids; an editable combo box can gain such a
    // row when Enter is pressed on typed text. Their text stays in the field for Validate to take.
    if (i < 0 || i >= m_openGrids.size())
        return;
    // The row number is used directly as an index, so the combo's rows must keep the order of
    // m_openGrids. Choosing "D:/g/a.grd" sets the folder to "D:/g/" and leaves "a.grd" in the
    // field.
    SplitDigitisePath(m_openGrids[i], m_gridFolder, m_gridName);
    const QSignalBlocker block(m_grid);
    m_grid->setEditText(m_gridName);
}

// Besides checking, this settles the folder and name members that the pick and the file writing
// rely on later. They may therefore have changed even when it returns false.
bool CDlgDigitize::Validate()
{
    // OK can be pressed several times in one dialog, so the rules of the previous attempt are
    // removed before they are added again.
    ClearCheckSet();
    AddCheckEditBox(m_output, kTextNotEmpty, true, Tr("Output File", "输出文件"));
    AddCheckComboBox(m_mode, kTextNotEmpty, true, Tr("Overwrite or Append", "覆盖或追加"));
    AddCheckComboBox(m_grid, kTextNotEmpty, true, Tr("Grid", "网格"));
    AddCheckEditBox(m_digits, kInteger, true, Tr("Numerical Digits", "有效位数"));
    if (!CheckControlSet())
        return false;
    // A full path typed into a field names its own folder.
    const QString output = zr::digitise::WithXyzSuffix(m_output->text().trimmed());
    // "D:/out/line.xyz" gives the folder "D:/out/" and the name "line.xyz". A relative entry is
    // kept whole as the name, including any subfolder in it, and the current folder stays.
    if (QDir::isAbsolutePath(output))
        SplitDigitisePath(output, m_outputFolder, m_outputName);
    else
        m_outputName = output;
    m_output->setText(m_outputName);
    const QString grid = m_grid->currentText().trimmed();
    if (QDir::isAbsolutePath(grid)) {
        SplitDigitisePath(grid, m_gridFolder, m_gridName);
        const QSignalBlocker block(m_grid);
        m_grid->setEditText(m_gridName);
    } else {
        m_gridName = grid;
    }
    // Checked before the pick starts, so that nobody draws a line for a grid that is not there.
    // Only the file's existence is tested; a file that cannot be read shows up in OnLinePicked.
    if (!QFileInfo(GridPath()).isFile()) {
        zr::ZrMessageBox::Warning(m_gridName + Tr("File not found!", "文件未找到！"), DigitiseCaption(), this);
        return false;
    }
    return true;
}

// Returns while the line is still to be drawn: the result tells whether the pick was started, not
// whether anything was written.
bool CDlgDigitize::OnOK()
{
    if (!Validate())
        return false;
    // The view the dialog was opened on comes before the one active now, so switching windows
    // while the dialog waits does not move the drawing to another map.
    zr::CDlgMapView* view = m_view ? m_view.data() : zr::GetActiveMapView(m_frame);
    zr::MapPickRequest request;
    request.kind = zr::MapPickKind::Polyline;
    request.end = zr::MapPickEnd::RightPress;
    request.instruction = Tr("Draw the line with the left mouse button, and end the drawing with the right mouse button.",
                             "用鼠标左键画线，用右键结束绘制。");
    request.view = view;
    request.frame = &m_frame;
    // Runs after OnOK has returned and uses the dialog through this, so the dialog must stay alive
    // until the pick has ended.
    request.completed = [this](const std::vector<zr::model::D2DPoint>& points, zr::ZrPageView&) {
        OnLinePicked(points);
    };
    return zr::MapPickSession::Instance().Start(*this, std::move(request));
}

// Finishes the work once the line is drawn. The fields are read here and not copied at OK, so they
// must not change while the user draws.
bool CDlgDigitize::OnLinePicked(const std::vector<zr::model::D2DPoint>& points)
{
    zr::GridRaster grid;
    // The grid is read only now, so the values are those in the file when the line was finished,
    // not when OK was pressed.
    const zr::GridReadResult read = zr::ReadGridFile(GridPath(), grid);
    // A grid that cannot be read is named; the points are still written,
    // each without a value.
    if (!read.Ok())
        zr::ZrMessageBox::Warning(read.Message() + QLatin1Char('\n') + QDir::toNativeSeparators(GridPath()),
                                  DigitiseCaption(), this);
    // Text that is no integer, or one too large for int, leaves digitsOk false and gives 10
    // digits; "6" gives 6.
    bool digitsOk = false;
    const int digits = m_digits->text().trimmed().toInt(&digitsOk);
    const QStringList rows = zr::digitise::XyzRows(points, grid, m_prefix->text(), m_separator->text(),
                                                   digitsOk ? digits : 10);
    QString error;
    if (!zr::digitise::WriteXyzFile(OutputPath(), rows, m_mode->currentIndex() == 0, &error)) {
        zr::ZrMessageBox::Warning(Tr("The file <%1> could not be written: %2", "无法写入文件 <%1>：%2")
                                      .arg(QDir::toNativeSeparators(OutputPath()), error),
                                  DigitiseCaption(), this);
        // Brings the dialog back with its fields intact after a failed write, so another output
        // file can be chosen. The next OK starts a new pick, and the line is drawn again.
        show();
        return false;
    }
    zr::ZrMessageBox::Info(Tr("The file <%1> was generated successfully", "文件 <%1> 生成成功").arg(m_outputName),
                           DigitiseCaption(), this);
    // Saved before accept, which ends the dialog and leads to its deletion.
    WriteSettings();
    accept();
    return true;
}

namespace zr {

// Returns as soon as the dialog is open; the outcome arrives through ended, true only when the
// file was written. Without an active map view no dialog opens and ended is not called.
void DigitiseOnMap(CMainFrame& frame, std::function<void(bool written)> ended)
{
    CDlgMapView* view = GetActiveMapView(frame);
    if (!view)
        return;
    // Created on the heap because it outlives this function; the callback given to Open disposes
    // of it.
    auto* dlg = new CDlgDigitize(frame, view, &frame);
    // The map drawn on may go while the dialog waits or the user draws: the
    // dialog then ends rejected and nothing is written.
    RejectDialogWhenGone(*dlg, {view, view->GetMapDoc()});
    ZrOpenDialog::Open(*dlg, [dlg, ended = std::move(ended)](int result) {
        // The callback is optional, and the registered command passes none.
        if (ended)
            ended(result == QDialog::Accepted);
        // Deletion is deferred because this can run inside the dialog's own accept call, where
        // OnLinePicked has still to return.
        dlg->deleteLater();
    });
}

void InstallDigitiseCommands(CMainFrame& frame)
{
    CMainFrame* main = &frame;
    frame.RegisterCommand(
        kCmdDigitise, [main] { DigitiseOnMap(*main); },
        [main] {
            // Looked up at every test, since the active view and its page can change between two
            // of them.
            CDlgMapView* view = GetActiveMapView(*main);
            return view && view->GetMapDoc() && view->GetMapDoc()->GetBasemap();
        });
}

} // namespace zr
