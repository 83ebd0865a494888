/*
 * Keeps the user's datums and coordinate systems in two SQLite tables and judges the texts their
 * rows may hold. Loading works from the outside in: file, application id, format version,
 * integrity check, tables, then row after row; the first failure ends it with Damaged. Rows gather
 * in a local set that reaches the caller after the last check, so a refused file yields no partial
 * data. Saving takes the write lock, makes sure the file is its own or has no tables, then refills
 * both tables and stamps the header in one transaction. Db and Stmt release the handles on the
 * many early returns.
 */
#include "libs/geodesy/GeoUserStore.h"

#include "libs/geodesy/CommTools.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

#include <set>
#include <utility>

namespace zrgeo {

namespace {

// "ZRGC" in the file header: a file of user coordinate systems.
constexpr int kApplicationId = 0x5A524743;
// LoadUserRows accepts this version and no other. A change of the table layout needs a new number
// here and in the user_version statement of SaveUserRows, which spells it out as a literal.
constexpr int kFormatVersion = 1;

static_assert(kApplicationId == 1515341635, "the PRAGMA below writes this number");

// Declare it before the Stmt objects that use it: locals are destroyed in reverse order, and
// sqlite3_close refuses a connection that still has unfinalized statements.
struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close(db); }
    QString error() const { return QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory"); }
};

// Owns one prepared statement. A failed prepare leaves st null, so callers test st before stepping
// and take the reason from the connection. Copying is deleted because two copies would finalize
// the same statement twice.
struct Stmt {
    sqlite3_stmt* st = nullptr;
    Stmt(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st, nullptr); }
    ~Stmt() { sqlite3_finalize(st); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
};

bool exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A result of 0 is ambiguous: SQLite reports 0 for an application id or user version that was not
// set, and a failed query gives 0 here too. The ok flag tells them apart.
int pragmaInt(sqlite3* db, const char* sql, bool& ok)
{
    Stmt s(db, sql);
    ok = s.st && sqlite3_step(s.st) == SQLITE_ROW;
    return ok ? sqlite3_column_int(s.st, 0) : 0;
}

// The column as text when it is stored as text of a sane length.
bool textColumn(sqlite3_stmt* st, int col, QString& out)
{
    // SQLite keeps a type with each value, not with the column, so a column declared TEXT can
    // still hold a blob. The check looks at the stored value for that reason.
    if (sqlite3_column_type(st, col) != SQLITE_TEXT)
        return false;
    // A first bound before anything is copied: 65536 characters of at most 4 bytes make 262144
    // bytes. The exact limit is counted in QString units after decoding, so 200000 bytes of ASCII
    // pass here and fail at the return.
    const int bytes = sqlite3_column_bytes(st, col);
    if (bytes < 0 || bytes > kMaxFieldChars * 4)
        return false;
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    out = QString::fromUtf8(p, bytes);
    return out.size() <= kMaxFieldChars;
}

bool tableExists(sqlite3* db, const char* name)
{
    Stmt s(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1");
    if (!s.st)
        return false;
    // SQLITE_STATIC makes SQLite keep the pointer without copying, so the name must outlive the
    // statement; the callers pass literals.
    sqlite3_bind_text(s.st, 1, name, -1, SQLITE_STATIC);
    return sqlite3_step(s.st) == SQLITE_ROW;
}

} // namespace

// "towgs84=1,2,3" splits into the head "towgs84" and three numeric items and is accepted; four
// numbers, another head or an item that is not a number are refused. The head is compared exactly,
// case included.
bool IsDatumDefinition(const QString& definition)
{
    QString head, values;
    if (!CommTools::splitStringByChar(definition, QLatin1Char('='), head, values) || head != QLatin1String("towgs84"))
        return false;
    const QStringList items = CommTools::splitStringByChar(values, QLatin1Char(','));
    if (items.size() != 3 && items.size() != 7)
        return false;
    for (const QString& item : items)
        if (!CommTools::isNumber(item))
            return false;
    return true;
}

bool ParseIdentifier(const QString& text, int& value)
{
    // Eleven characters are just enough for "-2147483647". The limit applies after trimming, so
    // surrounding blanks do not count but leading zeros do.
    const QString t = text.trimmed();
    if (t.isEmpty() || t.size() > 11)
        return false;
    bool ok = false;
    // Parsed in 64 bits so that 2147483648 is read correctly and then refused by the range test.
    // The range is symmetric, so -2147483648 is refused as well. On failure `value` keeps what it
    // held.
    const qlonglong v = t.toLongLong(&ok, 10);
    if (!ok || v < -2147483647LL || v > 2147483647LL)
        return false;
    value = static_cast<int>(v);
    return true;
}

LoadResult LoadUserRows(const QString& path, UserRows& rows, QString& detail)
{
    // Emptied first, so the caller holds no rows from an earlier load when the result is Missing
    // or Damaged.
    rows = UserRows();
    const QFileInfo info(path);
    if (!info.exists())
        return LoadResult::Missing;
    if (!info.isFile()) {
        detail = QStringLiteral("not a file");
        return LoadResult::Damaged;
    }
    Db d;
    const QByteArray native = QFile::encodeName(path);
    // Opened for writing when allowed, so that SQLite can finish a save that
    // a crash interrupted (its journal is rolled back); nothing else writes.
    if (sqlite3_open_v2(native.constData(), &d.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, and it must be closed before
        // the variable is reused for the read-only attempt.
        sqlite3_close(d.db);
        d.db = nullptr;
        if (sqlite3_open_v2(native.constData(), &d.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            detail = d.error();
            return LoadResult::Damaged;
        }
    }
    bool ok = false;
    const int appId = pragmaInt(d.db, "PRAGMA application_id", ok);
    if (!ok) {
        detail = d.error();
        return LoadResult::Damaged;
    }
    if (appId != kApplicationId) {
        detail = QStringLiteral("not a file of user coordinate systems");
        return LoadResult::Damaged;
    }
    const int version = pragmaInt(d.db, "PRAGMA user_version", ok);
    if (!ok || version != kFormatVersion) {
        detail = QStringLiteral("unknown format version %1").arg(version);
        return LoadResult::Damaged;
    }
    {
        Stmt check(d.db, "PRAGMA quick_check");
        if (!check.st || sqlite3_step(check.st) != SQLITE_ROW) {
            detail = d.error();
            return LoadResult::Damaged;
        }
        QString verdict;
        // The return value can be ignored: a verdict that textColumn refuses is either left empty
        // or too long, and both differ from "ok" below. A sound file gives the single row "ok";
        // otherwise the first row describes a problem.
        textColumn(check.st, 0, verdict);
        if (verdict != QLatin1String("ok")) {
            detail = verdict.left(300);
            return LoadResult::Damaged;
        }
    }
    if (!tableExists(d.db, "user_datum") || !tableExists(d.db, "user_srs")) {
        detail = QStringLiteral("a table is missing");
        return LoadResult::Damaged;
    }

    UserRows read;
    {
        Stmt s(d.db, "SELECT ellipse, definition, datumname, datumid FROM user_datum ORDER BY seq");
        if (!s.st) {
            detail = d.error();
            return LoadResult::Damaged;
        }
        // A datum is identified by ellipsoid and name together, so the same name may appear once
        // per ellipsoid. The comparison is exact: names that differ in case or blanks count as
        // different.
        std::set<std::pair<QString, QString>> keys;
        int rc;
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
            if (static_cast<int>(read.datums.size()) >= kMaxUserRows) {
                detail = QStringLiteral("more than %1 datums").arg(kMaxUserRows);
                return LoadResult::Damaged;
            }
            Datum row;
            // Position in reading order, starting at 1, for the messages; it is not the stored
            // seq, which may have gaps.
            const int n = static_cast<int>(read.datums.size()) + 1;
            if (!textColumn(s.st, 0, row.ellipse) || !textColumn(s.st, 1, row.definition) ||
                !textColumn(s.st, 2, row.datumname) || !textColumn(s.st, 3, row.datumid)) {
                detail = QStringLiteral("datum %1 holds a value that is not text").arg(n);
                return LoadResult::Damaged;
            }
            if (row.ellipse.isEmpty() || row.datumname.trimmed().isEmpty() || !IsDatumDefinition(row.definition)) {
                detail = QStringLiteral("datum %1 is incomplete or its shift is not \"towgs84=\" with 3 or 7 "
                                        "numbers")
                             .arg(n);
                return LoadResult::Damaged;
            }
            if (!keys.insert({row.ellipse, row.datumname}).second) {
                detail = QStringLiteral("datum \"%1\" appears twice").arg(row.datumname.left(100));
                return LoadResult::Damaged;
            }
            row.marker = ZR_GEO_USER_ROW;
            read.datums.push_back(row);
        }
        // The loop also ends on a read error. Without this test, a file that fails halfway would
        // pass as a shorter but complete list.
        if (rc != SQLITE_DONE) {
            detail = d.error();
            return LoadResult::Damaged;
        }
    }
    {
        Stmt s(d.db,
               "SELECT srs_id, description, projection_acronym, ellipse_acronym, parameters, srid, auth_name, "
               "auth_id, is_geo, deprecated FROM user_srs ORDER BY seq");
        if (!s.st) {
            detail = d.error();
            return LoadResult::Damaged;
        }
        std::set<QString> keys;
        int rc;
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
            if (static_cast<int>(read.systems.size()) >= kMaxUserRows) {
                detail = QStringLiteral("more than %1 systems").arg(kMaxUserRows);
                return LoadResult::Damaged;
            }
            Srs row;
            // Must follow the column order of the SELECT above, since column c is written to
            // fields[c]; swapping two entries would silently exchange their values.
            QString* fields[] = {&row.srs_id,  &row.description, &row.projection_acronym, &row.ellipse_acronym,
                                 &row.parameters, &row.srid,    &row.auth_name,          &row.auth_id,
                                 &row.is_geo,  &row.deprecated};
            const int n = static_cast<int>(read.systems.size()) + 1;
            for (int c = 0; c < 10; ++c) {
                if (!textColumn(s.st, c, *fields[c])) {
                    detail = QStringLiteral("system %1 holds a value that is not text").arg(n);
                    return LoadResult::Damaged;
                }
            }
            // Receives the parsed numbers and is then dropped: only whether they parse matters,
            // and the row keeps the original texts.
            int id = 0;
            if (row.description.trimmed().isEmpty() || !ParseIdentifier(row.srs_id, id) ||
                !ParseIdentifier(row.srid, id) || !ParseIdentifier(row.auth_id, id)) {
                detail = QStringLiteral("system %1 has no name or an identifier that is not a number").arg(n);
                return LoadResult::Damaged;
            }
            // Unlike datums, systems are keyed by their description alone, because lookups by name
            // use it.
            if (!keys.insert(row.description).second) {
                detail = QStringLiteral("system \"%1\" appears twice").arg(row.description.left(100));
                return LoadResult::Damaged;
            }
            row.marker = ZR_GEO_USER_ROW;
            read.systems.push_back(row);
        }
        if (rc != SQLITE_DONE) {
            detail = d.error();
            return LoadResult::Damaged;
        }
    }
    // The one place where the caller's rows are filled, after both tables were read to their end.
    rows = std::move(read);
    return LoadResult::Loaded;
}

bool SaveUserRows(const QString& path, const UserRows& rows, QString& detail)
{
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        detail = QStringLiteral("the folder %1 cannot be made").arg(info.absolutePath());
        return false;
    }
    Db d;
    const QByteArray native = QFile::encodeName(path);
    if (sqlite3_open_v2(native.constData(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        detail = d.error();
        return false;
    }
    // Waits up to two seconds for another connection's lock before giving up.
    sqlite3_busy_timeout(d.db, 2000);
    // IMMEDIATE takes the write lock now rather than at the first write, so no other connection
    // can change the file between the ownership check and the replacement of its rows.
    if (!exec(d.db, "BEGIN IMMEDIATE")) {
        detail = d.error();
        return false;
    }
    // The message is fetched before the rollback, because the next SQLite call replaces it. The
    // rollback restores the rows of the previous save.
    auto fail = [&] {
        detail = d.error();
        exec(d.db, "ROLLBACK");
        return false;
    };
    bool ok = false;
    const int appId = pragmaInt(d.db, "PRAGMA application_id", ok);
    if (!ok)
        return fail();
    if (appId != kApplicationId) {
        // A new file has no tables yet; anything else is not ours to write over.
        Stmt count(d.db, "SELECT count(*) FROM sqlite_master");
        if (!count.st || sqlite3_step(count.st) != SQLITE_ROW)
            return fail();
        // A freshly created file has id 0 and no schema entries, so it passes. A foreign database
        // with even one table is left as it was. The message is set by hand since SQLite itself
        // has no error to report.
        if (sqlite3_column_int(count.st, 0) != 0) {
            exec(d.db, "ROLLBACK");
            detail = QStringLiteral("not a file of user coordinate systems");
            return false;
        }
    }
    if (!exec(d.db, "CREATE TABLE IF NOT EXISTS user_datum (seq INTEGER PRIMARY KEY, ellipse TEXT NOT NULL, "
                    "definition TEXT NOT NULL, datumname TEXT NOT NULL, datumid TEXT NOT NULL)") ||
        !exec(d.db, "CREATE TABLE IF NOT EXISTS user_srs (seq INTEGER PRIMARY KEY, srs_id TEXT NOT NULL, "
                    "description TEXT NOT NULL, projection_acronym TEXT NOT NULL, ellipse_acronym TEXT NOT NULL, "
                    "parameters TEXT NOT NULL, srid TEXT NOT NULL, auth_name TEXT NOT NULL, auth_id TEXT NOT "
                    "NULL, is_geo TEXT NOT NULL, deprecated TEXT NOT NULL)") ||
        !exec(d.db, "DELETE FROM user_datum") || !exec(d.db, "DELETE FROM user_srs"))
        return fail();
    // The UTF-8 buffer dies when the lambda returns, so SQLITE_TRANSIENT is needed to make SQLite
    // take a copy. A null QString is bound as empty text, not NULL, and so satisfies NOT NULL.
    auto bind = [](sqlite3_stmt* st, int pos, const QString& value) {
        const QByteArray utf8 = value.toUtf8();
        return sqlite3_bind_text(st, pos, utf8.constData(), utf8.size(), SQLITE_TRANSIENT) == SQLITE_OK;
    };
    {
        Stmt ins(d.db, "INSERT INTO user_datum (seq, ellipse, definition, datumname, datumid) "
                       "VALUES (?1, ?2, ?3, ?4, ?5)");
        if (!ins.st)
            return fail();
        // Numbering restarts at 1, which cannot collide because the tables were emptied above. It
        // records the order of the vector, and loading sorts by it.
        int seq = 0;
        for (const Datum& r : rows.datums) {
            // A statement that has been stepped must be reset before new values can be bound.
            sqlite3_reset(ins.st);
            if (sqlite3_bind_int(ins.st, 1, ++seq) != SQLITE_OK || !bind(ins.st, 2, r.ellipse) ||
                !bind(ins.st, 3, r.definition) || !bind(ins.st, 4, r.datumname) || !bind(ins.st, 5, r.datumid) ||
                sqlite3_step(ins.st) != SQLITE_DONE)
                return fail();
        }
    }
    {
        Stmt ins(d.db, "INSERT INTO user_srs (seq, srs_id, description, projection_acronym, ellipse_acronym, "
                       "parameters, srid, auth_name, auth_id, is_geo, deprecated) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11)");
        if (!ins.st)
            return fail();
        int seq = 0;
        for (const Srs& r : rows.systems) {
            sqlite3_reset(ins.st);
            const QString* fields[] = {&r.srs_id,  &r.description, &r.projection_acronym, &r.ellipse_acronym,
                                       &r.parameters, &r.srid,    &r.auth_name,          &r.auth_id,
                                       &r.is_geo,  &r.deprecated};
            bool bound = sqlite3_bind_int(ins.st, 1, ++seq) == SQLITE_OK;
            // Parameter 1 is seq, so field 0 goes to ?2 and field 9 to ?11. The loop stops at the
            // first failed bind.
            for (int c = 0; c < 10 && bound; ++c)
                bound = bind(ins.st, c + 2, *fields[c]);
            if (!bound || sqlite3_step(ins.st) != SQLITE_DONE)
                return fail();
        }
    }
    // Constant statements: the values are ours, not the user's.
    if (!exec(d.db, "PRAGMA application_id = 1515341635") || !exec(d.db, "PRAGMA user_version = 1") ||
        !exec(d.db, "COMMIT"))
        return fail();
    // The two header numbers are part of the transaction, so a save that fails before the commit
    // leaves them unchanged along with the old rows.
    return true;
}

} // namespace zrgeo
