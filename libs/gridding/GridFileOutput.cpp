/*
 * Grids the points in memory, then puts the result on disk as one complete grid file. GridPoints
 * fills the values, writeNativeGrid stores them under a temporary name in the target's folder, and
 * a rename gives them the final name. A step that fails returns its status, with the texts in
 * error when the caller passed one.
 */
#include "libs/gridding/Gridder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cstdio>

namespace zr::gridding {

namespace {

// Wraps the writer's reason in both languages. A null error drops the reason, but the result is
// still false.
bool writeNativeGrid(const QString& path, const GridGeometry& g, const std::vector<double>& values, GridError* error)
{
    QString why;
    if (zr::WriteNativeGrid(path, g, values, &why))
        return true;
    if (error) {
        error->english = QStringLiteral("The grid file could not be written: %1").arg(why);
        error->chinese = QStringLiteral("无法写入网格文件：%1").arg(why);
    }
    return false;
}

} // namespace

GridStatus GridPointsToFile(const std::vector<DataPoint>& points, const GridGeometry& geometry,
                            const GridingParam& param, const GridRunOptions& options, const QString& path,
                            GridError* error)
{
    const QFileInfo target(path);
    // An existing folder is refused like an empty path, as a grid cannot take its name.
    if (path.isEmpty() || target.isDir()) {
        if (error) {
            error->english = QStringLiteral("No grid file name was given.");
            error->chinese = QStringLiteral("未指定网格文件名。");
        }
        return GridStatus::WriteFailed;
    }
    if (!target.absoluteDir().exists()) {
        // Found out before the work, not after it.
        if (error) {
            error->english = QStringLiteral("The folder of the grid file %1 does not exist.").arg(path);
            error->chinese = QStringLiteral("网格文件 %1 所在的文件夹不存在。").arg(path);
        }
        return GridStatus::WriteFailed;
    }
    std::vector<double> values;
    // A cancelled or failed run returns before a temporary file is created; GridPoints has filled
    // error by then.
    const GridStatus status = GridPoints(points, geometry, param, options, values, error);
    if (status != GridStatus::Ok)
        return status;
    // Written beside the target and renamed over it only when complete: a
    // failed write never leaves a partial grid, nor damages an older one.
    QTemporaryFile temp(target.absoluteDir().filePath(target.fileName() + QStringLiteral(".XXXXXX.part")));
    // While this is on, each early return below deletes the temporary file through the destructor.
    temp.setAutoRemove(true);
    if (!temp.open()) {
        if (error) {
            error->english = QStringLiteral("The grid file %1 could not be created: %2").arg(path, temp.errorString());
            error->chinese = QStringLiteral("无法创建网格文件 %1：%2").arg(path, temp.errorString());
        }
        return GridStatus::WriteFailed;
    }
    const QString tempPath = temp.fileName();
    // Closing keeps the file and its name, so the writer can open it by path.
    temp.close();
    if (!writeNativeGrid(tempPath, geometry, values, error))
        return GridStatus::WriteFailed;
    // The temporary file was made private; the grid gets the usual rights.
    QFile::setPermissions(tempPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                                        QFile::ReadGroup | QFile::ReadOther);
    // Both names lie in one folder, so the rename does not have to move data between file systems.
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(target.absoluteFilePath()).constData()) !=
        0) {
        if (error) {
            error->english = QStringLiteral("The grid file %1 could not be replaced.").arg(path);
            error->chinese = QStringLiteral("无法替换网格文件 %1。").arg(path);
        }
        return GridStatus::WriteFailed;
    }
    temp.setAutoRemove(false);  // its name now belongs to the finished grid
    return GridStatus::Ok;
}

} // namespace zr::gridding
