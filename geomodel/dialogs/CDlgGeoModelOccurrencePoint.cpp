/*
 * Adds a new occurrence to a layer or edits an existing one, with one form serving both cases. The
 * two constructors prepare m_occurrence and then call build, which makes the position fields
 * editable only when editing. As numbers are typed, publish sends a preview built from
 * m_occurrence and the fields, leaving the layer alone. TryAccept validates the input, then
 * appends, replaces or moves the occurrence and reports the change. The stratum last added to is
 * remembered outside the dialog, so the next one can start with it.
 */
#include "geomodel/dialogs/CDlgGeoModelOccurrencePoint.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "libs/strata/model/C2DGMLayer.h"
#include "libs/strata/model/ZrGeoModelBase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>
#include <optional>
#include <vector>

namespace zr::geomodel {

namespace {

QString GmOccStratumName() { return GmText("Stratum", "地层"); }
QString GmOccFieldName(int field)
{
    // The numbering is the same as for m_edits: 0 to 2 are the position, 3 and 4 the angles.
    switch (field) {
    case 0: return QStringLiteral("X");
    case 1: return QStringLiteral("Y");
    case 2: return QStringLiteral("Z");
    case 3: return GmText("Dip direction", "倾向");
    default: return GmText("Dip", "倾角");
    }
}

// A direction drawn straight north may come as 360 (or past it after the
// plan's quarter turn): shown as the same direction inside [0, 360).
double GmNormalDirection(double a)
{
    // A direction that is not finite would pass through fmod as NaN, so it is replaced by north.
    if (!std::isfinite(a))
        return 0;
    // fmod keeps the sign of its input: 725 gives 5, while -90 stays -90 and becomes 270 below.
    a = std::fmod(a, 360.0);
    if (a < 0)
        a += 360.0;
    // A tiny negative angle such as -1e-20 rounds to exactly 360 when 360 is added, which would
    // fall outside the range.
    return a >= 360.0 ? 0.0 : a;
}

} // namespace

bool GmHasOccurrence(const strata::C2DGMLayer& layer, const QString& stratum, int index)
{
    const auto it = layer.strataData.find(stratum);
    // An unknown stratum, a negative index such as -1 and an index past the end all give false.
    return it != layer.strataData.end() && index >= 0 && std::size_t(index) < it->second.occurrences.size();
}

CDlgGeoModelOccurrencePoint::CDlgGeoModelOccurrencePoint(strata::C2DGMLayer& layer,
                                                         const strata::GMPoint5d& occurrence, bool goOn,
                                                         QWidget* parent)
    : CZoralDialogEx(parent), m_layer(layer), m_adding(true), m_occurrence(occurrence)
{
    // The values are prepared before build runs, because build copies them into the labels and
    // fields.
    m_occurrence.x = GmClicked(occurrence.x);
    m_occurrence.y = GmClicked(occurrence.y);
    m_occurrence.z = GmClicked(GmStartZ(layer, occurrence.z));
    m_occurrence.dipDirection = GmNormalDirection(GmClicked(occurrence.dipDirection));
    m_occurrence.dip = std::isfinite(occurrence.dip) ? GmClicked(occurrence.dip) : 0;
    setWindowTitle(GmText("Add Occurrence", "添加产状"));
    build(GmLastAddedStratum(), goOn);
}

CDlgGeoModelOccurrencePoint::CDlgGeoModelOccurrencePoint(strata::C2DGMLayer& layer, const QString& stratum,
                                                         int index, QWidget* parent)
    : CZoralDialogEx(parent), m_layer(layer), m_stratumName(stratum), m_index(index)
{
    // If the occurrence is gone, the form opens with default values and TryAccept later rejects
    // the dialog.
    if (GmHasOccurrence(layer, stratum, index))
        m_occurrence = layer.strataData.at(stratum).occurrences[std::size_t(index)];
    setWindowTitle(GmText("Edit Occurrence", "编辑产状"));
    build(stratum, false);
}

void CDlgGeoModelOccurrencePoint::build(const QString& select, bool goOn)
{
    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    outer->addLayout(form);
    m_stratum = new QComboBox(this);
    m_stratum->setObjectName(QStringLiteral("stratum"));
    m_stratum->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    FillStrataCombo(m_stratum, m_layer.Model(), select);
    // When adding, the first stratum serves if the remembered one is not in the list. When
    // editing, no substitute is chosen, since accepting it would move the occurrence to another
    // stratum unasked.
    if (Adding() && m_stratum->currentIndex() < 0 && m_stratum->count() > 0)
        m_stratum->setCurrentIndex(0);
    auto* stratumLabel = new QLabel(GmOccStratumName() + GmText(":", "："), this);
    stratumLabel->setBuddy(m_stratum);
    form->addRow(stratumLabel, m_stratum);
    const double values[5] = {m_occurrence.x, m_occurrence.y, m_occurrence.z, m_occurrence.dipDirection,
                              m_occurrence.dip};
    static const char* const kObjectNames[5] = {"x", "y", "z", "dipDirection", "dip"};
    for (int field = 0; field < 5; ++field) {
        // For these three fields m_edits stays null while adding, so code that uses them has to
        // test the pointer or the mode.
        if (Adding() && field < 3) {
            // The position is where the dip was drawn.
            form->addRow(new QLabel(GmOccFieldName(field) + QLatin1Char(':'), this),
                         new QLabel(GmNumber(values[field]), this));
            continue;
        }
        auto* edit = new QLineEdit(GmNumber(values[field]), this);
        edit->setObjectName(QLatin1String(kObjectNames[field]));
        const QString unit = field >= 3 ? GmText(" (°)", "（°）") : QString();
        auto* label = new QLabel(GmOccFieldName(field) + unit + GmText(":", "："), this);
        label->setBuddy(edit);
        form->addRow(label, edit);
        m_edits[field] = edit;
        connect(edit, &QLineEdit::textChanged, this, [this] { publish(); });
    }
    m_overturned = new QCheckBox(GmText("Overturned", "倒转"), this);
    m_overturned->setObjectName(QStringLiteral("overturned"));
    m_overturned->setToolTip(GmText("The beds are overturned: their tops face down the dip",
                                    "地层倒转：顶面朝向倾斜下方"));
    m_overturned->setChecked(m_occurrence.flag == 1);
    form->addRow(m_overturned);
    if (Adding()) {
        m_goOn = new QCheckBox(GmText("Go on adding", "继续添加"), this);
        m_goOn->setObjectName(QStringLiteral("goOn"));
        m_goOn->setChecked(goOn);
        form->addRow(m_goOn);
    }
    outer->addWidget(zrtool::MakeToolButtonsRunningOk(
        this, Adding() ? GmText("Add the occurrence", "添加该产状") : GmText("Keep the occurrence", "保存该产状"),
        [this] { TryAccept(); }));
    setMinimumWidth(300);
    publish();
}

bool CDlgGeoModelOccurrencePoint::GoOn() const { return m_goOn && m_goOn->isChecked(); }

void CDlgGeoModelOccurrencePoint::publish()
{
    strata::GMDialogEditPoints shown;
    shown.showCurOccurrence = true;
    // Starts from the opening values, so a field whose text gives no number shows its opening
    // value, not the last valid one typed.
    shown.curOccurrence = m_occurrence;
    double* values[5] = {&shown.curOccurrence.x, &shown.curOccurrence.y, &shown.curOccurrence.z,
                         &shown.curOccurrence.dipDirection, &shown.curOccurrence.dip};
    for (int field = 0; field < 5; ++field)
        if (m_edits[field])
            if (const std::optional<double> v = GmParseNumber(m_edits[field]->text()))
                *values[field] = *v;
    m_shown.Publish(shown);
}

bool CDlgGeoModelOccurrencePoint::TryAccept()
{
    // Checked again on OK because the layer may have changed since the dialog opened; an index
    // that no longer exists must not be written to.
    if (!Adding() && !GmHasOccurrence(m_layer, m_stratumName, m_index)) {
        reject();
        return false;
    }
    strata::ZrGeoModelBase& model = m_layer.Model();
    const std::optional<QString> stratum = GmReadStratum(*this, m_stratum, model, GmOccStratumName());
    if (!stratum)
        return false;
    const double shown[3] = {m_occurrence.x, m_occurrence.y, m_occurrence.z};
    std::vector<GmNumberField> fields;
    // The order of this list decides the order of the numbers read back. Position fields come
    // first and only when editing, because their edits do not exist while adding.
    if (!Adding())
        for (int axis = 0; axis < 3; ++axis)
            fields.push_back({m_edits[axis], GmOccFieldName(axis), GmBoxRange(model, axis), shown[axis]});
    fields.push_back({m_edits[3], GmOccFieldName(3), kGmDipDirectionRange, std::nullopt});
    fields.push_back({m_edits[4], GmOccFieldName(4), kGmDipRange, std::nullopt});
    const auto v = GmReadNumbers(*this, fields);
    if (!v)
        return false;
    // Starting from the stored occurrence keeps the drawn position when adding, as no field
    // supplies it.
    strata::GMPoint5d o = m_occurrence;
    // Walks through the numbers in the order the fields were listed: dip direction and dip are 0
    // and 1 when adding, but 3 and 4 when editing.
    std::size_t at = 0;
    if (!Adding()) {
        o.x = (*v)[at++];
        o.y = (*v)[at++];
        o.z = (*v)[at++];
    }
    o.dipDirection = (*v)[at++];
    o.dip = (*v)[at];
    o.flag = m_overturned->isChecked() ? 1 : 0;
    if (Adding()) {
        m_layer.strataData[*stratum].occurrences.push_back(o);
        // Remembered only after an addition; editing leaves the preselection for the next new
        // occurrence alone.
        GmLastAddedStratum() = *stratum;
        m_changed = true;
    } else {
        auto& list = m_layer.strataData[m_stratumName].occurrences;
        // Within the same stratum the occurrence is replaced in place and keeps its index. An
        // identical result does not count as a change.
        if (*stratum == m_stratumName) {
            m_changed = !(list[std::size_t(m_index)] == o);
            list[std::size_t(m_index)] = o;
        } else {
            // Erased before the target is looked up, because that lookup may insert a new entry;
            // list is not used afterwards. The later occurrences of the old stratum move down by
            // one index, and the moved one goes to the end of its new list.
            list.erase(list.begin() + m_index);
            m_layer.strataData[*stratum].occurrences.push_back(o);
            m_changed = true;
        }
    }
    if (m_changed)
        m_layer.DataChanged();
    accept();
    return true;
}

} // namespace zr::geomodel
