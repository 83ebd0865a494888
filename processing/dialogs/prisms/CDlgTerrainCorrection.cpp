/*
 * Collects the entries for a terrain correction of gravity stations and hands them back as a
 * TerrainParams. The zone in the proposal decides which rows build() creates; the other methods
 * take a null widget to mean that the row is absent. The DEM comes from an open grid or from a
 * file, and updateFileRow() keeps the file row live only for the latter. Params() lays the
 * widgets' contents over the proposal, so values without a row pass through it. The OK button
 * reaches OnOK() through accept(), and the dialog closes accepted only when the checks there pass.
 */
#include "processing/dialogs/prisms/CDlgTerrainCorrection.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;
using namespace zr::proc;

namespace {

// Control ids, numbered on from 1201. Each row has a fixed id, so a zone that leaves rows out does
// not shift the others.
enum : int {
    kTcIdDem = 1201,
    kTcIdDemFile,
    kTcIdBrowse,
    kTcIdDepths,
    kTcIdX,
    kTcIdY,
    kTcIdElevation,
    kTcIdDensity,
    kTcIdStart,
    kTcIdInner,
    kTcIdOuter,
    kTcIdHammer,
    kTcIdSensor,
    kTcIdOutput,
    kTcIdScope,
};

constexpr int kTcComboChars = 20;
constexpr char kTcGridFilter[] = "Grids (*.grd *.asc *.txt);;All files (*)";

// True when the edit holds a finite number from `lo` to `hi`, both included. A null edit gives
// false and leaves `out` alone, so Params() can call this for rows the zone does not have.
bool TcNumber(const QLineEdit* e, double lo, double hi, double* out = nullptr)
{
    double v = 0;
    if (!e || !zr::ParseDouble(e->text(), v) || !std::isfinite(v) || v < lo || v > hi)
        return false;
    if (out)
        *out = v;
    return true;
}

} // namespace

// The proposal is kept as well as shown, because Params() starts from it. `db` supplies the column
// lists.
CDlgTerrainCorrection::CDlgTerrainCorrection(ZrDataBase* db, const TerrainParams& proposed, const QStringList& grids,
                                             QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_proposed(proposed), m_grids(grids)
{
    build(proposed);
}

// The near zone has no grid combo and no cell-by-cell radius, the left-out radius belongs to
// MidFar alone, and the marine zone swaps the Hammer radius for the depths box and the meter
// height. A row added for some zones only needs the same null handling in Params() and OnOK().
void CDlgTerrainCorrection::build(const TerrainParams& p)
{
    setWindowTitle(TerrainZoneTitle(p.zone));
    const bool marine = p.zone == TerrainZone::Marine;
    const bool near = p.zone == TerrainZone::Near;
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    const auto addRow = [&](const QString& label, QWidget* field, int id, const QString& tip) {
        zrtool::AddFormRow(grid, row++, label, field, id, tip, this);
        field->setToolTip(tip);
    };
    const auto numberEdit = [&](double v) { return new QLineEdit(zr::FormatTrimmed(v), this); };

    // The DEM.
    const QString demTip = marine ? Lang("The grid of the sea floor: elevations (negative below sea level) or depths",
                                         "海底网格：高程（海平面以下为负）或水深")
                                  : Lang("The grid of ground elevations in metres, in the stations' coordinates",
                                         "地面高程网格（米），与测点坐标一致");
    if (!near) {
        m_dem = new QComboBox(this);
        m_dem->setMinimumContentsLength(kTcComboChars);
        for (const QString& g : m_grids)
            m_dem->addItem(QFileInfo(g).fileName(), g);
        // The file entry must stay last: updateFileRow() recognises it by position, and Params()
        // by its index lying past the grids. With two grids it is entry 2, which Params() reports
        // as -1. A proposed index outside the list also selects it.
        m_dem->addItem(Lang("(a grid file)", "（网格文件）"), QString());
        m_dem->setCurrentIndex(p.demGrid >= 0 && p.demGrid < m_grids.size() ? p.demGrid : m_dem->count() - 1);
        addRow(marine ? Lang("Sea-floor grid", "海底网格") : Lang("DEM grid", "DEM网格"), m_dem, kTcIdDem, demTip);
        // Connected after the combo is filled, because updateFileRow() uses the file edit and the
        // button, which are created further down.
        connect(m_dem, &QComboBox::currentIndexChanged, this, [this] { updateFileRow(); });
    }
    m_fileRow = new QWidget(this);
    auto* fileBox = new QHBoxLayout(m_fileRow);
    fileBox->setContentsMargins(0, 0, 0, 0);
    m_demFile = new QLineEdit(p.demFile, m_fileRow);
    m_demFile->setMinimumWidth(260);
    m_browse = new QPushButton(Lang("Browse", "浏览"), m_fileRow);
    m_browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_browse->setToolTip(Lang("Choose the DEM grid file", "选择DEM网格文件"));
    SetControlId(m_browse, kTcIdBrowse);
    fileBox->addWidget(m_demFile, 1);
    fileBox->addWidget(m_browse);
    connect(m_browse, &QPushButton::clicked, this, [this] { browse(); });
    addRow(marine ? Lang("Grid file", "网格文件") : Lang("DEM file", "DEM文件"), m_fileRow, kTcIdDemFile, demTip);
    // What addRow() was given is the container widget; this puts the id on the edit inside it.
    SetControlId(m_demFile, kTcIdDemFile);
    if (marine) {
        m_depths = new QCheckBox(Lang("The grid holds depths (positive down)", "网格为水深（向下为正）"), this);
        m_depths->setChecked(p.demDepths);
        addRow(QString(), m_depths, kTcIdDepths,
               Lang("Checked: grid values are depths below sea level; unchecked: elevations",
                    "选中：网格值为海平面以下的深度；不选：高程"));
    }

    // The stations.
    zrtool::ColumnComboOptions numeric;
    numeric.numericOnly = true;
    // Builds a combo of the numeric columns. A non-empty `none` adds a first entry with data -1,
    // which Params() reads as no column.
    const auto columnCombo = [&](const QString& current, const QString& none) {
        auto* c = new QComboBox(this);
        c->setMinimumContentsLength(kTcComboChars);
        zrtool::FillColumnCombo(c, m_db, numeric);
        if (!none.isEmpty())
            c->insertItem(0, none, -1);
        // Without a proposed name the `none` entry is selected, or nothing where there is none. A
        // name not in the list gives -1 as well, so the combo shows no choice instead of some
        // other column.
        const int at = current.isEmpty() ? (none.isEmpty() ? -1 : 0) : c->findText(current);
        c->setCurrentIndex(at);
        return c;
    };
    m_x = columnCombo(p.x, QString());
    addRow(Lang("X column", "X列"), m_x, kTcIdX, Lang("Easting of the stations, in the DEM's units", "测点东坐标，与DEM单位一致"));
    m_y = columnCombo(p.y, QString());
    addRow(Lang("Y column", "Y列"), m_y, kTcIdY, Lang("Northing of the stations, in the DEM's units", "测点北坐标，与DEM单位一致"));
    // The only optional column: left at its first entry it gives an empty name, and OnOK() does
    // not ask for one.
    m_elevation = columnCombo(p.elevation, marine ? Lang("(sea floor from the grid)", "（由网格取海底）")
                                                  : Lang("(from the DEM)", "（由DEM取值）"));
    addRow(marine ? Lang("Water depth column", "水深列") : Lang("Elevation column", "高程列"), m_elevation,
           kTcIdElevation,
           marine ? Lang("Depth of the sea floor under the ship (positive down), or taken from the grid",
                         "船下海底的深度（向下为正），或由网格取值")
                  : Lang("Height of each station in metres, or taken bilinearly from the DEM",
                         "每个测点的高程（米），或由DEM双线性插值"));

    // The model.
    m_density = numberEdit(p.density);
    addRow(marine ? Lang("Density contrast (g/cm³)", "密度差（克/立方厘米）") : Lang("Density (g/cm³)", "密度（克/立方厘米）"),
           m_density, kTcIdDensity,
           marine ? Lang("Rock less sea water: 2.67 − 1.03 = 1.64", "岩石减海水：2.67 − 1.03 = 1.64")
                  : Lang("Density of the terrain", "地形的密度"));
    // Only this zone can leave out a disc round each station; elsewhere startRadius keeps its
    // proposed value.
    if (p.zone == TerrainZone::MidFar) {
        m_start = numberEdit(p.startRadius);
        addRow(Lang("Leave out within (m)", "略去半径（米）"), m_start, kTcIdStart,
               Lang("The zone round each station left to the near-zone correction; 0 corrects from the station out",
                    "留给近区改正的测点周围区域；0表示从测点起改正"));
    }
    // The near zone has no such field; Params() sets its inner radius equal to the outer one.
    if (!near) {
        m_inner = numberEdit(p.innerRadius);
        addRow(Lang("Cell by cell to (m)", "逐单元计算至（米）"), m_inner, kTcIdInner,
               Lang("Each DEM cell is a prism out to this radius; beyond it cells are averaged in blocks of 4 × 4",
                    "此半径内每个DEM单元为一个棱柱；之外按4 × 4块平均"));
    }
    m_outer = numberEdit(p.outerRadius);
    addRow(near ? Lang("Near-zone radius (m)", "近区半径（米）") : Lang("Outer radius (m)", "外半径（米）"), m_outer,
           kTcIdOuter,
           near ? Lang("The near zone reaches this far from each station", "近区距测点的最大距离")
                : Lang("Terrain farther than this from a station is not counted", "距测点超过此距离的地形不计"));
    if (!marine) {
        m_hammer = numberEdit(p.hammerRadius);
        addRow(Lang("Hammer zone (m)", "哈默分区（米）"), m_hammer, kTcIdHammer,
               Lang("Within this radius flat-topped ring sectors (4 rings of 8) replace the prisms; 0: none",
                    "此半径内以平顶环扇形（4环8扇）代替棱柱；0表示不用"));
    }
    if (marine) {
        m_sensor = numberEdit(p.sensorHeight);
        addRow(Lang("Meter above sea level (m)", "仪器高于海面（米）"), m_sensor, kTcIdSensor,
               Lang("Height of the gravity meter above the sea surface", "重力仪高出海面的高度"));
    }
    m_output = new QLineEdit(p.output, this);
    addRow(Lang("Output column (mGal)", "输出列（毫伽）"), m_output, kTcIdOutput,
           Lang("Column receiving the correction; an existing column is overwritten", "存放改正值的列；已有的列将被覆盖"));
    m_scope = new QComboBox(this);
    zrtool::FillScopeCombo(m_scope, false, p.scope);
    addRow(Lang("Lines", "测线"), m_scope, kTcIdScope, Lang("The lines corrected", "要改正的测线"));
    // The first update has to be made by hand, once the file row exists, because the combo's
    // selection was set before its signal was connected.
    updateFileRow();

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Compute the corrections and write the output column",
                                                       "计算改正值并写入输出列"),
                                            QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch(1);
    box->addWidget(buttons);
    adjustSize();
    setMinimumWidth(qMax(width(), 520));
}

// Without a grid combo, as in the near zone, a file is the only source and the row is live
// throughout. Otherwise the last entry decides, which also holds when no grid is open and it is
// the only one. Disabling keeps the typed path.
void CDlgTerrainCorrection::updateFileRow()
{
    // The file row is live only when the DEM comes from a file.
    const bool file = !m_dem || m_dem->currentIndex() == m_dem->count() - 1;
    m_demFile->setEnabled(file);
    m_browse->setEnabled(file);
}

void CDlgTerrainCorrection::browse()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(Lang("DEM grid file", "DEM网格文件"), m_demFile->text(),
                                                           QString::fromLatin1(kTcGridFilter), this);
    // An empty path means nothing was chosen, and the present entry stays.
    if (!path.isEmpty())
        m_demFile->setText(path);
}

// Starts from the proposal, so the zone and the values without a row survive. A number that is
// unreadable or out of range also leaves the proposed value, so OnOK() has to test the text itself
// and not just the result.
TerrainParams CDlgTerrainCorrection::Params() const
{
    TerrainParams p = m_proposed;
    // Gives an empty name for a missing combo, for no selection and for the entry marked -1.
    const auto column = [](const QComboBox* c) {
        return !c || c->currentIndex() < 0 || c->currentData().toInt() < 0 ? QString() : c->currentText();
    };
    // The file entry's index equals the number of grids, so it fails the range test and becomes
    // -1, as does a missing combo.
    p.demGrid = m_dem && m_dem->currentIndex() >= 0 && m_dem->currentIndex() < m_grids.size() ? m_dem->currentIndex()
                                                                                                : -1;
    p.demFile = m_demFile->text().trimmed();
    // Without the box this is false, whatever the proposal held.
    p.demDepths = m_depths && m_depths->isChecked();
    p.x = column(m_x);
    p.y = column(m_y);
    p.elevation = column(m_elevation);
    TcNumber(m_density, -30, 30, &p.density);
    TcNumber(m_start, 0, 1e7, &p.startRadius);
    TcNumber(m_inner, 0, 1e7, &p.innerRadius);
    TcNumber(m_outer, 0, 1e7, &p.outerRadius);
    TcNumber(m_hammer, 0, 1e7, &p.hammerRadius);
    TcNumber(m_sensor, -1e4, 1e4, &p.sensorHeight);
    // Must follow the reading of the outer radius. An outer radius of 170 gives an inner one of
    // 170, so the near zone has no part beyond the cell-by-cell radius.
    if (p.zone == TerrainZone::Near)
        p.innerRadius = p.outerRadius;
    p.output = m_output->text().trimmed();
    p.scope = m_scope->currentIndex();
    return p;
}

// Sends the standard accept through the checks; OnOK() must close with done(), since accept()
// would lead straight back here.
void CDlgTerrainCorrection::accept() { OnOK(); }

// The checks go from single entries to how they fit together, so the radii are known to be numbers
// before they are compared. The first failure ends the run with the focus on its field.
bool CDlgTerrainCorrection::OnOK()
{
    const auto refuse = [this](const QString& text, QWidget* field) {
        zrtool::ToolMessage(text, this);
        field->setFocus();
        return false;
    };
    const TerrainParams p = Params();
    // A path is needed only when no open grid is chosen; a path left in the disabled row is not
    // checked.
    if (p.demGrid < 0 && p.demFile.isEmpty())
        return refuse(Lang("Please choose the DEM grid file.", "请选择DEM网格文件。"), m_demFile);
    if (p.demGrid < 0 && !QFileInfo(p.demFile).isFile())
        return refuse(Lang("The DEM grid file %1 does not exist.", "DEM网格文件%1不存在。").arg(p.demFile), m_demFile);
    if (p.x.isEmpty())
        return refuse(Lang("Please choose the X column.", "请选择X列。"), m_x);
    if (p.y.isEmpty())
        return refuse(Lang("Please choose the Y column.", "请选择Y列。"), m_y);
    // The text is tested first because `p.density` falls back to the proposed value. Negative
    // values down to -30 pass, so a negative contrast can be entered.
    if (!TcNumber(m_density, -30, 30) || p.density == 0)
        return refuse(Lang("The density must be a number of g/cm³ other than 0.", "密度必须是不为0的数（克/立方厘米）。"),
                      m_density);
    const QString radiusText = Lang("The radii must be numbers of metres, 0 or more.", "半径必须是不小于0的米数。");
    // Rows the zone lacks are null in this list and are skipped. Zero passes here, and the outer
    // radius is held to more than that below.
    for (QLineEdit* e : {m_start, m_inner, m_outer, m_hammer})
        if (e && !TcNumber(e, 0, 1e7))
            return refuse(radiusText, e);
    if (!(p.outerRadius > 0))
        return refuse(Lang("The outer radius must be more than 0.", "外半径必须大于0。"), m_outer);
    if (m_inner && p.innerRadius > p.outerRadius)
        return refuse(Lang("The cell-by-cell radius cannot exceed the outer radius.", "逐单元计算半径不能超过外半径。"),
                      m_inner);
    // Equality is refused, since it would leave no ring to correct: with an outer radius of 170, a
    // start of 170 fails and 169 passes.
    if (m_start && p.startRadius >= p.outerRadius)
        return refuse(Lang("The zone left out must end inside the outer radius.", "略去的区域必须在外半径以内。"), m_start);
    // The limit is the cell-by-cell radius where that row exists, otherwise the outer radius.
    // Equal values pass.
    if (m_hammer && p.hammerRadius > (m_inner ? p.innerRadius : p.outerRadius))
        return refuse(Lang("The Hammer zone cannot reach past the cell-by-cell radius.", "哈默分区不能超过逐单元计算半径。"),
                      m_hammer);
    // Applies only where both rows exist. Any two positive values are refused, even a Hammer
    // radius of 50 with a left-out radius of 20, where the first reaches past the second.
    if (m_hammer && m_start && p.hammerRadius > 0 && p.startRadius > 0)
        return refuse(Lang("The Hammer zone lies in the zone left out: set one of them to 0.",
                           "哈默分区位于略去的区域内：请将其中之一设为0。"),
                      m_hammer);
    if (m_sensor && !TcNumber(m_sensor, -1e4, 1e4))
        return refuse(Lang("The meter's height must be a number of metres.", "仪器高度必须是以米为单位的数字。"), m_sensor);
    if (p.output.isEmpty())
        return refuse(Lang("Please enter the name of the output column.", "请输入输出列的名称。"), m_output);
    done(QDialog::Accepted);
    return true;
}
