// The surface layer's record: round trips, old layouts and records whose
// arrays disagree with their own sizes.
#include "SurfaceTestSupport.h"
#include "TestSupport.h"
#include "libs/linedb/ProcessTools.h"
#include "map/items/ItemsFeedback.h"
#include "platform/archive/CArchive.h"
#include "scene3d/core/C3DMapFile.h"
#include "scene3d/core/Zr3DBase.h"
#include "scene3d/layers/C3DSurface.h"
#include "scene3d/layers/Layers3D.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

using namespace zr::scene3d;
using surfacetest::WriteGrid;
using surfacetest::WriteTemplate;

namespace {

// The program and project folders the paths are stored against, restored
// after each test.
class SurfaceRecord : public ::testing::Test {
protected:
    // Saves the two process-wide folders before redirecting them into the scratch folder, because
    // TearDown must hand the old values back to whichever test runs next.
    void SetUp() override
    {
        m_exe = ProcessTools::m_strExePATH;
        m_project = ProcessTools::m_strProjectDir;
        ProcessTools::m_strExePATH = dir.File(QStringLiteral("program/"));
        ProcessTools::m_strProjectDir = dir.File(QStringLiteral("project/"));
        // WriteTemplate opens its file with QFile, which does not create missing folders, so the
        // folder has to exist before a test writes into it.
        QDir().mkpath(dir.File(QStringLiteral("program/tbl")));
        QDir().mkpath(dir.File(QStringLiteral("project")));
        RegisterBuiltin3DLayers();
        // The last message is shared between tests as well. It is cleared so that a test looking
        // for a file name in it cannot be satisfied by an earlier test's text.
        zr::items::ClearLastMessage();
    }
    void TearDown() override
    {
        ProcessTools::m_strExePATH = m_exe;
        ProcessTools::m_strProjectDir = m_project;
    }

    QString ProjectFile(const QString& name) const { return dir.File(QStringLiteral("project/") + name); }

    // Builds a coloured 4 × 3 surface whose one grid file serves both heights and colours. The
    // grid goes into the project folder and the template into the program folder, so a record of
    // it exercises both kinds of relative path.
    std::unique_ptr<C3DSurface> Coloured(const QString& name)
    {
        auto s = std::make_unique<C3DSurface>();
        s->SetName(name);
        s->SurfaceGrid = WriteGrid(dir, QStringLiteral("project/") + name, 4, 3,
                                   {7, 8, 9, 10, 4, 5, 6, 7, 1, 2, 3, 4}, 512345, 3504000, 25, 25);
        s->ColorGrid = s->SurfaceGrid;
        s->ColorTblName = WriteTemplate(dir.File(QStringLiteral("program/tbl/rgb.tbl")));
        // The grid holds 1 to 10, so the range 2 to 9 leaves one value below it and one above it.
        s->RangeMin = 2;
        s->RangeMax = 9;
        s->zScale = 3.5f;
        s->zBase = 1;
        EXPECT_TRUE(s->LoadGrids());
        return s;
    }

    zrtest::ScratchDir dir;

private:
    QString m_exe, m_project;
};

QByteArray Store(C3DLayer& layer)
{
    // The inner scope destroys the archive before the bytes are taken, so anything it might still
    // hold has reached the buffer by then.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        EXPECT_TRUE(layer.Serialize(ar));
    }
    return buffer.data();
}

// Reads a layer record; the archive must end with it.
void Load(C3DSurface& layer, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    // A failed ASSERT leaves this function alone, not the calling test, which then goes on with
    // the layer as it stands.
    ASSERT_TRUE(layer.Serialize(ar));
    EXPECT_EQ(ar.BytesLeft(), 0);
}

} // namespace

TEST_F(SurfaceRecord, LayerRecordRoundTripsByteForByteWithPathsRelativeToTheirFolders)
{
    std::unique_ptr<C3DSurface> s = Coloured(QStringLiteral("dem.grd"));
    const QByteArray first = Store(*s);
    // The grid is stored relative to the project, the template to the program.
    EXPECT_TRUE(first.contains("dem.grd"));
    // An absolute scratch path anywhere in the bytes would tie the record to the folder it was
    // saved in.
    EXPECT_FALSE(first.contains(dir.Path().toUtf8()));

    C3DSurface back;
    Load(back, first);
    // Paths are compared after cleanPath, since joining a folder and a stored relative path may
    // leave a different spelling of the same file.
    EXPECT_EQ(QDir::cleanPath(back.SurfaceGrid), QDir::cleanPath(s->SurfaceGrid));
    EXPECT_EQ(QDir::cleanPath(back.ColorTblName), QDir::cleanPath(s->ColorTblName));
    EXPECT_EQ(back.Rows, 3);
    EXPECT_EQ(back.Columns, 4);
    EXPECT_EQ(std::vector<double>(back.Elevations.begin(), back.Elevations.end()),
              std::vector<double>(s->Elevations.begin(), s->Elevations.end()));
    EXPECT_EQ(back.TemplateColors, s->TemplateColors);
    EXPECT_EQ(back.Boundaries, s->Boundaries);
    // Writing the reread layer again also covers fields that have no check of their own here: a
    // stored value lost in reading would change the bytes.
    EXPECT_EQ(Store(back), first);
    // Reading builds nothing; Build makes the same geometry from the stored arrays.
    EXPECT_EQ(back.GeometryGeneration(), 0u);
    EXPECT_EQ(back.Extent, s->Extent);
    // The quads and texture coordinates must come out of the arrays in the record, so this
    // compares a layer built from its record with one that was filled from the grid files.
    ASSERT_TRUE(back.Build());
    EXPECT_EQ(back.Geometry().quads, s->Geometry().quads);
    EXPECT_EQ(back.Geometry().texCoords, s->Geometry().texCoords);
}

TEST_F(SurfaceRecord, MapHoldingSurfacesRoundTripsByteForByte)
{
    // Four pixels at four bytes each give the 16 bytes expected in ImagePixels after the map has
    // been read back.
    QImage picture(2, 2, QImage::Format_RGB32);
    picture.fill(QColor(1, 2, 3));
    ASSERT_TRUE(picture.save(ProjectFile(QStringLiteral("p.png"))));
    auto scene = std::make_unique<Zr3DBase>();
    scene->AddLayer(Coloured(QStringLiteral("a.grd")));
    auto pictured = std::make_unique<C3DSurface>();
    pictured->SetName(QStringLiteral("b.grd"));
    pictured->SurfaceGrid = WriteGrid(dir, QStringLiteral("project/b.grd"), 2, 2, {1, 2, 3, 4});
    pictured->RadioGrid = 0;
    pictured->ColorImage = ProjectFile(QStringLiteral("p.png"));
    pictured->RangeMin = 0;
    pictured->RangeMax = 5;
    pictured->Opacity = 0.5f;
    // This is checked before the layer is moved into the scene, because pictured is empty
    // afterwards and must not be used again.
    ASSERT_TRUE(pictured->LoadGrids());
    scene->AddLayer(std::move(pictured));

    C3DViewState state;
    state.camera.Light = 0.6f;
    QBuffer first;
    first.open(QIODevice::WriteOnly);
    {
        CArchive ar(&first, CArchive::store);
        Write3DMap(ar, state, *scene);
    }
    QBuffer in;
    in.setData(first.data());
    in.open(QIODevice::ReadOnly);
    C3DViewState readState;
    std::unique_ptr<Zr3DBase> back;
    {
        CArchive ar(&in, CArchive::load);
        back = Read3DMap(ar, readState);
    }
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->ReadShortfall().isEmpty());
    ASSERT_EQ(back->GetLayerCount(), 2);
    // The cast yields null if the name is not found or belongs to another type of layer, and the
    // ASSERT below stops the test before the pointer is used.
    auto* read = dynamic_cast<C3DSurface*>(back->FindLayer(QStringLiteral("b.grd")));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->ImagePixels.size(), 16u);
    EXPECT_EQ(read->Opacity, 0.5f);
    QBuffer second;
    second.open(QIODevice::WriteOnly);
    {
        CArchive ar(&second, CArchive::store);
        // The second map is written from readState and the reread scene, so a view setting lost in
        // reading shows up as a difference in bytes, just like a lost layer field.
        Write3DMap(ar, readState, *back);
    }
    EXPECT_EQ(second.data(), first.data());
}

namespace {

// A hand-made 3.0.0 record with the sizes of the case.
struct Sizes {
    const char* what;
    // The cases fill these by position, so their order matters. First come the rows and columns
    // the surface claims, then the shape of the elevations (r1 × c1) and of the colour values (r2
    // × c2), then the counts of colours and boundaries, and last the picture's width, height and
    // byte count.
    std::int32_t rows, columns, r1, c1, r2, c2, colours, bounds, width, height, bytes;
    bool accepted;
};

QByteArray RawRecord(const Sizes& s)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        C3DSurface base;
        base.SetName(QStringLiteral("odd.grd"));
        // The qualified call bypasses virtual dispatch and writes the common layer part alone. The
        // surface part follows by hand, which is what lets its sizes disagree.
        base.C3DLayer::Serialize(ar);
        ar << QStringLiteral("3DSurface_3.0.0") << QString() << QString() << QString() << QString();
        ar << std::int32_t(1) << std::int32_t(0) << s.rows << s.columns;
        ar << 0.0 << 0.0 << 1.0 << 1.0 << s.width << s.height;
        // At most a few values: a huge claim is followed by far fewer bytes.
        ar << s.r1 << s.c1;
        // The product is taken in 64 bits: 60000 × 60000 is 3,600,000,000, beyond the
        // 2,147,483,647 an int32 can hold.
        for (std::int64_t i = 0; i < std::min<std::int64_t>(std::int64_t(s.r1) * s.c1, 64); ++i)
            ar << double(i);
        ar << s.r2 << s.c2;
        for (std::int64_t i = 0; i < std::int64_t(s.r2) * s.c2; ++i)
            ar << double(i);
        ar << s.colours;
        for (int i = 0; i < s.colours; ++i)
            ar << std::int32_t(i);
        ar << s.bounds;
        for (int i = 0; i < s.bounds; ++i)
            ar << double(i);
        ar << s.bytes;
        for (int i = 0; i < s.bytes; ++i)
            ar << std::uint8_t(i);
        ar << std::int32_t(0);
    }
    return buffer.data();
}

} // namespace

TEST_F(SurfaceRecord, ArraysThatDisagreeWithTheSizesRefuseTheRecordWithAMessage)
{
    // The accepted and refused rows together mark out the rules. Elevations must have exactly the
    // claimed shape. Colour values may be absent, but 3 × 2 is refused for a 2 × 3 surface
    // although both hold six. Three colours need four boundaries, while without colours the
    // boundary count is free. A 2 × 1 picture needs 2 × 1 × 4 = 8 bytes, so 7 are refused.
    const Sizes cases[] = {
        {"consistent", 2, 3, 2, 3, 2, 3, 3, 4, 0, 0, 0, true},
        {"picture surface without colour values", 2, 3, 2, 3, 0, 3, 0, 0, 2, 1, 8, true},
        {"no colours, unused boundaries", 2, 3, 2, 3, 2, 3, 0, 2, 0, 0, 0, true},
        {"empty surface", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, true},
        {"elevation rows short", 2, 3, 1, 3, 2, 3, 3, 4, 0, 0, 0, false},
        {"elevation columns long", 2, 3, 2, 4, 2, 3, 3, 4, 0, 0, 0, false},
        {"elevations missing", 2, 3, 0, 0, 2, 3, 3, 4, 0, 0, 0, false},
        {"colour values of another shape", 2, 3, 2, 3, 3, 2, 3, 4, 0, 0, 0, false},
        {"boundaries one short", 2, 3, 2, 3, 2, 3, 3, 3, 0, 0, 0, false},
        {"boundaries one too many", 2, 3, 2, 3, 2, 3, 3, 5, 0, 0, 0, false},
        {"picture bytes short", 2, 3, 2, 3, 0, 3, 0, 0, 2, 1, 7, false},
        {"negative rows", -2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},
    };
    for (const Sizes& c : cases) {
        // A fresh layer per case starts with no rows and no elevations, which is what the checks
        // after a refusal rely on.
        C3DSurface s;
        QBuffer buffer;
        buffer.setData(RawRecord(c));
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        if (c.accepted) {
            EXPECT_NO_THROW(s.Serialize(ar)) << c.what;
            // Accepted records must also build, including the empty surface with zero rows and
            // columns.
            EXPECT_TRUE(s.Build()) << c.what;
            continue;
        }
        try {
            s.Serialize(ar);
            ADD_FAILURE() << c.what << " was accepted";
        } catch (const C3DMapReadError& e) {
            // The user has to learn which layer was refused, so the message must carry the name
            // RawRecord put into the base part.
            EXPECT_TRUE(e.Message().contains(QStringLiteral("odd.grd"))) << c.what << ": " << e.Message().toStdString();
        }
        // Nothing of the refused record was kept.
        EXPECT_EQ(s.Rows, 0) << c.what;
        EXPECT_TRUE(s.Elevations.empty()) << c.what;
    }
}

TEST_F(SurfaceRecord, HugeClaimedSizesAreRefusedBeforeAnythingIsAllocated)
{
    // 60000 × 60000 nodes claimed by a record a few hundred bytes long.
    C3DSurface s;
    QBuffer buffer;
    // The claimed rows and columns agree with the elevation shape, so comparing shapes cannot
    // refuse this record. What gives it away is the data: 64 doubles, or 512 bytes, stand where
    // 28.8 GB are claimed.
    buffer.setData(RawRecord({"huge", 60000, 60000, 60000, 60000, 0, 0, 0, 0, 0, 0, 0, false}));
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    EXPECT_THROW(s.Serialize(ar), CArchiveException);
    EXPECT_TRUE(s.Elevations.empty());
}

namespace {

// An old record (1.0.0, 1.1.0 or 2.0.0) naming the grid and template, then a
// marker that must be the next thing read.
QByteArray OldRecord(int version, const QString& grid, const QString& table)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        CArchive ar(&buffer, CArchive::store);
        C3DSurface base;
        base.SetName(QStringLiteral("old.grd"));
        base.C3DLayer::Serialize(ar);
        // The oldest tag is spelled with a small d and s, so the reader has to recognise it
        // regardless of case.
        const QString tag = version == 10000 ? QStringLiteral("3dsurface_1.0.0")
                            : version == 10100 ? QStringLiteral("3DSurface_1.1.0")
                                               : QStringLiteral("3DSurface_2.0.0");
        ar << tag << grid << grid << table << std::int32_t(1);
        if (version <= 10100) {
            // The old test values to look for are here: 4.0f comes back as zScale, and 9.0 before
            // 2.0 as RangeMax and RangeMin, the maximum standing first.
            ar << 100.0f << 2.0f << 4.0f << 9.0 << 2.0;
            for (int i = 0; i < 7; ++i)
                ar << std::int32_t(i);
            ar << 20.0 << 0.0 << 20.0 << 0.0 << 9.0 << 1.0;
            ar << 1.0 << 2.0 << 3.0 << std::int32_t(4) << std::int32_t(5) << 6.0;
            // Layout 1.1.0 has one double more than 1.0.0 at this place. Reading both alike would
            // shift everything after it by eight bytes.
            if (version > 10000)
                ar << 6.5;
            for (int i = 0; i < 7; ++i)
                ar << double(i);
            ar << std::int32_t(2) << 1.0 << 2.0 << std::int32_t(1) << 3.0;
        } else {
            for (int i = 0; i < 4; ++i)
                ar << std::int32_t(i);
            for (int i = 0; i < 9; ++i)
                ar << double(i);
            ar << std::int32_t(1) << 1.0 << 2.0 << 3.0;
            // Two stored colours, while the template has three. The test expects three, so the
            // result must come from the template and not from this list.
            ar << std::int32_t(2) << std::int32_t(7) << std::int32_t(8);
            ar << std::int32_t(1) << 1.0;
            ar << std::int32_t(0);
        }
        // If the reader takes too few or too many bytes, the next value read is no longer this
        // marker.
        ar << std::int32_t(0x5A5A5A5A);
    }
    return buffer.data();
}

} // namespace

TEST_F(SurfaceRecord, OldLayoutsAreReadToTheEndAndTheirGridsReadAgain)
{
    const QString grid = WriteGrid(dir, QStringLiteral("project/old.grd"), 3, 3, {7, 8, 9, 4, 5, 6, 1, 2, 3});
    const QString table = WriteTemplate(dir.File(QStringLiteral("program/tbl/old.tbl")));
    struct Case {
        int version;
        QString storedTable;
    };
    // The oldest layout names a template of the program's "tbl" folder by
    // its bare name.
    const Case cases[] = {{10000, QStringLiteral("old.tbl")}, {10100, table}, {20000, QStringLiteral("tbl/old.tbl")}};
    for (const Case& c : cases) {
        C3DSurface s;
        QBuffer buffer;
        buffer.setData(OldRecord(c.version, grid, c.storedTable));
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        ASSERT_TRUE(s.Serialize(ar)) << c.version;
        std::int32_t marker = 0;
        ar >> marker;
        EXPECT_EQ(marker, 0x5A5A5A5A) << c.version;
        EXPECT_EQ(QDir::cleanPath(s.ColorTblName), QDir::cleanPath(table)) << c.version;
        EXPECT_EQ(s.RadioGrid, 1);
        EXPECT_EQ(s.Rows, 3) << c.version;
        EXPECT_EQ(s.TemplateColors.size(), 3u) << c.version;
        // The 2.0.0 record fills its numbers from loop counters, so these values are checked for
        // the two older layouts alone.
        if (c.version <= 10100) {
            EXPECT_EQ(s.zScale, 4.0f);
            EXPECT_EQ(s.RangeMin, 2.0);
            EXPECT_EQ(s.RangeMax, 9.0);
        }
    }

    // A missing grid is named and the layer stays, without geometry.
    C3DSurface missing;
    QBuffer buffer;
    // No grid is ever written under this name. Serialize must still succeed, so that one lost file
    // does not cost the user the layer.
    buffer.setData(OldRecord(10100, dir.File(QStringLiteral("gone.grd")), table));
    buffer.open(QIODevice::ReadOnly);
    CArchive ar(&buffer, CArchive::load);
    EXPECT_TRUE(missing.Serialize(ar));
    EXPECT_TRUE(zr::items::LastMessage().contains(QStringLiteral("gone.grd")));
    EXPECT_EQ(missing.Rows, 0);
}

TEST_F(SurfaceRecord, ForeignOrNewerTagsAreBadSchema)
{
    // A later version of the same layer, a longer name that begins alike and another layer's tag
    // must all be turned away.
    for (const char* tag : {"3DSurface_3.0.1", "3DSurfaceX_3.0.0", "3DContour_3.0.0"}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        {
            CArchive ar(&buffer, CArchive::store);
            C3DSurface base;
            base.C3DLayer::Serialize(ar);
            // Nothing follows the tag, so the refusal has to rest on the tag itself.
            ar << QString::fromLatin1(tag);
        }
        buffer.close();
        // Reopening the buffer puts its position back at the start, ready for reading.
        buffer.open(QIODevice::ReadOnly);
        CArchive ar(&buffer, CArchive::load);
        C3DSurface s;
        try {
            s.Serialize(ar);
            ADD_FAILURE() << tag << " was accepted";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema) << tag;
        }
    }
}
