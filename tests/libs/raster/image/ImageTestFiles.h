#pragma once
// Small grid and template files for the image tests, written as text so the
// expected values are plain to see.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

namespace imagetest {

inline QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    return path;
}

// An Arc ASCII grid; `rows` northernmost first; null written as -9999.
inline QString WriteGrid(const QString& path, const std::vector<std::vector<double>>& rows)
{
    QByteArray t;
    t += "ncols " + QByteArray::number(qsizetype(rows.front().size())) + "\n";
    t += "nrows " + QByteArray::number(qsizetype(rows.size())) + "\n";
    // The south-west node at (100, 200).
    t += "xllcenter 100\nyllcenter 200\ncellsize 10\nNODATA_value -9999\n";
    for (const auto& r : rows) {
        for (double v : r)
            t += QByteArray::number(v, 'g', 17) + " ";
        t += "\n";
    }
    return WriteFile(path, t);
}

inline QString WriteTemplate(const QString& path, const std::vector<std::array<int, 3>>& colours)
{
    QByteArray t = "{   red  green   blue  }\n";
    for (const auto& c : colours)
        t += QByteArray::number(c[0]) + " " + QByteArray::number(c[1]) + " " + QByteArray::number(c[2]) + "\n";
    return WriteFile(path, t);
}

} // namespace imagetest
