/*
 * Lets the user describe a new projected system and keeps what was entered in public fields for
 * the caller, without writing to any table. The constructor builds a fixed set of eight parameter
 * rows; OnInitDialog fills the lists when the dialog is first shown, and ApplyType relabels, fills
 * and hides the rows for the projection type in m_projection. While the type is UTM, leaving the
 * zone or meridian edit updates the other one. OnOK runs its checks first and sets the result
 * fields only after the last of them has passed.
 */
#include "coords/chooser/NewProjectionMethodDlg.h"

#include "coords/chooser/ChooserText.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"
#include "libs/geodesy/CProjectionTable.h"
#include "libs/geodesy/CUnitList.h"
#include "libs/geodesy/CommTools.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using zr::chooser::ChooserText;

// Builds the controls only. The unit and type lists stay empty and the rows unlabelled until
// OnInitDialog runs, so the given proj4 text is kept in m_givenText for that call.
NewProjectionMethodDlg::NewProjectionMethodDlg(const QString& proj4, CProjectionTable* table, QWidget* parent)
    : CZoralDialogEx(parent), m_table(table), m_givenText(proj4)
{
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::CoordinateSystemFolder\\NewProjectionMethod.htm"));
    setWindowTitle(ChooserText("New Projection Method", "新建投影方法"));
    auto* top = new QVBoxLayout(this);
    // Ties the dialog to its layout's size hint: the user cannot resize it, and it can shrink when
    // ApplyType hides rows.
    top->setSizeConstraint(QLayout::SetFixedSize);

    auto* head = new QGridLayout;
    head->addWidget(new QLabel(ChooserText("*Method Name", "*方法名称"), this), 0, 0);
    m_nameEdit = new QLineEdit(ChooserText("New Method", "新方法"), this);
    m_nameEdit->setMinimumWidth(300);
    SetControlId(m_nameEdit, 1092);
    head->addWidget(m_nameEdit, 0, 1);
    m_nameMark = zr::chooser::MakeWarningMark(this, ChooserText("Name cannot be empty", "名称不能为空"));
    SetControlId(m_nameMark, 1097);
    head->addWidget(m_nameMark, 0, 2);
    head->addWidget(new QLabel(ChooserText("Unit of Length", "长度单位"), this), 1, 0);
    m_unitCombo = new QComboBox(this);
    SetControlId(m_unitCombo, 1046);
    head->addWidget(m_unitCombo, 1, 1);
    head->addWidget(new QLabel(ChooserText("Projection Type", "投影类型"), this), 2, 0);
    m_typeCombo = new QComboBox(this);
    SetControlId(m_typeCombo, 1095);
    head->addWidget(m_typeCombo, 2, 1);
    top->addLayout(head);

    auto* rows = new QGroupBox(this);
    auto* g = new QGridLayout(rows);
    // The three id lists run parallel to the rows: entry i belongs to row i, so row 4 gets label
    // 1302, edit 1308 and mark 1088. The ids do not rise evenly and cannot be computed from the
    // row number. A change of kParamRows needs matching entries in each list.
    const int labelIds[kParamRows] = {1278, 1280, 1282, 1284, 1302, 1288, 1293, 1321};
    const int editIds[kParamRows] = {1279, 1281, 1283, 1285, 1308, 1292, 1289, 1315};
    const int markIds[kParamRows] = {1076, 1078, 1083, 1087, 1088, 1089, 1090, 1094};
    const QString numberTip = ChooserText("Please enter a number", "请输入数字");
    for (int i = 0; i < kParamRows; ++i) {
        auto* label = new QLabel(rows);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setMinimumWidth(160);
        auto* edit = new QLineEdit(rows);
        auto* mark = zr::chooser::MakeWarningMark(rows, numberTip);
        SetControlId(label, labelIds[i]);
        SetControlId(edit, editIds[i]);
        SetControlId(mark, markIds[i]);
        g->addWidget(label, i, 0);
        g->addWidget(edit, i, 1);
        g->addWidget(mark, i, 2);
        m_rowLabels[static_cast<size_t>(i)] = label;
        m_rowEdits[static_cast<size_t>(i)] = edit;
        m_rowMarks[static_cast<size_t>(i)] = mark;
    }
    // Rows 0 and 1 hold the zone and the central meridian when the type is UTM. The filter stays
    // installed for the other types too; the two handlers return at once for those.
    m_rowEdits[0]->installEventFilter(this);
    m_rowEdits[1]->installEventFilter(this);
    top->addWidget(rows);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(ChooserText("OK", "确定"), this);
    ok->setDefault(true);
    ok->setToolTip(ChooserText("Keep this coordinate system", "保存该坐标系统"));
    auto* cancel = new QPushButton(ChooserText("Cancel", "取消"), this);
    cancel->setToolTip(ChooserText("Close without a new system", "不新建并关闭"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    // The activated signal comes only from a choice by the user, so the setCurrentIndex calls in
    // OnInitDialog do not replace a given system's values with defaults. It also comes when the
    // same entry is picked again, which resets the rows to their defaults. Code that sets the list
    // itself has to call OnTypeChanged.
    connect(m_typeCombo, &QComboBox::activated, this, [this](int) { OnTypeChanged(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

CProjectionTable& NewProjectionMethodDlg::Table()
{
    // The shared table is fetched on first use and then kept, so a table passed to the constructor
    // is used throughout.
    if (!m_table)
        m_table = CProjectionTable::instance();
    return *m_table;
}

void NewProjectionMethodDlg::showEvent(QShowEvent* event)
{
    // The lists and rows are filled before the base class handles the event, so the dialog first
    // appears with its content and final size.
    OnInitDialog();
    CZoralDialogEx::showEvent(event);
}

void NewProjectionMethodDlg::mousePressEvent(QMouseEvent* event)
{
    // A click beside the edits ends the typing in them, so that the zone and
    // the central meridian follow each other without a tab.
    if (event->button() == Qt::LeftButton)
        setFocus(Qt::MouseFocusReason);
    CZoralDialogEx::mousePressEvent(event);
}

bool NewProjectionMethodDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches: the event still goes on to the base class, so the edit handles its loss of
    // focus as usual.
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_rowEdits[0])
            OnZoneEditDone();
        else if (watched == m_rowEdits[1])
            OnMeridianEditDone();
    }
    return CZoralDialogEx::eventFilter(watched, event);
}

void NewProjectionMethodDlg::OnInitDialog()
{
    // Show events can come more than once, and a caller may run this before showing the dialog.
    // Without the guard the lists would be filled twice and the user's entries overwritten.
    if (m_initialised)
        return;
    m_initialised = true;
    const CUnitList units;
    for (const ZrUnit& u : units.lengthUnits())
        m_unitCombo->addItem(u.name);
    for (const Projection& p : Table().projections().rows())
        m_typeCombo->addItem(p.name);

    if (!m_givenText.trimmed().isEmpty()) {
        CProj4ParamAnalysis given;
        given.SetProj4String(m_givenText);
        // The unit is found through its metre factor, not by a name in the text. When no list
        // entry matches, findText gives -1, the list shows no choice, and OnOK asks for a unit.
        m_unitCombo->setCurrentIndex(m_unitCombo->findText(units.findUnitnameInProj(given.calto_meters()),
                                                           Qt::MatchExactly | Qt::MatchCaseSensitive));
        // A projection method the table does not hold falls back to the first row. With an empty
        // table m_projection keeps its initial value.
        if (!Table().projections().selectByFieldAcronym(given.projMethod(), m_projection) &&
            !Table().projections().rows().empty())
            m_projection = Table().projections().rows().front();
        m_typeCombo->setCurrentIndex(m_typeCombo->findText(m_projection.name, Qt::MatchExactly | Qt::MatchCaseSensitive));
        // The rows start from the given system's values, so that a system is
        // redefined by changing only what differs.
        ApplyType(false, &given);
    } else {
        m_unitCombo->setCurrentIndex(m_unitCombo->count() > 0 ? 0 : -1);
        m_typeCombo->setCurrentIndex(m_typeCombo->count() > 0 ? 0 : -1);
        if (!Table().projections().rows().empty())
            Table().projections().selectByFieldName(Table().projections().rows().front().name, m_projection);
        // No system was given, so the first type in the table is shown with its default values.
        ApplyType(true, nullptr);
    }
}

void NewProjectionMethodDlg::OnTypeChanged()
{
    // Looked up into a local first, so that a name the table does not hold leaves m_projection and
    // the rows as they are.
    Projection p;
    if (!Table().projections().selectByFieldName(m_typeCombo->currentText(), p))
        return;
    m_projection = p;
    ApplyType(true, nullptr);
}

// Fits the rows to m_projection, which must be set before the call. With withDefaults each
// parameter gets its default; otherwise it gets the value from given, or the default where given
// has none. With five dictionary entries, rows 0 to 4 are labelled and shown, while rows 5 to 7
// are cleared and hidden.
void NewProjectionMethodDlg::ApplyType(bool withDefaults, const CProj4ParamAnalysis* given)
{
    m_dictionary = Table().findProjectParaDiclist(m_projection);
    // There are only eight rows of controls, and CheckInput and OnOK index them by dictionary
    // position. Entries beyond the eighth are dropped here to keep those indexes in range.
    if (m_dictionary.size() > static_cast<size_t>(kParamRows))
        m_dictionary.resize(kParamRows);
    const size_t n = m_dictionary.size();
    for (size_t k = 0; k < static_cast<size_t>(kParamRows); ++k) {
        m_rowMarks[k]->hide();
        if (k < n) {
            m_rowLabels[k]->setText(m_dictionary[k].second + QLatin1Char(':'));
            QString value = withDefaults || !given ? CProj4ParamAnalysis::findDefaultparamValue(m_dictionary[k].first)
                                                   : given->findparamValue(m_dictionary[k].first);
            if (value.isEmpty() && given)
                value = CProj4ParamAnalysis::findDefaultparamValue(m_dictionary[k].first);
            m_rowEdits[k]->setText(value);
        } else {
            m_rowLabels[k]->clear();
            m_rowEdits[k]->clear();
        }
        m_rowLabels[k]->setVisible(k < n);
        m_rowEdits[k]->setVisible(k < n);
    }
    // UTM uses the first two rows in its own way: row 1 shows the central meridian and is made
    // visible even if the dictionary has only one entry.
    if (IsUtm()) {
        m_rowLabels[0]->setText(ChooserText("Zone Number:", "带号："));
        m_rowLabels[1]->setText(ChooserText("Central Meridian:", "中央经线："));
        m_rowLabels[1]->show();
        m_rowEdits[1]->show();
        int zone = CommTools::leadingInteger(m_rowEdits[0]->text());
        // A type chosen anew starts at zone 1, and so does a given text without a valid zone. The
        // meridian is then worked out from the zone: zone 1 gives -177, zone 50 gives 117.
        if (withDefaults || !CommTools::isUtmZone(zone)) {
            zone = 1;
            m_rowEdits[0]->setText(QStringLiteral("1"));
        }
        int meridian = 0;
        CommTools::utmCentralMeridian(zone, meridian);
        m_rowEdits[1]->setText(QString::number(meridian));
    }
    // These are the texts the edit handlers put back after a bad entry, so they are taken once the
    // rows have their final values.
    m_lastZone = m_rowEdits[0]->text();
    m_lastMeridian = m_rowEdits[1]->text();
    // Shrink to the rows shown.
    layout()->activate();
    adjustSize();
}

// Runs when the zone edit loses focus. A valid zone sets the meridian, for example 50 sets 117,
// and both texts become the ones to go back to; otherwise the last good zone returns and the
// meridian is untouched. Setting a text causes no focus event, so the two handlers do not set each
// other off.
void NewProjectionMethodDlg::OnZoneEditDone()
{
    if (!IsUtm())
        return;
    int meridian = 0;
    if (CommTools::utmCentralMeridian(CommTools::leadingInteger(m_rowEdits[0]->text()), meridian)) {
        m_rowEdits[1]->setText(QString::number(meridian));
        m_lastZone = m_rowEdits[0]->text();
        m_lastMeridian = m_rowEdits[1]->text();
    } else {
        m_rowEdits[0]->setText(m_lastZone);
    }
}

// The reverse of OnZoneEditDone: a meridian of 117 sets zone 50. The meridian stays as typed, and
// one that gives no zone is replaced by the last good text.
void NewProjectionMethodDlg::OnMeridianEditDone()
{
    if (!IsUtm())
        return;
    int zone = 0;
    if (CommTools::utmZoneOfMeridian(CommTools::leadingInteger(m_rowEdits[1]->text()), zone)) {
        m_rowEdits[0]->setText(QString::number(zone));
        m_lastZone = m_rowEdits[0]->text();
        m_lastMeridian = m_rowEdits[1]->text();
    } else {
        m_rowEdits[1]->setText(m_lastMeridian);
    }
}

// Goes through all rows and the name without stopping at the first failure, so that every wrong
// entry is marked at once and marks of corrected entries disappear. Rows beyond the dictionary
// count as correct, because they give no value.
bool NewProjectionMethodDlg::CheckInput()
{
    bool passed = true;
    for (size_t k = 0; k < static_cast<size_t>(kParamRows); ++k) {
        const bool ok = k >= m_dictionary.size() || CommTools::isNumber(m_rowEdits[k]->text());
        m_rowMarks[k]->setVisible(!ok);
        passed = passed && ok;
    }
    const bool nameOk = !m_nameEdit->text().trimmed().isEmpty();
    m_nameMark->setVisible(!nameOk);
    return passed && nameOk;
}

// Returns false and leaves the dialog open at the first check that fails or the first question
// answered with No. The result fields are not written until the checks are over, so a refused
// attempt leaves m_srs, m_paramValues, m_strUnitFactor and m_bOverwrite unchanged.
bool NewProjectionMethodDlg::OnOK()
{
    if (!CheckInput())
        return false;
    const QString caption = ChooserText("Tip!", "提示！");
    const QString name = m_nameEdit->text().trimmed();
    bool overwrite = false;
    Srs existing;
    if (Table().systems().selectByFieldDescription(name, existing)) {
        // Only rows with marker "0" may be replaced, and then only after the user agrees. The
        // answer is passed on in m_bOverwrite; the row itself is not touched here.
        if (existing.marker != QLatin1String("0")) {
            zr::ZrMessageBox::Warning(ChooserText("The projection name is the system default parameter name, please enter another name!",
                                           "投影名称是系统默认参数名称，请重新输入名称！"),
                                      caption, this);
            return false;
        }
        if (!zr::ZrMessageBox::AskYesNo(ChooserText("The projection name already exists, whether to overwrite the existing record!",
                                             "投影名称已存在，是否覆盖已有记录！"),
                                        caption, this))
            return false;
        overwrite = true;
    }
    // Checked again because Enter presses the default button without taking the focus from the
    // edit, in which case OnZoneEditDone has not seen the text.
    if (IsUtm() && !CommTools::isUtmZone(CommTools::leadingInteger(m_rowEdits[0]->text()))) {
        zr::ZrMessageBox::Warning(ChooserText("Please enter a zone value between 1-60!", "请输入1-60之间的带号！"), caption, this);
        return false;
    }
    if (m_unitCombo->currentIndex() < 0) {
        zr::ZrMessageBox::Warning(ChooserText("Please choose a unit of length!", "请选择长度单位！"), caption, this);
        return false;
    }
    std::vector<std::pair<QString, QString>> values;
    for (size_t k = 0; k < m_dictionary.size(); ++k) {
        const QString text = m_rowEdits[k]->text().trimmed();
        const double v = CommTools::toNumber(text);
        // The range checks find their parameter by the dictionary's label, not by its key, so they
        // depend on this exact wording. The limits themselves are allowed: 90 passes and 90.5 is
        // refused.
        if (m_dictionary[k].second == QLatin1String("Latitude of Origin") && (v > 90.0 || v < -90.0)) {
            zr::ZrMessageBox::Warning(ChooserText("The latitude range of the starting point is not correct!",
                                           "起始点的纬度范围不正确！"),
                                      caption, this);
            return false;
        }
        if (m_dictionary[k].second == QLatin1String("Longitude of Origin") && (v > 180.0 || v < -180.0)) {
            zr::ZrMessageBox::Warning(ChooserText("The longitude range of the starting point is not correct!",
                                           "起始点的经度范围不正确！"),
                                      caption, this);
            return false;
        }
        // Pairs keep the dictionary's order and carry the text as typed, without outer blanks,
        // rather than a number formatted again.
        values.emplace_back(m_dictionary[k].first, text);
    }
    Srs srs;
    srs.description = name;
    srs.projection_acronym = m_projection.acronym;
    srs.is_geo = QStringLiteral("0");
    srs.auth_id = QStringLiteral("-1");
    srs.deprecated = QStringLiteral("0");
    srs.srid = QStringLiteral("-1");
    srs.srs_id = QStringLiteral("-1");
    m_srs = srs;
    m_paramValues = std::move(values);
    m_strUnitFactor = CommTools::exactText(CUnitList().findRatioInProj(m_unitCombo->currentText()));
    m_bOverwrite = overwrite;
    // Comes last because it ends the modal run, after which the caller reads the fields.
    accept();
    return true;
}
