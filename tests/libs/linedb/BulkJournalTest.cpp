// Many rows written to the journal at once: the hashes bound with the rows
// equal those SQLite computes, and a bulk change of many new lines reads back
// from the journal exactly, whatever the number of rows per statement.
#include <QFileInfo>
#include <cstring>
#include <span>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "libs/linedb/storage/ZrChecksum.h"
#include "libs/linedb/storage/ZrLineStore.h"
#include "libs/linedb/storage/ZrSqlite.h"
#include "tests/common/TestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

using zrdbtest::Dump;
using zrdbtest::MakeSample;

namespace bulkjournal_test {

// Each row is hashed twice from the same inputs, once by SQLite through zr_rowsum on bound
// parameters and once by the C++ function for that kind of row. The first argument of zr_rowsum
// names the kind: 0 for a chunk, 4 for a series, 3 for a line. A change to the arguments or their
// order on one side must be made on the other too.
TEST(BulkJournal, BoundHashesEqualSqlHashes)
{
    zrdb::SqlConnection db;
    ASSERT_TRUE(db.Open(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    // A real line break stands beside a backslash followed by n, so neither side may escape or
    // unescape the text before hashing it.
    const QByteArray text = QStringLiteral("L10010\nL1\\n\n\xE6\xB5\x8B").toUtf8();
    // Negative zero differs from 0.0 only in its sign bit, which a hash over the raw bytes has to
    // see.
    const double values[3] = {1.5, -0.0, ZR_NULL_VALUE};
    const int64_t ids[3] = {7, 0, int64_t(1) << 40};
    struct Chunk {
        int64_t id;
        const void* data;
        int size;
        bool text;
    };
    // Size 24 covers all three doubles, size 8 just the first. The id 2^61 + 3 would lose its last
    // digits if it passed through a double. Empty text and a null pointer of size 0 are the chunks
    // without content.
    for (const Chunk& c : {Chunk{1, values, 24, false}, Chunk{(int64_t(1) << 61) + 3, values, 8, false},
                           Chunk{5, text.constData(), int(text.size()), true}, Chunk{6, "", 0, true},
                           Chunk{9, nullptr, 0, false}}) {
        zrdb::SqlCached st(db, "SELECT zr_rowsum(0, ?1, ?2)");
        st.BindInt(1, c.id);
        if (c.text)
            st.BindTextUtf8(2, static_cast<const char*>(c.data), c.size);
        else
            st.BindBlob(2, c.data, c.size);
        ASSERT_EQ(st.Step(), SQLITE_ROW);
        // SQLite integers are signed, so a hash with its top bit set comes back negative; the cast
        // restores the unsigned value before comparing.
        EXPECT_EQ(uint64_t(st.ColumnInt(0)), zrdb::DataRowSum(c.id, c.data, c.size, c.text)) << c.id;
    }
    struct Series {
        int64_t line, channel;
        int fid, increment, count;
        int idCount;
    };
    for (const Series& s : {Series{1, 2, 0, 1, 5, 1}, Series{(int64_t(1) << 50), 3, -7, 4, 16001, 3},
                            Series{4, 5, INT32_MAX / 2, 1, 0, 0}}) {
        zrdb::SqlCached st(db, "SELECT zr_rowsum(4, ?1, ?2, ?3, ?4, ?5, ?6)");
        st.BindInt(1, s.line);
        st.BindInt(2, s.channel);
        st.BindInt(3, s.fid);
        st.BindInt(4, s.increment);
        st.BindInt(5, s.count);
        // Takes the first idCount ids; the last case encodes an empty list. Both sides get this
        // same blob, so the encoding itself is not under test here.
        const QByteArray blob = zrdb::EncodeIds(std::vector<int64_t>(ids, ids + s.idCount));
        st.BindBlob(6, blob.constData(), int(blob.size()));
        ASSERT_EQ(st.Step(), SQLITE_ROW);
        EXPECT_EQ(uint64_t(st.ColumnInt(0)), zrdb::SeriesRowSum(s.line, s.channel, s.fid, s.increment, s.count,
                                                               blob.constData(), int(blob.size())))
            << s.line;
    }
    struct Line {
        int64_t id;
        QString type, number, date;
        int version, flight, selected, fid;
        int64_t master;
        int points;
    };
    // The second line has null strings for type and number: what is bound for them must hash like
    // the empty bytes toUtf8() gives.
    for (const Line& l : {Line{1, QStringLiteral("Line"), QStringLiteral("10010"), QStringLiteral("2024/5/1"), 2, 7, 1,
                               -3, 4, 100},
                          Line{(int64_t(1) << 55), QString(), QString(), QString::fromUtf8("\xE6\xB5\x8B"), 0, 0, 0, 0, 0, 0}}) {
        zrdb::SqlCached st(db, "SELECT zr_rowsum(3, ?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        st.BindInt(1, l.id);
        st.BindText(2, l.type);
        st.BindText(3, l.number);
        st.BindInt(4, l.version);
        st.BindInt(5, l.flight);
        st.BindText(6, l.date);
        st.BindInt(7, l.selected);
        st.BindInt(8, l.fid);
        st.BindInt(9, l.master);
        st.BindInt(10, l.points);
        ASSERT_EQ(st.Step(), SQLITE_ROW);
        EXPECT_EQ(uint64_t(st.ColumnInt(0)),
                  zrdb::LineRowSum(l.id, l.type.toUtf8(), l.number.toUtf8(), l.version, l.flight, l.date.toUtf8(),
                                   l.selected, l.fid, l.master, l.points))
            << l.id;
    }
}

// Lines made in one bulk change, then read back from the journal (ResumeDB
// to a checkpoint set after the bulk rebuilds everything from the store).
// The counts straddle the sizes of the multi-row statements.
TEST(BulkJournal, ManyNewLinesReadBackFromTheJournal)
{
    for (const int lines : {1, 3, 64, 85, 150}) {
        SCOPED_TRACE(lines);
        zrtest::ScratchDir dir;
        const QString path = dir.File(QStringLiteral("bulk.zdb"));
        // The database returned here is dropped at the end of the statement, so the file is no
        // longer open in it when db reads it.
        MakeSample(path, {2, 5});
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path));
        {
            // The inner braces end the bulk change before the state is dumped and the checkpoint
            // is set.
            ZrBulkChange bulk(db);
            for (int l = 0; l < lines; ++l) {
                // Lines have 1 to 4 points in turn, so the empty text at p = 1 and the missing
                // value at p = 2 occur only in the lines long enough.
                const int points = 1 + l % 4;
                const int index = db.AddLine(points, QStringLiteral("Line"), QString::number(5000 + l));
                ASSERT_GE(index, 0);
                ZrLine* line = db.GetLine(index);
                for (int c = 0; c < line->GetChannelCount(); ++c) {
                    ZrChannel* ch = line->GetChannel(c);
                    if (ch->GetChannelDataStyle() == ZR_STYLE_TEXT) {
                        std::vector<QString> texts;
                        for (int p = 0; p < points; ++p)
                            texts.push_back(p == 1 ? QString() : QStringLiteral("t%1\n\\%2").arg(l).arg(p));
                        ASSERT_TRUE(ch->SetChannelTexts(texts));
                    } else if (c != 2 || l % 5 != 0) {
                        // Column 2 of every fifth line stays missing: no chunk.
                        std::vector<double> v;
                        for (int p = 0; p < points; ++p)
                            v.push_back(p == 2 ? ZR_NULL_VALUE : l * 10.0 + c + p / 8.0);
                        ASSERT_TRUE(ch->SetChannelData(v.data(), points));
                    }
                }
                if (l % 7 == 0)
                    db.GetLine(index)->GetChannel(0)->SetChannelFidStart(l);
            }
        }
        const QString written = Dump(db);
        db.SetCheckpoint();
        db.ResumeDB();
        EXPECT_FALSE(db.IsDamaged()) << db.GetDamageReport().toStdString();
        EXPECT_EQ(Dump(db), written);
        ASSERT_TRUE(db.SaveFile());
        // A second database object reads the saved file, so this comparison does not lean on what
        // db holds in memory.
        ZrDataBase reread;
        ASSERT_TRUE(reread.ReadFile(path));
        EXPECT_EQ(Dump(reread), written);
    }
}

} // namespace bulkjournal_test

namespace bulkjournal_test {

// Lines gathered from runs of a source line: every column, values and texts
// unchanged, slots past a short column missing; steps per line and column;
// refusals; the new lines reach the journal.
TEST(BulkJournal, LinesOfPointsGatherEveryColumn)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("points.zdb"));
    MakeSample(path, {2, 12});
    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(path));
    // Column 1 of line 1 is shorter than its line; a value of -0.0 must keep its sign.
    std::vector<double> shortColumn = {-0.0, 1.0 / 3.0, ZR_NULL_VALUE, 7.5};
    ASSERT_TRUE(db.GetLine(1)->GetChannel(1)->SetChannelData(shortColumn.data(), 4));
    const int columns = db.GetChannelCount();
    using Runs = std::vector<LinePointRun>;
    // The pieces stand for source points 2, 3, 4; then 0, 10, 11, 5, out of order and up to the
    // last of 12; then none; then 3, 4, 5. Column 1 ends after point 3, so the first and last
    // pieces run across its end.
    const std::vector<Runs> pieces = {{{2, 3}}, {{0, 1}, {10, 2}, {5, 1}}, {}, {{3, 3}}};
    // The spans only point into pieces, which must stay alive and unchanged for the later calls as
    // well.
    std::vector<std::span<const LinePointRun>> spans(pieces.begin(), pieces.end());
    std::vector<std::pair<int, int>> steps;
    std::vector<int> made;
    const int before = db.GetLineCount();
    // The result is 1 when everything was filled, 0 when a step stopped it and -1 for a refusal.
    ASSERT_EQ(db.AddLinesOfPoints(1, spans, made, [&](int p, int k) {
        steps.emplace_back(p, k);
        return true;
    }), 1);
    // The new lines are appended in the order of the pieces, and the empty piece gets a line too.
    ASSERT_EQ(made, (std::vector<int>{before, before + 1, before + 2, before + 3}));
    ASSERT_EQ(steps.size(), pieces.size() * size_t(columns));
    EXPECT_EQ(steps[1], (std::pair<int, int>{1, 0}));
    EXPECT_EQ(steps[pieces.size()], (std::pair<int, int>{0, 1}));
    ZrLine* raw = db.GetLine(1);
    for (size_t p = 0; p < pieces.size(); ++p) {
        ZrLine* line = db.GetLine(made[p]);
        EXPECT_TRUE(line->GetLineNo().isEmpty());
        std::vector<int> points;
        for (const LinePointRun& r : pieces[p])
            for (int i = 0; i < r.count; ++i)
                points.push_back(r.first + i);
        ASSERT_EQ(line->GetPointCount(), int(points.size()));
        for (int k = 0; k < columns; ++k) {
            ZrChannel* from = raw->GetChannel(k);
            ZrChannel* to = line->GetChannel(k);
            // The short column is filled up to the full length in the new lines.
            ASSERT_EQ(to->GetChannelPointCount(), int(points.size()));
            for (size_t i = 0; i < points.size(); ++i) {
                if (from->GetChannelDataStyle() == ZR_STYLE_TEXT) {
                    EXPECT_EQ(to->GetData(int(i)), from->GetData(points[i]));
                } else {
                    const double a = to->GetValue(int(i)), b = from->GetValue(points[i]);
                    // Compared byte by byte, since == would accept 0.0 for -0.0.
                    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << p << " " << k << " " << i;
                }
            }
        }
    }
    // From the journal again (a checkpoint set after the call, then resumed).
    const QString written = Dump(db);
    db.SetCheckpoint();
    db.ResumeDB();
    EXPECT_EQ(Dump(db), written);

    // A step answering false stops the filling: the lines stay, the rest missing.
    made.clear();
    int calls = 0;
    EXPECT_EQ(db.AddLinesOfPoints(0, spans, made, [&](int, int) { return ++calls < 3; }), 0);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(made.size(), pieces.size());
    EXPECT_EQ(db.GetLine(made[3])->GetChannel(0)->GetValue(0), ZR_NULL_VALUE);

    // Refusals: a bad source, a negative run, more points than a line holds.
    const Runs negative = {{-1, 2}};
    // The runs add up to 1073741825 points, which still fits in an int.
    const Runs huge = {{0, 1 << 30}, {0, 1}};
    const int count = db.GetLineCount();
    EXPECT_EQ(db.AddLinesOfPoints(99, spans, made), -1);
    // The four indices from the call before are gone: a refused call also clears the list.
    EXPECT_TRUE(made.empty());
    std::vector<std::span<const LinePointRun>> bad = {spans[0], negative};
    EXPECT_EQ(db.AddLinesOfPoints(0, bad, made), -1);
    // The valid first piece was made before the negative run was met, and its line stays.
    EXPECT_EQ(made.size(), 1u);
    bad = {huge};
    EXPECT_EQ(db.AddLinesOfPoints(0, bad, made), -1);
    EXPECT_FALSE(db.GetLastError().isEmpty());
    // The one extra line is that valid piece; the bad source and the oversized piece added none.
    EXPECT_EQ(db.GetLineCount(), count + 1);
}

} // namespace bulkjournal_test
