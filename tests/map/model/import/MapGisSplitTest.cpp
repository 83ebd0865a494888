/*
 * Checks how one comma-separated line splits into fields, from a table of inputs and expected
 * lists.
 */
#include <gtest/gtest.h>

#include "map/model/import/MapGisText.h"

#include <QString>
#include <QStringList>

namespace {

struct MapGisSplitCase {
    const char* line;
    QStringList fields;
};

} // namespace

TEST(MapGisSplit, CommaFields)
{
    // Blanks after a comma are dropped but those before one stay, and a final comma opens no
    // further field.
    const MapGisSplitCase cases[] = {
        {"", {""}},
        {" a ", {" a "}},
        {"a,,b", {"a", "", "b"}},
        {"a, b,", {"a", "b"}},
        {"1.0, 2.0,", {"1.0", "2.0"}},
        {" x , y ", {" x ", "y"}},
        {"a ,  b  ,\tc\t", {"a ", "b  ", "c"}},
        {",", {""}},
        {",,", {"", ""}},
        {"a,   ", {"a"}},
        {"'text, with comma'", {"'text", "with comma'"}},
    };
    for (const MapGisSplitCase& c : cases)
        EXPECT_EQ(zr::mapimport::SplitCommaFields(QString::fromUtf8(c.line)), c.fields) << c.line;
}
