// "Load Section Grid": its controls, remembered inputs and the placing of
// the chosen grid files through the section creation path.
#include "section/dialogs/CDlgLoadSGrid.h"

#include "app/CMainFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ProcessTools.h"
#include "map/dialogs/FormRows.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ini/ZrIni.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/layers/CSectionGrid.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <memory>
#include <vector>

using zr::section::FillChoices;
using zr::section::Tr;

namespace {

// Upper bound for the remembered colour transform; it has to match the number of choices
// OnInitDialog passes to FillChoices.
constexpr int kLoadColorModeCount = 2;

QString LoadGridSettingsSection() { return QString::fromLatin1(CDlgLoadSGrid::kSettingsSection); }

} // namespace

// Only builds and wires the controls. The lists and defaults wait for OnInitDialog, because
// m_pSecMap is set after construction.
CDlgLoadSGrid::CDlgLoadSGrid(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Load Section Grid", "加载剖面网格"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\LoadSectionGrid.htm"));

    m_gridNames = new QLineEdit(this);
    // Read-only because the line shows bare file names, while OnOK loads the full paths held in
    // m_arrGridPath; typed text would have no effect there.
    m_gridNames->setReadOnly(true);
    m_gridNames->setToolTip(Tr("The grid files to load", "要加载的网格文件"));
    SetControlId(m_gridNames, kGridNames);
    auto* gridBrowse = new QPushButton(Tr("Browse", "浏览"), this);
    gridBrowse->setToolTip(Tr("Choose one or more grid files", "选择一个或多个网格文件"));
    // Keeps Enter from opening the file picker when this button has the focus.
    gridBrowse->setAutoDefault(false);
    SetControlId(gridBrowse, kGridBrowse);
    m_transform = new QComboBox(this);
    m_transform->setToolTip(Tr("How values map to colours", "数值到颜色的变换"));
    SetControlId(m_transform, kTransform);
    m_template = new QLineEdit(this);
    m_template->setToolTip(Tr("Colour template (.tbl)", "颜色模板（.tbl）"));
    SetControlId(m_template, kTemplate);
    auto* tblBrowse = new QPushButton(Tr("Browse", "浏览"), this);
    tblBrowse->setToolTip(Tr("Choose the colour template", "选择颜色模板"));
    tblBrowse->setAutoDefault(false);
    SetControlId(tblBrowse, kTemplateBrowse);
    m_sectionMap = new QComboBox(this);
    m_sectionMap->setEditable(true);
    m_sectionMap->setToolTip(Tr("The group view that receives the sections; a new name makes one",
                                "接收剖面的组视图；输入新名称则新建"));
    SetControlId(m_sectionMap, kSectionMap);

    auto* form = new QFormLayout;
    form->addRow(Tr("Section Grid", "剖面网格"), zr::mapdlg::FieldWithButton(m_gridNames, gridBrowse));
    form->addRow(Tr("Color Transform", "颜色变换"), m_transform);
    form->addRow(Tr("Color Template", "颜色模板"), zr::mapdlg::FieldWithButton(m_template, tblBrowse));
    form->addRow(Tr("Section Map", "剖面图"), m_sectionMap);

    // OK checks and loads first; the dialog closes only when something was loaded.
    QDialogButtonBox* buttons = zrtool::MakeToolButtonsRunningOk(
        this, Tr("Load the grid files", "加载网格文件"), [this] { OnOK(); },
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addWidget(buttons);
    setMinimumWidth(460);

    connect(gridBrowse, &QPushButton::clicked, this, [this] { OnBrowseGrid(); });
    connect(tblBrowse, &QPushButton::clicked, this, [this] { OnBrowseTemplate(); });
}

CDlgLoadSGrid::~CDlgLoadSGrid() = default;

// Defaults come first and LoadSettings last, so remembered values win over them. Without a section
// map only the colour transforms are filled.
void CDlgLoadSGrid::OnInitDialog()
{
    FillChoices(m_transform, {Tr("Linear", "线性"), Tr("Histogram Equalization", "直方图均衡")}, 0);
    if (!m_pSecMap)
        return;
    m_sectionMap->clear();
    std::vector<int> top;
    m_pSecMap->GetChildViews(-1, top);
    for (int id : top) {
        // Only section groups at the top level are offered. The view's id travels as item data, so
        // OnOK can hand the build an id instead of a name.
        const zr::model::ParentName* view = m_pSecMap->GetViewById(id);
        if (view && view->nKind == zr::model::kViewKindSectionSet)
            m_sectionMap->addItem(view->strName, id);
    }
    m_strGridDir = ProcessTools::m_strProjectDir;
    // The template is kept as folder and file name apart: the edit shows the name alone, and the
    // folder stays behind in m_strTblDir.
    zr::section::SplitTemplatePath(CMainFrame::GetDefaultColorTable(), m_strTblDir, m_strTblName);
    m_template->setText(m_strTblName);
    LoadSettings();
}

QString CDlgLoadSGrid::SettingsPath() const
{
    // Without a map file there is no folder to keep the settings in (the
    // name would be taken relative to whatever the current folder is).
    if (!m_pSecMap || m_pSecMap->GetFilePath().trimmed().isEmpty())
        return QString();
    return m_pSecMap->GetIniFilePath();
}

// Each value is applied only when the file holds a non-empty one, so a missing key leaves the
// default from OnInitDialog in place.
void CDlgLoadSGrid::LoadSettings()
{
    const QString path = SettingsPath();
    if (path.isEmpty())
        return;
    const zr::ZrIniFile ini(path);
    const QString section = LoadGridSettingsSection();
    if (const QString v = ini.GetString(section, QStringLiteral("Rendering")); !v.isEmpty()) {
        bool ok = false;
        const int position = v.toInt(&ok);
        // toInt yields 0 for text that is no number, hence the test of ok; the range test refuses
        // a 2, as only positions 0 and 1 exist.
        if (ok && position >= 0 && position < kLoadColorModeCount)
            m_transform->setCurrentIndex(position);
    }
    if (const QString v = ini.GetString(section, QStringLiteral("TblName")); !v.isEmpty()) {
        m_strTblName = v;
        m_template->setText(v);
    }
    if (const QString v = ini.GetString(section, QStringLiteral("TblDir")); !v.isEmpty())
        m_strTblDir = v;
    // Sets the text without picking a list entry, so a remembered name that is no longer listed is
    // shown too. OnOK therefore goes by the text, not by the current index.
    if (const QString v = ini.GetString(section, QStringLiteral("SelView")); !v.isEmpty())
        m_sectionMap->setEditText(v);
}

// OnOK calls this after a successful load, when m_strTblName already holds the name
// TemplateFileName made of the edit's text.
void CDlgLoadSGrid::SaveSettings()
{
    const QString path = SettingsPath();
    if (path.isEmpty())
        return;
    zr::ZrIniFile ini(path);
    const QString section = LoadGridSettingsSection();
    ini.SetString(section, QStringLiteral("Rendering"), QString::asprintf("%d", m_transform->currentIndex()));
    ini.SetString(section, QStringLiteral("TblName"), m_strTblName);
    ini.SetString(section, QStringLiteral("TblDir"), m_strTblDir);
    ini.SetString(section, QStringLiteral("SelView"), m_sectionMap->currentText());
    ini.Save();
}

// Replaces the earlier choice rather than adding to it; cancelling leaves it as it was.
void CDlgLoadSGrid::OnBrowseGrid()
{
    const QStringList chosen = zr::ZrFilePicker::GetOpenFileNames(
        QStringLiteral("Add Section Grid"), m_strGridDir, QStringLiteral("Section Grid (*.grd)"), this);
    if (chosen.isEmpty())
        return;
    QStringList kept;
    for (const QString& path : chosen) {
        // Keeps the first of equal paths and the order of choice, since each kept path can later
        // become one job. The comparison is case-sensitive.
        if (!kept.contains(path))
            kept << path;
    }
    m_arrGridPath = kept;
    QStringList names;
    for (const QString& path : kept) {
        QString folder, name;
        zr::section::SplitTemplatePath(path, folder, name);
        names << name;
    }
    // Two files a.grd and b.grd show as "a.grd|b.grd".
    m_gridNames->setText(names.join(QLatin1Char('|')));
    QString name;
    // The first file's folder becomes the start of the next browse; the name is not needed.
    zr::section::SplitTemplatePath(kept.front(), m_strGridDir, name);
}

void CDlgLoadSGrid::OnBrowseTemplate()
{
    // What the user typed is the picker's starting point, so a name entered by hand is not passed
    // over.
    m_strTblName = m_template->text();
    if (m_strTblName.isEmpty())
        m_strTblName = QStringLiteral(".tbl");
    const QString path = zr::ZrFilePicker::GetOpenFileName(QStringLiteral("Select Color Template"),
                                                           m_strTblDir + m_strTblName,
                                                           QStringLiteral("Color Template (*.tbl)"), this);
    if (path.isEmpty())
        return;
    zr::section::SplitTemplatePath(path, m_strTblDir, m_strTblName);
    m_template->setText(m_strTblName);
}

// Works in stages: checks the controls, the map and the template, drops absent grid files,
// resolves the group view, then builds one job per file. A return before the build leaves the
// dialog open and the map unchanged.
void CDlgLoadSGrid::OnOK()
{
    ClearCheckSet();
    AddCheckEditBox(kGridNames, kTextNotEmpty, true);
    AddCheckComboBox(kTransform, kTextNotEmpty, true);
    AddCheckEditBox(kTemplate, kTextNotEmpty, true);
    AddCheckComboBox(kSectionMap, kTextNotEmpty, true);
    if (!CheckControlSet())
        return;
    if (!m_pSecMap) {
        zr::ZrMessageBox::Show(QStringLiteral("Failed to obtain section map!"), QStringLiteral("Tip!"), QMessageBox::Ok,
                               QMessageBox::Information, this);
        return;
    }
    const int colorMode = m_transform->currentIndex();
    m_strTblName = zr::section::TemplateFileName(m_template->text());
    // Plain joining, so m_strTblDir has to end with a separator.
    const QString templatePath = m_strTblDir + m_strTblName;
    if (!QFileInfo(templatePath).isFile()) {
        zr::ZrMessageBox::Show(QStringLiteral("Color template not found!\n%1").arg(templatePath), QStringLiteral("Tip!"),
                               QMessageBox::Ok, QMessageBox::Information, this);
        return;
    }

    // Files that are not there are named and left out before anything of
    // the map changes.
    QStringList paths;
    // Taken by value because the extension may be appended: "line1" becomes "line1.grd", while
    // "LINE1.GRD" stays as it is.
    for (QString path : m_arrGridPath) {
        if (!path.endsWith(QStringLiteral(".grd"), Qt::CaseInsensitive))
            path += QStringLiteral(".grd");
        if (!QFileInfo(path).isFile()) {
            zr::ZrMessageBox::Show(QStringLiteral("Section grid file not found!\n%1").arg(path), QStringLiteral("Tip!"),
                                   QMessageBox::Ok, QMessageBox::Information, this);
            continue;
        }
        paths << path;
    }
    if (paths.isEmpty())
        return;

    // A listed group view typed in any case is that view; any other text
    // names the group view the build finds or makes.
    const QString groupText = m_sectionMap->currentText();
    // -1 stands for text that matches no listed view; the build then goes by job.groupName.
    int groupId = -1;
    for (int i = 0; i < m_sectionMap->count(); ++i) {
        if (m_sectionMap->itemText(i).compare(groupText, Qt::CaseInsensitive) == 0) {
            groupId = m_sectionMap->itemData(i).toInt();
            break;
        }
    }

    // A copy, so the jobs' lambdas hold their own rectangle.
    const zr::model::D2DBox pageRect = *m_pSecMap->GetPageRect();
    std::vector<zr::section::SectionLayerJob> jobs;
    for (const QString& path : paths) {
        zr::section::SectionLayerJob job;
        // For "L10.v2.grd" the line name is "L10.v2.grd" and the map name "L10.v2":
        // completeBaseName drops only the last suffix.
        job.lineName = QFileInfo(path).fileName();
        job.groupName = groupText;
        job.mapName = QFileInfo(path).completeBaseName();
        // Captures by value, since the lambda outlives this pass of the loop. It only sets the
        // layer up; the grid is created from the file in job.place.
        job.makeLayer = [path, pageRect, colorMode, templatePath]() -> std::unique_ptr<zr::model::CBaseGroup> {
            auto layer = std::make_unique<zr::section::CSectionGrid>();
            layer->FirstBuild = 1;
            layer->Rendering = colorMode;
            layer->SetGridPath(path);
            layer->LayoutRect = pageRect;
            layer->SetCoordKind(zr::model::kCoordPageUnits);
            layer->SetColorTemplatePath(templatePath);
            layer->Legend = 1;
            return layer;
        };
        // The cast holds because makeLayer of the same job creates a CSectionGrid. On failure the
        // layer's own message goes out through `why`.
        job.place = [path](zr::model::CBaseGroup& layer, zr::model::ZrSecBasemap&, QString& why) {
            auto& grid = static_cast<zr::section::CSectionGrid&>(layer);
            if (grid.CreateFromGridFile(path))
                return true;
            why = grid.GetBuildMessage();
            return false;
        };
        // Each layer gets the whole page, whatever its grid holds.
        job.layerRect = [pageRect](const zr::model::CBaseGroup&) { return pageRect; };
        jobs.push_back(std::move(job));
    }

    const zr::section::SectionBuildTarget map{m_doc, m_pSecMap, m_finish};
    m_outcome = zr::section::RunDialogBuild(*this, map, nullptr, zr::section::SectionTarget::IntoGroupView, groupId,
                                            {}, nullptr, jobs);
    // One placed layer is enough to save the inputs and close; with none, the dialog stays open
    // for another try.
    if (m_outcome.placed > 0) {
        SaveSettings();
        accept();
    }
}
