// "Single Point Array Section Properties": the chart's fields shown, and
// Apply's rebuild on the property path.
#include "section/electrical/CDlgSectionPointEditProperty.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrColorButton.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/electrical/CurveStyleNames.h"
#include "section/electrical/SectionCurveFormParts.h"
#include "section/electrical/SectionPointJob.h"
#include "section/layers/CSectionPoint.h"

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

// Shows the settings of an existing single-sounding chart layer and, on Apply, rebuilds the layer
// from what the form then holds. Opening goes from general to particular: fixed lists, open
// databases, the chosen database's lines and arrays, and finally the layer's own values over those
// defaults. That order matters because restoring selects entries in lists that the database switch
// has filled. The element lists m_arrXChannel and m_arrYChannel carry the axis choice into the
// rebuild job. m_pGroup has to be set before OnInitDialog is called.
CDlgSectionPointEditProperty::CDlgSectionPointEditProperty(QWidget* parent)
    : SectionPointForm(Kind::Property, parent)
{
    setWindowTitle(Tr("Single Point Array Section Properties", "单点阵列剖面属性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\SinglePointArrayProfileCurveEditingProperty.htm"));
    m_applyButton = AddChartApplyButtons(this, Form(),
                                         Tr("Rebuild the chart with these settings", "按这些设置重建曲线图"));
    SetControlId(m_applyButton, kApply);
    // The activated signal fires on a user's choice, not on setCurrentIndex, so OnInitDialog calls
    // the handler itself.
    connect(m_database, &QComboBox::activated, this, [this] { OnSelchangeDatabase(); });
    connect(m_applyButton, &QPushButton::clicked, this, [this] { OnApply(); });
}

CDlgSectionPointEditProperty::~CDlgSectionPointEditProperty() = default;

bool CDlgSectionPointEditProperty::OnInitDialog()
{
    FillFixedLists();
    OnXLog();
    OnYLog();
    if (!m_pGroup)
        return false;
    m_database->clear();
    // The layer's database path goes in with the open databases, and the position that comes back
    // is the one selected.
    m_database->setCurrentIndex(AddOpenDatabases(m_database, m_openDatabases, &m_pGroup->m_strDBPath));
    OnSelchangeDatabase();
    RestoreFromLayer();
    return true;
}

// Copies the layer's parameters into the controls, then takes over its element lists last, so that
// they replace whatever the earlier steps put there.
void CDlgSectionPointEditProperty::RestoreFromLayer()
{
    const CSectionPoint& layer = *m_pGroup;
    const SectionPointParam param = layer.m_Param;
    ChooseLineIndex(m_lineList, param.nLine);
    // The line comes first because the soundings listed belong to it; with no line chosen the
    // layer's point is not looked up.
    if (m_lineList->currentIndex() >= 0 && FillPoints(ChosenLine()))
        ChooseEntry(m_pointList, param.nPoint);
    m_mapName->setText(layer.GetViewName());
    // Axes are found by their full label, case included, so "Rho" does not match "rho". A label
    // missing from the list gives -1.
    ChooseEntry(m_xList, m_xList->findText(param.strXLabel, Qt::MatchExactly | Qt::MatchCaseSensitive));
    ChooseEntry(m_yList, m_yList->findText(param.strYLabel, Qt::MatchExactly | Qt::MatchCaseSensitive));
    m_xLog->setChecked(param.nXLog != 0);
    m_yLog->setChecked(param.nYLog != 0);
    m_xAbs->setChecked(param.nXAbs != 0);
    m_yAbs->setChecked(param.nYAbs != 0);
    m_xLogBase->setText(PlainNumberText(param.dXLogBase));
    m_yLogBase->setText(PlainNumberText(param.dYLogBase));
    m_clrCurve = param.clrCurve;
    m_curveColor->SetColor(m_clrCurve);
    m_clrPoint = param.clrPoint;
    m_pointColor->SetColor(m_clrPoint);
    // The stored style is converted to a list position, as the two need not be the same number.
    m_curveType->setCurrentIndex(CurveLineStylePosition(param.nCurveType));
    m_curveWidth->setText(PlainNumberText(param.dCurveWidth));
    ChooseEntry(m_smooth, param.nSmooth);
    m_pointType->setCurrentIndex(CurvePointSymbolPosition(param.nPointType, true));
    m_pointSize->setText(PlainNumberText(param.dPointSize));
    // Called again now that the logarithm boxes hold the layer's values.
    OnXLog();
    OnYLog();
    // The chart's own elements: a subset chosen with "Array Unit" stays one.
    if (m_xList->currentIndex() >= 0)
        m_arrXChannel = layer.m_arrXChannel;
    if (m_yList->currentIndex() >= 0)
        m_arrYChannel = layer.m_arrYChannel;
}

// Refills everything that depends on the database. Choosing the one already in use returns early
// and so keeps the user's present choices.
void CDlgSectionPointEditProperty::OnSelchangeDatabase()
{
    ZrDataBase* db = ChosenOpenDatabase(m_database, m_openDatabases);
    if (!db || db == m_pDataBase)
        return;
    m_pDataBase = db;
    FillDatabaseLines(m_pDataBase, m_lineList, false);
    if (m_lineList->count() > 0)
        m_lineList->setCurrentIndex(0);
    FillAxisLists();
    ChooseEntry(m_xList, 0);
    ChooseEntry(m_yList, 1);
    // The old indices belong to the previous database, where channel 7 may be a different column,
    // so they are emptied before the axis handlers run.
    m_arrXChannel.clear();
    m_arrYChannel.clear();
    OnSelchangeXAxis();
    OnSelchangeYAxis();
    OnSelchangeLine();
}

bool CDlgSectionPointEditProperty::CheckApply()
{
    ClearCheckSet();
    AddCheckEditBox(kMapName, kTextNotEmpty, true);
    AddSoundingChecks(false);
    AddCheckComboBox(kSmooth, kTextNotEmpty, true);
    AddCheckComboBox(kPointType, kTextNotEmpty, true);
    AddCheckEditBox(kPointSize, kPositiveReal, true);
    return CheckControlSet() != 0;
}

// Checks the inputs and the channels, then rebuilds the layer; a refusal at either check leaves
// layer and dialog as they are.
void CDlgSectionPointEditProperty::OnApply()
{
    if (!CheckApply() || !m_pDataBase)
        return;
    // Read at each Apply, since columns may have gone since the elements were chosen. With 10
    // channels the valid indices are 0 to 9.
    const int channels = m_pDataBase->GetChannelCount();
    if (!KeptIndicesPresent(
            {{m_arrXChannel, channels, QStringLiteral("Some of the columns in the horizontal axis array have been deleted!")},
             {m_arrYChannel, channels, QStringLiteral("Some of the columns in the vertical axis array have been deleted!")}},
            this))
        return;
    SectionPointSettings settings;
    settings.dbPath = m_pDataBase->GetDbPath();
    settings.lineName = m_lineList->currentText();
    settings.xChannels = m_arrXChannel;
    settings.yChannels = m_arrYChannel;
    CollectParam(settings.param);
    // Captures the local settings by reference, so it may be called only while OnApply is running.
    const auto makeJob = [&] {
        SectionPropertyJob job = MakeSectionPointPropertyJob(settings, m_pDataBase);
        job.newName = settings.param.strMapName;
        return job;
    };
    // The dialog closes only when the rebuild reports success; otherwise it stays open with its
    // inputs.
    if (RebuildLayer(*this, m_pGroup, m_pDataBase, makeJob))
        accept();
}

} // namespace zr::section
