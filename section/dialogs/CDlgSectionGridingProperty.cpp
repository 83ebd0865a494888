// "Section Grid Properties": the section grid's inputs taken from the
// layer, and "Apply" through the property path (record, find again, rename,
// write, rebuild in place, fit).
#include "section/dialogs/CDlgSectionGridingProperty.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionGriding.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionGridJob.h"
#include "section/dialogs/SectionLayerProperty.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/SectionGridBuild.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace zr::section {

namespace {

// The entry whose whole text is `text` in any case; -1 for none.
int EntryNamed(const QComboBox* box, const QString& text)
{
    // Gives the first match when entries differ in case alone. TakeLayer needs this search because
    // the layer holds its depth and colour arrays by name, not by list position.
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TellGridProperty(const QString& text, QWidget* parent)
{
    ZrMessageBox::Show(text, QStringLiteral("Tip!"), QMessageBox::Ok, QMessageBox::Information, parent);
}

} // namespace

CDlgSectionGridingProperty::CDlgSectionGridingProperty(QWidget* parent) : CSectionGridDialogBase(parent)
{
    setWindowTitle(Tr("Section Grid Properties", "剖面网格属性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\SectionGridProperty.htm"));
    // Starting radii for a dialog without a layer; TakeLayer replaces both with those of the
    // layer.
    m_dXRad = 5.0;
    m_dYRad = 5.0;
    BuildControls();
}

CDlgSectionGridingProperty::~CDlgSectionGridingProperty() = default;

void CDlgSectionGridingProperty::BuildControls()
{
    // No line extra or legend row is given here: this dialog rebuilds one line, and the legend
    // setting is taken from the layer in OnBnClickedOk.
    FormParts parts;
    parts.afterMapName = [this](const RowAdder& addRow) {
        m_database = MakeList(kDatabase, Tr("The open database the section is read from", "读取剖面的已打开数据库"));
        addRow(MakeLabel("Database", "数据库"), m_database, nullptr);
    };
    parts.lineLabel = "Lines";
    parts.lineLabelChinese = "测线";
    parts.lineTip = Tr("The line the section is drawn from", "绘制剖面的测线");
    QGridLayout* grid = BuildForm(parts);

    // Kept with its id for the layout's sake; this dialog never offers it.
    auto* contours = MakeButton(kAddContours, "Add Contours", "添加等值线", QString());
    contours->hide();

    // The button keeps the standard Ok role and is relabelled "Apply" below. Its click runs
    // OnBnClickedOk, which decides whether the dialog closes.
    QDialogButtonBox* buttons = zrtool::MakeToolButtonsRunningOk(
        this, Tr("Build the section grid again with these inputs", "按这些输入重新生成剖面网格"),
        [this] { OnBnClickedOk(); }, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_applyButton = buttons->button(QDialogButtonBox::Ok);
    m_applyButton->setText(Tr("Apply", "应用"));
    SetControlId(m_applyButton, 1);

    auto* outer = new QVBoxLayout(this);
    outer->addLayout(grid);
    outer->addWidget(buttons);

    // QComboBox::activated is sent for a choice by the user, not for setCurrentIndex, which is why
    // OnInitDialog calls the handler itself.
    connect(m_database, &QComboBox::activated, this, [this] { OnSelchangeDatabase(); });
}

// Fills the controls from the outside in: fixed lists, then the database, then its lines and
// columns, and the layer's values last, because TakeLayer selects among entries that must already
// exist.
void CDlgSectionGridingProperty::OnInitDialog()
{
    FillFixedLists();
    TakeDefaultFolders();
    m_template->setText(m_strTblName);

    m_database->clear();
    m_database->setCurrentIndex(
        AddOpenDatabases(m_database, m_openDatabases, m_pGroup ? &m_pGroup->DatabasePath : nullptr));
    OnSelchangeDatabase();

    if (m_pGroup)
        TakeLayer(*m_pGroup);
    m_plotPoints->setEnabled(m_showPoint->isChecked());
}

void CDlgSectionGridingProperty::TakeLayer(const CSectionGrid& layer)
{
    // Line, names and columns.
    for (int i = 0; i < m_lineList->count(); ++i) {
        if (m_lineList->itemData(i).toInt() == layer.Line) {
            m_lineList->setCurrentIndex(i);
            // Writes a proposed grid file and map name for the line. The layer's own name and grid
            // path are set further down and have to stay after this call, or the proposals would
            // replace them.
            OnSelchangeLine();
            break;
        }
    }
    m_mapName->setText(layer.GetName());
    ChooseEntry(m_xList, layer.XChannel);
    // A YChannel of -1 means that one constant serves as y, so its number goes into the editable
    // field in place of a column.
    if (layer.YChannel == -1)
        m_yCombo->setEditText(SectionGridNumberText(layer.YConstant));
    else
        ChooseEntry(m_yCombo, layer.YChannel);
    // When the database no longer has an entry of this name, the current choice stays and the
    // handler is not run. The colour array below is treated the same way.
    if (const int entry = EntryNamed(m_depthList, layer.DepthArrayName); entry >= 0) {
        m_depthList->setCurrentIndex(entry);
        OnSelchangeDepthArray();
    }
    if (const int entry = EntryNamed(m_colorList, layer.ColorArrayName); entry >= 0) {
        m_colorList->setCurrentIndex(entry);
        OnSelchangeColorArray();
    }
    // The list is numbered one above the layer's Offset: -1 gives 0, and 2 gives 3.
    ChooseEntry(m_topoList, layer.Offset + 1);
    ChooseEntry(m_transform, layer.Rendering);
    ChooseEntry(m_method, layer.Methods);

    // Logarithms.
    m_xLog->setChecked(layer.XLog != 0);
    OnXLog();
    m_xLogBase->setText(SectionGridNumberText(layer.XLogBase));
    m_yLog->setChecked(layer.YLog != 0);
    m_yLogBase->setText(SectionGridNumberText(layer.YLogBase));
    ChooseEntry(m_xAxisSet, layer.XAxisSet);
    ChooseEntry(m_yAxisType, layer.YAxisType);
    m_yLogBase->setEnabled(m_yLog->isChecked());
    m_yAxisType->setEnabled(m_yLog->isChecked());

    // Spacings: both extents are computed first, so the node counts follow
    // the layer's cell sizes over the line as it is now.
    m_GridingParam.dRadiusX = 0.0;
    m_GridingParam.dRadiusY = 0.0;
    OnComputeYSpacing();
    OnComputeXSpacing();
    OnComputeYSpacing();
    // Setting the text does not count as leaving the field, so the focus handler is called
    // directly to take over the new cell size. The y spacing below follows the same pattern.
    m_xSpacing->setText(SectionGridNumberText(layer.XCellSize));
    OnKillfocusXSpacing();
    m_ySpacing->setText(SectionGridNumberText(layer.YCellSize));
    OnKillfocusYSpacing();

    // The rest as the layer holds it, its gridding options included, so that
    // "Apply" with nothing changed builds the same grid.
    m_maxVal->setText(layer.MaxVal == kDrawLimit ? QString() : SectionGridNumberText(layer.MaxVal));
    m_minVal->setText(layer.MinVal == -kDrawLimit ? QString() : SectionGridNumberText(layer.MinVal));
    SplitTemplatePath(layer.GetColorTemplatePath(), m_strTblDir, m_strTblName);
    m_template->setText(m_strTblName);
    SplitTemplatePath(layer.GetGridPath(), m_strGridDir, m_strGridFile);
    m_gridFile->setText(m_strGridFile);
    // Assigned after the array handlers above have run, so the channels the layer was built from
    // are the ones that stand. OnBnClickedOk checks these lists against the database.
    m_vecDepthIndex.assign(layer.DepthChannels.begin(), layer.DepthChannels.end());
    m_vecColorIndex.assign(layer.ColorChannels.begin(), layer.ColorChannels.end());
    m_dXRad = layer.XRad;
    m_dYRad = layer.YRad;
    m_dPowValue = layer.KeptDouble;
    m_nHeadSize = layer.KeptInt;
    m_showPoint->setChecked(layer.ShowPointPosition != 0);
    m_PointParam = layer.PointParam;
    // Must stay behind the spacing steps, which work with m_GridingParam after its radii are set
    // to zero; the layer's own options then replace the whole structure.
    m_GridingParam = layer.GridParam;
}

void CDlgSectionGridingProperty::OnSelchangeDatabase()
{
    const int entry = m_database->currentIndex();
    if (entry < 0)
        return;
    // The item data is a position in m_openDatabases. It is checked against the size, and a
    // position outside the range counts as no database.
    const int position = m_database->itemData(entry).toInt();
    ZrDataBase* db = position >= 0 && position < static_cast<int>(m_openDatabases.size())
                         ? m_openDatabases[static_cast<std::size_t>(position)]
                         : nullptr;
    // Choosing the same database again changes nothing, so the line and column choices are kept.
    if (!db || db == m_pDataBase)
        return;
    m_pDataBase = db;
    m_lineList->clear();
    FillLineList(false);
    // The old entries belong to the previous database and are removed before the new columns are
    // added. Without a current line the column lists stay empty, apart from the "(Null)" entry of
    // the offset list.
    for (QComboBox* list : {m_xList, m_yCombo, m_topoList, m_depthList, m_colorList})
        list->clear();
    int depthEntry = -1;
    int colorEntry = -1;
    if (ZrLine* line = m_pDataBase->GetCurLine())
        FillColumnLists(line, depthEntry, colorEntry);
    else
        m_topoList->addItem(QStringLiteral("(Null)"));
}

// Each entry here is a real line, with no entry for several lines as in "Draw Section Grid", so
// the first entry gets names like the others.
void CDlgSectionGridingProperty::OnSelchangeLine()
{
    const int entry = m_lineList->currentIndex();
    if (entry < 0)
        return;
    const QString name = m_lineList->itemText(entry);
    m_gridFile->setText(QStringLiteral("Section Grid_%1.grd").arg(SectionGridFileNamePart(name)));
    m_mapName->setText(QStringLiteral("Section Grid_%1").arg(name));
}

int CDlgSectionGridingProperty::WorkingLine() const
{
    const int entry = m_lineList->currentIndex();
    return entry < 0 ? -1 : m_lineList->itemData(entry).toInt();
}

// Looks the column up by its name in the chosen database, so the result does not depend on its
// position in the list. No database or an empty text gives -1.
int CDlgSectionGridingProperty::XChannelIndex() const
{
    const QString name = m_xList->currentText();
    if (!m_pDataBase || name.isEmpty())
        return -1;
    return m_pDataBase->GetChannelIndex(name);
}

bool CDlgSectionGridingProperty::CheckInputs()
{
    ClearCheckSet();
    AddSharedChecks();
    return CheckControlSet() != 0;
}

void CDlgSectionGridingProperty::OnBnClickedOk()
{
    if (!CheckInputs() || !m_pDataBase)
        return;
    // Element channels the database no longer has.
    const int channels = m_pDataBase->GetChannelCount();
    // With 12 channels, index 11 passes while 12 and -1 count as gone. An empty list passes.
    const auto gone = [channels](const std::vector<int>& indices) {
        return std::any_of(indices.begin(), indices.end(), [channels](int c) { return c < 0 || c >= channels; });
    };
    if (gone(m_vecDepthIndex)) {
        TellGridProperty(Tr("Some columns in the depth array have been deleted!", "深度数组中的部分列已被删除！"), this);
        return;
    }
    if (gone(m_vecColorIndex)) {
        TellGridProperty(Tr("Columns in the color array, some have been deleted!", "颜色数组中的部分列已被删除！"), this);
        return;
    }

    SectionGridSettings settings;
    ReadInputs(settings);
    settings.line = WorkingLine();
    settings.lineName = m_pDataBase->GetLineFullName(settings.line);
    // Both readers fill settings and either can stop the build with the dialog still open. The
    // grid file is not read when the template fails.
    if (!ReadTemplate(settings.templatePath) || !ReadGridFile(settings.gridPath))
        return;

    // Without a layer, or without a section map as its owner, there is nothing to rebuild, and the
    // dialog closes accepted.
    if (!m_pGroup) {
        accept();
        return;
    }
    auto* page = dynamic_cast<zr::model::ZrSecBasemap*>(m_pGroup->GetOwner());
    if (!page) {
        accept();
        return;
    }
    // A grid file another layer shows is never written over.
    settings.gridPath = FreeSectionGridPath(*page, settings.gridPath, m_pGroup);
    // This dialog has no control for the legend or the rectangle, so both come from the layer.
    // They have to be set before the job is made and before the write step copies the settings.
    settings.legend = m_pGroup->Legend;
    settings.frame = m_pGroup->LayoutRect;

    // The builder's halves on the property path: read, then write the
    // inputs into the layer and place the grid again where it was laid out.
    SectionLayerJob built = MakeSectionGridJob(settings, m_pDataBase, *page);
    SectionPropertyJob job;
    job.newName = settings.mapName;
    job.read = built.read;
    // Holds its own copy of the settings and works on the layer it is handed, not on m_pGroup,
    // since the rebuild may put another object in the old layer's place.
    job.write = [settings](zr::model::CBaseGroup& edited) {
        if (auto* grid = dynamic_cast<CSectionGrid*>(&edited)) {
            WriteSectionGridSettings(settings, *grid);
            grid->FirstBuild = 0;
        }
    };
    job.rebuild = [place = built.place](zr::model::CBaseGroup& edited, zr::model::ZrSecBasemap& on, QString& why) {
        if (!dynamic_cast<CSectionGrid*>(&edited))
            return false;
        // A job without a place step counts as success; otherwise the result of that step decides.
        return !place || place(edited, on, why);
    };
    job.layerRect = [](const zr::model::CBaseGroup& edited) {
        const auto* grid = dynamic_cast<const CSectionGrid*>(&edited);
        return grid ? grid->LayoutRect : zr::model::D2DBox();
    };

    zr::model::CBaseGroup* edited = m_pGroup;
    const SectionPropertyResult result =
        RunDialogRebuild(*this, m_doc, *page, m_pDataBase, m_runner, nullptr, edited, job);
    // The rebuild may have changed the pointer, so it is taken back before the result is looked
    // at. m_pGroup then follows the page on the paths that keep the dialog open too, and becomes
    // null if no section grid came back.
    m_pGroup = dynamic_cast<CSectionGrid*>(edited);
    switch (result) {
    case SectionPropertyResult::Applied:
        accept();
        return;
    case SectionPropertyResult::Gone:
        reject();
        return;
    // Neither closes the dialog, so the inputs stay for another "Apply".
    case SectionPropertyResult::Cancelled:
    case SectionPropertyResult::Failed:
        return;
    }
}

} // namespace zr::section
