/*
 * Draws the curves of one profile pane and ties them to the spreadsheet. The groups in m_groups
 * keep channel numbers and colours between drawings; RebuildCurves turns them into series and axes
 * of m_chart for the database's current line, then ApplyGroupColours and ApplySettings style them
 * and FinishBuild lines the plot up with the sibling panes. Axis pointers and series numbers in a
 * group hold only until the next rebuild. Column changes arrive through the OnChannel... methods
 * or are found by SyncColumns from remembered names. Clicks and drags go out through the callbacks
 * of m_host, each tested before use because it may be unset, and SyncWithGridSelection brings the
 * grid's selection back.
 */
#include "CDlgChartView.h"

#include "ZrProfileDialogs.h"

#include "database/charts/CChartCtrl.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrLine.h"
#include "libs/linedb/ZrRecords.h"
#include "platform/text/ZrLanguage.h"
#include "platform/ui/ZrUiSeams.h"

#include <QFileInfo>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>

namespace {

constexpr double kEmptyMax = -3.4e38;
constexpr double kEmptyMin = 3.4e38;

// Running range of the values met. It starts reversed, min above max, so the first Widen sets both
// ends (5 gives 5..5) and Empty stays true until then.
struct Extent {
    double min = kEmptyMin;
    double max = kEmptyMax;
    void Widen(double v)
    {
        min = std::min(min, v);
        max = std::max(max, v);
    }
    bool Empty() const { return min > max; }
};

// Which samples of a line are drawn. Point k of a series is sample start + k * step, so point
// numbers and sample numbers agree only with the default start 0 and step 1.
struct Window {
    int start = 0;
    int step = 1;
    int count = 0;
};

// Samples start + k * step for k < count of every channel; a master sample
// channel gives its fiducial start and increment. Bad values from a file
// fall back to every sample rather than reading outside the line.
Window SampleWindowOf(ZrLine* line)
{
    Window w;
    const int points = std::max(0, line->GetPointCount());
    w.count = points;
    const int master = line->GetLineMasterSample();
    if (master >= 0 && master < line->GetChannelCount()) {
        if (ZrChannel* ch = line->GetChannel(master)) {
            const int s = ch->GetChannelFidStart();
            const int d = ch->GetChannelIncrement();
            if (s >= 0 && d >= 1 && s <= points) {
                w.start = s;
                w.step = d;
                // Rounded down so that the last sample stays inside the line: 100 points, start 10
                // and step 4 give 22 samples, the last at 10 + 21 * 4 = 94. A start equal to the
                // point count gives none.
                w.count = (points - s) / d;
            }
        }
    }
    return w;
}

double SampleAt(ZrChannel* ch, const Window& w, int k)
{
    // Worked out in 64 bits because start and step come from the file and k * step could overflow
    // an int. An index beyond int counts as a null value.
    const long long index = static_cast<long long>(w.start) + static_cast<long long>(k) * w.step;
    if (index < 0 || index > std::numeric_limits<int>::max())
        return ZR_NULL_VALUE;
    return ch->GetValue(static_cast<int>(index));
}

// Legend label for the curves of a group, taken from the first of its channels the line really
// has. A group of one channel gets an empty label.
QString LegendLabelOf(ZrLine* line, const std::vector<int>& channels)
{
    if (channels.size() < 2)
        return QString();
    for (int c : channels) {
        if (c >= 0 && c < line->GetChannelCount())
            if (ZrChannel* ch = line->GetChannel(c))
                return ch->GetChannelArrayLabel();
    }
    return QString();
}

QString PaneMsg(const char* english, const char* chinese)
{
    return zr::IsEnglish() ? QString::fromUtf8(english) : QString::fromUtf8(chinese);
}

} // namespace

// Takes down the column names as the state SyncColumns compares with next time. Without a database
// the record is marked unknown, so the next sync only records and moves no curves.
void CDlgChartView::RememberColumns(ZrDataBase* db)
{
    m_knownColumns.clear();
    m_columnsKnown = db != nullptr;
    if (!db)
        return;
    const int count = db->GetChannelCount();
    for (int c = 0; c < count; ++c)
        m_knownColumns.push_back(db->GetChannelName(c));
}

// Finds columns inserted or deleted without notice by comparing the column count with the
// remembered one, then moves every curve to the new index of its column's name. Curves whose name
// is gone are dropped. Must run before channel numbers are used against the database.
void CDlgChartView::SyncColumns(ZrDataBase* db)
{
    if (!db)
        return;
    const int count = db->GetChannelCount();
    // Same number of columns: nothing was inserted or deleted (a renamed
    // column keeps its curves).
    if (!m_columnsKnown || count == m_knownColumns.size()) {
        RememberColumns(db);
        return;
    }
    // Every column went ("Delete All Columns"): the curves go without a word.
    if (count == 0) {
        m_groups.clear();
        RememberColumns(db);
        return;
    }
    int dropped = 0;
    // Both loops run backwards so that erasing an entry leaves the indices still to be visited
    // unchanged.
    for (std::size_t gi = m_groups.size(); gi-- > 0;) {
        ProfileCurveGroup& g = m_groups[gi];
        for (std::size_t k = g.channels.size(); k-- > 0;) {
            const int old = g.channels[k];
            // The old number leads to the remembered name, and the name to the present number.
            // With columns A, B, C and a new one put before B, a curve on 1 becomes 2.
            const int now = old >= 0 && old < m_knownColumns.size() ? db->GetChannelIndex(m_knownColumns[old]) : -1;
            if (now >= 0 && now < count) {
                g.channels[k] = now;
                continue;
            }
            // The colour goes with its channel, keeping the two lists parallel, and returns to the
            // palette. A colour list may be shorter than the channel list, hence the test.
            if (k < g.colours.size()) {
                m_palette.Release(g.colours[k]);
                g.colours.erase(g.colours.begin() + std::ptrdiff_t(k));
            }
            g.channels.erase(g.channels.begin() + std::ptrdiff_t(k));
        }
        if (g.channels.empty()) {
            zr::profile::RemoveGroupAt(m_groups, gi);
            ++dropped;
        }
    }
    // Only now may the names be replaced: the loop above needed the old ones to translate the old
    // numbers.
    RememberColumns(db);
    if (dropped > 0) {
        zr::ZrMessageBox::Warning(PaneMsg("%1 profile curve group(s) were removed with their columns.",
                                          "%1个剖面曲线组随其列一起被移除。")
                                      .arg(dropped),
                                  PaneMsg("Profile", "剖面"), this);
    }
}

// The chart is a child widget, so Qt deletes it with the pane and the destructor has nothing to
// do.
CDlgChartView::CDlgChartView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CDlgChartView"));
    setMinimumHeight(0);
    m_chart = new CChartCtrl(this);
    m_chart->setObjectName(QStringLiteral("ProfileChart"));
    m_chart->setGeometry(rect());
}

CDlgChartView::~CDlgChartView() = default;

void CDlgChartView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_chart->setGeometry(rect());
    // Before the first build there is nothing to lay out. Afterwards the selection band and marker
    // are set again, since they are kept as pixels; this must follow the alignment and the render
    // that fix the new scale.
    if (m_built) {
        AlignPlotAreas();
        m_chart->Render();
        SyncWithGridSelection();
        m_chart->update();
    }
}

// Only stores the options; they show after the next ApplySettings, which RebuildCurves also runs.
void CDlgChartView::SetAxisOptions(int xBands, int yBands, int xGrid, int yGrid)
{
    m_xBands = xBands;
    m_yBands = yBands;
    m_xGrid = xGrid;
    m_yGrid = yGrid;
}

// Throws the whole drawing away and makes it anew from m_groups for the current line. With no
// database or line the chart is left empty but the groups stay, so the curves return with the next
// line.
void CDlgChartView::RebuildCurves()
{
    m_built = 1;
    if (!m_groups.empty() && m_host.layout)
        m_host.layout(1);
    if (m_host.claimCurrent)
        m_host.claimCurrent(this);
    m_chart->RemoveAll();
    for (ProfileCurveGroup& g : m_groups) {
        // Reset before any early return, so that no group points at an axis or series of the
        // discarded drawing. A channel that is not drawn keeps -1, which holds seriesIds parallel
        // to channels.
        g.yAxis = nullptr;
        g.seriesIds.assign(g.channels.size(), -1);
    }
    ZrDataBase* db = m_host.database ? m_host.database() : nullptr;
    SyncColumns(db);
    ZrLine* line = db ? db->GetCurLine() : nullptr;
    if (!line) {
        m_chart->Render();
        m_chart->update();
        return;
    }
    m_chart->SetTitle(line->GetLineFullName());
    const Window w = SampleWindowOf(line);
    // All axes are made before any series, because a group may be linked to the axis of a group
    // further down the list.
    for (ProfileCurveGroup& g : m_groups)
        g.yAxis = m_chart->AddAxis();
    CChartAxis* xAxis = m_chart->GetXAxis();
    const int lineChannels = line->GetChannelCount();
    // With a valid X channel its values give the x of each point; otherwise x is the point number.
    // An X channel the current line lacks falls back to point numbers.
    const bool xMode = m_xChannel >= 0 && m_xChannel < lineChannels;
    for (std::size_t gi = 0; gi < m_groups.size(); ++gi) {
        ProfileCurveGroup& g = m_groups[gi];
        const QString label = LegendLabelOf(line, g.channels);
        // Declared per group, not per channel, so the ranges grow over all channels of the group.
        Extent ey, ex;
        // A link outside the list means the group uses its own axis. A new group links to itself,
        // which comes to the same.
        const bool linkInside = g.yAxisLink >= 0 && std::size_t(g.yAxisLink) < m_groups.size();
        CChartAxis* yAxis = linkInside ? m_groups[std::size_t(g.yAxisLink)].yAxis : g.yAxis;
        for (std::size_t k = 0; k < g.channels.size(); ++k) {
            const int c = g.channels[k];
            if (c < 0 || c >= lineChannels)
                continue;
            ZrChannel* ch = line->GetChannel(c);
            if (!ch)
                continue;
            CChartSeries* series = m_chart->AddSeries();
            series->SetName(ch->GetChannelName(), label);
            if (xMode) {
                ZrChannel* xc = line->GetChannel(m_xChannel);
                if (!xc)
                    continue;
                std::vector<CChartData> pts(std::size_t(w.count));
                for (int p = 0; p < w.count; ++p) {
                    const double x = SampleAt(xc, w, p);
                    const double y = SampleAt(ch, w, p);
                    pts[std::size_t(p)] = {x, y};
                    // Null values stay in the point list, so that point numbers still match
                    // samples, but do not count for the ranges.
                    if (x != ZR_NULL_VALUE)
                        ex.Widen(x);
                    if (y != ZR_NULL_VALUE)
                        ey.Widen(y);
                }
                series->SetPoints(std::move(pts));
            } else {
                std::vector<CChartData> pts(std::size_t(w.count));
                for (int p = 0; p < w.count; ++p) {
                    const double y = SampleAt(ch, w, p);
                    pts[std::size_t(p)] = {double(p), y};
                    if (y != ZR_NULL_VALUE)
                        ey.Widen(y);
                }
                series->SetPoints(std::move(pts));
                ex.min = 0;
                // Points run from 0 to count - 1. With one point or none the end is 1, so that the
                // axis never has zero length.
                ex.max = w.count >= 2 ? w.count - 1 : 1;
            }
            series->SetXAxis(xAxis);
            series->SetYAxis(yAxis);
            // A curve with only nulls still needs a usable axis: 0..1, which the margin below
            // turns into -0.1..1.1.
            if (ey.Empty()) {
                ey.min = 0;
                ey.max = 1;
            }
            // A tenth of the range is left free above and below: values 0..10 give -1..11.
            const double margin = 0.1 * (ey.max - ey.min);
            double lo = ey.min - margin;
            double hi = ey.max + margin;
            // The axis may already carry other curves, of this group or of one linked to it, so
            // its range is only widened: -5..8 joined with -1..11 becomes -5..11. An axis with
            // minimum above maximum has no range to join.
            if (yAxis->Minimum() <= yAxis->Maximum()) {
                lo = std::min(lo, yAxis->Minimum());
                hi = std::max(hi, yAxis->Maximum());
            }
            yAxis->SetRange(lo, hi, CChartAxis::Vertical);
            // The series was added last, so its number is the count less one. ChannelOfSeries
            // relies on this to get from a series back to its channel.
            g.seriesIds[k] = m_chart->GetSeriesCount() - 1;
        }
        // All curves share one X axis, and the first group alone decides its range.
        if (gi == 0) {
            if (ex.Empty())
                xAxis->SetRange(0, 1, CChartAxis::Horizontal);
            else
                xAxis->SetRange(ex.min, ex.max, CChartAxis::Horizontal);
        }
    }
    ApplyGroupColours();
    ApplySettings();
}

// Adds the channels as one new group and redraws. False when there is no current line or no
// channel; no group is added then, though the pane already counts as built and has claimed to be
// current.
bool CDlgChartView::BuildGroupCurves(std::vector<int> channels)
{
    m_built = 1;
    if (m_host.claimCurrent)
        m_host.claimCurrent(this);
    ZrDataBase* db = m_host.database ? m_host.database() : nullptr;
    SyncColumns(db);
    ZrLine* line = db ? db->GetCurLine() : nullptr;
    if (!line || channels.empty())
        return false;
    ProfileCurveGroup g;
    g.channels = std::move(channels);
    // Every channel gets a colour now, drawn or not, so that colours stay
    // parallel to channels whatever the line holds.
    for (std::size_t k = 0; k < g.channels.size(); ++k)
        g.colours.push_back(m_palette.Take());
    // The index the group is about to get, so it starts out linked to itself and draws on its own
    // axis.
    g.yAxisLink = int(m_groups.size());
    m_groups.push_back(std::move(g));
    // A full rebuild keeps the axes, links and colours in one place; the
    // cost is one pass over the pane's channels, the same order as drawing.
    RebuildCurves();
    if (m_host.layout)
        m_host.layout(1);
    m_chart->setFocus();
    return true;
}

// A channel is drawn once per pane; one already held by some group is ignored.
void CDlgChartView::AddChannelCurve(int channel)
{
    for (const ProfileCurveGroup& g : m_groups)
        if (g.Holds(channel))
            return;
    BuildGroupCurves({channel});
}

// Makes one group of the channels the pane does not hold yet, each once: with 5 already drawn, 3,
// 5, 3 becomes a group of 3 alone. No group is made when nothing is left.
void CDlgChartView::AddChannelGroup(const std::vector<int>& channels)
{
    std::vector<int> fresh;
    for (int c : channels) {
        const bool held = std::any_of(m_groups.begin(), m_groups.end(),
                                      [c](const ProfileCurveGroup& g) { return g.Holds(c); });
        if (!held && std::find(fresh.begin(), fresh.end(), c) == fresh.end())
            fresh.push_back(c);
    }
    if (!fresh.empty())
        BuildGroupCurves(std::move(fresh));
}

// Appends a stored group without drawing it; the caller has to rebuild afterwards. Channels the
// database does not have are left out, and false means none remained and the pane is unchanged.
bool CDlgChartView::RestoreGroup(ProfileCurveGroup group)
{
    ZrDataBase* db = m_host.database ? m_host.database() : nullptr;
    SyncColumns(db);
    const int count = db ? db->GetChannelCount() : 0;
    std::vector<int> kept;
    std::vector<std::int32_t> colours;
    for (std::size_t k = 0; k < group.channels.size(); ++k) {
        const int c = group.channels[k];
        if (c < 0 || c >= count)
            continue;
        kept.push_back(c);
        // The colour is taken by the old position k, so it follows its channel when others are
        // left out: channels 2, 99, 4 with colours a, b, c become 2, 4 with a, c if 99 does not
        // exist.
        if (k < group.colours.size())
            colours.push_back(group.colours[k]);
    }
    if (kept.empty())
        return false;
    // Channels the stored list gave no colour for take free palette colours.
    while (colours.size() < kept.size())
        colours.push_back(m_palette.Take());
    group.channels = std::move(kept);
    group.colours = std::move(colours);
    // A base the logarithm cannot use falls back to 10.
    if (!std::isfinite(group.logBase) || group.logBase <= 0.0 || group.logBase == 1.0)
        group.logBase = 10.0;
    // Numbers and pointers from an earlier drawing mean nothing in this chart; the rebuild fills
    // them.
    group.seriesIds.clear();
    group.yAxis = nullptr;
    m_groups.push_back(std::move(group));
    return true;
}

// Takes the channel out of every group holding it and drops groups left empty, walking backwards
// because entries are erased on the way. Colours return to the palette. Nothing is redrawn when no
// group held the channel.
void CDlgChartView::RemoveChannelCurve(int channel)
{
    bool removed = false;
    for (std::size_t gi = m_groups.size(); gi-- > 0;) {
        ProfileCurveGroup& g = m_groups[gi];
        for (std::size_t k = g.channels.size(); k-- > 0;) {
            if (g.channels[k] != channel)
                continue;
            if (k < g.colours.size()) {
                m_palette.Release(g.colours[k]);
                g.colours.erase(g.colours.begin() + std::ptrdiff_t(k));
            }
            g.channels.erase(g.channels.begin() + std::ptrdiff_t(k));
            removed = true;
        }
        if (g.channels.empty())
            zr::profile::RemoveGroupAt(m_groups, gi);
    }
    if (!removed)
        return;
    RebuildCurves();
    // RebuildCurves calls for the layout only while there are groups, so the emptied pane has to
    // be reported here.
    if (m_groups.empty() && m_host.layout)
        m_host.layout(0);
}

// Removes the whole group containing the channel, the other channels in it too. Only the first
// such group is taken, and the loop must end there because the removal changes the list it walks.
void CDlgChartView::RemoveChannelGroup(int channel)
{
    for (std::size_t gi = 0; gi < m_groups.size(); ++gi) {
        if (!m_groups[gi].Holds(channel))
            continue;
        // The colours are given back while the group still exists.
        for (std::int32_t c : m_groups[gi].colours)
            m_palette.Release(c);
        zr::profile::RemoveGroupAt(m_groups, gi);
        RebuildCurves();
        if (m_groups.empty() && m_host.layout)
            m_host.layout(0);
        return;
    }
}

bool CDlgChartView::IsInMultiChannelGroup(int channel) const
{
    for (const ProfileCurveGroup& g : m_groups)
        if (g.Holds(channel))
            return g.channels.size() >= 2;
    return false;
}

// Empties the chart directly rather than through RebuildCurves, so neither the database nor the
// current line is asked. The settings of the pane's axes stay.
void CDlgChartView::ClearCurves()
{
    m_groups.clear();
    m_chart->RemoveAll();
    m_chart->Render();
    m_chart->update();
    if (m_host.layout)
        m_host.layout(0);
}

// The names are read here, so the column must already be in the database when this is called. The
// curves are not redrawn.
void CDlgChartView::OnChannelInserted(int position)
{
    zr::profile::OnChannelInserted(m_groups, position);
    // The groups are already adjusted. With the old names kept, the next SyncColumns would see a
    // different count and translate the new numbers as if they were old ones.
    RememberColumns(m_host.database ? m_host.database() : nullptr);
}

// Returns what the helper reports as gone, which also decides whether an empty pane is handed to
// the layout. The names are refreshed before the rebuild, so that its SyncColumns finds nothing
// left to do.
int CDlgChartView::OnChannelDeleted(int index)
{
    const int gone = zr::profile::OnChannelDeleted(m_groups, index, m_palette);
    RememberColumns(m_host.database ? m_host.database() : nullptr);
    if (m_built)
        RebuildCurves();
    if (gone > 0 && m_groups.empty() && m_host.layout)
        m_host.layout(0);
    return gone;
}

// Same as OnChannelDeleted for several columns, with one redraw at the end. The indices all refer
// to the columns as they were before the deletion and may come unsorted or repeated.
int CDlgChartView::OnChannelsDeleted(std::vector<int> indices)
{
    // Highest first, so that each removal leaves the lower indices valid. For 2 and 5, taking 2
    // first would turn 5 into 4. Sorting also puts duplicates side by side for unique.
    std::sort(indices.begin(), indices.end(), std::greater<int>());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    int gone = 0;
    for (int index : indices) {
        if (index < 0)
            continue;
        gone += zr::profile::OnChannelDeleted(m_groups, index, m_palette);
        // The X channel follows its column: 6 becomes 5 when 5 goes and 4 when 2 goes. If the
        // column itself goes, -1 returns the pane to point numbers.
        if (m_xChannel == index)
            m_xChannel = -1;
        else if (m_xChannel > index)
            --m_xChannel;
    }
    RememberColumns(m_host.database ? m_host.database() : nullptr);
    if (m_built)
        RebuildCurves();
    if (gone > 0 && m_groups.empty() && m_host.layout)
        m_host.layout(0);
    return gone;
}

// Gives every drawn series the colour of its channel and the group's own axis the colour of its
// first drawn series. Needs the series numbers set by RebuildCurves.
void CDlgChartView::ApplyGroupColours()
{
    for (std::size_t gi = 0; gi < m_groups.size(); ++gi) {
        ProfileCurveGroup& g = m_groups[gi];
        CChartSeries* first = nullptr;
        for (std::size_t k = 0; k < g.seriesIds.size(); ++k) {
            CChartSeries* s = m_chart->GetSeries(g.seriesIds[k]);
            if (!s)
                continue;
            // A stored list shorter than the group never is read past its
            // end: the missing curves take the palette colour of their place.
            const std::int32_t ref = g.ColourAt(k, ZrProfilePalette::Colours()[k % ZrProfilePalette::kSize]);
            s->SetColour(ColourFromRef(ref));
            // Colours that came from a stored group or a dialog were not taken from the palette,
            // so they are marked here as in use.
            m_palette.MarkUsed(ref);
            if (!first)
                first = s;
        }
        if (first && g.yAxis)
            g.yAxis->SetColour(first->GetColour());
    }
}

// Carries the pane options and each group's line settings into the existing chart and redraws. It
// reads no channel data, so a change of style needs no rebuild.
void CDlgChartView::ApplySettings()
{
    m_chart->ShowXBands(m_xBands);
    m_chart->ShowYBands(m_yBands);
    m_chart->ShowXGrid(m_xGrid);
    m_chart->ShowYGrid(m_yGrid);
    // Axes whose range was already worked out in this pass. The list spans all groups because
    // linked groups share an axis; UpdateYRange is told whether a series is the first met on its
    // axis.
    std::vector<CChartAxis*> met;
    for (ProfileCurveGroup& g : m_groups) {
        CChartSeries* first = nullptr;
        int noteLog = 0;
        double noteBase = 10.0;
        std::vector<CChartSeries*> series;
        for (int id : g.seriesIds)
            if (CChartSeries* s = m_chart->GetSeries(id))
                series.push_back(s);
        if (!series.empty()) {
            first = series.front();
            // Read before the loop below overwrites them, so that switching the logarithm off or
            // changing its base can still be noticed.
            noteLog = first->GetLogScale();
            noteBase = first->GetLogBase();
        }
        for (CChartSeries* s : series) {
            s->SetDashStyle(std::clamp(g.lineType, 0, 4));
            // The stored values are list positions from 0, clamped so that a bad stored one stays
            // in range. Widths 0..3 become 1..4, and symbol sizes 0, 1, 2 become 2, 4, 6.
            s->SetWidth(std::clamp(g.lineWidth, 0, 3) + 1);
            s->SetBreakAtNull(g.breakAtNull);
            s->SetDecimate(g.decimate);
            s->SetShowSymbols(g.dataId);
            s->SetSymbol(std::clamp(g.symbol, 0, 3));
            s->SetSymbolSize(std::max(2, 2 * std::clamp(g.symbolSize, 0, 2) + 2));
            s->SetLogScale(g.log);
            s->SetLogBase(g.logBase);
        }
        // The Y range has to be worked out again when a logarithm is in use, or when it or its
        // base has just changed. Otherwise the linear range from RebuildCurves stands.
        if (first && (g.log || noteLog != g.log || noteBase != g.logBase)) {
            for (CChartSeries* s : series) {
                CChartAxis* axis = s->GetYAxis();
                const bool fresh = std::find(met.begin(), met.end(), axis) == met.end();
                s->UpdateYRange(fresh);
                if (fresh)
                    met.push_back(axis);
            }
        }
        if (first && g.yAxis) {
            g.yAxis->SetPenStyle(first->GetDashStyle());
            g.yAxis->SetPenWidth(first->GetWidth());
        }
    }
    FinishBuild();
}

void CDlgChartView::FinishBuild()
{
    // A hidden pane gets its resize event only when shown: keep the chart
    // at the pane's size for renders done before that.
    if (m_chart->geometry() != rect())
        m_chart->setGeometry(rect());
    // Before Render, because the alignment may move the plot edges of this chart, and it leaves
    // drawing this one to its caller.
    AlignPlotAreas();
    m_chart->Render();
    m_chart->update();
}

// Gives all built panes the same left and right plot edges, so that equal x lie above one another.
// The narrowest common span wins: plots at 40..900 and 55..880 both get 55..880.
void CDlgChartView::AlignPlotAreas()
{
    std::vector<CDlgChartView*> panes;
    if (m_host.siblings)
        panes = m_host.siblings();
    // The host may not list this pane, or may have no list at all; it takes part in any case.
    if (std::find(panes.begin(), panes.end(), this) == panes.end())
        panes.push_back(this);
    int left = -99999999;
    int right = 99999999;
    for (CDlgChartView* p : panes) {
        if (!p || !p->m_built)
            continue;
        const auto [l, r] = p->m_chart->Layout(p->m_chart->rect());
        left = std::max(left, l);
        right = std::min(right, r);
    }
    for (CDlgChartView* p : panes) {
        if (!p || !p->m_built)
            continue;
        // Panes whose edges already fit are not drawn again. This pane gets its edges but no
        // Render, as the callers do that next.
        if (p->m_chart->PlotEdges() != std::make_pair(left, right)) {
            p->m_chart->SetPlotEdges(left, right);
            if (p != this) {
                p->m_chart->Render();
                p->m_chart->update();
            }
        }
    }
}

QImage CDlgChartView::RenderImage() const
{
    // At least one pixel each way, since a QImage of zero size is null and cannot be painted on.
    const QSize size = this->size().expandedTo(QSize(1, 1));
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    m_chart->RenderTo(painter, QRect(QPoint(0, 0), size));
    return image;
}

// The extension alone picks the format, in upper or lower case. With anything but png or bmp
// nothing is written and the result is false, as it is when saving fails.
bool CDlgChartView::SaveImage(const QString& path) const
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    const char* format = nullptr;
    if (suffix == QLatin1String("png"))
        format = "PNG";
    else if (suffix == QLatin1String("bmp"))
        format = "BMP";
    if (!format)
        return false;
    return RenderImage().save(path, format);
}

QString CDlgChartView::CommandText(int id)
{
    switch (id) {
    case kCmdZoomLock: return PaneMsg("Coordinate Lock (Zoom)", "坐标锁定(缩放)");
    case kCmdSyncLock: return PaneMsg("Coordinate Lock (Synchronous Zoom)", "坐标锁定(同步缩放)");
    case kCmdUnlock: return PaneMsg("Unlock", "解锁");
    case kCmdInitialStatus: return PaneMsg("Initial Status", "初始状态");
    case kCmdRefresh: return PaneMsg("Refresh", "刷新");
    case kCmdOutputImage: return PaneMsg("Output Profile Curves", "输出剖面曲线");
    case kCmdSettings: return PaneMsg("Profile Curve Settings", "剖面曲线设置");
    case kCmdRemoveCurves: return PaneMsg("Remove Profile Curve", "移除剖面曲线");
    case kCmdWindowSplit: return PaneMsg("Window Split", "窗口分割");
    default: return QString();
    }
}

// Decides which menu entries are live. A lock can be chosen only while it is off, and Unlock only
// while either is on.
bool CDlgChartView::IsCommandEnabled(int id) const
{
    switch (id) {
    case kCmdZoomLock: return !m_chart->GetZoomLock();
    case kCmdSyncLock: return !m_chart->GetSyncLock();
    case kCmdUnlock: return m_chart->GetZoomLock() || m_chart->GetSyncLock();
    case kCmdInitialStatus:
    case kCmdRefresh:
    case kCmdOutputImage: return true;
    case kCmdSettings:
    case kCmdRemoveCurves: return !m_groups.empty();
    case kCmdWindowSplit: return m_host.canSplit && m_host.canSplit();
    default: return false;
    }
}

// True means the number was a known command, not that something was done: a cancelled file choice
// or an empty pane also gives true. Conditions are tested again here because a call need not come
// from the menu.
bool CDlgChartView::OnPaneCommand(int id)
{
    switch (id) {
    case kCmdZoomLock:
        // The two locks exclude each other, so setting one always clears the other.
        m_chart->SetZoomLock(1);
        m_chart->SetSyncLock(0);
        return true;
    case kCmdSyncLock:
        m_chart->SetZoomLock(0);
        m_chart->SetSyncLock(1);
        // The siblings take over this pane's zoom and position at once instead of waiting for the
        // next wheel turn.
        PropagateZoom(true);
        return true;
    case kCmdUnlock:
        m_chart->SetZoomLock(0);
        m_chart->SetSyncLock(0);
        return true;
    case kCmdInitialStatus:
        m_chart->SetZoom(1.0, 1.0);
        m_chart->SetOffsets(0, 0);
        RebuildCurves();
        return true;
    case kCmdRefresh:
        Refresh();
        return true;
    case kCmdSettings:
        if (!m_groups.empty())
            RunProfileCurveSettings(*this);
        return true;
    case kCmdRemoveCurves:
        if (!m_groups.empty())
            RunRemoveProfileCurves(*this);
        return true;
    case kCmdWindowSplit:
        if (m_host.canSplit && m_host.canSplit() && m_host.split)
            m_host.split();
        return true;
    case kCmdOutputImage: {
        const QString path = zr::ZrFilePicker::GetSaveFileName(
            CommandText(kCmdOutputImage), ProcessTools::m_strProjectDir,
            PaneMsg("Bmp (*.bmp);;Png (*.png)", "Bmp (*.bmp);;Png (*.png)"), this);
        if (path.isEmpty())
            return true;
        // Without an extension the picture goes out as a bitmap.
        const QString target = QFileInfo(path).suffix().isEmpty() ? path + QStringLiteral(".bmp") : path;
        SaveImage(target);
        return true;
    }
    default:
        return false;
    }
}

// Brings the sibling panes that have curves to this pane's position, and to its zoom too if asked.
// Their picture is redrawn but their curves are not rebuilt.
void CDlgChartView::PropagateZoom(bool withZoom)
{
    if (!m_host.siblings)
        return;
    const auto [zx, zy] = m_chart->GetZoom();
    const auto [ox, oy] = m_chart->GetOffsets();
    const QRect plot = m_chart->PlotRect();
    // At least 1, because they are divisors below.
    const double w = std::max(1, plot.width());
    const double h = std::max(1, plot.height());
    for (CDlgChartView* p : m_host.siblings()) {
        if (!p || p == this || p->m_chart->GetSeriesCount() == 0)
            continue;
        const QRect other = p->m_chart->PlotRect();
        if (withZoom)
            p->m_chart->SetZoom(zx, zy);
        // Offsets are pixels, so they are scaled to the other plot's size: 50 in a plot 500 wide
        // becomes 25 in one 250 wide.
        p->m_chart->SetOffsets(int(ox / w * other.width()), int(oy / h * other.height()));
        p->m_chart->Render();
        p->m_chart->update();
    }
}

// Channel number behind a chart series, or -1 when no group owns it.
int CDlgChartView::ChannelOfSeries(int series) const
{
    for (const ProfileCurveGroup& g : m_groups) {
        for (std::size_t k = 0; k < g.seriesIds.size(); ++k)
            if (g.seriesIds[k] == series)
                return k < g.channels.size() ? g.channels[k] : -1;
    }
    return -1;
}

// The series the mouse and marker work on: the one named like the grid's current column, else the
// one last remembered, else the first. Without a current column it is the first straight away. -1
// means the chart has no series. A match by name is remembered.
int CDlgChartView::GetCurrentSeriesIndex()
{
    const int count = m_chart->GetSeriesCount();
    const int column = m_host.currentColumn ? m_host.currentColumn() : -1;
    if (column < 0)
        return count > 0 ? 0 : -1;
    ZrDataBase* db = m_host.database ? m_host.database() : nullptr;
    if (db && column < db->GetChannelCount()) {
        const QString name = db->GetChannelName(column);
        for (int i = 0; i < count; ++i) {
            if (m_chart->GetSeries(i)->GetName() == name) {
                m_rememberedSeries = i;
                return i;
            }
        }
    }
    if (m_rememberedSeries >= 0 && m_rememberedSeries < count)
        return m_rememberedSeries;
    return count > 0 ? 0 : -1;
}

// Point number belonging to a horizontal pixel, or -1. It is not checked against the length of a
// series, so callers compare it with GetPointCount first.
int CDlgChartView::PointUnder(double deviceX)
{
    CChartAxis* xAxis = m_chart->FindXAxis();
    if (!xAxis)
        return -1;
    const double v = xAxis->PixelToValue(deviceX);
    if (!std::isfinite(v))
        return -1;
    ZrDataBase* db = m_host.database ? m_host.database() : nullptr;
    ZrLine* line = db ? db->GetCurLine() : nullptr;
    const bool xMode = line && m_xChannel >= 0 && m_xChannel < line->GetChannelCount();
    if (!xMode) {
        // The nearest point number: cutting the fraction off would give a
        // click just left of a point's pixel to the point before it. Right
        // of the last point picks the last.
        const double top = std::floor(xAxis->Maximum());
        // A value of 6.6 gives point 7, and 12.3 on an axis ending at 9 gives 9. The negated test
        // below also turns away a value that is not a number.
        const double e = std::min(std::floor(v + 0.5), top);
        if (!(e >= 0) || e > std::numeric_limits<int>::max())
            return -1;
        return static_cast<int>(e);
    }
    // The remembered series comes first, so that a drag goes on measuring against the curve it
    // began on even if another lies nearer.
    const int current = m_rememberedSeries >= 0 && m_rememberedSeries < m_chart->GetSeriesCount()
                            ? m_rememberedSeries
                            : GetCurrentSeriesIndex();
    const CChartSeries* series = current >= 0 ? m_chart->GetSeries(current) : nullptr;
    if (!series)
        return -1;
    const std::vector<CChartData>& points = series->Points();
    int best = -1;
    double bestDistance = std::numeric_limits<double>::infinity();
    // Every point is looked at because x from a channel need not be sorted. At equal distance the
    // earlier point stays; points without x are passed over.
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (ChartIsMissing(points[i].x))
            continue;
        const double d = std::fabs(points[i].x - v);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// Puts the marker on a point in the colour of its series. When the point does not exist or its
// pixel position is negative, the old marker stays and the result is false.
bool CDlgChartView::MarkPoint(int series, int index)
{
    const CChartSeries* s = m_chart->GetSeries(series);
    if (!s || index < 0 || std::size_t(index) >= s->GetPointCount())
        return false;
    const QPointF at = s->PointToPixel(std::size_t(index));
    if (at.x() < 0 || at.y() < 0)
        return false;
    m_chart->SetMarker(at.x(), at.y(), s->GetColour());
    return true;
}

// Moves the active mark to this pane. Only charts whose state changes are repainted.
void CDlgChartView::ShowFocusBar()
{
    std::vector<CDlgChartView*> panes;
    if (m_host.siblings)
        panes = m_host.siblings();
    for (CDlgChartView* p : panes) {
        if (p && p != this && p->m_chart->GetActive()) {
            p->m_chart->SetActive(0);
            p->m_chart->update();
        }
    }
    if (!m_chart->GetActive()) {
        m_chart->SetActive(1);
        m_chart->update();
    }
}

void CDlgChartView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    ShowFocusBar();
}

// With a lock on, a left press starts dragging the picture. Otherwise it picks the point under the
// cursor, makes the nearest curve's column current and selects the cell in the grid; m_pressPoint
// then anchors the range a drag selects.
void CDlgChartView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    if (m_host.makeCurrent)
        m_host.makeCurrent(this);
    ShowFocusBar();
    m_chart->update();
    const QPoint at = event->position().toPoint();
    event->accept();
    if (m_chart->GetZoomLock() || m_chart->GetSyncLock()) {
        m_chart->BeginDrag(at);
        return;
    }
    m_pressed = 1;
    // Cleared before the early returns, so that a press which hits no point leaves no anchor for
    // the following moves.
    m_pressPoint = -1;
    m_currentPoint = -1;
    if (!m_chart->FindXAxis() || GetCurrentSeriesIndex() < 0) {
        m_chart->SetSelection(-1, -1);
        m_chart->SetMarker(-1, -1, QColor());
        m_chart->update();
        return;
    }
    if (!m_chart->PlotRect().contains(at))
        return;
    const int e = PointUnder(at.x());
    if (e < 0) {
        m_chart->update();
        return;
    }
    // The curve nearest the click in y at that point becomes the
    // spreadsheet's current column.
    int nearest = -1;
    double best = 3.4e38;
    for (int i = 0; i < m_chart->GetSeriesCount(); ++i) {
        const QPointF p = m_chart->GetSeries(i)->PointToPixel(std::size_t(e));
        if (p.y() < 0)
            continue;
        const double d = std::fabs(p.y() - at.y());
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    if (nearest >= 0) {
        const int channel = ChannelOfSeries(nearest);
        if (m_host.setCurrentColumn)
            m_host.setCurrentColumn(channel < 0 ? 0 : channel);
    }
    // Asked after the host was told the new column, since the lookup goes by the current column's
    // name and should find the curve just clicked.
    const int current = GetCurrentSeriesIndex();
    // A drag keeps to this series.
    m_rememberedSeries = current;
    const CChartSeries* series = m_chart->GetSeries(current);
    if (series && std::size_t(e) < series->GetPointCount()) {
        MarkPoint(current, e);
        m_pressPoint = e;
        const int column = m_host.currentColumn ? std::max(0, m_host.currentColumn()) : 0;
        if (m_host.selectCells)
            m_host.selectCells(column, e, e, e, true);
    }
    m_chart->update();
}

// Extends the selection while the left button is down. Nothing happens until the cursor reaches
// another point, so small moves neither repaint nor bother the grid.
void CDlgChartView::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed != 1 || !m_built || m_chart->GetZoomLock() || m_chart->GetSyncLock()) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const int e = PointUnder(event->position().x());
    const int current = m_rememberedSeries;
    const CChartSeries* series = m_chart->GetSeries(current);
    if (e < 0 || !series || std::size_t(e) >= series->GetPointCount() || e == m_currentPoint)
        return;
    const double oldX = m_chart->MarkerX();
    const double oldY = m_chart->MarkerY();
    MarkPoint(current, e);
    m_currentPoint = e;
    if (m_pressPoint != -1 && m_host.selectCells) {
        const int column = m_host.currentColumn ? std::max(0, m_host.currentColumn()) : 0;
        // Ordered, because a drag may run to the left: pressed at 8 and now at 3, rows 3 to 8 are
        // selected, with 3 passed separately as the point under the cursor.
        m_host.selectCells(column, std::min(m_pressPoint, e), std::max(m_pressPoint, e), e, false);
    }
    if (m_chart->MarkerX() != oldX || m_chart->MarkerY() != oldY)
        m_chart->update();
}

void CDlgChartView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = 0;
        if (m_chart->IsDragging()) {
            m_chart->EndDrag(event->position().toPoint());
            // Dragging shifts the picture without changing its scale, so the siblings take only
            // the offsets.
            if (m_chart->GetSyncLock())
                PropagateZoom(false);
        }
    }
    QWidget::mouseReleaseEvent(event);
}

// Mirrors the rows selected in the grid as a band on the chart, using row numbers as point
// numbers. The rows last mirrored are kept to tell which end of the selection moved.
void CDlgChartView::SyncWithGridSelection()
{
    int top = -1;
    int bottom = -1;
    if (!m_host.selectedRows || !m_host.selectedRows(top, bottom) || top < 0 || bottom < top)
        return;
    ZrDataBase* db = m_host.database ? m_host.database() : nullptr;
    if (!db)
        return;
    // The record is cleared first and written back only at the end, so that an early return does
    // not leave rows noted that were not mirrored.
    const int formerTop = m_mirrorTop;
    const int formerBottom = m_mirrorBottom;
    m_mirrorTop = -1;
    m_mirrorBottom = -1;
    const int column = m_host.currentColumn ? m_host.currentColumn() : -1;
    const QString name = column >= 0 && column < db->GetChannelCount() ? db->GetChannelName(column) : QString();
    int named = -1;
    for (int i = 0; !name.isEmpty() && i < m_chart->GetSeriesCount(); ++i) {
        if (m_chart->GetSeries(i)->GetName() == name) {
            named = i;
            break;
        }
    }
    // The band over the x of the rows on one series; false when they have none.
    auto bandOver = [this, top, bottom](int series) {
        const CChartSeries* s = m_chart->GetSeries(series);
        double lo = 0;
        double hi = 0;
        s->GetXRange(std::size_t(top), std::size_t(bottom), lo, hi);
        if (lo > hi)
            return false;
        m_chart->SetSelection(s->XToPixel(lo), s->XToPixel(hi));
        return true;
    };
    if (named >= 0) {
        if (!bandOver(named))
            return;
        // The marker goes to the end of the selection that moved.
        const bool topMoved = top != formerTop;
        // After 3..8 a selection 3..10 moved at the bottom, so the marker goes to 10. If both ends
        // moved, it is placed only for a single row; a longer selection leaves it where it was.
        const bool bottomMoved = bottom != formerBottom;
        if (topMoved && !bottomMoved)
            MarkPoint(named, top);
        else if (bottomMoved && !topMoved)
            MarkPoint(named, bottom);
        else if (top == bottom)
            MarkPoint(named, top);
    } else {
        // The current column has no curve here, so no point can carry the marker and only the band
        // is shown.
        m_chart->SetMarker(-1, -1, QColor());
        for (int i = 0; i < m_chart->GetSeriesCount(); ++i)
            if (!bandOver(i))
                return;
    }
    m_mirrorTop = top;
    m_mirrorBottom = bottom;
    m_chart->update();
}

void CDlgChartView::wheelEvent(QWheelEvent* event)
{
    // Unlocked, the wheel leaves the picture alone.
    if (!m_built || (!m_chart->GetZoomLock() && !m_chart->GetSyncLock())) {
        QWidget::wheelEvent(event);
        return;
    }
    // Zooms about the cursor, one wheel event at a time. With the synchronous lock the siblings
    // follow in scale as well as position.
    m_chart->ZoomAtClient(event->angleDelta().y(), event->position().toPoint());
    if (m_chart->GetSyncLock())
        PropagateZoom(true);
    event->accept();
}

void CDlgChartView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    // A 0 stands for a separator, so no command in this list may have that number.
    for (int id : {int(kCmdSettings), 0, int(kCmdZoomLock), int(kCmdSyncLock), int(kCmdUnlock),
                   int(kCmdInitialStatus), 0, int(kCmdRemoveCurves), int(kCmdWindowSplit), int(kCmdRefresh), 0,
                   int(kCmdOutputImage)}) {
        if (id == 0) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(CommandText(id));
        a->setData(id);
        a->setEnabled(IsCommandEnabled(id));
    }
    // The number travels in the action's data, so the result does not depend on the translated
    // text. Closing the menu without a choice gives null and runs nothing.
    if (QAction* chosen = menu.exec(event->globalPos()))
        OnPaneCommand(chosen->data().toInt());
}
