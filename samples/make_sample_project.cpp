// Writes the sample project file named on the command line with the
// program's project writer. Its documents lie beside it, so they are stored
// relative to its folder.
#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

#include "app/project/ZrProjectFile.h"
#include "platform/paths/ZrPath.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <project.zr>\n", argv[0]);
        return 2;
    }
    const QString path = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const QString folder = zr::FolderOf(path);

    zr::ZrProjectContent c;
    zr::ZrProjectDatabase db;
    db.path = folder + QStringLiteral("Sample.zdb");
    db.heights = {0, 260, 180, 0, 0, 0};
    zr::ZrProjectChartGroup g;
    g.row = 1;
    g.channels = {2, 3};
    g.colors = {0x0000FF, 0x008000};
    g.lineWidth = 1;
    g.logBase = 10.0;
    db.groups.push_back(g);
    c.databases.push_back(db);
    c.grids << folder + QStringLiteral("Sample.grd");
    c.maps << folder + QStringLiteral("Sample.map");
    c.params.company = QStringLiteral("Zoral sample data");
    c.params.createDate = QStringLiteral("2024-01-01");
    c.params.handler = QStringLiteral("Zoral");
    c.params.notes = QStringLiteral("A small magnetic survey for trying out the workstation.");

    QByteArray bytes;
    QString error;
    if (!zr::ZrProjectFile::Compose(c, folder, bytes, error) || !zr::ZrProjectFile::Save(path, bytes, error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
