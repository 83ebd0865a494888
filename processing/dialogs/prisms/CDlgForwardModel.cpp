/*
 * Collects the entries for a gravity and magnetic forward-modelling run and hands them back as a
 * ForwardParams. build() lays out the rows with the proposed values; from then on the widgets hold
 * the state, and Params() reads them afresh on each call. Choosing a model file goes through
 * ProposeFrom(), which reads the model and fills entries still empty. In the model and output
 * pairs, index 0 is density with gravity and index 1 susceptibility with total field, and the two
 * must stay matched. The OK button reaches OnOK() through accept(), and the dialog closes accepted
 * only when the checks there pass.
 */
#include "processing/dialogs/prisms/CDlgForwardModel.h"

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
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;
using namespace zr::proc;

namespace {

// Control ids, numbered on from 1301. kFmIdBrowse must stay last: build() counts upward from it,
// one id per file row, so the four Browse buttons take 1315 to 1318 in the order density,
// susceptibility, gravity, total field.
enum : int {
    kFmIdDensity = 1301,
    kFmIdSusceptibility,
    kFmIdObservation,
    kFmIdXMin,
    kFmIdXMax,
    kFmIdYMin,
    kFmIdYMax,
    kFmIdSpacing,
    kFmIdHeight,
    kFmIdInclination,
    kFmIdDeclination,
    kFmIdIntensity,
    kFmIdGravity,
    kFmIdTotalField,
    kFmIdBrowse, // the browse buttons follow
};

constexpr char kFmModelFilter[] = "Voxel models (*.zr3DMesh *.zrvox *.vox);;All files (*)";
constexpr char kFmGridFilter[] = "Grids (*.grd);;All files (*)";

// True when the edit holds a finite number. On failure `out` is left untouched, which lets
// Params() keep a default for an unreadable field; called without `out` it is a plain validity
// test for OnOK().
bool FmNumber(const QLineEdit* e, double* out = nullptr)
{
    double v = 0;
    if (!e || !zr::ParseDouble(e->text(), v) || !std::isfinite(v))
        return false;
    if (out)
        *out = v;
    return true;
}

} // namespace

CDlgForwardModel::CDlgForwardModel(const ForwardParams& proposed, const QStringList& grids, QWidget* parent)
    : CZoralDialogEx(parent), m_grids(grids)
{
    build(proposed);
}

// Creates the rows from top to bottom; row++ in addRow makes the order of the calls the order on
// screen. The lambdas that capture by reference are used only while this function runs.
void CDlgForwardModel::build(const ForwardParams& p)
{
    setWindowTitle(Lang("3D GRAV-MAG Forward Modeling", "三维重磁正演"));
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    int browseId = kFmIdBrowse;
    const auto addRow = [&](const QString& label, QWidget* field, int id, const QString& tip) {
        zrtool::AddFormRow(grid, row++, label, field, id, tip, this);
        field->setToolTip(tip);
    };
    const auto numberEdit = [&](double v) { return new QLineEdit(zr::FormatTrimmed(v), this); };
    // A path with its Browse button; `save` asks where to write.
    const auto fileRow = [&](QLineEdit*& edit, const QString& text, bool save, const QString& pickCaption,
                             const char* filter, std::function<void(const QString&)> chosen) {
        auto* rowWidget = new QWidget(this);
        auto* box = new QHBoxLayout(rowWidget);
        box->setContentsMargins(0, 0, 0, 0);
        edit = new QLineEdit(text, rowWidget);
        edit->setMinimumWidth(300);
        auto* browse = new QPushButton(Lang("Browse", "浏览"), rowWidget);
        browse->setIcon(style()->standardIcon(save ? QStyle::SP_DialogSaveButton : QStyle::SP_DirOpenIcon));
        browse->setToolTip(pickCaption);
        // The shared counter gives each Browse button its own id, so inserting a file row shifts
        // the ids of those after it.
        SetControlId(browse, browseId++);
        box->addWidget(edit, 1);
        box->addWidget(browse);
        // The click handler outlives this call, so it captures the edit's pointer and the other
        // values by copy. `filter` is copied as a pointer only and must point to text that lasts,
        // as the constants above do.
        QLineEdit* target = edit;
        connect(browse, &QPushButton::clicked, this, [this, target, save, pickCaption, filter, chosen] {
            const QString path = save ? zr::ZrFilePicker::GetSaveFileName(pickCaption, target->text(),
                                                                          QString::fromLatin1(filter), this)
                                      : zr::ZrFilePicker::GetOpenFileName(pickCaption, target->text(),
                                                                          QString::fromLatin1(filter), this);
            // An empty path means nothing was chosen: the field keeps its text and no proposal is
            // made.
            if (path.isEmpty())
                return;
            // The path goes into the field before `chosen` runs, because ProposeFrom() calls
            // Params(), which reads the fields. It stays there even when the model then cannot be
            // read.
            target->setText(path);
            // The output rows pass an empty function, and calling one would throw.
            if (chosen)
                chosen(path);
        });
        return rowWidget;
    };

    // The callback drops ProposeFrom()'s result, since a failed read has already been told to the
    // user there.
    QWidget* densityRow = fileRow(m_model[0], p.densityModel, false, Lang("Choose the density model", "选择密度模型"),
                                  kFmModelFilter, [this](const QString& path) { ProposeFrom(path, true); });
    addRow(Lang("Density model (g/cm³)", "密度模型（克/立方厘米）"), densityRow, kFmIdDensity,
           Lang("A voxel file of densities (or density contrasts); empty: no gravity grid",
                "密度（或密度差）体素文件；留空则不计算重力网格"));
    QWidget* susceptibilityRow =
        fileRow(m_model[1], p.susceptibilityModel, false, Lang("Choose the susceptibility model", "选择磁化率模型"),
                kFmModelFilter, [this](const QString& path) { ProposeFrom(path, false); });
    addRow(Lang("Susceptibility model (SI)", "磁化率模型（SI）"), susceptibilityRow, kFmIdSusceptibility,
           Lang("A voxel file of volume susceptibilities; empty: no total-field grid",
                "体积磁化率体素文件；留空则不计算总场网格"));

    // Entry 0 stands for the typed extent, so grid i sits at entry i + 1. With three grids, a
    // proposed index of 2 selects entry 3 and Params() turns it back into 2; an index outside the
    // list falls back to the typed extent.
    m_observation = new QComboBox(this);
    m_observation->addItem(Lang("(the extent below)", "（下面的范围）"));
    for (const QString& g : m_grids)
        m_observation->addItem(QFileInfo(g).fileName(), g);
    m_observation->setCurrentIndex(p.observationGrid >= 0 && p.observationGrid < m_grids.size() ? p.observationGrid + 1
                                                                                                 : 0);
    addRow(Lang("Observation grid", "观测网格"), m_observation, kFmIdObservation,
           Lang("The nodes where the fields are computed: an open grid's, or the extent and spacing typed below",
                "计算场值的节点：某个已打开网格的节点，或下面输入的范围和间距"));
    // Connected only after the combo is filled and set: those steps can change the index, and
    // updateExtentRows() would then use edits that do not exist yet.
    connect(m_observation, &QComboBox::currentIndexChanged, this, [this] { updateExtentRows(); });
    m_xMin = numberEdit(p.xMin);
    addRow(Lang("X minimum (m)", "X最小值（米）"), m_xMin, kFmIdXMin, Lang("West edge of the observation grid", "观测网格的西边界"));
    m_xMax = numberEdit(p.xMax);
    addRow(Lang("X maximum (m)", "X最大值（米）"), m_xMax, kFmIdXMax, Lang("East edge of the observation grid", "观测网格的东边界"));
    m_yMin = numberEdit(p.yMin);
    addRow(Lang("Y minimum (m)", "Y最小值（米）"), m_yMin, kFmIdYMin, Lang("South edge of the observation grid", "观测网格的南边界"));
    m_yMax = numberEdit(p.yMax);
    addRow(Lang("Y maximum (m)", "Y最大值（米）"), m_yMax, kFmIdYMax, Lang("North edge of the observation grid", "观测网格的北边界"));
    m_spacing = numberEdit(p.spacing);
    addRow(Lang("Spacing (m)", "间距（米）"), m_spacing, kFmIdSpacing, Lang("Distance between the grid's nodes", "网格节点间的距离"));
    m_height = numberEdit(p.height);
    addRow(Lang("Observation height (m)", "观测高度（米）"), m_height, kFmIdHeight,
           Lang("Elevation of every observation, in the model's vertical coordinate (up positive)",
                "所有观测点的高程，与模型的垂向坐标一致（向上为正）"));
    m_inclination = numberEdit(p.inclination);
    addRow(Lang("Inclination (°)", "磁倾角（°）"), m_inclination, kFmIdInclination,
           Lang("Inclination of the inducing field, positive down", "感应磁场的倾角，向下为正"));
    m_declination = numberEdit(p.declination);
    addRow(Lang("Declination (°)", "磁偏角（°）"), m_declination, kFmIdDeclination,
           Lang("Declination of the inducing field, clockwise from north", "感应磁场的偏角，自北顺时针"));
    m_intensity = numberEdit(p.intensity);
    addRow(Lang("Field strength (nT)", "磁场强度（纳特）"), m_intensity, kFmIdIntensity,
           Lang("Strength of the inducing field", "感应磁场的强度"));
    // An output row needs no follow-up after a path is picked, hence the empty function.
    QWidget* gravityRow = fileRow(m_output[0], p.gravityGrid, true, Lang("Save the gravity grid as", "重力网格保存为"),
                                  kFmGridFilter, {});
    addRow(Lang("Gravity grid (mGal)", "重力网格（毫伽）"), gravityRow, kFmIdGravity,
           Lang("Where the gravity grid is written; an existing file is replaced", "重力网格的保存位置；已有文件将被替换"));
    QWidget* totalRow = fileRow(m_output[1], p.totalFieldGrid, true,
                                Lang("Save the total-field grid as", "总场网格保存为"), kFmGridFilter, {});
    addRow(Lang("Total-field grid (nT)", "总场网格（纳特）"), totalRow, kFmIdTotalField,
           Lang("Where the total-field grid is written; an existing file is replaced", "总场网格的保存位置；已有文件将被替换"));
    // Brings the extent rows in line with the proposed observation choice, which was set before
    // the signal was connected.
    updateExtentRows();

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Compute the fields and write the grids", "计算场值并写入网格"),
                                            QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addStretch(1);
    box->addWidget(buttons);
    // Sizes the dialog to its contents first, so that width() below is the width they need; the
    // minimum is that or 560, whichever is larger.
    adjustSize();
    setMinimumWidth(qMax(width(), 560));
}

// The five extent edits are live only for the typed extent (entry 0, or no selection). The height
// stays live because it applies to an open grid's nodes as well. Disabled edits keep their text,
// so switching back restores the extent.
void CDlgForwardModel::updateExtentRows()
{
    const bool typed = m_observation->currentIndex() <= 0;
    for (QLineEdit* e : {m_xMin, m_xMax, m_yMin, m_yMax, m_spacing})
        e->setEnabled(typed);
}

// Reads the model before touching any field, so a file that cannot be read changes nothing here.
// `density` selects both how the model is read and which output is filled.
bool CDlgForwardModel::ProposeFrom(const QString& path, bool density)
{
    VoxelModel model;
    QString error;
    if (!ReadForwardModel(path, density, model, &error)) {
        zrtool::ToolMessage(error, this);
        return false;
    }
    ForwardParams p = Params();
    // The extent counts as empty as a whole when the spacing is not positive or either side has no
    // width. From 0 to 1000 both ways with spacing 50 is kept; with spacing 0 all of it is
    // replaced. The negated comparisons also count a NaN as empty.
    const bool extentEmpty = !(p.spacing > 0) || !(p.xMax > p.xMin) || !(p.yMax > p.yMin);
    ForwardParams proposed = p;
    // The proposal starts without output names, so those already in the dialog do not carry over
    // into it.
    proposed.gravityGrid.clear();
    proposed.totalFieldGrid.clear();
    ProposeForwardGrid(model, path, proposed);
    if (extentEmpty) {
        m_xMin->setText(zr::FormatTrimmed(proposed.xMin));
        m_xMax->setText(zr::FormatTrimmed(proposed.xMax));
        m_yMin->setText(zr::FormatTrimmed(proposed.yMin));
        m_yMax->setText(zr::FormatTrimmed(proposed.yMax));
        m_spacing->setText(zr::FormatTrimmed(proposed.spacing));
        // The height follows the extent: it is replaced together with it, and a height typed
        // beside a usable extent stays.
        m_height->setText(zr::FormatTrimmed(proposed.height));
    }
    // Only the output belonging to the chosen model is filled, and only when blank, so a name the
    // user typed is not overwritten.
    const int set = density ? 0 : 1;
    if (m_output[set]->text().trimmed().isEmpty())
        m_output[set]->setText(set == 0 ? proposed.gravityGrid : proposed.totalFieldGrid);
    return true;
}

// Takes the entries as they stand, without checking them. A field that is not a number leaves the
// ForwardParams default in place, so a caller cannot tell a bad entry from the result alone;
// OnOK() tests the texts for that.
ForwardParams CDlgForwardModel::Params() const
{
    ForwardParams p;
    p.densityModel = m_model[0]->text().trimmed();
    p.susceptibilityModel = m_model[1]->text().trimmed();
    // Undoes the shift made by the first entry: -1 means the typed extent.
    p.observationGrid = m_observation->currentIndex() - 1;
    FmNumber(m_xMin, &p.xMin);
    FmNumber(m_xMax, &p.xMax);
    FmNumber(m_yMin, &p.yMin);
    FmNumber(m_yMax, &p.yMax);
    FmNumber(m_spacing, &p.spacing);
    FmNumber(m_height, &p.height);
    FmNumber(m_inclination, &p.inclination);
    FmNumber(m_declination, &p.declination);
    FmNumber(m_intensity, &p.intensity);
    p.gravityGrid = m_output[0]->text().trimmed();
    p.totalFieldGrid = m_output[1]->text().trimmed();
    return p;
}

// Routes the dialog's standard accept through the checks. OnOK() closes with done(), not accept(),
// which would call back into here without end.
void CDlgForwardModel::accept() { OnOK(); }

// Runs the checks in order and stops at the first failure, with the focus on a field to correct.
bool CDlgForwardModel::OnOK()
{
    const auto refuse = [this](const QString& text, QWidget* field) {
        zrtool::ToolMessage(text, this);
        field->setFocus();
        return false;
    };
    const ForwardParams p = Params();
    if (p.densityModel.isEmpty() && p.susceptibilityModel.isEmpty())
        return refuse(Lang("Please choose a density model, a susceptibility model or both.",
                           "请选择密度模型、磁化率模型或两者。"),
                      m_model[0]);
    // Each model is checked with its own output: a grid name is required only where a model is
    // given, and an output without a model is not looked at.
    for (int set = 0; set < 2; ++set) {
        const QString& model = set == 0 ? p.densityModel : p.susceptibilityModel;
        if (!model.isEmpty() && !QFileInfo(model).isFile())
            return refuse(Lang("The model file %1 does not exist.", "模型文件%1不存在。").arg(model), m_model[set]);
        if (!model.isEmpty() && m_output[set]->text().trimmed().isEmpty())
            return refuse(Lang("Please enter where the grid goes.", "请输入网格的保存位置。"), m_output[set]);
    }
    // The extent matters only when no open grid is chosen. The texts are tested before the values
    // are compared, since `p` holds defaults for unreadable ones.
    if (p.observationGrid < 0) {
        for (QLineEdit* e : {m_xMin, m_xMax, m_yMin, m_yMax, m_spacing})
            if (!FmNumber(e))
                return refuse(Lang("The extent and spacing must be numbers of metres.", "范围和间距必须是以米为单位的数字。"), e);
        // Equal limits pass: X from 500 to 500 is accepted here, although ProposeFrom() treats it
        // as empty.
        if (!(p.xMax >= p.xMin) || !(p.yMax >= p.yMin))
            return refuse(Lang("Each minimum must not exceed its maximum.", "最小值不能超过最大值。"), m_xMax);
        if (!(p.spacing > 0))
            return refuse(Lang("The spacing must be more than 0.", "间距必须大于0。"), m_spacing);
    }
    // Required for every run, including one with a density model alone.
    for (QLineEdit* e : {m_height, m_inclination, m_declination, m_intensity})
        if (!FmNumber(e))
            return refuse(Lang("Please enter a number.", "请输入数字。"), e);
    // Both limits are allowed: 90 passes and 90.5 is refused. The declination has no such range.
    if (std::abs(p.inclination) > 90)
        return refuse(Lang("The inclination lies between −90° and 90°.", "磁倾角应在−90°到90°之间。"), m_inclination);
    done(QDialog::Accepted);
    return true;
}
