/*
 * Builds the modal dialogs that gather a grid tool's inputs as text, check them and hand them back
 * as records. A GridToolDialog button runs Press, which asks the virtual Accept, stores the
 * settings on apply and closes with the button's code, which Show passes on. A change in the
 * shared grid box signals the dialogs with an output row to rewrite their output path. Call
 * SetWorkPath before SetInitData, because the folder is read when that signal fires. The
 * point-value table derives from QDialog directly, skips these checks and refills itself on each
 * Show.
 */
#include "map/dialogs/gridtools/GridToolDialogs.h"

#include "map/model/MapHelpers.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zr::gridtools {

namespace {

bool GtReadNumber(QLineEdit* edit, double& value)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

} // namespace

// ---- common ---------------------------------------------------------------

QString GridToolDialog::Text(const char* english, const char* chinese)
{
    // The literals are UTF-8, so they must go through fromUtf8 for the Chinese text to survive.
    // The language is looked up at the call, so a dialog keeps the language it was built in.
    return QString::fromUtf8(IsEnglish() ? english : chinese);
}

// The form goes into the outer layout first, so the button row that AddButtons appends later stays
// below it, even if a subclass adds more form rows afterwards.
GridToolDialog::GridToolDialog(QWidget* parent) : QDialog(parent)
{
    m_layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    m_layout->addLayout(m_form);
    m_grids = new QComboBox(this);
    // Sizes the box by a fixed 40 characters instead of its longest entry, so long file names
    // can't stretch the dialog.
    m_grids->setMinimumContentsLength(40);
    m_grids->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_form->addRow(Text("Input grid:", "输入网格："), m_grids);
}

// Refills the box, showing file names but keeping the full path as item data. Two grids of the
// same name in different folders therefore look alike in the list, yet GetInputGrid still tells
// them apart.
void GridToolDialog::SetInitData(const QStringList& grids, int active)
{
    m_grids->clear();
    for (const QString& g : grids)
        m_grids->addItem(QFileInfo(g).fileName(), g);
    // An index outside the list, such as -1 for no active grid, leaves the box on the entry it
    // selected itself, the first one.
    if (active >= 0 && active < grids.size())
        m_grids->setCurrentIndex(active);
    // Emits the signal by hand because Qt sends it only when the index changes. This way the
    // output suggestion is also refreshed for an empty list, where the path becomes empty. It
    // replaces any output path already typed.
    m_grids->currentIndexChanged(m_grids->currentIndex());
}

QString GridToolDialog::GetInputGrid() const { return m_grids->currentData().toString(); }

// QDialog::reject gives 0, so Cancel, Escape and the window's close button come back as -1, while
// positive button codes pass unchanged.
int GridToolDialog::Show()
{
    const int r = ZrModalDialog::Run(*this);
    return r > 0 ? r : kShowNothing;
}

// Accept may refuse and keep the dialog open, so nothing is stored or closed before it agrees.
// Codes of zero or less count as cancelling and skip the checks.
void GridToolDialog::Press(int code)
{
    if (code <= 0) {
        reject();
        return;
    }
    if (!Accept(code))
        return;
    // Settings are saved on apply alone; drawing or cancelling leaves the remembered values as
    // they were. StoreSettings fills the object first, then Write is called on it.
    if (code == kShowApply && m_settings.IsOpen()) {
        StoreSettings(m_settings);
        m_settings.Write();
    }
    done(code);
}

// Call it after the dialog is fully built, since LoadSettings of the subclass writes into its
// widgets. Settings that are not open leave the constructor's defaults in place, and Press then
// stores nothing.
void GridToolDialog::UseSettings(mapdlg::MapDialogSettings settings)
{
    m_settings = std::move(settings);
    if (m_settings.IsOpen())
        LoadSettings(m_settings);
}

// The input grid is demanded for apply only, so a draw button works with an empty grid list.
// Overrides call this first for apply, so that the grid warning comes before their own.
bool GridToolDialog::Accept(int code)
{
    if (code == kShowApply && GetInputGrid().isEmpty()) {
        ZrMessageBox::Warning(Text("Please choose the input grid.", "请选择输入网格。"), Text("Tip!", "提示"), this);
        return false;
    }
    return true;
}

// Tests the folder, not the file: for "/data/out/a.grd" it requires that "/data/out" is a
// directory. A file that already exists under that name passes without a question. A relative path
// is resolved against the current directory.
bool GridToolDialog::CheckOutput(QLineEdit* edit)
{
    const QString out = edit->text().trimmed();
    if (out.isEmpty()) {
        ZrMessageBox::Warning(Text("Please give the output grid file.", "请指定输出网格文件。"), Text("Tip!", "提示"),
                              this);
        return false;
    }
    if (!QFileInfo(QFileInfo(out).absolutePath()).isDir()) {
        ZrMessageBox::Warning(Text("The folder of the output file does not exist.", "输出文件所在文件夹不存在。"),
                              Text("Tip!", "提示"), this);
        return false;
    }
    return true;
}

void GridToolDialog::AddButtons(const QList<QPair<int, QString>>& buttons)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (const auto& [code, text] : buttons) {
        auto* b = new QPushButton(text, this);
        if (code == kShowApply)
            b->setDefault(true);
        // The code is copied into the closure under a new name, because the loop's binding is gone
        // by the time of the click.
        connect(b, &QPushButton::clicked, this, [this, c = code] { Press(c); });
        row->addWidget(b);
    }
    // Cancel goes straight to reject, past Press and Accept, so bad input can never keep the user
    // from leaving.
    auto* cancel = new QPushButton(Text("Cancel", "取消"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);
    m_layout->addLayout(row);
}

// With suffix "_clip", "/data/top.v2.grd" becomes "/data/top.v2_clip.grd": completeBaseName drops
// just the last extension. The work path replaces "/data" if it is an existing folder. Without a
// chosen grid the result is empty.
QString GridToolDialog::SuggestOutput(const QString& suffix) const
{
    const QFileInfo in(GetInputGrid());
    if (in.fileName().isEmpty())
        return {};
    const QString folder = !m_workPath.isEmpty() && QFileInfo(m_workPath).isDir() ? m_workPath : in.absolutePath();
    return QDir(folder).filePath(in.completeBaseName() + suffix + QLatin1String(".grd"));
}

// Sets the caller's member through `edit` and returns the same pointer. The parent dialog owns the
// widget.
QLineEdit* GridToolDialog::AddOutputRow(QLineEdit*& edit, const QString& label)
{
    edit = new QLineEdit(this);
    auto* row = new QHBoxLayout;
    row->addWidget(edit, 1);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setFixedWidth(32);
    // Capturing `edit` by value copies the pointer it refers to at this moment, so the line edit
    // must be created before this connect.
    connect(browse, &QPushButton::clicked, this, [this, edit] {
        const QString f = ZrFilePicker::GetSaveFileName(Text("Output Grid", "输出网格"), edit->text(),
                                                        Text("Grid File (*.grd)", "网格文件 (*.grd)"), this);
        // A picked name without the extension gets it, so "a" becomes "a.grd" while "a.GRD" stays.
        // Names typed by hand are not changed.
        if (!f.isEmpty())
            edit->setText(f.endsWith(QLatin1String(".grd"), Qt::CaseInsensitive) ? f : f + QLatin1String(".grd"));
    });
    row->addWidget(browse);
    m_form->addRow(label, row);
    return edit;
}

// ---- point value ----------------------------------------------------------

CPointValueInterface::CPointValueInterface(QWidget* parent) : GridToolDialog(parent)
{
    setWindowTitle(Text("Point Value", "点值"));
    Form()->addRow(new QLabel(Text("After OK, click points on the map to read the values of the open grids.",
                                   "确定后在地图上单击，读取已打开网格在该点的值。"),
                              this));
    // This dialog has no Accept of its own, so OK still needs a chosen input grid through the base
    // check.
    AddButtons({{kShowApply, Text("OK", "确定")}});
}

// Its buttons call done directly, as there is no input to check. The texts are chosen here by hand
// because Text is a protected member of GridToolDialog.
CGridValueAtPtInterface::CGridValueAtPtInterface(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(IsEnglish() ? "Value at a Point" : "点位网格值"));
    auto* layout = new QVBoxLayout(this);
    m_point = new QLabel(this);
    m_proj = new QLabel(this);
    m_proj->setWordWrap(true);
    layout->addWidget(m_point);
    layout->addWidget(m_proj);
    m_table = new QTableWidget(0, 2, this);
    m_table->setHorizontalHeaderLabels({QString::fromUtf8(IsEnglish() ? "Grid" : "网格"),
                                        QString::fromUtf8(IsEnglish() ? "Value" : "值")});
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setMinimumSize(420, 120);
    layout->addWidget(m_table);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    const struct {
        int code;
        const char* en;
        const char* zh;
    } buttons[] = {{kShowApply, "Next Point", "下一点"}, {kShowDraw, "Choose Grids", "选择网格"}, {kShowStop, "Stop", "结束"}};
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(IsEnglish() ? b.en : b.zh), this);
        // Copies the code, since `b` refers to a local array that ends with the constructor.
        connect(button, &QPushButton::clicked, this, [this, c = b.code] { done(c); });
        row->addWidget(button);
        if (b.code == kShowApply)
            button->setDefault(true);
    }
    layout->addLayout(row);
}

void CGridValueAtPtInterface::SetInitData(double x, double y)
{
    m_x = x;
    m_y = y;
}

void CGridValueAtPtInterface::SetProjParam(const QString& text)
{
    m_proj->setText(text);
    // Hides the label when there is no text, so that no blank line is left in the layout.
    m_proj->setVisible(!text.isEmpty());
}

void CGridValueAtPtInterface::SetGrids(const QStringList& grids) { m_gridsList = grids; }

// Set the point, the grid names and the handler beforehand. It can be run again: the row count
// follows the list, and setItem deletes the cell it replaces.
void CGridValueAtPtInterface::Fill()
{
    m_point->setText(QStringLiteral("X: %1   Y: %2")
                         .arg(model::FormatSignificantDigits(m_x, 12), model::FormatSignificantDigits(m_y, 12)));
    m_table->setRowCount(int(m_gridsList.size()));
    for (int i = 0; i < m_gridsList.size(); ++i) {
        const QString& name = m_gridsList[i];
        // Without a handler, or when it returns null, the grid keeps its row and shows "*".
        const CmImage* image = m_handler ? m_handler(name) : nullptr;
        QString value = QStringLiteral("*");
        if (image && image->IsGrdImg()) {
            const double v = image->GetGrdZFromXY_Distance(m_x, m_y);
            // Both tests must pass before a number is shown: the lookup's no-value result and
            // values the grid itself rejects as data also appear as "*".
            if (v != CmImage::kNoValue && image->GetGrdData().IsValidateData(v))
                value = model::FormatSignificantDigits(v, 8);
        }
        m_table->setItem(i, 0, new QTableWidgetItem(QFileInfo(name).fileName()));
        m_table->setItem(i, 1, new QTableWidgetItem(value));
    }
}

int CGridValueAtPtInterface::Show()
{
    Fill();
    const int r = ZrModalDialog::Run(*this);
    return r > 0 ? r : kShowNothing;
}

// ---- rectangle clip -------------------------------------------------------

CCreateGridInterface::CCreateGridInterface(QWidget* parent) : GridToolDialog(parent)
{
    setWindowTitle(Text("Clip Grid with Rectangles", "矩形裁剪网格"));
    const char* en[] = {"Minimum X:", "Maximum X:", "Minimum Y:", "Maximum Y:"};
    const char* zh[] = {"最小X：", "最大X：", "最小Y：", "最大Y："};
    for (int i = 0; i < 4; ++i) {
        m_bounds[i] = new QLineEdit(this);
        Form()->addRow(Text(en[i], zh[i]), m_bounds[i]);
    }
    AddOutputRow(m_output, Text("Output grid:", "输出网格："));
    AddButtons({{kShowDraw, Text("Draw on Map", "在图上绘制")}, {kShowApply, Text("OK", "确定")}});
    // Reads m_output when the signal fires, so the output row has to exist before SetInitData
    // emits it.
    connect(GridBox(), &QComboBox::currentIndexChanged, this, [this] { m_output->setText(SuggestOutput(QStringLiteral("_clip"))); });
}

// The edits hold the only copy of the rectangle, so GetData later returns the bounds as rounded
// here to 12 significant digits.
void CCreateGridInterface::SetInitData(double minX, double maxX, double minY, double maxY)
{
    const double v[4] = {minX, maxX, minY, maxY};
    for (int i = 0; i < 4; ++i)
        m_bounds[i]->setText(model::FormatSignificantDigits(v[i], 12));
}

// Sorts each pair, so bounds entered in reverse still give a proper range: 500 and 200 for X
// return minX 200 and maxX 500. An unreadable bound would count as 0, which is why Accept checks
// them before apply. The input grid has to be asked for with GetInputGrid.
MASKGRID CCreateGridInterface::GetData() const
{
    MASKGRID m;
    m.outputPath = m_output->text().trimmed();
    double v[4] = {};
    for (int i = 0; i < 4; ++i)
        GtReadNumber(m_bounds[i], v[i]);
    m.minX = std::min(v[0], v[1]);
    m.maxX = std::max(v[0], v[1]);
    m.minY = std::min(v[2], v[3]);
    m.maxY = std::max(v[2], v[3]);
    return m;
}

bool CCreateGridInterface::Accept(int code)
{
    // Drawing passes without the bounds or the output file, because the rectangle may not exist
    // yet.
    if (code != kShowApply)
        return GridToolDialog::Accept(code);
    if (!GridToolDialog::Accept(code) || !CheckOutput(m_output))
        return false;
    for (QLineEdit* e : m_bounds) {
        double v = 0.0;
        if (!GtReadNumber(e, v)) {
            ZrMessageBox::Warning(Text("Please give the clipping range as numbers.", "请以数字输入裁剪范围。"),
                                  Text("Tip!", "提示"), this);
            e->setFocus();
            return false;
        }
    }
    return true;
}

// ---- polygon clip ---------------------------------------------------------

CMaskGridInterface::CMaskGridInterface(QWidget* parent) : GridToolDialog(parent)
{
    setWindowTitle(Text("Poly File Clipping Grid", "多边形文件裁剪网格"));
    m_polygon = new QLineEdit(this);
    auto* row = new QHBoxLayout;
    row->addWidget(m_polygon, 1);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setFixedWidth(32);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString f = ZrFilePicker::GetOpenFileName(Text("Polygon File", "多边形文件"),
                                                        m_polygon->text().isEmpty() ? WorkPath() : m_polygon->text(),
                                                        Text("Polygon File (*.ply)", "多边形文件 (*.ply)"), this);
        if (!f.isEmpty())
            m_polygon->setText(f);
    });
    row->addWidget(browse);
    Form()->addRow(Text("Polygon file:", "多边形文件："), row);
    m_mode = new QComboBox(this);
    // The clip mode is kept as item data, so GetData and the settings don't depend on the order or
    // language of the entries.
    m_mode->addItem(Text("Keep the grid inside the polygons", "保留多边形内的网格"), CmImage::kClipInside);
    m_mode->addItem(Text("Keep the grid outside the polygons", "保留多边形外的网格"), CmImage::kClipOutside);
    Form()->addRow(Text("Clip:", "裁剪方式："), m_mode);
    AddOutputRow(m_output, Text("Output grid:", "输出网格："));
    AddButtons({{kShowDraw, Text("Draw Polygon", "绘制多边形")}, {kShowApply, Text("OK", "确定")}});
    connect(GridBox(), &QComboBox::currentIndexChanged, this, [this] { m_output->setText(SuggestOutput(QStringLiteral("_clip"))); });
}

MASKGRIDPLY CMaskGridInterface::GetData() const
{
    MASKGRIDPLY m;
    m.inputGrid = GetInputGrid();
    m.outputGrid = m_output->text().trimmed();
    m.polygonFile = m_polygon->text().trimmed();
    m.clipMode = m_mode->currentData().toInt();
    return m;
}

void CMaskGridInterface::LoadSettings(const mapdlg::MapDialogSettings& s)
{
    s.ApplyText(m_polygon, QStringLiteral("PolygonFile"));
    const int mode = m_mode->findData(s.Text(QStringLiteral("ClipMode")).toInt());
    // Empty text converts to 0, which could match a real mode, so it is ruled out separately. An
    // unknown stored mode gives index -1 and leaves the current choice.
    if (!s.Text(QStringLiteral("ClipMode")).isEmpty() && mode >= 0)
        m_mode->setCurrentIndex(mode);
}

// The input and output grids are left out of the settings; they come from SetInitData and the
// suggestion on each run.
void CMaskGridInterface::StoreSettings(mapdlg::MapDialogSettings& s) const
{
    s.SetText(QStringLiteral("PolygonFile"), m_polygon->text().trimmed());
    s.SetText(QStringLiteral("ClipMode"), QString::number(m_mode->currentData().toInt()));
}

void CMaskGridInterface::SetPolygonFile(const QString& path) { m_polygon->setText(path); }

bool CMaskGridInterface::Accept(int code)
{
    // The handler runs inside this call. Returning false afterwards makes Press stop before done,
    // so the dialog's other inputs survive the drawing.
    if (code == kShowDraw && m_draw) {
        m_draw();
        return false; // the dialog stays; the drawing hides it meanwhile
    }
    if (code != kShowApply)
        return true;
    if (!GridToolDialog::Accept(code) || !CheckOutput(m_output))
        return false;
    // Refuses an empty path, a missing file and a folder alike.
    if (!QFileInfo(m_polygon->text().trimmed()).isFile()) {
        ZrMessageBox::Warning(Text("Please choose an existing polygon file.", "请选择已有的多边形文件。"),
                              Text("Tip!", "提示"), this);
        return false;
    }
    return true;
}

// ---- expand ---------------------------------------------------------------

CExpandGridInterface::CExpandGridInterface(QWidget* parent) : GridToolDialog(parent)
{
    setWindowTitle(Text("Expand", "扩展网格"));
    m_px = new QLineEdit(QStringLiteral("10"), this);
    m_py = new QLineEdit(QStringLiteral("10"), this);
    Form()->addRow(Text("X expansion (%):", "X方向扩展（%）："), m_px);
    Form()->addRow(Text("Y expansion (%):", "Y方向扩展（%）："), m_py);
    m_eachSide = new QCheckBox(Text("Each direction by its own percentage (else make the grid square)",
                                    "各方向按各自百分比扩展（否则扩展为正方形）"),
                               this);
    Form()->addRow(m_eachSide);
    AddOutputRow(m_output, Text("Output grid:", "输出网格："));
    AddButtons({{kShowApply, Text("OK", "确定")}});
    connect(GridBox(), &QComboBox::currentIndexChanged, this, [this] { m_output->setText(SuggestOutput(QStringLiteral("_expand"))); });
}

void CExpandGridInterface::LoadSettings(const mapdlg::MapDialogSettings& s)
{
    s.ApplyText(m_px, QStringLiteral("XPercent"));
    s.ApplyText(m_py, QStringLiteral("YPercent"));
    // Just "1" ticks the box, matching what StoreSettings writes. Empty text leaves the box as it
    // is.
    if (!s.Text(QStringLiteral("EachSide")).isEmpty())
        m_eachSide->setChecked(s.Text(QStringLiteral("EachSide")) == QLatin1String("1"));
}

void CExpandGridInterface::StoreSettings(mapdlg::MapDialogSettings& s) const
{
    s.SetText(QStringLiteral("XPercent"), m_px->text().trimmed());
    s.SetText(QStringLiteral("YPercent"), m_py->text().trimmed());
    s.SetText(QStringLiteral("EachSide"), m_eachSide->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

// A percentage that can't be read keeps the record's default of 10.
stExpandGrid CExpandGridInterface::GetData() const
{
    stExpandGrid e;
    e.inputGrid = GetInputGrid();
    e.outputGrid = m_output->text().trimmed();
    e.eachSide = m_eachSide->isChecked();
    GtReadNumber(m_px, e.xPercent);
    GtReadNumber(m_py, e.yPercent);
    return e;
}

bool CExpandGridInterface::Accept(int code)
{
    // There is no test of the code here, as OK is the one button besides Cancel; the output and
    // percentages are checked for whatever positive code Press receives.
    if (!GridToolDialog::Accept(code) || !CheckOutput(m_output))
        return false;
    for (QLineEdit* e : {m_px, m_py}) {
        double v = 0.0;
        // Both limits are allowed, so 0 leaves a direction without a percentage of its own and
        // 1000 still passes, while -1 or 1000.5 is refused.
        if (!GtReadNumber(e, v) || v < 0.0 || v > 1000.0) {
            ZrMessageBox::Warning(Text("Please give a percentage from 0 to 1000.", "请输入0到1000之间的百分比。"),
                                  Text("Tip!", "提示"), this);
            e->setFocus();
            return false;
        }
    }
    return true;
}

// ---- fill null ------------------------------------------------------------

CFillDummyInterface::CFillDummyInterface(QWidget* parent) : GridToolDialog(parent)
{
    setWindowTitle(Text("Fill Grid Null", "填充网格空值"));
    AddOutputRow(m_output, Text("Output grid:", "输出网格："));
    AddButtons({{kShowApply, Text("OK", "确定")}});
    connect(GridBox(), &QComboBox::currentIndexChanged, this, [this] { m_output->setText(SuggestOutput(QStringLiteral("_fill"))); });
}

QString CFillDummyInterface::GetData() const { return m_output->text().trimmed(); }

// The output is checked only after the grid check passed, so the user sees one warning at a time.
bool CFillDummyInterface::Accept(int code) { return GridToolDialog::Accept(code) && CheckOutput(m_output); }

} // namespace zr::gridtools
