/*
 * Serves a fixed list of tables through the conversion's source interface. A caller opens a table
 * by name, takes rows until none is left, and closes it before opening the next. Openings are
 * counted for each name, so a test can let the first one succeed and a later one fail.
 */
#pragma once
// Access tables held in memory for the conversion's flow, in place of a
// database file.
#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

#include "import/convert/ZrAccessConversion.h"

namespace accesstest {

struct Table {
    QString name;
    QStringList columns;
    std::vector<QStringList> rows;
};

// Tables held in memory; a table can refuse to open from its n-th opening on.
class MemoryTables : public zr::convert::AccessTableSource {
public:
    explicit MemoryTables(std::vector<Table> tables) : m_tables(std::move(tables)) {}
    void RefuseFromOpening(const QString& table, int n) { m_refuse[table] = n; }

    QStringList Tables() override
    {
        QStringList names;
        for (const Table& t : m_tables)
            names.append(t.name);
        return names;
    }
    bool OpenTable(const QString& name, QStringList& columns) override
    {
        // An expectation and not an assertion: the test is marked as failed but the opening goes
        // on.
        EXPECT_EQ(m_open, nullptr) << "a table is still open";
        // Counted before the refusal is looked up, so refused openings count as well.
        const int opening = ++m_openings[name];
        const auto refuse = m_refuse.find(name);
        if (refuse != m_refuse.end() && opening >= refuse->second)
            return false;
        for (const Table& t : m_tables) {
            if (t.name == name) {
                // Points into m_tables, which must not change while a table is open.
                m_open = &t;
                // Every opening starts again at the first row.
                m_next = 0;
                columns = t.columns;
                return true;
            }
        }
        return false;
    }
    bool NextRow(QStringList& values) override
    {
        if (!m_open || m_next >= m_open->rows.size())
            return false;
        values = m_open->rows[m_next++];
        return true;
    }
    void CloseTable() override { m_open = nullptr; }
    QString Error() const override { return QStringLiteral("Its pages are damaged."); }
    bool AnyOpen() const { return m_open != nullptr; }

private:
    std::vector<Table> m_tables;
    std::map<QString, int> m_refuse;
    std::map<QString, int> m_openings;
    const Table* m_open = nullptr;
    size_t m_next = 0;
};

} // namespace accesstest
