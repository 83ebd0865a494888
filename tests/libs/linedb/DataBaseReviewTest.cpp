// Long random sequences of edits, saves, checkpoints and reopenings, checked
// against a plain in-memory model after every step: the storage must give
// back exactly what was written, whatever the order of operations.
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <random>

#include "libs/linedb/storage/ZrLineStore.h"
#include "platform/paths/ZrPath.h"
#include "platform/text/ZrText.h"
#include "tests/common/TestSupport.h"
#include "tests/libs/linedb/DataBaseTestSupport.h"

namespace dbreview_test {

// Model of a database: per column a name and style, per line per column its
// samples as text (GetData form, "" missing).
struct Model {
    std::vector<QString> names;
    // 0 is numeric and 1 is text. The style decides how test values are made and written; Describe
    // doesn't compare it.
    std::vector<int> styles;
    // Indexed by line, column and point. Columns of one line may differ in length, just as in the
    // database.
    std::vector<std::vector<std::vector<QString>>> lines;
};

// The first difference between a database and the model; "" when none.
QString Describe(ZrDataBase& db, const Model& m)
{
    // Each count is compared before the loop that depends on it, and a mismatch returns at once.
    // The loops can then index both sides by the model's sizes without running past the end.
    if (db.GetChannelCount() != int(m.names.size()))
        return QStringLiteral("columns %1 vs %2").arg(db.GetChannelCount()).arg(m.names.size());
    for (int c = 0; c < int(m.names.size()); ++c)
        if (db.GetChannelName(c) != m.names[c])
            return QStringLiteral("column %1 name %2 vs %3").arg(c).arg(db.GetChannelName(c), m.names[c]);
    if (db.GetLineCount() != int(m.lines.size()))
        return QStringLiteral("lines %1 vs %2").arg(db.GetLineCount()).arg(m.lines.size());
    for (int l = 0; l < int(m.lines.size()); ++l) {
        ZrLine* line = db.GetLine(l);
        for (int c = 0; c < int(m.names.size()); ++c) {
            ZrChannel* ch = line->GetChannel(c);
            const auto& want = m.lines[l][c];
            if (ch->GetChannelPointCount() != int(want.size()))
                return QStringLiteral("line %1 col %2 count %3 vs %4")
                    .arg(l)
                    .arg(c)
                    .arg(ch->GetChannelPointCount())
                    .arg(want.size());
            // Reads the whole column in one call, after its length has been checked. A missing
            // sample comes back as empty text and matches a default QString in the model.
            const std::vector<QString> got = ch->GetChannelTexts();
            for (int p = 0; p < int(want.size()); ++p)
                if (got[p] != want[p])
                    return QStringLiteral("line %1 col %2 point %3 '%4' vs '%5'")
                        .arg(l)
                        .arg(c)
                        .arg(p)
                        .arg(got[p], want[p]);
        }
    }
    return QString();
}

// Deleting the longest column of a line whose columns are not in memory
// (just opened, or resumed) must shorten the line as it does on a line in
// memory: a column inserted next must not get the removed column's rows.
TEST(DataBaseReview, DeletingLongestColumnOfUnreadLineShortensIt)
{
    zrtest::ScratchDir dir;
    const QString path = dir.File(QStringLiteral("d.zdb"));
    {
        // The inner scope destroys this database before the file is opened again, so the rounds
        // below start from what was saved.
        ZrDataBase db;
        db.SetDbPath(path);
        db.AddChannel(QStringLiteral("Short"), ZR_STYLE_NUMERIC);
        db.AddChannel(QStringLiteral("Long"), ZR_STYLE_NUMERIC);
        db.AddLine(0, QStringLiteral("Line"), QStringLiteral("1"));
        // Five rows against 9000: the second column alone sets the line's row count, so a count
        // that isn't updated on deletion shows up clearly.
        const std::vector<double> shortValues(5, 1.5), longValues(9000, 2.5);
        db.GetLine(0)->GetChannel(0)->SetChannelData(shortValues.data(), 5);
        db.GetLine(0)->GetChannel(1)->SetChannelData(longValues.data(), 9000);
        ASSERT_TRUE(db.SaveFile());
    }
    // Both rounds work on the same file, which is why each ends by restoring the two columns it
    // started with.
    for (const bool resumed : {false, true}) {
        SCOPED_TRACE(resumed ? "after ResumeDB" : "just opened");
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path));
        if (resumed) {
            // The edit gives ResumeDB something to undo. No checkpoint is set, so it goes back to
            // the saved state.
            db.GetLine(0)->GetChannel(0)->SetValue(0, 7.0);
            db.ResumeDB();
        }
        db.DeleteChannel(1);
        EXPECT_EQ(db.GetLine(0)->GetPointCount(), 5);
        // A new column is given as many missing rows as the line has. If the line still counted
        // 9000 after the deletion, the new column would get 9000 rows instead of 5.
        ASSERT_EQ(db.InsertChannel(QStringLiteral("New"), ZR_STYLE_NUMERIC, 1), 1);
        EXPECT_EQ(db.GetLine(0)->GetChannel(1)->GetChannelPointCount(), 5);
        EXPECT_EQ(db.GetLine(0)->GetPointCount(), 5);
        ASSERT_TRUE(db.SaveFile());
        // Reads the file through a second object, so the shortened line must be on disk and not
        // just in the memory of the first.
        ZrDataBase again;
        ASSERT_TRUE(again.ReadFile(path));
        EXPECT_EQ(again.GetLine(0)->GetPointCount(), 5);
        EXPECT_EQ(again.GetLine(0)->GetChannel(1)->GetChannelPointCount(), 5);
        EXPECT_EQ(again.GetLine(0)->GetChannel(0)->GetValue(4), 1.5);
        // Back to two columns for the next round.
        again.DeleteChannel(1);
        std::vector<double> longValues(9000, 2.5);
        // AddChannel returns the index of the new column, and the data is written through that
        // index at once.
        again.GetLine(0)->GetChannel(again.AddChannel(QStringLiteral("Long"), ZR_STYLE_NUMERIC))
            ->SetChannelData(longValues.data(), 9000);
        ASSERT_TRUE(again.SaveFile());
    }
}

class DataBaseRandomTest : public ::testing::TestWithParam<int> {
protected:
    // The journal limit is set through free functions and outlives a test. It is stored here and
    // put back in TearDown, so a seed that changes it doesn't affect tests run later in the same
    // process.
    void SetUp() override { m_limit = zrdb::CompleteJournalLimit(); }
    void TearDown() override { zrdb::SetCompleteJournalLimit(m_limit); }
    qint64 m_limit = 0;
};

// Each step applies one random operation to the database and the same change to the model. Save,
// checkpoint and resume are modelled by copying whole models, and a mismatch reports the steps
// that led to it.
TEST_P(DataBaseRandomTest, EveryStepReadsBackAsModelled)
{
    const int seed = GetParam();
    // Even seeds run with a limit of 0 and odd seeds with the normal one, so both settings are
    // covered by the same operations.
    zrdb::SetCompleteJournalLimit(seed % 2 ? m_limit : 0);
    // The output of this generator is fixed by the C++ standard, so a seed that fails gives the
    // same sequence again. Adding or removing a pick call changes everything that follows it.
    std::mt19937 rng(seed);
    // Gives a number from 0 to n - 1, or 0 without drawing when n is 0 or less. That 0 is not a
    // valid index, so callers must make sure the container isn't empty.
    auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % unsigned(n)); };
    zrtest::ScratchDir dir;
    QString path = dir.File(QStringLiteral("r.zdb"));

    auto db = std::make_unique<ZrDataBase>();
    db->SetDbPath(path);
    Model m;
    // Counts up and is not wound back by deletions or resumes, so no column name is used twice in
    // a run.
    int nameCounter = 0;
    auto addColumn = [&](int style) {
        const QString name = QStringLiteral("C%1").arg(nameCounter++);
        // The position may equal the column count, which means appending.
        const int pos = pick(int(m.names.size()) + 1);
        ASSERT_EQ(db->InsertChannel(name, style, pos), pos);
        m.names.insert(m.names.begin() + pos, name);
        m.styles.insert(m.styles.begin() + pos, style);
        // In every line the new column gets as many missing values as the longest column has
        // points, including lines whose columns differ in length.
        for (auto& line : m.lines) {
            int points = 0;
            for (auto& col : line)
                points = std::max(points, int(col.size()));
            line.insert(line.begin() + pos, std::vector<QString>(points));
        }
    };
    addColumn(0);
    addColumn(1);
    addColumn(0);
    ASSERT_TRUE(db->SaveFile());

    Model checkpoint;
    bool hasCheckpoint = false;
    // There are two states to go back to: the last save and, while one is set, the checkpoint.
    // Each has its own full copy of the model.
    Model saved = m;
    QStringList history;
    for (int step = 0; step < 160; ++step) {
        const int op = pick(22);
        // Taken before the operation. AddLine below must return nl, the index just past the lines
        // that existed until now.
        const int nl = int(m.lines.size());
        const int nc = int(m.names.size());
        QString what;
        // Makes a missing value one time in six. Otherwise the number is a multiple of 1/8, which
        // a double holds exactly, so the text survives conversion both ways: a draw of 20001 gives
        // 2500.125 - 3000 = -499.875.
        auto value = [&](int c) {
            if (pick(6) == 0)
                return QString();
            const double v = double(pick(100000)) / 8.0 - 3000.0;
            return m.styles[c] == 0 ? zr::FormatShortest(v) : QStringLiteral("t%1").arg(v);
        };
        // Without lines, every operation below 12 turns into adding one. The branches that pick a
        // line can therefore count on at least one being there.
        if (op == 0 || (nl == 0 && op < 12)) {
            const int points = pick(4) == 0 ? 0 : 1 + pick(17000);
            what = QStringLiteral("AddLine %1").arg(points);
            ASSERT_EQ(db->AddLine(points, QStringLiteral("Line"), QString::number(step)), nl);
            m.lines.emplace_back();
            for (int c = 0; c < nc; ++c)
                m.lines.back().push_back(std::vector<QString>(points));
        } else if (op == 1 && nc > 0) {
            const int l = pick(nl), c = pick(nc);
            auto& col = m.lines[l][c];
            // Changes up to five cells and writes each to the model and the database with the same
            // text. An empty column has no cell to pick, which ends the loop.
            for (int k = 0; k < 5 && !col.empty(); ++k) {
                const int p = pick(int(col.size()));
                col[p] = value(c);
                db->GetLine(l)->GetChannel(c)->SetData(p, col[p]);
            }
            what = QStringLiteral("SetData line %1 col %2").arg(l).arg(c);
        } else if (op == 2 && nc > 0) {
            const int l = pick(nl), c = pick(nc);
            const int n = pick(3) == 0 ? 0 : pick(18000);
            std::vector<QString> texts(n);
            // Fills only some cells, with gaps of up to 900 points between them, so long columns
            // hold mostly missing values.
            for (int p = 0; p < n; p += 1 + pick(900))
                texts[p] = value(c);
            // Numeric columns are written as doubles and text columns as strings, which covers
            // both bulk calls. An empty text has to become the null value, as the model expects it
            // to read back empty.
            if (m.styles[c] == 0) {
                std::vector<double> v(n);
                for (int p = 0; p < n; ++p) {
                    double d = ZR_NULL_VALUE;
                    if (!texts[p].isEmpty())
                        zr::ParseDouble(texts[p], d);
                    v[p] = d;
                }
                ASSERT_TRUE(db->GetLine(l)->GetChannel(c)->SetChannelData(v.data(), n));
            } else {
                ASSERT_TRUE(db->GetLine(l)->GetChannel(c)->SetChannelTexts(texts));
            }
            // The whole column is replaced, and its new length may differ from its neighbours'.
            // Later row operations then meet columns of unequal length.
            m.lines[l][c] = texts;
            what = QStringLiteral("SetChannel line %1 col %2 n %3").arg(l).arg(c).arg(n);
        } else if (op == 3) {
            const int l = pick(nl);
            db->GetLine(l)->AddRow();
            int points = 0;
            for (auto& col : m.lines[l])
                points = std::max(points, int(col.size()));
            // AddRow first levels all columns to the longest and then adds one row, so each ends
            // at points + 1.
            for (auto& col : m.lines[l])
                col.resize(points + 1);
            what = QStringLiteral("AddRow line %1").arg(l);
        } else if (op == 4) {
            const int l = pick(nl);
            int points = 0;
            for (auto& col : m.lines[l])
                points = std::max(points, int(col.size()));
            // The start may lie just past the last row, where nothing is deleted, and the count
            // may run over the end. The model cuts the range off separately for each column.
            const int first = pick(points + 1), count = 1 + pick(9000);
            db->GetLine(l)->DeleteRow(first, count);
            for (auto& col : m.lines[l])
                if (first < int(col.size()))
                    col.erase(col.begin() + first, col.begin() + std::min<int>(int(col.size()), first + count));
            what = QStringLiteral("DeleteRow line %1 %2+%3").arg(l).arg(first).arg(count);
        } else if (op == 5) {
            const int l = pick(nl);
            int points = 0;
            for (auto& col : m.lines[l])
                points = std::max(points, int(col.size()));
            const int at = pick(points + 1), count = 1 + pick(9000);
            db->GetLine(l)->InsertRow(at, count);
            // A column grows only if it reaches the insertion point. With at = 4, a column of 4
            // points gains the new rows at its end, while one of 3 points stays as it is.
            for (auto& col : m.lines[l])
                if (int(col.size()) >= at)
                    col.insert(col.begin() + at, count, QString());
            what = QStringLiteral("InsertRow line %1 %2+%3").arg(l).arg(at).arg(count);
        } else if (op == 6 && nc > 0) {
            const int l = pick(nl), c = pick(nc);
            auto& col = m.lines[l][c];
            // Same clipping as for rows, but on one column only, so the line shortens just when
            // its longest column does.
            const int first = pick(int(col.size()) + 1), count = 1 + pick(9000);
            db->GetLine(l)->GetChannel(c)->DeletePoint(first, count);
            if (first < int(col.size()))
                col.erase(col.begin() + first, col.begin() + std::min<int>(int(col.size()), first + count));
            what = QStringLiteral("DeletePoint line %1 col %2 %3+%4").arg(l).arg(c).arg(first).arg(count);
        } else if (op == 7 && nc > 0) {
            const int l = pick(nl), c = pick(nc);
            const QString t = value(c);
            db->GetLine(l)->GetChannel(c)->AddPoint(t);
            m.lines[l][c].push_back(t);
            what = QStringLiteral("AddPoint line %1 col %2").arg(l).arg(c);
        } else if (op == 8 && nc < 6) {
            addColumn(pick(2));
            what = QStringLiteral("InsertChannel");
        } else if (op == 9 && nc > 1) {
            // The branch needs two columns, so at least one is left and the column picks elsewhere
            // have something to choose from.
            const int c = pick(nc);
            db->DeleteChannel(c);
            m.names.erase(m.names.begin() + c);
            m.styles.erase(m.styles.begin() + c);
            for (auto& line : m.lines)
                line.erase(line.begin() + c);
            what = QStringLiteral("DeleteChannel %1").arg(c);
        } else if (op == 10 && nl > 1) {
            const int l = pick(nl);
            db->DeleteLine(l);
            m.lines.erase(m.lines.begin() + l);
            what = QStringLiteral("DeleteLine %1").arg(l);
        } else if (op == 11 && nc > 0) {
            const int l = pick(nl), c = pick(nc);
            // Clears the values but not the points: the column keeps its length and reads as
            // missing throughout.
            db->GetLine(l)->GetChannel(c)->ClearAll();
            for (auto& t : m.lines[l][c])
                t.clear();
            what = QStringLiteral("ClearAll line %1 col %2").arg(l).arg(c);
        } else if (op == 12) {
            // Saving also drops the checkpoint, so a later resume returns to this save.
            ASSERT_TRUE(db->SaveFile()) << db->GetLastError().toStdString();
            saved = m;
            hasCheckpoint = false;
            what = QStringLiteral("Save");
        } else if (op == 13) {
            db->SetCheckpoint();
            checkpoint = m;
            hasCheckpoint = true;
            what = QStringLiteral("Checkpoint");
        } else if (op == 14) {
            // Goes back to the checkpoint if one is set and to the last save otherwise. The
            // checkpoint stays set, so a second resume leads to the same state.
            db->ResumeDB();
            m = hasCheckpoint ? checkpoint : saved;
            what = QStringLiteral("Resume");
        } else if (op == 15) {
            db->ClearCheckpoint();
            hasCheckpoint = false;
            what = QStringLiteral("ClearCheckpoint");
        } else if (op == 16) {
            // Save, close and read again: everything must come back.
            ASSERT_TRUE(db->SaveFile()) << db->GetLastError().toStdString();
            // The assignment destroys the old database before ReadFile opens the same path with
            // the new one.
            db = std::make_unique<ZrDataBase>();
            ASSERT_TRUE(db->ReadFile(path)) << db->GetLastError().toStdString();
            saved = m;
            hasCheckpoint = false;
            what = QStringLiteral("Reopen");
        } else if (op == 17) {
            // A copy of the current state holds exactly that state.
            const QString copy = dir.File(QStringLiteral("copy%1.zdb").arg(step));
            // The copy must include edits that haven't been saved. Neither the saved state nor the
            // checkpoint of the open database changes, so the model is left alone and the step
            // isn't added to the history.
            ASSERT_TRUE(db->CopyDB(copy, false)) << db->GetLastError().toStdString();
            ZrDataBase other;
            ASSERT_TRUE(other.ReadFile(copy));
            const QString problem = Describe(other, m);
            ASSERT_TRUE(problem.isEmpty()) << "step " << step << " copy: " << problem.toStdString();
            continue;
        } else if (op == 18) {
            const QString sub = dir.File(QStringLiteral("sub%1.zdb").arg(step));
            // With empty lists and these last arguments the sub-file must hold every line and
            // column, so it can be compared with the full model.
            ASSERT_TRUE(db->SaveSubFile(sub, {}, {}, -1, 0)) << db->GetLastError().toStdString();
            ZrDataBase other;
            ASSERT_TRUE(other.ReadFile(sub));
            const QString problem = Describe(other, m);
            ASSERT_TRUE(problem.isEmpty()) << "step " << step << " sub-file: " << problem.toStdString();
            continue;
        } else if (op == 19) {
            // Later reopenings read from this path, so it has to move along with the database.
            path = dir.File(QStringLiteral("as%1.zdb").arg(step));
            ASSERT_TRUE(db->SaveAsFile(path)) << db->GetLastError().toStdString();
            saved = m;
            hasCheckpoint = false;
            what = QStringLiteral("SaveAs");
        } else if (op == 20) {
            path = dir.File(QStringLiteral("ren%1.zdb").arg(step));
            // Renaming is not saving: saved keeps its old content, and a resume after this must
            // still undo the edits made since the last save.
            ASSERT_TRUE(db->ReName(path)) << db->GetLastError().toStdString();
            // Moving the journal ends a running tool run.
            hasCheckpoint = false;
            what = QStringLiteral("ReName");
        } else if (op == 21) {
            // What an unclean close leaves behind restores to the current state.
            db->SaveTempIndex();
            const QString copy = dir.File(QStringLiteral("crash%1.zdb").arg(step));
            ASSERT_TRUE(QFile::copy(path, copy));
            const QString journal = zr::BackupPath(QFileInfo(path).absoluteFilePath());
            const bool hasJournal = QFileInfo::exists(journal);
            if (hasJournal) {
                // The journal's path is derived from the database path, so the copy needs its
                // journal under its own derived name for LoadTempIndex to find it.
                ASSERT_TRUE(QFile::copy(journal, zr::BackupPath(QFileInfo(copy).absoluteFilePath())));
            }
            ZrDataBase other;
            // Without a journal the file alone must already give the current state, so it is read
            // in the normal way. The original database stays open and carries on with the next
            // step.
            ASSERT_TRUE(hasJournal ? other.LoadTempIndex(copy) : other.ReadFile(copy))
                << other.GetLastError().toStdString();
            const QString problem = Describe(other, m);
            ASSERT_TRUE(problem.isEmpty()) << "step " << step << " restored: " << problem.toStdString() << "\n"
                                           << history.join(QLatin1Char('\n')).toStdString();
            continue;
        } else {
            // Reached when an operation's condition doesn't hold, such as inserting a column when
            // there are already six. Nothing was done, so nothing is recorded or checked.
            continue;
        }
        // Kept only to be printed with a failure, where it shows the steps that led to the state.
        history << QStringLiteral("%1: %2").arg(step).arg(what);
        // Checked now and then only, so that lines and columns stay unread
        // (not in memory) across several edits.
        if (pick(4) != 0)
            continue;
        const QString problem = Describe(*db, m);
        ASSERT_TRUE(problem.isEmpty()) << "step " << step << " after " << what.toStdString() << ": "
                                       << problem.toStdString() << "\n"
                                       << history.join(QLatin1Char('\n')).toStdString();
    }
    // Most steps aren't followed by a check, so this last round trip through the file catches a
    // difference that was still unnoticed.
    ASSERT_TRUE(db->SaveFile());
    db = std::make_unique<ZrDataBase>();
    ASSERT_TRUE(db->ReadFile(path));
    EXPECT_EQ(Describe(*db, m), QString());
}

// The upper bound is excluded, so this runs seeds 1 to 12, six with each journal limit.
INSTANTIATE_TEST_SUITE_P(Seeds, DataBaseRandomTest, ::testing::Range(1, 13));

} // namespace dbreview_test
