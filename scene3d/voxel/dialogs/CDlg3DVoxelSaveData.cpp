// "Save as Database": its controls and the database written on OK.
#include "scene3d/voxel/dialogs/CDlg3DVoxelSaveData.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/FormRows.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/C3DLayer.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/voxel/VoxelDatabaseRows.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/VoxelDatabaseExport.h"
#include "scene3d/voxel/dialogs/VoxelDialogShared.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cstddef>
#include <span>

using zr::mapdlg::Tr;
using zr::scene3d::voxel::C3DVoxel;

namespace zr::scene3d::voxel {

// Used for two refusals in OnOK: no entry to choose or no scene, and an entry whose number no
// longer leads to a voxel layer.
QString NoVoxelLayerText()
{
    return QStringLiteral("3D voxel map is not loaded, please add a 3D voxel map first!");
}

// Passes the name to the shared database helper, so that the extension rule is kept in one place.
QString WithZdbExtension(const QString& name)
{
    return zrtool::WithDatabaseExtension(name);
}

} // namespace zr::scene3d::voxel

namespace {

void TellSaveData(const QString& text, QWidget* parent)
{
    zr::ZrMessageBox::Show(text, CMainFrame::AppTitle(), QMessageBox::Ok, QMessageBox::Warning, parent);
}

} // namespace

// Only the browse button needs a handler: no other field depends on the chosen layer, which OnOK
// reads when it runs. The layer list stays empty until OnInitDialog, because the scene is set
// after construction.
CDlg3DVoxelSaveData::CDlg3DVoxelSaveData(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Save as Database", "保存为数据库"));

    m_voxelLayer = new QComboBox(this);
    m_voxelLayer->setToolTip(Tr("The voxel layer whose cells are written", "写出其单元的体素图层"));
    SetControlId(m_voxelLayer, kVoxelLayer);
    m_name = zr::scene3d::Make3DEdit(this, Tr("File name of the new database (.zdb)", "新数据库文件名（.zdb）"), kName);
    QPushButton* browse =
        zr::scene3d::Make3DBrowseButton(this, Tr("Choose where the new database goes", "选择新数据库的位置"), kBrowse);
    browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));

    auto* form = new QFormLayout;
    form->addRow(Tr("Voxel Model", "体素模型"), m_voxelLayer);
    form->addRow(Tr("Database Name", "数据库名"), zr::mapdlg::FieldWithButton(m_name, browse));
    QDialogButtonBox* buttons = zrtool::MakeToolButtonsRunningOk(
        this, Tr("Write every cell into the new database and open it", "将全部单元写入新数据库并打开"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
    setMinimumWidth(460);

    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

CDlg3DVoxelSaveData::~CDlg3DVoxelSaveData() = default;

// Each opening starts from the same name and the project folder; this dialog reads no remembered
// inputs. SetScene-style setup has to come first, since the layer list is built from m_scene.
void CDlg3DVoxelSaveData::OnInitDialog()
{
    m_resultPath.clear();
    zr::scene3d::voxel::ListVoxelLayers(*m_voxelLayer, m_scene);
    m_name->setText(QStringLiteral("Voxel Database.zdb"));
    m_folder = zr::scene3d::DialogFolderWithSlash(ProcessTools::m_strProjectDir);
}

// Splits the chosen path into m_folder and the name shown; OnOK joins them again. Cancelling keeps
// both.
void CDlg3DVoxelSaveData::OnBrowse()
{
    const QString path = zr::ZrFilePicker::GetSaveFileName(Tr("New Database", "新数据库"), m_folder + m_name->text(),
                                                           QStringLiteral("Zoral Database (*.zdb)"), this);
    if (path.isEmpty())
        return;
    m_folder = zr::scene3d::DialogFolderOf(path);
    m_name->setText(zr::scene3d::DialogNameOf(path));
}

// The questions come first, then the read of the voxel file, then the export. Each false return
// leaves the dialog open and m_resultPath empty, so a filled path means the database was written.
bool CDlg3DVoxelSaveData::OnOK()
{
    using namespace zr::scene3d::voxel;
    m_resultPath.clear();
    // An empty list has no layer to name: say what is missing.
    if (m_voxelLayer->count() == 0 || m_voxelLayer->currentIndex() < 0 || !m_scene) {
        TellSaveData(NoVoxelLayerText(), this);
        return false;
    }
    ClearCheckSet();
    AddCheckComboBox(m_voxelLayer, kTextNotEmpty, true, Tr("Voxel Model", "体素模型"));
    AddCheckEditBox(m_name, kTextNotEmpty, true, Tr("Database Name", "数据库名"));
    if (!CheckControlSet())
        return false;
    // The item's data is the number GetLayer takes. The layer is looked up again here and the cast
    // checks its type, as the list was filled when the dialog opened.
    auto* layer = dynamic_cast<C3DVoxel*>(m_scene->GetLayer(m_voxelLayer->currentData().toInt()));
    if (!layer) {
        TellSaveData(NoVoxelLayerText(), this);
        return false;
    }

    // The extension is added before the checks below, so that they test the very file that will be
    // written.
    QString path = zr::scene3d::DialogPathIn(m_folder, WithZdbExtension(m_name->text().trimmed()));
    // The library says why it refuses (no folder, read-only, open elsewhere).
    if (ProcessTools::CheckFileCreate(path, 0) == 0)
        return false;
    const QString name = zr::scene3d::DialogNameOf(path);
    // Asked before the voxel file is read, so that answering No costs no waiting.
    if (QFileInfo::exists(path)
        && zr::ZrMessageBox::Show(Tr("Database %1 already exists, do you want to replace it?", "数据库%1已存在，是否替换？").arg(name),
                                  QStringLiteral("Tip!"), QMessageBox::Yes | QMessageBox::No, QMessageBox::Question, this)
               != QMessageBox::Yes)
        return false;

    VoxelModel model;
    if (!model.ReadFileByTag(layer->VoxelPath)) {
        // A cancelled read has nothing to say.
        if (model.LastReadResult() != VoxelReadResult::Cancelled)
            TellSaveData(VoxelReadMessage(model.LastReadResult(), layer->VoxelPath), this);
        return false;
    }
    // Computed once and shared by all lines, as the centres depend only on the grid.
    const VoxelCellCentres centres = VoxelCentres(model);
    const int rows = VoxelDatabaseRowCount(model);
    // Fills one database line for one layer of cells. It holds the model and the centres by
    // reference, so it must not be kept beyond this function; the export below uses it while both
    // still exist.
    const DatabaseLineFiller fill = [&model, &centres, rows](int index, DatabaseLine& line, QString& error) {
        line.type = QStringLiteral("Line");
        line.number = VoxelDatabaseLineNumber(index);
        // Every column gets the full row count before the cells are filled in. The call below uses
        // columns 0 to 3, so VoxelDatabaseColumns() has to describe at least four.
        for (std::vector<double>& column : line.columns)
            column.resize(std::size_t(rows));
        if (!FillVoxelDatabaseLine(model, centres, index, line.columns[0], line.columns[1], line.columns[2],
                                   line.columns[3])) {
            // index counts from 0 and the message from 1: a failure at index 0 is reported as
            // layer 1.
            error = QStringLiteral("the cells of layer %1 could not be read").arg(index + 1);
            return false;
        }
        return true;
    };
    QString message;
    // The export asks for one line per index through fill and reports its reason in message, which
    // is shown only for a failure; a cancelled export returns quietly.
    const LineDatabaseResult result =
        ExportLineDatabase(m_frame, QFileInfo(path).absoluteFilePath(), QStringLiteral("Custom Slice Database"),
                           VoxelDatabaseColumns(), VoxelDatabaseLineCount(model), fill, message);
    if (result == LineDatabaseResult::Cancelled)
        return false;
    if (result == LineDatabaseResult::Failed) {
        TellSaveData(message, this);
        return false;
    }
    // Recorded only now, as an absolute path, so that it stays valid if the working folder
    // changes.
    m_resultPath = QFileInfo(path).absoluteFilePath();
    done(QDialog::Accepted);
    return true;
}
