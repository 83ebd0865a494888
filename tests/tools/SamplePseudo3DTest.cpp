// The pseudo-3-D sample: the EM sample's four lines as one oblique map on a
// section page, listed in the sample project.
#include "tools/ZrSampleEM.h"
#include "tools/ZrSamplePseudo3D.h"
#include "app/project/ZrProjectFile.h"
#include "map/model/CBaseGroup.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/SectionLayerTypes.h"
#include "section/view/CSecDoc.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QString>
#include <QTemporaryDir>

#include <vector>

#include <gtest/gtest.h>

namespace {

// The tests here cover three routes to the pseudo-3-D page. One writes the EM database and a
// colour table into a scratch folder, then the page, and passes its path to the shared checker;
// one runs the writer in an empty folder and expects a refusal; one looks the built page up in the
// project before giving it to the same checker. A failed ASSERT in the checker returns from the
// checker alone, so its caller carries on.
void CheckPseudo3DSample(const QString& path)
{
    // Registered before the page is opened, so the section group types are known while it is read.
    zr::section::RegisterSectionLayerGroupTypes();
    zr::CSecDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path)) << doc.LastError().toStdString();
    zr::model::ZrSecBasemap* page = doc.GetSectionMap();
    ASSERT_NE(page, nullptr);
    // The name is looked up twice: parent -1 gives the outer view, whose id is then the parent of
    // the inner view that holds the groups.
    const zr::model::ParentName* group = page->FindView(QStringLiteral("Pseudo3D Map"), -1);
    ASSERT_NE(group, nullptr);
    const zr::model::ParentName* map = page->FindView(QStringLiteral("Pseudo3D Map"), group->nId);
    ASSERT_NE(map, nullptr);
    std::vector<zr::model::CBaseGroup*> groups;
    page->GetViewGroups(map->nId, groups);
    // Four sections, the axes behind and in front, the legend.
    EXPECT_EQ(groups.size(), 7u);
    for (int line = 1; line <= 4; ++line) {
        const zr::model::CBaseGroup* g = page->FindGroupInView(QStringLiteral("Pseudo3D_L%1").arg(line), map->nId);
        ASSERT_NE(g, nullptr) << line;
        // 400 soundings of 30 levels.
        EXPECT_EQ(g->GetPolygonCount(), 400 * 30) << line;
    }
    // The axes are checked by count alone: seven groups less four sections and the legend leaves
    // two.
    EXPECT_NE(page->FindGroupInView(QStringLiteral("Legend"), map->nId), nullptr);
    doc.OnCloseDocument();
}

} // namespace

TEST(SamplePseudo3D, HoldsTheFourLinesInOneObliqueMap)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    QString error;
    ASSERT_TRUE(zr::WriteSampleEM(folder + QStringLiteral("SampleEM.zdb"), error)) << error.toStdString();
    QFile tbl(folder + QStringLiteral("Section.tbl"));
    ASSERT_TRUE(tbl.open(QIODevice::WriteOnly));
    tbl.write("{ red green blue }\n255 0 0\n255 255 0\n0 255 0\n0 255 255\n0 0 255\n");
    // Closed before the writer runs, so no bytes wait in the buffer when the file is opened by
    // name.
    tbl.close();
    ASSERT_TRUE(zr::WriteSamplePseudo3D(folder, error)) << error.toStdString();
    CheckPseudo3DSample(folder + QStringLiteral("Pseudo3D.zsec"));
}

TEST(SamplePseudo3D, WithoutTheEmSampleNothingIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path() + QLatin1Char('/');
    QString error;
    EXPECT_FALSE(zr::WriteSamplePseudo3D(folder, error));
    // The message must name the missing database, and no page may be left behind.
    EXPECT_TRUE(error.contains(QStringLiteral("SampleEM.zdb")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("Pseudo3D.zsec")));
}

// The sample the build writes opens and the project lists it.
TEST(SamplePseudo3DBuilt, TheSampleProjectListsThePseudo3DMap)
{
    const QString folder = QDir::cleanPath(zrtest::DataPath(QStringLiteral("../../samples")));
    const QString project = folder + QStringLiteral("/Sample.zr");
    const QString map = folder + QStringLiteral("/Pseudo3D.zsec");
    if (!QFileInfo::exists(project) || !QFileInfo::exists(map))
        GTEST_SKIP() << "the samples are not built";
    zr::ZrProjectReadResult read;
    QString error;
    ASSERT_TRUE(zr::ZrProjectFile::Load(project, folder + u'/', {}, read, error)) << error.toStdString();
    bool listed = false;
    // Comparing QFileInfo objects matches the same file however its path is spelled; an entry of
    // another type or with a non-zero status does not count.
    for (const ZrFileParam& e : read.entries)
        listed = listed || (e.type == zr::kProjectSection && QFileInfo(e.value) == QFileInfo(map) && e.status == 0);
    EXPECT_TRUE(listed);
    CheckPseudo3DSample(map);
}
