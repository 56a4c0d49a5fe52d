/*
 * Checks the SQLite wrapper. Errors carry the result code and a "NAME[code]: message" text, and
 * files that fail to open or are not databases raise errors. Bound values stay data, name lookups
 * and missing parameters behave as expected, and Transaction rolls back unless Commit is called.
 */
#include <gtest/gtest.h>

#include "booktable/sqlite.h"
#include "testdata.h"

using namespace booktable;

TEST(SqliteWrapper, ErrorTextsNameTheResultCode) {
    Database db(":memory:", Database::Mode::Create);
    try {
        db.Execute("select * from nothing_here;");
        FAIL() << "no error";
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.code(), 1);
        // The wrapper's text is the code's name, then the code in brackets, then SQLite's own
        // message.
        EXPECT_STREQ(e.what(), "SQLITE_ERROR[1]: no such table: nothing_here");
    }
    db.Execute("create table t (a INTEGER NOT NULL);");
    try {
        db.Prepare("insert into t values (NULL)").Run();
        FAIL() << "no error";
    } catch (const SqliteError& e) {
        EXPECT_STREQ(e.what(), "SQLITE_CONSTRAINT[19]: NOT NULL constraint failed: t.a");
    }
    EXPECT_STREQ(ResultCodeName(5), "SQLITE_BUSY");
    EXPECT_STREQ(ResultCodeName(26), "SQLITE_NOTADB");
    EXPECT_STREQ(ResultCodeName(kWrapperError), "CPPSQLITE_ERROR");
    // Codes without a known name fall back to UNKNOWN_ERROR. kWrapperError prints as 1000.
    EXPECT_STREQ(ResultCodeName(777), "UNKNOWN_ERROR");
    EXPECT_STREQ(SqliteError(kWrapperError, "x").what(), "CPPSQLITE_ERROR[1000]: x");
}

TEST(SqliteWrapper, FilesThatDoNotOpenOrAreNoDatabase) {
    testsupport::ScratchDir dir;
    // A missing file in ReadOnly mode fails in the constructor itself.
    EXPECT_THROW(Database((dir / "missing.obk").string(), Database::Mode::ReadOnly), SqliteError);
    testsupport::WriteFileBytes(dir / "text.obk", std::string(4096, 'x'));
    // A non-database file still opens. SQLITE_NOTADB appears only at the first query, when the
    // header is read.
    Database db((dir / "text.obk").string(), Database::Mode::ReadOnly);
    try {
        db.QueryInt("select count(*) from ylobk");
        FAIL() << "no error";
    } catch (const SqliteError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("SQLITE_NOTADB[26]: ", 0), 0u) << e.what();
    }
}

TEST(SqliteWrapper, BoundValuesAreNeverSql) {
    Database db(":memory:", Database::Mode::Create);
    db.Execute("create table ylobk (vkey TEXT, vmemo TEXT);");
    EXPECT_TRUE(db.TableExists("ylobk"));
    // The name is matched as a value, so quotes in it cannot widen the match.
    EXPECT_FALSE(db.TableExists("ylobk' or '1'='1"));
    Statement insert = db.Prepare("insert into ylobk values (:key, :memo)");
    insert.Bind(insert.ParameterIndex(":key"), std::string_view("1'; drop table ylobk; --"));
    // An empty optional binds NULL, read back as nullopt.
    insert.Bind(insert.ParameterIndex(":memo"), std::optional<std::string>());
    insert.Run();
    Statement read = db.Prepare("select vkey, vmemo from ylobk");
    ASSERT_TRUE(read.Step());
    EXPECT_EQ(read.Text(0), "1'; drop table ylobk; --");
    EXPECT_EQ(read.TextOrNull(1), std::nullopt);
    // Column names match regardless of case but only in full. An unknown parameter name throws,
    // while an unknown column name gives -1.
    EXPECT_EQ(read.ColumnIndex("VMEMO"), 1);
    EXPECT_EQ(read.ColumnIndex("vmem"), -1);
    EXPECT_THROW(insert.ParameterIndex(":nothing"), SqliteError);
}

TEST(SqliteWrapper, TransactionRollsBackUnlessCommitted) {
    Database db(":memory:", Database::Mode::Create);
    db.Execute("create table t (a INTEGER);");
    {
        // Leaving scope without Commit rolls the insert back.
        Transaction transaction(db);
        db.Execute("insert into t values (1);");
    }
    EXPECT_EQ(db.QueryInt("select count(*) from t"), 0);
    {
        Transaction transaction(db);
        db.Execute("insert into t values (1);");
        transaction.Commit();
    }
    EXPECT_EQ(db.QueryInt("select count(*) from t"), 1);
}
