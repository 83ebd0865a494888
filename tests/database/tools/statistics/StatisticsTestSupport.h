/*
 * Builds a database file from column names and line data in a scratch folder and reads it back, so
 * the tools work on a database loaded from disk. Tests check Ok() before using the data and take
 * paths for their output from File().
 */
#pragma once
// A small database of numeric columns opened for the statistics tool tests.
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "tests/database/ToolTestSupport.h"

namespace stattest {

using zrtooltest::N;

class StatDb {
public:
    StatDb(const QStringList& names, const std::vector<zrtooltest::LineData>& lines,
           const std::vector<bool>& selected = {})
    {
        m_path = m_dir.File(QStringLiteral("stat.zdb"));
        zrtooltest::Build(m_path, names, lines, selected);
        m_db = std::make_unique<ZrDataBase>();
        m_ok = m_db->ReadFile(m_path);
    }
    bool Ok() const { return m_ok; }
    ZrDataBase& Db() { return *m_db; }
    QString File(const QString& name) const { return m_dir.File(name); }

private:
    // Declared before m_db, so it is destroyed after it: the database is released before its
    // folder.
    zrtest::ScratchDir m_dir;
    QString m_path;
    std::unique_ptr<ZrDataBase> m_db;
    bool m_ok = false;
};

} // namespace stattest
