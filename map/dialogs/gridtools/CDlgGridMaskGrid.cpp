/*
 * Takes two open grids, a mode and an output name from the user and cuts one grid by the valid
 * data of the other into a new file. The owner hands over the grid list, output folder, settings
 * file and frame first, then calls Initialize, which fills the lists and puts the remembered
 * inputs back. OK reaches OnOK through accept: it checks the inputs, settles the output path,
 * hides the dialog, runs ClipGridByGridOutline and closes with the outcome. A row of either grid
 * list doubles as an index into m_grids, so the lists and m_grids must keep the same order.
 */
#include "map/dialogs/gridtools/CDlgGridMaskGrid.h"

#include "app/CMainFrame.h"
#include "app/progress/ZrBusyGuard.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "map/dialogs/FormRows.h"
#include "map/dialogs/GridFileFilter.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/gridtools/GridToolFiles.h"
#include "map/dialogs/open/ZrGridPlacement.h"
#include "platform/paths/ZrPath.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using zr::mapdlg::Tr;

namespace zr::gridtools {

namespace {

// The first three keys store row numbers, not names, so a remembered grid row stands for whichever
// grid has that place in the list next time.
const QString kMaskGridReferKey = QStringLiteral("ReferGrid");
const QString kMaskGridClipKey = QStringLiteral("MaskGrid");
const QString kMaskGridModeKey = QStringLiteral("Mode");
const QString kMaskGridOutputKey = QStringLiteral("OutGridName");

QString MaskGridCaption() { return Tr("Gridding", "网格化"); }

} // namespace

CDlgGridMaskGrid::CDlgGridMaskGrid(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Clip Grid according to the Outline of Another Grid", "按另一网格的轮廓裁剪网格"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::GriddingFolder\\UtilitiesFolder\\ClipGridAccordingToTheOutlineOfAnotherGrid.htm"));

    m_reference = new QComboBox(this);
    m_reference->setToolTip(Tr("The open grid whose valid data gives the outline", "以其有效数据为轮廓的已打开网格"));
    m_clip = new QComboBox(this);
    m_clip->setToolTip(Tr("The open grid to cut", "要裁剪的已打开网格"));
    m_mode = new QComboBox(this);
    m_mode->setToolTip(Tr("Keep the cells over the reference grid's data, or those outside it",
                          "保留参考网格数据范围内的网格点，或范围外的网格点"));
    m_output = new QLineEdit(this);
    m_output->setToolTip(Tr("Name of the new grid file (.grd)", "新网格文件名（.grd）"));
    m_browse = new QPushButton(Tr("Browse", "浏览"), this);
    m_browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browse->setToolTip(Tr("Choose where the new grid is written", "选择新网格的保存位置"));
    // Width follows a fixed 28 characters instead of the longest entry, so a long grid path cannot
    // stretch the dialog.
    for (QComboBox* list : {m_reference, m_clip}) {
        list->setMinimumContentsLength(28);
        list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    }

    auto* form = new QFormLayout;
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    mapdlg::AddFormRow(*form, this, Tr("Reference Grid", "参考网格"), m_reference);
    mapdlg::AddFormRow(*form, this, Tr("Clip Grid", "裁剪网格"), m_clip);
    mapdlg::AddFormRow(*form, this, Tr("Retain Location", "保留位置"), m_mode);
    mapdlg::AddFormRow(*form, this, Tr("Output Grid", "输出网格"), m_output, m_browse);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(zrtool::MakeToolButtons(this, Tr("Clip the grid and open the result", "裁剪网格并打开结果")));
    setMinimumWidth(480);

    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

void CDlgGridMaskGrid::SetGridList(const QStringList& paths)
{
    if (!paths.isEmpty())
        m_grids = paths;
}

void CDlgGridMaskGrid::SetOutputFolder(const QString& folder)
{
    // The trailing separator is needed because OnBrowse and OnOK join folder and name by plain
    // concatenation. An empty folder stays empty, which OnOK takes as "use the clip grid's
    // folder".
    m_outputFolder = folder.isEmpty() ? QString() : WithTrailingSlash(NormalizeSeparators(folder));
}

void CDlgGridMaskGrid::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_settings = mapdlg::MapDialogSettings(iniPath, QString::fromLatin1(kSettingsSection), projectFolder);
}

// The lists are filled before the remembered rows are applied, since a row can only be selected
// once it exists.
void CDlgGridMaskGrid::Initialize()
{
    mapdlg::ListOpenGrids(*m_reference, m_grids, -1);
    mapdlg::ListOpenGrids(*m_clip, m_grids, -1);
    m_mode->clear();
    // The order is fixed: OnOK reads row 1 as External, and StoreSettings saves the row number.
    m_mode->addItems({Tr("Internal", "内部"), Tr("External", "外部")});
    m_mode->setCurrentIndex(0);
    m_settings.ApplyIndex(m_reference, kMaskGridReferKey);
    m_settings.ApplyIndex(m_clip, kMaskGridClipKey);
    m_settings.ApplyIndex(m_mode, kMaskGridModeKey);
    m_settings.ApplyText(m_output, kMaskGridOutputKey);
}

// Splits the chosen path: the folder goes to m_outputFolder and only the file name to the edit
// box. OnOK joins the two again, so a name typed later still lands in the chosen folder.
// Cancelling changes nothing.
void CDlgGridMaskGrid::OnBrowse()
{
    const QString chosen = ZrFilePicker::GetSaveFileName(Tr("Reference Grid File", "参考网格文件"),
                                                         m_outputFolder + m_output->text().trimmed(),
                                                         Tr("Zoral Binary Grid (*.grd)", "Zoral二进制网格 (*.grd)"), this);
    if (chosen.isEmpty())
        return;
    const QString path = NormalizeSeparators(chosen);
    m_outputPath = path;
    m_outputFolder = FolderOf(path);
    m_output->setText(FileNameOf(path));
}

// Runs once the clip has returned, whatever its status, so the inputs are kept even after a
// cancelled or failed clip; a refused check or a declined overwrite never gets here.
void CDlgGridMaskGrid::StoreSettings()
{
    m_settings.SetText(kMaskGridReferKey, QString::number(m_reference->currentIndex()));
    m_settings.SetText(kMaskGridClipKey, QString::number(m_clip->currentIndex()));
    m_settings.SetText(kMaskGridModeKey, QString::number(m_mode->currentIndex()));
    m_settings.SetText(kMaskGridOutputKey, m_output->text());
    m_settings.Write();
}

// Everything that can refuse the input comes before hide(), so a false return leaves the dialog on
// screen with its inputs intact. Past that point the dialog ends through done().
bool CDlgGridMaskGrid::OnOK()
{
    ClearCheckSet();
    AddCheckComboBox(m_reference, kTextNotEmpty, true);
    AddCheckComboBox(m_clip, kTextNotEmpty, true);
    AddCheckComboBox(m_mode, kTextNotEmpty, true);
    AddCheckEditBox(m_output, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const int ref = m_reference->currentIndex();
    const int clip = m_clip->currentIndex();
    // currentIndex() is -1 when nothing is selected, and at() needs a valid index, so both rows
    // are tested against m_grids first.
    if (ref < 0 || ref >= m_grids.size() || clip < 0 || clip >= m_grids.size())
        return false;
    const QString referencePath = m_grids.at(ref);
    const QString clipPath = m_grids.at(clip);
    // Kept for the caller, which looks up the source grid by this path after the dialog has
    // closed.
    m_clipPath = clipPath;
    const GridOutlineMode mode = m_mode->currentIndex() == 1 ? GridOutlineMode::External : GridOutlineMode::Internal;

    const QString name = m_output->text().trimmed();
    if (!IsFitFileName(name)) {
        ZrMessageBox::Show(ForbiddenFileNameText(), Tr("Tip!", "提示"), QMessageBox::Ok, QMessageBox::Information,
                           this);
        return false;
    }
    // Without a project the new grid goes beside the grid it is cut from,
    // never into whatever folder the program was started in.
    const QString folder = m_outputFolder.isEmpty() ? FolderOf(NormalizeSeparators(clipPath)) : m_outputFolder;
    const QString outputPath = folder + gridplace::WithGridSuffix(name);
    // The test uses the finished name with its suffix, the very path that will be written. The
    // question comes up only if that file exists, and any answer but OK returns to the dialog.
    if (QFileInfo::exists(outputPath) &&
        ZrMessageBox::Show(Tr("The current grid file already exists, Whether to overwrite it?", "当前网格文件已存在，是否覆盖？"),
                           MaskGridCaption(), QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Question,
                           this) != QMessageBox::Ok)
        return false;
    m_outputPath = outputPath;

    hide();
    GridToolResult result;
    {
        // The inner block ends the busy state and the progress display before the message box
        // below and before done() lets the caller open the result.
        ZrBusyGuard busy(m_busyDocument);
        if (m_frame) {
            m_frame->SetProgressText(Tr("Clip grid according to outline of another grid...", "按另一网格的轮廓裁剪网格..."));
            m_frame->BeginProgress(500);
            m_frame->StepProgress(0, 100);
        }
        CMainFrame* frame = m_frame;
        // With no frame the callback answers true for each call; with one, a zero from
        // StepProgress is passed on as false.
        result = ClipGridByGridOutline(referencePath, clipPath, outputPath, mode, [frame](int row, int rows) {
            return !frame || frame->StepProgress(row, rows) != 0;
        });
        if (m_frame)
            m_frame->EndProgress();
    }
    StoreSettings();
    // A cancelled clip closes without a message. The box belongs to the parent window because this
    // dialog is already hidden.
    if (result.status == GridToolStatus::Empty || result.status == GridToolStatus::Failed)
        ZrMessageBox::Show(result.message, Tr("Tip!", "提示"), QMessageBox::Ok,
                           result.status == GridToolStatus::Empty ? QMessageBox::Information : QMessageBox::Warning,
                           parentWidget());
    // m_outputPath is set even when the clip fails, so the caller must look at the dialog's result
    // before using OutputPath.
    done(result.Ok() ? QDialog::Accepted : QDialog::Rejected);
    return true;
}

// The base accept() is left out on purpose: it would close the dialog even when OnOK refuses the
// input.
void CDlgGridMaskGrid::accept()
{
    OnOK();
}

} // namespace zr::gridtools
