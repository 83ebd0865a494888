/*
 * Builds, fills and checks the form for a new datum shift, then hands the result back through
 * public members. The caller sets the ellipsoid key and any starting definition first; showing the
 * dialog copies that definition into the fields once. OK runs the field check, looks for a datum
 * of the same name on the same ellipsoid, and refuses or asks before it writes the results and
 * accepts. The table is only read here. The index of the type list decides how many of the seven
 * factors are shown, checked and written.
 */
#include "coords/chooser/CNewLocalTransformDlg.h"

#include "coords/chooser/ChooserText.h"
#include "libs/geodesy/CProjectionTable.h"
#include "libs/geodesy/CommTools.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using zr::chooser::Text;

CNewLocalTransformDlg::CNewLocalTransformDlg(CProjectionTable* table, QWidget* parent)
    : CZoralDialogEx(parent), m_table(table)
{
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::CoordinateSystemFolder\\NewLocalTransformation.htm"));
    setWindowTitle(Text("New Local Transformation", "新建区域基准面"));
    const QString numberTip = Text("Please enter a number", "请输入数字");

    auto* top = new QVBoxLayout(this);
    // The window follows its size hint, so it shrinks and grows as the rotation and scale groups
    // are hidden and shown.
    top->setSizeConstraint(QLayout::SetFixedSize);

    auto* data = new QGroupBox(Text("Data", "数据"), this);
    auto* dg = new QGridLayout(data);
    dg->addWidget(new QLabel(Text("Name", "名称"), data), 0, 0);
    m_nameEdit = new QLineEdit(Text("new local transformation 1", "新区域基准面1"), data);
    m_nameEdit->setMinimumWidth(260);
    SetControlId(m_nameEdit, 1035);
    dg->addWidget(m_nameEdit, 0, 1);
    m_nameMark = zr::chooser::MakeWarningMark(data, Text("Name cannot be empty", "名称不能为空"));
    SetControlId(m_nameMark, 1071);
    dg->addWidget(m_nameMark, 0, 2);
    dg->addWidget(new QLabel(Text("Parameter Type", "参数类型"), data), 1, 0);
    m_typeCombo = new QComboBox(data);
    // The order of these two items must match ParamType, because the list index is compared
    // directly with kSevenFactor.
    m_typeCombo->addItem(Text("Three Factor", "三参数"));
    m_typeCombo->addItem(Text("Seven Factor", "七参数"));
    SetControlId(m_typeCombo, 1022);
    dg->addWidget(m_typeCombo, 1, 1);
    top->addWidget(data);

    const int editIds[kFactors] = {1009, 1010, 1012, 1014, 1017, 1018, 1021};
    const int markIds[kFactors] = {1056, 1057, 1060, 1067, 1070, 1073, 1061};
    const QString labels[kFactors] = {Text("X Offset", "X平移"), Text("Y Offset", "Y平移"),
                                      Text("Z Offset", "Z平移"), Text("X Rotate", "X旋转"),
                                      Text("Y Rotate", "Y旋转"), Text("Z Rotate", "Z旋转"),
                                      Text("Scale Factor", "尺度因子")};
    auto* offsets = new QGroupBox(Text("Coordinate Offset Parameter(dX, dY, dZ):", "坐标平移参数(dX, dY, dZ)："), this);
    m_rotationGroup = new QGroupBox(Text("Coordinate Rotation Parameter (RX, RY, RZ):", "坐标旋转参数(RX, RY, RZ)："), this);
    m_scaleGroup = new QGroupBox(Text("Scale", "尺度"), this);
    QGridLayout* grids[3] = {new QGridLayout(offsets), new QGridLayout(m_rotationGroup), new QGridLayout(m_scaleGroup)};
    // Factors 0 to 2 go to the offset group, 3 to 5 to the rotation group and 6 to the scale
    // group. For example, i = 4 lands in the rotation group at row 4 % 3 = 1. This order is also
    // the order of the values in the definition, so the ID and label arrays must keep it.
    for (int i = 0; i < kFactors; ++i) {
        QGroupBox* box = i < 3 ? offsets : (i < 6 ? m_rotationGroup : m_scaleGroup);
        QGridLayout* g = grids[i < 3 ? 0 : (i < 6 ? 1 : 2)];
        const int r = i < 6 ? i % 3 : 0;
        g->addWidget(new QLabel(labels[i], box), r, 0);
        auto* edit = new QLineEdit(box);
        SetControlId(edit, editIds[i]);
        g->addWidget(edit, r, 1);
        auto* mark = zr::chooser::MakeWarningMark(box, numberTip);
        SetControlId(mark, markIds[i]);
        g->addWidget(mark, r, 2);
        m_factorEdits[static_cast<size_t>(i)] = edit;
        m_factorMarks[static_cast<size_t>(i)] = mark;
    }
    // Scale starts at 1 because OnOK refuses 0; the other six fields start empty and must be
    // filled if the chosen type uses them.
    m_factorEdits[6]->setText(QStringLiteral("1"));
    top->addWidget(offsets);
    top->addWidget(m_rotationGroup);
    top->addWidget(m_scaleGroup);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = new QPushButton(Text("OK", "确定"), this);
    ok->setDefault(true);
    ok->setToolTip(Text("Keep this regional datum", "保存该区域基准面"));
    auto* cancel = new QPushButton(Text("Cancel", "取消"), this);
    cancel->setToolTip(Text("Close without a new datum", "不新建并关闭"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    top->addLayout(buttons);

    // Connected last, so adding the items above does not call the handler while the groups are
    // still missing.
    connect(m_typeCombo, &QComboBox::currentIndexChanged, this, [this](int) { OnParamTypeChanged(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CNewLocalTransformDlg::showEvent(QShowEvent* event)
{
    // Fills the fields before the base class handles the event. Later shows return early from
    // OnInitDialog and so keep what the user has typed.
    OnInitDialog();
    CZoralDialogEx::showEvent(event);
}

void CNewLocalTransformDlg::OnInitDialog()
{
    if (m_initialised)
        return;
    m_initialised = true;
    // Signals are held back while the type is set from the definition; the groups are brought in
    // line once, by the explicit call at the end.
    QSignalBlocker block(m_typeCombo);
    m_typeCombo->setCurrentIndex(kThreeFactor);
    if (!m_strDefinition.isEmpty()) {
        QString head;
        QString values;
        // Only the part after '=' is used. "towgs84=10,20,30" gives three items and stays on the
        // three-factor type, while seven items switch the type.
        CommTools::splitStringByChar(m_strDefinition, QLatin1Char('='), head, values);
        const QStringList items = CommTools::splitStringByChar(values, QLatin1Char(','));
        // With any other number of items the fields keep their constructor values and the type
        // stays three-factor.
        if (items.size() == kFactors) {
            m_typeCombo->setCurrentIndex(kSevenFactor);
            for (int i = 0; i < kFactors; ++i)
                m_factorEdits[static_cast<size_t>(i)]->setText(items.at(i));
        } else if (items.size() == 3) {
            for (int i = 0; i < 3; ++i)
                m_factorEdits[static_cast<size_t>(i)]->setText(items.at(i));
        }
    }
    OnParamTypeChanged();
}

// Hiding a group does not clear its fields, so switching to three factors and back keeps the typed
// rotations and scale.
void CNewLocalTransformDlg::OnParamTypeChanged()
{
    const bool seven = m_typeCombo->currentIndex() == kSevenFactor;
    m_rotationGroup->setVisible(seven);
    m_scaleGroup->setVisible(seven);
}

bool CNewLocalTransformDlg::CheckInput()
{
    const int count = m_typeCombo->currentIndex() == kSevenFactor ? kFactors : 3;
    bool passed = true;
    // Runs over all seven fields even after a failure, so each wrong field gets its mark in one
    // pass, and marks left from an earlier attempt disappear, including those of fields no longer
    // in use.
    for (int i = 0; i < kFactors; ++i) {
        // Fields the chosen type does not use are neither checked nor marked.
        const bool ok = i >= count || CommTools::isNumber(m_factorEdits[static_cast<size_t>(i)]->text());
        m_factorMarks[static_cast<size_t>(i)]->setVisible(!ok);
        passed = passed && ok;
    }
    // A name of blanks counts as empty; OnOK trims it the same way before the lookup and the
    // result.
    const bool nameOk = !m_nameEdit->text().trimmed().isEmpty();
    m_nameMark->setVisible(!nameOk);
    return passed && nameOk;
}

bool CNewLocalTransformDlg::OnOK()
{
    if (!CheckInput())
        return false;
    CProjectionTable& table = m_table ? *m_table : *CProjectionTable::instance();
    const QString name = m_nameEdit->text().trimmed();
    const QString caption = Text("Tip!", "提示！");
    bool overwrite = false;
    Datum existing;
    // The name has to be unique only within the ellipsoid given by m_strEllipsoidKey, so that key
    // must be set before OK.
    if (table.datums().selectByFieldEllipseAndName(m_strEllipsoidKey, name, existing)) {
        // Marker "1" denotes a system datum, which can't be replaced; any other existing datum may
        // be overwritten if the user agrees.
        if (existing.marker == QLatin1String("1")) {
            zr::ZrMessageBox::Warning(
                Text("The input local coordinate system name is the system name, it cannot be repeated, please modify!",
                     "输入的区域基准面名称是系统名称，不能重复，请修改！"),
                caption, this);
            return false;
        }
        if (!zr::ZrMessageBox::AskYesNo(Text("The input local coordinate system name already exists, Whether to overwrite it?",
                                             "输入的区域基准面名称已存在，是否覆盖？"),
                                        caption, this))
            return false;
        overwrite = true;
    }
    QStringList values;
    const bool seven = m_typeCombo->currentIndex() == kSevenFactor;
    const int count = seven ? kFactors : 3;
    // The trimmed text is kept rather than a converted number, so the digits reach the definition
    // exactly as typed.
    for (int i = 0; i < count; ++i)
        values << m_factorEdits[static_cast<size_t>(i)]->text().trimmed();
    // CheckInput accepts zero as a number, so it is caught here. The test on seven comes first
    // because index 6 does not exist in a three-factor list.
    if (seven && CommTools::toNumber(values.at(6)) == 0.0) {
        zr::ZrMessageBox::Warning(Text("The input scale cannot be 0!", "输入的尺度不能为0！"), caption, this);
        return false;
    }
    // Results are written only after the last check, so a refused OK leaves the members as they
    // were. m_bOverwrite tells the caller that the name already exists and the user agreed to
    // replace it.
    m_bOverwrite = overwrite;
    m_strName = name;
    // Three-factor input of 10, 20 and 30 gives "towgs84=10,20,30", the same form OnInitDialog
    // reads.
    m_strDefinition = QStringLiteral("towgs84=") + values.join(QLatin1Char(','));
    accept();
    return true;
}
