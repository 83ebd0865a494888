/*
 * Turns the points of three database columns into a native grid file by inverse-distance or
 * kriging interpolation. The constructor proposes columns and defaults, restoreInputs lays the
 * stored choices over them, and OnOK checks the fields, collects the points, settles extent, cell
 * size and radius, runs the gridder and stores the inputs. m_param carries the method settings
 * between the main fields, the options dialog and the gridder. m_points is filled by collect and
 * emptied again once a run or a variogram estimate is over. The output name follows the value
 * column until the user types or picks one.
 */
#include "database/gridding/CDlgGriding.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "database/columns/ZrDialogText.h"
#include "database/gridding/CDlgGridingOptions.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/gridding/Gridder.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;
namespace zg = zr::gridding;
namespace zd = zr::griddlg;

namespace {

// A file name made from a column name: characters a file system may refuse
// become '_'.
QString SafeFileStem(const QString& text)
{
    // Characters are replaced one for one, so "Mag (nT)" becomes "Mag__nT_". Letters of any script
    // pass, as isLetterOrNumber is not limited to ASCII.
    QString out;
    for (QChar c : text)
        out += (c.isLetterOrNumber() || c == u'-' || c == u'_' || c == u'.') ? c : QChar(u'_');
    return out.isEmpty() ? QStringLiteral("grid") : out;
}

// Empty text leaves `out` as it is; false for text that is no finite number.
bool ReadOptionalNumber(const QLineEdit* edit, double& out, bool& given)
{
    // `out` is written only once the number is known to be good, so callers put their default in
    // it first. False with `given` set means there is text that cannot be used.
    const QString text = edit->text().trimmed();
    given = !text.isEmpty();
    if (!given)
        return true;
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Each item carries its column index as item data, which collect reads back. A null database gives
// an empty list. When nothing is proposed the first column is current, because Qt selects the
// first item added to an empty list.
QComboBox* ColumnCombo(QWidget* parent, ZrDataBase* db, int select, const QString& tip)
{
    auto* combo = new QComboBox(parent);
    const int count = db ? db->GetChannelCount() : 0;
    for (int i = 0; i < count; ++i)
        combo->addItem(db->GetChannelName(i), i);
    if (select >= 0 && select < count)
        combo->setCurrentIndex(select);
    combo->setToolTip(tip);
    return combo;
}

} // namespace

// The database is kept as a bare pointer and used until the run has ended, so it must outlive the
// dialog. A null one is tolerated: the column lists stay empty, and restoreInputs, saveInputs and
// collect test for it.
CDlgGriding::CDlgGriding(ZrDataBase* db, const QString& projectDir, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_projectDir(projectDir), m_progress(zr::FrameToolProgress())
{
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\DrawGrid.htm"));
    setWindowTitle(Lang("Grid Data", "数据网格化"));
    m_param.nMethod = zg::GRIDING_METHOD_IDW;
    auto* top = new QVBoxLayout(this);

    auto* data = new QGroupBox(Lang("Data", "数据"), this);
    auto* dform = new QFormLayout(data);
    // The current pair (or the one its names tell) and a column of
    // measured values, never a coordinate.
    int xIndex = -1, yIndex = -1;
    if (db)
        db->ProposedCoordinateColumns(xIndex, yIndex);
    const int zIndex = db ? db->ProposedValueColumn(xIndex, yIndex) : -1;
    m_x = ColumnCombo(data, db, xIndex, Lang("Column of the x coordinates", "X 坐标列"));
    m_y = ColumnCombo(data, db, yIndex, Lang("Column of the y coordinates", "Y 坐标列"));
    m_z = ColumnCombo(data, db, zIndex, Lang("Column of the values to grid", "要网格化的数据列"));
    m_lines = new QComboBox(data);
    // The items must stand in the order of zd::LineScope: the enum sets the index below, and
    // collect casts the index back to it.
    m_lines->addItems({Lang("Current Line", "当前测线"), Lang("Selected Lines", "选中测线"), Lang("All Lines", "所有测线")});
    m_lines->setCurrentIndex(int(zd::LineScope::All));
    m_lines->setToolTip(Lang("Lines whose points are gridded", "参与网格化的测线"));
    dform->addRow(Lang("X Column:", "X 列:"), m_x);
    dform->addRow(Lang("Y Column:", "Y 列:"), m_y);
    dform->addRow(Lang("Value Column:", "数据列:"), m_z);
    dform->addRow(Lang("Lines:", "测线:"), m_lines);
    top->addWidget(data);

    auto* method = new QGroupBox(Lang("Method", "方法"), this);
    auto* mform = new QFormLayout(method);
    m_method = new QComboBox(method);
    // The positions matter: readFields takes index 1 for kriging and any other for inverse
    // distance, and the stored setting is an index as well.
    m_method->addItems({Lang("Inverse-Distance", "距离反比"), Lang("Kriging", "克里金")});
    m_method->setToolTip(Lang("Interpolation method", "插值方法"));
    m_cell = new QLineEdit(method);
    m_cell->setPlaceholderText(Lang("automatic", "自动"));
    m_cell->setToolTip(Lang("Distance between grid nodes; empty: a hundredth of the longer side",
                            "网格节点间距；留空则取较长边的百分之一"));
    m_radius = new QLineEdit(method);
    m_radius->setPlaceholderText(Lang("diagonal of the extent", "范围对角线"));
    m_radius->setToolTip(Lang("Points farther from a node are not used; empty: the diagonal of the data",
                              "距节点更远的点不参与计算；留空则取数据范围的对角线"));
    // Fifteen digits show 0.1 as 0.1 and not as 0.10000000000000001. OnOptions writes the power
    // back in the same form.
    m_power = new QLineEdit(QString::number(m_param.dPower, 'g', 15), method);
    m_power->setToolTip(Lang("Inverse-distance weights fall with distance to this power",
                             "距离反比权重随距离的幂次衰减"));
    m_options = new QPushButton(Lang("Options...", "选项..."), method);
    m_options->setToolTip(Lang("Search and variogram settings of the method", "该方法的搜索与变差函数设置"));
    auto* methodRow = new QHBoxLayout;
    methodRow->addWidget(m_method, 1);
    methodRow->addWidget(m_options);
    mform->addRow(Lang("Method:", "方法:"), methodRow);
    mform->addRow(Lang("Cell Size:", "网格间距:"), m_cell);
    mform->addRow(Lang("Search Radius:", "搜索半径:"), m_radius);
    mform->addRow(Lang("Power:", "幂次:"), m_power);
    top->addWidget(method);

    auto* extent = new QGroupBox(Lang("Extent (empty: data extent)", "范围（留空取数据范围）"), this);
    auto* egrid = new QGridLayout(extent);
    m_minX = new QLineEdit(extent);
    m_maxX = new QLineEdit(extent);
    m_minY = new QLineEdit(extent);
    m_maxY = new QLineEdit(extent);
    const QString extentTip = Lang("Empty: taken from the data", "留空则取自数据");
    for (QLineEdit* e : {m_minX, m_maxX, m_minY, m_maxY}) {
        e->setPlaceholderText(Lang("data", "数据"));
        e->setToolTip(extentTip);
    }
    egrid->addWidget(new QLabel(Lang("X Min:", "X 最小:"), extent), 0, 0);
    egrid->addWidget(m_minX, 0, 1);
    egrid->addWidget(new QLabel(Lang("X Max:", "X 最大:"), extent), 0, 2);
    egrid->addWidget(m_maxX, 0, 3);
    egrid->addWidget(new QLabel(Lang("Y Min:", "Y 最小:"), extent), 1, 0);
    egrid->addWidget(m_minY, 1, 1);
    egrid->addWidget(new QLabel(Lang("Y Max:", "Y 最大:"), extent), 1, 2);
    egrid->addWidget(m_maxY, 1, 3);
    top->addWidget(extent);

    auto* out = new QHBoxLayout;
    out->addWidget(new QLabel(Lang("Output Grid:", "输出网格:"), this));
    // DefaultOutputPath takes the file name from the current value column, so this field is made
    // after m_z has been filled.
    m_output = new QLineEdit(DefaultOutputPath(), this);
    m_output->setToolTip(Lang("The native grid file to write", "要写出的网格文件"));
    m_output->setMinimumWidth(320);
    m_browse = new QPushButton(Lang("Browse...", "浏览..."), this);
    m_browse->setToolTip(Lang("Choose the output file", "选择输出文件"));
    out->addWidget(m_output, 1);
    out->addWidget(m_browse);
    top->addLayout(out);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Lang("OK", "确定"));
    buttons->button(QDialogButtonBox::Ok)->setToolTip(Lang("Grid the data and write the file", "网格化并写出文件"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Lang("Cancel", "取消"));
    buttons->button(QDialogButtonBox::Cancel)->setToolTip(Lang("Close without gridding", "不网格化并关闭"));
    top->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgGriding::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_options, &QPushButton::clicked, this, [this] { OnOptions(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    // textEdited is emitted for typing but not for setText, so the default names written by the
    // dialog itself do not count as the user's choice.
    connect(m_output, &QLineEdit::textEdited, this, [this] { m_outputEdited = true; });
    // A new value column renames the output only as long as the user has not given a name.
    connect(m_z, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_outputEdited)
            m_output->setText(DefaultOutputPath());
    });
    connect(m_method, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_power->setEnabled(index == zg::GRIDING_METHOD_IDW); });
    // Comes last because it needs all the fields, and after the connects so that changes to the
    // method or the value column can reach their handlers.
    restoreInputs();
}

namespace {
// restoreInputs and saveInputs must use the same pair of names; a change here would leave the
// inputs stored so far unread.
const char* const kDrawGridFamily = "Gridding";
const char* const kDrawGridTool = "DrawGrid";
} // namespace

void CDlgGriding::restoreInputs()
{
    if (!m_db)
        return;
    const zrtool::ZrToolSettings settings(m_db, QLatin1String(kDrawGridFamily), QLatin1String(kDrawGridTool));
    // Columns by name: the database's columns may have moved since.
    settings.RestoreText(m_x, QStringLiteral("XChannel"));
    settings.RestoreText(m_y, QStringLiteral("YChannel"));
    settings.RestoreText(m_z, QStringLiteral("ZChannel"));
    settings.RestoreIndex(m_lines, QStringLiteral("Lines"));
    settings.RestoreIndex(m_method, QStringLiteral("Method"));
    settings.RestoreText(m_cell, QStringLiteral("CellSize"));
    settings.RestoreText(m_radius, QStringLiteral("Radius"));
    settings.RestoreText(m_power, QStringLiteral("Power"));
    settings.RestoreText(m_minX, QStringLiteral("XMin"));
    settings.RestoreText(m_maxX, QStringLiteral("XMax"));
    settings.RestoreText(m_minY, QStringLiteral("YMin"));
    settings.RestoreText(m_maxY, QStringLiteral("YMax"));
    // The output follows the value column unless a folder was chosen: then
    // the default name goes in that folder.
    const QString folder = settings.Read(QStringLiteral("OutputDir"));
    // A stored folder that has since been removed is ignored, and the default falls back to the
    // project folder.
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        m_outputFolder = folder;
    // Set outright and not left to the handler of m_z: that one stays silent when the restored
    // column was already current, and m_outputFolder was not yet known when the column was
    // restored.
    m_output->setText(DefaultOutputPath());
}

// The number fields are stored as typed. One left empty stays empty, so the next run works out its
// cell size, radius or extent from its own data instead of reusing values that fitted this one.
void CDlgGriding::saveInputs()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings settings(m_db, QLatin1String(kDrawGridFamily), QLatin1String(kDrawGridTool));
    settings.Write(QStringLiteral("XChannel"), m_x->currentText());
    settings.Write(QStringLiteral("YChannel"), m_y->currentText());
    settings.Write(QStringLiteral("ZChannel"), m_z->currentText());
    settings.WriteIndex(QStringLiteral("Lines"), m_lines->currentIndex());
    settings.WriteIndex(QStringLiteral("Method"), m_method->currentIndex());
    settings.Write(QStringLiteral("CellSize"), m_cell->text().trimmed());
    settings.Write(QStringLiteral("Radius"), m_radius->text().trimmed());
    settings.Write(QStringLiteral("Power"), m_power->text().trimmed());
    settings.Write(QStringLiteral("XMin"), m_minX->text().trimmed());
    settings.Write(QStringLiteral("XMax"), m_maxX->text().trimmed());
    settings.Write(QStringLiteral("YMin"), m_minY->text().trimmed());
    settings.Write(QStringLiteral("YMax"), m_maxY->text().trimmed());
    // Only the folder is remembered, not the file name: for /work/maps/a.grd this stores
    // /work/maps, and restoreInputs builds a new name in it.
    settings.Write(QStringLiteral("OutputDir"), QFileInfo(OutputPath()).absolutePath());
    settings.Save();
}

// The remembered folder comes before the project folder, and the current directory is the last
// resort. The name joins database and column: survey.dat with the column Mag gives survey_Mag.grd.
// Without a database the column alone names the file.
QString CDlgGriding::DefaultOutputPath() const
{
    const QString dir = !m_outputFolder.isEmpty() ? m_outputFolder
                        : m_projectDir.isEmpty()   ? QDir::currentPath()
                                                   : m_projectDir;
    const QString db = m_db ? QFileInfo(m_db->GetDbName()).completeBaseName() : QString();
    const QString column = m_z ? m_z->currentText() : QString();
    const QString stem = db.isEmpty() ? SafeFileStem(column) : SafeFileStem(db + QLatin1Char('_') + column);
    return QDir(dir).filePath(stem + QStringLiteral(".grd"));
}

QString CDlgGriding::OutputPath() const
{
    return m_output->text().trimmed();
}

void CDlgGriding::OnBrowse()
{
    const QString chosen = zr::ZrFilePicker::GetSaveFileName(Lang("Output Grid", "输出网格"), OutputPath(),
                                                             QStringLiteral("Grid (*.grd)"), this);
    if (chosen.isEmpty())
        return;
    // setText does not emit textEdited, so the flag is set by hand; otherwise the next change of
    // the value column would replace the chosen path.
    m_output->setText(chosen);
    m_outputEdited = true;
}

// Brings the method and power from the fields into m_param. OnOptions and OnOK both call it first,
// so the options dialog and the gridder work with what the user sees. After a false return the
// method is already updated, but the power keeps its earlier value.
bool CDlgGriding::readFields()
{
    m_param.nMethod = m_method->currentIndex() == 1 ? zg::GRIDING_METHOD_KRIGING : zg::GRIDING_METHOD_IDW;
    bool ok = false;
    const double power = m_power->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(power) || power < 0.0 || power > 50.0) {
        zr::ZrMessageBox::Warning(Lang("The power must be a number from 0 to 50.", "幂次必须是 0 到 50 之间的数。"),
                                  QStringLiteral("Tip!"), this);
        m_power->setFocus();
        return false;
    }
    m_param.dPower = power;
    return true;
}

// Leaves points in m_points only with the status Ok; what was read before a cancel or an error is
// dropped. Ok can still come with an empty list, so callers test for that as well.
zd::CollectStatus CDlgGriding::collect()
{
    m_points.clear();
    if (!m_db)
        return zd::CollectStatus::BadColumn;
    if (m_progress.begin)
        m_progress.begin(Lang("Reading the points...", "正在读取数据点..."), 500);
    // The data of a combo without a selection converts to 0, which would mean the first column.
    // Callers therefore make sure that all three combos have one before they come here.
    const zd::CollectStatus status =
        zd::CollectGridPoints(*m_db, m_x->currentData().toInt(), m_y->currentData().toInt(),
                              m_z->currentData().toInt(), zd::LineScope(m_lines->currentIndex()), m_points,
                              [this](long long done, long long total) {
                                  // Without a step function the reading simply goes on; a false
                                  // answer from it asks for a stop.
                                  return !m_progress.step || m_progress.step(done, total);
                              });
    if (m_progress.end)
        m_progress.end();
    if (status != zd::CollectStatus::Ok)
        m_points.clear();
    return status;
}

void CDlgGriding::OnOptions()
{
    if (!readFields())
        return;
    // Only kriging needs the measured variogram, and reading the points for it can take long, so
    // inverse distance goes straight to the options dialog.
    if (m_param.nMethod == zg::GRIDING_METHOD_KRIGING && m_x->currentIndex() >= 0 && m_y->currentIndex() >= 0 &&
        m_z->currentIndex() >= 0) {
        // The measured variogram of the points the run would use.
        if (collect() == zd::CollectStatus::Ok && !m_points.empty()) {
            // The three lists belong together entry by entry, so they are replaced as one. When
            // the points cannot be read the options dialog still opens, without a fresh estimate.
            zg::ExperimentalVariogram ev;
            zg::EstimateVariogram(m_points, m_param, &ev);
            m_param.vecLagDistance = ev.distance;
            m_param.vecLagGamma = ev.gamma;
            m_param.vecLagPairs = ev.pairs;
        }
        // clear alone keeps the capacity; shrink_to_fit asks for the memory back while the options
        // dialog is open. OnOK collects the points anew.
        m_points.clear();
        m_points.shrink_to_fit();
    }
    CDlgGridingOptions dlg(m_param, this);
    // The power accepted in the options dialog has to go back into the field, because readFields
    // takes it from there and would otherwise overwrite it with the old text at the next OK.
    if (zr::ZrModalDialog::Run(dlg) == QDialog::Accepted)
        m_power->setText(QString::number(m_param.dPower, 'g', 15));
}

// Runs from the cheap checks to the costly work, so a wrong entry is reported before the points
// are read. Each failure returns false and leaves the dialog open.
bool CDlgGriding::OnOK()
{
    m_cancelled = false;
    ClearCheckSet();
    AddCheckComboBox(m_x, kTextNotEmpty, true, Lang("X Column", "X 列"));
    AddCheckComboBox(m_y, kTextNotEmpty, true, Lang("Y Column", "Y 列"));
    AddCheckComboBox(m_z, kTextNotEmpty, true, Lang("Value Column", "数据列"));
    // Cell size, radius and extent may be left empty, unlike the columns and the output; the
    // defaults for them are worked out from the points further down.
    AddCheckEditBox(m_cell, kPositiveReal, false, Lang("Cell Size", "网格间距"));
    AddCheckEditBox(m_radius, kPositiveReal, false, Lang("Search Radius", "搜索半径"));
    for (QLineEdit* e : {m_minX, m_maxX, m_minY, m_maxY})
        AddCheckEditBox(e, kReal, false, Lang("Extent", "范围"));
    AddCheckEditBox(m_output, kTextNotEmpty, true, Lang("Output Grid", "输出网格"));
    if (!CheckControlSet())
        return false;
    if (!readFields())
        return false;
    auto warn = [this](const QString& text) {
        zr::ZrMessageBox::Warning(text, QStringLiteral("Tip!"), this);
        return false;
    };
    const QString path = OutputPath();
    const QFileInfo info(path);
    if (!info.absoluteDir().exists())
        return warn(Lang("The folder of the output grid does not exist.", "输出网格所在的文件夹不存在。"));

    const zd::CollectStatus status = collect();
    if (status == zd::CollectStatus::Cancelled) {
        // No message follows a cancel, since the user asked for it; the flag records why OnOK
        // returned false.
        m_cancelled = true;
        return false;
    }
    if (status != zd::CollectStatus::Ok || m_points.empty())
        return warn(Lang("The chosen columns and lines hold no points to grid.", "所选的列和测线中没有可网格化的数据点。"));

    // Starts from the bounds of the points, and each filled field replaces one of them. With
    // points from 100 to 500 in x, an X Min of 200 gives 200 to 500, while 600 gives a reversed
    // range that is refused below. Points that share one x and leave both X fields empty are
    // refused as well, since the width is then zero.
    zd::Extent extent = zd::PointExtent(m_points);
    bool given = false;
    bool extentOk = ReadOptionalNumber(m_minX, extent.minX, given) && ReadOptionalNumber(m_maxX, extent.maxX, given) &&
                    ReadOptionalNumber(m_minY, extent.minY, given) && ReadOptionalNumber(m_maxY, extent.maxY, given);
    if (!extentOk || extent.maxX <= extent.minX || extent.maxY <= extent.minY)
        return warn(Lang("The grid extent must have a width and a height (X Max above X Min, Y Max above Y Min).",
                         "网格范围必须有宽度和高度（X 最大大于 X 最小，Y 最大大于 Y 最小）。"));
    // The default is taken after the typed bounds were applied, so it fits the area really
    // gridded. An empty field leaves it in place.
    double cell = zd::DefaultCellSize(extent);
    ReadOptionalNumber(m_cell, cell, given);
    zd::Message error;
    if (!zd::MakeGridGeometry(extent, cell, m_geometry, &error))
        return warn(error.Text());
    double radius = zd::DefaultSearchRadius(extent);
    ReadOptionalNumber(m_radius, radius, given);
    // Both axes get the same radius, which replaces whatever m_param held before.
    m_param.dRadiusX = radius;
    m_param.dRadiusY = radius;

    // options holds a pointer to this flag, so it has to stay alive until the gridder has
    // returned.
    std::atomic<bool> cancel{false};
    zg::GridRunOptions options;
    options.cancel = &cancel;
    options.progress = [this](int done, int total) { return !m_progress.step || m_progress.step(done, total); };
    if (m_progress.begin)
        m_progress.begin(Lang("Gridding...", "正在网格化..."), 500);
    zg::GridError gridError;
    // The gridder looks at the progress only while it runs; a cancel given
    // while the points were read must stop it before it starts.
    const zg::GridStatus result = m_progress.step && !m_progress.step(0, m_geometry.rows)
                                      ? zg::GridStatus::Cancelled
                                      : zg::GridPointsToFile(m_points, m_geometry, m_param, options, path, &gridError);
    if (m_progress.end)
        m_progress.end();
    // The points are given up whatever the result, since the user may choose other columns or
    // lines before trying again.
    m_points.clear();
    m_points.shrink_to_fit();
    if (result == zg::GridStatus::Cancelled) {
        m_cancelled = true;
        return false;
    }
    // The gridder gives its message in both languages, and the one of the current interface is
    // shown.
    if (result != zg::GridStatus::Ok)
        return warn(zr::IsEnglish() ? gridError.english : gridError.chinese);
    // Stored only after the file was written, so a failed or cancelled run does not replace the
    // remembered inputs.
    saveInputs();
    // Calls done because accept is overridden to call OnOK and would start the gridding again.
    done(QDialog::Accepted);
    return true;
}

// Does not call the base accept, so the dialog stays open unless OnOK has closed it through done.
void CDlgGriding::accept()
{
    OnOK();
}

// `path` comes in as the project folder for the default output and goes out as the absolute path
// of the grid, so a caller must set it again before a second call. Returns 1 when a grid was
// written, -1 when the user closed the dialog and 0 when there is nothing to grid; in the last two
// cases `path` is unchanged.
int GridingDlgEx(ZrDataBase* db, QString& path)
{
    if (!db)
        return 0;
    if (db->GetChannelCount() <= 0 || db->GetLineCount() <= 0) {
        zr::ZrMessageBox::Warning(Lang("The database holds no lines or columns to grid.", "数据库中没有可网格化的测线或列。"));
        return 0;
    }
    CDlgGriding dlg(db, path);
    if (zr::ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return -1;
    path = QFileInfo(dlg.OutputPath()).absoluteFilePath();
    return 1;
}
