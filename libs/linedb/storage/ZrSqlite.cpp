/*
 * Opens SQLite connections, runs SQL on them and carries errors back as return codes plus a last
 * code and message kept by the connection. A connection is configured in full before its handle is
 * stored, and the other calls then work on that handle. Statements take one of two ways: Prepare
 * gives one that its SqlStatement owns and finalizes, while Cached keeps one in the connection
 * that SqlCached only borrows. Success does not clear the last error, so it means something only
 * after a reported failure. SqlCached and SqlTransaction hold a reference to their connection and
 * must be gone before it is closed.
 */
#include "libs/linedb/storage/ZrSqlite.h"

#include <sqlite3.h>

#include "libs/linedb/storage/ZrChecksum.h"
#include "libs/linedb/storage/ZrReadAheadVfs.h"

namespace zrdb {

namespace {

void bindText(sqlite3_stmt* stmt, int pos, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes now; utf8 is destroyed on return, long before
    // the statement steps.
    sqlite3_bind_text(stmt, pos, utf8.constData(), utf8.size(), SQLITE_TRANSIENT);
}

QString columnText(sqlite3_stmt* stmt, int col)
{
    // The text must be fetched before its length: this call may convert the value to UTF-8, and
    // the byte count then belongs to the converted form. Passing the length on keeps text with
    // embedded NULs whole.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
    const int n = sqlite3_column_bytes(stmt, col);
    return p ? QString::fromUtf8(p, n) : QString();
}

// The bytes are not copied (SQLITE_STATIC), so the caller keeps them alive and unchanged until the
// position is bound again, the bindings are cleared or the statement is finalized.
void bindBlob(sqlite3_stmt* stmt, int pos, const void* data, int size)
{
    // A zero-length blob must stay a blob, not become NULL.
    if (size == 0)
        sqlite3_bind_zeroblob(stmt, pos, 0);
    else
        sqlite3_bind_blob(stmt, pos, data, size, SQLITE_STATIC);
}

} // namespace

bool HardenConnection(sqlite3* db)
{
    struct Setting {
        int op;
        int value;
    };
    // A database file is data: SQL stored in its schema (triggers, views,
    // functions in defaults or index expressions) must never run with our
    // writes, and plain SQL must not be able to corrupt the file.
    static const Setting settings[] = {
        {SQLITE_DBCONFIG_DEFENSIVE, 1},      {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
        {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0}, {SQLITE_DBCONFIG_ENABLE_VIEW, 0},
        {SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0},
    };
    for (const Setting& s : settings) {
        // Starts as neither 0 nor 1, so a setting whose state SQLite does not report back counts
        // as refused. Starting at 0 would let the four settings that ask for 0 pass unconfirmed.
        int now = -1;
        if (sqlite3_db_config(db, s.op, s.value, &now) != SQLITE_OK || now != s.value)
            return false;
    }
    return true;
}

// ---- SqlStatement -----------------------------------------------------------

SqlStatement::~SqlStatement()
{
    if (m_stmt)
        sqlite3_finalize(m_stmt);
}

SqlStatement& SqlStatement::operator=(SqlStatement&& other) noexcept
{
    // Without this test, self-assignment would finalize the statement and then keep the dangling
    // pointer.
    if (this != &other) {
        if (m_stmt)
            sqlite3_finalize(m_stmt);
        m_stmt = other.m_stmt;
        other.m_stmt = nullptr;
    }
    return *this;
}

void SqlStatement::BindInt(int pos, int64_t value) { sqlite3_bind_int64(m_stmt, pos, value); }
void SqlStatement::BindDouble(int pos, double value) { sqlite3_bind_double(m_stmt, pos, value); }
void SqlStatement::BindText(int pos, const QString& text) { bindText(m_stmt, pos, text); }
void SqlStatement::BindBlob(int pos, const void* data, int size) { bindBlob(m_stmt, pos, data, size); }
void SqlStatement::BindNull(int pos) { sqlite3_bind_null(m_stmt, pos); }
// A statement does not know its connection, so an error is only returned here; LastError changes
// only if the caller passes the code to SetError, as QueryInt does.
int SqlStatement::Step() { return m_stmt ? sqlite3_step(m_stmt) : SQLITE_MISUSE; }

bool SqlStatement::Run()
{
    int rc;
    while ((rc = Step()) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

// Bindings go too, since sqlite3_reset alone keeps them: a position not bound again before the
// next run is NULL.
void SqlStatement::Reset()
{
    if (m_stmt) {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

int64_t SqlStatement::ColumnInt(int col) const { return sqlite3_column_int64(m_stmt, col); }
double SqlStatement::ColumnDouble(int col) const { return sqlite3_column_double(m_stmt, col); }
QString SqlStatement::ColumnText(int col) const { return columnText(m_stmt, col); }

const void* SqlStatement::ColumnBlob(int col, int& size) const
{
    const void* p = sqlite3_column_blob(m_stmt, col);
    size = sqlite3_column_bytes(m_stmt, col);
    return p;
}

// Makes a copy that outlives the next Step. NULL and a zero-length blob both give a null pointer
// in SQLite and so look alike here; ColumnIsNull tells them apart.
QByteArray SqlStatement::ColumnBytes(int col) const
{
    int size = 0;
    const void* p = ColumnBlob(col, size);
    return p ? QByteArray(static_cast<const char*>(p), size) : QByteArray();
}

// Ask for the type before reading the value: once a read has converted it, SQLite leaves the
// reported type undefined.
bool SqlStatement::ColumnIsNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
bool SqlStatement::ColumnIsText(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_TEXT; }
int SqlStatement::ColumnType(int col) const { return sqlite3_column_type(m_stmt, col); }

// ---- SqlConnection ----------------------------------------------------------

SqlConnection::~SqlConnection() { Close(); }

// SQLITE_OPEN_NOMUTEX leaves out SQLite's lock per connection, so two threads must not use one
// connection at the same time. The path is stored before the attempt and stays after a failure.
bool SqlConnection::Open(const QString& path, int flags)
{
    Close();
    m_path = path;
    sqlite3* db = nullptr;
    // Scans of value chunks read the file in blocks (see ZrReadAheadVfs.h).
    const int rc =
        sqlite3_open_v2(path.toUtf8().constData(), &db, flags | SQLITE_OPEN_NOMUTEX, ReadAheadVfsName());
    if (rc != SQLITE_OK) {
        m_lastCode = rc;
        m_lastError = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        // SQLite usually hands back a handle even when opening fails; it holds the message read
        // above and must still be closed.
        if (db)
            sqlite3_close_v2(db);
        return false;
    }
    if (!HardenConnection(db)) {
        m_lastCode = SQLITE_ERROR;
        m_lastError = QStringLiteral("the database connection cannot be secured");
        sqlite3_close_v2(db);
        return false;
    }
    // Codes now carry detail in their upper bits: SQLITE_BUSY_SNAPSHOT arrives as 517, and 517 &
    // 0xff gives 5, plain SQLITE_BUSY. Mask LastCode before comparing it with a primary code.
    sqlite3_extended_result_codes(db, 1);
    EnablePageHandouts(db);
    // Another connection of ours may hold a short write lock (a save); wait a little.
    sqlite3_busy_timeout(db, 2000);
    // Rows are hashed by SQLite while they are written (see ZrChecksum.h).
    RegisterRowSum(db);
    // Stored last, so IsOpen is true only for a connection that passed hardening.
    m_db = db;
    return true;
}

bool SqlConnection::SetJournalOff()
{
    if (!m_db)
        return false;
    // Defensive mode silently keeps the rollback journal; it is lifted for
    // this one statement, on files we build ourselves from scratch.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    const bool ok = Exec("PRAGMA journal_mode=OFF");
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    return ok;
}

void SqlConnection::Close()
{
    // Cached statements are finalized first, which leaves any SqlCached still alive with a
    // dangling pointer. A SqlStatement still alive is different: sqlite3_close_v2 defers the real
    // close until it is finalized.
    for (auto& [sql, stmt] : m_cache)
        sqlite3_finalize(stmt);
    m_cache.clear();
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void SqlConnection::SetError(int code)
{
    m_lastCode = code;
    // sqlite3_errmsg describes the latest call on the connection, so SetError has to follow the
    // failed call directly.
    m_lastError = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
}

void SqlConnection::SetBusyTimeout(int ms)
{
    if (m_db)
        sqlite3_busy_timeout(m_db, ms);
}

bool SqlConnection::Exec(const char* sql)
{
    if (!m_db)
        return false;
    char* msg = nullptr;
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, &msg);
    if (rc != SQLITE_OK) {
        m_lastCode = rc;
        m_lastError = msg ? QString::fromUtf8(msg) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_free(msg);
        return false;
    }
    return true;
}

// The key is the exact SQL text, so a change in spacing alone makes a second entry. Two users of
// the same text share one statement and its position; do not nest them. A failed prepare is not
// stored and is tried again next time.
sqlite3_stmt* SqlConnection::Cached(const char* sql)
{
    if (!m_db)
        return nullptr;
    auto it = m_cache.find(sql);
    if (it != m_cache.end())
        return it->second;
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        SetError(rc);
        return nullptr;
    }
    m_cache.emplace(sql, stmt);
    return stmt;
}

SqlStatement SqlConnection::Prepare(const char* sql)
{
    if (!m_db)
        return SqlStatement();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        SetError(rc);
        return SqlStatement();
    }
    return SqlStatement(stmt);
}

// The fallback also stands for a NULL value and for an error; only the error is recorded in the
// connection.
int64_t SqlConnection::QueryInt(const char* sql, int64_t fallback)
{
    SqlStatement st = Prepare(sql);
    if (!st.IsValid())
        return fallback;
    const int rc = st.Step();
    if (rc == SQLITE_ROW && !st.ColumnIsNull(0))
        return st.ColumnInt(0);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        SetError(rc);
    return fallback;
}

// ---- SqlTransaction ---------------------------------------------------------

SqlTransaction::SqlTransaction(SqlConnection& db) : m_db(db)
{
    // IMMEDIATE takes the write lock here, so a busy database shows up now and not at the first
    // write. Inside an open transaction BEGIN fails, the guard stays inactive and its destructor
    // leaves the outer transaction alone.
    m_active = m_db.Exec("BEGIN IMMEDIATE");
}

SqlTransaction::~SqlTransaction()
{
    if (m_active)
        m_db.Exec("ROLLBACK");
}

bool SqlTransaction::Commit()
{
    if (!m_active)
        return false;
    if (!m_db.Exec("COMMIT")) {
        // A COMMIT that fails, for instance on a busy database, can leave the transaction open.
        // Exec records only failures, so the COMMIT error survives a ROLLBACK that succeeds.
        m_db.Exec("ROLLBACK");
        m_active = false;
        return false;
    }
    m_active = false;
    return true;
}

// ---- SqlCached --------------------------------------------------------------

SqlCached::SqlCached(SqlConnection& db, const char* sql) : m_db(db), m_stmt(db.Cached(sql)) {}

SqlCached::~SqlCached()
{
    if (m_stmt) {
        // The reset lets go of the read lock an unfinished query may hold; clearing the bindings
        // drops pointers into caller memory left by BindBlob and BindTextUtf8.
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
}

void SqlCached::BindInt(int pos, int64_t value) { sqlite3_bind_int64(m_stmt, pos, value); }
void SqlCached::BindDouble(int pos, double value) { sqlite3_bind_double(m_stmt, pos, value); }
void SqlCached::BindText(int pos, const QString& text) { bindText(m_stmt, pos, text); }
void SqlCached::BindBlob(int pos, const void* data, int size) { bindBlob(m_stmt, pos, data, size); }
void SqlCached::BindNull(int pos) { sqlite3_bind_null(m_stmt, pos); }
void SqlCached::BindTextUtf8(int pos, const char* data, int size)
{
    sqlite3_bind_text(m_stmt, pos, data ? data : "", size, SQLITE_STATIC);
}

int SqlCached::Step()
{
    // The connection's error is left alone, so the message from the failed prepare can still be
    // read.
    if (!m_stmt)
        return SQLITE_MISUSE;
    const int rc = sqlite3_step(m_stmt);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        m_db.SetError(rc);
    return rc;
}

bool SqlCached::Run()
{
    int rc;
    while ((rc = Step()) == SQLITE_ROW) {
    }
    return rc == SQLITE_DONE;
}

int64_t SqlCached::ColumnInt(int col) const { return sqlite3_column_int64(m_stmt, col); }
double SqlCached::ColumnDouble(int col) const { return sqlite3_column_double(m_stmt, col); }
QString SqlCached::ColumnText(int col) const { return columnText(m_stmt, col); }

const void* SqlCached::ColumnBlob(int col, int& size) const
{
    const void* p = sqlite3_column_blob(m_stmt, col);
    size = sqlite3_column_bytes(m_stmt, col);
    return p;
}

bool SqlCached::ColumnIsNull(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_NULL; }
bool SqlCached::ColumnIsText(int col) const { return sqlite3_column_type(m_stmt, col) == SQLITE_TEXT; }
int SqlCached::ColumnType(int col) const { return sqlite3_column_type(m_stmt, col); }
sqlite3_stmt* SqlCached::Handle() const { return m_stmt; }

} // namespace zrdb
