// "Section Grid Properties" driven without exec(): it opens with what the
// layer holds, "Apply" with nothing changed builds the same grid (gridding
// options included), renames view and layer as one undo step, refuses
// element channels the database lost, and a failed rebuild leaves the layer
// and the history as they were.
#include "section/dialogs/CDlgSectionGridingProperty.h"

#include "../layers/SectionGridTestSupport.h"
#include "SecDialogTestPage.h"

#include "libs/gridding/GridingParam.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/CSecHTYStack.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "platform/ui/ZrUiSeams.h"
#include "section/dialogs/CDlgSectionGriding.h"
#include "section/dialogs/SectionGridJob.h"
#include "section/dialogs/SectionLayerBuild.h"
#include "section/layers/CSectionGrid.h"
#include "section/layers/SectionLayerTypes.h"

#include <QByteArray>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QIODevice>
#include <QLineEdit>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

using zr::model::CBaseGroup;
using zr::model::D2DBox;
using zr::model::ZrSecBasemap;
using zr::section::CDlgSectionGridingProperty;
using zr::section::CSectionGrid;
using zr::section::SectionGridSettings;
using zr::section::SectionLayerJob;

// An unreadable or missing file gives the same empty array as an empty one, so a caller that
// compares two results must first check that one of them is not empty.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives each test a project directory, a line database on disk paths, a second database and one
// layer already built on view A1. Tests open the dialog on that layer, call its handlers directly,
// then look at the page, the grid file and the undo history.
class GridPropertyTest : public zr::test::SecDialogTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because AddLayer below already works on s.page and the view
        // s.a1.
        zr::test::SecDialogTest::SetUp();
        zr::section::RegisterSectionLayerGroupTypes();
        ASSERT_TRUE(dir.isValid());
        // The path is kept with its trailing slash. The rename test relies on this directory when
        // it types a bare grid name and expects the file here.
        ProcessTools::m_strProjectDir = dir.path() + QLatin1Char('/');
        std::vector<secgridtest::Row> rows;
        // Eleven stations, 10 apart, from 0 to 100. The first value cycles 0, 1, 2 while the
        // second climbs from 0 to 20 and the third falls from 30 to 20, so the grid depends on how
        // neighbours are weighted.
        for (int i = 0; i <= 10; ++i)
            rows.push_back({i * 10.0, 0.0, 100.0, {-10, -20, -30}, {double(i % 3), i * 2.0, 30.0 - i}});
        db = secgridtest::MakeLineDatabase(rows, 3, columns);
        // The path has to be set before Settings() is called, which copies it into the layer; the
        // dialog later finds the database again by it.
        db->SetDbPath(dir.filePath("Survey.zdb"));
        other.SetDbPath(dir.filePath("Other.zdb"));
        other.AddChannel(QStringLiteral("X"), ZR_STYLE_NUMERIC);
        // The colour table is written and closed before the layer is built, since Settings() names
        // it as the template.
        QFile tbl(dir.filePath("Rainbow.tbl"));
        ASSERT_TRUE(tbl.open(QIODevice::WriteOnly));
        tbl.write("Red Green Blue\n0 0 255\n0 255 0\n255 0 0\n");
        tbl.close();
        layer = AddLayer(Settings(), QStringLiteral("Res section"));
        ASSERT_NE(layer, nullptr);
    }
    void TearDown() override
    {
        // The job maker is installed through a free function and so outlasts the fixture. Clearing
        // it here keeps the failing maker of the last test from reaching tests that run
        // afterwards.
        zr::section::SetSectionGridJobMaker({});
        zr::test::SecDialogTest::TearDown();
    }

    // Inverse distance with a power of 4 and one point enough: gridding
    // options no default gives.
    SectionGridSettings Settings() const
    {
        SectionGridSettings st;
        st.mapName = QStringLiteral("Res section");
        st.dbPath = db->GetDbPath();
        st.line = 0;
        st.xIndex = columns.x;
        st.yIndex = columns.y;
        st.depth = QStringLiteral("Depth");
        st.color = QStringLiteral("Res");
        // -1 means no topography column; the dialog shows it as "(Null)".
        st.topoIndex = -1;
        st.method = 0;
        st.xCellSize = 5.0;
        st.yCellSize = 2.5;
        st.depthChannels = columns.depth;
        st.colorChannels = columns.value;
        st.gridPath = dir.filePath("Res section.grd");
        st.templatePath = dir.filePath("Rainbow.tbl");
        // The method is held twice, here and in st.method, and both are set to 0 so that they
        // agree.
        st.gridParam.nMethod = 0;
        st.gridParam.dPower = 4.0;
        st.gridParam.nMinPoints = 1;
        return st;
    }

    // The page takes ownership of the group and the caller gets a borrowed pointer. A null result
    // means the build from the database failed; the group is not taken off the page in that case.
    CSectionGrid* AddLayer(const SectionGridSettings& st, const QString& name)
    {
        auto owned = std::make_unique<CSectionGrid>();
        // The settings go into the layer before CreateFromDatabase, which is handed only the
        // database and must find the rest in the layer.
        zr::section::WriteSectionGridSettings(st, *owned);
        owned->FirstBuild = 1;
        owned->Legend = 1;
        owned->LayoutRect = s.page->GetViewById(s.a1)->rcView;
        // The static_cast relies on AddGroup handing back the object just moved into it.
        auto* g = static_cast<CSectionGrid*>(s.page->AddGroup(name, std::move(owned), QStringLiteral("A1"), s.a1, true));
        if (!g->CreateFromDatabase(db.get()))
            return nullptr;
        return g;
    }

    // Databases, document, runner and edited layer are all set before OnInitDialog, which fills
    // the controls from them. The unrelated database comes first in the list, so a dialog that
    // simply took the first entry would fail the opening test.
    std::unique_ptr<CDlgSectionGridingProperty> Open(CSectionGrid* edited)
    {
        auto d = std::make_unique<CDlgSectionGridingProperty>();
        d->SetOpenDatabases({&other, db.get()});
        d->SetDocument(s.doc.get());
        // Runs the work at once on the calling thread and reports success, so a build is finished
        // when OnBnClickedOk returns and the checks can follow directly.
        d->SetRunner([](const std::function<void()>& work) {
            work();
            return true;
        });
        d->m_pGroup = edited;
        d->OnInitDialog();
        return d;
    }

    // Gives null both when no group has the name and when the group is of another type, which lets
    // tests use it to check that a name is gone.
    CSectionGrid* Layer(const QString& name) const
    {
        return dynamic_cast<CSectionGrid*>(s.page->FindGroupInView(name, s.a1));
    }

    // Tests take this count before an action and compare it afterwards, so records from earlier
    // set-up do not matter.
    int HistoryCount() const { return s.page->GetHistory()->GetCount(); }

    // Declared first and therefore destroyed last: the directory is still there while the
    // databases that have paths in it are destroyed.
    QTemporaryDir dir;
    secgridtest::Columns columns;
    std::unique_ptr<ZrDataBase> db;
    ZrDataBase other;
    // Borrowed from the page. A rebuild may put another object in its place, so tests look the
    // layer up by name again after an Apply.
    CSectionGrid* layer = nullptr;
};

TEST_F(GridPropertyTest, OpensWithWhatTheLayerHolds)
{
    auto d = Open(layer);
    EXPECT_EQ(d->m_database->currentText(), QStringLiteral("Survey.zdb"));
    EXPECT_EQ(d->m_pDataBase, db.get());
    EXPECT_EQ(d->m_mapName->text(), QStringLiteral("Res section"));
    EXPECT_EQ(d->WorkingLine(), 0);
    EXPECT_EQ(d->m_xList->currentText(), QStringLiteral("X"));
    EXPECT_EQ(d->m_yCombo->currentText(), QStringLiteral("Y"));
    EXPECT_EQ(d->m_depthList->currentText(), QStringLiteral("Depth"));
    EXPECT_EQ(d->m_colorList->currentText(), QStringLiteral("Res"));
    EXPECT_EQ(d->m_topoList->currentText(), QStringLiteral("(Null)"));
    EXPECT_EQ(d->m_method->currentText(), QStringLiteral("Inverse-Distance"));
    EXPECT_EQ(d->m_xSpacing->text(), QStringLiteral("5"));
    EXPECT_EQ(d->m_ySpacing->text(), QStringLiteral("2.5"));
    EXPECT_EQ(d->m_xCount->text(), QStringLiteral("21")); // 100 m of line at 5 m
    // Settings() leaves the limits at their defaults, which the layer holds as -3.4e38 and 3.4e38;
    // the dialog shows such open limits as empty edits.
    EXPECT_TRUE(d->m_minVal->text().isEmpty());
    EXPECT_TRUE(d->m_maxVal->text().isEmpty());
    // The layer holds full paths, but the edits show bare file names.
    EXPECT_EQ(d->m_template->text(), QStringLiteral("Rainbow.tbl"));
    EXPECT_EQ(d->m_gridFile->text(), QStringLiteral("Res section.grd"));
    EXPECT_EQ(d->m_GridingParam.dPower, 4.0);
    EXPECT_EQ(d->m_GridingParam.nMinPoints, 1);

    // A fixed Y shows as its shortest number.
    layer->YChannel = -1;
    // With -1 as the Y channel the constant counts instead. The text must be "125.5", without
    // padding zeros.
    layer->YConstant = 125.5;
    auto fixed = Open(layer);
    EXPECT_EQ(fixed->m_yCombo->currentText(), QStringLiteral("125.5"));

    // A layer whose database is not open: no database, no lines, no Apply.
    layer->DatabasePath = dir.filePath("Closed.zdb");
    auto closed = Open(layer);
    EXPECT_EQ(closed->m_database->currentIndex(), -1);
    EXPECT_EQ(closed->m_lineList->count(), 0);
    // Counted after the dialog is open, so the comparison below covers the Apply alone.
    const int records = HistoryCount();
    closed->OnBnClickedOk();
    EXPECT_NE(closed->result(), int(QDialog::Accepted));
    EXPECT_EQ(HistoryCount(), records);
}

TEST_F(GridPropertyTest, ApplyWithNothingChangedBuildsTheSameGrid)
{
    const QByteArray before = FileBytes(layer->GetGridPath());
    ASSERT_FALSE(before.isEmpty());
    // The options matter: with the default ones the grid differs.
    SectionGridSettings plain = Settings();
    // Resetting the parameters drops the power of 4 and the single minimum point but keeps the
    // method, so a difference in the files can come only from those options.
    plain.gridParam = GridingParam();
    plain.gridParam.nMethod = 0;
    // A path of its own keeps this second grid from overwriting the file that the comparison
    // needs.
    plain.gridPath = dir.filePath("plain.grd");
    ASSERT_NE(AddLayer(plain, QStringLiteral("Plain")), nullptr);
    ASSERT_NE(FileBytes(plain.gridPath), before);

    // With the old file gone, the bytes read after Apply must have been written by the rebuild and
    // cannot be left over from the set-up.
    QFile::remove(layer->GetGridPath());
    const int records = HistoryCount();
    auto d = Open(layer);
    d->OnBnClickedOk();
    ASSERT_EQ(d->result(), int(QDialog::Accepted));
    EXPECT_EQ(FileBytes(dir.filePath("Res section.grd")), before);
    CSectionGrid* rebuilt = Layer(QStringLiteral("Res section"));
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->GridParam.dPower, 4.0);
    EXPECT_EQ(rebuilt->GridParam.nMinPoints, 1);
    EXPECT_EQ(rebuilt->Methods, 0);
    EXPECT_EQ(rebuilt->XCellSize, 5.0);
    EXPECT_EQ(rebuilt->YCellSize, 2.5);
    // The empty limit edits must turn back into the open limits and not into 0, which would cut
    // the data.
    EXPECT_EQ(rebuilt->MaxVal, 3.4e38);
    EXPECT_EQ(rebuilt->MinVal, -3.4e38);
    EXPECT_EQ(rebuilt->DepthChannels, std::vector<std::int32_t>(columns.depth.begin(), columns.depth.end()));
    // Even an Apply without changes is one undo step, and it marks the document as modified.
    EXPECT_EQ(HistoryCount(), records + 1);
    EXPECT_TRUE(s.doc->IsModified());
}

TEST_F(GridPropertyTest, ANewMapNameRenamesViewAndLayerAndUndoTakesItBack)
{
    // The number of annotations and curves serves as a fingerprint of the layer's content,
    // compared again after the Undo.
    const int features = layer->GetAnnoteCount() + layer->GetCurveCount();
    auto d = Open(layer);
    d->m_mapName->setText(QStringLiteral("North section"));
    // Typed without an extension; the build is expected to add ".grd".
    d->m_gridFile->setText(QStringLiteral("North section"));
    d->OnBnClickedOk();
    ASSERT_EQ(d->result(), int(QDialog::Accepted));
    // The old name must be gone, which shows that the layer was replaced and not added beside the
    // first one.
    EXPECT_EQ(Layer(QStringLiteral("Res section")), nullptr);
    CSectionGrid* renamed = Layer(QStringLiteral("North section"));
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->MapName, QStringLiteral("North section"));
    EXPECT_EQ(renamed->GetGridPath(), dir.filePath("North section.grd"));
    EXPECT_EQ(s.page->GetViewById(s.a1)->strName, QStringLiteral("North section"));

    // A single Undo has to bring back the layer's name, its grid path and the view's name
    // together. If the rename were recorded as separate steps, one of the checks below would fail.
    s.page->GetHistory()->Undo();
    EXPECT_EQ(Layer(QStringLiteral("North section")), nullptr);
    CSectionGrid* back = Layer(QStringLiteral("Res section"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetGridPath(), dir.filePath("Res section.grd"));
    EXPECT_EQ(back->GetAnnoteCount() + back->GetCurveCount(), features);
    EXPECT_EQ(s.page->GetViewById(s.a1)->strName, QStringLiteral("A1"));
}

TEST_F(GridPropertyTest, ElementChannelsTheDatabaseLostAreRefused)
{
    struct Case {
        bool depth;
        const char* message;
    };
    // The two texts are worded differently and are compared in full, so each case also shows which
    // of the arrays was checked.
    const Case cases[] = {
        {true, "Some columns in the depth array have been deleted!"},
        {false, "Columns in the color array, some have been deleted!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // A new dialog for each case, so the index spoiled in one array does not carry over to the
        // next case.
        auto d = Open(layer);
        // The count of columns itself is one too far.
        (c.depth ? d->m_vecDepthIndex : d->m_vecColorIndex).push_back(db->GetChannelCount());
        const int records = HistoryCount();
        // Cleared after opening, so the list below holds only what Apply showed.
        zr::ZrUiScript::ClearRecords();
        d->OnBnClickedOk();
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_NE(d->result(), int(QDialog::Accepted));
        EXPECT_EQ(HistoryCount(), records);
        // The same pointer as before, not just the same name: a refused Apply must not have
        // rebuilt the layer.
        EXPECT_EQ(Layer(QStringLiteral("Res section")), layer);
    }
}

TEST_F(GridPropertyTest, AFailedRebuildLeavesTheLayerAndSaysWhy)
{
    // readFails chooses the stage that breaks: reading the database, or placing the result in the
    // layer.
    struct Case {
        bool readFails;
        const char* why;
    };
    const Case cases[] = {
        {true, "the line has no stations"},
        {false, "the grid file could not be loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Plain copies that the lambdas below capture by value, so the installed maker does not
        // depend on the loop's variables.
        const bool readFails = c.readFails;
        const QString why = QString::fromUtf8(c.why);
        zr::section::SetSectionGridJobMaker([readFails, why](const SectionGridSettings&, ZrDataBase*, ZrSecBasemap&) {
            SectionLayerJob job;
            job.read = [readFails, why](ZrDataBase*, QString& out) {
                if (readFails)
                    out = why;
                return !readFails;
            };
            job.place = [why](CBaseGroup& l, ZrSecBasemap&, QString& out) {
                // Damages the layer before failing. The feature count checked below can match only
                // if the dialog puts the old content back or worked on another object.
                l.ClearFeatures(); // a half-done placing
                out = why;
                return false;
            };
            return job;
        });
        const int features = layer->GetAnnoteCount() + layer->GetCurveCount();
        const int records = HistoryCount();
        auto d = Open(layer);
        // A changed name makes the failure cover the rename as well: layer and view must both keep
        // their old names.
        d->m_mapName->setText(QStringLiteral("Renamed"));
        zr::ZrUiScript::ClearRecords();
        d->OnBnClickedOk();
        EXPECT_EQ(zr::ZrUiScript::ShownMessages(), QStringList{why});
        EXPECT_NE(d->result(), int(QDialog::Accepted));
        EXPECT_EQ(HistoryCount(), records);
        CSectionGrid* kept = Layer(QStringLiteral("Res section"));
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->GetAnnoteCount() + kept->GetCurveCount(), features);
        EXPECT_EQ(s.page->GetViewById(s.a1)->strName, QStringLiteral("A1"));
        // The layer found now may be a restored object, so the next case must go on with this
        // pointer and not with the old one.
        layer = kept;
    }
}

} // namespace
