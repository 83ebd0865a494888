/*
 * Collects the inputs for renumbering a database and runs the renumbering as one tool run that is
 * either committed or cancelled. The constructor builds the fields, fills in defaults and then
 * lays the remembered inputs over them. OnOK checks the fields, converts the edits to numbers,
 * hides the dialog while DatabaseProcessor works and stores the inputs once the run has ended.
 * Both share the settings keys and the order of the method list, so a change to either must be
 * made on both sides.
 */
#include "database/tools/utilities/renumber/CDlgRefidDatabase.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"
#include "database/tools/frame/ZrToolButtons.h"

using zr::Lang;

namespace {

const QString kRefidFamily = QStringLiteral("DBCommonTools");
const QString kRefidTool = QStringLiteral("RefidDatabase");

// atoi of an edit: the leading digits, `empty` for an empty text.
int RefidEditNumber(const QLineEdit* edit, int empty)
{
    // Trimmed first, so a text of blanks counts as empty. A text that starts with something other
    // than a digit gives 0, not the default.
    const QString text = edit->text().trimmed();
    if (text.isEmpty())
        return empty;
    long long value = 0;
    for (QChar ch : text) {
        if (!ch.isDigit())
            break;
        // Clamped at each digit, so a long entry cannot overflow: 99999999999 reaches 9999999999
        // at its tenth digit, is cut to 2147483647, and the eleventh digit gives 21474836479,
        // which is cut again.
        value = std::min<long long>(value * 10 + ch.digitValue(), 2147483647LL);
    }
    return static_cast<int>(value);
}

} // namespace

CDlgRefidDatabase::CDlgRefidDatabase(ZrDataBase* db, CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_view(view), m_progress(zr::FrameToolProgress())
{
    setWindowTitle(Lang("Data Renumber", "数据重新编号"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::DataBaseToolsFolder\\DatabaseUtilitiesFolder\\FiducialModificationOfColumnData.htm"));
    auto* grid = new QGridLayout;
    int row = 0;
    // Takes the row counter by reference, so the fields stack in the order of the calls below.
    const auto addRow = [&](const QString& text, QWidget* field, int id, const QString& tip) {
        field->setToolTip(tip);
        SetControlId(field, id);
        auto* label = new QLabel(text, this);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setBuddy(field);
        grid->addWidget(label, row, 0);
        grid->addWidget(field, row, 1);
        ++row;
    };
    m_reference = new QComboBox(this);
    m_method = new QComboBox(this);
    for (QComboBox* c : {m_reference, m_method})
        c->setMinimumContentsLength(18);
    m_start = new QLineEdit(this);
    m_increment = new QLineEdit(this);
    m_maxGap = new QLineEdit(this);
    // Limits typing to digits but sets no length, which is why RefidEditNumber has to clamp.
    for (QLineEdit* e : {m_start, m_increment, m_maxGap})
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    addRow(Lang("Renumbered Column", "重新编号列"), m_reference, 1429,
           Lang("The column whose values are the new sample numbers", "其值为新采样编号的数据列"));
    addRow(Lang("New Base Point Starting Fiducial", "新基点起始点号"), m_start, 1171,
           Lang("First sample number kept; empty: 0", "保留的第一个采样编号；为空时为 0"));
    addRow(Lang("New Fiducial Increment", "新点号增量"), m_increment, 1205,
           Lang("Fiducial increment of every column; empty: 1", "各数据列的点号增量；为空时为 1"));
    addRow(Lang("Maximum Point Spacing", "最大点间距"), m_maxGap, 1218,
           Lang("Largest gap in samples filled by interpolation; empty: 10", "插值可填补的最大采样间隔；为空时为 10"));
    addRow(Lang("Interpolation Method", "插值方法"), m_method, 1473,
           Lang("How the gaps between the numbers are filled", "编号之间空缺的填补方法"));

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Renumber every line", "对所有测线重新编号"), zrtool::kToolOkCancelHelp,
                                            Lang("Close without changes", "不做修改并关闭"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);

    // The widgets exist by now, so the accessors never return null; the lists just stay empty, and
    // OnOK refuses under the same condition.
    if (!m_db || !m_db->GetCurLine())
        return;
    zrtool::FillColumnCombo(m_reference, m_db);
    m_reference->setCurrentIndex(m_reference->count() > 0 ? 0 : -1);
    m_start->setText(QStringLiteral("0"));
    // The gap edit gets no default text; left empty, it is read as 10 in OnOK.
    m_increment->setText(QStringLiteral("1"));
    // The position in this list is what RefidDatabase receives and what the settings store, 0 for
    // Linear up to 3 for Adjacent Interpolation, so new methods belong at the end.
    m_method->addItem(Lang("Linear", "线性"));
    m_method->addItem(Lang("Cubic Spline", "三次样条"));
    m_method->addItem(QStringLiteral("Akima"));
    m_method->addItem(Lang("Adjacent Interpolation", "邻近插值"));
    m_method->setCurrentIndex(0);
    // Restoring follows the filling, because an index can only be selected once the list has its
    // items, and remembered texts must replace the defaults.
    const zrtool::ZrToolSettings settings(m_db, kRefidFamily, kRefidTool);
    settings.RestoreIndex(m_reference, QStringLiteral("Reference"));
    settings.RestoreText(m_start, QStringLiteral("Start"));
    settings.RestoreText(m_increment, QStringLiteral("Increment"));
    settings.RestoreText(m_maxGap, QStringLiteral("MaxGap"));
    settings.RestoreIndex(m_method, QStringLiteral("Method"));
}

bool CDlgRefidDatabase::OnOK()
{
    // Reset here because the dialog can stay open after a refusal and be confirmed again.
    m_cancelled = false;
    ClearCheckSet();
    AddCheckComboBox(m_reference, kTextNotEmpty, true);
    AddCheckComboBox(m_method, kTextNotEmpty, true);
    if (!CheckControlSet() || !m_db || !m_db->GetCurLine())
        return false;
    // The new increment applies to every column, so all of them are tested for protection: a
    // database with three columns gives 0, 1, 2.
    std::vector<int> all;
    for (int c = 0; c < m_db->GetChannelCount(); ++c)
        all.push_back(c);
    if (zrtool::RefuseProtectedColumns(*m_db, all, this)) {
        done(QDialog::Rejected);
        return false;
    }
    const int reference = zrtool::CurrentColumn(m_reference);
    const int start = RefidEditNumber(m_start, 0);
    const int increment = RefidEditNumber(m_increment, 1);
    const int maxGap = RefidEditNumber(m_maxGap, 10);
    const int method = m_method->currentIndex();

    // Opened after the checks that return early, so each path from here on ends in either Commit
    // or Cancel.
    zrtool::ZrToolRun run(*m_db, zrtool::BusyKeyOf(m_view));
    hide();
    zrtool::ZrStepper stepper(m_progress);
    stepper.Begin(Lang("Data Renumbering...", "数据重新编号..."), 500);
    stepper.Step(0, 100);
    DatabaseProcessor processor(m_db, &stepper);
    const int result = processor.RefidDatabase(reference, start, increment, maxGap, method);
    stepper.End();
    // Three outcomes are told apart: a negative result is a refusal and brings the dialog back
    // with its inputs, 1 is a complete run, and anything else is handled as a cancel.
    if (result < 0) {
        // Checked before anything changed.
        run.Cancel();
        show();
        zrtool::ToolMessage(processor.FailureText(), this);
        return false;
    }
    if (result == 1) {
        run.Commit();
    } else {
        run.Cancel();
        m_cancelled = true;
    }
    // Reached after a complete or a cancelled run; a refused one has returned above and stores
    // nothing. The texts are stored as typed, so an empty gap stays empty and is not stored as 10.
    zrtool::ZrToolSettings settings(m_db, kRefidFamily, kRefidTool);
    settings.WriteIndex(QStringLiteral("Reference"), m_reference->currentIndex());
    settings.Write(QStringLiteral("Start"), m_start->text());
    settings.Write(QStringLiteral("Increment"), m_increment->text());
    settings.Write(QStringLiteral("MaxGap"), m_maxGap->text());
    settings.WriteIndex(QStringLiteral("Method"), m_method->currentIndex());
    settings.Save();
    done(QDialog::Accepted);
    return true;
}
