/*
 * Collects a grid, a node spacing, a method and an output name, then runs the resampling and the
 * write in one go when OK is pressed. Grids are held as paths only; the lookup given by the caller
 * turns a path into the grid each time one is needed. SetGridList fills both combo boxes and must
 * run before OK can do anything. OnOK checks the input, works out the new size, computes under the
 * progress display and writes last, so a cancelled or failed computation leaves no file touched.
 */
#include "map/dialogs/CDlgGridResampling.h"

#include "app/CMainFrame.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/raster/CGrdData.h"
#include "map/dialogs/GridResample.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using zr::mapdlg::Tr;

namespace {
const QString kDefaultOutput = QStringLiteral("Resampled Grid.grd");
QString Caption()
{
    return Tr("Grid Resampling", "网格重采样");
}
} // namespace

// The caller may replace the folder and the progress set here through SetOutputFolder and
// SetProgress.
CDlgGridResampling::CDlgGridResampling(GridLookup lookup, QWidget* parent)
    : CZoralDialogEx(parent), m_lookup(std::move(lookup)), m_outputFolder(ProcessTools::m_strProjectDir),
      m_progress(zr::FrameToolProgress())
{
    setWindowTitle(Caption());
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::GriddingFolder\\UtilitiesFolder\\GridResampling.htm"));

    m_grid = new QComboBox(this);
    m_grid->setToolTip(Tr("The open grid to resample", "要重采样的已打开网格"));
    SetControlId(m_grid, 2165);
    m_original = new QLineEdit(this);
    m_original->setReadOnly(true);
    m_original->setToolTip(Tr("The smaller cell size of the selected grid", "所选网格较小的网格间距"));
    SetControlId(m_original, 2186);
    m_spacing = new QLineEdit(this);
    m_spacing->setToolTip(Tr("The node spacing of the new grid, in map units", "新网格的节点间距（地图单位）"));
    SetControlId(m_spacing, 1117);
    m_method = new QComboBox(this);
    // OnOK casts the index of this list to zr::ResampleMethod, so the order of the items must stay
    // that of the enumerators.
    m_method->addItems({Tr("Inverse-Distance", "反距离加权"), Tr("Bilinear", "双线性"),
                        Tr("Nearest Neighbor", "最近邻点")});
    m_method->setCurrentIndex(0);
    m_method->setToolTip(Tr("How the new nodes take their values", "新节点取值的方法"));
    SetControlId(m_method, 2166);
    m_output = new QComboBox(this);
    // Editable, so that a new name can be typed as well as an open grid's name picked.
    m_output->setEditable(true);
    m_output->setToolTip(Tr("The name of the grid file to write", "要写出的网格文件名"));
    m_output->setCurrentText(kDefaultOutput);
    SetControlId(m_output, 1350);
    m_browse = new QPushButton(Tr("Browse", "浏览"), this);
    m_browse->setToolTip(Tr("Choose the output grid file and its folder", "选择输出网格文件及其文件夹"));
    SetControlId(m_browse, 1511);

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* form = new QFormLayout;
    form->addRow(label(Tr("Grid", "网格"), m_grid), m_grid);
    form->addRow(label(Tr("Original Grid Spacing", "原始网格间距"), m_original), m_original);
    form->addRow(label(Tr("Resampling Grid Spacing", "重采样网格间距"), m_spacing), m_spacing);
    form->addRow(label(Tr("Interpolation Method", "插值方法"), m_method), m_method);
    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(m_output, 1);
    outputRow->addWidget(m_browse);
    form->addRow(label(Tr("Output Grid", "输出网格"), m_output), outputRow);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Tr("OK", "确定"), QDialogButtonBox::AcceptRole);
    ok->setToolTip(Tr("Resample the grid and write the output file", "重采样网格并写出输出文件"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(Tr("Cancel", "取消"), QDialogButtonBox::RejectRole);
    cancel->setToolTip(Tr("Close without resampling", "不重采样直接关闭"));
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    // Keeps the original spacing in step with the user's choice; SetGridList silences this signal
    // and makes the call itself.
    connect(m_grid, &QComboBox::currentIndexChanged, this, [this] { ShowOriginalSpacing(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

void CDlgGridResampling::SetGridList(const QStringList& paths, int active)
{
    if (paths.isEmpty())
        return;
    m_paths = paths;
    // An index out of range falls back to the first grid: with 3 paths, an active of 5 or -1
    // becomes 0.
    m_active = (active >= 0 && active < paths.size()) ? active : 0;
    // clear() and the first addItem both change the current index, and each change would look up a
    // grid while the list is half filled. With the signals blocked, the single call at the end
    // does it once.
    const QSignalBlocker block(m_grid);
    m_grid->clear();
    m_output->clear();
    for (const QString& p : m_paths) {
        // Only file names are shown, so grids of the same name in two folders look alike; the
        // index into m_paths tells them apart.
        const QString name = QFileInfo(p).fileName();
        m_grid->addItem(name);
        m_output->addItem(name);
    }
    m_grid->setCurrentIndex(m_active);
    // clear() empties the edit text and the first item added becomes current, so without this line
    // the proposed output would be the name of an open grid.
    m_output->setCurrentText(kDefaultOutput);
    ShowOriginalSpacing();
}

void CDlgGridResampling::SetOutputFolder(const QString& folder)
{
    m_outputFolder = folder;
}

void CDlgGridResampling::ShowOriginalSpacing()
{
    const int i = m_grid->currentIndex();
    // The index is -1 while the list is empty, and a dialog made without a lookup has nothing to
    // ask.
    if (i < 0 || i >= m_paths.size() || !m_lookup)
        return;
    // Cells of 25 by 10 show as "10.000000". asprintf ignores the user's locale, so the decimal
    // sign is a point.
    if (const CGrdData* grid = m_lookup(m_paths[i]))
        m_original->setText(QString::asprintf("%f", std::min(grid->GetXCellSize(), grid->GetYCellSize())));
}

void CDlgGridResampling::OnBrowse()
{
    const QString start = QDir(m_outputFolder).filePath(m_output->currentText());
    const QString chosen = zr::ZrFilePicker::GetSaveFileName(Tr("Output Grid File", "输出网格文件"), start,
                                                             Tr("Grid files (*.grd)", "grd文件(*.grd)"), this);
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    m_output->setCurrentText(info.fileName());
    // Only the folder is stored here; the name stays in the combo box, where it can still be
    // edited before OK joins the two.
    m_outputFolder = QDir::toNativeSeparators(info.absolutePath() + QLatin1Char('/'));
}

// The return value tells whether the dialog has ended, not whether a grid was made: a cancelled
// run and a failed write both reject the dialog and return true. A caller that wants the file
// looks at the dialog's result or at OutputPath().
bool CDlgGridResampling::OnOK()
{
    ClearCheckSet();
    AddCheckComboBox(m_grid, kTextNotEmpty, true);
    AddCheckComboBox(m_method, kTextNotEmpty, true);
    AddCheckComboBox(m_output, kTextNotEmpty, true);
    AddCheckEditBox(m_original, kReal, true);
    AddCheckEditBox(m_spacing, kReal, true);
    if (!CheckControlSet())
        return false;

    const int gridIndex = m_grid->currentIndex();
    if (gridIndex < 0 || gridIndex >= m_paths.size())
        return false;
    const QString gridPath = m_paths[gridIndex];
    const double spacing = m_spacing->text().trimmed().toDouble();
    const auto method = static_cast<zr::ResampleMethod>(m_method->currentIndex());
    // The extension is settled before the path is built, so the question about replacing concerns
    // the very file that is written later.
    const QString name = zr::WithGridExtension(m_output->currentText().trimmed());
    // With the folder "D:/maps" and the name "a.grd" this gives "D:/maps/a.grd"; an absolute name
    // is taken as it is, since QDir::filePath does not prepend the folder to it.
    const QString path = m_outputFolder.isEmpty() ? name : QDir(m_outputFolder).filePath(name);

    if (QFileInfo::exists(path)
        && !zr::ZrMessageBox::AskYesNo(Tr("The output grid already exists, whether to replace it?",
                                           "输出网格已存在，是否替换？"),
                                        Caption(), this))
        return false;
    // Looked up afresh rather than remembered from the selection, because the grid may have been
    // closed since then and the lookup then gives null.
    const CGrdData* grid = m_lookup ? m_lookup(gridPath) : nullptr;
    if (!grid) {
        zr::ZrMessageBox::Show(Tr("The grid was not found!", "未找到该网格！"), CMainFrame::AppTitle(),
                               QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    }
    // Sizes are checked before the progress shows: a spacing that cannot
    // work keeps the dialog open for another one.
    zr::GridGeometry geometry;
    const zr::ResampleStatus sized = zr::ResampledGeometry(grid->Geometry(), spacing, geometry);
    if (sized != zr::ResampleStatus::Done) {
        zr::ZrMessageBox::Show(zr::ResampleStatusMessage(sized), Caption(), QMessageBox::Ok, QMessageBox::Warning,
                               this);
        return false;
    }

    // Each function of m_progress may be unset and is tested before its call. Once begin has run,
    // every way out below must call end, or the progress display would stay up.
    if (m_progress.begin)
        m_progress.begin(Tr("Grid Resampling...", "网格重采样..."), 500);
    std::vector<double> values;
    // Without a step function the callback always returns true and the run goes on to its end;
    // otherwise the answer of step decides after it is told the row and the row count.
    const zr::ResampleStatus status = zr::ResampleGrid(
        *grid, spacing, method,
        [this](int row, int rows) { return !m_progress.step || m_progress.step(row, rows); }, geometry, values);
    if (status == zr::ResampleStatus::Cancelled) {
        if (m_progress.end)
            m_progress.end();
        reject();
        return true;
    }
    if (status != zr::ResampleStatus::Done) {
        // The progress ends before the message box opens, so that the box does not have to wait on
        // top of a running display. The dialog then stays open for other settings.
        if (m_progress.end)
            m_progress.end();
        zr::ZrMessageBox::Show(zr::ResampleStatusMessage(status), Caption(), QMessageBox::Ok, QMessageBox::Warning,
                               this);
        return false;
    }
    QString error;
    const bool written = zr::WriteNativeGrid(path, geometry, values, &error);
    values = {};
    if (m_progress.end)
        m_progress.end();
    if (!written) {
        // The writer's own message is preferred; the general text stands in when it gave none.
        zr::ZrMessageBox::Show(error.isEmpty() ? Tr("Failed to write to the file", "写入文件失败") : error,
                               CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
        // Nothing to open: the opener must not look for the file.
        reject();
        return true;
    }
    // Set only after a successful write, and before accept(), so that whatever reacts to the
    // accepted signal can already read the path.
    m_outputPath = path;
    accept();
    return true;
}
