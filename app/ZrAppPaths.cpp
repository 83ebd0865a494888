/*
 * Works out the folders and the settings store from an override, environment variables, the
 * executable's place and the platform's standard locations. Each lookup is made afresh on every
 * call, and only the program-folder override is kept between calls. Folder results pass through
 * one helper that gives them a closing '/', so callers can append a file name directly.
 */
#include "app/ZrAppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace zr {

namespace {
// An empty string means that no override is set.
QString& ProgramFolderOverride()
{
    static QString folder;
    return folder;
}

QString WithSlash(const QString& folder)
{
    // An empty folder stays empty; adding a slash would turn it into the root folder "/".
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder;
    return folder + QLatin1Char('/');
}
} // namespace

QString ZrAppPaths::ProgramFolder()
{
    if (!ProgramFolderOverride().isEmpty())
        return ProgramFolderOverride();
    const QString env = qEnvironmentVariable("ZR_DATA_DIR");
    if (!env.isEmpty())
        return WithSlash(QDir::cleanPath(QDir(env).absolutePath()));
    const QString exeDir = QCoreApplication::applicationDirPath();
    // An executable in /opt/z/bin gives /opt/z/share/zoral, used only if that is an existing
    // directory.
    const QString shared = QDir::cleanPath(exeDir + QStringLiteral("/../share/zoral"));
    if (QFileInfo(shared).isDir())
        return WithSlash(shared);
    return WithSlash(exeDir);
}

void ZrAppPaths::SetProgramFolder(const QString& folder)
{
    // Passing an empty folder removes the override, and ProgramFolder() searches again.
    ProgramFolderOverride() = WithSlash(folder);
}

QString ZrAppPaths::UserConfigFolder()
{
    // The program's own names, whatever the running application calls itself.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.config");
    return WithSlash(folder) + QStringLiteral("Zoral/Zoral/");
}

QString ZrAppPaths::DumpFolder()
{
    const QString env = qEnvironmentVariable("ZR_DUMP_DIR");
    if (!env.isEmpty())
        return WithSlash(QDir(env).absolutePath());
    QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty())
        data = QDir::homePath() + QStringLiteral("/.local/share");
    return WithSlash(data) + QStringLiteral("Zoral/Zoral/Dump/");
}

std::unique_ptr<QSettings> ZrAppPaths::OpenSettings()
{
    // The names are given explicitly, so the store does not depend on the names set on the
    // application object. The caller owns the result.
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Zoral"), QStringLiteral("Zoral"));
}

QString ZrAppPaths::LookKey()
{
    return QStringLiteral("Setting/ApplicationLook");
}

} // namespace zr
