// Coordinate columns told by their names: the pair an import makes current
// and the columns tools propose.
#include <gtest/gtest.h>

#include <QStringList>

#include "libs/linedb/ZrDataBase.h"

namespace coordnames_test {

// A database of numeric columns, "$name" making a text column.
void AddColumns(ZrDataBase& db, const QStringList& names)
{
    for (const QString& n : names) {
        const bool text = n.startsWith(u'$');
        ASSERT_GE(db.AddChannel(text ? n.mid(1) : n, text ? ZR_STYLE_TEXT : ZR_STYLE_NUMERIC), 0) << n.toStdString();
    }
}

QString NameOf(const ZrDataBase& db, int column)
{
    return column < 0 ? QStringLiteral("-") : db.GetChannelName(column);
}

TEST(CoordinateNames, PairIsFoundByNameXLikeFirstInTheOrderOfPreference)
{
    const struct {
        QStringList columns;
        const char* x;  // "-" when no pair is found
        const char* y;
    } cases[] = {
        {{"Line", "X", "Y", "Mag"}, "X", "Y"},
        {{"y", "x"}, "x", "y"},
        {{"EASTING", "Mag", "northing"}, "EASTING", "northing"},
        {{"Lon", "Lat"}, "Lon", "Lat"},
        {{"Latitude", "Longitude"}, "Longitude", "Latitude"},
        {{"Lon", "Latitude"}, "Lon", "Latitude"},
        {{" X ", " Y "}, " X ", " Y "},
        // X/Y before easting/northing before lon/lat, wherever they stand.
        {{"Lon", "Lat", "Easting", "Northing", "X", "Y"}, "X", "Y"},
        {{"Lon", "Lat", "Easting", "Northing"}, "Easting", "Northing"},
        // Both members or nothing; a text column is no coordinate.
        {{"X", "Mag"}, "-", "-"},
        {{"X", "Lat"}, "-", "-"},
        {{"X", "$Y"}, "-", "-"},
        {{"$X", "$Y", "Lon", "Lat"}, "Lon", "Lat"},
        {{"X1", "Y1", "Xc", "East", "North"}, "-", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns.join(u',').toStdString());
        ZrDataBase db;
        AddColumns(db, c.columns);
        int x = 7, y = 7;
        EXPECT_EQ(db.FindNamedCoordinatePair(x, y), std::string(c.x) != "-");
        EXPECT_EQ(NameOf(db, x), QString::fromUtf8(c.x));
        EXPECT_EQ(NameOf(db, y), QString::fromUtf8(c.y));
    }
}

TEST(CoordinateNames, ANamedPairBecomesCurrentOnlyWhenThereIsNoCurrentPair)
{
    ZrDataBase db;
    AddColumns(db, {"Line", "Easting", "Northing", "X", "Y", "Mag"});

    // Only the columns named count: "X"/"Y" are not among them.
    EXPECT_TRUE(db.AdoptNamedCoordinatePair({1, 2, 5}));
    EXPECT_EQ(db.GetXIndex(), 1);
    EXPECT_EQ(db.GetYIndex(), 2);

    // A current pair stays, whatever the names say.
    EXPECT_FALSE(db.AdoptNamedCoordinatePair());
    EXPECT_EQ(db.GetXIndex(), 1);
    EXPECT_EQ(db.GetYIndex(), 2);

    // Half a pair is no pair: it is replaced whole.
    db.SetYIndex(-1);
    EXPECT_TRUE(db.AdoptNamedCoordinatePair());
    EXPECT_EQ(db.GetXIndex(), 3);
    EXPECT_EQ(db.GetYIndex(), 4);

    // Nothing named: nothing changes.
    db.SetXIndex(-1);
    db.SetYIndex(-1);
    EXPECT_FALSE(db.AdoptNamedCoordinatePair({0, 5}));
    EXPECT_EQ(db.GetXIndex(), -1);
    EXPECT_EQ(db.GetYIndex(), -1);
}

TEST(CoordinateNames, ToolsProposeCoordinatesAndAColumnOfMeasuredValues)
{
    const struct {
        QStringList columns;
        int currentX, currentY, currentZ;
        const char* x;
        const char* y;
        const char* value;
    } cases[] = {
        // What an import of the sample survey gives.
        {{"X", "Y", "Z", "Time", "Mag", "Sensor[1]"}, -1, -1, -1, "X", "Y", "Mag"},
        {{"$Line", "Fid", "Lon", "Lat", "Elevation", "Gravity"}, -1, -1, -1, "Lon", "Lat", "Gravity"},
        // The current pair wins over the names; a current Z is no value.
        {{"X", "Y", "E", "N", "Depth", "Mag"}, 2, 3, 4, "E", "N", "Mag"},
        {{"E", "N", "X", "Mag"}, 0, 1, -1, "E", "N", "Mag"},
        // Nothing but coordinates: the first other numeric column.
        {{"X", "Y", "Z"}, -1, -1, -1, "X", "Y", "Z"},
        {{"X", "Y", "$Note"}, -1, -1, -1, "X", "Y", "-"},
        // No pair by name: the first two numeric columns.
        {{"$Id", "A", "B", "C"}, -1, -1, -1, "A", "B", "C"},
        {{"A"}, -1, -1, -1, "A", "-", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns.join(u',').toStdString());
        ZrDataBase db;
        AddColumns(db, c.columns);
        db.SetXIndex(c.currentX);
        db.SetYIndex(c.currentY);
        db.SetZIndex(c.currentZ);
        int x = 7, y = 7;
        db.ProposedCoordinateColumns(x, y);
        EXPECT_EQ(NameOf(db, x), QString::fromUtf8(c.x));
        EXPECT_EQ(NameOf(db, y), QString::fromUtf8(c.y));
        EXPECT_EQ(NameOf(db, db.ProposedValueColumn(x, y)), QString::fromUtf8(c.value));
    }
}

} // namespace coordnames_test
