// "Quickly Contours": its controls, the range and spacing it suggests, the
// remembered inputs and the build of the contour layer on OK.
#include "scene3d/dialogs/CDlg3DContourQuick.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/FormRows.h"
#include "map/dialogs/GridFileFilter.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/contour/ContourLayerPlacement.h"
#include "map/dialogs/contour/ContourLevelSuggest.h"
#include "map/items/GridMatrix.h"
#include "platform/text/ZrLanguage.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/layers/C3DContour.h"
#include "scene3d/layers/C3DSurface.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

using zr::mapdlg::Tr;
using zr::scene3d::C3DContour;

namespace {

// "%f" with its trailing zeros and point removed: 100 shows as 100, 12.5 as 12.5.
QString Number(double value) { return zr::contour::TrimmedNumber(value, 6); }

} // namespace

// Creates and wires the controls but gives them no values; OnInitDialog does that once the scene,
// the open grids and the settings file are known.
CDlg3DContourQuick::CDlg3DContourQuick(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("Quickly Contours", "快速等值线"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\ContourOf3DMap.htm"));

    const auto grid = [this](const QString& tip, int id) { return zr::scene3d::Make3DGridCombo(this, tip, id); };
    const auto browse = [this](const QString& tip, int id) { return zr::scene3d::Make3DBrowseButton(this, tip, id); };
    const auto edit = [this](const QString& tip, int id) { return zr::scene3d::Make3DEdit(this, tip, id); };
    m_surfaceGrid = grid(Tr("The grid that gives every vertex its height", "为每个顶点提供高度的网格"), kSurfaceGrid);
    QPushButton* surfaceBrowse = browse(Tr("Choose the surface grid", "选择曲面网格"), kSurfaceBrowse);
    m_contourGrid = grid(Tr("The grid whose contours are drawn", "绘制其等值线的网格"), kContourGrid);
    QPushButton* contourBrowse = browse(Tr("Choose the contour grid", "选择等值线网格"), kContourBrowse);
    m_minimum = edit(Tr("The lowest value labels are placed at", "标注所在的最低值"), kMinimum);
    m_maximum = edit(Tr("The highest value labels are placed at", "标注所在的最高值"), kMaximum);
    m_spacing = edit(Tr("The step between contour levels", "等值线间距"), kSpacing);
    auto* defaultSpacing = new QPushButton(Tr("Default", "默认"), this);
    defaultSpacing->setToolTip(Tr("A twentieth of the range, rounded", "取值范围的二十分之一（取整）"));
    // In a dialog a push button is an auto-default one, which Enter can trigger; switching that
    // off keeps Enter from overwriting the typed spacing.
    defaultSpacing->setAutoDefault(false);
    SetControlId(defaultSpacing, kDefaultSpacing);
    m_thickness = edit(Tr("Line width in pixels; every fifth level twice as wide", "线宽（像素），每第五条加倍"),
                       kThickness);
    m_colorButton = new zr::ZrColorButton(this);
    m_colorButton->setToolTip(Tr("Colour of the lines and labels", "线条和标注的颜色"));
    SetControlId(m_colorButton, kColor);
    m_label = new QComboBox(this);
    m_label->setToolTip(Tr("Label every fifth level", "标注每第五条等值线"));
    SetControlId(m_label, kLabel);
    m_labelSize = edit(Tr("Label height in pixels before the view's zoom", "标注高度（像素，未缩放）"), kLabelSize);

    auto* form = new QFormLayout;
    form->addRow(Tr("Surface File", "曲面文件"), zr::mapdlg::FieldWithButton(m_surfaceGrid, surfaceBrowse));
    form->addRow(Tr("Contour File", "等值线文件"), zr::mapdlg::FieldWithButton(m_contourGrid, contourBrowse));
    form->addRow(Tr("Minimum", "最小值"), m_minimum);
    form->addRow(Tr("Maximum", "最大值"), m_maximum);
    form->addRow(Tr("Contour Spacing", "等值线间距"), zr::mapdlg::FieldWithButton(m_spacing, defaultSpacing));
    form->addRow(Tr("Contour Thickness(Pixels)", "等值线粗细（像素）"), m_thickness);
    form->addRow(Tr("Contour Color", "等值线颜色"), m_colorButton);
    form->addRow(Tr("Whether to Label", "是否标注"), m_label);
    form->addRow(Tr("Label Size", "标注大小"), m_labelSize);

    // OK runs OnOK rather than closing the dialog directly; OnOK calls accept itself once the
    // layer is in the scene.
    QDialogButtonBox* buttons = zrtool::MakeToolButtonsRunningOk(
        this, Tr("Build the contour layer", "生成等值线图层"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
    setMinimumWidth(460);

    connect(surfaceBrowse, &QPushButton::clicked, this, [this] { OnBrowseSurfaceGrid(); });
    connect(contourBrowse, &QPushButton::clicked, this, [this] { OnBrowseContourGrid(); });
    connect(defaultSpacing, &QPushButton::clicked, this, [this] { OnDefaultSpacing(); });
    connect(m_colorButton, &QPushButton::clicked, this, [this] { OnPickColor(); });
    // The activated signal comes from a choice by the user, not from an index set in code, which
    // is why OnInitDialog calls both handlers itself.
    connect(m_surfaceGrid, &QComboBox::activated, this, [this](int i) { OnSurfaceGridChosen(i); });
    connect(m_contourGrid, &QComboBox::activated, this, [this](int i) { OnContourGridChosen(i); });
}

CDlg3DContourQuick::~CDlg3DContourQuick() = default;

// Sets the stored value and the button together; OnOK and SaveSettings read m_color, not the
// button.
void CDlg3DContourQuick::SetLineColor(std::uint32_t color)
{
    m_color = color;
    m_colorButton->SetColor(color);
}

// Runs in layers: the lists and fixed defaults first, the remembered inputs over them, and finally
// the handlers of the two lists. Moving LoadSettings ahead of the defaults would lose what was
// remembered.
void CDlg3DContourQuick::OnInitDialog()
{
    m_result = nullptr;
    // The active index is forced into the list: with three open grids, 5 becomes 2 and -1 becomes
    // 0. With none open it is -1, which the two handlers called at the end ignore.
    const int current = m_openGrids.isEmpty() ? -1 : std::clamp(m_activeGrid, 0, int(m_openGrids.size()) - 1);
    zr::mapdlg::ListOpenGrids(*m_surfaceGrid, m_openGrids, current);
    zr::mapdlg::ListOpenGrids(*m_contourGrid, m_openGrids, current);
    // Both folders start at the project's and end in a slash, because the path functions simply
    // join folder and name.
    m_surfaceDir = m_contourDir = zr::scene3d::DialogFolderWithSlash(ProcessTools::m_strProjectDir);
    m_spacing->setText(QStringLiteral("50"));
    m_thickness->setText(QStringLiteral("1.0"));
    m_label->clear();
    m_label->addItem(Tr("No", "否"));
    m_label->addItem(Tr("Yes", "是"));
    m_label->setCurrentIndex(0);
    m_labelSize->setText(QStringLiteral("15.0"));
    m_color = 0;
    LoadSettings();
    // LoadSettings changes m_color without touching the button, so the button is brought into line
    // afterwards.
    m_colorButton->SetColor(m_color);
    // As if the lists' selections had just been made: a contour grid in the
    // list overwrites the remembered range and spacing with its own.
    OnContourGridChosen(m_contourGrid->currentIndex());
    OnSurfaceGridChosen(m_surfaceGrid->currentIndex());
}

// Runs after the defaults are in place; for the colour, a missing entry leaves the default as it
// was.
void CDlg3DContourQuick::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    zr::scene3d::ApplyRememberedGrid(settings, m_contourGrid, QStringLiteral("ContourGrid"));
    zr::scene3d::ApplyRememberedGrid(settings, m_surfaceGrid, QStringLiteral("SurfaceGrid"));
    settings.ApplyText(m_minimum, QStringLiteral("MinValue"));
    settings.ApplyText(m_maximum, QStringLiteral("MaxValue"));
    settings.ApplyText(m_spacing, QStringLiteral("ContourInterval"));
    settings.ApplyText(m_thickness, QStringLiteral("LineWidth"));
    // The colour is saved as a signed number, so it is read wide and cut back to 32 bits:
    // -16777216 becomes 0xFF000000 again. Text that is no number gives 0.
    if (const QString colour = settings.Text(QStringLiteral("LineColor")); !colour.isEmpty())
        m_color = std::uint32_t(colour.toLongLong());
    settings.ApplyIndex(m_label, QStringLiteral("IsLabel"));
    settings.ApplyText(m_labelSize, QStringLiteral("LabelSize"));
}

// Called from OnOK after the layer has been added, so inputs that were cancelled or refused are
// not remembered. With no settings open it does nothing.
void CDlg3DContourQuick::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    settings.SetText(QStringLiteral("ContourGrid"), m_contourGrid->currentText());
    settings.SetText(QStringLiteral("SurfaceGrid"), m_surfaceGrid->currentText());
    settings.SetText(QStringLiteral("MinValue"), m_minimum->text());
    settings.SetText(QStringLiteral("MaxValue"), m_maximum->text());
    settings.SetText(QStringLiteral("ContourInterval"), m_spacing->text());
    settings.SetText(QStringLiteral("LineWidth"), m_thickness->text());
    settings.SetText(QStringLiteral("LineColor"), QString::number(std::int32_t(m_color)));
    settings.SetText(QStringLiteral("IsLabel"), QString::number(m_label->currentIndex()));
    settings.SetText(QStringLiteral("LabelSize"), m_labelSize->text());
    settings.Write();
}

// The list was filled from m_openGrids, so its index is used directly there, and an index outside
// the array, such as -1 for no selection, is ignored. The folder goes to m_contourDir and the name
// to the box; ContourGridPath joins them again. The range and spacing are then replaced by those
// of the grid.
void CDlg3DContourQuick::OnContourGridChosen(int index)
{
    if (index < 0 || index >= m_openGrids.size())
        return;
    m_contourDir = zr::scene3d::DialogFolderOf(m_openGrids[index]);
    m_contourGrid->setEditText(zr::scene3d::DialogNameOf(m_openGrids[index]));
    FillRange(m_openGrids[index]);
}

// Changes just the folder and the name; minimum, maximum and spacing stay as they are, since a
// choice in this list does not read the grid.
void CDlg3DContourQuick::OnSurfaceGridChosen(int index)
{
    if (index < 0 || index >= m_openGrids.size())
        return;
    m_surfaceDir = zr::scene3d::DialogFolderOf(m_openGrids[index]);
    m_surfaceGrid->setEditText(zr::scene3d::DialogNameOf(m_openGrids[index]));
}

// A cancelled picker returns an empty path and nothing changes. Otherwise the folder is kept, so
// the next browse starts there and the name in the box resolves against it.
void CDlg3DContourQuick::OnBrowseContourGrid()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(Tr("Contour Grid", "等值线网格"), m_contourDir,
                                                           zr::mapdlg::GridFileFilter(), this);
    if (path.isEmpty())
        return;
    m_contourDir = zr::scene3d::DialogFolderOf(path);
    m_contourGrid->setEditText(zr::scene3d::DialogNameOf(path));
    FillRange(path);
}

void CDlg3DContourQuick::OnBrowseSurfaceGrid()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(Tr("3D Surface", "三维曲面"), m_surfaceDir,
                                                           zr::mapdlg::GridFileFilter(), this);
    if (path.isEmpty())
        return;
    m_surfaceDir = zr::scene3d::DialogFolderOf(path);
    m_surfaceGrid->setEditText(zr::scene3d::DialogNameOf(path));
    FillRange(path);
}

void CDlg3DContourQuick::Tell(const QString& english, const QString& chinese)
{
    zr::scene3d::Tell3D(english, chinese, this);
}

// The three fields are written after the grid has loaded, so a missing or unreadable file shows a
// message and leaves the earlier numbers standing. The values go in as text with at most six
// decimals, and OnOK later reads that text, not the grid's own doubles.
bool CDlg3DContourQuick::FillRange(const QString& path)
{
    if (!QFileInfo(path).isFile()) {
        Tell(QStringLiteral("%1 The file does not exist!").arg(path), QStringLiteral("%1 文件不存在！").arg(path));
        return false;
    }
    zr::items::GridMatrix grid;
    if (!grid.LoadGridFile(path, 1)) {
        Tell(QStringLiteral("Reading information error!"), QStringLiteral("读取信息错误！"));
        return false;
    }
    m_minimum->setText(Number(grid.ZMinimum()));
    m_maximum->setText(Number(grid.ZMaximum()));
    m_spacing->setText(Number(zr::scene3d::SuggestContourSpacing(grid.ZMinimum(), grid.ZMaximum())));
    return true;
}

// Works from the limits as typed, so an edited range gives a matching spacing without the grid
// being read again.
void CDlg3DContourQuick::OnDefaultSpacing()
{
    m_spacing->setText(
        Number(zr::scene3d::SuggestContourSpacing(zr::Atof(m_minimum->text()), zr::Atof(m_maximum->text()))));
}

void CDlg3DContourQuick::OnPickColor()
{
    // Starts as the current colour and is stored through SetLineColor only when the picker was
    // confirmed.
    std::uint32_t picked = m_color;
    if (!zr::PickColorWithClear(m_color, picked, this))
        return;
    SetLineColor(picked);
}

// Plain joining, so the folder must end in a slash: "C:/maps/" and " top.grd " give
// "C:/maps/top.grd". Blanks around the typed name are dropped.
QString CDlg3DContourQuick::ContourGridPath() const { return m_contourDir + m_contourGrid->currentText().trimmed(); }
QString CDlg3DContourQuick::SurfaceGridPath() const { return m_surfaceDir + m_surfaceGrid->currentText().trimmed(); }

// Checks the inputs, takes over the placement of a matching surface, asks about a namesake,
// builds, and only then touches the scene. A false return before that point leaves scene and
// settings unchanged, and accept is not called.
bool CDlg3DContourQuick::OnOK()
{
    if (!m_scene)
        return false;
    // OK can be pressed again after a refused input, and the checks are added anew on each press,
    // so the set is emptied first.
    ClearCheckSet();
    AddCheckComboBox(m_contourGrid, kTextNotEmpty, true, Tr("Contour File", "等值线文件"));
    AddCheckComboBox(m_surfaceGrid, kTextNotEmpty, true, Tr("Surface File", "曲面文件"));
    AddCheckEditBox(m_minimum, kReal, true, Tr("Minimum", "最小值"));
    AddCheckEditBox(m_maximum, kReal, true, Tr("Maximum", "最大值"));
    AddCheckEditBox(m_spacing, kPositiveReal, true, Tr("Contour Spacing", "等值线间距"));
    AddCheckEditBox(m_thickness, kPositiveReal, true, Tr("Contour Thickness(Pixels)", "等值线粗细（像素）"));
    AddCheckComboBox(m_label, kTextNotEmpty, true, Tr("Whether to Label", "是否标注"));
    AddCheckEditBox(m_labelSize, kPositiveReal, true, Tr("Label Size", "标注大小"));
    if (!CheckControlSet())
        return false;

    const QString contourPath = ContourGridPath();
    const QString surfacePath = SurfaceGridPath();
    // The fields were only checked for being non-empty; here both files must exist, the contour
    // grid being tested first and the first one missing ending the attempt.
    for (const QString& path : {contourPath, surfacePath})
        if (!QFileInfo(path).isFile()) {
            Tell(QStringLiteral("%1 The file does not exist!").arg(path),
                 QStringLiteral("%1 文件不存在！").arg(path));
            return false;
        }
    const double minimum = zr::Atof(m_minimum->text());
    const double maximum = zr::Atof(m_maximum->text());

    // A surface of the same grid lends its placement, so the lines lie on it.
    float shift = 0, base = 0, scale = 1;
    // -1 stands for no range taken from a surface; shift 0, base 0 and scale 1 are likewise what
    // the layer gets when no surface matches.
    double rangeMin = -1, rangeMax = -1;
    for (int i = 0; i < m_scene->GetLayerCount(); ++i) {
        const auto* surface = dynamic_cast<const zr::scene3d::C3DSurface*>(m_scene->GetLayer(i));
        // The cast gives null for layers of other classes, and the type test then narrows the
        // match to the surface code. Grid paths are compared ignoring case, and the first match in
        // array order wins.
        if (surface && surface->LayerType == zr::scene3d::layer3d::kSurface &&
            QString::compare(surface->SurfaceGrid, surfacePath, Qt::CaseInsensitive) == 0) {
            shift = surface->zShift;
            base = surface->zBase;
            scale = surface->zScale;
            rangeMin = surface->RangeMin;
            rangeMax = surface->RangeMax;
            break;
        }
    }

    // The name depends on the contour grid alone: "top.grd" gives "Contourtop.grd", so drawing the
    // same grid over another surface also counts as a replacement and brings up the question.
    const QString name = QStringLiteral("Contour") + m_contourGrid->currentText().trimmed();
    zr::scene3d::C3DLayer* existing = m_scene->FindLayer(name);
    if (existing && !zr::scene3d::AskReplace3DLayer(name, this))
        return false;

    // Built apart from the scene: the old layer goes only once this succeeded.
    auto built = std::make_unique<C3DContour>();
    built->SetName(name);
    built->ContourInterval = zr::Atof(m_spacing->text());
    built->LineWidth = zr::Atof(m_thickness->text());
    built->LineColor = std::int32_t(m_color);
    built->IsLabel = m_label->currentIndex() != 0 ? 1 : 0;
    built->LabelSize = zr::Atof(m_labelSize->text());
    built->zShift = shift;
    built->zBase = base;
    built->zScale = scale;
    // A matching surface's range takes precedence over the typed one: with 10 and 90 in the fields
    // and a surface of 0 to 100, the layer gets 0 to 100; without such a surface it gets 10 to 90.
    built->RangeMin = rangeMin == -1 ? minimum : rangeMin;
    built->RangeMax = rangeMax == -1 ? maximum : rangeMax;
    const QString caption = windowTitle();
    built->SetLevelCountCheck([this, caption](double levels) {
        return zr::contour::ContourAcceptLevelCount(levels, caption, this);
    });
    const bool ok = built->BuildFromGrids(contourPath, surfacePath);
    // The check captures this dialog, while the layer lives on in the scene after the dialog has
    // gone, so it is taken out again whether or not the build succeeded.
    built->SetLevelCountCheck({});
    if (!ok)
        return false;

    // Looked up afresh instead of relying on the pointer found before the question and the build.
    // RemoveLayer tells the going hook and deletes the old layer in the scene's context.
    if ((existing = m_scene->FindLayer(name)) != nullptr)
        m_scene->RemoveLayer(existing);
    // Taken before the move empties the pointer. The scene owns the layer from the next line on,
    // so m_result is valid only while the scene keeps it.
    m_result = built.get();
    m_scene->AddLayer(std::move(built));
    SaveSettings();
    accept();
    return true;
}

namespace zr::scene3d {

// Scene, open grids and settings file are set before OnInitDialog, which reads the grids and
// settings to fill the fields. The scene is borrowed and has to outlive the call. True means that
// the dialog was accepted and a layer was built; a cancel gives false.
bool Run3DContourDialog(QWidget* parent, Zr3DBase& scene)
{
    CDlg3DContourQuick dialog(parent);
    dialog.SetScene(&scene);
    const Frame3DInputs inputs = MainFrame3DInputs(parent);
    if (inputs.hasFrame)
        dialog.SetOpenGrids(inputs.grids, inputs.activeGrid);
    // Without a project folder no settings file is named, and the dialog runs without one.
    if (!inputs.projectFolder.isEmpty())
        dialog.SetSettingsFile(inputs.settingsPath, inputs.projectFolder);
    dialog.OnInitDialog();
    return ZrModalDialog::Run(dialog) == QDialog::Accepted && dialog.ResultLayer() != nullptr;
}

} // namespace zr::scene3d
