// "Resistivity Depth Map Properties(CDI)": the layer's fields shown, and
// Apply's rebuild on the property path.
#include "section/dialogs/CDlgSectionCDIProperty.h"

#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionCdiJob.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/layers/CSectionCDI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLatin1Char>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <utility>
#include <vector>

namespace zr::section {

// Shows a resistivity-depth layer's stored fields in the shared form and, on Apply, collects the
// form and hands a job to RebuildLayer. OnInitDialog fills the fixed lists and the open databases,
// then the chosen database's lists, and only then restores the layer's fields, because an entry
// can be chosen only once its list is filled. m_pGroup therefore has to be set before OnInitDialog
// runs. m_pDataBase decides which lines and channels the stored indices refer to, and both the
// restore and the rebuild depend on it.
CDlgSectionCDIProperty::CDlgSectionCDIProperty(QWidget* parent) : SectionCdiForm(Kind::Property, parent)
{
    setWindowTitle(Tr("Resistivity Depth Map Properties(CDI)", "电阻率深度图属性(CDI)"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\ResistivityDepthMapProperties.htm"));
    m_applyButton = new QPushButton(Tr("Apply", "应用"), this);
    m_applyButton->setToolTip(Tr("Rebuild the section with these settings", "按这些设置重建剖面"));
    m_applyButton->setDefault(true);
    auto* cancel = new QPushButton(Tr("Cancel", "取消"), this);
    cancel->setToolTip(Tr("Close without changes", "不做修改并关闭"));
    // Without auto-default, Enter still means Apply while Cancel has the focus.
    cancel->setAutoDefault(false);
    LayOutFormAndButtons(this, Form(), {m_applyButton, cancel});
    connect(m_database, &QComboBox::activated, this, [this] { OnSelchangeDatabase(); });
    connect(m_applyButton, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgSectionCDIProperty::~CDlgSectionCDIProperty() = default;

void CDlgSectionCDIProperty::OnInitDialog()
{
    FillFixedLists(true);
    m_database->setCurrentIndex(
        AddOpenDatabases(m_database, m_openDatabases, m_pGroup ? &m_pGroup->DatabasePath : nullptr));
    // Setting the index from code does not emit activated, so the lists are filled by this direct
    // call. It also sets m_pDataBase, which the restore below tests.
    OnSelchangeDatabase();
    if (m_pGroup && m_pDataBase)
        RestoreFromLayer();
    OnXLog();
    m_bYLog = m_yLog->isChecked() ? 1 : 0;
    m_yLogBase->setEnabled(m_bYLog != 0);
    m_yAxisType->setEnabled(m_bYLog != 0);
    OnShowPoint();
}

// Expects the lists already filled by OnSelchangeDatabase. The map name is written after
// OnSelchangeLine, so the layer's stored name is the one that stays.
void CDlgSectionCDIProperty::RestoreFromLayer()
{
    const CSectionCDI& layer = *m_pGroup;
    // The line is matched by the number in the item data, not by its position. With no match the
    // current entry stays.
    for (int i = 0; i < m_lineList->count(); ++i) {
        if (m_lineList->itemData(i).toInt() == layer.Line) {
            m_lineList->setCurrentIndex(i);
            break;
        }
    }
    OnSelchangeLine();
    m_mapName->setText(layer.GetName());
    ChooseEntry(m_xList, layer.XChannel);
    // A Y channel of -1 means a constant, which is typed into the editable box instead of choosing
    // a channel.
    if (layer.YChannel == -1)
        m_yCombo->setEditText(PlainNumberText(layer.YConstant));
    else
        ChooseEntry(m_yCombo, layer.YChannel);
    // findText ignores letter case with MatchFixedString.
    ChooseEntry(m_depthList, m_depthList->findText(layer.DepthArrayName, Qt::MatchFixedString));
    ChooseEntry(m_colorList, m_colorList->findText(layer.ColorArrayName, Qt::MatchFixedString));
    // Entry 0 comes before the channels: a stored -1 chooses entry 0, channel 3 chooses entry 4.
    ChooseEntry(m_topoList, layer.TopoChannel + 1);
    m_showDepthLine->setCurrentIndex(layer.ShowDepthLine == 1 ? 0 : 1);
    m_showColor->setCurrentIndex(layer.ShowColor == 1 ? 0 : 1);
    // A value at the no-limit mark or beyond means no limit, so the box is left as it is.
    if (layer.MaxVal < kCdiNoLimit)
        m_maxVal->setText(QString::asprintf("%0.2lf", layer.MaxVal));
    if (layer.MinVal > -kCdiNoLimit)
        m_minVal->setText(QString::asprintf("%0.2lf", layer.MinVal));
    ChooseEntry(m_renderMode, layer.RenderMode);
    ChooseEntry(m_transform, layer.ColorMode);
    SplitTemplatePath(layer.TemplatePath, m_strTblDir, m_strTblName);
    m_template->setText(m_strTblName);
    // The layer's own channel picks replace whatever the array handlers left when the database was
    // chosen.
    m_vecDepthIndex.assign(layer.DepthChannels.begin(), layer.DepthChannels.end());
    m_vecColorIndex.assign(layer.ColorChannels.begin(), layer.ColorChannels.end());
    m_xLog->setChecked(layer.XLog != 0);
    m_yLog->setChecked(layer.YLog != 0);
    m_bXLog = layer.XLog != 0 ? 1 : 0;
    m_bYLog = layer.YLog != 0 ? 1 : 0;
    m_xLogBase->setText(QString::asprintf("%0.2lf", layer.XLogBase));
    m_yLogBase->setText(QString::asprintf("%0.2lf", layer.YLogBase));
    ChooseEntry(m_xAxisSet, layer.XAxisSet);
    ChooseEntry(m_yAxisType, layer.YAxisType);
    m_showPoint->setChecked(layer.ShowPointPosition != 0);
    m_PointParam = layer.PointParam;
    // The array entries' element buttons follow the restored entries.
    for (auto [list, unit] : {std::pair{m_depthList, m_depthUnit}, std::pair{m_colorList, m_colorUnit}}) {
        const int entry = list->currentIndex();
        // Only entries with item data 1 have elements to pick. A stored name that was not found
        // leaves no entry, and the button is disabled.
        unit->setEnabled(entry >= 0 && list->itemData(entry).toInt() == 1);
    }
}

// Choosing the same database again returns early and so keeps the picks already made.
void CDlgSectionCDIProperty::OnSelchangeDatabase()
{
    ZrDataBase* db = ChosenOpenDatabase(m_database, m_openDatabases);
    if (!db || db == m_pDataBase)
        return;
    m_pDataBase = db;
    ClearDatabaseLists();
    FillDatabaseLists(false);
    ChooseEntry(m_xList, m_xList->findText(QStringLiteral("x"), Qt::MatchFixedString));
    ChooseEntry(m_topoList, 0);
    // The chosen arrays' channels are those of this database.
    OnSelchangeDepthArray();
    OnSelchangeColorArray();
    OnSelchangeLine();
}

void CDlgSectionCDIProperty::OnXLog()
{
    m_bXLog = m_xLog->isChecked() ? 1 : 0;
    SectionCdiForm::OnXLog();
}

void CDlgSectionCDIProperty::OnYLog()
{
    m_bYLog = m_yLog->isChecked() ? 1 : 0;
    SectionCdiForm::OnYLog();
}

// Both log flags are read from the boxes again, so the form check never works with flags from an
// earlier state.
bool CDlgSectionCDIProperty::CheckInputs()
{
    m_bXLog = m_xLog->isChecked() ? 1 : 0;
    m_bYLog = m_yLog->isChecked() ? 1 : 0;
    return CheckForm();
}

void CDlgSectionCDIProperty::OnApply()
{
    if (!CheckInputs())
        return;
    // Without a database there is nothing to build from.
    if (!m_pDataBase) {
        TellPlain(Tr("Select a database", "请选择数据库"), this);
        return;
    }
    const int channels = m_pDataBase->GetChannelCount();
    // The picks are kept as channel indices, which deleted columns can leave out of range: with 10
    // channels the highest index is 9.
    if (!KeptIndicesPresent(
            {{m_vecDepthIndex, channels, Tr("Some columns in the depth array have been deleted!", "深度数组中的某些列已被删除！")},
             {m_vecColorIndex, channels, Tr("Some columns of the coloring array have been removed.", "着色数组中的某些列已被删除。")}},
            this))
        return;
    SectionCdiSettings settings;
    if (!CollectForm(settings, false))
        return;
    if (settings.line < 0) {
        TellPlain(Tr("Select a line", "请选择测线"), this);
        return;
    }
    // Captures settings by reference, so it may run only while this call of OnApply lasts.
    const auto makeJob = [&] {
        SectionPropertyJob job = MakeSectionCdiPropertyJob(settings, m_pDataBase);
        job.newName = settings.mapName;
        return job;
    };
    // The dialog closes only after a successful rebuild; otherwise it stays open with its inputs.
    if (RebuildLayer(*this, m_pGroup, m_pDataBase, makeJob))
        accept();
}

} // namespace zr::section
