#pragma once
// A thin RAII layer over the SQLite C interface: one connection, prepared
// statements that are kept and reused, and a transaction guard. Errors are
// reported through return values and the connection's last message; nothing
// here throws.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace zrdb {

// Settings every connection runs with (applied by SqlConnection::Open):
// defensive mode, an untrusted schema, triggers and views off. False when
// SQLite refuses one of them.
bool HardenConnection(sqlite3* db);

class SqlStatement {
public:
    SqlStatement() = default;
    explicit SqlStatement(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    SqlStatement(SqlStatement&& other) noexcept : m_stmt(other.m_stmt) { other.m_stmt = nullptr; }
    SqlStatement& operator=(SqlStatement&& other) noexcept;

    bool IsValid() const { return m_stmt != nullptr; }
    sqlite3_stmt* Handle() const { return m_stmt; }

    // Bind by 1-based position.
    void BindInt(int pos, int64_t value);
    void BindDouble(int pos, double value);
    void BindText(int pos, const QString& text);
    void BindBlob(int pos, const void* data, int size);
    void BindNull(int pos);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step();
    // Steps to the end; true when it finished without error.
    bool Run();
    void Reset();

    int64_t ColumnInt(int col) const;
    double ColumnDouble(int col) const;
    QString ColumnText(int col) const;
    // Points into SQLite's buffer: valid until the next Step/Reset.
    const void* ColumnBlob(int col, int& size) const;
    QByteArray ColumnBytes(int col) const;
    bool ColumnIsNull(int col) const;
    bool ColumnIsText(int col) const;
    // SQLITE_INTEGER, SQLITE_TEXT, ... of the current row's value.
    int ColumnType(int col) const;

private:
    sqlite3_stmt* m_stmt = nullptr;
};

class SqlConnection {
public:
    SqlConnection() = default;
    ~SqlConnection();
    SqlConnection(const SqlConnection&) = delete;
    SqlConnection& operator=(const SqlConnection&) = delete;

    // flags: SQLITE_OPEN_* of the C interface.
    bool Open(const QString& path, int flags);
    void Close();
    bool IsOpen() const { return m_db != nullptr; }
    sqlite3* Handle() const { return m_db; }
    QString Path() const { return m_path; }

    void SetBusyTimeout(int ms);
    // No rollback journal: only for files built from scratch and thrown away
    // when the build does not finish.
    bool SetJournalOff();
    bool Exec(const char* sql);
    // A statement prepared once per text and reset before it is handed out.
    sqlite3_stmt* Cached(const char* sql);
    SqlStatement Prepare(const char* sql);

    // The first column of the first row as an integer, `fallback` when none.
    int64_t QueryInt(const char* sql, int64_t fallback = 0);

    QString LastError() const { return m_lastError; }
    int LastCode() const { return m_lastCode; }
    void SetError(int code);

private:
    sqlite3* m_db = nullptr;
    QString m_path;
    QString m_lastError;
    int m_lastCode = 0;
    std::map<std::string, sqlite3_stmt*> m_cache;
};

// BEGIN on construction (IMMEDIATE), ROLLBACK on destruction unless committed.
class SqlTransaction {
public:
    explicit SqlTransaction(SqlConnection& db);
    ~SqlTransaction();
    bool IsActive() const { return m_active; }
    bool Commit();

private:
    SqlConnection& m_db;
    bool m_active = false;
};

// Borrowed view of a cached statement: resets and clears bindings on exit.
class SqlCached {
public:
    SqlCached(SqlConnection& db, const char* sql);
    ~SqlCached();
    bool IsValid() const { return m_stmt != nullptr; }
    void BindInt(int pos, int64_t value);
    void BindDouble(int pos, double value);
    void BindText(int pos, const QString& text);
    void BindBlob(int pos, const void* data, int size);
    // UTF-8 bytes kept by the caller until the statement has run.
    void BindTextUtf8(int pos, const char* data, int size);
    void BindNull(int pos);
    int Step();
    bool Run();
    int64_t ColumnInt(int col) const;
    double ColumnDouble(int col) const;
    QString ColumnText(int col) const;
    const void* ColumnBlob(int col, int& size) const;
    bool ColumnIsNull(int col) const;
    bool ColumnIsText(int col) const;
    int ColumnType(int col) const;
    sqlite3_stmt* Handle() const;

private:
    SqlConnection& m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace zrdb
