// Many rows written to the journal at once: the hashes bound with the rows
// equal those SQLite computes, and a bulk change of many new lines reads back
// from the journal exactly, whatever the number of rows per statement.
#include <QFileInfo>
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

TEST(BulkJournal, BoundHashesEqualSqlHashes)
{
    zrdb::SqlConnection db;
    ASSERT_TRUE(db.Open(QStringLiteral(":memory:"), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    const QByteArray text = QStringLiteral("L10010\nL1\\n\n\xE6\xB5\x8B").toUtf8();
    const double values[3] = {1.5, -0.0, ZR_NULL_VALUE};
    const int64_t ids[3] = {7, 0, int64_t(1) << 40};
    struct Chunk {
        int64_t id;
        const void* data;
        int size;
        bool text;
    };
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
        const QByteArray blob = zrdb::EncodeIds(std::vector<int64_t>(ids, ids + s.idCount));
        st.BindBlob(6, blob.constData(), int(blob.size()));
        ASSERT_EQ(st.Step(), SQLITE_ROW);
        EXPECT_EQ(uint64_t(st.ColumnInt(0)), zrdb::SeriesRowSum(s.line, s.channel, s.fid, s.increment, s.count,
                                                               blob.constData(), int(blob.size())))
            << s.line;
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
        MakeSample(path, {2, 5});
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path));
        {
            ZrBulkChange bulk(db);
            for (int l = 0; l < lines; ++l) {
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
        ZrDataBase reread;
        ASSERT_TRUE(reread.ReadFile(path));
        EXPECT_EQ(Dump(reread), written);
    }
}

} // namespace bulkjournal_test
