/*
 * Collects the settings of a grid filter run, checks them, runs the filter and writes its two
 * result grids. The opener fills in the grid list and optionally the settings file before showing
 * the dialog; OnOK then goes from checks to questions, lookup, filtering and writing, and stores
 * the result paths only when all of that succeeded. The position in the grid combo is also the
 * index into m_paths, and both output names share one folder, m_outputFolder. Problems the user
 * can correct keep the dialog open, while a cancelled run or a failed write closes it as rejected.
 */
#include "map/dialogs/gridfilter/CDlgGridFilter.h"

#include "app/CMainFrame.h"
#include "libs/raster/CGrdData.h"
#include "map/dialogs/GridResample.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/gridfilter/GridFilter.h"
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

#include <vector>

using zr::mapdlg::Tr;

namespace {

const QString kSection = QStringLiteral("GridFilter");

QString FilterCaption()
{
    return Tr("2D Filter", "二维滤波");
}

// Two paths name one file (the files need not exist yet).
bool SameGridFile(const QString& a, const QString& b)
{
    // Works on the text of the paths, so "/data/x/../a.grd" and "/data/a.grd" compare equal even
    // when neither file exists.
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

// The output folder: the one Browse picked, else the input grid's own.
QString FolderOf(const QString& path)
{
    // For "/data/a.grd" this gives "/data/", in the platform's own separators.
    return QDir::toNativeSeparators(QFileInfo(path).absolutePath() + QLatin1Char('/'));
}

} // namespace

// Progress starts out with the main frame's hooks; SetProgress can replace them before a run.
CDlgGridFilter::CDlgGridFilter(GridLookup lookup, QWidget* parent)
    : CZoralDialogEx(parent), m_lookup(std::move(lookup)), m_progress(zr::FrameToolProgress())
{
    setWindowTitle(FilterCaption());
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::GriddingFolder\\UtilitiesFolder\\2DFilter.htm"));

    m_grid = new QComboBox(this);
    m_grid->setToolTip(Tr("The open grid to filter", "要滤波的已打开网格"));
    m_kind = new QComboBox(this);
    // The item positions are cast to GridFilterKind and saved as "Kind" in the settings, so the
    // order here must stay that of the enum. A new order would also change what saved settings
    // mean.
    m_kind->addItems({Tr("Moving Average", "滑动平均"), Tr("Gaussian", "高斯"), Tr("Laplacian", "拉普拉斯")});
    m_kind->setToolTip(Tr("The filter kernel", "滤波核"));
    m_window = new QLineEdit(QStringLiteral("3"), this);
    m_window->setToolTip(Tr("Width and height of the window in nodes, an odd number from 3 to 101",
                            "窗口的宽和高（节点数），3到101之间的奇数"));
    m_sigma = new QLineEdit(QStringLiteral("1"), this);
    m_sigma->setToolTip(Tr("Standard deviation of the Gaussian kernel in nodes", "高斯核的标准差（节点数）"));
    m_filtered = new QLineEdit(this);
    m_filtered->setToolTip(Tr("The grid file of the filtered values", "滤波结果网格文件"));
    m_remain = new QLineEdit(this);
    m_remain->setToolTip(Tr("The grid file of the remainder: input minus filtered", "剩余网格文件：输入减去滤波结果"));
    m_browseFiltered = new QPushButton(Tr("Browse", "浏览"), this);
    m_browseFiltered->setToolTip(Tr("Choose the filtered grid file", "选择滤波结果网格文件"));
    m_browseRemain = new QPushButton(Tr("Browse", "浏览"), this);
    m_browseRemain->setToolTip(Tr("Choose the remainder grid file", "选择剩余网格文件"));

    auto label = [this](const QString& text, QWidget* buddy) {
        auto* l = new QLabel(text, this);
        l->setBuddy(buddy);
        return l;
    };
    auto* form = new QFormLayout;
    form->addRow(label(Tr("Input Grid", "输入网格"), m_grid), m_grid);
    form->addRow(label(Tr("Filter", "滤波器"), m_kind), m_kind);
    form->addRow(label(Tr("Window Size (nodes)", "窗口大小（节点）"), m_window), m_window);
    form->addRow(label(Tr("Gaussian Sigma (nodes)", "高斯标准差（节点）"), m_sigma), m_sigma);
    auto* filteredRow = new QHBoxLayout;
    filteredRow->addWidget(m_filtered, 1);
    filteredRow->addWidget(m_browseFiltered);
    form->addRow(label(Tr("Filtered Grid", "滤波网格"), m_filtered), filteredRow);
    auto* remainRow = new QHBoxLayout;
    remainRow->addWidget(m_remain, 1);
    remainRow->addWidget(m_browseRemain);
    form->addRow(label(Tr("Remainder Grid", "剩余网格"), m_remain), remainRow);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(Tr("OK", "确定"), QDialogButtonBox::AcceptRole);
    ok->setToolTip(Tr("Filter the grid and write both output files", "滤波并写出两个输出文件"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(Tr("Cancel", "取消"), QDialogButtonBox::RejectRole);
    cancel->setToolTip(Tr("Close without filtering", "不滤波直接关闭"));
    // OK runs OnOK instead of accept(), so failed checks can leave the dialog open.
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_browseFiltered, &QPushButton::clicked, this, [this] { OnBrowse(0); });
    connect(m_browseRemain, &QPushButton::clicked, this, [this] { OnBrowse(1); });
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this] { OnKindChanged(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(460);
    // The items were added before the signal was connected, so the enabled states need this first
    // call. With Moving Average chosen the window is editable and sigma is not.
    OnKindChanged();
}

void CDlgGridFilter::SetGridList(const QStringList& paths, int active)
{
    // An empty list leaves the dialog as it was, including an earlier list.
    if (paths.isEmpty())
        return;
    m_paths = paths;
    // Holds back the combo's change signals while it is emptied and refilled, when its index does
    // not yet match m_paths.
    const QSignalBlocker block(m_grid);
    m_grid->clear();
    for (const QString& p : m_paths)
        m_grid->addItem(QFileInfo(p).fileName());
    // An active index outside the list, such as -1, falls back to the first grid.
    const int index = (active >= 0 && active < paths.size()) ? active : 0;
    m_grid->setCurrentIndex(index);
    const QString stem = QFileInfo(paths[index]).completeBaseName();
    // Names are proposed only for empty fields, so a name already there survives.
    // completeBaseName() drops just the last suffix: "dem.v1.grd" proposes "dem.v1_filtered.grd".
    if (m_filtered->text().isEmpty())
        m_filtered->setText(stem + QStringLiteral("_filtered.grd"));
    if (m_remain->text().isEmpty())
        m_remain->setText(stem + QStringLiteral("_remainder.grd"));
    // A folder set through SetWorkPath or Browse has precedence over the input grid's folder.
    if (m_outputFolder.isEmpty())
        m_outputFolder = FolderOf(paths[index]);
}

void CDlgGridFilter::SetSettingsFile(const QString& ini, const QString& projectFolder)
{
    // Kept even if the settings cannot be opened now, because OnOK opens them again to save.
    m_settingsIni = ini;
    m_projectFolder = projectFolder;
    const zr::mapdlg::MapDialogSettings s(ini, kSection, projectFolder);
    if (!s.IsOpen())
        return;
    bool ok = false;
    const int kind = s.Text(QStringLiteral("Kind")).toInt(&ok);
    // A missing, non-numeric or out-of-range value is ignored and the current filter stays. The
    // upper limit follows the number of combo items.
    if (ok && kind >= 0 && kind < m_kind->count())
        m_kind->setCurrentIndex(kind);
    s.ApplyText(m_window, QStringLiteral("Window"));
    s.ApplyText(m_sigma, QStringLiteral("Sigma"));
    // setCurrentIndex sends no signal when the index stays the same, so the fields are brought
    // into line explicitly.
    OnKindChanged();
}

void CDlgGridFilter::OnKindChanged()
{
    const auto kind = static_cast<zr::GridFilterKind>(m_kind->currentIndex());
    m_window->setEnabled(kind != zr::GridFilterKind::Laplacian);
    m_sigma->setEnabled(kind == zr::GridFilterKind::Gaussian);
}

void CDlgGridFilter::OnBrowse(int which)
{
    // 0 stands for the filtered grid, any other value for the remainder.
    QLineEdit* edit = which == 0 ? m_filtered : m_remain;
    const QString chosen = zr::ZrFilePicker::GetSaveFileName(Tr("Output Grid File", "输出网格文件"), OutputPath(edit),
                                                             Tr("Grid files (*.grd)", "grd文件(*.grd)"), this);
    if (chosen.isEmpty())
        return;
    const QFileInfo info(chosen);
    // The field shows the bare name and the folder goes to m_outputFolder. As both outputs share
    // that folder, picking one file also moves the other output if its field holds a relative
    // name.
    edit->setText(info.fileName());
    m_outputFolder = FolderOf(chosen);
}

QString CDlgGridFilter::OutputPath(const QLineEdit* edit) const
{
    const QString name = zr::WithGridExtension(edit->text().trimmed());
    // An absolute path typed by the user wins over the folder. Otherwise "out.grd" with the folder
    // "/data/" becomes "/data/out.grd"; without a folder the name stays relative.
    if (QFileInfo(name).isAbsolute() || m_outputFolder.isEmpty())
        return name;
    return QDir(m_outputFolder).filePath(name);
}

bool CDlgGridFilter::OnOK()
{
    // Returns false so that a branch can show its message and keep the dialog open in one
    // statement.
    const auto warn = [this](const QString& text) {
        zr::ZrMessageBox::Show(text, FilterCaption(), QMessageBox::Ok, QMessageBox::Warning, this);
        return false;
    };
    // OnOK can run several times while the dialog stays open, so the set of checks is built afresh
    // on each run.
    ClearCheckSet();
    AddCheckComboBox(m_grid, kTextNotEmpty, true);
    AddCheckEditBox(m_filtered, kTextNotEmpty, true);
    AddCheckEditBox(m_remain, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const int gridIndex = m_grid->currentIndex();
    if (gridIndex < 0 || gridIndex >= m_paths.size())
        return false;

    zr::GridFilterParams params;
    params.kind = static_cast<zr::GridFilterKind>(m_kind->currentIndex());
    // Starts as true because a kind that does not use a field skips its conversion. Leftover text
    // in the disabled window or sigma field therefore cannot block a Laplacian run.
    bool ok = true;
    if (params.kind != zr::GridFilterKind::Laplacian)
        params.window = m_window->text().trimmed().toInt(&ok);
    // Only text that is not an integer is caught here. A number such as 4 converts and is turned
    // down later by FilterGrid, with the same message.
    if (!ok)
        return warn(zr::GridFilterStatusMessage(zr::GridFilterStatus::BadWindow));
    if (params.kind == zr::GridFilterKind::Gaussian)
        params.sigma = m_sigma->text().trimmed().toDouble(&ok);
    if (!ok)
        return warn(zr::GridFilterStatusMessage(zr::GridFilterStatus::BadSigma));

    const QString filteredPath = OutputPath(m_filtered);
    const QString remainPath = OutputPath(m_remain);
    const QString inputPath = m_paths[gridIndex];
    // Compared after the folder and extension are applied, since "a.grd" and its absolute path are
    // different texts for one file.
    if (SameGridFile(filteredPath, remainPath))
        return warn(Tr("The filtered and the remainder grids must be different files!",
                       "滤波网格与剩余网格必须是不同的文件！"));
    if (SameGridFile(filteredPath, inputPath) || SameGridFile(remainPath, inputPath))
        return warn(Tr("An output grid cannot replace the input grid!", "输出网格不能覆盖输入网格！"));
    // Asked per file before any work is done. A No to either question returns to the dialog with
    // both files untouched.
    for (const QString& p : {filteredPath, remainPath}) {
        if (QFileInfo::exists(p)
            && !zr::ZrMessageBox::AskYesNo(
                Tr("The file %1 already exists, whether to replace it?", "文件%1已存在，是否替换？")
                    .arg(QFileInfo(p).fileName()),
                FilterCaption(), this))
            return false;
    }
    // Looked up only now, as the grid may have been closed while the dialog was open. An empty
    // lookup function counts as not found, because calling it would throw.
    const CGrdData* grid = m_lookup ? m_lookup(inputPath) : nullptr;
    if (!grid)
        return warn(Tr("The grid was not found!", "未找到该网格！"));

    // Each path out of OnOK below this point has to call m_progress.end once.
    if (m_progress.begin)
        m_progress.begin(Tr("2D Filter...", "二维滤波..."), 500);
    std::vector<double> filtered, remainder;
    const zr::GridFilterStatus status =
        zr::FilterGrid(grid->Geometry(), grid->Values(), params,
                       [this](int done, int total) { return !m_progress.step || m_progress.step(done, total); },
                       filtered, remainder);
    if (status == zr::GridFilterStatus::Cancelled) {
        if (m_progress.end)
            m_progress.end();
        reject();
        return true;
    }
    // Bad parameters, an empty grid or too little memory leave the dialog open, so the user can
    // change the input and try again.
    if (status != zr::GridFilterStatus::Done) {
        if (m_progress.end)
            m_progress.end();
        return warn(zr::GridFilterStatusMessage(status));
    }
    QString error;
    const bool written = zr::WriteGridPair(filteredPath, filtered, remainPath, remainder, grid->Geometry(), &error);
    // The progress display is closed before any message box for a failed write appears.
    if (m_progress.end)
        m_progress.end();
    if (!written) {
        zr::ZrMessageBox::Show(error, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, this);
        reject();
        return true;
    }
    // Settings are saved only after both grids are written, so values from a failed run are not
    // remembered.
    zr::mapdlg::MapDialogSettings s(m_settingsIni, kSection, m_projectFolder);
    if (s.IsOpen()) {
        s.SetText(QStringLiteral("Kind"), QString::number(m_kind->currentIndex()));
        s.SetText(QStringLiteral("Window"), m_window->text().trimmed());
        s.SetText(QStringLiteral("Sigma"), m_sigma->text().trimmed());
        s.Write();
    }
    // Set just before accept(), so the path getters describe a finished run.
    m_filteredPath = filteredPath;
    m_remainPath = remainPath;
    m_inputPath = inputPath;
    accept();
    return true;
}
