// "Load Voxel": its controls, the file kinds, the remembered inputs and the
// load on OK.
#include "scene3d/voxel/dialogs/CDlg3DLoadVoxel.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/FormRows.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"
#include "scene3d/voxel/layers/C3DVoxel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>
#include <utility>

using zr::mapdlg::Tr;
using zr::scene3d::DialogFolderOf;
using zr::scene3d::DialogNameOf;
using zr::scene3d::voxel::C3DVoxel;

namespace {

// One row per voxel file kind: 0 regular, 1 lithology, 2 inversion model. The row number is also
// the index in the file type combo, in m_names and in the saved setting, so reordering rows
// changes what stored values mean. Labels, file filter, added extensions and the name of a new
// layer come from the row of the chosen kind.
struct FileKindText {
    const char* voxelExtension; // with its dot
    const char* colorExtension;
    const char* voxelLabel;
    const char* voxelLabelZh;
    const char* prefix;
    const char* filter;
};
constexpr FileKindText kKinds[3] = {
    {".zrvox", ".tbl", "Regular Voxel File ", "规则体素文件", "Voxel _", "Voxel File (*.zrvox)"},
    {".zrGmod", ".lith", "Lithology Voxel File ", "岩性体素文件", "Lithology Voxel _",
     "Lithology Voxel File (*.zrGmod)"},
    {".zr3DMesh", ".tbl", "Inversion Model File", "反演模型文件", "Model Voxel _", "Model File (*.zr3DMesh)"},
};

// Falls back to kind 0 for anything outside 0 to 2, including the -1 of a combo without a
// selection, so the result can index kKinds and m_names directly.
int ClampKind(int kind) { return kind >= 0 && kind < 3 ? kind : 0; }

// The file kind a path's ending names; -1 for none.
int KindOfPath(const QString& path)
{
    for (int k = 0; k < 3; ++k) {
        // mid(1) drops the dot, so the test is only that the path ends with the letters, in either
        // case: "ore.ZRGMOD" gives 1. An empty path matches nothing and gives -1.
        const QString ext = QString::fromLatin1(kKinds[k].voxelExtension).mid(1);
        if (path.endsWith(ext, Qt::CaseInsensitive))
            return k;
    }
    return -1;
}

QString WithExtension(const QString& name, const char* extension)
{
    const QString ext = QString::fromLatin1(extension);
    // Only the wanted extension counts as present: for ".zrvox", "ore.ZRVOX" stays as it is, while
    // "ore.v2" becomes "ore.v2.zrvox".
    return name.endsWith(ext, Qt::CaseInsensitive) ? name : name + ext;
}

} // namespace

// Creates and wires the controls but leaves the combos empty and the two changing labels blank.
// OnInitDialog fills them, so it must run before the dialog is used.
CDlg3DLoadVoxel::CDlg3DLoadVoxel(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("Load Voxel", "加载体素"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\LoadVoxel.htm"));

    m_fileKind = new QComboBox(this);
    m_fileKind->setToolTip(Tr("What kind of voxel file to load", "要加载的体素文件类型"));
    SetControlId(m_fileKind, kFileKind);
    m_voxelLabel = new QLabel(this);
    SetControlId(m_voxelLabel, kVoxelLabel);
    m_voxelName = zr::scene3d::Make3DEdit(this, Tr("The voxel file, in the folder last browsed", "体素文件（位于上次浏览的文件夹）"),
                                          kVoxelName);
    m_voxelName->setMinimumWidth(260);
    QPushButton* voxelBrowse =
        zr::scene3d::Make3DBrowseButton(this, Tr("Choose the voxel file", "选择体素文件"), kVoxelBrowse);
    voxelBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_transform = new QComboBox(this);
    m_transform->setToolTip(Tr("How values map to colours", "数值到颜色的变换"));
    SetControlId(m_transform, kTransform);
    m_colorLabel = new QLabel(this);
    SetControlId(m_colorLabel, kColorLabel);
    m_colorName = zr::scene3d::Make3DEdit(
        this, Tr("The colour template, or the legend of a lithology voxel", "颜色模板，或岩性体素的图例"), kColorName);
    QPushButton* colorBrowse = zr::scene3d::Make3DBrowseButton(
        this, Tr("Choose the colour template or lithology legend", "选择颜色模板或岩性图例"), kColorBrowse);
    colorBrowse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    m_smoothing = new QComboBox(this);
    m_smoothing->setToolTip(Tr("Smooth the shading of the voxel's faces", "平滑体素表面的明暗"));
    SetControlId(m_smoothing, kSmoothing);
    // Both labels change text with the file kind. Reserving the width of the lithology text plus 8
    // pixels keeps the edit column from shifting when they do.
    for (QLabel* label : {m_voxelLabel, m_colorLabel})
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(Tr("Lithology Voxel File ", "岩性体素文件")) + 8);

    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    grid->addWidget(new QLabel(Tr("Voxel File Type", "体素文件类型"), this), 0, 0);
    grid->addWidget(m_fileKind, 0, 1, 1, 2);
    grid->addWidget(m_voxelLabel, 1, 0);
    grid->addWidget(m_voxelName, 1, 1);
    grid->addWidget(voxelBrowse, 1, 2);
    grid->addWidget(new QLabel(Tr("Transform", "变换"), this), 2, 0);
    grid->addWidget(m_transform, 2, 1, 1, 2);
    grid->addWidget(m_colorLabel, 3, 0);
    grid->addWidget(m_colorName, 3, 1);
    grid->addWidget(colorBrowse, 3, 2);
    grid->addWidget(new QLabel(Tr("Rendering Smooth", "渲染平滑"), this), 4, 0);
    grid->addWidget(m_smoothing, 4, 1, 1, 2);

    // The OK button runs OnOK instead of closing the dialog directly, so a failed check or load
    // leaves it open with its inputs.
    QDialogButtonBox* buttons =
        zrtool::MakeToolButtonsRunningOk(this, Tr("Load the voxel layer", "加载体素图层"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addWidget(buttons);

    // activated fires only for a choice made by the user, not for setCurrentIndex. Code that sets
    // the kind itself must therefore call OnSelchangeFileType, as OnInitDialog does at its end.
    connect(m_fileKind, &QComboBox::activated, this, [this](int) { OnSelchangeFileType(); });
    connect(voxelBrowse, &QPushButton::clicked, this, [this] { OnBrowseVoxelFile(); });
    connect(colorBrowse, &QPushButton::clicked, this, [this] { OnBrowseColorFile(); });
}

CDlg3DLoadVoxel::~CDlg3DLoadVoxel() = default;

// Sets defaults first, then overlays them with either the edited layer's values or the remembered
// settings, and finally lets OnSelchangeFileType put the result into the edit boxes. The scene,
// layer and default colour table must have been set before.
void CDlg3DLoadVoxel::OnInitDialog()
{
    m_result = nullptr;
    m_fileKind->clear();
    m_fileKind->addItems({Tr("Regular Voxel File ", "规则体素文件"), Tr("Lithology Voxel File ", "岩性体素文件"),
                          Tr("Inversion Model File", "反演模型文件")});
    m_transform->clear();
    m_transform->addItems({Tr("Histogram Equalization ", "直方图均衡"), Tr("Linear", "线性")});
    m_smoothing->clear();
    m_smoothing->addItems({Tr("No Smoothing", "不平滑"), Tr("Smoothing ", "平滑")});
    m_fileKind->setCurrentIndex(0);
    m_names = {};
    const QString project = zr::scene3d::DialogFolderWithSlash(ProcessTools::m_strProjectDir);
    m_voxelDir = project;
    m_legendDir = project;
    // A legend has no default name, unlike the colour template below. A new lithology voxel starts
    // with an empty colour box unless the settings supply a name.
    m_legendName.clear();
    m_templateName = DialogNameOf(m_defaultTable);
    m_templateDir = DialogFolderOf(m_defaultTable);
    m_transform->setCurrentIndex(0);
    m_smoothing->setCurrentIndex(1);
    // Marks the edit boxes as belonging to no kind yet. Without this, the closing
    // OnSelchangeFileType call would store their old texts over the names just loaded.
    m_shownKind = -1;

    if (m_layer) {
        // The path's ending decides before the stored FileKind does: a layer with "ore.zrGmod" and
        // FileKind 0 opens as kind 1. FileKind is used only when the ending names no kind.
        int kind = KindOfPath(m_layer->VoxelPath);
        if (kind < 0)
            kind = ClampKind(m_layer->FileKind);
        m_fileKind->setCurrentIndex(kind);
        m_voxelDir = DialogFolderOf(m_layer->VoxelPath);
        m_names[size_t(kind)] = DialogNameOf(m_layer->VoxelPath);
        // A stored method other than 0 or 1 has no combo entry, so the default index 0 stays.
        if (m_layer->RenderMethod >= 0 && m_layer->RenderMethod < 2)
            m_transform->setCurrentIndex(m_layer->RenderMethod);
        // A layer without a colour path keeps the default template, or the empty legend name for
        // lithology.
        if (!m_layer->ColorPath.isEmpty()) {
            if (kind == 1) {
                m_legendDir = DialogFolderOf(m_layer->ColorPath);
                m_legendName = DialogNameOf(m_layer->ColorPath);
            } else {
                m_templateDir = DialogFolderOf(m_layer->ColorPath);
                m_templateName = DialogNameOf(m_layer->ColorPath);
            }
        }
        m_smoothing->setCurrentIndex(m_layer->Smoothing != 0 ? 1 : 0);
    } else {
        LoadSettings();
    }
    OnSelchangeFileType();
}

// Restores names and combo choices but no folders: the names are joined to the folders
// OnInitDialog has just set. Empty stored texts leave the defaults in place.
void CDlg3DLoadVoxel::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    settings.ApplyIndex(m_fileKind, QStringLiteral("VoxelFileType"));
    settings.ApplyIndex(m_transform, QStringLiteral("RenderMethod"));
    settings.ApplyIndex(m_smoothing, QStringLiteral("RenderSmooth"));
    // Read after the stored file type was applied, because the single saved voxel name and colour
    // name belong to that kind.
    const int kind = ClampKind(m_fileKind->currentIndex());
    if (const QString name = settings.Text(QStringLiteral("VoxelName")); !name.isEmpty())
        m_names[size_t(kind)] = name;
    if (const QString color = settings.Text(QStringLiteral("ColorTblName")); !color.isEmpty())
        (kind == 1 ? m_legendName : m_templateName) = color;
}

// Stores only the kind on display, with the names as typed, without folder or added extension.
// Does nothing when the settings are not open.
void CDlg3DLoadVoxel::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    settings.SetText(QStringLiteral("VoxelFileType"), QString::number(m_fileKind->currentIndex()));
    settings.SetText(QStringLiteral("VoxelName"), m_voxelName->text());
    settings.SetText(QStringLiteral("RenderMethod"), QString::number(m_transform->currentIndex()));
    settings.SetText(QStringLiteral("ColorTblName"), m_colorName->text());
    settings.SetText(QStringLiteral("RenderSmooth"), QString::number(m_smoothing->currentIndex()));
    settings.Write();
}

// Swaps the edit boxes between kinds in a fixed order: store the texts under the old kind, then
// show those of the new one. Going from 0 to 1 with "a" typed puts "a" in m_names[0] and shows
// m_names[1]; returning to 0 brings "a" back. Kinds 0 and 2 share one template name, while kind 1
// has its own legend name.
void CDlg3DLoadVoxel::OnSelchangeFileType()
{
    // What was typed belongs to the kind shown so far.
    if (m_shownKind >= 0) {
        m_names[size_t(m_shownKind)] = m_voxelName->text();
        (m_shownKind == 1 ? m_legendName : m_templateName) = m_colorName->text();
    }
    const int kind = ClampKind(m_fileKind->currentIndex());
    if (m_fileKind->currentIndex() != kind)
        m_fileKind->setCurrentIndex(kind);
    // Lithology is coloured by a legend, so transform and smoothing are disabled for it. Their
    // selections are kept, and OnOK still passes them on.
    const bool values = kind != 1;
    m_transform->setEnabled(values);
    m_smoothing->setEnabled(values);
    m_voxelLabel->setText(Tr(kKinds[kind].voxelLabel, kKinds[kind].voxelLabelZh));
    m_colorLabel->setText(values ? Tr("Color Template ", "颜色模板") : Tr("Lithology Legend", "岩性图例"));
    m_voxelName->setText(m_names[size_t(kind)]);
    m_colorName->setText(values ? m_templateName : m_legendName);
    // Set last, since the boxes now hold this kind's texts and the next switch stores them under
    // it.
    m_shownKind = kind;
}

void CDlg3DLoadVoxel::OnBrowseVoxelFile()
{
    const int kind = ClampKind(m_fileKind->currentIndex());
    // Folder and name are joined by plain concatenation, so m_voxelDir has to end with a separator
    // for the picker to start at the right file.
    const QString path = zr::ZrFilePicker::GetOpenFileName(Tr("Voxel File ", "体素文件"), m_voxelDir + m_voxelName->text(),
                                                           QString::fromLatin1(kKinds[kind].filter), this);
    if (path.isEmpty())
        return;
    // The box shows only the name, so the folder is kept here. All three kinds share it: browsing
    // for one kind also moves the folder that the other kinds' names are joined to.
    m_voxelDir = DialogFolderOf(path);
    m_names[size_t(kind)] = DialogNameOf(path);
    m_voxelName->setText(m_names[size_t(kind)]);
}

void CDlg3DLoadVoxel::OnBrowseColorFile()
{
    // Templates and legends keep separate folders and names, so browsing for one leaves the other
    // untouched.
    const bool legend = ClampKind(m_fileKind->currentIndex()) == 1;
    const QString path = zr::ZrFilePicker::GetOpenFileName(
        Tr("Color Template ", "颜色模板"), legend ? m_legendDir : m_templateDir,
        legend ? QStringLiteral("Lithology Legend (*.Lith *.lith)") : QStringLiteral("Color Template (*.tbl)"), this);
    if (path.isEmpty())
        return;
    (legend ? m_legendDir : m_templateDir) = DialogFolderOf(path);
    (legend ? m_legendName : m_templateName) = DialogNameOf(path);
    m_colorName->setText(DialogNameOf(path));
}

QString CDlg3DLoadVoxel::VoxelPath() const
{
    const int kind = ClampKind(m_fileKind->currentIndex());
    // Reads the edit box rather than m_names, so typed text counts without a kind switch. With
    // "ore " typed for kind 0, the name looked up is "ore.zrvox".
    return zr::scene3d::DialogPathIn(m_voxelDir, WithExtension(m_voxelName->text().trimmed(), kKinds[kind].voxelExtension));
}

QString CDlg3DLoadVoxel::ColorPath() const
{
    const int kind = ClampKind(m_fileKind->currentIndex());
    return zr::scene3d::DialogPathIn(kind == 1 ? m_legendDir : m_templateDir,
                                     WithExtension(m_colorName->text().trimmed(), kKinds[kind].colorExtension));
}

// Runs from cheap to costly: required fields, existence of both files, the question about
// replacing, then the load. Each early return happens before the scene is touched and leaves the
// dialog open.
bool CDlg3DLoadVoxel::OnOK()
{
    if (!m_scene)
        return false;
    ClearCheckSet();
    AddCheckComboBox(m_fileKind, kTextNotEmpty, true, Tr("Voxel File Type", "体素文件类型"));
    AddCheckEditBox(m_voxelName, kTextNotEmpty, true, m_voxelLabel->text().trimmed());
    AddCheckEditBox(m_colorName, kTextNotEmpty, true, m_colorLabel->text().trimmed());
    AddCheckComboBox(m_transform, kTextNotEmpty, true, Tr("Transform", "变换"));
    AddCheckComboBox(m_smoothing, kTextNotEmpty, true, Tr("Rendering Smooth", "渲染平滑"));
    if (!CheckControlSet())
        return false;

    const int kind = ClampKind(m_fileKind->currentIndex());
    const QString voxelPath = VoxelPath();
    const QString colorPath = ColorPath();
    // isFile also rejects a folder of that name. The first path that fails is reported and ends
    // the attempt, so a missing voxel file is named before a missing colour file.
    for (const QString& path : {voxelPath, colorPath})
        if (!QFileInfo(path).isFile()) {
            zr::ZrMessageBox::Show(Tr("File %1 not found !", "文件 %1 不存在！").arg(path), CMainFrame::AppTitle(),
                                   QMessageBox::Ok, QMessageBox::Warning, this);
            return false;
        }

    zr::scene3d::voxel::VoxelLayerSetup setup;
    setup.fileKind = kind;
    setup.voxelPath = voxelPath;
    setup.renderMethod = m_transform->currentIndex();
    setup.colorPath = colorPath;
    setup.smoothing = m_smoothing->currentIndex();
    zr::scene3d::C3DLayer* existing = nullptr;
    if (m_layer) {
        // An edited layer keeps its name even when another file is chosen, so no name clash has to
        // be looked for.
        setup.name = m_layer->GetName();
    } else {
        // completeBaseName cuts only the last extension: "ore.v2.zrvox" of kind 0 becomes "Voxel
        // _ore.v2".
        setup.name = QString::fromLatin1(kKinds[kind].prefix) + QFileInfo(DialogNameOf(voxelPath)).completeBaseName();
        existing = m_scene->FindLayer(setup.name);
        // Asked before loading, so a refusal costs no load. The pointer found here is used again
        // after the load, so the load must not remove layers from the scene.
        if (existing && !zr::scene3d::AskReplace3DLayer(setup.name, this))
            return false;
    }

    // Loaded out of sight, apart from the scene; the scene changes only
    // once the load succeeded.
    const bool wasVisible = isVisible();
    // wasVisible keeps a dialog that was driven without being shown from popping up when the load
    // fails.
    if (wasVisible)
        hide();
    QString error;
    std::unique_ptr<C3DVoxel> built = zr::scene3d::voxel::LoadVoxelLayer(*m_scene, setup, error);
    if (!built) {
        if (wasVisible)
            show();
        // A load can end without a layer and without a message; then the dialog simply comes back.
        if (!error.isEmpty())
            zr::ZrMessageBox::Warning(error, CMainFrame::AppTitle(), this);
        return false;
    }
    if (m_layer) {
        // Moves the new contents into the existing object, so m_layer and other pointers to it
        // stay valid. The emptied `built` is destroyed on return.
        m_layer->ReplaceContents(std::move(*built));
        m_result = m_layer;
    } else {
        // The user agreed to replace the layer of the name, whatever its kind.
        if (existing)
            m_scene->RemoveLayer(existing);
        // Taken before the move, because `built` is null once AddLayer has received it.
        m_result = built.get();
        m_scene->AddLayer(std::move(built));
    }
    // Reached only after a successful load, so inputs that failed are not remembered.
    SaveSettings();
    accept();
    return true;
}

namespace zr::scene3d::voxel {

// Everything OnInitDialog reads is set before the dialog opens. A null `edit` leads to the
// remembered inputs and a new layer, a non-null one to that layer's values and a change in place.
// The dialog lives only for this call, so its ResultLayer is gone afterwards.
bool Run3DLoadVoxelDialog(QWidget* parent, Zr3DBase& scene, C3DVoxel* edit)
{
    CDlg3DLoadVoxel dialog(parent);
    dialog.SetScene(&scene);
    dialog.SetLayer(edit);
    UseProjectSettings(dialog, MainFrame3DInputs(parent));
    dialog.SetDefaultColorTable(CMainFrame::GetDefaultColorTable());
    return OpenLayerDialog(dialog);
}

} // namespace zr::scene3d::voxel
