// "3D Surface": its controls, remembered inputs, the values Compute fills in
// and the build of the layer on OK.
#include "scene3d/dialogs/CDlg3DSurface.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/FormRows.h"
#include "map/dialogs/GridFileFilter.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "map/items/GridMatrix.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/layers/C3DSurface.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <type_traits>
#include <utility>

using zr::mapdlg::Tr;
using zr::scene3d::C3DSurface;

namespace {

using zr::scene3d::DialogFolderOf;
using zr::scene3d::DialogNameOf;
using zr::scene3d::Make3DBrowseButton;
using zr::scene3d::Make3DEdit;

} // namespace

// Builds and connects the controls only. The grid lists, the transform entries and the starting
// values come from OnInitDialog, which therefore has to run before the dialog is used.
CDlg3DSurface::CDlg3DSurface(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("3D Surface", "三维曲面"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\3DSurface.htm"));

    m_surfaceGrid =
        zr::scene3d::Make3DGridCombo(this, Tr("The grid whose values make the relief", "构成起伏的网格"), kSurfaceGrid);
    QPushButton* surfaceBrowse =
        Make3DBrowseButton(this, Tr("Choose the surface grid", "选择曲面网格"), kSurfaceBrowse);

    m_radioGrid = new QRadioButton(Tr("Surface Color Grid", "曲面颜色网格"), this);
    m_radioGrid->setToolTip(Tr("Colour the surface by a grid through a colour template",
                               "按网格和颜色模板给曲面着色"));
    SetControlId(m_radioGrid, kRadioGrid);
    m_colorGrid =
        zr::scene3d::Make3DGridCombo(this, Tr("The grid whose values give the colours", "提供颜色值的网格"), kColorGrid);
    m_colorBrowse = Make3DBrowseButton(this, Tr("Choose the colour grid", "选择颜色网格"), kColorBrowse);
    m_template = new QLineEdit(this);
    m_template->setToolTip(Tr("Colour template (.tbl)", "颜色模板（.tbl）"));
    SetControlId(m_template, kTemplate);
    m_templateBrowse =
        Make3DBrowseButton(this, Tr("Choose the colour template", "选择颜色模板"), kTemplateBrowse);
    m_transform = new QComboBox(this);
    m_transform->setToolTip(Tr("How values map to colours", "数值到颜色的变换"));
    SetControlId(m_transform, kTransform);

    m_radioImage = new QRadioButton(Tr("3D Relief Image", "三维起伏图像"), this);
    m_radioImage->setToolTip(Tr("Stretch a picture over the surface", "将图像铺在曲面上"));
    SetControlId(m_radioImage, kRadioImage);
    m_image = new QLineEdit(this);
    m_image->setToolTip(Tr("Picture file (PNG, JPEG, BMP)", "图像文件（PNG、JPEG、BMP）"));
    SetControlId(m_image, kImage);
    m_imageBrowse = Make3DBrowseButton(this, Tr("Choose the picture", "选择图像"), kImageBrowse);
    // The group makes the two colour sources exclusive. The code that loads a layer or the
    // settings relies on this, as checking one radio clears the other.
    auto* radios = new QButtonGroup(this);
    radios->addButton(m_radioGrid);
    radios->addButton(m_radioImage);

    m_height = Make3DEdit(this, Tr("Shift of the whole surface, in the grid's units", "整个曲面的平移量（网格单位）"),
                          kHeight);
    m_base = Make3DEdit(this, Tr("The value the vertical scale stretches from", "垂直比例的基准值"), kBase);
    m_scale = Make3DEdit(this, Tr("Vertical exaggeration", "垂直夸大比例"), kScale);
    m_clipMinimum = Make3DEdit(this, Tr("Lower values are left out", "低于此值的节点不显示"), kClipMinimum);
    m_clipMaximum = Make3DEdit(this, Tr("Higher values are left out", "高于此值的节点不显示"), kClipMaximum);
    auto* compute = new QPushButton(Tr("Compute", "计算"), this);
    compute->setToolTip(Tr("Base, vertical scale and clipping from the surface grid",
                           "由曲面网格计算基准值、垂直比例和裁剪范围"));
    // Keeps Enter in a value field from running Compute, which would overwrite the typed base,
    // scale and clipping values.
    compute->setAutoDefault(false);
    SetControlId(compute, kCompute);

    auto* surfaceForm = new QFormLayout;
    surfaceForm->addRow(Tr("3D Surface", "三维曲面"), zr::mapdlg::FieldWithButton(m_surfaceGrid, surfaceBrowse));

    auto* colourBox = new QGroupBox(Tr("Surface Color", "曲面颜色"), this);
    auto* colourGrid = new QGridLayout(colourBox);
    colourGrid->setColumnStretch(1, 1);
    colourGrid->addWidget(m_radioGrid, 0, 0);
    colourGrid->addWidget(m_colorGrid, 0, 1);
    colourGrid->addWidget(m_colorBrowse, 0, 2);
    auto* templateLabel = new QLabel(Tr("Color Template", "颜色模板"), colourBox);
    templateLabel->setBuddy(m_template);
    colourGrid->addWidget(templateLabel, 1, 0, Qt::AlignRight);
    colourGrid->addWidget(m_template, 1, 1);
    colourGrid->addWidget(m_templateBrowse, 1, 2);
    auto* transformLabel = new QLabel(Tr("Transform", "变换"), colourBox);
    transformLabel->setBuddy(m_transform);
    colourGrid->addWidget(transformLabel, 2, 0, Qt::AlignRight);
    colourGrid->addWidget(m_transform, 2, 1);
    colourGrid->addWidget(m_radioImage, 3, 0);
    colourGrid->addWidget(m_image, 3, 1);
    colourGrid->addWidget(m_imageBrowse, 3, 2);

    auto* placeBox = new QGroupBox(Tr("Vertical Placement", "垂直位置"), this);
    auto* placeForm = new QFormLayout(placeBox);
    placeForm->addRow(Tr("Surface Height", "曲面高度"), m_height);
    placeForm->addRow(Tr("Surface Base Value", "曲面基准值"), m_base);
    placeForm->addRow(Tr("Vertical Scale", "垂直比例"), m_scale);
    placeForm->addRow(Tr("Minimum Clipping", "最小裁剪值"), m_clipMinimum);
    placeForm->addRow(Tr("Maximum Clipping", "最大裁剪值"), m_clipMaximum);
    auto* computeRow = new QHBoxLayout;
    computeRow->addStretch(1);
    computeRow->addWidget(compute);
    placeForm->addRow(computeRow);

    QDialogButtonBox* buttons = zrtool::MakeToolButtonsRunningOk(
        this, Tr("Build the surface layer", "生成曲面图层"), [this] { OnOK(); });

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(surfaceForm);
    outer->addWidget(colourBox);
    outer->addWidget(placeBox);
    outer->addWidget(buttons);
    setMinimumWidth(480);

    connect(surfaceBrowse, &QPushButton::clicked, this, [this] { OnBrowseSurfaceGrid(); });
    connect(m_colorBrowse, &QPushButton::clicked, this, [this] { OnBrowseColorGrid(); });
    connect(m_templateBrowse, &QPushButton::clicked, this, [this] { OnBrowseTemplate(); });
    connect(m_imageBrowse, &QPushButton::clicked, this, [this] { OnBrowseImage(); });
    connect(compute, &QPushButton::clicked, this, [this] { OnCompute(); });
    // The clicked signal is not sent by setChecked, so code that sets the radios itself must call
    // EnableColourControls afterwards, as OnInitDialog does.
    connect(m_radioGrid, &QRadioButton::clicked, this, [this] { OnRadioGrid(); });
    connect(m_radioImage, &QRadioButton::clicked, this, [this] { OnRadioImage(); });
    // The activated signal comes only from a choice by the user. Filling the lists or setting
    // their text in code therefore neither reads a grid nor replaces the placement values.
    connect(m_surfaceGrid, &QComboBox::activated, this, [this](int i) { OnSurfaceGridChosen(i); });
    connect(m_colorGrid, &QComboBox::activated, this, [this](int i) { OnColorGridChosen(i); });
}

CDlg3DSurface::~CDlg3DSurface() = default;

// Sets defaults first, then lays either the edited layer's values or the remembered inputs over
// them. Scene, layer, open grids, settings file and default colour table must all be set before
// this call.
void CDlg3DSurface::OnInitDialog()
{
    // A dialog that is initialised again must not report the layer of an earlier run.
    m_result = nullptr;
    // The open grids by name; until the user picks one of them the names
    // shown are taken in the project folder.
    const int current = m_openGrids.isEmpty() ? -1 : std::clamp(m_activeGrid, 0, int(m_openGrids.size()) - 1);
    // The index is -1 without open grids and is otherwise held inside the list: with 3 grids, an
    // active index of 5 becomes 2 and -1 becomes 0. The empty case is split off because clamp
    // needs an upper bound that is not below the lower one. Both lists start on the same grid.
    zr::mapdlg::ListOpenGrids(*m_surfaceGrid, m_openGrids, current);
    zr::mapdlg::ListOpenGrids(*m_colorGrid, m_openGrids, current);
    // The default colour table fills the template until a layer or the settings name another one;
    // its folder is kept apart from the project folder used for the other files.
    m_templateDir = DialogFolderOf(m_defaultTable);
    m_template->setText(DialogNameOf(m_defaultTable));
    const QString project = zr::scene3d::DialogFolderWithSlash(ProcessTools::m_strProjectDir);
    m_surfaceDir = m_colorDir = m_imageDir = project;
    m_transform->clear();
    m_transform->addItem(Tr("Histogram Equalization", "直方图均衡"));
    m_transform->addItem(Tr("Linear", "线性"));
    m_transform->setCurrentIndex(0);
    m_height->setText(QStringLiteral("0"));
    m_radioGrid->setChecked(true);

    if (m_layer) {
        m_radioGrid->setChecked(m_layer->RadioGrid != 0);
        // This second call does the switch to the picture. A checked button of an exclusive group
        // cannot be unchecked directly, so the call above with false has no effect by itself.
        m_radioImage->setChecked(m_layer->RadioGrid == 0);
        // Splits a stored path into the folder kept by the dialog and the name shown. An empty
        // path changes nothing, so a layer coloured by a picture still shows the default grid and
        // template, ready for a switch of the colour source.
        const auto show = [](const QString& path, QString& folder, auto* control) {
            if (path.isEmpty())
                return;
            folder = DialogFolderOf(path);
            // Grid lists take their text through setEditText and line edits through setText. The
            // choice must be made at compile time, since neither class has the other's method.
            if constexpr (std::is_same_v<decltype(control), QComboBox*>)
                control->setEditText(DialogNameOf(path));
            else
                control->setText(DialogNameOf(path));
        };
        show(m_layer->SurfaceGrid, m_surfaceDir, m_surfaceGrid);
        show(m_layer->ColorGrid, m_colorDir, m_colorGrid);
        show(m_layer->ColorTblName, m_templateDir, m_template);
        show(m_layer->ColorImage, m_imageDir, m_image);
        // A stored method outside the two entries leaves the first one selected.
        if (m_layer->RenderMethod >= 0 && m_layer->RenderMethod < m_transform->count())
            m_transform->setCurrentIndex(m_layer->RenderMethod);
        m_height->setText(zr::FormatTrimmed(m_layer->zShift));
        m_base->setText(zr::FormatTrimmed(m_layer->zBase));
        m_scale->setText(zr::FormatTrimmed(m_layer->zScale));
        m_clipMinimum->setText(zr::FormatTrimmed(m_layer->RangeMin));
        m_clipMaximum->setText(zr::FormatTrimmed(m_layer->RangeMax));
    } else {
        // Remembered inputs serve new layers only; applied to an edited layer they could replace
        // its own values.
        LoadSettings();
    }
    // Runs after both branches, because the radios were set in code and no click has adjusted the
    // controls.
    EnableColourControls();
}

// Applies the remembered inputs in an order that matters: the surface grid first, then the values
// computed from it, then the remembered placement values.
void CDlg3DSurface::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (const QString radio = settings.Text(QStringLiteral("RadioGrid")); !radio.isEmpty()) {
        const bool byGrid = radio.toInt() != 0;
        m_radioGrid->setChecked(byGrid);
        m_radioImage->setChecked(!byGrid);
    }
    zr::scene3d::ApplyRememberedGrid(settings, m_surfaceGrid, QStringLiteral("SurfaceGrid"));
    // Runs between the grid and the remembered numbers, so that values computed from the grid act
    // as defaults and the remembered ones below are applied over them. Moved to the end, it would
    // overwrite what the user typed last time.
    OnCompute();
    zr::scene3d::ApplyRememberedGrid(settings, m_colorGrid, QStringLiteral("ColorGrid"));
    settings.ApplyText(m_template, QStringLiteral("ColorTblName"));
    settings.ApplyIndex(m_transform, QStringLiteral("RenderMethod"));
    settings.ApplyText(m_image, QStringLiteral("ColorImage"));
    settings.ApplyText(m_height, QStringLiteral("PlaneElevation"));
    settings.ApplyText(m_base, QStringLiteral("SurfaceBaseValue"));
    settings.ApplyText(m_scale, QStringLiteral("VerticalScale"));
    settings.ApplyText(m_clipMinimum, QStringLiteral("ClipMinimum"));
    settings.ApplyText(m_clipMaximum, QStringLiteral("ClipMaximum"));
}

// Called once the layer is in the scene, so rejected inputs are not remembered. Edited layers are
// saved too, and their values become the starting point for the next new surface.
void CDlg3DSurface::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    settings.SetText(QStringLiteral("RadioGrid"), QString::number(m_radioGrid->isChecked() ? 1 : 0));
    // Stores the name without its folder; OnInitDialog starts the folder again from the project.
    settings.SetText(QStringLiteral("SurfaceGrid"), m_surfaceGrid->currentText());
    settings.SetText(QStringLiteral("ColorGrid"), m_colorGrid->currentText());
    settings.SetText(QStringLiteral("ColorTblName"), m_template->text());
    // Stored as an index, so the order of the transform entries in OnInitDialog must stay the same
    // for saved settings to keep their meaning.
    settings.SetText(QStringLiteral("RenderMethod"), QString::number(m_transform->currentIndex()));
    settings.SetText(QStringLiteral("ColorImage"), m_image->text());
    settings.SetText(QStringLiteral("PlaneElevation"), m_height->text());
    settings.SetText(QStringLiteral("SurfaceBaseValue"), m_base->text());
    settings.SetText(QStringLiteral("VerticalScale"), m_scale->text());
    settings.SetText(QStringLiteral("ClipMinimum"), m_clipMinimum->text());
    settings.SetText(QStringLiteral("ClipMaximum"), m_clipMaximum->text());
    settings.Write();
}

// Enables the inputs of the chosen colour source and disables those of the other. CheckInputs and
// FillLayer follow the same radio, so a disabled input is neither checked nor passed to the layer.
void CDlg3DSurface::EnableColourControls()
{
    const bool byGrid = m_radioGrid->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_colorGrid), static_cast<QWidget*>(m_colorBrowse),
                       static_cast<QWidget*>(m_template), static_cast<QWidget*>(m_templateBrowse),
                       static_cast<QWidget*>(m_transform)})
        w->setEnabled(byGrid);
    m_image->setEnabled(!byGrid);
    m_imageBrowse->setEnabled(!byGrid);
}

void CDlg3DSurface::OnRadioGrid()
{
    // A click has already checked the radio; the call matters when the handler is invoked
    // directly.
    m_radioGrid->setChecked(true);
    EnableColourControls();
}

void CDlg3DSurface::OnRadioImage()
{
    m_radioImage->setChecked(true);
    EnableColourControls();
}

void CDlg3DSurface::OnSurfaceGridChosen(int index)
{
    // List positions are used as positions in m_openGrids, so the list must hold the open grids in
    // the same order. An index outside them changes nothing.
    if (index < 0 || index >= m_openGrids.size())
        return;
    m_surfaceDir = DialogFolderOf(m_openGrids[index]);
    // The text must be in place before OnCompute, which forms the path from m_surfaceDir and the
    // current text.
    m_surfaceGrid->setEditText(m_surfaceGrid->itemText(index));
    OnCompute();
}

// Only the folder is taken, and nothing is computed, because base, scale and clipping depend on
// the surface grid alone.
void CDlg3DSurface::OnColorGridChosen(int index)
{
    if (index < 0 || index >= m_openGrids.size())
        return;
    m_colorDir = DialogFolderOf(m_openGrids[index]);
}

void CDlg3DSurface::OnBrowseSurfaceGrid()
{
    const QString path =
        zr::ZrFilePicker::GetOpenFileName(Tr("3D Surface", "三维曲面"), m_surfaceDir, zr::mapdlg::GridFileFilter(), this);
    if (path.isEmpty())
        return;
    // Folder and name change together, before Compute, so that the path read is the one just
    // chosen. A cancelled browse has returned above and leaves both as they were.
    m_surfaceDir = DialogFolderOf(path);
    m_surfaceGrid->setEditText(DialogNameOf(path));
    OnCompute();
}

void CDlg3DSurface::OnBrowseColorGrid()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(Tr("Surface Color Grid", "曲面颜色网格"), m_colorDir,
                                                           zr::mapdlg::GridFileFilter(), this);
    if (path.isEmpty())
        return;
    m_colorDir = DialogFolderOf(path);
    m_colorGrid->setEditText(DialogNameOf(path));
}

void CDlg3DSurface::OnBrowseTemplate()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(Tr("Color Template", "颜色模板"), m_templateDir,
                                                           Tr("Files (*.tbl)", "文件 (*.tbl)"), this);
    if (path.isEmpty())
        return;
    m_templateDir = DialogFolderOf(path);
    m_template->setText(DialogNameOf(path));
}

void CDlg3DSurface::OnBrowseImage()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(
        QString(), m_imageDir,
        QStringLiteral("PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp)"), this);
    if (path.isEmpty())
        return;
    m_imageDir = DialogFolderOf(path);
    m_image->setText(DialogNameOf(path));
}

// The four path methods join the kept folder and the trimmed text, so folder "D:/data/" and text "
// top.grd " give "D:/data/top.grd". Empty text gives the bare folder, which the isFile tests
// reject.
QString CDlg3DSurface::SurfaceGridPath() const { return m_surfaceDir + m_surfaceGrid->currentText().trimmed(); }
QString CDlg3DSurface::ColorGridPath() const { return m_colorDir + m_colorGrid->currentText().trimmed(); }
QString CDlg3DSurface::TemplatePath() const { return m_templateDir + m_template->text().trimmed(); }
QString CDlg3DSurface::ImagePath() const { return m_imageDir + m_image->text().trimmed(); }

void CDlg3DSurface::Tell(const QString& english, const QString& chinese)
{
    zr::scene3d::Tell3D(english, chinese, this);
}

// Fills base, scale and both clipping values from the surface grid and leaves the surface height
// alone. It runs on the button, after a new surface grid is picked and while settings load, and
// replaces whatever the four fields hold.
void CDlg3DSurface::OnCompute()
{
    const QString path = SurfaceGridPath();
    // Returns without a message, since this also runs while the dialog opens, when the remembered
    // grid may be empty or gone. Only a file that exists but cannot be read is reported.
    if (m_surfaceGrid->currentText().trimmed().isEmpty() || !QFileInfo(path).isFile())
        return;
    zr::items::GridMatrix grid;
    if (!grid.LoadGridFile(path, 1)) {
        Tell(QStringLiteral("Reading information error!"), QStringLiteral("读取信息错误！"));
        return;
    }
    const zr::scene3d::SurfacePlacement p = zr::scene3d::SuggestSurfacePlacement(grid);
    m_base->setText(zr::FormatTrimmed(p.base));
    m_scale->setText(zr::FormatTrimmed(p.scale));
    m_clipMinimum->setText(zr::FormatTrimmed(p.clipMinimum));
    m_clipMaximum->setText(zr::FormatTrimmed(p.clipMaximum));
}

// Goes from cheap to costly: field contents first, then the existence of the files, then reading
// the grids. The first failure stops it, so the user sees one message at a time, and nothing in
// the scene has changed yet.
bool CDlg3DSurface::CheckInputs()
{
    // The set is rebuilt on each OK because its members depend on the colour source; a control
    // left from the other source would block the dialog while it is disabled.
    ClearCheckSet();
    const bool byGrid = m_radioGrid->isChecked();
    AddCheckComboBox(m_surfaceGrid, kTextNotEmpty, true, Tr("3D Surface", "三维曲面"));
    if (byGrid) {
        AddCheckComboBox(m_colorGrid, kTextNotEmpty, true, Tr("Surface Color Grid", "曲面颜色网格"));
        AddCheckEditBox(m_template, kTextNotEmpty, true, Tr("Color Template", "颜色模板"));
        AddCheckComboBox(m_transform, kTextNotEmpty, true, Tr("Transform", "变换"));
    } else {
        AddCheckEditBox(m_image, kTextNotEmpty, true, Tr("3D Relief Image", "三维起伏图像"));
    }
    AddCheckEditBox(m_height, kReal, true, Tr("Surface Height", "曲面高度"));
    AddCheckEditBox(m_base, kReal, true, Tr("Surface Base Value", "曲面基准值"));
    AddCheckEditBox(m_scale, kReal, true, Tr("Vertical Scale", "垂直比例"));
    AddCheckEditBox(m_clipMinimum, kReal, true, Tr("Minimum Clipping", "最小裁剪值"));
    AddCheckEditBox(m_clipMaximum, kReal, true, Tr("Maximum Clipping", "最大裁剪值"));
    if (!CheckControlSet())
        return false;

    const QString surface = SurfaceGridPath();
    if (!QFileInfo(surface).isFile()) {
        Tell(QStringLiteral("Surface grid:%1 does not exist!").arg(surface),
             QStringLiteral("曲面网格：%1 不存在！").arg(surface));
        return false;
    }
    if (byGrid) {
        const QString colour = ColorGridPath();
        if (!QFileInfo(colour).isFile()) {
            Tell(QStringLiteral("Color grid:%1 does not exist!").arg(colour),
                 QStringLiteral("颜色网格：%1 不存在！").arg(colour));
            return false;
        }
        const QString table = TemplatePath();
        if (!QFileInfo(table).isFile()) {
            Tell(QStringLiteral("Color template:%1 file does not exist!").arg(table),
                 QStringLiteral("颜色模板：%1 文件不存在！").arg(table));
            return false;
        }
        // Both grids are read here just to test them and compare their ranges. The objects are
        // local and dropped on return; the layer reads its grids itself in LoadGrids.
        zr::items::GridMatrix surfaceGrid;
        if (!surfaceGrid.LoadGridFile(surface, 1)) {
            Tell(QStringLiteral("Abnormal reading of surface grid!"), QStringLiteral("曲面网格读取异常！"));
            return false;
        }
        zr::items::GridMatrix colourGrid;
        if (!colourGrid.LoadGridFile(colour, 1)) {
            Tell(QStringLiteral("Abnormal reading of color grid!"), QStringLiteral("颜色网格读取异常！"));
            return false;
        }
        // Only grids that lie wholly apart are refused; their ranges do not have to be equal.
        if (surfaceGrid.IsDisjoint(colourGrid)) {
            Tell(QStringLiteral("Surface grid range is inconsistent with color grid!"),
                 QStringLiteral("曲面网格范围与颜色网格不一致！"));
            return false;
        }
    } else {
        // For a picture only the existence of the file is tested here, and the surface grid is not
        // read before LoadGrids.
        const QString image = ImagePath();
        if (!QFileInfo(image).isFile()) {
            Tell(QStringLiteral("Color image:%1 does not exist!").arg(image),
                 QStringLiteral("颜色图像：%1 不存在！").arg(image));
            return false;
        }
    }
    return true;
}

// Copies the inputs into a layer without checking them, so CheckInputs has to pass first. The
// layer's name is not set here; OnOK does that.
void CDlg3DSurface::FillLayer(C3DSurface& layer) const
{
    const bool byGrid = m_radioGrid->isChecked();
    layer.SurfaceGrid = SurfaceGridPath();
    layer.RadioGrid = byGrid ? 1 : 0;
    // Inputs of the colour source not in use are stored empty, or as 0 for the method, so a layer
    // names one source only. OnInitDialog skips the empty paths when the layer is edited later.
    layer.ColorGrid = byGrid ? ColorGridPath() : QString();
    layer.ColorTblName = byGrid ? TemplatePath() : QString();
    layer.RenderMethod = byGrid ? m_transform->currentIndex() : 0;
    layer.ColorImage = byGrid ? QString() : ImagePath();
    layer.zShift = float(zr::Atof(m_height->text()));
    layer.zBase = float(zr::Atof(m_base->text()));
    layer.zScale = float(zr::Atof(m_scale->text()));
    layer.RangeMin = zr::Atof(m_clipMinimum->text());
    layer.RangeMax = zr::Atof(m_clipMaximum->text());
}

// Checks the inputs, builds a separate layer, then puts it into the scene and closes. Every false
// return comes before the first scene change and leaves the dialog open for another try.
bool CDlg3DSurface::OnOK()
{
    if (!m_scene || !CheckInputs())
        return false;
    // A new layer is named by the grid's file name, extension included if it was typed, so a
    // second surface from a grid of the same name meets the first one here.
    const QString name = m_surfaceGrid->currentText().trimmed();
    // The edited layer is its own target, so no search by name is made and the question below is
    // asked only for new layers.
    zr::scene3d::C3DLayer* existing = m_layer ? m_layer : m_scene->FindLayer(name);
    if (!m_layer && existing && !zr::scene3d::AskReplace3DLayer(name, this))
        return false;

    // Built apart from the scene; the scene changes only once it succeeded.
    auto built = std::make_unique<C3DSurface>();
    // An edited layer keeps its name even when another surface grid is chosen.
    built->SetName(m_layer ? m_layer->GetName() : name);
    FillLayer(*built);
    // The dialog stays up while the grids are read (hiding a dialog that
    // runs modally would end its run); the progress display shows on top.
    if (!built->LoadGrids())
        return false;

    // A surface of the name takes the new build in its place (its name,
    // visibility, opacity and order stay); a layer of another kind goes.
    auto* surface = existing && existing->LayerType == zr::scene3d::layer3d::kSurface
                        ? dynamic_cast<C3DSurface*>(existing)
                        : nullptr;
    if (surface) {
        // The object in the scene stays and takes over the built contents, so pointers to it, such
        // as the opener's edit pointer, remain valid.
        surface->ReplaceContents(std::move(*built));
        m_result = surface;
    } else {
        if (existing)
            m_scene->RemoveLayer(existing);
        // The pointer is taken before the move hands the layer to the scene and empties the
        // unique_ptr.
        m_result = built.get();
        m_scene->AddLayer(std::move(built));
    }
    // Comes after the scene change, so only inputs that gave a layer are remembered.
    SaveSettings();
    accept();
    return true;
}

namespace zr::scene3d {

// Prepares the dialog in the order it needs: the setters first, then OnInitDialog, which reads all
// they set, and last the modal run.
bool Run3DSurfaceDialog(QWidget* parent, Zr3DBase& scene, C3DSurface* edit)
{
    CDlg3DSurface dialog(parent);
    dialog.SetScene(&scene);
    dialog.SetLayer(edit);
    const Frame3DInputs inputs = MainFrame3DInputs(parent);
    if (inputs.hasFrame)
        dialog.SetOpenGrids(inputs.grids, inputs.activeGrid);
    // Without a project folder no settings file is set here; the dialog still opens with its
    // defaults.
    if (!inputs.projectFolder.isEmpty())
        dialog.SetSettingsFile(inputs.settingsPath, inputs.projectFolder);
    dialog.SetDefaultColorTable(CMainFrame::GetDefaultColorTable());
    dialog.OnInitDialog();
    // The dialog is local, but the layer it reports on belongs to the scene and outlives it.
    return ZrModalDialog::Run(dialog) == QDialog::Accepted && dialog.ResultLayer() != nullptr;
}

} // namespace zr::scene3d
