#pragma once
// Grids the contour tests trace, written as Surfer text grids.
#include <QByteArray>
#include <QFile>
#include <QString>

#include <algorithm>
#include <cmath>

namespace contourtest {

// A cone of height 9.5 (floored at 1) over 21 x 21 nodes `cell` apart from
// the origin, its peak on node (10, 10). False when the file cannot be written.
inline bool WriteConeGrid(const QString& path, double cell = 1.0)
{
    const QByteArray side = QByteArray::number(20.0 * cell, 'g', 12);
    QByteArray text = "DSAA\n21 21\n0 " + side + "\n0 " + side + "\n0 10\n";
    for (int r = 0; r < 21; ++r)
        for (int c = 0; c < 21; ++c)
            text += QByteArray::number(std::max(1.0, 9.5 - std::hypot(c - 10.0, r - 10.0)), 'g', 12) +
                    (c == 20 ? "\n" : " ");
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(text) == text.size();
}

} // namespace contourtest
