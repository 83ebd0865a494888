#pragma once
// The menu bar as the user sees it: the top-level menus of the program's
// menu bar laid out in as many rows as the window's width needs, so no menu
// hides behind an overflow button. The program's ZoralMenuBar stays the one
// that holds the menus (filled by the dispatcher, searched by name); it is
// kept hidden and these rows show its top-level entries.
#include <QPointer>
#include <QWidget>

#include <vector>

class QMenuBar;
class QVBoxLayout;

class ZrMenuRows : public QWidget {
    Q_OBJECT
public:
    // Takes `source` as a hidden child and mirrors its top-level entries.
    explicit ZrMenuRows(QMenuBar* source, QWidget* parent = nullptr);

    // The rows now shown (at least one).
    int RowCount() const;
    QMenuBar* Row(int index) const;
    // Lays the entries out again for the current width.
    void Relayout();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The entries of each row for a width.
    std::vector<std::vector<QAction*>> Split(int width) const;
    int EntryWidth(QAction* action) const;
    int RowHeight() const;
    void ScheduleRelayout();

    QMenuBar* m_source;
    QVBoxLayout* m_layout;
    std::vector<QMenuBar*> m_rows;
    bool m_pending = false;
};
