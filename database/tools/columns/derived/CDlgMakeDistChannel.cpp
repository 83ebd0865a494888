/*
 * Computes point distances from two coordinate columns into an output column. build() fills the
 * lists, guesses the coordinate columns by name and then applies the remembered inputs. OnOK()
 * tells the first failed check and stops there; past the checks it opens a ZrToolRun, obtains the
 * output column, runs DatabaseProcessor under a stepper and commits or restores. The view, when
 * there is one, supplies the busy key and is refreshed in either case.
 */
#include "database/tools/columns/derived/CDlgMakeDistChannel.h"

#include <QComboBox>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/columns/derived/ZrDerivedDialogParts.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

namespace {

const QString kDerivedDistFamily = QStringLiteral("ColumnTools");
const QString kDerivedDistTool = QStringLiteral("MakeDistChannel");

} // namespace

// With a null view m_db is null too, and OnOK() then ends at its first test without a message.
CDlgMakeDistChannel::CDlgMakeDistChannel(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_view(view), m_db(view ? view->GetDataBase() : nullptr),
      m_progress(zr::FrameToolProgress())
{
    build();
}

CDlgMakeDistChannel::CDlgMakeDistChannel(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zr::FrameToolProgress())
{
    build();
}

void CDlgMakeDistChannel::build()
{
    setWindowTitle(Lang("New Distance Column", "新建距离列"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\NewDistanceColumn.htm"));
    zrderived::ZrDerivedForm form(this);
    m_x = form.Combo(Lang("X Column", "X 列"), 1331, Lang("The column of X coordinates", "X 坐标所在的列"));
    m_y = form.Combo(Lang("Y Column", "Y 列"), 1333, Lang("The column of Y coordinates", "Y 坐标所在的列"));
    m_type = form.Combo(Lang("Distance Calculation", "距离计算"), 2420,
                        Lang("Distance walked along the line, or from each point to the one before it",
                             "沿测线的累计距离，或每点到前一点的距离"));
    m_output = form.Combo(Lang("Output Distance Column", "输出距离列"), 1418,
                          Lang("A column of the database, or the name of a new one", "数据库中的列，或输入新列名"),
                          true);
    form.Finish(Lang("Write the distances of the selected lines", "计算选中测线的距离"));

    zrtool::FillColumnCombo(m_x, m_db);
    zrtool::FillColumnCombo(m_y, m_db);
    zrtool::FillColumnCombo(m_output, m_db);
    // Takes the first entry that begins with the letter, in either case: among "Line", "x_utm" and
    // "X" it selects "x_utm". Without a match findText() gives -1, the selection stays empty and
    // OK asks for the column.
    m_x->setCurrentIndex(m_x->findText(QStringLiteral("X"), Qt::MatchStartsWith));
    m_y->setCurrentIndex(m_y->findText(QStringLiteral("Y"), Qt::MatchStartsWith));
    // The position is the mode: OnOK() reads 1 as adjacent distance, and the position is also what
    // gets stored.
    m_type->addItem(Lang("Accumulated Distance", "累计距离"));
    m_type->addItem(Lang("Adjacent Point Distance", "相邻点距离"));
    m_type->setCurrentIndex(0);
    m_output->setCurrentIndex(-1);
    m_output->setEditText(QStringLiteral("Point Distance"));
    // Last, because it needs the filled lists and must override the guesses and defaults above.
    loadSettings();
}

void CDlgMakeDistChannel::loadSettings()
{
    if (!m_db)
        return;
    const zrtool::ZrToolSettings settings(m_db, kDerivedDistFamily, kDerivedDistTool);
    // The spelling of these keys is part of the stored data. Changed here or in saveSettings()
    // alone, the remembered columns would no longer be found.
    settings.RestoreIndex(m_x, QStringLiteral("XChanel"));
    settings.RestoreIndex(m_y, QStringLiteral("YChanel"));
    settings.RestoreIndex(m_type, QStringLiteral("DisType"));
    settings.RestoreText(m_output, QStringLiteral("Output"));
}

void CDlgMakeDistChannel::saveSettings()
{
    zrtool::ZrToolSettings settings(m_db, kDerivedDistFamily, kDerivedDistTool);
    settings.WriteIndex(QStringLiteral("XChanel"), m_x->currentIndex());
    settings.WriteIndex(QStringLiteral("YChanel"), m_y->currentIndex());
    settings.WriteIndex(QStringLiteral("DisType"), m_type->currentIndex());
    settings.Write(QStringLiteral("Output"), m_output->currentText());
    settings.Save();
}

// Closing is left to OnOK(), which calls done() only after a run; the returned false needs no
// handling here.
void CDlgMakeDistChannel::accept()
{
    OnOK();
}

bool CDlgMakeDistChannel::OnOK()
{
    // Cleared on each try, so that WasCancelled() speaks of the latest OK.
    m_cancelled = false;
    if (!m_db)
        return false;
    const QString xText = m_x->currentText();
    const QString yText = m_y->currentText();
    if (xText.isEmpty()) {
        zrtool::ToolMessage(Lang("Please specify the X coordinate column!", "请指定 X 坐标列！"), this);
        return false;
    }
    if (yText.isEmpty()) {
        zrtool::ToolMessage(Lang("Please specify the Y coordinate column!", "请指定 Y 坐标列！"), this);
        return false;
    }
    // One column for both coordinates would not describe a track in the plane, so it is refused
    // before anything is changed.
    if (xText == yText) {
        zrtool::ToolMessage(Lang("The X and Y coordinate columns cannot be the same!", "X 和 Y 坐标列不能相同！"),
                            this);
        return false;
    }
    // Trimmed before the test, so a name made of blanks is refused like an empty one.
    const QString outputName = m_output->currentText().trimmed();
    if (outputName.isEmpty()) {
        zrtool::ToolMessage(Lang("Please fill in the output channel!", "请填写输出列！"), this);
        return false;
    }
    // An existing output column that is protected is not written into.
    const int existing = m_db->GetChannelIndex(outputName);
    if (existing >= 0 && zrtool::RefuseProtectedColumns(*m_db, {existing}, this))
        return false;
    const int x = zrtool::CurrentColumn(m_x);
    const int y = zrtool::CurrentColumn(m_y);

    // The checkpoint comes before the output column, so that a cancel takes
    // the new column away as well.
    zrtool::ZrToolRun run(*m_db, zrtool::BusyKeyOf(m_view));
    const int output = zrtool::OutputColumn(*m_db, outputName, 0);
    if (output < 0) {
        run.Cancel();
        return false;
    }
    // Puts the trimmed name back, so that saveSettings() remembers the name that was really used.
    m_output->setEditText(outputName);

    hide();
    zrtool::ZrStepper stepper(m_progress);
    stepper.Begin(Lang("Distance column generation...", "生成距离列..."), 500);
    stepper.Step(0, 100);
    DatabaseProcessor processor(m_db, &stepper);
    // Anything but entry 1, an empty selection included, means accumulated distance. For the
    // points (0, 0), (3, 4) and (3, 10) the accumulated distance reaches 5 and then 11, while the
    // adjacent distances are 5 and then 6. A cancel noted by the stepper overrides a reported
    // success.
    const bool completed = processor.MakeDistanceChannel(x, y, output, m_type->currentIndex() == 1 ? 1 : 0)
                           && !stepper.Cancelled();
    stepper.End();
    if (completed) {
        run.Commit();
    } else {
        run.Cancel();
        m_cancelled = true;
    }
    // After a cancel as well: the window must not go on showing the column
    // the restore took away, and the inputs are remembered all the same.
    zrtool::RefreshAfterTool(m_view, m_db);
    saveSettings();
    done(QDialog::Accepted);
    return true;
}
