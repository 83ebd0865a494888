/*
 * Combines one grid file with a second grid or with a constant and writes the outcome as a native
 * grid. The constructor fills the fields with suggestions, SetSettingsFile then lays the
 * remembered inputs over them, and OnOK checks, reads, computes and writes before it stores the
 * inputs and closes the dialog. A step that fails leaves the dialog open with its fields as they
 * were, so the user can correct them and try again. GridMathDlg does all this in the needed order
 * and hands back the path written.
 */
#include "database/gridding/CDlgGridMath.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

#include "database/columns/ZrDialogText.h"
#include "database/gridding/ZrGridWork.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/raster/GridFile.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;
namespace zd = zr::griddlg;

namespace {

// With an empty list the index fails the range test and the field starts blank, waiting for a
// typed path.
QComboBox* GridCombo(QWidget* parent, const QStringList& grids, int select, const QString& tip)
{
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->addItems(grids);
    if (select >= 0 && select < grids.size())
        combo->setCurrentIndex(select);
    combo->setMinimumWidth(320);
    combo->setToolTip(tip);
    return combo;
}

// The row is made without a parent; the form takes ownership when it is passed to addRow. The
// stretch of 1 gives the field all the spare width, so the button keeps its own size.
QHBoxLayout* WithButton(QWidget* field, QPushButton* button)
{
    auto* row = new QHBoxLayout;
    row->addWidget(field, 1);
    row->addWidget(button);
    return row;
}

} // namespace

// The defaults set here have to stand by themselves, because SetSettingsFile returns without
// touching a field when there is no settings file yet.
CDlgGridMath::CDlgGridMath(const QStringList& grids, const QString& outputPath, QWidget* parent)
    : CZoralDialogEx(parent), m_progress(zr::FrameToolProgress())
{
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\GridMath.htm"));
    setWindowTitle(Lang("Grid Math", "网格运算"));
    auto* top = new QVBoxLayout(this);
    auto* form = new QFormLayout;

    m_first = GridCombo(this, grids, 0, Lang("The first grid", "第一个网格"));
    auto* browseFirst = new QPushButton(Lang("Browse...", "浏览..."), this);
    browseFirst->setToolTip(Lang("Choose the first grid file", "选择第一个网格文件"));
    form->addRow(Lang("Grid A:", "网格 A:"), WithButton(m_first, browseFirst));

    m_op = new QComboBox(this);
    // The items must stand in the order of zd::GridMathOp: OnOK casts the index to that type, and
    // saveInputs stores it as a number, so a new order would also change what stored settings
    // mean.
    m_op->addItems({QStringLiteral("A + B"), QStringLiteral("A - B"), QStringLiteral("A × B"), QStringLiteral("A ÷ B")});
    m_op->setToolTip(Lang("The operation, node by node", "逐节点的运算"));
    form->addRow(Lang("Operation:", "运算:"), m_op);

    m_second = GridCombo(this, grids, grids.size() > 1 ? 1 : 0, Lang("The second grid: same nodes as grid A",
                                                                     "第二个网格：节点须与网格 A 相同"));
    auto* browseSecond = new QPushButton(Lang("Browse...", "浏览..."), this);
    browseSecond->setToolTip(Lang("Choose the second grid file", "选择第二个网格文件"));
    form->addRow(Lang("Grid B:", "网格 B:"), WithButton(m_second, browseSecond));

    m_useConstant = new QCheckBox(Lang("B is a constant:", "B 为常数:"), this);
    m_useConstant->setToolTip(Lang("Combine grid A with a number instead of a grid", "用常数代替网格 B"));
    m_constant = new QLineEdit(QStringLiteral("0"), this);
    m_constant->setToolTip(Lang("The constant B", "常数 B"));
    form->addRow(m_useConstant, m_constant);
    m_constantFirst = new QCheckBox(Lang("Constant first (B op A)", "常数在前（B 运算 A）"), this);
    m_constantFirst->setToolTip(Lang("Computes B - A or B ÷ A instead of A - B or A ÷ B",
                                     "计算 B - A 或 B ÷ A，而不是 A - B 或 A ÷ B"));
    form->addRow(QString(), m_constantFirst);

    // A suggested path is taken as it is. Without one the default name goes into the project
    // folder, or into the current directory when no project folder is set.
    QString out = outputPath;
    if (out.isEmpty()) {
        const QString dir = ProcessTools::m_strProjectDir.isEmpty() ? QDir::currentPath() : ProcessTools::m_strProjectDir;
        out = QDir(dir).filePath(QStringLiteral("GridMath.grd"));
    }
    m_output = new QLineEdit(out, this);
    m_output->setToolTip(Lang("The native grid file to write", "要写出的网格文件"));
    auto* browseOut = new QPushButton(Lang("Browse...", "浏览..."), this);
    browseOut->setToolTip(Lang("Choose the output file", "选择输出文件"));
    form->addRow(Lang("Output Grid:", "输出网格:"), WithButton(m_output, browseOut));
    top->addLayout(form);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Lang("OK", "确定"));
    buttons->button(QDialogButtonBox::Ok)->setToolTip(Lang("Compute and write the grid", "计算并写出网格"));
    buttons->button(QDialogButtonBox::Cancel)->setText(Lang("Cancel", "取消"));
    buttons->button(QDialogButtonBox::Cancel)->setToolTip(Lang("Close without computing", "不计算并关闭"));
    top->addWidget(buttons);

    // OK goes through the overridden accept, so the dialog cannot close before OnOK has written
    // the grid. Cancel goes straight to QDialog::reject and stores nothing.
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgGridMath::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(browseFirst, &QPushButton::clicked, this, [this] { OnBrowseFirst(); });
    connect(browseSecond, &QPushButton::clicked, this, [this] { OnBrowseSecond(); });
    connect(browseOut, &QPushButton::clicked, this, [this] { OnBrowseOutput(); });
    connect(m_useConstant, &QCheckBox::toggled, this, [this] { updateEnabled(); });
    // With none or one grid open there is no second grid to offer, so the constant is preset; two
    // or more leave the box clear. setChecked emits toggled only when the state changes, which is
    // why updateEnabled is also called directly.
    m_useConstant->setChecked(grids.size() < 2);
    updateEnabled();
}

namespace {
const char* const kGridMathSection = "GRIDMATH";
} // namespace

// The path and folder are kept even when the file does not exist yet, so that the first successful
// OK can still save to it.
void CDlgGridMath::SetSettingsFile(const QString& iniPath, const QString& projectFolder)
{
    m_settingsFile = iniPath;
    m_projectFolder = projectFolder;
    if (iniPath.isEmpty() || !QFileInfo(iniPath).isFile())
        return;
    const zr::ZrIniFile ini(iniPath);
    const QString section = QLatin1String(kGridMathSection);
    auto text = [&](const char* key) { return ini.GetString(section, QLatin1String(key)).trimmed(); };
    // Resolves against m_projectFolder, which therefore has to be assigned before this runs. A
    // missing entry stays empty, so the callers can tell it from a path.
    auto path = [&](const char* key) {
        const QString stored = text(key);
        return stored.isEmpty() ? QString()
                                : QDir::toNativeSeparators(ProcessTools::GetAbsolutePathForProj(stored, m_projectFolder));
    };
    // A stored value replaces a field only when there is one.
    if (const QString a = path("GridA"); !a.isEmpty())
        m_first->setEditText(a);
    if (const QString b = path("GridB"); !b.isEmpty())
        m_second->setEditText(b);
    bool ok = false;
    // Missing or non-numeric text leaves ok false, and the range test keeps out an index such as 7
    // when there are four operations. In both cases the combo keeps its present choice.
    const int op = text("Operation").toInt(&ok);
    if (ok && op >= 0 && op < m_op->count())
        m_op->setCurrentIndex(op);
    // Any stored text other than "1" clears the box; only an empty entry leaves the constructor's
    // preset alone.
    if (const QString c = text("UseConstant"); !c.isEmpty())
        m_useConstant->setChecked(c == QLatin1String("1"));
    if (const QString c = text("Constant"); !c.isEmpty())
        m_constant->setText(c);
    if (const QString c = text("ConstantFirst"); !c.isEmpty())
        m_constantFirst->setChecked(c == QLatin1String("1"));
    if (const QString out = path("Output"); !out.isEmpty())
        m_output->setText(out);
    updateEnabled();
}

// Called only after the grid was written, so a failed or cancelled run leaves the stored inputs as
// they were. Both grid B and the constant are stored, whichever was used, so the other choice is
// still there next time.
void CDlgGridMath::saveInputs() const
{
    if (m_settingsFile.isEmpty())
        return;
    zr::ZrIniFile ini(m_settingsFile);
    // A file that is there but cannot be read is not written over.
    if (QFileInfo::exists(m_settingsFile) && !ini.Load(m_settingsFile))
        return;
    const QString section = QLatin1String(kGridMathSection);
    auto setPath = [&](const char* key, const QString& value) {
        ini.SetString(section, QLatin1String(key),
                      value.isEmpty() ? QString() : ProcessTools::GetRelativePathForProj(value, m_projectFolder));
    };
    setPath("GridA", m_first->currentText().trimmed());
    setPath("GridB", m_second->currentText().trimmed());
    ini.SetString(section, QStringLiteral("Operation"), QString::number(m_op->currentIndex()));
    ini.SetString(section, QStringLiteral("UseConstant"), m_useConstant->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    ini.SetString(section, QStringLiteral("Constant"), m_constant->text().trimmed());
    ini.SetString(section, QStringLiteral("ConstantFirst"),
                  m_constantFirst->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    setPath("Output", OutputPath());
    ini.Save();
}

// Grid B and the constant exclude each other. OnOK looks at the same check box to decide which of
// the two it checks and uses, so the enabled field is the one that counts.
void CDlgGridMath::updateEnabled()
{
    const bool constant = m_useConstant->isChecked();
    m_second->setEnabled(!constant);
    m_constant->setEnabled(constant);
    m_constantFirst->setEnabled(constant);
}

QString CDlgGridMath::OutputPath() const
{
    return m_output->text().trimmed();
}

void CDlgGridMath::OnBrowseFirst()
{
    const QString p = zr::ZrFilePicker::GetOpenFileName(Lang("Grid A", "网格 A"), m_first->currentText(),
                                                        QStringLiteral("Grid (*.grd)"), this);
    // An empty answer means the picker was cancelled; the field then keeps its text.
    if (!p.isEmpty())
        m_first->setEditText(p);
}

void CDlgGridMath::OnBrowseSecond()
{
    const QString p = zr::ZrFilePicker::GetOpenFileName(Lang("Grid B", "网格 B"), m_second->currentText(),
                                                        QStringLiteral("Grid (*.grd)"), this);
    if (!p.isEmpty())
        m_second->setEditText(p);
}

void CDlgGridMath::OnBrowseOutput()
{
    const QString p = zr::ZrFilePicker::GetSaveFileName(Lang("Output Grid", "输出网格"), OutputPath(),
                                                        QStringLiteral("Grid (*.grd)"), this);
    if (!p.isEmpty())
        m_output->setText(p);
}

// The two callbacks work as a pair through the locals done and total: progress records the
// position, and cancelled passes it to the display, whose false answer stops the read. They
// capture by reference, so options must not outlive this call.
bool CDlgGridMath::readGrid(const QString& path, zr::GridRaster& grid)
{
    zr::GridReadOptions options;
    long long done = 0, total = 0;
    options.progress = [&](int count, int index) {
        total = count;
        // Index 0 of 10 is shown as 1 of 10. Adding 1LL does the sum in long long, so the largest
        // int cannot overflow.
        done = index + 1LL;
    };
    options.cancelled = [&] { return m_progress.step && !m_progress.step(done, total); };
    if (m_progress.begin)
        m_progress.begin(Lang("Reading the grid...", "正在读取网格..."), 500);
    const zr::GridReadResult read = zr::ReadGridFile(path, grid, options);
    // The display is closed before the outcome is looked at, so it is gone on failure and
    // cancellation too, and before a message appears.
    if (m_progress.end)
        m_progress.end();
    if (read.status == zr::GridReadStatus::Cancelled) {
        // The flag lets a caller tell a cancelled read from a failed one, as both return false.
        m_cancelled = true;
        return false;
    }
    if (!read.Ok()) {
        zr::ZrMessageBox::Warning(read.Message(), QStringLiteral("Tip!"), this);
        return false;
    }
    return true;
}

// The check set is rebuilt at each press, since the constant box may have changed and decides
// which B field is required.
bool CDlgGridMath::OnOK()
{
    m_cancelled = false;
    ClearCheckSet();
    AddCheckComboBox(m_first, kTextNotEmpty, true, Lang("Grid A", "网格 A"));
    if (m_useConstant->isChecked())
        AddCheckEditBox(m_constant, kReal, true, Lang("Constant", "常数"));
    else
        AddCheckComboBox(m_second, kTextNotEmpty, true, Lang("Grid B", "网格 B"));
    AddCheckEditBox(m_output, kTextNotEmpty, true, Lang("Output Grid", "输出网格"));
    if (!CheckControlSet())
        return false;
    auto warn = [this](const QString& text) {
        zr::ZrMessageBox::Warning(text, QStringLiteral("Tip!"), this);
        return false;
    };
    const QString out = OutputPath();
    // Tested before reading, so a mistyped folder is reported before time is spent on large grids.
    if (!QFileInfo(out).absoluteDir().exists())
        return warn(Lang("The folder of the output grid does not exist.", "输出网格所在的文件夹不存在。"));

    zr::GridRaster a;
    if (!readGrid(m_first->currentText().trimmed(), a))
        return false;
    const auto op = zd::GridMathOp(m_op->currentIndex());
    std::vector<double> values;
    if (m_useConstant->isChecked()) {
        bool ok = false;
        const double c = m_constant->text().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(c))
            return warn(Lang("The constant must be a number.", "常数必须是数字。"));
        // The order matters for difference and quotient only: with a node of 2 and a constant of
        // 10, A - B gives -8, and with the constant first 8.
        values = zd::CombineWithConstant(a, c, op, m_constantFirst->isChecked());
    } else {
        const QString second = m_second->currentText().trimmed();
        zr::GridRaster b;
        if (!readGrid(second, b))
            return false;
        // Nodes are paired by position without resampling, so grids laid out differently cannot be
        // combined. It also lets the geometry of A describe the output.
        if (!zd::SameGeometry(a.geometry, b.geometry))
            return warn(Lang("The two grids do not have the same nodes (size, origin and cell size must agree).",
                             "两个网格的节点不一致（行列数、原点和网格间距必须相同）。"));
        values = zd::CombineGrids(a, b, op);
    }
    if (values.empty())
        return warn(Lang("The grid holds no nodes.", "网格中没有节点。"));
    QString error;
    if (!zr::WriteNativeGrid(out, a.geometry, values, &error))
        return warn(error.isEmpty() ? Lang("Failed to write to the file", "写文件失败") : error);
    saveInputs();
    // Calls done and not accept, because accept is overridden to call OnOK and would start the run
    // again.
    done(QDialog::Accepted);
    return true;
}

// The result can be ignored: on success OnOK has already closed the dialog, and on failure it
// stays open because the base accept is not called.
void CDlgGridMath::accept()
{
    OnOK();
}

// The settings are applied after the constructor, so a remembered output replaces the suggestion
// in `path`. When the dialog is closed without a grid, `path` is left untouched.
int GridMathDlg(const QStringList& grids, QString& path, const QString& settingsFile, const QString& projectFolder)
{
    CDlgGridMath dlg(grids, path);
    dlg.SetSettingsFile(settingsFile, projectFolder);
    if (zr::ZrModalDialog::Run(dlg) != QDialog::Accepted)
        return -1;
    path = QFileInfo(dlg.OutputPath()).absoluteFilePath();
    return 1;
}
