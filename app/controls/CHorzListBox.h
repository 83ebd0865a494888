#pragma once
// CHorzListBox: a list box whose horizontal scrolling range follows its widest
// item (plus 5 pixels), so that long line or database names can be scrolled
// into view. Items must be added and removed through AddString and
// DeleteString, which measure the texts with the control's font; items put
// in by other means do not count towards the widest width.
#include <QListWidget>

class CHorzListBox : public QListWidget {
    Q_OBJECT
public:
    static constexpr int kError = -1;
    static constexpr int kMargin = 5;

    explicit CHorzListBox(QWidget* parent = nullptr);

    // Adds the item (in order when sorting is on) and returns its index.
    int AddString(const QString& text);
    // Deletes the item and returns the number left; kError for an index
    // that is no item.
    int DeleteString(int index);

    int WidestWidth() const { return m_widest; }
    // The horizontal extent: the widest width + 5 pixels once an item went
    // through AddString or DeleteString, 0 before.
    int HorizontalExtent() const { return m_extent; }

protected:
    void updateGeometries() override;

private:
    void SetExtent(int extent);

    int m_widest = 0;
    int m_extent = 0;
};
