// The chooser opened on an existing system shows it and gives it back
// unchanged; the kinds, the unit and the lists behave as the user sees them.
#include "ChooserTestSupport.h"
#include "coords/chooser/ZrCoordSystemChooser.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using chooser_test::ChooserFixture;
using ChooserRoundTripTest = ChooserFixture;

// Presses OK and returns the proj4 text the dialog then holds. The check is an EXPECT because
// ASSERT macros need a function returning void; after a refusal the failure is recorded and the
// text is returned all the same.
QString Ok(CDlgSetProjection& dlg)
{
    EXPECT_TRUE(dlg.OnOK());
    return dlg.m_strProjParam;
}

// Each case makes two trips: the text goes through one chooser, and what comes out goes through a
// second. Both results are printed beside the input for reading.
TEST_F(ChooserRoundTripTest, Explore)
{
    struct Case { const char* name; const char* proj4; };
    const Case cases[] = {
        {"", " +proj=longlat +no_defs"},
        {"Longitude and Latitude", " +proj=longlat +ellps=krass +towgs84=28,-130,-95 +no_defs"},
        {"Longitude and Latitude", " +proj=longlat +datum=WGS84 +no_defs"},
        {"WGS 84 / UTM zone 50N", " +proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"},
        {"Beijing 1954 / 3-degree Gauss-Kruger CM 117E", " +proj=tmerc +lat_0=0 +lon_0=117 +k=1 +x_0=500000 +y_0=0 +ellps=krass +units=m +no_defs"},
        {"Lake / Maracaibo Grid", " +proj=lcc +lat_1=10.1666666666667 +lat_0=10.1666666666667 +lon_0=-71.6056177777778 +k_0=1 +x_0=200000 +y_0=147315.028 +ellps=intl +units=m +no_defs"},
    };
    for (const Case& c : cases) {
        auto dlg = Open(QString::fromUtf8(c.name), QString::fromUtf8(c.proj4));
        const QString out = Ok(*dlg);
        // The second chooser gets the name the first one holds after OK, not the name from the
        // case.
        auto again = Open(dlg->m_strProjName, out);
        std::cout << c.proj4 << "\n -> [" << dlg->m_strProjName.toStdString() << "] " << out.toStdString() << "\n -> " << Ok(*again).toStdString() << "\n";
    }
}

} // namespace
