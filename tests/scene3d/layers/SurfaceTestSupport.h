#pragma once
// Small grids, templates and pictures written into a scratch folder for the
// surface layer tests.
#include "TestSupport.h"
#include "libs/raster/GridFile.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

namespace surfacetest {

inline constexpr double kFileNull = -99999.0;

// A native grid of `values` (northernmost row first).
inline QString WriteGrid(const zrtest::ScratchDir& dir, const QString& name, int columns, int rows,
                         const std::vector<double>& values, double originX = 0, double originY = 0,
                         double cellWidth = 10, double cellHeight = 10)
{
    zr::GridGeometry g;
    g.columns = columns;
    g.rows = rows;
    g.originX = originX;
    g.originY = originY;
    g.cellWidth = cellWidth;
    g.cellHeight = cellHeight;
    g.nullValue = kFileNull;
    const QString path = dir.File(name);
    QString error;
    EXPECT_TRUE(zr::WriteNativeGrid(path, g, values, &error)) << error.toStdString();
    return path;
}

inline QString WriteText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
    return path;
}

// Three colours: red, green, blue.
inline QString WriteTemplate(const QString& path)
{
    return WriteText(path, "red green blue\n255 0 0\n0 255 0\n0 0 255\n");
}

} // namespace surfacetest
