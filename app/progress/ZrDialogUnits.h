#pragma once
// Dialog-unit geometry for the two progress dialogs, whose layouts are given
// in dialog units: horizontal units are a quarter of the font's average
// letter width, vertical units an eighth of its height.
#include <QFont>
#include <QRect>

namespace zr::progress_layout {

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int X(int dlu) const;
    int Y(int dlu) const;
    QRect Rect(int x, int y, int w, int h) const { return QRect(X(x), Y(y), X(w), Y(h)); }

private:
    int m_baseX;
    int m_baseY;
};

} // namespace zr::progress_layout
