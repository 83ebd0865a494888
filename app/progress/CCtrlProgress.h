#pragma once
// The self-drawn bar of the frame's progress dialog: a white field, a green
// part up to the position, a light grey rest and a grey one-pixel frame. The
// picture is drawn off-screen into a pixmap when the position changes and
// copied to the screen in one piece when painting, so the bar never flickers.
#include <QPixmap>
#include <QWidget>

class CCtrlProgress : public QWidget {
public:
    explicit CCtrlProgress(QWidget* parent = nullptr);

    // Redraws the off-screen picture for pos of range and schedules a repaint.
    // The split point is clamped to the bar, so pos < 0 or pos > range (a
    // step past the end) give an empty or a full bar.
    void DrawProgress(int pos, int range);

    bool IsDrawn() const { return m_drawn; }
    // The off-screen picture (device-independent size = the widget's size).
    const QPixmap& Picture() const { return m_picture; }

    // Colours of the bar.
    static QColor DoneColor();    // red 6, green 176, blue 37
    static QColor RestColor();    // 240, 240, 240
    static QColor FrameColor();   // 188, 188, 188

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void RenderPicture(int pos, int range);

    bool m_drawn = false;
    int m_pos = 0;
    int m_range = 100;
    QPixmap m_picture;
};
