#pragma once
// The fixed-width page's preview: the header and data rows in a fixed-pitch
// font with the split marks drawn between characters. A click puts a mark on
// the nearest character boundary or removes the one there; the marks turn
// into field widths.
#include <QAbstractScrollArea>
#include <QStringList>

#include <functional>
#include <vector>

class CSplitList : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CSplitList(QWidget* parent = nullptr);

    void SetHeader(const QString& header);
    void SetLines(QStringList lines);
    const QString& Header() const { return m_header; }
    const QStringList& Lines() const { return m_lines; }

    // Marks in the order they were placed (never 0).
    const std::vector<int>& Marks() const { return m_marks; }
    void ClearMarks();
    // Sorts the marks and gives the widths between them.
    std::vector<int> GetFieldWidths();
    // The marks become the running sums of the widths.
    void SetFieldWidths(const std::vector<int>& widths);
    // A click at viewport position x (scrolling included): adds or removes the
    // mark at the nearest boundary. True when the marks changed.
    bool ClickAt(int x);

    // Width of one character and height of one line, in pixels.
    int CharWidth() const;
    int LineHeight() const;
    // Recomputes the scroll ranges from the texts.
    void UpdateLayout();

    // Called whenever a click changed the marks.
    void SetMarksChanged(std::function<void()> f) { m_changed = std::move(f); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // One notch scrolls 20 pixels, whatever the system's wheel setting.
    void wheelEvent(QWheelEvent* event) override;

private:
    QString m_header;
    QStringList m_lines;
    std::vector<int> m_marks;
    std::function<void()> m_changed;
};
