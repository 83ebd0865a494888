// "Section Comparison Map Properties": the chart's fields shown, and Apply's
// rebuild on the property path.
#include "section/electrical/CDlgSectionPointContrastProperty.h"

#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrColorButton.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/electrical/CurveStyleNames.h"
#include "section/electrical/SectionCurveFormParts.h"
#include "section/electrical/SectionPointContrastJob.h"
#include "section/layers/CSectionPointContrast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStyle>
#include <QVariant>

#include <cstddef>
#include <vector>

namespace zr::section {

namespace {

// The entry whose text is `label` ignoring case; none when there is none.
void ChooseLabel(QComboBox* list, const QString& label)
{
    list->setCurrentIndex(label.isEmpty() ? -1 : list->findText(label, Qt::MatchFixedString));
}

} // namespace

CDlgSectionPointContrastProperty::CDlgSectionPointContrastProperty(QWidget* parent)
    : SectionPointContrastForm(Kind::Property, parent)
{
    setWindowTitle(Tr("Section Comparison Map Properties", "剖面对比图属性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\SectionComparisonMapProperty.html"));
    m_applyButton = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), Tr("Apply", "应用"), this);
    m_applyButton->setToolTip(Tr("Rebuild the chart with these settings", "按这些设置重建对比图"));
    m_applyButton->setDefault(true);
    auto* cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), Tr("Cancel", "取消"), this);
    cancel->setToolTip(Tr("Close without changes", "不做修改并关闭"));
    cancel->setAutoDefault(false);
    LayOutFormAndButtons(this, Form(), {m_applyButton, cancel});
    connect(m_database, &QComboBox::activated, this, [this] { OnSelchangeDatabase(); });
    connect(m_applyButton, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgSectionPointContrastProperty::~CDlgSectionPointContrastProperty() = default;

bool CDlgSectionPointContrastProperty::OnInitDialog()
{
    FillFixedLists();
    OnXLog();
    OnYLog();
    if (!m_pGroup)
        return false;
    const SectionPointContrastSettings layer = PointContrastSettingsOf(*m_pGroup);
    m_database->clear();
    m_database->setCurrentIndex(AddOpenDatabases(m_database, m_openDatabases, &layer.dbPath));
    OnSelchangeDatabase();
    RestoreFromLayer();
    return true;
}

void CDlgSectionPointContrastProperty::RestoreFromLayer()
{
    const SectionPointContrastSettings s = PointContrastSettingsOf(*m_pGroup);
    ChooseLineIndex(m_lineList, s.line);
    ChooseEntry(m_pointId, s.pointIdChannel + 1);
    ChooseLabel(m_xList, s.xLabel);
    ChooseLabel(m_yList, s.yLabel);
    m_xLog->setChecked(s.xLog != 0);
    m_yLog->setChecked(s.yLog != 0);
    m_xAbs->setChecked(s.xAbs != 0);
    m_yAbs->setChecked(s.yAbs != 0);
    m_xLogBase->setText(PlainNumberText(s.xLogBase));
    m_yLogBase->setText(PlainNumberText(s.yLogBase));
    m_curveWidth->setText(PlainNumberText(s.curveWidth));
    m_pointSize->setText(PlainNumberText(s.symbolWidth));
    m_clrCurve = s.curveColor;
    m_clrPoint = s.symbolColor;
    m_curveColor->SetColor(m_clrCurve);
    m_pointColor->SetColor(m_clrPoint);
    m_curveType->setCurrentIndex(CurveLineStylePosition(s.curveStyle));
    m_pointType->setCurrentIndex(CurvePointSymbolPosition(s.symbolStyle, true));
    ChooseEntry(m_curveSmooth, s.curveSmooth);
    ChooseEntry(m_showPointId, s.showPointId);
    ChooseEntry(m_yInvert, s.yInvert);
    OnXLog();
    OnYLog();
    // The chart's own points, elements and name, so that Apply without
    // changes builds the same chart (the handlers above would have chosen
    // every point and element and a name made from the arrays).
    if (m_pDataBase) {
        m_arrPoint = s.points;
        m_arrXColumn = s.xChannels;
        m_arrYColumn = s.yChannels;
        ShowPointSelection();
    }
    m_xUnit->setEnabled(m_pDataBase && m_xList->currentIndex() >= 0);
    m_yUnit->setEnabled(m_pDataBase && m_yList->currentIndex() >= 0);
    m_mapName->setText(m_pGroup->GetViewName());
}

void CDlgSectionPointContrastProperty::OnSelchangeDatabase()
{
    const int entry = m_database->currentIndex();
    if (entry < 0)
        return;
    const int at = m_database->itemData(entry).toInt();
    ZrDataBase* db = at >= 0 && at < static_cast<int>(m_openDatabases.size()) ? m_openDatabases[size_t(at)] : nullptr;
    if (!db || db == m_pDataBase)
        return;
    m_pDataBase = db;
    FillLineList();
    FillChannelLists();
    m_arrPoint.clear();
    m_arrXColumn.clear();
    m_arrYColumn.clear();
    m_pointText->clear();
    OnSelchangeLine();
    OnSelchangeXAxis();
    OnSelchangeYAxis();
}

void CDlgSectionPointContrastProperty::OnApply()
{
    if (!CheckForm())
        return;
    if (!m_pDataBase)
        return;
    const int channels = m_pDataBase->GetChannelCount();
    if (!ChannelsPresent(m_arrXColumn, channels)) {
        TellPlain(Tr("Some of the columns in the horizontal axis array have been deleted!", "横轴数组中的某些列已被删除！"),
                  this);
        return;
    }
    if (!ChannelsPresent(m_arrYColumn, channels)) {
        TellPlain(Tr("Some of the columns in the vertical axis array have been deleted!", "纵轴数组中的某些列已被删除！"),
                  this);
        return;
    }
    const ZrLine* line = m_pDataBase->GetLine(ChosenLineIndex(m_lineList));
    if (!ChannelsPresent(m_arrPoint, line ? line->GetPointCount() : 0)) {
        TellPlain(Tr("Some the selected points have been deleted!", "某些已选的测点已被删除！"), this);
        return;
    }
    SectionPointContrastSettings settings;
    if (!CollectForm(settings))
        return;
    auto* page = m_pGroup ? dynamic_cast<zr::model::ZrSecBasemap*>(m_pGroup->GetOwner()) : nullptr;
    if (!page) {
        m_result = SectionPropertyResult::Gone;
        accept();
        return;
    }
    SectionPropertyJob job = MakeSectionPointContrastPropertyJob(settings, m_pDataBase);
    job.newName = settings.mapName;

    zr::model::CBaseGroup* layer = m_pGroup;
    m_result = RunDialogRebuild(*this, m_doc, *page, m_pDataBase, m_runner, m_busyKey, layer, job);
    m_pGroup = dynamic_cast<CSectionPointContrast*>(layer);
    if (m_result == SectionPropertyResult::Applied || m_result == SectionPropertyResult::Gone)
        accept();
}

} // namespace zr::section
