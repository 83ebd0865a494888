#pragma once
// CDlgChartView: one profile pane of the database window. It plots channels
// of the database's current line as curves, grouped into curve groups, on a
// CChartCtrl that fills the pane, against the point number or one chosen X
// channel. The pane reaches its database and its frame only through the
// hooks of Host, so that it can be driven without a window around it.
#include "ZrProfileGroups.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class CChartCtrl;
class ZrDataBase;

class CDlgChartView : public QWidget {
    Q_OBJECT
public:
    struct Host {
        std::function<ZrDataBase*()> database;
        // The frame's profile-pane layout: 1 opens panes with curves, 0
        // collapses the ones without.
        std::function<void(int mode)> layout;
        // Makes this pane the frame's current profile pane when it has none.
        std::function<void(CDlgChartView*)> claimCurrent;
        // Every profile pane of the window, for lining up the X axes.
        std::function<std::vector<CDlgChartView*>()> siblings;
        // A left click makes the pane the frame's current profile pane.
        std::function<void(CDlgChartView*)> makeCurrent;

        // The spreadsheet beside the panes.
        // Its current column; -1 for none.
        std::function<int()> currentColumn;
        std::function<void(int column)> setCurrentColumn;
        // First and last row of its last selected block; false when nothing
        // is selected.
        std::function<bool(int& top, int& bottom)> selectedRows;
        // Makes rows first..last of `column` the only selected cells, with
        // row `visibleRow` and the column scrolled into view; with `focus`
        // the spreadsheet takes the keyboard focus first.
        std::function<void(int column, int first, int last, int visibleRow, bool focus)> selectCells;

        // "Window Split": whether one more profile row can open, and opening it.
        std::function<bool()> canSplit;
        std::function<void()> split;
    };

    // Commands of the pane's context menu.
    enum Command {
        kCmdSettings = 32978,
        kCmdZoomLock = 32979,
        kCmdSyncLock = 33302,
        kCmdUnlock = 32980,
        kCmdInitialStatus = 32981,
        kCmdRefresh = 33220,
        kCmdOutputImage = 33129,
        kCmdRemoveCurves = 33284,
        kCmdWindowSplit = 32982,
    };
    bool IsCommandEnabled(int id) const;
    // False for a command the pane does not know.
    bool OnPaneCommand(int id);
    static QString CommandText(int id);

    explicit CDlgChartView(QWidget* parent = nullptr);
    ~CDlgChartView() override;

    void SetHost(Host host) { m_host = std::move(host); }
    CChartCtrl* Chart() const { return m_chart; }
    const std::vector<ProfileCurveGroup>& Groups() const { return m_groups; }
    const ZrProfilePalette& Palette() const { return m_palette; }
    bool IsBuilt() const { return m_built != 0; }

    // -1 plots against the point number.
    void SetXChannel(int channel) { m_xChannel = channel; }
    int XChannel() const { return m_xChannel; }
    void SetAxisOptions(int xBands, int yBands, int xGrid, int yGrid);

    // For the pane's settings dialogs, which edit the groups in place and
    // then rebuild or restyle the pane themselves.
    std::vector<ProfileCurveGroup>& MutableGroups() { return m_groups; }
    ZrProfilePalette& MutablePalette() { return m_palette; }
    ZrDataBase* Database() const { return m_host.database ? m_host.database() : nullptr; }
    void RequestLayout(int mode) const
    {
        if (m_host.layout)
            m_host.layout(mode);
    }
    int XBands() const { return m_xBands; }
    int YBands() const { return m_yBands; }
    int XGrid() const { return m_xGrid; }
    int YGrid() const { return m_yGrid; }

    void Refresh() { RebuildCurves(); }
    void RebuildCurves();
    void AddChannelCurve(int channel);
    void AddChannelGroup(const std::vector<int>& channels);
    // Appends a group as a project stores it (channel indices not below the
    // database's channel count are dropped; a group left empty is refused).
    // Does not rebuild: the caller refreshes once after all groups.
    bool RestoreGroup(ProfileCurveGroup group);
    void RemoveChannelCurve(int channel);
    void RemoveChannelGroup(int channel);
    bool IsInMultiChannelGroup(int channel) const;
    void ClearCurves();

    // The database's columns moved: keep the groups on the same channels.
    void OnChannelInserted(int position);
    // Returns the number of groups that lost their last channel and went.
    int OnChannelDeleted(int index);
    // Several columns went at once (`indices` as they were before, in any
    // order): the same as OnChannelDeleted for each, highest first, with one
    // rebuild at the end. The X channel follows too (back to the point
    // number when its column went).
    int OnChannelsDeleted(std::vector<int> indices);

    void ApplyGroupColours();
    void ApplySettings();
    void AlignPlotAreas();

    // Shows the spreadsheet's selected rows on the chart: a band over their
    // x extent and the marker on the row that moved.
    void SyncWithGridSelection();
    // The series that stands for the spreadsheet's current column (the one
    // named like it, else the one found last time, else the first); -1
    // without series.
    int GetCurrentSeriesIndex();
    // The point under device x: the point number in point-number mode (never
    // past the X axis' end), else the current series' point nearest in x
    // (the first on ties); -1 for none.
    int PointUnder(double deviceX);
    // Rows last mirrored from the spreadsheet; -1 for none.
    std::pair<int, int> MirroredRows() const { return {m_mirrorTop, m_mirrorBottom}; }

    // Writes the pane's picture; PNG for ".png", BMP for ".bmp" (any case).
    // False for another extension or a write failure.
    bool SaveImage(const QString& path) const;
    // The picture at the pane's present size.
    QImage RenderImage() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The chart takes no mouse input: clicks, drags and the wheel fall
    // through to the pane.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct SampleWindow {
        int start = 0;
        int step = 1;
        int count = 0;
    };
    bool BuildGroupCurves(std::vector<int> channels);
    // Copies this chart's zoom (when `withZoom`) and pan to the other panes
    // that show curves, the offsets scaled to their plot sizes.
    void PropagateZoom(bool withZoom);
    // Follows columns inserted or deleted since the last look at the
    // database (by any tool): channels are found again by the names they
    // had; a group that lost every channel goes, and the user is told.
    void SyncColumns(ZrDataBase* db);
    void RememberColumns(ZrDataBase* db);
    void FinishBuild();
    // This pane's focus bar on, every other pane's off.
    void ShowFocusBar();
    // Puts the marker on point `index` of series `series`; false when the
    // point has no position (the marker is then left alone).
    bool MarkPoint(int series, int index);
    // The channel a series stands for; -1 for none.
    int ChannelOfSeries(int series) const;

    Host m_host;
    CChartCtrl* m_chart = nullptr;
    std::vector<ProfileCurveGroup> m_groups;
    ZrProfilePalette m_palette;
    QStringList m_knownColumns;
    bool m_columnsKnown = false;
    int m_built = 0;
    int m_xChannel = -1;
    int m_xBands = 1;
    int m_yBands = 1;
    int m_xGrid = 1;
    int m_yGrid = 1;

    // Mouse picking: pressed from an unlocked left press until its release.
    int m_pressed = 0;
    int m_pressPoint = -1;
    int m_currentPoint = -1;
    int m_rememberedSeries = -1;
    int m_mirrorTop = -1;
    int m_mirrorBottom = -1;
};
