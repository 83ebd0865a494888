/*
 * Lets the user name an interface file and a way of loading it, then turns the interfaces read
 * from it into layers of the scene. OnInitDialog must run after the settings file is set, because
 * it fills the method list and then applies the remembered inputs. OnOK joins m_folder and the
 * typed name, reads the file into a vector and moves the interfaces into one layer or into one
 * layer each, counting the additions in m_added. The opener judges success by that count, since
 * the dialog can close with OK without having added anything.
 */
#include "scene3d/dialogs/CDlg3DLoadStrataSurface.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/FormRows.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"
#include "scene3d/core/Gl3DContext.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/dialogs/Dialog3DHelpers.h"
#include "scene3d/dialogs/Overlay3DDialogs.h"
#include "scene3d/layers/C3DStrataSurface.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <utility>
#include <vector>

using zr::mapdlg::Tr;
using zr::scene3d::C3DStrataSurface;
using zr::scene3d::FaceFileRead;
using zr::scene3d::StrataInterface;

namespace {

// Index of "Load All" in the method list, so it depends on the order in which OnInitDialog adds
// the entries. SaveSettings stores the index as a number, so a new order would also change what
// remembered settings select.
constexpr int kLoadAllInterfaces = 0;
const QString kFaceExtension = QStringLiteral(".zrface");

} // namespace

CDlg3DLoadStrataSurface::CDlg3DLoadStrataSurface(QWidget* parent) : CDlg3DLayerDialog(parent)
{
    setWindowTitle(Tr("Load Stratigraphic Interface ", "加载地层界面"));
    m_file = new QLineEdit(this);
    m_file->setToolTip(Tr("The interface file (.zrface) in the folder chosen by Browse",
                          "地层界面文件（.zrface），位于“浏览”所选的文件夹"));
    m_file->setMinimumWidth(260);
    SetControlId(m_file, kFile);
    auto* browse = new QPushButton(Tr("Browse", "浏览"), this);
    browse->setToolTip(Tr("Choose the interface file", "选择地层界面文件"));
    // Keeps Enter in the file field from pressing Browse, which QDialog could otherwise take as
    // its default button.
    browse->setAutoDefault(false);
    SetControlId(browse, kBrowse);
    m_method = new QComboBox(this);
    m_method->setToolTip(Tr("One layer with every interface, or one layer per interface",
                            "一个图层包含全部界面，或每个界面一个图层"));
    SetControlId(m_method, kMethod);
    auto* form = new QFormLayout;
    form->addRow(Tr("Stratigraphic Interface File", "地层界面文件"), zr::mapdlg::FieldWithButton(m_file, browse));
    form->addRow(Tr("Loading Method", "加载方式"), m_method);
    QDialogButtonBox* buttons = zrtool::MakeToolButtonsRunningOk(
        this, Tr("Load the interfaces into the map", "将地层界面加载到地图"), [this] { OnOK(); });
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
    connect(browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
}

void CDlg3DLoadStrataSurface::OnInitDialog()
{
    m_method->clear();
    m_method->addItem(Tr("Load All", "全部加载"));
    m_method->addItem(Tr("Loading by Layers", "按层加载"));
    m_method->setCurrentIndex(kLoadAllInterfaces);
    // The trailing slash is needed because OnOK and OnBrowse join folder and name by plain
    // concatenation.
    m_folder = zr::WithTrailingSlash(QDir::fromNativeSeparators(ProcessTools::m_strProjectDir));
    // Comes last: the remembered method is an index into the entries added above, and filling the
    // list afterwards would lose it.
    LoadSettings();
}

void CDlg3DLoadStrataSurface::LoadSettings()
{
    const zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    settings.ApplyText(m_file, QStringLiteral("StrataSurfaceName"));
    settings.ApplyIndex(m_method, QStringLiteral("LoadType"));
}

void CDlg3DLoadStrataSurface::SaveSettings()
{
    zr::mapdlg::MapDialogSettings settings = Settings(kSettingsSection);
    // Inputs that cannot be stored are just not remembered; OnOK still goes on to close the
    // dialog.
    if (!settings.IsOpen())
        return;
    settings.SetText(QStringLiteral("StrataSurfaceName"), m_file->text());
    settings.SetText(QStringLiteral("LoadType"), QString::number(m_method->currentIndex()));
    settings.Write();
}

void CDlg3DLoadStrataSurface::OnBrowse()
{
    const QString path = zr::ZrFilePicker::GetOpenFileName(
        Tr("Stratigraphic Interface File ", "地层界面文件"), m_folder + m_file->text(),
        Tr("Stratigraphic Interface File (*.zrface)", "地层界面文件 (*.zrface)"), this);
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    m_folder = zr::WithTrailingSlash(info.absolutePath());
    m_file->setText(info.fileName());
}

void CDlg3DLoadStrataSurface::Tell(const QString& text) { zr::ZrMessageBox::Info(text, CMainFrame::AppTitle(), this); }

bool CDlg3DLoadStrataSurface::AskReplace(const QString& name)
{
    return zr::scene3d::AskReplace3DLayer(name, this);
}

bool CDlg3DLoadStrataSurface::OnOK()
{
    m_added = 0;
    if (!m_scene)
        return false;
    ClearCheckSet();
    AddCheckEditBox(m_file, kTextNotEmpty, true, Tr("Stratigraphic Interface File", "地层界面文件"));
    AddCheckComboBox(m_method, kTextNotEmpty, true, Tr("Loading Method", "加载方式"));
    if (!CheckControlSet())
        return false;
    QString name = m_file->text().trimmed();
    // The extension may be typed or left out, in either case of letters. "Top" becomes
    // "Top.zrface", while "Top.ZRFACE" stays as typed; cutting the last 7 characters below gives
    // the base name "Top" for both.
    if (!name.endsWith(kFaceExtension, Qt::CaseInsensitive))
        name += kFaceExtension;
    const QString path = m_folder + name;
    if (!QFileInfo(path).isFile()) {
        Tell(zr::IsEnglish() ? QStringLiteral("Failed to found the stratigraphic interface file %1 !").arg(path)
                             : QStringLiteral("未找到地层界面文件 %1 ！").arg(path));
        return false;
    }
    const QString base = name.left(name.size() - kFaceExtension.size());

    // The whole file is read before the scene changes.
    std::vector<StrataInterface> interfaces;
    const FaceFileRead read = zr::scene3d::ReadFaceInterfaces(path, interfaces);
    if (read == FaceFileRead::Damaged) {
        Tell(zr::scene3d::DamagedFaceFileMessage(path));
        return false;
    }
    // The scope is a named local so that it lives until OnOK returns and covers the building,
    // removing and adding of layers in both branches.
    zr::scene3d::Gl3DContextScope scope = m_scene->MakeCurrent();
    if (m_method->currentIndex() == kLoadAllInterfaces) {
        zr::scene3d::C3DLayer* existing = m_scene->FindLayer(base);
        if (existing && !AskReplace(base))
            return false;
        std::unique_ptr<C3DStrataSurface> layer = zr::scene3d::MakeStrataLayer(base, std::move(interfaces));
        // The old layer goes only after the new one is built and the user has agreed, so a refusal
        // above leaves the scene as it was.
        if (existing)
            m_scene->RemoveLayer(existing);
        m_scene->AddLayer(std::move(layer));
        ++m_added;
    } else {
        // One yes covers the rest of the file. With interfaces A, B, C in "Top" and layers Top_B
        // and Top_C present, A is added, the question comes for Top_B, and after a yes Top_C is
        // replaced without asking.
        bool ask = true;
        for (StrataInterface& face : interfaces) {
            const QString layerName = zr::scene3d::StrataLayerName(base, face.name);
            zr::scene3d::C3DLayer* existing = m_scene->FindLayer(layerName);
            if (existing && ask) {
                // A refusal ends the loop but keeps the layers added so far: in the example above
                // m_added stays 1 and the dialog still closes with OK.
                if (!AskReplace(layerName))
                    break;
                ask = false;
            }
            std::vector<StrataInterface> one;
            // Moves the interface out of the vector, so the layer name has to be formed from
            // face.name before this line.
            one.push_back(std::move(face));
            std::unique_ptr<C3DStrataSurface> layer = zr::scene3d::MakeStrataLayer(layerName, std::move(one));
            if (existing)
                m_scene->RemoveLayer(existing);
            m_scene->AddLayer(std::move(layer));
            ++m_added;
        }
    }
    SaveSettings();
    accept();
    return true;
}

namespace zr::scene3d {

bool Run3DLoadStrataSurfaceDialog(QWidget* parent, Zr3DBase& scene)
{
    CDlg3DLoadStrataSurface dialog(parent);
    dialog.SetScene(&scene);
    if (CMainFrame* frame = Overlay3DMainFrame(parent); frame && !frame->ProjectDir().isEmpty())
        dialog.SetSettingsFile(frame->Get3DSettingsIniPath(), frame->ProjectDir());
    dialog.OnInitDialog();
    // Accepted alone is not enough: a refusal at the first interface, or a file without interfaces
    // loaded by layers, closes with OK and a count of 0.
    return ZrModalDialog::Run(dialog) == QDialog::Accepted && dialog.AddedLayers() > 0;
}

} // namespace zr::scene3d
