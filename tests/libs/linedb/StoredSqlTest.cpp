// SQL kept in a database file is data: our connections never run it, and a
// file whose schema is not exactly ours is recognised as such.
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "libs/linedb/storage/ZrChecksum.h"
#include "libs/linedb/storage/ZrLineStore.h"
#include "libs/linedb/storage/ZrSqlite.h"
#include "tests/common/TestSupport.h"

namespace storedsql_test {

// Runs sql over a plain SQLite connection, without the limits SqlConnection sets, so it can plant
// triggers and views or edit sqlite_master. It returns void because the ASSERT macros need that; a
// failure leaves only this helper, so callers check HasFatalFailure.
void RawExec(const QString& path, const char* sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // SQL functions belong to a connection, not to the file, so zr_rowsum has to be registered
    // here as well.
    ASSERT_TRUE(zrdb::RegisterRowSum(db));
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    // The message is copied and the connection closed before the assertion, which returns at once
    // on failure.
    const std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text << " in " << sql;
}

// A file already at the path is removed first, so the schema is built in an empty database.
// Callers check HasFatalFailure here too.
void MakeSchemaFile(const QString& path)
{
    QFile::remove(path);
    zrdb::SqlConnection db;
    ASSERT_TRUE(db.Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    ASSERT_TRUE(zrdb::CreateSchema(db)) << db.LastError().toStdString();
}

// -1 cannot be a row count, so a query that fails cannot pass for the 0 expected below.
int64_t Count(zrdb::SqlConnection& db, const char* sql) { return db.QueryInt(sql, -1); }

// The trigger would leave two traces if it ran: a row 'fired' in meta, and the chunk's value cut
// to one byte under a matching sum. The test plants it with RawExec, inserts through SqlConnection
// and looks for both.
TEST(StoredSql, ConnectionsNeverRunSqlKeptInTheFile)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("t.zdb"));
    MakeSchemaFile(path);
    if (HasFatalFailure())
        return;
    // A trigger that re-forges every chunk it sees, and a view.
    RawExec(path, "CREATE TRIGGER forge AFTER INSERT ON data BEGIN "
                  "UPDATE data SET v=x'00', h=zr_rowsum(0, NEW.id, x'00') WHERE id=NEW.id; "
                  "INSERT INTO meta(key, gen, value) VALUES('fired', 0, 1); END;"
                  "CREATE VIEW everything AS SELECT * FROM data;");
    if (HasFatalFailure())
        return;

    zrdb::SqlConnection db;
    ASSERT_TRUE(db.Open(path, SQLITE_OPEN_READWRITE));
    const struct {
        int op;
        int want;
    } settings[] = {{SQLITE_DBCONFIG_DEFENSIVE, 1},
                    {SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0},
                    {SQLITE_DBCONFIG_ENABLE_TRIGGER, 0},
                    {SQLITE_DBCONFIG_ENABLE_VIEW, 0}};
    for (const auto& s : settings) {
        int now = -1;
        // With -1 SQLite leaves the setting as it is and only reports it in now.
        ASSERT_EQ(sqlite3_db_config(db.Handle(), s.op, -1, &now), SQLITE_OK);
        EXPECT_EQ(now, s.want) << "setting " << s.op;
    }

    ASSERT_TRUE(db.Exec("INSERT INTO data(id, v, h) VALUES(1, x'0102030405060708', zr_rowsum(0, 1, x'0102030405060708'))"))
        << db.LastError().toStdString();
    EXPECT_EQ(Count(db, "SELECT count(*) FROM meta WHERE key='fired'"), 0);
    // The trigger would have left x'00', of length 1.
    EXPECT_EQ(Count(db, "SELECT length(v) FROM data WHERE id=1"), 8);
    EXPECT_FALSE(db.Prepare("SELECT count(*) FROM everything").IsValid());
    // Plain SQL cannot rewrite the schema either.
    EXPECT_FALSE(db.Exec("PRAGMA writable_schema=ON; DELETE FROM sqlite_master WHERE type='trigger'"));
    // The planted trigger is still in the schema, so the check must refuse the file and name it,
    // although the trigger did not run here.
    QString detail;
    EXPECT_FALSE(zrdb::CheckSchema(db, detail));
    EXPECT_TRUE(detail.contains(QStringLiteral("forge"))) << detail.toStdString();
}

TEST(StoredSql, FilesWeBuildStillGoWithoutARollbackJournal)
{
    zrtest::ScratchDir dir;
    zrdb::SqlConnection db;
    ASSERT_TRUE(db.Open(dir.File(QStringLiteral("b.zdb")), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    // In defensive mode SQLite ignores a plain request to turn the journal off. SetJournalOff must
    // succeed nonetheless, and the last check sees that the connection is defensive afterwards.
    ASSERT_TRUE(db.SetJournalOff());
    zrdb::SqlStatement st = db.Prepare("PRAGMA journal_mode");
    ASSERT_EQ(st.Step(), SQLITE_ROW);
    EXPECT_EQ(st.ColumnText(0), QStringLiteral("off"));
    int defensive = -1;
    sqlite3_db_config(db.Handle(), SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    EXPECT_EQ(defensive, 1);
}

// Each edit of a freshly made schema, and whether the result is still ours.
// The text after "writable:" is run with the schema writable.
TEST(StoredSql, SchemaCheckComparesMeaningNotSpelling)
{
    // A null sql leaves the schema as made; says is text the refusal must contain, such as the
    // table's name. In the second row backticks, brackets and double quotes are just SQLite's ways
    // to quote a name, and names ignore case, so the meaning stays. A blank inside the quotes, as
    // in "unit ", makes another name.
    const struct {
        const char* name;
        const char* sql;
        bool ours;
        const char* says;
    } cases[] = {
        {"as made", nullptr, true, ""},
        {"blanks, comments, case and quotes",
         "PRAGMA writable_schema=ON;"
         "UPDATE sqlite_master SET sql='CREATE TABLE \"Data\"(\n\t`ID`  Integer PRIMARY KEY /* chunk */,"
         " [v], h INTEGER -- sum\n)' WHERE name='data';"
         "UPDATE sqlite_master SET sql=replace(replace(sql, 'meta(key', 'META ( \"key\"'), ',', ' , ') "
         "WHERE name='meta'",
         true, ""},
        {"default added",
         "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql=replace(sql, 'h INTEGER)', "
         "'h INTEGER DEFAULT (randomblob(900000000)))') WHERE name='data'",
         false, "data"},
        {"collation added",
         "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql=replace(sql, 'name TEXT', "
         "'name TEXT COLLATE NOCASE') WHERE name='channels'",
         false, "channels"},
        {"quoted name that is not plain",
         "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql=replace(sql, 'unit TEXT', "
         "'\"unit \" TEXT') WHERE name='channels'",
         false, "channels"},
        {"check constraint", "PRAGMA writable_schema=ON; UPDATE sqlite_master SET sql=replace(sql, 'v, h', "
                             "'v CHECK(length(v) < 9), h') WHERE name='data'",
         false, "data"},
        {"column added", "ALTER TABLE lines ADD COLUMN extra", false, "lines"},
        {"table dropped", "DROP TABLE series", false, "series"},
        {"table added", "CREATE TABLE other(x)", false, "other"},
        {"index added", "CREATE UNIQUE INDEX by_value ON meta(value)", false, "by_value"},
        {"trigger", "CREATE TRIGGER t BEFORE DELETE ON lines BEGIN SELECT 1; END", false, "trigger"},
        {"view", "CREATE VIEW v AS SELECT 1", false, "view"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new file for each case, so that the edits do not add up.
        zrtest::ScratchDir dir;
        const QString path = dir.File(QStringLiteral("s.zdb"));
        MakeSchemaFile(path);
        if (c.sql)
            RawExec(path, c.sql);
        if (HasFatalFailure())
            return;
        zrdb::SqlConnection db;
        // CheckSchema has to work on a read-only connection, so it cannot depend on writing to the
        // file.
        ASSERT_TRUE(db.Open(path, SQLITE_OPEN_READONLY));
        QString detail;
        EXPECT_EQ(zrdb::CheckSchema(db, detail), c.ours) << detail.toStdString();
        EXPECT_TRUE(detail.contains(QLatin1String(c.says))) << detail.toStdString();
    }
}

} // namespace storedsql_test
