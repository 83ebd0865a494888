// "Slice along Line": the voxel and database lists, the trace choices, the
// output database, the preview and the layer made on OK.
#include "scene3d/voxel/dialogs/CDlg3DLineTangentPlane.h"

#include "app/CMainFrame.h"
#include "database/pickers/CDlgLineSelection.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/dialogs/Overlay3DDialogs.h"
#include "scene3d/view/CChart3DPreview.h"
#include "scene3d/voxel/VoxelDatabaseRows.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/CDlg3DVoxelSaveData.h"
#include "scene3d/voxel/dialogs/VoxelCuttingCommands.h"
#include "scene3d/voxel/dialogs/VoxelDatabaseExport.h"
#include "scene3d/voxel/layers/C3DLineTangentPlane.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"
#include "platform/paths/ZrPath.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardItem>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <utility>

using zr::mapdlg::Tr;
using zr::scene3d::voxel::C3DLineTangentPlane;
using zr::scene3d::voxel::C3DVoxel;
using zr::scene3d::voxel::VoxelModel;

namespace zr::scene3d::voxel {

// Cuts curtains through a voxel along database lines and adds them to the scene as one layer,
// optionally writing the sampled values to a new database. OnInitDialog fills the choices from the
// layer being edited or, for a new one, from saved settings. OnPreview builds a layer from a
// cached model for the small view, while OnOK builds a separate one from the file for the scene;
// both go through ChecksPass, HasLines and FillLayer. The database is written from a callback
// during OnOK's build. Run3DLineSliceDialog hands over the scene, layer and databases before
// OnInitDialog, then passes on the path of what was written.
bool WriteLineSliceDatabase(CMainFrame* frame, const QString& target, const VoxelModel& model,
                            const std::vector<LineSliceTrace>& traces, bool& cancelled, QString& message)
{
    cancelled = false;
    // The export counts and indexes lines with int, so a larger list is refused before the
    // conversion below could overflow.
    if (traces.size() > std::size_t(INT_MAX)) {
        message = DatabaseWriteFailedText(target, QStringLiteral("too many lines"));
        return false;
    }
    // Called with a line index, it fills that line from the trace of the same index, so database
    // lines keep the order of traces. It captures by reference and is used only during the export
    // below.
    const DatabaseLineFiller fill = [&model, &traces](int index, DatabaseLine& line, QString&) {
        const LineSliceTrace& trace = traces[std::size_t(index)];
        line.type = trace.type;
        line.number = trace.number;
        MakeLineSliceRows(model, trace.points, line.columns[0], line.columns[1], line.columns[2], line.columns[3]);
        return true;
    };
    const LineDatabaseResult result = ExportLineDatabase(frame, target, QStringLiteral("Slice"),
                                                         VoxelDatabaseColumns(), int(traces.size()), fill, message);
    // A cancel and a failure both return false; this flag is what tells them apart. OnOK gives up
    // the whole build on a cancel but still makes the curtains after a failure.
    cancelled = result == LineDatabaseResult::Cancelled;
    return result == LineDatabaseResult::Written;
}

} // namespace zr::scene3d::voxel

namespace {

QComboBox* LineSliceCombo(QWidget* owner, const QString& tip, const QStringList& items = {})
{
    auto* combo = new QComboBox(owner);
    combo->setToolTip(tip);
    combo->addItems(items);
    return combo;
}

// The file name of a path written with either separator.
QString LineSliceFileName(const QString& path)
{
    return zr::FileNameOf(zr::NormalizeSeparators(path));
}

// An index outside the list, -1 included, leaves the present choice as it is. Indices come from a
// saved layer or from settings, and the list may since have become shorter.
void LineSliceSetIndex(QComboBox* combo, int index)
{
    if (index >= 0 && index < combo->count())
        combo->setCurrentIndex(index);
}

} // namespace

// Builds the controls and wires them. The scene, the layer and the databases are not looked at
// until OnInitDialog.
CDlg3DLineTangentPlane::CDlg3DLineTangentPlane(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("Slice along Line", "沿线切片"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::3DFolder\\SliceAlongLine.htm"));

    m_voxel = LineSliceCombo(this, Tr("The voxel layer to cut", "要切割的体素图层"));
    m_database = LineSliceCombo(this, Tr("The open database whose lines are followed", "提供测线的已打开数据库"));
    m_xChannel = LineSliceCombo(this, Tr("The column of the lines' X coordinates", "测线 X 坐标所在的列"));
    m_yChannel = LineSliceCombo(this, Tr("The column of the lines' Y coordinates", "测线 Y 坐标所在的列"));
    // The order of the items is part of the data: the index is stored in the layer and in the
    // settings and compared with the kLineSlice constants, so items can't be reordered or inserted
    // freely.
    m_lineSelect = LineSliceCombo(this, Tr("Which lines get a slice", "哪些测线生成切片"),
                                  {Tr("All Lines", "所有测线"), Tr("Selected Lines", "选中测线"),
                                   Tr("List Selection", "列表选择")});
    m_lineSelection = new QPushButton(Tr("Line Selection", "测线选择"), this);
    m_baseLine = LineSliceCombo(this, Tr("The trace the slice follows", "切片所沿的轨迹"),
                                {Tr("Flight Line", "飞行线"), Tr("Preset Line", "预设线")});
    m_extension = LineSliceCombo(this, Tr("Prolong each trace to the edge of the voxel", "将轨迹延伸到体素边界"),
                                 {Tr("No", "否"), Tr("Yes", "是")});
    // Save is index 0 and Don't Save is index 1; OnSaveChanged, ChecksPass and OnOK test for 0.
    m_save = LineSliceCombo(this, Tr("Also write the sampled values into a new database", "同时将采样值写入新数据库"),
                            {Tr("Save", "保存"), Tr("Don't Save", "不保存")});
    m_databaseName = new QLineEdit(this);
    m_databaseName->setToolTip(Tr("The file name of the new database", "新数据库的文件名"));
    m_browse = new QPushButton(Tr("Browse", "浏览"), this);
    auto* previewButton = new QPushButton(Tr("Preview", "预览"), this);
    zr::scene3d::voxel::DressPreviewButtons(previewButton, nullptr);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setMinimumSize(316, 260);
    m_preview = new zr::scene3d::CChart3DPreview(this);
    m_preview->PlaceOn(frame);

    auto* grid = new QGridLayout;
    int row = 0;
    // Adds one labelled row and moves on. A control without an extra widget spans both columns.
    // After the last call row points past the list, which is where the preview button goes.
    const auto add = [&](const QString& text, QWidget* control, QWidget* extra = nullptr) {
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(control);
        grid->addWidget(label, row, 0);
        grid->addWidget(control, row, 1, 1, extra ? 1 : 2);
        if (extra)
            grid->addWidget(extra, row, 2);
        ++row;
    };
    add(Tr("Voxel Map", "体素图"), m_voxel);
    add(Tr("Line Database", "测线数据库"), m_database);
    add(Tr("X Coordinate", "X 坐标"), m_xChannel);
    add(Tr("Y Coordinate", "Y 坐标"), m_yChannel);
    add(Tr("Line Selection", "测线选择"), m_lineSelect, m_lineSelection);
    add(Tr("Slice Trace Line", "切片轨迹线"), m_baseLine);
    add(Tr("Boundary Extension", "边界延伸"), m_extension);
    add(Tr("Save to Data?", "保存到数据？"), m_save);
    add(Tr("Database Name", "数据库名"), m_databaseName, m_browse);
    grid->addWidget(previewButton, row, 2);
    grid->setColumnStretch(1, 1);

    QDialogButtonBox* buttons = zrtool::MakeToolButtonsRunningOk(
        this, Tr("Make the slices along the chosen lines", "沿所选测线生成切片"), [this] { OnOK(); });
    auto* columns = new QHBoxLayout;
    columns->addLayout(grid);
    columns->addWidget(frame, 1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(columns, 1);
    outer->addWidget(buttons);

    // activated comes only from the user's choice, not from setCurrentIndex, so code that sets
    // these combos has to call the handlers itself.
    connect(m_database, &QComboBox::activated, this, [this](int) { OnDatabaseChanged(); });
    connect(m_lineSelect, &QComboBox::activated, this, [this](int) { OnLineSelectChanged(); });
    connect(m_save, &QComboBox::activated, this, [this](int) { OnSaveChanged(); });
    connect(m_lineSelection, &QPushButton::clicked, this, [this] { OnLineSelection(); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowseDatabase(); });
    connect(previewButton, &QPushButton::clicked, this, [this] { OnPreview(); });
}

// The preview control deletes the layer it shows; the model goes with the dialog.
CDlg3DLineTangentPlane::~CDlg3DLineTangentPlane() = default;

// Gives null when the preview shows nothing or a layer of another type. The preview control keeps
// ownership, so the pointer must not be deleted or held after another layer is set.
C3DLineTangentPlane* CDlg3DLineTangentPlane::PreviewLayer() const
{
    return m_preview ? dynamic_cast<C3DLineTangentPlane*>(m_preview->PreviewLayer()) : nullptr;
}

C3DVoxel* CDlg3DLineTangentPlane::ChosenVoxel() const
{
    return zr::scene3d::voxel::ChosenVoxelLayer(*m_voxel, m_scene);
}

// The combo index is used directly as an index into m_databases, so both must keep the same order
// and length.
ZrDataBase* CDlg3DLineTangentPlane::ChosenDatabase() const
{
    const int index = m_database->currentIndex();
    return index >= 0 && index < int(m_databases.size()) ? m_databases[std::size_t(index)] : nullptr;
}

// The order matters: the lists are filled first, then the defaults set, then the layer's values or
// the saved settings laid over them, and last the buttons enabled to match. A value that can't be
// restored therefore falls back to its default.
void CDlg3DLineTangentPlane::OnInitDialog()
{
    m_result = nullptr;
    m_outputPath.clear();
    zr::scene3d::voxel::ListVoxelLayers(*m_voxel, m_scene);
    if (m_voxel->count() == 0)
        zr::ZrMessageBox::Show(zr::scene3d::voxel::NoVoxelLayerText(), CMainFrame::AppTitle(), QMessageBox::Ok,
                               QMessageBox::Warning, this);
    m_database->clear();
    // A null entry still gets an empty item, so that the indices stay in line with m_databases.
    for (ZrDataBase* db : m_databases)
        m_database->addItem(db ? db->GetDbName() : QString());
    m_database->setCurrentIndex(m_database->count() > 0 ? 0 : -1);
    OnDatabaseChanged();

    m_lineSelect->setCurrentIndex(zr::scene3d::voxel::kLineSliceAllLines);
    m_baseLine->setCurrentIndex(zr::scene3d::voxel::kLineSliceFlightLine);
    m_extension->setCurrentIndex(0);
    m_save->setCurrentIndex(1);
    m_databaseName->setText(QStringLiteral("Database of 3D Slice along Line.zdb"));
    // The folder ends with a separator because file names are simply appended to it.
    m_folder = zr::scene3d::DialogFolderWithSlash(ProcessTools::m_strProjectDir);

    if (m_layer) {
        // The database is looked up by file name, since that is what the combo shows.
        const QString name = LineSliceFileName(m_layer->SourcePath);
        const int found = m_database->findText(name, Qt::MatchExactly);
        if (found >= 0) {
            m_database->setCurrentIndex(found);
            OnDatabaseChanged();
        }
        // These come after the database is chosen, because OnDatabaseChanged empties and refills
        // both channel lists.
        LineSliceSetIndex(m_xChannel, m_layer->XChannel);
        LineSliceSetIndex(m_yChannel, m_layer->YChannel);
        LineSliceSetIndex(m_lineSelect, m_layer->LineSelect);
        LineSliceSetIndex(m_baseLine, m_layer->BaseLine);
        LineSliceSetIndex(m_extension, m_layer->Extension);
        m_lineList.assign(m_layer->LineList.begin(), m_layer->LineList.end());
        OnPreview();
    } else {
        LoadSettings();
    }
    OnLineSelectChanged();
    OnSaveChanged();
}

// Refills the channel lists from the database's current line. With no database or no line they
// stay empty, and ChecksPass then refuses the dialog.
void CDlg3DLineTangentPlane::OnDatabaseChanged()
{
    m_xChannel->clear();
    m_yChannel->clear();
    ZrDataBase* db = ChosenDatabase();
    ZrLine* line = db ? db->GetCurLine() : nullptr;
    if (!line)
        return;
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        const ZrChannel* channel = line->GetChannel(c);
        // A missing channel is added as an empty name, so that the combo index remains the channel
        // index.
        const QString name = channel ? channel->GetChannelName().trimmed() : QString();
        m_xChannel->addItem(name);
        m_yChannel->addItem(name);
    }
    // A combo selects its first item by itself when items are added. Clearing that means a
    // database with no usable X or Y index shows no choice instead of the first channel.
    m_xChannel->setCurrentIndex(-1);
    m_yChannel->setCurrentIndex(-1);
    LineSliceSetIndex(m_xChannel, db->GetXIndex());
    LineSliceSetIndex(m_yChannel, db->GetYIndex());
}

void CDlg3DLineTangentPlane::OnLineSelectChanged()
{
    m_lineSelection->setEnabled(m_lineSelect->currentIndex() == zr::scene3d::voxel::kLineSliceListedLines);
}

void CDlg3DLineTangentPlane::OnSaveChanged()
{
    const bool save = m_save->currentIndex() == 0;
    m_databaseName->setEnabled(save);
    m_browse->setEnabled(save);
}

// The picker works on its own copy of the list, so cancelling it leaves m_lineList as it was.
void CDlg3DLineTangentPlane::OnLineSelection()
{
    ZrDataBase* db = ChosenDatabase();
    if (!db)
        return;
    CDlgLineSelection picker(db, this);
    picker.Lines() = m_lineList;
    if (zr::ZrModalDialog::Run(picker) == QDialog::Accepted)
        m_lineList = picker.Lines();
}

void CDlg3DLineTangentPlane::OnBrowseDatabase()
{
    const QString path = zr::ZrFilePicker::GetSaveFileName(Tr("New Database", "新数据库"),
                                                           m_folder + m_databaseName->text(),
                                                           QStringLiteral("Zoral Database (*.zdb)"), this);
    if (path.isEmpty())
        return;
    // The path is kept in two parts, folder and name. The edit box shows only the name, and OnOK
    // joins them again.
    m_folder = zr::scene3d::DialogFolderOf(path);
    m_databaseName->setText(zr::scene3d::DialogNameOf(path));
}

// Lays saved choices over the defaults from OnInitDialog. Entries that are absent, not a number or
// out of range change nothing.
void CDlg3DLineTangentPlane::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    const auto index = [&settings](const char* key, QComboBox* combo) {
        bool ok = false;
        const int n = settings.Text(QString::fromLatin1(key)).trimmed().toInt(&ok);
        if (ok)
            LineSliceSetIndex(combo, n);
    };
    index("Voxel", m_voxel);
    // The database is saved by name, since its index depends on which databases happen to be open.
    // It has to be chosen before the channels, whose lists it refills.
    const QString database = settings.Text(QStringLiteral("LineDB"));
    if (!database.isEmpty()) {
        const int found = m_database->findText(database, Qt::MatchExactly);
        if (found >= 0) {
            m_database->setCurrentIndex(found);
            OnDatabaseChanged();
        }
    }
    index("XChannel", m_xChannel);
    index("YChannel", m_yChannel);
    index("LineSelect", m_lineSelect);
    index("BaseLine", m_baseLine);
    index("LineExtension", m_extension);
    index("SaveDatabase", m_save);
    const QString name = settings.Text(QStringLiteral("DatabaseName"));
    if (!name.isEmpty())
        m_databaseName->setText(name);
}

// Called from OnOK once the layer is made, so the settings hold choices that worked. The picked
// lines and the output folder are not saved.
void CDlg3DLineTangentPlane::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    if (!settings.IsOpen())
        return;
    settings.SetText(QStringLiteral("Voxel"), QString::number(m_voxel->currentIndex()));
    settings.SetText(QStringLiteral("LineDB"), m_database->currentText());
    settings.SetText(QStringLiteral("XChannel"), QString::number(m_xChannel->currentIndex()));
    settings.SetText(QStringLiteral("YChannel"), QString::number(m_yChannel->currentIndex()));
    settings.SetText(QStringLiteral("LineSelect"), QString::number(m_lineSelect->currentIndex()));
    settings.SetText(QStringLiteral("BaseLine"), QString::number(m_baseLine->currentIndex()));
    settings.SetText(QStringLiteral("LineExtension"), QString::number(m_extension->currentIndex()));
    settings.SetText(QStringLiteral("SaveDatabase"), QString::number(m_save->currentIndex()));
    settings.SetText(QStringLiteral("DatabaseName"), m_databaseName->text());
    settings.Write();
}

// The set is rebuilt on each call, because what is required depends on the moment: a preview needs
// no save choice, and the database name is asked for only when Save is chosen.
bool CDlg3DLineTangentPlane::ChecksPass(bool forOk)
{
    ClearCheckSet();
    AddCheckComboBox(m_voxel, kTextNotEmpty, false, Tr("Voxel Map", "体素图"));
    AddCheckComboBox(m_database, kTextNotEmpty, false, Tr("Line Database", "测线数据库"));
    AddCheckComboBox(m_xChannel, kTextNotEmpty, false, Tr("X Coordinate", "X 坐标"));
    AddCheckComboBox(m_yChannel, kTextNotEmpty, false, Tr("Y Coordinate", "Y 坐标"));
    AddCheckComboBox(m_lineSelect, kTextNotEmpty, false, Tr("Line Selection", "测线选择"));
    AddCheckComboBox(m_baseLine, kTextNotEmpty, false, Tr("Slice Trace Line", "切片轨迹线"));
    if (forOk) {
        AddCheckComboBox(m_save, kTextNotEmpty, false, Tr("Save to Data?", "保存到数据？"));
        if (m_save->currentIndex() == 0)
            AddCheckEditBox(m_databaseName, kTextNotEmpty, false, Tr("Database Name", "数据库名"));
    }
    return CheckControlSet();
}

// An empty list is an error only under List Selection; with the other two choices m_lineList may
// be empty.
bool CDlg3DLineTangentPlane::HasLines()
{
    if (m_lineSelect->currentIndex() == zr::scene3d::voxel::kLineSliceListedLines && m_lineList.empty()) {
        zr::scene3d::Tell3D(QStringLiteral("No line is selected!"), QStringLiteral("没有选择测线！"), this);
        return false;
    }
    return true;
}

// Shared by preview and OK, so both build from the same choices. These are also the fields
// OnInitDialog reads back when the layer is edited later.
void CDlg3DLineTangentPlane::FillLayer(C3DLineTangentPlane& layer, const C3DVoxel& source, ZrDataBase& database) const
{
    layer.TakeSource(source);
    layer.SourcePath = database.GetDbPath();
    layer.XChannel = m_xChannel->currentIndex();
    layer.YChannel = m_yChannel->currentIndex();
    layer.LineSelect = m_lineSelect->currentIndex();
    layer.BaseLine = m_baseLine->currentIndex();
    layer.Extension = m_extension->currentIndex();
    layer.LineList.assign(m_lineList.begin(), m_lineList.end());
}

// Shows the curtains without touching the scene. It may be pressed again and again, so both the
// loaded model and the shown layer are reused while the voxel path stays the same, compared
// without regard to case.
void CDlg3DLineTangentPlane::OnPreview()
{
    if (!ChecksPass(false))
        return;
    const C3DVoxel* source = ChosenVoxel();
    ZrDataBase* db = ChosenDatabase();
    if (!source || !db || !HasLines())
        return;

    // The file is read once while the dialog shows it.
    if (!m_model || m_modelPath.compare(source->VoxelPath, Qt::CaseInsensitive) != 0) {
        // Loaded into a local object first, so m_model never holds a file that was read only in
        // part.
        auto model = std::make_unique<VoxelModel>();
        if (!model->LoadFile(source->VoxelPath)) {
            m_model.reset();
            m_modelPath.clear();
            // An empty layer, with its extent turned inside out, replaces the old picture, which
            // would otherwise seem to belong to the voxel that could not be read.
            auto empty = std::make_unique<C3DLineTangentPlane>();
            empty->Extent = zr::scene3d::D3DBox(1, 0, 1, 0, 1, 0);
            m_preview->SetPreviewLayer(std::move(empty));
            const QString message =
                zr::scene3d::voxel::VoxelReadMessage(model->LastReadResult(), source->VoxelPath);
            if (!message.isEmpty())
                zr::ZrMessageBox::Warning(message, CMainFrame::AppTitle(), this);
            return;
        }
        m_model = std::move(model);
        m_modelPath = source->VoxelPath;
        // Counts the successful reads, so it stays the same when the cached model is used.
        ++m_previewLoads;
    }

    C3DLineTangentPlane* shown = PreviewLayer();
    // For the same voxel the layer already shown is refilled in place. Otherwise a new one is
    // built, owned by fresh until the preview takes it; if the build fails it is destroyed on
    // return and the old picture stays.
    const bool reuse = shown && shown->VoxelPath.compare(source->VoxelPath, Qt::CaseInsensitive) == 0;
    std::unique_ptr<C3DLineTangentPlane> fresh;
    if (!reuse)
        fresh = std::make_unique<C3DLineTangentPlane>();
    C3DLineTangentPlane* layer = reuse ? shown : fresh.get();
    FillLayer(*layer, *source, *db);
    // The preview's OpenGL context is current during the build. It is released straight after,
    // before the result is tested, so a failed build doesn't leave it current.
    const bool current = m_preview->MakeCurrent();
    const bool built = layer->CreateFromModel(*db, *m_model);
    if (current)
        m_preview->DoneCurrent();
    if (!built)
        return;
    if (reuse)
        m_preview->RefreshPreviewLayer();
    else
        m_preview->SetPreviewLayer(std::move(fresh));
}

// Returns false, with the dialog still usable, when a check fails, the user declines a replacement
// or the build fails. The scene's layers are changed only after a successful build; until then the
// work is done on a separate layer.
bool CDlg3DLineTangentPlane::OnOK()
{
    using namespace zr::scene3d::voxel;
    if (!ChecksPass(true) || !m_scene)
        return false;
    C3DVoxel* source = ChosenVoxel();
    ZrDataBase* db = ChosenDatabase();
    if (!source || !db || !HasLines())
        return false;

    QString output;
    if (m_save->currentIndex() == 0) {
        output = m_folder + WithZdbExtension(m_databaseName->text().trimmed());
        // The library says why it refuses (no folder, read-only, open elsewhere).
        if (ProcessTools::CheckFileCreate(output, 0) == 0)
            return false;
        // Made absolute so that the path handed on through OutputPath doesn't depend on the
        // working directory.
        output = QFileInfo(output).absoluteFilePath();
    }

    // Built apart from m_layer and from a layer of the same name, so either one survives a failed
    // build unchanged.
    auto built = std::make_unique<C3DLineTangentPlane>();
    FillLayer(*built, *source, *db);
    zr::scene3d::C3DLayer* existing = nullptr;
    if (!m_layer) {
        // The file name without its folder, cut before its last point.
        const QString name =
            QStringLiteral("slice along line _") + zr::BaseNameOf(zr::NormalizeSeparators(source->VoxelPath));
        // The question is asked before the long computation. A declined replacement has then cost
        // nothing and written no file.
        existing = m_scene->FindLayer(name);
        if (existing && !zr::scene3d::AskReplace3DLayer(name, this))
            return false;
        built->SetName(name);
    }

    // The database is written only once the voxel file was read and the
    // curtains computed; a failed write leaves no file and the curtains are
    // still made.
    QString writeError;
    bool written = false;
    // False is returned only for a cancel. A failed write returns true with writeError set, so the
    // build carries on and the message is shown afterwards.
    const LineSliceWriter write = [&](const VoxelModel& model, const std::vector<LineSliceTrace>& traces) {
        bool cancelled = false;
        written = WriteLineSliceDatabase(m_frame, output, model, traces, cancelled, writeError);
        return !cancelled;
    };
    // Remembered because the dialog may be driven without being shown; it is brought back after a
    // failure only if it was visible before.
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    bool made = false;
    {
        // The inner block limits how long the scene's context is held: it is given up before any
        // message box opens.
        zr::scene3d::Gl3DContextScope scope = m_scene->MakeCurrent();
        // With no output path an empty writer is passed, so nothing is exported.
        made = built->CreateFromFile(*db, output.isEmpty() ? LineSliceWriter() : write);
    }
    if (!made) {
        // The dialog is shown again before the warning, which uses it as parent.
        if (wasVisible)
            show();
        if (!built->LastError().isEmpty())
            zr::ZrMessageBox::Warning(built->LastError(), CMainFrame::AppTitle(), this);
        return false;
    }
    if (!output.isEmpty() && !written && !writeError.isEmpty())
        zr::ZrMessageBox::Warning(writeError, CMainFrame::AppTitle(), this);

    // The source voxel is hidden behind the curtains it holds.
    source->Visible = 0;
    // The tree's check box is set along with the flag, or the tree would show the voxel as visible
    // while it is hidden.
    if (m_scene->GetLayerTree() && source->TreeItem)
        source->TreeItem->setCheckState(Qt::Unchecked);

    // There are three ways in. An edited layer takes the new contents and stays the same object. A
    // layer found by name is treated likewise if both its class and its LayerType fit. A layer of
    // another kind is removed and the new one added.
    if (m_layer) {
        m_layer->ReplaceContents(std::move(*built));
        m_result = m_layer;
    } else if (auto* same = dynamic_cast<C3DLineTangentPlane*>(existing);
               same && existing->LayerType == zr::scene3d::layer3d::kLineSlice) {
        // A layer of the kind keeps its place, opacity and vertical placement.
        same->ReplaceContents(std::move(*built));
        m_result = same;
    } else {
        if (existing)
            m_scene->RemoveLayer(existing);
        // The pointer is taken before the move, which leaves built null. The scene owns the layer
        // from then on, and m_result only refers to it.
        m_result = built.get();
        m_scene->AddLayer(std::move(built));
    }
    // Left empty when nothing was written, so the caller isn't given the path of a file that
    // failed.
    m_outputPath = written ? output : QString();
    SaveSettings();
    accept();
    return true;
}

namespace zr::scene3d::voxel {

// With edit set, that layer is changed in place; with null, a new layer is made or one of the same
// name replaced. Without a main frame no databases are listed, so OnOK can't get past its checks.
bool Run3DLineSliceDialog(QWidget* parent, Zr3DBase& scene, C3DLineTangentPlane* edit)
{
    CDlg3DLineTangentPlane dialog(parent);
    dialog.SetScene(&scene);
    dialog.SetLayer(edit);
    CMainFrame* frame = Overlay3DMainFrame(parent);
    dialog.SetFrame(frame);
    if (frame) {
        std::vector<ZrDataBase*> databases;
        frame->GetOpenDatabases(databases);
        dialog.SetOpenDatabases(databases);
    }
    UseProjectSettings(dialog, MainFrame3DInputs(parent));
    // Comes after the setters above, since it fills the lists from the scene and databases and
    // chooses between the layer and the settings.
    dialog.OnInitDialog();
    // Opened, not executed: it hides while the curtains are built.
    const bool accepted = zr::ZrOpenDialog::OpenAndWait(dialog) == QDialog::Accepted && dialog.ResultLayer();
    // Opened only now, when the dialog has finished and the file is complete.
    if (accepted)
        OpenWrittenDatabase(frame, dialog.OutputPath());
    return accepted;
}

} // namespace zr::scene3d::voxel
