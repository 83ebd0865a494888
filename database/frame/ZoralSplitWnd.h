#pragma once
// The splitter of a database window: six rows in one column. Row 0 is the
// spreadsheet; rows 1 to 5 hold the profile panes. Each row keeps an ideal
// height; the profile rows keep theirs when the window is resized and the
// spreadsheet takes what is left. Dragging a bar changes the ideal heights by
// the rule of TrackRowSize, applied when the bar is dropped.
#include <QSplitter>

#include <array>

class ZoralSplitWnd : public QSplitter {
    Q_OBJECT
public:
    static constexpr int kRows = 6;
    using Heights = std::array<int, kRows>;

    explicit ZoralSplitWnd(QWidget* parent = nullptr);

    int GetRowIdealHeight(int row) const;
    // Negative heights are taken as 0; a bad row is ignored.
    void SetRowIdealHeight(int row, int height);
    Heights IdealHeights() const { return m_ideal; }
    void SetIdealHeights(const Heights& heights);

    // Lays the rows out for a client area `clientHeight` high: rows 1 to 5
    // at their ideal heights, row 0 the rest. Nothing moves when the profile
    // rows need more than there is (the rest would be negative).
    void RecalcLayout(int clientHeight);
    void RecalcLayout() { RecalcLayout(height()); }

    // A bar below `row` was dropped so that the row is now `height` pixels
    // high (negative taken as 0). Row 0: the profile rows share the change
    // in proportion to their ideal heights (all of it to row 1 when they are
    // all 0); a middle row: the next row takes the change; the last row:
    // nothing else moves. Then the layout is recalculated.
    void TrackRowSize(int height, int row);
    // The same rule on plain numbers.
    static Heights TrackedHeights(const Heights& ideal, int row, int height);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnSplitterMoved(int pos, int index);
    // The client height less the bars between the rows.
    int AvailableHeight(int clientHeight) const;

    Heights m_ideal{};
};
