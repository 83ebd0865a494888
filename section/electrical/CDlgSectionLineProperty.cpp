// "Section Curve Map Properties": the layer's fields shown, and Apply's
// rebuild on the property path.
#include "section/electrical/CDlgSectionLineProperty.h"

#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/SectionDialogText.h"
#include "section/dialogs/SectionLineInputs.h"
#include "section/electrical/CurveStyleNames.h"
#include "section/electrical/SectionLineJob.h"
#include "section/layers/CSectionLine.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zr::section {

namespace {

// Shows an existing curve map layer in the form and, on Apply, rebuilds that layer from what the
// form then holds. OnInitDialog chooses the layer's database first, which fills the lists, and
// restores the fields afterwards, because many of them select an entry in those lists.
// m_vecColumnIndex carries the layer's array elements from the opening to Apply, where they are
// compared with the database's channel count. Apply then collects the form and hands RebuildLayer
// a function that makes the job.
void Tell(const QString& text, QWidget* parent)
{
    ZrMessageBox::Show(text, QString(), QMessageBox::Ok, QMessageBox::Information, parent);
}

// Every channel index below the database's channel count.
bool AllPresent(const std::vector<int>& channels, int count)
{
    for (int c : channels) {
        // With a count of 5, index 4 passes while 5 and -1 fail. An empty list passes.
        if (c < 0 || c >= count)
            return false;
    }
    return true;
}

} // namespace

CDlgSectionLineProperty::CDlgSectionLineProperty(QWidget* parent) : SectionLineForm(Kind::Property, parent)
{
    setWindowTitle(Tr("Section Curve Map Properties", "剖面曲线图属性"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::SectionMapFolder\\ProfileCurveMapProperty.htm"));
    m_applyButton = new QPushButton(Tr("Apply", "应用"), this);
    m_applyButton->setToolTip(Tr("Rebuild the curve map with these settings", "按这些设置重建曲线图"));
    m_applyButton->setDefault(true);
    auto* cancel = new QPushButton(Tr("Cancel", "取消"), this);
    cancel->setToolTip(Tr("Close without changes", "不做修改并关闭"));
    // A push button in a dialog becomes the default while it has the focus. Turning that off keeps
    // Enter on Apply.
    cancel->setAutoDefault(false);
    LayOutFormAndButtons(this, Form(), {m_applyButton, cancel});
    // The activated signal comes only from a user's choice, not from setCurrentIndex, so
    // OnInitDialog has to call the handler itself.
    connect(m_database, &QComboBox::activated, this, [this] { OnSelchangeDatabase(); });
    connect(m_applyButton, &QPushButton::clicked, this, [this] { OnBnClickedOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CDlgSectionLineProperty::~CDlgSectionLineProperty() = default;

bool CDlgSectionLineProperty::OnInitDialog()
{
    FillFixedLists();
    if (!m_pGroup)
        return false;
    m_database->setCurrentIndex(AddOpenDatabases(m_database, m_openDatabases, &m_pGroup->DatabasePath));
    OnSelchangeDatabase();
    RestoreFromLayer();
    OnCurveMode();
    // The starting point is the layer's: the logarithmic box only sets
    // which fields are enabled here.
    m_xLogBase->setEnabled(m_xLog->isChecked());
    OnYLog();
    // The element button follows the shown entry; the layer keeps its own
    // choice of elements.
    const std::vector<int> layerChannels(m_pGroup->ArrayChannels.begin(), m_pGroup->ArrayChannels.end());
    OnSelchangeArray();
    if (m_pDataBase)
        m_vecColumnIndex = layerChannels;
    OnPlotPointsCheck();
    return true;
}

void CDlgSectionLineProperty::RestoreFromLayer()
{
    const CSectionLine& layer = *m_pGroup;
    const SectionLineParam& p = layer.Param;
    for (int i = 0; i < m_lineList->count(); ++i) {
        // The line is found by the index stored with each entry, not by its position. If none
        // matches, the current selection stays.
        if (m_lineList->itemData(i).toInt() == p.Line) {
            m_lineList->setCurrentIndex(i);
            break;
        }
    }
    // Runs before the map name is set, so the layer's own view name is what remains in the field.
    OnSelchangeLine();
    m_mapName->setText(layer.GetViewName());
    // A stored index is checked before the shift past "Reference Point".
    if (p.XChannel >= -1 && p.XChannel < m_xList->count() - 1)
        m_xList->setCurrentIndex(p.XChannel + 1);
    // Channel -1 marks a constant: its value is shown as typed text instead of selecting a channel
    // entry.
    if (p.YChannel == -1)
        m_yCombo->setEditText(zr::FormatTrimmed(p.YConstant));
    else
        ChooseEntry(m_yCombo, p.YChannel);
    m_xUnit->setText(p.XUnit);
    m_xLog->setChecked(p.XLog != 0);
    m_xLogBase->setText(zr::FormatTrimmed(p.XLogBase));
    ChooseEntry(m_xAxisSet, p.XAxisSet);
    ChooseEntry(m_singleList, p.Single);
    SetCurveColor(static_cast<std::uint32_t>(p.ColorSingle));
    // findText ignores letter case with MatchFixedString.
    m_arrayList->setCurrentIndex(m_arrayList->findText(p.Array, Qt::MatchFixedString));
    // The layer holds one path, while the form keeps directory and name apart and shows only the
    // name.
    SplitTemplatePath(p.ArrayColorTbl, m_strTblDir, m_strTblName);
    m_template->setText(m_strTblName);
    m_yUnit->setText(p.YUnit);
    m_yLog->setChecked(p.YLog != 0);
    m_yLogBase->setText(zr::FormatTrimmed(p.YLogBase));
    m_lineType->setCurrentIndex(CurveLineStylePosition(p.SecLineType));
    m_lineWidth->setText(zr::FormatTrimmed(p.SecLineWidth));
    ChooseEntry(m_smooth, p.Smooth);
    m_pointSymbol->setCurrentIndex(CurvePointSymbolPosition(p.ShowPoint, true));
    m_pointSize->setText(zr::FormatTrimmed(p.PointSize));
    SetPointColor(static_cast<std::uint32_t>(p.ColorPoint));
    ChooseEntry(m_yReverse, p.Invert);
    ChooseEntry(m_legend, p.Legend);
    // Only 1 means the array mode; any other stored value shows the single channel.
    m_arrayRadio->setChecked(p.Radio == 1);
    m_singleRadio->setChecked(p.Radio != 1);
    m_showPoint->setChecked(layer.ShowPointPosition != 0);
    m_PointParam = layer.PointParam;
}

void CDlgSectionLineProperty::OnSelchangeDatabase()
{
    ZrDataBase* db = ChosenOpenDatabase(m_database, m_openDatabases);
    // Choosing the same database again must not refill the lists, since that would drop the
    // choices already made. At the opening m_pDataBase differs from the layer's database, so the
    // lists do get filled.
    if (!db || db == m_pDataBase)
        return;
    // Set before the lists are filled, because FillDatabaseLists takes no argument and works from
    // this member.
    m_pDataBase = db;
    ClearDatabaseLists();
    if (!FillDatabaseLists())
        return;
    OnSelchangeArray();
    OnSelchangeLine();
}

void CDlgSectionLineProperty::OnBnClickedOk()
{
    if (!CheckForm())
        return;
    if (!m_pDataBase) {
        Tell(Tr("Select a database", "请选择数据库"), this);
        return;
    }
    // The elements came from the layer and may name columns removed since it was built, so they
    // are checked before a job can use them.
    if (!AllPresent(m_vecColumnIndex, m_pDataBase->GetChannelCount())) {
        Tell(Tr("Some of the columns in the array list have been deleted!", "数组列表中的某些列已被删除！"), this);
        return;
    }
    SectionLineChoice choice;
    // The reference mesh has no controls here: it stays the layer's.
    if (m_pGroup)
        choice.param = m_pGroup->Param;
    // Runs after the layer's parameters are copied, so the form's values replace them and fields
    // without a control keep the layer's.
    if (!CollectForm(choice))
        return;
    // The job is made when RebuildLayer calls this function. It refers to the local choice, so it
    // must not be kept after this method returns.
    const auto makeJob = [&] {
        SectionPropertyJob job = MakeSectionLinePropertyJob(choice, m_pDataBase);
        job.newName = choice.param.MapName;
        return job;
    };
    // The dialog closes only when the rebuild succeeded; otherwise it stays open with the inputs
    // as they are.
    if (RebuildLayer(*this, m_pGroup, m_pDataBase, makeJob))
        accept();
}

} // namespace zr::section
