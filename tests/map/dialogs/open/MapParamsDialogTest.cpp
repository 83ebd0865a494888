// The map parameters and map properties dialogs, driven without exec().
#include "OpenTestSupport.h"

#include "map/dialogs/params/CDlgMapProperty.h"
#include "map/dialogs/params/CDlgTemplateUnit.h"
#include "coords/chooser/CDlgSetProjection.h"
#include "coords/chooser/CoordSystemParam.h"

#include <QComboBox>
#include <QLineEdit>

using namespace zr;

namespace map_params_dialog_tests {

using opentest::OpenersTest;

// Adds no members: set-up is that of OpenersTest, and the type just gives these tests a suite name
// of their own.
class MapParamsDialog : public OpenersTest {};

const char* const kUtm50 = "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs";
const char* const kLonLat = "+proj=longlat +datum=WGS84 +no_defs";

TEST_F(MapParamsDialog, OpensOnThePortraitTemplateWithTheUnitOfTheMapSystem)
{
    // Each row passes the same system name, "UTM 50", and varies the proj4 text. The unit
    // therefore has to come from the proj4 text, as the geographic row shows with "Degree" beside
    // the name "UTM 50". In the third row the edit shows "*Undefined" although a name was set.
    struct Case {
        const char* name;
        const char* proj4;
        const char* projection;
        const char* unit;
    };
    const Case cases[] = {
        {"projected", kUtm50, "UTM 50", "m"},
        {"geographic", kLonLat, "UTM 50", "Degree"},
        {"undefined", "", "*Undefined", "m"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDlgTemplateUnit dlg;
        // The box takes xmin, xmax, ymin, ymax, so this is 10 km wide and 20 km high.
        dlg.SetInputRange(model::D2DBox(0, 10000, 0, 20000));
        dlg.SetMapCoordinateSystem(QStringLiteral("UTM 50"), QLatin1String(c.proj4));
        dlg.SetSourceProj4(QLatin1String(c.proj4));
        // The range and both systems are set before this call, because the controls checked below
        // are read straight after it.
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.TemplateCombo()->currentText(), QStringLiteral("Portrait A4"));
        EXPECT_EQ(dlg.ProjectionEdit()->text(), QLatin1String(c.projection));
        EXPECT_EQ(dlg.UnitCombo()->currentText(), QLatin1String(c.unit));
        // The range edits do not follow the order of the box: index 0 shows xmax, here 10000, and
        // index 1 shows xmin. Numbers are written with six decimals.
        EXPECT_EQ(dlg.RangeEdit(0)->text(), QStringLiteral("10000.000000"));
        EXPECT_FALSE(dlg.ScaleEdit()->text().isEmpty()) << "a scale is proposed at once";
    }
}

TEST_F(MapParamsDialog, OkAcceptsTheEstimateAndRefusesAScaleThatOverflowsThePaper)
{
    CDlgTemplateUnit dlg;
    dlg.SetInputRange(model::D2DBox(0, 10000, 0, 20000));
    dlg.SetMapCoordinateSystem(QStringLiteral("UTM 50"), QLatin1String(kUtm50));
    dlg.SetSourceProj4(QLatin1String(kUtm50));
    dlg.OnInitDialog();
    const double estimate = dlg.ScaleEdit()->text().toDouble();
    ASSERT_GT(estimate, 0);

    // 20 km on an A4 page needs about 1:100000; 1:1000 is far too large a page.
    dlg.ScaleEdit()->setText(QStringLiteral("1000"));
    // At 1:1000 the 20000 m of height become 20 m of paper, while the page is 29.7 cm high; at
    // 1:100000 they become 20 cm. "Too small" in the message means the number typed, the
    // denominator.
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(LastMessage(), QStringLiteral("The scale bar value entered is too small, please reinput!"));
    dlg.ScaleEdit()->setText(QStringLiteral("-5"));
    EXPECT_FALSE(dlg.OnOK());

    // setNum() overwrites the temporary copy of the text and returns it, so the old "-5" plays no
    // part. Three decimals move the estimate by at most 0.0005, which is why the check on Scale()
    // allows 1e-3.
    dlg.ScaleEdit()->setText(dlg.ScaleEdit()->text().setNum(estimate, 'f', 3));
    EXPECT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_NEAR(dlg.Scale(), estimate, 1e-3);
    EXPECT_EQ(dlg.TemplateName(), QStringLiteral("Portrait A4"));
    EXPECT_EQ(dlg.UnitName(), QStringLiteral("m"));
    EXPECT_DOUBLE_EQ(dlg.OutputRange().ymax, 20000) << "same system: no conversion";
}

TEST_F(MapParamsDialog, GeographicGridOnAProjectedMapUsesTheProjectedExtent)
{
    CDlgTemplateUnit dlg;
    // One degree each way, with the east edge at 117, the central meridian of UTM zone 50.
    const model::D2DBox degrees(116.0, 117.0, 39.0, 40.0);
    dlg.SetInputRange(degrees);
    dlg.SetSourceProj4(QLatin1String(kLonLat));
    dlg.SetMapCoordinateSystem(QStringLiteral("UTM 50"), QLatin1String(kUtm50));
    dlg.OnInitDialog();
    // The edits keep the degrees; the range used is in metres.
    EXPECT_EQ(dlg.RangeEdit(1)->text(), QStringLiteral("116.000000"));
    const model::D2DBox r = dlg.GetMapRange();
    // Easting is 500000 at 117 degrees, and one degree west at this latitude is roughly 86 km
    // less, so xmin comes near 414000. The bounds are loose, but unconverted degrees would fall
    // far below them.
    EXPECT_GT(r.xmin, 300000);
    EXPECT_LT(r.xmax, 700000);
    // One degree of latitude is about 111 km.
    EXPECT_GT(r.ymax - r.ymin, 100000);
    // About 111 km on a page some 0.3 m high needs a scale in the hundred thousands. A scale
    // worked out from the bare single degree would be near 3.
    EXPECT_GT(dlg.ScaleEdit()->text().toDouble(), 10000);

    // Both geographic: the range is used as it stands.
    CDlgTemplateUnit same;
    same.SetInputRange(degrees);
    same.SetSourceProj4(QLatin1String(kLonLat));
    same.SetMapCoordinateSystem(QStringLiteral("WGS 84"), QLatin1String(kLonLat));
    same.OnInitDialog();
    EXPECT_DOUBLE_EQ(same.GetMapRange().xmax, 117.0);
}

TEST_F(MapParamsDialog, ChosenProjectionBecomesTheMapSystemAndTheUnitFollows)
{
    CDlgTemplateUnit dlg;
    dlg.SetInputRange(model::D2DBox(0, 10000, 0, 20000));
    dlg.SetMapCoordinateSystem(QStringLiteral("UTM 50"), QLatin1String(kUtm50));
    dlg.SetSourceProj4(QLatin1String(kUtm50));
    dlg.OnInitDialog();
    // Fixes the starting unit, so that "Degree" at the end can only come from the chosen
    // projection.
    ASSERT_EQ(dlg.UnitCombo()->currentText(), QStringLiteral("m"));
    // Cancelled: nothing changes.
    ZrModalDialog::SetRunner([](QDialog&) { return int(QDialog::Rejected); });
    // The runner stands in for the modal loop: OnProjection() hands it the dialog and takes the
    // returned int as the dialog's result.
    EXPECT_FALSE(dlg.OnProjection());
    EXPECT_EQ(dlg.MapProj4(), QLatin1String(kUtm50));
    // A geographic system chosen: the map system and the unit follow it, the
    // source stays.
    ZrModalDialog::SetRunner([](QDialog& d) {
        // A runner receives a plain QDialog. Rejecting whatever is not the chooser makes the
        // assertion on OnProjection() fail instead of accepting some other dialog.
        auto* chooser = qobject_cast<CDlgSetProjection*>(&d);
        if (!chooser)
            return int(QDialog::Rejected);
        chooser->SetSystemKind(CoordSystemParam::kGeographic);
        // The lambda has no declared return type, so its return statements must agree on one; the
        // int casts see to that.
        return chooser->OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    ASSERT_TRUE(dlg.OnProjection());
    // Just the kind was set in the chooser, not a particular system, so the test looks for
    // "longlat" and compares the name with the dialog's own.
    EXPECT_TRUE(dlg.MapProj4().contains(QStringLiteral("longlat"))) << dlg.MapProj4().toStdString();
    EXPECT_EQ(dlg.UnitCombo()->currentText(), QStringLiteral("Degree"));
    EXPECT_EQ(dlg.ProjectionEdit()->text(), dlg.MapCoordinateSystemName());
}

TEST_F(MapParamsDialog, MapPropertiesShowThePageAsStored)
{
    // Numbers lose their trailing zeros but keep real fractions: 50000 stays whole and 2500.5
    // keeps its half.
    EXPECT_EQ(CDlgMapProperty::ScaleText(50000), QStringLiteral("1:50000"));
    EXPECT_EQ(CDlgMapProperty::ScaleText(2500.5), QStringLiteral("1:2500.5"));
    EXPECT_EQ(CDlgMapProperty::TrimmedNumber(100), QStringLiteral("100"));
    EXPECT_EQ(CDlgMapProperty::TrimmedNumber(-0.25), QStringLiteral("-0.25"));
    for (const QString& t : CDlgMapProperty::ComputeTexts(nullptr))
        EXPECT_TRUE(t.isEmpty());

    for (int rotation : {0, 1}) {
        SCOPED_TRACE(rotation);
        CMapDoc doc;
        doc.OnNewDocument();
        auto page = std::make_unique<model::ZrBasemap>();
        model::ZrPaperSize paper;
        paper.Media = QStringLiteral("A4");
        // Paper is stored in centimetres and shown in millimetres: 21 by 29.7 reads "210 X 297".
        // Rotation 1 swaps the two sides in the text, while the stored size stays the same.
        paper.Width = 21;
        paper.Height = 29.7;
        page->SetPaperSize(paper);
        model::ZrTemplate tmpl;
        tmpl.Rotation = rotation;
        page->SetTemplate(tmpl);
        page->SetDataRange(model::D2DBox(100, 250.5, -0.25, 3));
        page->SetScaleDenominator(50000);
        page->SetUnitName(QStringLiteral("m"));
        page->SetCoordinateSystem(QStringLiteral("UTM 50"), QLatin1String(kUtm50));
        // Ownership passes to the document here, so the page is filled in first and not touched
        // through this pointer afterwards.
        doc.SetBasemap(std::move(page));
        doc.SetPathName(File(QStringLiteral("p.map")));
        CDlgMapProperty dlg(&doc);
        const auto text = [&](CDlgMapProperty::Field f) { return dlg.FieldEdit(f)->text(); };
        EXPECT_EQ(text(CDlgMapProperty::kPath), File(QStringLiteral("p.map")));
        EXPECT_EQ(text(CDlgMapProperty::kCreationTime), doc.GetCreationTime());
        EXPECT_EQ(text(CDlgMapProperty::kPaper), QStringLiteral("A4"));
        EXPECT_EQ(text(CDlgMapProperty::kPaperSize), rotation == 0 ? QStringLiteral("210 X 297") : QStringLiteral("297 X 210"));
        EXPECT_EQ(text(CDlgMapProperty::kCoordinateSystem), QStringLiteral("UTM 50"));
        EXPECT_EQ(text(CDlgMapProperty::kCoordinateUnit), QStringLiteral("m"));
        EXPECT_EQ(text(CDlgMapProperty::kXMinimum), QStringLiteral("100"));
        EXPECT_EQ(text(CDlgMapProperty::kXMaximum), QStringLiteral("250.5"));
        EXPECT_EQ(text(CDlgMapProperty::kYMinimum), QStringLiteral("-0.25"));
        EXPECT_EQ(text(CDlgMapProperty::kScaleBar), QStringLiteral("1:50000"));
        EXPECT_TRUE(dlg.FieldEdit(CDlgMapProperty::kPath)->isReadOnly());
    }
}

} // namespace map_params_dialog_tests
