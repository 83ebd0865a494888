/*
 * Picks anomalies from one column into a result column named after it, replacing the result of an
 * earlier run. OnOK() checks the inputs, opens a ZrToolRun, deletes the earlier result, adds the
 * new column and has a worker do the picking while the dialog is hidden. Deleting may move
 * columns, so the source is carried across that step by name and not by index. Each exit after the
 * run is opened settles it and refreshes the view, since the columns on display may have changed.
 */
#include "database/tools/columns/derived/CDlgPickAnomalies.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>

#include <vector>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/DeleteColumns.h"
#include "database/tools/columns/derived/ZrDerivedDialogParts.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/text/ZrText.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

const QString kDerivedPickFamily = QStringLiteral("ColumnTools");
const QString kDerivedPickTool = QStringLiteral("PickAnomalies");

} // namespace

// A null view leaves the dialog without a database; the settings are then not read, and OK returns
// false.
CDlgPickAnomalies::CDlgPickAnomalies(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_view(view), m_db(view ? view->GetDataBase() : nullptr)
{
    build();
}

CDlgPickAnomalies::CDlgPickAnomalies(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_db(db)
{
    build();
}

// "Mag" gives "Mag_Anomaly". The suffix is always added, so picking from "Mag_Anomaly" itself
// writes to "Mag_Anomaly_Anomaly".
QString CDlgPickAnomalies::ResultName(const QString& source)
{
    return source + QStringLiteral("_Anomaly");
}

void CDlgPickAnomalies::build()
{
    setWindowTitle(Lang("Abnormal Value Picking", "异常值拾取"));
    SetHelpPath(
        QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\AbnormalValuePicking.htm"));
    zrderived::ZrDerivedForm form(this);
    m_column = form.Combo(Lang("Abnormal Column", "异常数据列"), 1373,
                          Lang("The column whose anomalies are picked into a column named after it with \"_Anomaly\"",
                               "拾取其异常的数据列，结果写入名为“列名_Anomaly”的列"));
    m_base = form.Edit(Lang("Base Value", "基准值"), 1172,
                       Lang("Only values above this are picked", "只拾取大于该值的数据"));
    m_amplitude = form.Edit(Lang("Minimum Abnormal Value", "最小异常值"), 1206,
                            Lang("How far a value must rise above the lowest value met so far on its line",
                                 "数据须高出本测线此前最小值的幅度"));
    form.Finish(Lang("Pick the anomalies of the selected lines", "拾取选中测线的异常"));

    zrtool::FillColumnCombo(m_column, m_db);
    // Selects the first column, or nothing when the list is empty, which OnOK() then answers with
    // a message.
    m_column->setCurrentIndex(m_column->count() > 0 ? 0 : -1);
    loadSettings();
}

void CDlgPickAnomalies::loadSettings()
{
    if (!m_db)
        return;
    using A = zrtool::ZrToolSettings::Apply;
    const zrtool::ZrToolSettings settings(m_db, kDerivedPickFamily, kDerivedPickTool);
    settings.RestoreIndex(m_column, QStringLiteral("Channel"), A::Always);
    settings.RestoreText(m_base, QStringLiteral("BaseLevel"), A::Always);
    settings.RestoreText(m_amplitude, QStringLiteral("MinAmplitude"), A::Always);
}

void CDlgPickAnomalies::saveSettings()
{
    zrtool::ZrToolSettings settings(m_db, kDerivedPickFamily, kDerivedPickTool);
    settings.WriteIndex(QStringLiteral("Channel"), m_column->currentIndex());
    settings.Write(QStringLiteral("BaseLevel"), m_base->text());
    settings.Write(QStringLiteral("MinAmplitude"), m_amplitude->text());
    settings.Save();
}

void CDlgPickAnomalies::accept()
{
    OnOK();
}

bool CDlgPickAnomalies::OnOK()
{
    m_cancelled = false;
    if (!m_db)
        return false;
    const QString sourceName = m_column->currentText();
    if (sourceName.isEmpty()) {
        zrtool::ToolMessage(Lang("Please specify the abnormal column!", "请指定异常数据列！"), this);
        return false;
    }
    const QString baseText = m_base->text();
    // The empty text is tested by itself, so the outcome does not hang on how IsAllNumber() treats
    // it.
    if (baseText.isEmpty() || !ProcessTools::IsAllNumber(baseText)) {
        zrtool::ToolMessage(Lang("Please enter the correct reference value, the base value can only be a number!",
                                 "请输入正确的基准值，基准值只能是数字！"),
                            this);
        return false;
    }
    const QString amplitudeText = m_amplitude->text();
    if (amplitudeText.isEmpty() || !ProcessTools::IsAllNumber(amplitudeText)) {
        zrtool::ToolMessage(Lang("Please enter the correct minimum abnormal value, the value can only be a number!",
                                 "请输入正确的最小异常值，该值只能是数字！"),
                            this);
        return false;
    }
    // As the tooltips describe the rule, with base 100 and minimum 20 the values 90, 105, 112 give
    // one pick: 105 lies above the base but only 15 above the lowest value 90, while 112 rises by
    // 22.
    const double base = zr::Atof(baseText);
    const double amplitude = zr::Atof(amplitudeText);

    // The result of an earlier run (its name in any case) makes way for the
    // new one; a protected one is kept, and nothing runs.
    const QString resultName = ResultName(sourceName);
    // Gathers every match and not just the first, so columns whose names differ only in case, such
    // as "mag_anomaly" and "MAG_Anomaly", are all replaced.
    std::vector<int> earlier;
    for (int c = 0; c < m_db->GetChannelCount(); ++c)
        if (m_db->GetChannelName(c).compare(resultName, Qt::CaseInsensitive) == 0)
            earlier.push_back(c);
    if (zrtool::RefuseProtectedColumns(*m_db, earlier, this))
        return false;

    // The checkpoint comes before the deletion and the new column, so that a
    // cancel brings the earlier result back and takes the new one away.
    zrtool::ZrToolRun run(*m_db, zrtool::BusyKeyOf(m_view));
    zrtool::DeleteColumns(*m_db, earlier, m_view);
    // Found by name after the deletion, which may have moved it (a result
    // name never names its own source, so the source is still there).
    const int source = m_db->GetChannelIndex(sourceName);
    // The earlier result is already deleted at this point, so leaving needs the restore and a
    // refresh of the view.
    if (source < 0) {
        run.Cancel();
        zrtool::RefreshAfterTool(m_view, m_db);
        return false;
    }
    ChannelHead head;
    // The result takes over the data style of the source; when its head cannot be read, numeric is
    // assumed.
    const int style = m_db->GetChannelHead(source, head) ? head.dataStyle : ZR_STYLE_NUMERIC;
    const int result = m_db->AddChannel(resultName, style, 1);
    if (result < 0) {
        // Ended here with the database's reason: the worker never starts,
        // and the earlier result comes back.
        QString why = m_db->GetLastError();
        if (why.isEmpty())
            why = Lang("The result column cannot be added!", "无法添加结果列！");
        run.Cancel();
        zrtool::RefreshAfterTool(m_view, m_db);
        zrtool::ToolMessage(why, this);
        return false;
    }

    hide();
    // The worker writes this local through a reference, so it may be read only after RunOnWorker()
    // has returned. The other inputs are captured by value, and the work uses the database it is
    // handed instead of m_db.
    long long found = 0;
    zrtool::ZrWorkerOptions options;
    options.parent = this;
    options.onPoll = m_poll;
    options.run = &run;
    const auto work = [&found, source, result, base, amplitude](ZrDataBase& db) {
        found = DatabaseProcessor(&db).PickAnomalies(source, result, base, amplitude);
    };
    const zrtool::ZrWorkerResult outcome = zrtool::RunOnWorker(*m_db, work, options);
    // A negative count is treated like a cancel. The outcome is tested as well, because a run
    // cancelled before the count was written still shows 0. This path leaves without saving the
    // inputs.
    if (outcome == zrtool::ZrWorkerResult::Cancelled || found < 0) {
        run.Cancel();
        m_cancelled = true;
        zrtool::RefreshAfterTool(m_view, m_db);
        done(QDialog::Accepted);
        return true;
    }
    // Settled before the message box opens, so the database does not wait in an open run for the
    // user's answer.
    run.Commit();
    m_found = found;
    // Finding nothing is still a completed run: the result column stays, and the inputs are
    // remembered.
    const QString message = found == 0 ? Lang("No abnormal point is found.", "未找到异常点。")
                                       : Lang("Found %1 abnormal points.", "找到 %1 个异常点。").arg(found);
    zr::ZrMessageBox::Show(message, Lang("Abnormal Value Picking", "异常值拾取"), QMessageBox::Ok,
                           QMessageBox::Information, this);
    zrtool::RefreshAfterTool(m_view, m_db);
    saveSettings();
    done(QDialog::Accepted);
    return true;
}
