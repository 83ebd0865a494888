// Writes the sample survey (MagSurvey.zdb, and the same as MagSurvey.csv for
// trying out the text import) and a project that lists it (Sample.zr) into
// the folder named on the command line.
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include "app/project/ZrProjectFile.h"
#include "platform/paths/ZrPath.h"
#include "tools/ZrSampleSurvey.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    const QString folder = zr::WithTrailingSlash(QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath());
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot make %s\n", folder.toLocal8Bit().constData());
        return 1;
    }
    const QString survey = folder + QStringLiteral("MagSurvey.zdb");
    QString error;
    if (!zr::WriteSampleSurvey(survey, error)
        || !zr::WriteSampleSurveyCsv(survey, folder + QStringLiteral("MagSurvey.csv"), error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }

    zr::ZrProjectContent c;
    zr::ZrProjectDatabase db;
    db.path = survey;
    db.heights = {0, 0, 0, 0, 0, 0};
    c.databases.push_back(db);
    c.selected = survey;
    c.params.company = QStringLiteral("Zoral sample data");
    c.params.createDate = QStringLiteral("2024-12-14");
    c.params.handler = QStringLiteral("Zoral");
    c.params.notes = QStringLiteral("A synthetic ground magnetic survey for trying out the workstation.");
    QByteArray bytes;
    const QString project = folder + QStringLiteral("Sample.zr");
    if (!zr::ZrProjectFile::Compose(c, folder, bytes, error) || !zr::ZrProjectFile::Save(project, bytes, error)) {
        std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
