/*
 * Shows how the values of one database column are distributed, as bars, statistics and a readout
 * for the clicked bar. CollectValues gathers the column from the selected lines into m_values and
 * fills the statistics; DrawAutoRange or DrawRange then counts those values into m_counts and
 * hands them to the plot. Collecting must therefore come before drawing, and a click is answered
 * from the last counts. The range and bin count in force are kept as text in m_startText,
 * m_endText and m_countText, apart from the edit fields, so that a refused entry can be put back.
 */
#include "database/tools/statistics/CDlgHistogram.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <qcustomplot.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/statistics/ZrHistogramBins.h"
#include "database/tools/stats/ZrArrayStatistics.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "platform/ui/ZrUiSeams.h"

using zr::Lang;

namespace {

// Marks a missing value and is compared with ==, so the statistics helpers must return exactly
// this number when they have no result.
constexpr double kHistNull = 4294967295.0;
// The refusal message and the tooltip of the count field spell out 512 as well, so change them
// together with this limit.
constexpr int kHistMaxBins = 512;

// The right axis: the share of all collected values as whole percents.
class HistogramPercentTicker : public QCPAxisTicker {
protected:
    // The axis runs in shares (0.25 is 25%), so the base class is asked for a step in percent and
    // the answer is scaled back. A step of 2.5 percent becomes 3 and is returned as 0.03; one of
    // 0.2 percent is raised to 1 and returned as 0.01.
    double getTickStep(const QCPRange& range) override
    {
        // A step of whole percents, so that no two labels read the same.
        const double percent = QCPAxisTicker::getTickStep(QCPRange(range.lower * 100.0, range.upper * 100.0));
        return std::max(1.0, std::round(percent)) / 100.0;
    }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override
    {
        return QString::asprintf("%.0f%%", tick * 100.0);
    }
};

QString histStatText(double v)
{
    return v == kHistNull || !std::isfinite(v) ? QStringLiteral("N/A") : QString::asprintf("%.3f", v);
}

} // namespace

// A null view is allowed: the dialog then has no database, its column list stays empty and
// CollectValues reports 0 items.
CDlgHistogram::CDlgHistogram(CDlgGridView* view, QWidget* parent)
    : CZoralDialogEx(parent ? parent : view), m_db(view ? view->GetDataBase() : nullptr),
      m_progress(zr::FrameToolProgress())
{
    build();
}

CDlgHistogram::CDlgHistogram(ZrDataBase* db, QWidget* parent)
    : CZoralDialogEx(parent), m_db(db), m_progress(zr::FrameToolProgress())
{
    build();
}

CDlgHistogram::~CDlgHistogram() = default;

void CDlgHistogram::build()
{
    setWindowTitle(Lang("Histogram Analysis", "直方图分析"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\HistogramAnalysis.htm"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);

    m_column = new QComboBox(this);
    m_column->setMinimumContentsLength(16);
    m_column->setToolTip(Lang("The column whose values are counted", "要统计的数据列"));
    SetControlId(m_column, 1373);
    m_redraw = new QPushButton(style()->standardIcon(QStyle::SP_BrowserReload), Lang("Redraw", "重绘"), this);
    m_redraw->setToolTip(Lang("Collect the values again and draw the full range", "重新收集数据并按全范围绘制"));
    SetControlId(m_redraw, 1535);
    m_log = new QCheckBox(Lang("Log", "对数"), this);
    m_log->setToolTip(Lang("Logarithmic count axis", "计数轴使用对数刻度"));
    SetControlId(m_log, 1494);
    m_output = new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton), Lang("Output Histogram", "输出直方图"),
                               this);
    m_output->setToolTip(Lang("Save the chart as an image", "将直方图保存为图像"));
    SetControlId(m_output, 1540);
    for (QPushButton* b : {m_redraw, m_output}) {
        // Enter belongs to the edits: no button answers it.
        b->setAutoDefault(false);
        b->setDefault(false);
    }

    m_plot = new QCustomPlot(this);
    SetControlId(m_plot, 1524);
    m_plot->setMinimumSize(560, 300);
    m_plot->legend->setVisible(false);
    m_plot->xAxis->grid()->setVisible(false);
    m_plot->yAxis->grid()->setVisible(false);
    // The lower axis counts bins, not data values, so its numbers would mislead. The ends of the
    // data range are shown by the two text items instead.
    m_plot->xAxis->setTickLabels(false);
    m_plot->xAxis->setTicks(false);
    m_plot->xAxis2->setVisible(true);
    m_plot->xAxis2->setTickLabels(false);
    m_plot->xAxis2->setTicks(false);
    m_plot->yAxis2->setVisible(true);
    m_plot->yAxis2->setTickLabels(true);
    m_plot->yAxis2->setTicker(QSharedPointer<QCPAxisTicker>(new HistogramPercentTicker));
    // Room above the plot for the start and end texts.
    m_plot->axisRect()->setMinimumMargins(QMargins(10, 22, 10, 10));
    // Two bar sets share the same axes so that neighbouring bins differ in shade. addBars puts
    // bins 0, 2, 4 into the first and 1, 3, 5 into the second.
    m_even = new QCPBars(m_plot->xAxis, m_plot->yAxis);
    m_odd = new QCPBars(m_plot->xAxis, m_plot->yAxis);
    m_even->setName(QStringLiteral("Histogram"));
    m_odd->setName(QStringLiteral("Histogram"));
    m_even->setBrush(QColor(0x1E, 0x1E, 0x1E));
    m_odd->setBrush(QColor(0x8A, 0x8A, 0x8A));
    for (QCPBars* bars : {m_even, m_odd}) {
        bars->setPen(Qt::NoPen);
        // The width is in axis units: a bar of width 1 centred at j + 0.5 exactly fills its bin.
        // Without outline and antialiasing, adjacent bars meet without a blended seam.
        bars->setWidthType(QCPBars::wtPlotCoords);
        bars->setWidth(1.0);
        bars->setAntialiased(false);
        bars->setAntialiasedFill(false);
    }
    QFont textFont(QStringLiteral("Calibri"));
    textFont.setPixelSize(12);
    textFont.setWeight(QFont::Normal);
    m_startItem = new QCPItemText(m_plot);
    m_endItem = new QCPItemText(m_plot);
    for (QCPItemText* item : {m_startItem, m_endItem}) {
        // The texts sit just above the axis rect, where clipping would hide them. Ratio (0, 0) is
        // the rect's top left corner and (1, 0) its top right, and the bottom alignment places
        // each text over that edge.
        item->setClipToAxisRect(false);
        item->position->setType(QCPItemPosition::ptAxisRectRatio);
        item->setFont(textFont);
        item->setColor(Qt::black);
        item->setPadding(QMargins(0, 0, 0, 2));
    }
    m_startItem->position->setCoords(0.0, 0.0);
    m_startItem->setPositionAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_startItem->setTextAlignment(Qt::AlignLeft);
    m_endItem->position->setCoords(1.0, 0.0);
    m_endItem->setPositionAlignment(Qt::AlignRight | Qt::AlignBottom);
    m_endItem->setTextAlignment(Qt::AlignRight);
    m_rect = new QCPItemRect(m_plot);
    m_rect->setClipAxisRect(m_plot->axisRect());
    // The highlight follows bins horizontally but the axis rect vertically, so the ratios 0 to 1
    // cover the full height whatever the count axis shows, logarithmic or not.
    for (QCPItemPosition* p : {m_rect->topLeft, m_rect->bottomRight}) {
        p->setAxes(m_plot->xAxis, m_plot->yAxis);
        p->setTypeX(QCPItemPosition::ptPlotCoords);
        p->setTypeY(QCPItemPosition::ptAxisRectRatio);
    }
    const QColor green = QColor::fromRgbF(0.49f, 1.0f, 0.0f, 0.3f);
    m_rect->setBrush(green);
    m_rect->setPen(QPen(green));
    m_rect->setVisible(false);
    // The pixel is converted to a bin coordinate here, so OnChartPress needs no mouse event.
    connect(m_plot, &QCustomPlot::mousePress, this,
            [this](QMouseEvent* e) { OnChartPress(m_plot->xAxis->pixelToCoord(e->position().x())); });

    auto* statsBox = new QGroupBox(Lang("Statistics", "统计"), this);
    SetControlId(statsBox, 1326);
    auto* statsGrid = new QGridLayout(statsBox);
    // The row order must match the Stat enum, since the same index picks the name, the label in
    // m_stats and the control id. Ten rows take the ids 1525 to 1534; an eleventh would collide
    // with 1535, the redraw button.
    static const char* const kNames[kStatCount][2] = {
        {"Number of Items", "数据个数"}, {"Minimum", "最小值"},           {"Maximum", "最大值"},
        {"Mean", "平均值"},              {"Mode", "众数"},                {"Median", "中位数"},
        {"Standard Deviation", "标准差"}, {"Standard Error", "标准误差"}, {"Skewness", "偏度"},
        {"Kurtosis", "峰度"},
    };
    for (int i = 0; i < kStatCount; ++i) {
        m_stats[i] = new QLabel(i == kItems ? QStringLiteral("0") : QStringLiteral("N/A"), statsBox);
        m_stats[i]->setTextInteractionFlags(Qt::TextSelectableByMouse);
        m_stats[i]->setMinimumWidth(90);
        SetControlId(m_stats[i], 1525 + i);
        statsGrid->addWidget(new QLabel(Lang(kNames[i][0], kNames[i][1]), statsBox), i, 0);
        statsGrid->addWidget(m_stats[i], i, 1);
    }
    auto* pointerBox = new QGroupBox(Lang("Pointer(%)", "指针(%)"), this);
    auto* pointerGrid = new QGridLayout(pointerBox);
    m_range = new QLabel(pointerBox);
    m_percent = new QLabel(pointerBox);
    m_range->setMinimumWidth(120);
    SetControlId(m_range, 1537);
    SetControlId(m_percent, 1538);
    pointerGrid->addWidget(new QLabel(Lang("Range of Horizontal Axis", "横轴范围"), pointerBox), 0, 0);
    pointerGrid->addWidget(m_range, 1, 0);
    pointerGrid->addWidget(new QLabel(Lang("Percentage", "百分比"), pointerBox), 2, 0);
    pointerGrid->addWidget(m_percent, 3, 0);

    m_startEdit = new QLineEdit(this);
    m_endEdit = new QLineEdit(this);
    m_countEdit = new QLineEdit(m_countText, this);
    // The validator only limits what can be typed. It lets 0 and 600 through, and acceptedBinCount
    // then refuses them with a message.
    m_countEdit->setValidator(new QIntValidator(0, 99999, m_countEdit));
    m_startEdit->setToolTip(Lang("Lower end of the binned range (Enter or leave the field to apply)",
                                 "分组范围的下限（回车或离开输入框生效）"));
    m_endEdit->setToolTip(Lang("Upper end of the binned range (Enter or leave the field to apply)",
                               "分组范围的上限（回车或离开输入框生效）"));
    m_countEdit->setToolTip(Lang("Number of bins, 1 to 512", "分组个数，1 到 512"));
    SetControlId(m_startEdit, 1175);
    SetControlId(m_endEdit, 1208);
    SetControlId(m_countEdit, 1220);
    for (QLineEdit* e : {m_startEdit, m_endEdit, m_countEdit}) {
        e->setMaximumWidth(120);
        e->installEventFilter(this);
    }
    // textChanged also fires when code sets the text, not just on typing. That is why the handlers
    // that put back an old text block signals, and why OnInitDialog clears the flags after its
    // first drawing.
    connect(m_startEdit, &QLineEdit::textChanged, this, [this] { m_startChanged = true; });
    connect(m_endEdit, &QLineEdit::textChanged, this, [this] { m_endChanged = true; });
    connect(m_countEdit, &QLineEdit::textChanged, this, [this] { m_countChanged = true; });
    auto* countLabel = new QLabel(Lang("Number of Histograms", "直方图个数"), this);
    SetControlId(countLabel, 1536);
    auto* startLabel = new QLabel(Lang("Starting Value", "起始值"), this);
    auto* endLabel = new QLabel(Lang("End Value", "终止值"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(m_column);
    top->addWidget(m_redraw);
    top->addWidget(m_log);
    top->addStretch(1);
    top->addWidget(m_output);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(startLabel);
    bottom->addWidget(m_startEdit);
    bottom->addStretch(1);
    bottom->addWidget(countLabel);
    bottom->addWidget(m_countEdit);
    bottom->addStretch(1);
    bottom->addWidget(endLabel);
    bottom->addWidget(m_endEdit);
    auto* left = new QVBoxLayout;
    left->addWidget(m_plot, 1);
    left->addLayout(bottom);
    auto* side = new QVBoxLayout;
    side->addWidget(statsBox);
    side->addWidget(pointerBox);
    side->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addLayout(left, 1);
    middle->addLayout(side);
    auto* box = new QVBoxLayout(this);
    box->addLayout(top);
    box->addLayout(middle, 1);

    connect(m_redraw, &QPushButton::clicked, this, [this] { OnRedraw(); });
    connect(m_log, &QCheckBox::toggled, this, [this] { OnLogScale(); });
    connect(m_output, &QPushButton::clicked, this, [this] { OnOutputHistogram(); });

    // Without a current line the list stays empty.
    if (m_db && m_db->GetCurLine()) {
        zrtool::FillColumnCombo(m_column, m_db);
        if (m_column->count() > 0) {
            m_column->setCurrentIndex(0);
            m_chosen = 0;
        }
    }
    // activated fires only on a choice by the user, so setting the index from code does not start
    // a collection.
    connect(m_column, &QComboBox::activated, this, [this] { OnColumnChanged(); });
    setMinimumSize(sizeHint());
    resetChart();
}

// m_stepper points to a local object and is valid only while work runs; it is null again
// afterwards. Calls must not be nested, because the inner one would clear the pointer the outer
// one still needs. OnColumnChanged keeps to this by calling OnRedraw after its own progress has
// ended.
template <typename F>
void CDlgHistogram::withProgress(F work)
{
    zrtool::ZrStepper stepper(m_progress);
    stepper.Begin(Lang("Histogram Analysis...", "直方图分析..."), 100);
    stepper.Step(0, 100);
    m_stepper = &stepper;
    work();
    m_stepper = nullptr;
    stepper.Step(100, 100);
    stepper.End();
}

void CDlgHistogram::OnInitDialog()
{
    // The first column unless the combo was set before the dialog opened.
    m_chosen = m_column->currentIndex();
    m_countEdit->setText(m_countText);
    withProgress([this] {
        if (CollectValues() == 1)
            DrawAutoRange();
    });
    // Filling the edits above raised the flags. Left set, the first focus change would treat the
    // fields as edited by the user.
    m_startChanged = m_endChanged = m_countChanged = false;
    // DrawAutoRange leaves the count axis as high as the number of values; this second drawing
    // fits it to the highest bar.
    DrawRange();
}

QString CDlgHistogram::StatText(Stat s) const
{
    return s >= 0 && s < kStatCount ? m_stats[s]->text() : QString();
}

QString CDlgHistogram::RangeReadout() const
{
    return m_range->text();
}

QString CDlgHistogram::PercentReadout() const
{
    return m_percent->text();
}

void CDlgHistogram::setStatTexts(const QString& items, const QString& rest)
{
    m_stats[kItems]->setText(items);
    for (int i = 1; i < kStatCount; ++i)
        m_stats[i]->setText(rest);
}

// Returns 1 when values and statistics are complete, and 0 when there is no usable column, there
// are too many values or the progress was stopped. Callers draw the full range only after a 1.
int CDlgHistogram::CollectValues()
{
    m_values.clear();
    // m_chosen is a position in the combo, which ColumnOfEntry maps to a column index.
    const int c = m_chosen >= 0 ? zrtool::ColumnOfEntry(m_column, m_chosen) : -1;
    if (!m_db || c < 0 || c >= m_db->GetChannelCount()) {
        setStatTexts(QStringLiteral("0"), QStringLiteral("N/A"));
        return 0;
    }
    // Without a running progress the step always answers true, so collecting also works outside
    // withProgress.
    const auto step = [this](long long done, long long total) { return !m_stepper || m_stepper->Step(done, total); };
    const int lineCount = m_db->GetLineCount();
    // Sizes first, so the list is filled in place.
    long long total = 0;
    // This pass must select lines and count points just as the filling pass below does, or the
    // reserved size and the limit check would not fit what is stored.
    for (int i = 0; i < lineCount; ++i) {
        ZrLine* line = m_db->GetLine(i);
        ZrChannel* ch = line && line->GetLineSelect() ? line->GetChannel(c) : nullptr;
        if (ch)
            total += std::max(0, ch->GetChannelRealPointCnt());
    }
    // The statistics helpers count in int.
    if (total > INT_MAX) {
        zrtool::ToolMessage(Lang("Too many values to count!", "数据量过大，无法统计！"), this);
        setStatTexts(QStringLiteral("0"), QStringLiteral("N/A"));
        return 0;
    }
    m_values.reserve(size_t(total));
    std::vector<double> whole;
    for (int i = 0; i < lineCount; ++i) {
        ZrLine* line = m_db->GetLine(i);
        ZrChannel* ch = line && line->GetLineSelect() ? line->GetChannel(c) : nullptr;
        if (ch) {
            const long long start = line->GetChannelRelativeStart(c);
            const long long inc = std::max(1, ch->GetChannelIncrement());
            const int count = std::max(0, ch->GetChannelRealPointCnt());
            const size_t at = m_values.size();
            // Values that lie next to each other are read straight into the list. The new places
            // are preset to kHistNull, so one that is not written counts as missing and not as 0.
            if (inc == 1 && start >= INT_MIN && start <= INT_MAX) {
                m_values.resize(at + size_t(count), kHistNull);
                if (count > 0)
                    ch->GetValueRange(int(start), count, m_values.data() + at);
            } else {
                // Otherwise the points are picked singly from the whole channel. With start 2,
                // increment 3 and 4 points the indexes are 2, 5, 8 and 11; if the channel holds 10
                // values, the last one becomes kHistNull, so the point count still holds.
                whole = ch->GetChannelValues();
                for (int k = 0; k < count; ++k) {
                    const long long index = start + inc * k;
                    m_values.push_back(index >= 0 && index < (long long)whole.size() ? whole[size_t(index)]
                                                                                   : kHistNull);
                }
            }
        }
        // Collecting takes the first fifth of the progress: with 10 lines the last step is 9 of
        // 50, or 18%. The statistics go on from 25 to 65.
        if (!step(i, 5LL * lineCount))
            return 0;
    }
    const double* v = m_values.data();
    const int n = int(m_values.size());
    // Only valid values are shown as items, while n, the length handed to the helpers, includes
    // the nulls.
    m_stats[kItems]->setText(QString::number(CountValid(v, n)));
    // Shows one statistic and moves the progress on; false means stopped, and the || chains below
    // then skip the remaining calculations.
    const auto show = [&](Stat s, double value, int percent) {
        m_stats[s]->setText(histStatText(value));
        return step(percent, 100);
    };
    if (!show(kMaximum, ArrayMax(v, n), 25) || !show(kMinimum, ArrayMin(v, n), 30) || !show(kMean, ArrayMean(v, n), 35))
        return 0;
    // The median and the mode from one sorted copy.
    double median = kHistNull, mode = kHistNull;
    ArrayMedianMode(v, n, &median, &mode);
    if (!show(kMedian, median, 40) || !show(kMode, mode, 45) || !show(kStdDev, ArrayStdDev(v, n), 50)
        || !show(kStdError, ArrayStdError(v, n), 55) || !show(kSkewness, ArraySkewness(v, n), 60)
        || !show(kKurtosis, ArrayKurtosis(v, n), 65))
        return 0;
    return 1;
}

// Emptying m_counts also switches off clicks, since OnChartPress ignores a chart without bins.
void CDlgHistogram::resetChart()
{
    m_even->data()->clear();
    m_odd->data()->clear();
    m_plot->xAxis->setRange(0, 1);
    m_plot->yAxis->setRange(0, 1);
    m_plot->xAxis2->setRange(0, 1);
    m_plot->yAxis2->setRange(0, 1);
    m_counts.clear();
}

// Returns 0 for a refused text, which no valid count can be. The message is shown here, so callers
// just return. "512" is accepted; "0", "513" and "abc" are not.
int CDlgHistogram::acceptedBinCount(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        zrtool::ToolMessage(Lang("Please enter a positive integer!", "请输入正整数！"), this);
        return 0;
    }
    bool ok = false;
    const long long n = t.toLongLong(&ok);
    if (!ok || n < 1 || n > kHistMaxBins) {
        zrtool::ToolMessage(Lang("Please enter an integer from 1 to 512!", "请输入 1 到 512 之间的整数！"), this);
        return 0;
    }
    return int(n);
}

// Five counts give the keys 0.5, 2.5 and 4.5 in the even set and 1.5 and 3.5 in the odd one.
void CDlgHistogram::addBars()
{
    const int n = int(m_counts.size());
    QVector<double> evenKeys, evenValues, oddKeys, oddValues;
    evenKeys.reserve(n / 2 + 1);
    evenValues.reserve(n / 2 + 1);
    oddKeys.reserve(n / 2 + 1);
    oddValues.reserve(n / 2 + 1);
    // Each bar spans j .. j + 1 of the bin axis.
    for (int j = 0; j < n; ++j) {
        (j % 2 == 0 ? evenKeys : oddKeys).push_back(j + 0.5);
        (j % 2 == 0 ? evenValues : oddValues).push_back(m_counts[size_t(j)]);
    }
    // The true promises that the keys are already ascending, which the loop guarantees; the plot
    // then skips sorting.
    m_even->setData(evenKeys, evenValues, true);
    m_odd->setData(oddKeys, oddValues, true);
}

// The last step of a drawing. An older highlight and its readout belong to the previous bins, so
// they are removed before the replot.
void CDlgHistogram::finishDrawing()
{
    m_highlight = -1;
    m_rect->setVisible(false);
    m_range->clear();
    m_percent->clear();
    m_startItem->setText(m_startText);
    m_endItem->setText(m_endText);
    m_plot->replot();
}

int CDlgHistogram::DrawAutoRange()
{
    resetChart();
    const int c = m_chosen >= 0 ? zrtool::ColumnOfEntry(m_column, m_chosen) : -1;
    if (!m_db || c < 0 || c >= m_db->GetChannelCount() || m_values.empty()) {
        finishDrawing();
        return 0;
    }
    const double* v = m_values.data();
    const int n = int(m_values.size());
    const double lo = ArrayMin(v, n);
    const double hi = ArrayMax(v, n);
    double start = 0.0, end = 1.0;
    // A column of nulls only has no extremes: the range 0 .. 1.
    if (lo != kHistNull && hi != kHistNull) {
        // Rounded down, not toward zero: a negative minimum truncated toward
        // zero would leave the lowest values outside every bin.
        start = std::floor(lo);
        end = std::ceil(hi + 1.0);
    }
    // Uses the last accepted count, not the text that may be half typed in the field.
    const int bins = acceptedBinCount(m_countText);
    if (bins == 0)
        return 0;
    m_counts = HistogramCounts(v, m_values.size(), start, end, bins);
    m_plot->xAxis->setRange(0, bins);
    // The left axis reaches the number of all values and the right axis reaches 1, so on the
    // linear scale both read the same bar: 50 of 200 values stands at 50 on the left and 25% on
    // the right.
    m_plot->yAxis->setRange(m_log->isChecked() ? 0.5 : 0.0, std::max<double>(1.0, double(m_values.size())));
    m_plot->xAxis2->setRange(start, end);
    m_plot->yAxis2->setRange(0, 1);
    m_startText = QString::asprintf("%.3f", start);
    m_endText = QString::asprintf("%.3f", end);
    m_startEdit->setText(m_startText);
    m_endEdit->setText(m_endText);
    // Kept as numbers for OnChartPress, which must compute bin limits from the range actually
    // drawn.
    m_drawnStart = start;
    m_drawnEnd = end;
    addBars();
    finishDrawing();
    return 1;
}

// All checks come before resetChart, so a refused entry leaves the present chart standing.
void CDlgHistogram::DrawRange()
{
    const int bins = acceptedBinCount(m_countEdit->text());
    if (bins == 0)
        return;
    const QString startText = m_startEdit->text().trimmed();
    if (ProcessTools::IsAllNumber(startText) != 1) {
        zrtool::ToolMessage(Lang("Please enter a valid number!", "请输入有效数字！"), this);
        return;
    }
    // The negated comparison also refuses equal ends, which would give bins of zero width.
    if (!(startText.toDouble() < m_endText.toDouble()))
        return;
    const QString endText = m_endEdit->text().trimmed();
    if (ProcessTools::IsAllNumber(endText) != 1) {
        zrtool::ToolMessage(Lang("Please enter a valid number!", "请输入有效数字！"), this);
        return;
    }
    if (!(m_startText.toDouble() < endText.toDouble()))
        return;
    resetChart();
    const int c = m_chosen >= 0 ? zrtool::ColumnOfEntry(m_column, m_chosen) : -1;
    if (!m_db || c < 0 || c >= m_db->GetChannelCount() || m_values.empty()) {
        finishDrawing();
        return;
    }
    const double start = m_startText.toDouble();
    const double end = m_endText.toDouble();
    m_counts = HistogramCounts(m_values.data(), m_values.size(), start, end, bins);
    const int highest = m_counts.empty() ? 0 : *std::max_element(m_counts.begin(), m_counts.end());
    // At least 1, so the axis keeps a height when every bin is empty.
    const double top = std::max(1, highest);
    m_plot->xAxis->setRange(0, bins);
    m_plot->yAxis->setRange(m_log->isChecked() ? 0.5 : 0.0, top);
    m_plot->xAxis2->setRange(start, end);
    // The share of all collected values, nulls included.
    m_plot->yAxis2->setRange(0, top / double(m_values.size()));
    m_drawnStart = start;
    m_drawnEnd = end;
    addBars();
    finishDrawing();
}

// Goes back to the full range of the column: DrawAutoRange replaces the start and end in force,
// and DrawRange then fits the height.
void CDlgHistogram::OnRedraw()
{
    withProgress([this] {
        if (CollectValues() == 1)
            DrawAutoRange();
    });
    DrawRange();
}

void CDlgHistogram::OnColumnChanged()
{
    m_chosen = m_column->currentIndex();
    bool collected = false;
    // If this collection fails or is stopped, the chart is not redrawn.
    withProgress([this, &collected] { collected = CollectValues() == 1; });
    if (collected)
        OnRedraw();
}

// Scale and ticker change together, because evenly spaced ticks do not suit a logarithmic axis.
// The drawing methods choose the same lower bounds from m_log, so a redraw keeps the setting.
// Starting at 0.5 and not at 1 leaves a bin with a single value a visible bar.
void CDlgHistogram::OnLogScale()
{
    QCPAxis* axis = m_plot->yAxis;
    if (m_log->isChecked()) {
        axis->setScaleType(QCPAxis::stLogarithmic);
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTickerLog));
        // A logarithmic axis cannot start at 0: its bottom is half a value.
        axis->setRangeLower(0.5);
    } else {
        axis->setScaleType(QCPAxis::stLinear);
        axis->setTicker(QSharedPointer<QCPAxisTicker>(new QCPAxisTicker));
        axis->setRangeLower(0.0);
    }
    m_plot->replot();
}

bool CDlgHistogram::OnOutputHistogram()
{
    QString path = zr::ZrFilePicker::GetSaveFileName(Lang("Output Histogram", "输出直方图"),
                                                     ProcessTools::m_strProjectDir,
                                                     Lang("Bmp (*.bmp)", "位图 (*.bmp)"), this);
    if (path.isEmpty())
        return false;
    // "run" becomes "run.bmp", while "run.png" is kept and saved as PNG. An ending that names no
    // writable image format makes save fail, which is reported below.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".bmp");
    const QPixmap picture = m_plot->toPixmap(m_plot->width(), m_plot->height());
    // The format is the one the extension names.
    if (!picture.save(path)) {
        zrtool::ToolMessage(Lang("The file could not be written:\n%1", "无法写入文件：\n%1").arg(path), this);
        return false;
    }
    return true;
}

// Bars start at whole numbers, so rounding down gives the bin: 3.7 selects bin 3 and highlights 3
// to 4. The check for a finite key must come first, because converting NaN or infinity to int is
// undefined.
void CDlgHistogram::OnChartPress(double key)
{
    const int n = int(m_counts.size());
    if (!std::isfinite(key) || n == 0)
        return;
    const double fb = std::floor(key);
    // Left of the first bar: nothing changes.
    if (fb < 0)
        return;
    // Unlike a click to the left of the bars, this one removes an existing highlight.
    if (fb >= n) {
        // At or right of the closing point: no bin.
        finishDrawing();
        return;
    }
    const int b = int(fb);
    m_highlight = b;
    m_rect->topLeft->setCoords(b, 0.0);
    m_rect->bottomRight->setCoords(b + 1, 1.0);
    m_rect->setVisible(true);
    // The upper limit of a bin is the lower limit of the next; for the last bin, b + 1 equals n.
    const double lower = HistogramBinLower(m_drawnStart, m_drawnEnd, n, b);
    const double upper = HistogramBinLower(m_drawnStart, m_drawnEnd, n, b + 1);
    m_range->setText(QString::asprintf("%.1f - ", lower) + QString::asprintf("%.1f", upper));
    // The share is taken of all collected values, nulls included, as on the right axis: 7 of 200
    // gives 3.50%.
    const double share = m_values.empty() ? 0.0 : m_counts[size_t(b)] * 100.0 / double(m_values.size());
    m_percent->setText(QString::asprintf("%.2f%%", share));
    m_plot->replot();
}

void CDlgHistogram::OnStartKillFocus()
{
    if (!m_startChanged)
        return;
    // Cleared before a message can appear, so another focus loss meanwhile returns at once and
    // does not repeat it.
    m_startChanged = false;
    const QString t = m_startEdit->text().trimmed();
    // The new start is compared with the end in force, not with what stands in the end field.
    // Equal values are refused.
    if (ProcessTools::IsAllNumber(t) != 1 || !(t.toDouble() < m_endText.toDouble())) {
        zrtool::ToolMessage(Lang("Please enter a valid number!", "请输入有效数字！"), this);
        // Back to the value in force.
        const QSignalBlocker block(m_startEdit);
        m_startEdit->setText(m_startText);
        return;
    }
    // Stored as typed, so the text above the chart then reads "5" and not "5.000".
    m_startText = t;
    DrawRange();
}

void CDlgHistogram::OnEndKillFocus()
{
    if (!m_endChanged)
        return;
    m_endChanged = false;
    const QString t = m_endEdit->text().trimmed();
    // The mirror of the start check: the new end must lie above the start in force.
    if (ProcessTools::IsAllNumber(t) != 1 || !(m_startText.toDouble() < t.toDouble())) {
        zrtool::ToolMessage(Lang("Please enter a valid number!", "请输入有效数字！"), this);
        const QSignalBlocker block(m_endEdit);
        m_endEdit->setText(m_endText);
        return;
    }
    m_endText = t;
    DrawRange();
}

void CDlgHistogram::OnCountKillFocus()
{
    if (!m_countChanged)
        return;
    m_countChanged = false;
    if (acceptedBinCount(m_countEdit->text()) == 0) {
        const QSignalBlocker block(m_countEdit);
        m_countEdit->setText(m_countText);
        return;
    }
    // Stored only once accepted, because DrawAutoRange takes its bin count from here and the reset
    // above relies on it being valid.
    m_countText = m_countEdit->text().trimmed();
    DrawRange();
}

bool CDlgHistogram::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusOut) {
        if (watched == m_startEdit)
            OnStartKillFocus();
        else if (watched == m_endEdit)
            OnEndKillFocus();
        else if (watched == m_countEdit)
            OnCountKillFocus();
    }
    // The event is passed on after the handlers, so the edit field still gets its focus loss.
    return CZoralDialogEx::eventFilter(watched, event);
}

void CDlgHistogram::keyPressEvent(QKeyEvent* event)
{
    // Neither Esc nor Enter closes the dialog: only its close box does.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    // Accepted even when the focus is elsewhere, so the base class never gets to act on Enter.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* focus = focusWidget();
        if (focus == m_startEdit || focus == m_endEdit || focus == m_countEdit)
            DrawRange();
        event->accept();
        return;
    }
    CZoralDialogEx::keyPressEvent(event);
}
