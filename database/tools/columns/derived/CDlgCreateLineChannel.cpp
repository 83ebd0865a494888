/*
 * Writes one text per line into a column, the text being built by LineText() from the chosen
 * format. The constructor sets defaults and lets remembered inputs replace them; OnOK() checks the
 * inputs, obtains the output column inside a ZrToolRun and passes LineText() to DatabaseProcessor
 * as a callback. The position in the format list is the format number itself, so the list, the
 * switch in LineText() and the stored setting must agree.
 */
#include "database/tools/columns/derived/CDlgCreateLineChannel.h"

#include <QComboBox>

#include "database/columns/ZrDialogText.h"
#include "database/tools/columns/derived/ZrDerivedDialogParts.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolSteps.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

using zr::Lang;

namespace {

const QString kDerivedLineFamily = QStringLiteral("ColumnTools");
const QString kDerivedLineTool = QStringLiteral("CreateLineChannel");

} // namespace

CDlgCreateLineChannel::CDlgCreateLineChannel(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zr::FrameToolProgress())
{
    setWindowTitle(Lang("New Line Column", "新建测线列"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\NewLineColumn.htm"));
    zrderived::ZrDerivedForm form(this);
    m_output = form.Combo(Lang("Output Column", "输出列"), 1373,
                          Lang("A column of the database, or the name of a new text column",
                               "数据库中的列，或输入新文本列名"),
                          true);
    m_format = form.Combo(Lang("Line Number Format", "测线号格式"), 1432,
                          Lang("Which attribute of its line every point receives", "每个点写入其测线的哪项属性"));
    form.Finish(Lang("Write the line attribute on every point of the selected lines", "在选中测线的每个点写入测线属性"));

    zrtool::FillColumnCombo(m_output, m_db);
    m_output->setCurrentIndex(-1);
    m_output->setEditText(QStringLiteral("Line"));
    // The order of these entries fixes the formats 0 to 4 that LineText() switches on. An entry
    // inserted in the middle would change the meaning of the later ones and of positions already
    // stored.
    m_format->addItem(Lang("All", "全部"));
    m_format->addItem(Lang("Line Full Name", "测线全名"));
    m_format->addItem(Lang("Line Type", "测线类型"));
    m_format->addItem(Lang("Line Number", "测线号"));
    m_format->addItem(Lang("Line Version Number", "测线版本号"));
    m_format->setCurrentIndex(0);
    // Comes last, so that remembered inputs win over the defaults set above.
    loadSettings();
}

// For type "L", number "120", version 2 and flight 5, format 0 gives "L 120.2:5", format 2 "L",
// format 3 "120" and format 4 "2". Format 1 has no case of its own and reaches the default, as
// does -1 from a list without a selection.
QString CDlgCreateLineChannel::LineText(ZrLine& line, int format)
{
    switch (format) {
    case 0:
        // Joined piece by piece: a '%' in a name must stay as it is.
        return line.GetLineStyle() + QLatin1Char(' ') + line.GetLineNo() + QLatin1Char('.')
               + QString::number(line.GetLineVersion()) + QLatin1Char(':') + QString::number(line.GetLineFlightNo());
    case 2:
        return line.GetLineStyle();
    case 3:
        return line.GetLineNo();
    case 4:
        return QString::number(line.GetLineVersion());
    default:
        return line.GetLineFullName();
    }
}

// The constructor calls this without testing the database, so the test stands here.
void CDlgCreateLineChannel::loadSettings()
{
    if (!m_db)
        return;
    const zrtool::ZrToolSettings settings(m_db, kDerivedLineFamily, kDerivedLineTool);
    settings.RestoreText(m_output, QStringLiteral("OutputChannel"));
    settings.RestoreIndex(m_format, QStringLiteral("Format"));
}

void CDlgCreateLineChannel::saveSettings()
{
    zrtool::ZrToolSettings settings(m_db, kDerivedLineFamily, kDerivedLineTool);
    settings.Write(QStringLiteral("OutputChannel"), m_output->currentText());
    settings.WriteIndex(QStringLiteral("Format"), m_format->currentIndex());
    settings.Save();
}

void CDlgCreateLineChannel::accept()
{
    OnOK();
}

bool CDlgCreateLineChannel::OnOK()
{
    m_cancelled = false;
    if (!m_db)
        return false;
    ClearCheckSet();
    AddCheckComboBox(m_output, kTextNotEmpty, true);
    AddCheckComboBox(m_format, kTextNotEmpty, true);
    if (!CheckControlSet())
        return false;
    const QString outputName = m_output->currentText().trimmed();
    // A name of blanks only is empty after trimming and counts as not existing, so no protection
    // question is asked for it.
    const int existing = outputName.isEmpty() ? -1 : m_db->GetChannelIndex(outputName);
    if (existing >= 0 && zrtool::RefuseProtectedColumns(*m_db, {existing}, this))
        return false;

    // Opened before the output column is obtained, so that a cancel also removes a column created
    // for this run.
    zrtool::ZrToolRun run(*m_db, m_busyKey);
    const int output = zrtool::OutputColumn(*m_db, outputName, 1);
    if (output < 0) {
        run.Cancel();
        return false;
    }
    // Shows the trimmed name again, because saveSettings() stores the text of the control.
    m_output->setEditText(outputName);

    zrtool::ZrStepper stepper(m_progress);
    zrtool::BeginToolSteps(this, stepper, Lang("Copy Channel...", "复制列..."));
    const int format = m_format->currentIndex();
    DatabaseProcessor processor(m_db, &stepper);
    // The format was read once beforehand and is captured by value, so the callback does not touch
    // the list while the run lets events through.
    processor.FillLineChannel(output, [format](ZrLine& line) { return LineText(line, format); });
    // No Commit() or Cancel() follows here: the run is handed over together with the stepper, and
    // the result tells whether the filling was completed.
    const bool completed = zrtool::EndToolSteps(run, stepper, true);
    if (completed) {
        saveSettings();
    } else {
        m_cancelled = true;
    }
    done(QDialog::Accepted);
    return true;
}
