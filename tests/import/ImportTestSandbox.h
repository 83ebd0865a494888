#pragma once
// Settings and data folders in a scratch folder for the life of the object,
// so that import commands run in a test never touch the user's own.
#include <QByteArray>
#include <QFile>
#include <QSettings>

#include "TestSupport.h"

namespace zrimporttest {

class SettingsSandbox {
public:
    SettingsSandbox()
    {
        m_config = qgetenv("XDG_CONFIG_HOME");
        m_data = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.File(QStringLiteral("config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.File(QStringLiteral("data"))));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.File(QStringLiteral("settings")));
    }
    ~SettingsSandbox()
    {
        Restore("XDG_CONFIG_HOME", m_config);
        Restore("XDG_DATA_HOME", m_data);
    }

private:
    static void Restore(const char* name, const QByteArray& v)
    {
        if (v.isNull())
            qunsetenv(name);
        else
            qputenv(name, v);
    }
    zrtest::ScratchDir m_dir;
    QByteArray m_config, m_data;
};

} // namespace zrimporttest
