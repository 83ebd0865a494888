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
    // The whole text has to match, so "rho" finds "RHO" but not "RHO1". An empty label gives -1
    // directly, so it cannot select a blank entry, and -1 clears the selection.
    list->setCurrentIndex(label.isEmpty() ? -1 : list->findText(label, Qt::MatchFixedString));
}

} // namespace

CDlgSectionPointContrastProperty::CDlgSectionPointContrastProperty(QWidget* parent)
    : SectionPointContrastForm(Kind::Property, parent)
{
    setWindowTitle(Tr("Section Comparison Map Properties", "剖面对比图属性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\SectionComparisonMapProperty.html"));
    m_applyButton = AddChartApplyButtons(this, Form(),
                                         Tr("Rebuild the chart with these settings", "按这些设置重建对比图"));
    // The signal reports only a user's choice. Selecting the database in code does not raise it,
    // which is why OnInitDialog calls the handler directly.
    connect(m_database, &QComboBox::activated, this, [this] { OnSelchangeDatabase(); });
    connect(m_applyButton, &QPushButton::clicked, this, [this] { OnApply(); });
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
    // Emptied first, so that opening the dialog a second time does not list the databases twice.
    m_database->clear();
    m_database->setCurrentIndex(AddOpenDatabases(m_database, m_openDatabases, &layer.dbPath));
    // Has to come before RestoreFromLayer: it sets m_pDataBase and fills the line and channel
    // lists in which the layer's values are then looked up.
    OnSelchangeDatabase();
    RestoreFromLayer();
    return true;
}

void CDlgSectionPointContrastProperty::RestoreFromLayer()
{
    const SectionPointContrastSettings s = PointContrastSettingsOf(*m_pGroup);
    ChooseLineIndex(m_lineList, s.line);
    // One entry stands ahead of the channels, so channel 3 is entry 4 and channel -1 is entry 0.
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
    // The members hold the colours and the buttons show them, so both are set; setting one alone
    // would leave the two different.
    m_clrCurve = s.curveColor;
    m_clrPoint = s.symbolColor;
    m_curveColor->SetColor(m_clrCurve);
    m_pointColor->SetColor(m_clrPoint);
    m_curveType->setCurrentIndex(CurveLineStylePosition(s.curveStyle));
    m_pointType->setCurrentIndex(CurvePointSymbolPosition(s.symbolStyle, true));
    ChooseEntry(m_curveSmooth, s.curveSmooth);
    ChooseEntry(m_showPointId, s.showPointId);
    ChooseEntry(m_yInvert, s.yInvert);
    // OnInitDialog ran these before the check boxes held the layer's state, so they run again
    // here.
    OnXLog();
    OnYLog();
    // The chart's own points, elements and name, so that Apply without
    // changes builds the same chart (the handlers above would have chosen
    // every point and element and a name made from the arrays).
    if (m_pDataBase) {
        m_arrPoint = s.points;
        m_arrXColumn = s.xChannels;
        m_arrYColumn = s.yChannels;
        // Called after the three lists are replaced, so that the text shows the layer's points and
        // not those the handlers chose.
        ShowPointSelection();
    }
    // A unit can be edited only with a database and a chosen array. If the layer's label is no
    // longer in the list, the index is -1 and the field is disabled.
    m_xUnit->setEnabled(m_pDataBase && m_xList->currentIndex() >= 0);
    m_yUnit->setEnabled(m_pDataBase && m_yList->currentIndex() >= 0);
    m_mapName->setText(m_pGroup->GetViewName());
}

void CDlgSectionPointContrastProperty::OnSelchangeDatabase()
{
    ZrDataBase* db = ChosenOpenDatabase(m_database, m_openDatabases);
    // Returning for the database already in use keeps the chosen points and elements, which the
    // code below would clear.
    if (!db || db == m_pDataBase)
        return;
    m_pDataBase = db;
    FillLineList();
    FillChannelLists();
    // These are indices into the previous database and mean nothing in the new one, so they are
    // cleared before the handlers choose again.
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
    const ZrLine* line = m_pDataBase->GetLine(ChosenLineIndex(m_lineList));
    // Points and elements taken from the layer may have been deleted since it was built. Each list
    // is given its own limit and message, and without a line the point limit is 0, so no kept
    // point counts as present. This comes before CollectForm so that no settings are made from
    // missing indices.
    if (!KeptIndicesPresent(
            {{m_arrXColumn, channels,
              Tr("Some of the columns in the horizontal axis array have been deleted!", "横轴数组中的某些列已被删除！")},
             {m_arrYColumn, channels,
              Tr("Some of the columns in the vertical axis array have been deleted!", "纵轴数组中的某些列已被删除！")},
             {m_arrPoint, line ? line->GetPointCount() : 0,
              Tr("Some the selected points have been deleted!", "某些已选的测点已被删除！")}},
            this))
        return;
    SectionPointContrastSettings settings;
    if (!CollectForm(settings))
        return;
    // Made on RebuildLayer's request. The function refers to the local settings, so it is valid
    // only while this method runs.
    const auto makeJob = [&] {
        SectionPropertyJob job = MakeSectionPointContrastPropertyJob(settings, m_pDataBase);
        job.newName = settings.mapName;
        return job;
    };
    // A rebuild that does not succeed leaves the dialog open, so the inputs can be changed and
    // applied again.
    if (RebuildLayer(*this, m_pGroup, m_pDataBase, makeJob))
        accept();
}

} // namespace zr::section
