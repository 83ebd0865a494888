// "Save as Database" driven without exec(), and the line database writer
// under it: the lines and rows written, the name completed, refusals that
// keep the dialog open, a cancel or a failure that leaves no file and an
// earlier database as it was, and the database opened in a window.
#include "scene3d/voxel/dialogs/CDlg3DVoxelSaveData.h"
#include "scene3d/voxel/dialogs/VoxelCuttingCommands.h"
#include "scene3d/voxel/dialogs/VoxelDatabaseExport.h"

#include "database/frame/ZrDatabaseWindows.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/model/MapProgress.h"
#include "scene3d/voxel/VoxelDatabaseRows.h"
#include "scene3d/voxel/VoxelModel.h"
#include "scene3d/voxel/dialogs/VoxelLayerPlacement.h"
#include "scene3d/voxel/layers/C3DVoxel.h"
#include "tests/scene3d/frame/Scene3DFrameTestSupport.h"
#include "tests/scene3d/voxel/VoxelTestSupport.h"
#include "tests/scene3d/voxel/dialogs/VoxelDialogTestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using zr::scene3d::voxel::C3DVoxel;
using zr::scene3d::voxel::DatabaseLine;
using zr::scene3d::voxel::kVoxelNull;
using zr::scene3d::voxel::LineDatabaseResult;

// Checks that the cells of a voxel layer become rows of a line database, and that refused,
// cancelled or failed exports leave the files as they were. The dialog tests add a layer with
// AddSource, open the dialog on the fixture's scene, call OnOK and read the result back through
// Column, which gives an empty vector for a missing line or channel. A progress sink counts and
// cancels the database run at a chosen step. The writer is also called alone, and the last fixture
// goes through the command function with a frame.
std::vector<double> Column(ZrDataBase& db, int line, const QString& name)
{
    ZrLine* l = db.GetLine(line);
    const int c = db.GetChannelIndex(name);
    return l && c >= 0 && l->GetChannel(c) ? l->GetChannel(c)->GetChannelValues() : std::vector<double>{};
}

// Counts the steps of the database run only (the voxel read steps too) and
// cancels at its n-th.
class DatabaseRunProgress : public zr::model::ProgressSink {
public:
    // Installs itself as the global sink for its lifetime. The destructor sets null and does not
    // restore an earlier sink, so two of these must not overlap.
    explicit DatabaseRunProgress(int cancelAt) : m_cancelAt(cancelAt) { zr::model::SetGlobalProgressSink(this); }
    ~DatabaseRunProgress() override { zr::model::SetGlobalProgressSink(nullptr); }
    // Counted only if SetTitle came first, since inRun compares the current title.
    void Begin(int) override { begins += inRun() ? 1 : 0; }
    bool Step(qint64, qint64) override
    {
        if (!inRun())
            return true;
        // With m_cancelAt 2 the first step passes and the second returns false. The flag holds
        // until End, so Cancelled agrees with Step in between.
        if (++steps >= m_cancelAt)
            m_cancelled = true;
        return !m_cancelled;
    }
    bool Cancelled() const override { return m_cancelled; }
    void End() override
    {
        // The count comes before the title is cleared, because inRun reads the title. `steps` is
        // not reset, so after a cancelled run the same sink would cancel the next database run at
        // its first step.
        ends += inRun() ? 1 : 0;
        m_cancelled = false;
        title.clear();
    }
    void SetTitle(const QString& t) override { title = t; }

    int begins = 0, steps = 0, ends = 0;
    QString title;

private:
    bool inRun() const { return title == QStringLiteral("Custom Slice Database"); }
    int m_cancelAt;
    bool m_cancelled = false;
};

// Gives names only, sorted and without subfolders, so that two listings can be compared to find a
// leftover file.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

class VoxelSaveDataTest : public voxeldlg_test::VoxelDialogTest {
protected:
    void SetUp() override
    {
        VoxelDialogTest::SetUp();
        // The sink captures this fixture, so TearDown has to take it out before the object is
        // destroyed.
        ProcessTools::SetMessageSink([this](const QString& text) { libraryMessages << text; });
    }
    void TearDown() override
    {
        ProcessTools::SetMessageSink({});
        VoxelDialogTest::TearDown();
    }
    // A voxel layer of 3 x 2 x 2 cells of 10 m from (1000, 2000, -20); cell
    // (1, 1, 0) null, the others 100 k + 10 j + i.
    C3DVoxel* AddSource(const QString& file = QStringLiteral("cells.zrvox"))
    {
        zr::scene3d::voxel::VoxelLayerSetup setup;
        setup.name = QStringLiteral("Voxel_") + QFileInfo(file).completeBaseName();
        // Each value tells which cell it came from: cell (2, 1, 1) holds 100 + 10 + 2 = 112.
        setup.voxelPath = Voxel(file, 3, 2, 2, 10, 1000, 2000, -20, [](int i, int j, int k) {
            return i == 1 && j == 1 && k == 0 ? kVoxelNull : 100.0 * k + 10.0 * j + i;
        });
        setup.colorPath = dir.File(QStringLiteral("rgb.tbl"));
        QString error;
        auto layer = zr::scene3d::voxel::LoadVoxelLayer(scene, setup, error);
        EXPECT_TRUE(layer) << error.toStdString();
        // Taken before the move, which leaves `layer` empty.
        C3DVoxel* raw = layer.get();
        scene.AddLayer(std::move(layer));
        return raw;
    }
    // The scene is set before OnInitDialog, which lists its voxel layers, so AddSource belongs
    // before Open.
    std::unique_ptr<CDlg3DVoxelSaveData> Open()
    {
        auto d = std::make_unique<CDlg3DVoxelSaveData>();
        d->SetScene(&scene);
        d->OnInitDialog();
        return d;
    }
    // Collects what the line database library reports through its sink; messages shown by the
    // dialog arrive in Messages() instead.
    QStringList libraryMessages;
};

TEST_F(VoxelSaveDataTest, EveryCellBecomesARowOfItsLayersLine)
{
    AddSource();
    auto d = Open();
    ASSERT_EQ(d->m_voxelLayer->count(), 1);
    EXPECT_EQ(d->m_name->text(), QStringLiteral("Voxel Database.zdb"));
    EXPECT_EQ(d->m_folder, Folder());
    ASSERT_TRUE(d->OnOK()) << Messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(d->ResultPath(), Folder() + QStringLiteral("Voxel Database.zdb"));

    ZrDataBase db;
    ASSERT_TRUE(db.ReadFile(d->ResultPath())) << db.GetLastError().toStdString();
    ASSERT_EQ(db.GetChannelCount(), 4);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(db.GetChannelName(c), zr::scene3d::voxel::VoxelDatabaseColumns()[c]);
    ASSERT_EQ(db.GetLineCount(), 2);
    for (int line : {0, 1}) {
        EXPECT_EQ(db.GetLineIndex(line).lineStyle, QStringLiteral("Line"));
        EXPECT_EQ(db.GetLineIndex(line).lineNo, QStringLiteral("Z%1").arg(line + 1));
        EXPECT_EQ(Column(db, line, QStringLiteral("X")), (std::vector<double>{1005, 1015, 1025, 1005, 1015, 1025}));
        EXPECT_EQ(Column(db, line, QStringLiteral("Y")), (std::vector<double>{2005, 2005, 2005, 2015, 2015, 2015}));
        EXPECT_EQ(Column(db, line, QStringLiteral("Z")), std::vector<double>(6, line == 0 ? -15 : -5));
    }
    // The null cell keeps its row, at index 3 * 1 + 1 = 4, so the line still has 6 rows and the
    // cells after it do not shift.
    EXPECT_EQ(Column(db, 0, QStringLiteral("Properties")), (std::vector<double>{0, 1, 2, 10, kVoxelNull, 12}));
    EXPECT_EQ(Column(db, 1, QStringLiteral("Properties")), (std::vector<double>{100, 101, 102, 110, 111, 112}));
    // Nothing of the run is left beside the database.
    EXPECT_EQ(FilesIn(dir.Path()).filter(QStringLiteral("Voxel Database")).size(),
              FilesIn(dir.Path()).filter(QStringLiteral("Voxel Database.zdb")).size());
}

TEST_F(VoxelSaveDataTest, TheNameGetsItsExtensionOnce)
{
    AddSource();
    struct Case {
        const char* typed;
        const char* written;
    };
    // The extension is recognised in capitals too and kept as typed; another suffix, as in a.b,
    // counts as part of the name and .zdb follows it.
    const Case cases[] = {{"cells", "cells.zdb"}, {"cells.ZDB", "cells.ZDB"}, {"more.Zdb", "more.Zdb"}, {"a.b", "a.b.zdb"}};
    for (const Case& c : cases) {
        EXPECT_EQ(zr::scene3d::voxel::WithZdbExtension(QString::fromLatin1(c.typed)), QString::fromLatin1(c.written));
        auto d = Open();
        d->m_name->setText(QString::fromLatin1(c.typed));
        ASSERT_TRUE(d->OnOK()) << c.typed << Messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(d->ResultPath(), Folder() + QString::fromLatin1(c.written));
    }
}

TEST_F(VoxelSaveDataTest, RefusalsKeepTheDialogOpenAndSayWhy)
{
    // No voxel layer.
    auto none = Open();
    EXPECT_FALSE(none->OnOK());
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("3D voxel map is not loaded, please add a 3D voxel map first!")});

    C3DVoxel* source = AddSource();
    // A folder that does not exist: the library's refusal.
    auto d = Open();
    d->m_name->setText(Folder() + QStringLiteral("missing/cells.zdb"));
    EXPECT_FALSE(d->OnOK());
    ASSERT_EQ(libraryMessages.size(), 1);
    EXPECT_TRUE(libraryMessages[0].contains(QStringLiteral("missing"))) << libraryMessages[0].toStdString();
    EXPECT_TRUE(d->ResultPath().isEmpty());

    // The voxel file gone.
    zr::ZrUiScript::ClearRecords();
    // The layer stays in the scene and only its file goes. The refusal shows that the export needs
    // the file and does not make do with the loaded layer.
    ASSERT_TRUE(QFile::remove(source->VoxelPath));
    auto gone = Open();
    EXPECT_FALSE(gone->OnOK());
    EXPECT_EQ(Messages(), QStringList{QStringLiteral("The voxel file not found\n%1").arg(source->VoxelPath)});
    EXPECT_FALSE(QFile::exists(dir.File(QStringLiteral("Voxel Database.zdb"))));
}

TEST_F(VoxelSaveDataTest, ACancelOrANoLeavesTheEarlierDatabaseAsItWas)
{
    AddSource();
    // This is the name the dialog proposes, so OnOK meets the file without anything being typed.
    const QString target = dir.File(QStringLiteral("Voxel Database.zdb"));
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an earlier database");
    }
    const QStringList before = FilesIn(dir.Path());

    // No to replacing.
    auto d = Open();
    // Answers the question whether to replace the file. The dialog stays open after No, so `d` is
    // used again below.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(voxeldlg_test::ReadAll(target), QByteArray("an earlier database"));

    // Yes, then a cancel at the second line.
    DatabaseRunProgress progress(2);
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    // The source has two Z layers, so the run has two lines and two steps; the cancel falls on the
    // last one. Unlike the cancelled interpolation run, OnOK returns false here.
    EXPECT_FALSE(d->OnOK());
    EXPECT_EQ(Messages().size(), 1); // the question only
    EXPECT_EQ(progress.begins, 1);
    EXPECT_EQ(progress.ends, 1);
    EXPECT_EQ(progress.steps, 2);
    EXPECT_TRUE(d->ResultPath().isEmpty());
    EXPECT_EQ(voxeldlg_test::ReadAll(target), QByteArray("an earlier database"));
    // The same listing as before both attempts, so a temporary file left behind by the cancel
    // would fail here.
    EXPECT_EQ(FilesIn(dir.Path()), before);
}

TEST_F(VoxelSaveDataTest, TheWriterStepsPerLineAndNamesTheEnginesError)
{
    const QStringList columns{QStringLiteral("A"), QStringLiteral("B")};
    // The inner lists are columns: in the first line A is 1, 2, 3 and B is 4, 5, 6. Lines may
    // differ in row count, but the columns of one line may not.
    const std::vector<DatabaseLine> lines = {{QStringLiteral("Line"), QStringLiteral("1"), {{1, 2, 3}, {4, 5, 6}}},
                                             {QStringLiteral("Tie"), QStringLiteral("2"), {{7}, {8}}}};
    std::vector<long long> steps;
    QString message;
    const QString path = dir.File(QStringLiteral("two.zdb"));
    ASSERT_EQ(zr::scene3d::voxel::WriteLineDatabase(path, columns, lines,
                                                    [&steps](long long done, long long total) {
                                                        // Packs both arguments into one number: 0 of 2 gives
                                                        // 2 and 1 of 2 gives 12. The two expected values
                                                        // mean one call per line, with the number of lines
                                                        // already done, and none after the last.
                                                        steps.push_back(done * 10 + total);
                                                        return true;
                                                    },
                                                    message),
              LineDatabaseResult::Written)
        << message.toStdString();
    EXPECT_EQ(steps, (std::vector<long long>{2, 12}));
    {
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(path));
        ASSERT_EQ(db.GetLineCount(), 2);
        EXPECT_EQ(db.GetLineIndex(1).lineNo, QStringLiteral("2"));
        EXPECT_EQ(Column(db, 0, QStringLiteral("B")), (std::vector<double>{4, 5, 6}));
        EXPECT_EQ(Column(db, 1, QStringLiteral("A")), (std::vector<double>{7}));
    }

    // No lines: the engine's placeholder line.
    const QString empty = dir.File(QStringLiteral("empty.zdb"));
    // An empty callback is accepted and the run goes on without progress.
    ASSERT_EQ(zr::scene3d::voxel::WriteLineDatabase(empty, columns, std::vector<DatabaseLine>{}, {}, message),
              LineDatabaseResult::Written);
    {
        ZrDataBase db;
        ASSERT_TRUE(db.ReadFile(empty));
        EXPECT_EQ(db.GetLineCount(), 1);
    }

    // Failures leave no file and say why.
    const std::vector<DatabaseLine> uneven = {{QStringLiteral("Line"), QStringLiteral("1"), {{1, 2}, {3}}}};
    const QString bad = dir.File(QStringLiteral("bad.zdb"));
    // A has two rows and B one, which the writer rejects; the message has to name both the file
    // and the cause.
    EXPECT_EQ(zr::scene3d::voxel::WriteLineDatabase(bad, columns, uneven, {}, message), LineDatabaseResult::Failed);
    EXPECT_TRUE(message.contains(QStringLiteral("bad.zdb")) && message.contains(QStringLiteral("differ")))
        << message.toStdString();
    EXPECT_FALSE(QFile::exists(bad));
    const QString unwritable = dir.File(QStringLiteral("no/such/folder.zdb"));
    EXPECT_EQ(zr::scene3d::voxel::WriteLineDatabase(unwritable, columns, lines, {}, message), LineDatabaseResult::Failed);
    EXPECT_TRUE(message.startsWith(QStringLiteral("The database %1 could not be written: ").arg(unwritable)))
        << message.toStdString();
    // The message must be longer than the bare prefix, so that a reason follows the colon.
    EXPECT_GT(message.size(), QStringLiteral("The database %1 could not be written: ").arg(unwritable).size());
}

// Runs the dialog through its command function with a frame present, so that the result can be
// opened in a database window. The base SetUp has to run first, because the windows are installed
// on the frame it provides.
class VoxelSaveDataCommandTest : public scene3d_frame_test::Frame3DTest {
protected:
    void SetUp() override
    {
        Frame3DTest::SetUp();
        zr::scene3d::voxel::RegisterVoxel3DLayers();
        windows = zr::InstallDatabaseWindows(*frame);
        ASSERT_NE(windows, nullptr);
    }
    zr::ZrDatabaseWindows* windows = nullptr;
};

TEST_F(VoxelSaveDataCommandTest, TheWrittenDatabaseOpensInAWindow)
{
    zr::scene3d::voxel::VoxelModel m = voxeltest::MakeModel(4, 3, 2, 5.0, [](int i, int j, int k) { return i + j + k; });
    const QString voxel = File(QStringLiteral("v.zrvox"));
    ASSERT_TRUE(m.SaveFile(voxel));
    zr::scene3d::Zr3DBase scene;
    zr::scene3d::voxel::VoxelLayerSetup setup;
    setup.name = QStringLiteral("Voxel_v");
    setup.voxelPath = voxel;
    {
        // The end of the block closes the table, which puts its text on disk before the layer is
        // loaded with it.
        QFile table(File(QStringLiteral("rgb.tbl")));
        ASSERT_TRUE(table.open(QIODevice::WriteOnly));
        table.write("red green blue\n255 0 0\n0 0 255\n");
    }
    setup.colorPath = File(QStringLiteral("rgb.tbl"));
    QString error;
    auto layer = zr::scene3d::voxel::LoadVoxelLayer(scene, setup, error);
    ASSERT_TRUE(layer) << error.toStdString();
    scene.AddLayer(std::move(layer));

    // Takes the place of the modal loop: the command sets up the dialog and this presses OK at
    // once. A dialog of another type, or a refused OK, gives Rejected.
    zr::ZrModalDialog::SetRunner([](QDialog& dialog) {
        auto* d = qobject_cast<CDlg3DVoxelSaveData*>(&dialog);
        return d && d->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    const QString path = zr::scene3d::voxel::Run3DVoxelSaveDataDialog(nullptr, scene, frame.get());
    EXPECT_EQ(path, File(QStringLiteral("Voxel Database.zdb")));
    QStringList before;
    int active = -1;
    frame->GetOpenDatabaseNames(before, active);
    EXPECT_TRUE(zr::scene3d::voxel::OpenWrittenDatabase(frame.get(), path));
    QStringList after;
    frame->GetOpenDatabaseNames(after, active);
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(after.join(QLatin1Char('|')).contains(QStringLiteral("Voxel Database"))) << after.join(QLatin1Char('|')).toStdString();
    // An empty path, which ResultPath also gives after a refused or cancelled export, opens
    // nothing.
    EXPECT_FALSE(zr::scene3d::voxel::OpenWrittenDatabase(frame.get(), QString()));
}

} // namespace
