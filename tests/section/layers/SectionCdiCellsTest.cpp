// The cells of a resistivity-depth section: what a build, a move or a scale
// of the layer saves, byte for byte, on small lines written by the test.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "SectionGridTestSupport.h"
#include "SectionRecordTestSupport.h"
#include "libs/linedb/ZrDataBase.h"
#include "map/model/CBaseGroup.h"
#include "map/model/Geometry.h"
#include "map/model/ZrSecBasemap.h"
#include "section/layers/CSectionCDI.h"

using namespace zr::section;
using namespace secgridtest;
using secrecordtest::StoreRecord;
using zr::model::D2DBox;
using zr::model::ZrSecBasemap;

namespace {

// Three stations, the middle one higher; a missing value and values from
// 0.5 to 300 over four levels (the first at depth 0).
const std::vector<Row>& CdiCellRows()
{
    static const std::vector<Row> rows = {
        {100.0, 50.0, 2.0, {0, 10, 20, 40}, {1, 5, 30, 300}},
        {120.0, 50.0, 7.5, {0, 10, 20, 40}, {0.5, kNull, 12, 150}},
        {150.0, 50.0, 3.25, {0, 10, 20, 40}, {2, 8, 60, 90}},
    };
    return rows;
}

// One way of building the fixture's layer.
struct CdiCellCase {
    const char* name;
    int renderMode;
    int colorMode;
    double minVal, maxVal;
    int yLog;         // the plain logarithm: depth 0 has none
    bool topography;
};

const CdiCellCase kCdiCellCases[] = {
    {"centred cells over topography", 0, 0, -3.4e38, 3.4e38, 0, true},
    {"cells to the next level, draw range", 1, 0, 1.0, 100.0, 0, true},
    {"equalised classes, flat ground", 0, 1, -3.4e38, 3.4e38, 0, false},
    {"logarithmic depth axis, cells at depth 0 dropped", 0, 0, -3.4e38, 3.4e38, 1, false},
};

class CdiCells : public ::testing::Test {
protected:
    CSectionCDI* Build(const CdiCellCase& k)
    {
        Columns c;
        m_db = MakeLineDatabase(CdiCellRows(), 4, c);
        auto made = std::make_unique<CSectionCDI>();
        made->Line = 0;
        made->XChannel = c.x;
        made->YChannel = c.y;
        made->TopoChannel = k.topography ? c.topography : -1;
        made->DepthChannels.assign(c.depth.begin(), c.depth.end());
        made->ColorChannels.assign(c.value.begin(), c.value.end());
        made->DepthArrayName = QStringLiteral("Depth");
        made->Colors = {0x0000FF, 0x00FF00, 0xFF0000};
        made->LayoutRect = D2DBox(1.0, 21.0, 1.0, 11.0);
        made->RenderMode = k.renderMode;
        made->ColorMode = k.colorMode;
        made->MinVal = k.minVal;
        made->MaxVal = k.maxVal;
        made->YLog = k.yLog;
        made->ShowDepthLine = 1;
        made->FirstBuild = 1;
        auto* layer = static_cast<CSectionCDI*>(
            m_page.AddGroup(QStringLiteral("CDI_L10"), std::move(made), QStringLiteral("Section_1"), 2, false));
        EXPECT_TRUE(layer->CreateFromDatabase(m_db.get())) << layer->GetBuildMessage().toStdString();
        return layer;
    }

    ZrSecBasemap m_page;
    std::unique_ptr<ZrDataBase> m_db;
};

// A short fingerprint of a record: its length and SHA-1.
QString Fingerprint(const QByteArray& bytes)
{
    return QString::number(bytes.size()) + QLatin1Char(':') +
           QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

} // namespace

// The records below were written by the layer when each cell was a polygon
// feature of its own; a map saved now must be the very same file.
TEST_F(CdiCells, SavedRecordsAreTheOnesEachCellAsAPolygonGave)
{
    struct Expected {
        const char* built;
        const char* moved;   // Offset by (1.5, -0.25)
        const char* scaled;  // Scale by (2, 0.5) about (1, 1) to (3, 2)
        const char* ranged;  // horizontal range 10 .. 40
    };
    const Expected expected[] = {
        {"3176:ef6f1cbb0ca389faba4b02333e4d0dd85b3ed74f",
         "3176:b53c68ae8badd5a03516f56ec2cba1e5a2f50664",
         "3176:b68f82edb151dbc5ce1ba825e16ba0bc0b270d11",
         "3176:f4a2758c6cdc52984654b3f06f3846b4ac57f0a3"},
        {"3176:13bf571c26f2e3350270d45bd5e6cfb4e9665af5",
         "3176:e61f2428bc355197c70f33614da5335db05e142b",
         "3176:a88f1198b7c981de5ca49a688188807328b21e4b",
         "3176:a559797f3c7389fdd5a4f652c893d6e55a12f719"},
        {"3176:b88ca2d1fdd5050e6ed727d22e486070a3ec28d8",
         "3176:5544c2591cc1c5eea31d3e939e6b9c04a53f8e27",
         "3176:c219df505629622a5f4b1a17752eb4cad3cdf1a6",
         "3176:598e224bd47b4f31881c086b1e24badfcd50ee0d"},
        {"2580:efb21c8a4f757f4fd1efc9eeb11e5d344602e44a",
         "2580:bfc73b1b63fc6822427ca2aa4f64f2c4096570f3",
         "2580:bcc9259537c54cff5eb30889ef71326b46b365a1",
         "2580:a979a50f876c0f4e4c53ed507c743c2592f39dac"},
    };
    for (std::size_t n = 0; n < std::size(kCdiCellCases); ++n) {
        const CdiCellCase& k = kCdiCellCases[n];
        SCOPED_TRACE(k.name);
        CSectionCDI* layer = Build(k);
        layer->PrepareDrawCaches();
        const QString built = Fingerprint(StoreRecord(*layer));
        layer->Offset(1.5, -0.25, true);
        layer->PrepareDrawCaches();
        const QString moved = Fingerprint(StoreRecord(*layer));
        layer->Scale(2.0, 0.5, 1.0, 1.0, 3.0, 2.0);
        layer->PrepareDrawCaches();
        const QString scaled = Fingerprint(StoreRecord(*layer));
        layer->SetHorizontalRange(40.0, 10.0);
        layer->PrepareDrawCaches();
        const QString ranged = Fingerprint(StoreRecord(*layer));
        EXPECT_EQ(built, QString::fromLatin1(expected[n].built));
        EXPECT_EQ(moved, QString::fromLatin1(expected[n].moved));
        EXPECT_EQ(scaled, QString::fromLatin1(expected[n].scaled));
        EXPECT_EQ(ranged, QString::fromLatin1(expected[n].ranged));
    }
}
