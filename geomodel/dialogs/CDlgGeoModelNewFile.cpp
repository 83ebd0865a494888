/*
 * Collects what a new geological model needs: a file path, a model box and an optional surface
 * grid. Browsing for a grid fills the box from it at once, and a button repeats this for a path
 * typed by hand. Nothing is created here: TryAccept runs the field checks, then the box, the model
 * path and the grid header, and stops at the first failure. The results are stored together after
 * everything has passed, so callers should read them once the dialog is accepted.
 */
#include "geomodel/dialogs/CDlgGeoModelNewFile.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/raster/GridFile.h"
#include "platform/ui/ZrUiSeams.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace zr::geomodel {

CDlgGeoModelNewFile::CDlgGeoModelNewFile(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(GmText("New Geological Model", "新建地质模型"));
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);

    auto* modelLabel = new QLabel(GmText("Model file:", "模型文件:"), this);
    m_modelPath = new QLineEdit(this);
    m_modelPath->setObjectName(QStringLiteral("modelPath"));
    modelLabel->setBuddy(m_modelPath);
    auto* modelBrowse = new QPushButton(QStringLiteral("..."), this);
    grid->addWidget(modelLabel, 0, 0);
    grid->addWidget(m_modelPath, 0, 1, 1, 2);
    grid->addWidget(modelBrowse, 0, 3);
    connect(modelBrowse, &QPushButton::clicked, this, &CDlgGeoModelNewFile::BrowseModel);

    auto* gridLabel = new QLabel(GmText("Surface grid:", "地表网格:"), this);
    m_gridPath = new QLineEdit(this);
    m_gridPath->setObjectName(QStringLiteral("gridPath"));
    gridLabel->setBuddy(m_gridPath);
    auto* gridBrowse = new QPushButton(QStringLiteral("..."), this);
    grid->addWidget(gridLabel, 1, 0);
    grid->addWidget(m_gridPath, 1, 1, 1, 2);
    grid->addWidget(gridBrowse, 1, 3);
    connect(gridBrowse, &QPushButton::clicked, this, &CDlgGeoModelNewFile::BrowseGrid);

    auto* boxGrid = new QGridLayout;
    outer->addLayout(boxGrid);
    m_box = std::make_unique<GmBoxEditor>(this, boxGrid, 0);
    auto* fromGrid = new QPushButton(GmText("Extent from grid", "取网格范围"), this);
    fromGrid->setObjectName(QStringLiteral("fromGrid"));
    outer->addWidget(fromGrid);
    connect(fromGrid, &QPushButton::clicked, this, [this] { FillBoxFromGrid(); });

    // The box fields start filled, so a model can be set up without any grid.
    strata::Box3D initial{0, 1000, 0, 1000, -500, 500};
    m_box->SetBox(initial);
    outer->addWidget(zrtool::MakeToolButtonsRunningOk(this, GmText("Create the model", "创建模型"),
                                                      [this] { TryAccept(); }));
}

CDlgGeoModelNewFile::~CDlgGeoModelNewFile() = default;

void CDlgGeoModelNewFile::BrowseModel()
{
    const QString path = ZrFilePicker::GetSaveFileName(GmText("New Geological Model", "新建地质模型"),
                                                       m_modelPath->text(),
                                                       QStringLiteral("Geological Model (*.zrGModel)"), this);
    // An empty path means the chooser was cancelled; the text already typed then stays.
    if (!path.isEmpty())
        m_modelPath->setText(QDir::toNativeSeparators(path));
}

void CDlgGeoModelNewFile::BrowseGrid()
{
    const QString path = ZrFilePicker::GetOpenFileName(GmText("Surface Grid", "地表网格"), m_gridPath->text(),
                                                       QStringLiteral("Grid (*.grd);;All files (*)"), this);
    if (path.isEmpty())
        return;
    m_gridPath->setText(QDir::toNativeSeparators(path));
    // If the grid cannot be read, its path stays in the field and the box keeps its values.
    FillBoxFromGrid();
}

bool CDlgGeoModelNewFile::FillBoxFromGrid()
{
    const QString path = m_gridPath->text().trimmed();
    GridRaster raster;
    const GridReadResult r = ReadGridFile(path, raster);
    if (!r.Ok()) {
        ZrMessageBox::Warning(QStringLiteral("%1\n%2").arg(path, r.Message()), QStringLiteral("Tip!"), this);
        m_gridPath->setFocus();
        return false;
    }
    const GridGeometry& g = raster.geometry;
    strata::Box3D box;
    box.minX = g.originX;
    // The extent runs from the first node to the last, hence one cell less than the number of
    // columns: 101 columns of width 10 from origin 500 end at 1500.
    box.maxX = g.originX + (g.columns - 1) * g.cellWidth;
    box.minY = g.originY;
    box.maxY = g.originY + (g.rows - 1) * g.cellHeight;
    box.minZ = raster.zMin;
    box.maxZ = raster.zMax;
    // Written as a negated comparison so that NaN limits also count as no height range. For a flat
    // grid at 120 both limits are 120, so typed limits of -500 and 500 are kept; a field that
    // holds no number falls back to the grid's value.
    if (raster.validCount == 0 || !(box.minZ < box.maxZ)) {
        // Keep what the user typed for Z when the grid gives no height range.
        const std::optional<double> z0 = GmParseNumber(m_box->Edit(4)->text());
        const std::optional<double> z1 = GmParseNumber(m_box->Edit(5)->text());
        box.minZ = z0.value_or(box.minZ);
        box.maxZ = z1.value_or(box.maxZ);
    }
    m_box->SetBox(box);
    return true;
}

bool CDlgGeoModelNewFile::TryAccept()
{
    // The dialog stays open after a failed try, so the set of checks is emptied and built anew
    // each time instead of growing.
    ClearCheckSet();
    AddCheckEditBox(m_modelPath, kTextNotEmpty, true);
    m_box->AddChecks(*this);
    if (!CheckControlSet())
        return false;
    const std::optional<strata::Box3D> box = m_box->ReadChecked(this);
    if (!box)
        return false;
    QString model = QDir::fromNativeSeparators(m_modelPath->text().trimmed());
    // The suffix test ignores case: "a" becomes "a.zrGModel", while "a.zrgmodel" is left as typed.
    if (!model.endsWith(QStringLiteral(".zrGModel"), Qt::CaseInsensitive))
        model += QStringLiteral(".zrGModel");
    const QFileInfo modelInfo(model);
    // The suffix has 9 characters, so a file name of 9 or fewer is the bare suffix without a name
    // of its own. The folder has to exist already, as it is not created here.
    if (modelInfo.fileName().size() <= QStringLiteral(".zrGModel").size() || !modelInfo.absoluteDir().exists()) {
        ZrMessageBox::Warning(GmText("The model file cannot be created there: %1", "无法在此创建模型文件：%1")
                                  .arg(QDir::toNativeSeparators(model)),
                              QStringLiteral("Tip!"), this);
        m_modelPath->setFocus();
        return false;
    }
    const QString gridPath = m_gridPath->text().trimmed();
    // The grid is optional. Reading its header is enough to refuse an unreadable file here; the
    // box is not recalculated, so an extent edited by hand survives.
    if (!gridPath.isEmpty()) {
        GridFileHeader header;
        const GridReadResult r = ReadGridFileHeader(gridPath, header);
        if (!r.Ok()) {
            ZrMessageBox::Warning(QStringLiteral("%1\n%2").arg(gridPath, r.Message()), QStringLiteral("Tip!"), this);
            m_gridPath->setFocus();
            return false;
        }
    }
    // Relative input is resolved now, so the results do not depend on a later change of the
    // current directory.
    m_resultModel = QDir::toNativeSeparators(modelInfo.absoluteFilePath());
    m_resultGrid = gridPath.isEmpty() ? QString() : QDir::toNativeSeparators(QFileInfo(gridPath).absoluteFilePath());
    m_resultBox = *box;
    accept();
    return true;
}

} // namespace zr::geomodel
