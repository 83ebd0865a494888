// "Decay Curve Properties": the chart's fields shown, and Apply's rebuild on
// the property path.
#include "section/electrical/CDlgSectionDecayCurveProperty.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrColorButton.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/electrical/CurveStyleNames.h"
#include "section/electrical/SectionCurveFormParts.h"
#include "section/electrical/SectionDecayJob.h"
#include "section/layers/CSectionDecayCurve.h"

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
#include <cstdint>
#include <utility>
#include <vector>

namespace zr::section {

CDlgSectionDecayCurveProperty::CDlgSectionDecayCurveProperty(QWidget* parent)
    : SectionDecayForm(Kind::Property, parent)
{
    setWindowTitle(Tr("Decay Curve Properties", "衰减曲线属性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\DecayCurveProperty.htm"));
    m_applyButton = AddChartApplyButtons(this, Form(),
                                         Tr("Rebuild the chart with these settings", "按这些设置重建曲线图"));
    connect(m_database, &QComboBox::activated, this, [this] { OnSelchangeDatabase(); });
    connect(m_applyButton, &QPushButton::clicked, this, [this] { OnApply(); });
}

CDlgSectionDecayCurveProperty::~CDlgSectionDecayCurveProperty() = default;

// The fixed lists and the log fields are set up before the chart is tested, so they are filled
// even when the dialog opens without one and false is returned.
bool CDlgSectionDecayCurveProperty::OnInitDialog()
{
    FillFixedLists();
    OnCheckXLog();
    OnCheckYLog();
    if (!m_pGroup)
        return false;
    m_database->clear();
    // The chart's own path is passed along so that its database can be the one selected.
    // setCurrentIndex does not fire `activated`, so the handler is called by hand; it fills the
    // line and channel lists that RestoreFromLayer then chooses from.
    m_database->setCurrentIndex(AddOpenDatabases(m_database, m_openDatabases, &m_pGroup->DatabasePath));
    OnSelchangeDatabase();
    RestoreFromLayer();
    return true;
}

// Copies the chart's fields into the form. It relies on OnSelchangeDatabase having filled the
// lists, and works from the line downwards because the point list depends on the line.
void CDlgSectionDecayCurveProperty::RestoreFromLayer()
{
    const CSectionDecayCurve& layer = *m_pGroup;
    ChooseLineIndex(m_lineList, layer.Line);
    OnSelchangeLine();
    // The chart's own soundings: one of them chosen directly, several (or
    // one the line no longer has) through "List Selection", the picker
    // preset with them.
    m_arrPoint.assign(layer.Points.begin(), layer.Points.end());
    // Entry 0 of the point list is "List Selection", so sounding p is at entry p + 1. On a line of
    // 10 soundings the list has 11 entries: sounding 4 picks entry 5, while sounding 10 fails the
    // test and falls back to entry 0.
    if (m_arrPoint.size() == 1 && m_arrPoint[0] >= 0 && m_arrPoint[0] + 1 < m_pointList->count())
        m_pointList->setCurrentIndex(m_arrPoint[0] + 1);
    else if (m_pointList->count() > 0)
        m_pointList->setCurrentIndex(0);
    m_mapName->setText(layer.GetViewName());
    // The same offset of one: LabelChannel 2 picks entry 3, and -1 picks entry 0.
    ChooseEntry(m_pointId, layer.LabelChannel + 1);
    // Arrays are found by their exact name, case included; findText gives -1 for a name the
    // database no longer has.
    ChooseEntry(m_xList, m_xList->findText(layer.TimeArrayName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    ChooseEntry(m_decayList, m_decayList->findText(layer.DecayArrayName, Qt::MatchExactly | Qt::MatchCaseSensitive));
    ShowHorizontalUnit(m_xUnit, layer.TimeUnit);
    ShowDecayUnit(m_decayUnit, layer.DecayUnit);
    m_lineType->setCurrentIndex(CurveLineStylePosition(layer.LineType));
    m_lineWidth->setText(PlainNumberText(layer.LineWidth));
    // The field shows only the template's name; the folder is kept in its own member.
    SplitTemplatePath(layer.TemplatePath, m_strTemplateFolder, m_strTemplateName);
    m_template->setText(m_strTemplateName);
    ChooseEntry(m_smooth, layer.Smoothing);
    ChooseEntry(m_drawSymbol, layer.SymbolDrawing);
    m_symbolStyle->setCurrentIndex(CurvePointSymbolPosition(layer.SymbolCode, false));
    m_clrSymbol = static_cast<std::uint32_t>(layer.SymbolColor);
    m_symbolColor->SetColor(m_clrSymbol);
    m_symbolSize->setText(PlainNumberText(layer.SymbolSize));
    m_xLog->setChecked(layer.XLog != 0);
    m_yLog->setChecked(layer.YLog != 0);
    m_xLogBase->setText(PlainNumberText(layer.XLogBase));
    m_yLogBase->setText(PlainNumberText(layer.YLogBase));
    OnCheckXLog();
    OnCheckYLog();
    ChooseEntry(m_yInvert, layer.YInverted);
    // The chart's own elements (a subset stays a subset).
    m_arrXColumn.assign(layer.TimeChannels.begin(), layer.TimeChannels.end());
    m_arrDecayColumn.assign(layer.DecayChannels.begin(), layer.DecayChannels.end());
    // Single elements can be picked only from a chosen array, so the control is off while the list
    // has no choice.
    m_xElements->setEnabled(m_xList->currentIndex() >= 0);
    m_decayElements->setEnabled(m_decayList->currentIndex() >= 0);
}

void CDlgSectionDecayCurveProperty::OnSelchangeDatabase()
{
    ZrDataBase* db = ChosenOpenDatabase(m_database, m_openDatabases);
    // Choosing the same database again changes nothing, so the inputs made so far survive. With no
    // database found, m_pDataBase keeps its former value; if that is null, OnApply reports it.
    if (!db || db == m_pDataBase)
        return;
    m_pDataBase = db;
    // Both fills come before the three handlers, which work on the choices in the new database's
    // lists.
    FillLineList(false);
    FillChannelLists();
    OnSelchangeLine();
    OnSelchangeHorizontalAxis();
    OnSelchangeDecayColumn();
}

void CDlgSectionDecayCurveProperty::OnApply()
{
    if (!CheckForm())
        return;
    if (!m_pDataBase) {
        TellPlain(Tr("Select a database", "请选择数据库"), this);
        return;
    }
    const int channels = m_pDataBase->GetChannelCount();
    // The kept elements are channel indices taken from the chart, and channels may have been
    // deleted from the database since. They are checked against the present count before any
    // settings are collected, with a message of its own for each array.
    if (!KeptIndicesPresent(
            {{m_arrXColumn, channels,
              Tr("Some of the columns in the horizontal axis array have been deleted!", "横轴数组中的某些列已被删除！")},
             {m_arrDecayColumn, channels,
              Tr("Some of the columns in the attenuation array have been deleted!", "衰减数组中的某些列已被删除！")}},
            this))
        return;
    SectionDecaySettings settings;
    if (!CollectForm(settings))
        return;
    // The lambda refers to the local `settings`, so it may be called only while OnApply is
    // running.
    const auto makeJob = [&] {
        SectionPropertyJob job = MakeSectionDecayPropertyJob(settings, m_pDataBase);
        job.newName = settings.mapName;
        return job;
    };
    // The dialog closes only after a rebuild that succeeded; otherwise it stays open with its
    // inputs.
    if (RebuildLayer(*this, m_pGroup, m_pDataBase, makeJob))
        accept();
}

} // namespace zr::section
