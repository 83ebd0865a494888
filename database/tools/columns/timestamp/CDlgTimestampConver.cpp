/*
 * Converts a timestamp column into date and time columns, or the reverse. The constructor builds
 * the form, sets defaults and then loads the remembered inputs. OnOK() does its refusals in order,
 * from empty fields through clashing names to protected outputs, before it opens a ZrToolRun and
 * adds the output columns. DatabaseProcessor then does the conversion, and its result is kept in
 * m_outside. The run is either committed or cancelled as a whole, and only a committed one saves
 * the inputs and closes the dialog.
 */
#include "database/tools/columns/timestamp/CDlgTimestampConver.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/frame/ZrToolForm.h"
#include "libs/linedb/ZrDataBase.h"

using zr::Lang;

namespace {

const QString kStampFamily = QStringLiteral("ChannelTools");
const QString kStampTool = QStringLiteral("TimestampConver");
const QString kStampMethodKey = QStringLiteral("ConverMethod");
const QString kStampStampKey = QStringLiteral("Timestamp");
const QString kStampDateKey = QStringLiteral("Date");
const QString kStampTimeKey = QStringLiteral("Time");
const QString kStampZoneKey = QStringLiteral("TimeZone");
// The formats the new columns show their values in: a date and a time of day.
constexpr int kStampDateFormat = 5;
constexpr int kStampTimeFormat = 2;

// Ignores case to match how columns are found: "Date" and "DATE" would reach the same column.
bool StampSameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString CDlgTimestampConver::SameNameText()
{
    return Lang("The output column must not have the name of a column it is computed from!",
                "输出列不能与参与计算的数据列同名！");
}

CDlgTimestampConver::CDlgTimestampConver(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_db(db)
{
    setWindowTitle(Lang("Timestamp to Date and Time", "时间戳与日期时间转换"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DataBaseToolsFolder\\ColumnToolsFolder\\TimestampConver.htm"));
    auto* grid = new QGridLayout;
    int row = 0;
    const auto addRow = [&](const QString& text, QWidget* control, int id, const QString& tip) {
        zrtool::AddFormRow(grid, row++, text, control, id, tip);
    };
    const auto columnCombo = [this] {
        auto* c = new QComboBox(this);
        // Editable, so that an output can be given a name the database does not have yet. NoInsert
        // keeps typed names out of the list, which holds the database's columns.
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setMinimumContentsLength(24);
        return c;
    };
    m_method = new QComboBox(this);
    m_method->setMinimumContentsLength(24);
    m_stamp = columnCombo();
    m_date = columnCombo();
    m_time = columnCombo();
    m_zone = new QLineEdit(this);
    addRow(Lang("Conversion Method", "转换方式"), m_method, 1345,
           Lang("Which columns are read and which are written", "读取哪些列、写入哪些列"));
    addRow(Lang("Timestamp Column", "时间戳列"), m_stamp, 2732,
           Lang("Seconds since 1970-01-01 00:00:00 UTC; a column of the database, or the name of a new one",
                "自1970-01-01 00:00:00 UTC起的秒数；数据库中的列，或输入新列名"));
    addRow(Lang("Date Column", "日期列"), m_date, 2700,
           Lang("Local date; a column of the database, or the name of a new one", "当地日期；数据库中的列，或输入新列名"));
    addRow(Lang("Time Column", "时间列"), m_time, 2701,
           Lang("Local time of day; a column of the database, or the name of a new one",
                "当地时间；数据库中的列，或输入新列名"));
    addRow(Lang("Time Zone", "时区"), m_zone, 2733,
           Lang("Whole hours east of UTC (negative: west)", "UTC以东的整小时数（西时区为负数）"));
    auto* start = new QLabel(Lang("Start time of timestamp:1970/1/1 00:00:00", "时间戳起始时间：1970/1/1 00:00:00"), this);
    grid->addWidget(start, row, 0, 1, 2);

    auto* buttons = zrtool::MakeToolButtons(this, Lang("Convert on every line", "在所有测线上转换"));
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(buttons);

    // Without a database or a current line the lists stay empty and no settings are read.
    if (!m_db || !m_db->GetCurLine())
        return;
    // Filling a list may leave an entry selected. Clearing index and text makes sure no column is
    // offered as input or output unless the user or the saved settings name it.
    for (QComboBox* c : {m_stamp, m_date, m_time}) {
        zrtool::FillColumnCombo(c, m_db);
        c->setCurrentIndex(-1);
        c->setEditText(QString());
    }
    m_method->addItems({Lang("Timestamp to Date and Time Conversion ", "时间戳转换为日期和时间 "),
                        Lang("Date and Time to Timestamp Conversion ", "日期和时间转换为时间戳 ")});
    m_method->setCurrentIndex(0);
    m_zone->setText(QStringLiteral("8"));

    // Comes after the defaults, which would otherwise overwrite what was remembered.
    const zrtool::ZrToolSettings settings(m_db, kStampFamily, kStampTool);
    settings.RestoreIndex(m_method, kStampMethodKey);
    settings.RestoreText(m_stamp, kStampStampKey);
    settings.RestoreText(m_date, kStampDateKey);
    settings.RestoreText(m_time, kStampTimeKey);
    settings.RestoreText(m_zone, kStampZoneKey);
}

void CDlgTimestampConver::saveSettings()
{
    zrtool::ZrToolSettings settings(m_db, kStampFamily, kStampTool);
    settings.WriteIndex(kStampMethodKey, m_method->currentIndex());
    // Columns are stored by name, not by position, because the text may name a column that is not
    // in the list. Only the method is kept as an index.
    settings.Write(kStampStampKey, m_stamp->currentText());
    settings.Write(kStampDateKey, m_date->currentText());
    settings.Write(kStampTimeKey, m_time->currentText());
    settings.Write(kStampZoneKey, m_zone->text());
    settings.Save();
}

void CDlgTimestampConver::accept()
{
    // OnOK() ends the dialog through done() when it succeeds; otherwise the form stays open with
    // its entries.
    OnOK();
}

bool CDlgTimestampConver::OnOK()
{
    // Reset first, so that a refused attempt does not leave the result of an earlier run behind.
    m_outside = 0;
    ClearCheckSet();
    for (QComboBox* c : {m_method, m_stamp, m_date, m_time})
        AddCheckComboBox(c, kTextNotEmpty, true);
    AddCheckEditBox(m_zone, kInteger, true);
    if (!CheckControlSet() || !m_db)
        return false;
    bool zoneOk = false;
    const int zone = m_zone->text().trimmed().toInt(&zoneOk);
    // toInt() also fails for whole numbers beyond the range of int, such as 3000000000, so a
    // well-formed entry can still be turned down here.
    if (!zoneOk)
        return false;
    const QString stampName = m_stamp->currentText().trimmed();
    const QString dateName = m_date->currentText().trimmed();
    const QString timeName = m_time->currentText().trimmed();
    // The method's position decides which names are sources and which are outputs in all the steps
    // below.
    const bool toDateTime = m_method->currentIndex() == 0;

    // Outputs named like a source would be written while the source is read
    // (columns are found by name, ignoring case); date and time outputs of
    // one name would overwrite each other.
    const bool clash = toDateTime ? StampSameName(dateName, stampName) || StampSameName(timeName, stampName) ||
                                        StampSameName(dateName, timeName)
                                  : StampSameName(stampName, dateName) || StampSameName(stampName, timeName);
    // Two equal names for date and time clash only when both are written. When they are the
    // sources, one column may serve as both.
    if (clash) {
        zrtool::ToolMessage(SameNameText(), this);
        return false;
    }
    std::vector<int> existingOutputs;
    for (const QString& name : toDateTime ? QStringList{dateName, timeName} : QStringList{stampName}) {
        const int c = m_db->GetChannelIndex(name);
        // A name not yet in the database gives a negative index and is left out: a column still to
        // be created cannot be protected.
        if (c >= 0)
            existingOutputs.push_back(c);
    }
    if (zrtool::RefuseProtectedColumns(*m_db, existingOutputs, this))
        return false;

    if (toDateTime) {
        // The source is looked up before the run opens, so this return has nothing to undo. Its
        // index is used again after the columns are added, which relies on adding not renumbering
        // existing ones.
        const int stamp = m_db->GetChannelIndex(stampName);
        if (stamp < 0)
            return false;
        zrtool::ZrToolRun run(*m_db);
        const int date = m_db->AddChannel(dateName, 0, 1);
        if (date >= 0)
            m_db->SetChannelFormat(date, kStampDateFormat);
        // The time column is added only if the date column was. The -1 otherwise lets the single
        // test below catch either failure.
        const int time = date >= 0 ? m_db->AddChannel(timeName, 0, 1) : -1;
        if (time < 0) {
            // Nothing of a refused run stays behind.
            run.Cancel();
            return false;
        }
        m_db->SetChannelFormat(time, kStampTimeFormat);
        m_outside = DatabaseProcessor(m_db).TimestampToDateTime(stamp, date, time, zone);
        run.Commit();
    } else {
        // Both sources must exist already; unlike the output, a missing one is never created.
        const int date = m_db->GetChannelIndex(dateName);
        const int time = m_db->GetChannelIndex(timeName);
        if (date < 0 || time < 0)
            return false;
        zrtool::ZrToolRun run(*m_db);
        const int stamp = m_db->AddChannel(stampName, 0, 1);
        if (stamp < 0) {
            // The run is open by now, so a failure has to cancel it before leaving.
            run.Cancel();
            return false;
        }
        m_outside = DatabaseProcessor(m_db).DateTimeToTimestamp(date, time, stamp, zone);
        run.Commit();
    }
    // Reached by both directions after their commit, so refused inputs never replace the
    // remembered ones.
    saveSettings();
    done(QDialog::Accepted);
    return true;
}
