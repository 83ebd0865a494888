/*
 * Shows one set of summary figures as read-only texts and can save them as a text file.
 * SetResult() turns the numbers into texts once, and from then on the fields are the only copy:
 * Texts() and ReportText() read them back, so the file holds exactly what the screen shows. The
 * row table, the file labels, the texts built in SetResult() and m_fields are matched purely by
 * index and must keep the same order and length.
 */
#include "database/tools/statistics/CDlgStatisticsMore.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "database/tools/statistics/CDlgSummaryStat.h"
#include "database/tools/stats/ZrStatisticsFile.h"
#include "libs/linedb/ProcessTools.h"

using zr::Lang;

namespace {

// Marks a figure that does not exist. It is compared exactly and has to equal the null value that
// CDlgSummaryStat::Compute() puts into the figures.
constexpr double kStatsMoreNull = 4294967295.0;

// One row of the form: its label in both languages and the control id of its field.
struct StatsMoreRow {
    const char* english;
    const char* chinese;
    int id;
};

constexpr StatsMoreRow kStatsMoreRows[13] = {
    {"Column Name", "数据列名", 1163},
    {"Number of Valid Values", "有效值个数", 1164},
    {"Number of Invalid Values", "无效值个数", 1165},
    {"Minimum", "最小值", 2256},
    {"Maximum", "最大值", 2257},
    {"Mean", "平均值", 2258},
    {"Standard Deviation", "标准差", 2259},
    {"Variance", "方差", 2260},
    {"Standard Error", "标准误差", 2261},
    {"Sum", "总和", 2262},
    {"Sum of Squares", "平方和", 2263},
    {"Skewness", "偏度", 2264},
    {"Kurtosis", "峰度", 2265},
};

// The saved file's labels, in the order of the fields.
constexpr const char* kStatsMoreFileLabels[13] = {
    "Column Name", "Number of Valid Values", "Number of Invalid Values", "Minimum", "Maximum", "Mean",
    "Standard Deviation", "Variance", "Standard Error", "Sum", "Sum of Squares", "Skewness", "Kurtosis",
};

} // namespace

CDlgStatisticsMore::CDlgStatisticsMore(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Lang("Data Column Statistics", "数据列统计"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\StatisticsFolder\\SummaryStatistics.htm"));
    auto* form = new QFormLayout;
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    for (int i = 0; i < 13; ++i) {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setMinimumWidth(200);
        SetControlId(edit, kStatsMoreRows[i].id);
        form->addRow(Lang(kStatsMoreRows[i].english, kStatsMoreRows[i].chinese), edit);
        m_fields[i] = edit;
    }
    QDialogButtonBox* buttons = zrtool::MakeToolButtons(this, Lang("Close", "关闭"),
                                                        QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                                        Lang("Close", "关闭"));
    // An action button triggers neither accept nor reject of the button box, so it needs its own
    // connection below and the dialog stays open unless the save succeeds.
    QPushButton* save = buttons->addButton(Lang("Save Statistics", "保存统计结果"), QDialogButtonBox::ActionRole);
    save->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    save->setToolTip(Lang("Save the figures as a text file", "将统计结果保存为文本文件"));
    SetControlId(save, 1541);
    connect(save, &QPushButton::clicked, this, [this] { OnSaveStatistics(); });
    auto* box = new QVBoxLayout(this);
    box->addLayout(form);
    box->addWidget(buttons);
}

// Gives "*" for the null marker and for NaN or infinity, otherwise six decimals: 2.5 becomes
// "2.500000", and 0.0000001 becomes "0.000000".
QString CDlgStatisticsMore::FormatFigure(double value)
{
    if (value == kStatsMoreNull || !std::isfinite(value))
        return QStringLiteral("*");
    return QString::asprintf("%f", value);
}

void CDlgStatisticsMore::SetResult(const QString& dbPath, const QString& column, const ZrSummaryStatistics& s)
{
    m_dbPath = dbPath;
    const bool any = s.valid > 0;
    // With nothing counted only the sums exist (they are 0).
    const auto figure = [any](double v) { return any ? FormatFigure(v) : QStringLiteral("*"); };
    // The sums skip figure() and are printed even with no valid value, so an empty column reads 0
    // valid, "*" for the minimum and "0.000000" for the sum.
    const QString texts[13] = {
        column,
        QString::number(s.valid),
        QString::number(s.invalid),
        figure(s.minimum),
        figure(s.maximum),
        figure(s.mean),
        figure(s.stdDev),
        figure(s.variance),
        figure(s.stdError),
        QString::asprintf("%f", s.sum),
        QString::asprintf("%f", s.sumSquares),
        figure(s.skewness),
        figure(s.kurtosis),
    };
    for (int i = 0; i < 13; ++i) {
        m_fields[i]->setText(texts[i]);
        // Puts the cursor at the front so that a text wider than the field shows its beginning,
        // not its end.
        m_fields[i]->setCursorPosition(0);
    }
}

QStringList CDlgStatisticsMore::Texts() const
{
    QStringList out;
    for (QLineEdit* e : m_fields)
        out << e->text();
    return out;
}

// The labels are English whatever the language of the dialog, which keeps saved files uniform.
// Before SetResult() the path and the figures are empty.
QString CDlgStatisticsMore::ReportText() const
{
    QString text = QStringLiteral("Summary Statistics \n\n");
    text += QStringLiteral("Database Path: %1\n").arg(m_dbPath);
    // Both values go into one arg() call, which replaces the markers in a single pass. With
    // chained calls, a "%2" inside the first value would be taken for a marker.
    for (int i = 0; i < 13; ++i)
        text += QStringLiteral("%1: %2\n").arg(QString::fromLatin1(kStatsMoreFileLabels[i]), m_fields[i]->text());
    return text;
}

bool CDlgStatisticsMore::OnSaveStatistics()
{
    const QString folder = ProcessTools::m_strProjectDir;
    const QString start = folder.isEmpty() ? QStringLiteral("Summary Statistics.txt")
                                           : folder + QStringLiteral("/Summary Statistics.txt");
    const QString path = zr::AskStatisticsSavePath(Lang("Save Statistics", "保存统计结果"), start, this);
    if (path.isEmpty())
        return false;
    // Closing happens only after a successful write, so a failed save leaves the figures on screen
    // for another try.
    if (!zr::WriteStatisticsFile(path, ReportText(), this))
        return false;
    accept();
    return true;
}
