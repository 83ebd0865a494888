/*
 * Checks the geomagnetic field code from the coefficient table through to finished data columns.
 * Most tests share one model, parsed once from the shipped table, and pass it with equally long
 * columns of longitude, latitude, height and year to the column functions. The caller sizes the
 * result vectors and attaches the ones it wants to a FieldOutputs, so they must outlive the call.
 * Tests of table choice and damaged files write their own tables into a scratch folder and load
 * them from there.
 */
#include "libs/processing/filters/ProfileFilters.h"
#include "libs/processing/geomag/FieldColumns.h"
#include "libs/processing/geomag/IgrfModel.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace zr::geomag;
using zr::proc::kNullValue;

namespace {

QString GeoShippedFolder()
{
    // The table is reached from the test data folder, so the tests read the file in the source
    // tree and not a copy.
    return QDir::cleanPath(zrtest::DataPath(QStringLiteral("../../libs/processing/geomag/data")));
}

QByteArray GeoShippedBytes()
{
    QFile file(QDir(GeoShippedFolder()).filePath(QLatin1String(kShippedFieldTable)));
    // A fatal gtest assertion needs a function returning void, so this one is non-fatal. If the
    // file can't be opened, the bytes come back empty and the parse that follows reports it too.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

const FieldModel& GeoShippedModel()
{
    // The static is initialised on first use and then shared, so the table is parsed once per run.
    // A parse failure is therefore reported in whichever test asks first. The bytes stay alive in
    // the lambda while Parse reads them through a string_view.
    static const FieldModel model = [] {
        FieldModel m;
        const QByteArray bytes = GeoShippedBytes();
        std::string error;
        EXPECT_TRUE(m.Parse(std::string_view(bytes.constData(), std::size_t(bytes.size())), &error)) << error;
        return m;
    }();
    return model;
}

void GeoWrite(const QString& path, const QByteArray& bytes)
{
    // The file is flushed and closed when it goes out of scope, so a loader called after this
    // function sees the whole content.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

TEST(FieldTable, ShippedTableHoldsThePublishedCoefficients)
{
    const FieldModel& model = GeoShippedModel();
    // Epochs every five years from 1900 to 2020 make 25. The last usable year is 2025 because the
    // secular variation column carries the final epoch five years further.
    ASSERT_EQ(model.Epochs().size(), 25u);
    EXPECT_DOUBLE_EQ(model.FirstYear(), 1900.0);
    EXPECT_DOUBLE_EQ(model.LastYear(), 2025.0);
    std::array<double, kFieldCoefficientCount> c{};
    model.CoefficientsAt(2020.0, c);
    // The coefficients are stored as g(1,0), g(1,1), h(1,1) and onwards, by degree and then order.
    EXPECT_NEAR(c[0], -29404.8, 1e-9);
    EXPECT_NEAR(c[1], -1450.9, 1e-9);
    EXPECT_NEAR(c[2], 4652.5, 1e-9);
    model.CoefficientsAt(2015.0, c);
    EXPECT_NEAR(c[0], -29441.46, 1e-9);
    model.CoefficientsAt(1965.0, c);
    EXPECT_NEAR(c[0], -30334.0, 1e-9);
    // Halfway between epochs, and carried forward by the secular variation.
    model.CoefficientsAt(2017.5, c);
    // Between epochs the change is linear, so 2017.5 gives the mean, -29423.13.
    EXPECT_NEAR(c[0], (-29441.46 - 29404.8) / 2.0, 1e-9);
    model.CoefficientsAt(2024.0, c);
    // Past the last epoch the yearly change is added: -29404.8 + 4 * 5.7 = -29382.0.
    EXPECT_NEAR(c[0], -29404.8 + 4.0 * 5.7, 1e-9);
}

// Values written once by the reference program at 1,000 random points,
// heights and dates 1900-2025.
TEST(FieldSynthesis, EqualsReferenceValuesAtRandomPointsAndDates)
{
    QFile file(zrtest::DataPath(QStringLiteral("geomag/IgrfReference.txt")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    std::vector<double> lon, lat, h, year, x, y, z, f;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QList<QByteArray> t = line.simplified().split(' ');
        ASSERT_EQ(t.size(), 8);
        lon.push_back(t[0].toDouble());
        lat.push_back(t[1].toDouble());
        // The file gives heights in kilometres, while the column functions take metres.
        h.push_back(t[2].toDouble() * 1000.0);
        year.push_back(t[3].toDouble());
        x.push_back(t[4].toDouble());
        y.push_back(t[5].toDouble());
        z.push_back(t[6].toDouble());
        f.push_back(t[7].toDouble());
    }
    ASSERT_EQ(lon.size(), 1000u);
    const std::size_t n = lon.size();
    // The vectors are sized before they are attached, because the results are written straight
    // into them.
    std::vector<double> of(n), ox(n), oy(n), oz(n), od(n), oi(n);
    FieldOutputs out;
    out.f = of;
    out.x = ox;
    out.y = oy;
    out.z = oz;
    out.d = od;
    out.i = oi;
    ASSERT_EQ(FirstYearOutside(GeoShippedModel(), year), -1);
    ASSERT_TRUE(ComputeFieldColumns(GeoShippedModel(), lon, lat, h, year, out));
    for (std::size_t k = 0; k < n; ++k) {
        SCOPED_TRACE(testing::Message() << "sample " << k << " at " << lon[k] << ", " << lat[k] << ", " << year[k]);
        EXPECT_NEAR(of[k], f[k], 0.01);
        EXPECT_NEAR(ox[k], x[k], 0.01);
        EXPECT_NEAR(oy[k], y[k], 0.01);
        EXPECT_NEAR(oz[k], z[k], 0.01);
        // The reference file has no angles, so they are derived from its components. The limit of
        // 2e-5 degrees matches the 0.01 nT one: across a horizontal field of 30,000 nT, 0.01 nT
        // turns the direction by about 1.9e-5 degrees.
        EXPECT_NEAR(od[k], std::atan2(y[k], x[k]) * 180.0 / M_PI, 2e-5);
        EXPECT_NEAR(oi[k], std::atan2(z[k], std::hypot(x[k], y[k])) * 180.0 / M_PI, 2e-5);
    }
}

TEST(FieldColumns, NullInputsGiveNullOutputs)
{
    // Row 0 is valid. Rows 1 to 3 each have a null in one input, and row 4 has a latitude of 95,
    // beyond the pole. A bad row gives a null in its own place, while the call still succeeds and
    // the good row is computed.
    const std::vector<double> lon{110.0, kNullValue, 110.0, 110.0, 110.0};
    const std::vector<double> lat{30.0, 30.0, kNullValue, 30.0, 95.0};
    const std::vector<double> h{0.0, 0.0, 0.0, kNullValue, 0.0};
    const std::vector<double> year{2020.0, 2020.0, 2020.0, 2020.0, 2020.0};
    std::vector<double> f(5, 0.0);
    FieldOutputs out;
    out.f = f;
    ASSERT_TRUE(ComputeFieldColumns(GeoShippedModel(), lon, lat, h, year, out));
    EXPECT_GT(f[0], 40000.0);
    for (int k = 1; k < 5; ++k)
        EXPECT_EQ(f[k], kNullValue) << k;
}

TEST(FieldColumns, DatesBeyondTheTableAreFoundAndNamed)
{
    const std::vector<double> years{2020.5, kNullValue, 2025.0, 2031.0, 1899.0};
    // Nulls are skipped and the last year itself counts as inside, so the first three entries give
    // -1, meaning none is outside.
    EXPECT_EQ(FirstYearOutside(GeoShippedModel(), std::span(years).first(3)), -1);
    EXPECT_EQ(FirstYearOutside(GeoShippedModel(), years), 3);
    // The index counts from the start of the span passed in, so 1899, the fifth year, is reported
    // as 0 here.
    EXPECT_EQ(FirstYearOutside(GeoShippedModel(), std::span(years).last(1)), 0);

    zrtest::ScratchDir user;
    LoadedFieldModel loaded;
    QString error;
    // The scratch folder is empty, so the shipped table is the one loaded and named in the
    // message.
    ASSERT_TRUE(LoadFieldModel(GeoShippedFolder(), user.Path(), loaded, &error)) << error.toStdString();
    // A refusal must name the year asked for, the table in use, the folder where a newer table can
    // be put and the last year covered.
    const QString message = FieldDateRefusal(loaded, 2031.0, user.Path());
    EXPECT_TRUE(message.contains(QStringLiteral("2031.00"))) << message.toStdString();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(loaded.path))) << message.toStdString();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(user.Path()))) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("2025.0"))) << message.toStdString();
    const QString chinese = FieldDateRefusal(loaded, 2031.0, user.Path(), false);
    EXPECT_NE(chinese, message);
    EXPECT_TRUE(chinese.contains(QStringLiteral("2031.00")) && chinese.contains(QDir::toNativeSeparators(user.Path())))
        << chinese.toStdString();
}

TEST(FieldTable, UserTableInTheConfigFolderWins)
{
    zrtest::ScratchDir user;
    // A newer generation: the shipped table with one more epoch, 2025.0, whose
    // dipole is 100 nT weaker.
    QByteArray text = GeoShippedBytes();
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray& line : lines) {
        // The new epoch goes in before the secular variation column, which is renamed to start
        // from 2025.
        if (line.startsWith("g/h n m"))
            line.replace(" 2020-25", " 2025.0 2025-30");
        else if (line.startsWith("g ") || line.startsWith("h ")) {
            QList<QByteArray> t = line.simplified().split(' ');
            // The 2025 value is the 2020 value plus five years of change. For g 1 0 that is
            // -29404.8 + 28.5 = -29376.3, and the added 100 makes it -29276.3. The new value is
            // inserted before the last item, so the yearly change stays at the end of the row.
            double v = t[t.size() - 2].toDouble() + 5.0 * t.last().toDouble();
            if (line.startsWith("g 1 0 "))
                v += 100.0;
            t.insert(t.size() - 1, QByteArray::number(v, 'f', 2));
            line = t.join(' ');
        }
    }
    GeoWrite(user.File(QStringLiteral("igrf14coeffs.txt")), lines.join('\n'));

    LoadedFieldModel loaded;
    QString error;
    ASSERT_TRUE(LoadFieldModel(GeoShippedFolder(), user.Path(), loaded, &error)) << error.toStdString();
    EXPECT_EQ(QFileInfo(loaded.path).fileName(), QStringLiteral("igrf14coeffs.txt"));
    EXPECT_DOUBLE_EQ(loaded.model.LastYear(), 2030.0);
    EXPECT_EQ(FirstYearOutside(loaded.model, std::vector<double>{2029.0}), -1);

    // Without the extra 100 nT both tables would agree at 2025.0 to within rounding, since the new
    // epoch is just the old one carried forward. A gap above 10 nT therefore proves that the user
    // table was read.
    const std::vector<double> lon{0.0}, lat{0.0}, h{0.0}, year{2025.0};
    std::vector<double> fUser(1), fShipped(1);
    FieldOutputs out;
    out.f = fUser;
    ASSERT_TRUE(ComputeFieldColumns(loaded.model, lon, lat, h, year, out));
    out.f = fShipped;
    ASSERT_TRUE(ComputeFieldColumns(GeoShippedModel(), lon, lat, h, year, out));
    EXPECT_GT(std::abs(fUser[0] - fShipped[0]), 10.0);

    // Without a user table the shipped one is read.
    zrtest::ScratchDir empty;
    ASSERT_TRUE(LoadFieldModel(GeoShippedFolder(), empty.Path(), loaded, &error));
    EXPECT_EQ(QFileInfo(loaded.path).fileName(), QLatin1String(kShippedFieldTable));

    // No table at all: the message names the missing file, in either language.
    for (const bool english : {true, false}) {
        // loaded still holds the shipped table from the call above, so the empty path checked
        // below shows that a failed load clears the old result.
        EXPECT_FALSE(LoadFieldModel(empty.Path(), QString(), loaded, &error, english));
        EXPECT_TRUE(error.contains(QLatin1String(kShippedFieldTable))) << error.toStdString();
        EXPECT_EQ(error.contains(QStringLiteral("缺少")), !english) << error.toStdString();
        EXPECT_TRUE(loaded.path.isEmpty());
    }
}

TEST(FieldTable, DamagedTablesAreRefusedNamingTheLine)
{
    const std::string head = "# comment\nc/s deg ord IGRF SV\ng/h n m 2020.0 2020-25\n";
    struct Case {
        const char* name;
        std::string text;
        const char* line;
    } cases[] = {
        {"no epoch line", "g 1 0 1 2\n", "line 1"},
        {"short row", head + "g 1 0 -29404.8\n", "line 4"},
        {"not a number", head + "g 1 0 -29404.8 x\n", "line 4"},
        {"degree too high", head + "g 14 0 1 0\n", "line 4"},
        {"order above degree", head + "g 1 2 1 0\n", "line 4"},
        {"h of order zero", head + "h 1 0 1 0\n", "line 4"},
        {"twice", head + "g 1 0 1 0\ng 1 0 1 0\n", "line 5"},
        {"epochs decreasing", "g/h n m 2020.0 2015.0 2020-25\n", "line 1"},
        {"thousands of epochs", [] {
             std::string line = "c/s deg ord IGRF SV\ng/h n m";
             // The years rise steadily from 1000.000 to 1004.999, so the rule on order isn't
             // broken and the refusal must come from the number of epochs.
             for (int i = 0; i < 5000; ++i)
                 line += " " + std::to_string(1000.0 + 0.001 * i);
             return line + " 2020-25\n";
         }(),
         "line 2"},
        {"no dipole", head + "g 2 0 1 0\n", "line 4"},
    };
    for (const Case& c : cases) {
        FieldModel model;
        std::string error;
        EXPECT_FALSE(model.Parse(c.text, &error)) << c.name;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.name << ": " << error;
        // A failed parse must leave no partly filled model behind, even when earlier rows were
        // good, as in the case with a repeated row.
        EXPECT_TRUE(model.IsEmpty()) << c.name;
    }

    zrtest::ScratchDir user;
    // A damaged user table must stop the load and be named with its line. Falling back to the
    // shipped table would hide from users that their file isn't in use.
    GeoWrite(user.File(QStringLiteral("igrf14coeffs.txt")), QByteArray::fromStdString(head + "g 1 0 oops 0\n"));
    LoadedFieldModel loaded;
    QString error;
    EXPECT_FALSE(LoadFieldModel(GeoShippedFolder(), user.Path(), loaded, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("igrf14coeffs.txt"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("line 4"))) << error.toStdString();
}

TEST(FieldColumns, AnomalyAndHeightCorrection)
{
    const std::vector<double> lon{105.0, 118.0, 112.0};
    const std::vector<double> lat{22.0, 39.0, 31.0};
    const std::vector<double> h{150.0, 2500.0, 800.0};
    const std::vector<double> year{2020.2, 2023.9, 2010.0};
    std::vector<double> f(3), g(3);
    FieldOutputs out;
    out.f = f;
    out.dfdh = g;
    ASSERT_TRUE(ComputeFieldColumns(GeoShippedModel(), lon, lat, h, year, out));
    for (std::size_t k = 0; k < 3; ++k) {
        // The vertical gradient against a finite difference of F over 100 m.
        std::vector<double> up{h[k] + 50.0}, down{h[k] - 50.0}, fu(1), fd(1);
        FieldOutputs o;
        o.f = fu;
        // The one-element subspans keep position and date fixed, so height is the one input that
        // differs between the two calls.
        ASSERT_TRUE(ComputeFieldColumns(GeoShippedModel(), std::span(lon).subspan(k, 1),
                                        std::span(lat).subspan(k, 1), up, std::span(year).subspan(k, 1), o));
        o.f = fd;
        ASSERT_TRUE(ComputeFieldColumns(GeoShippedModel(), std::span(lon).subspan(k, 1),
                                        std::span(lat).subspan(k, 1), down, std::span(year).subspan(k, 1), o));
        EXPECT_NEAR(g[k], (fu[0] - fd[0]) / 100.0, 1e-5) << k;
        // The field weakens with height. For a dipole the gradient is about -3F / r, so 50,000 nT
        // at 6,371 km gives -0.0235 nT per metre, well inside these limits.
        EXPECT_LT(g[k], -0.01);
        EXPECT_GT(g[k], -0.05);
    }

    const std::vector<double> t{f[0] + 12.5, kNullValue, f[2] - 3.0};
    std::vector<double> dt(3);
    FieldAnomaly(t, f, dt);
    EXPECT_NEAR(dt[0], 12.5, 1e-9);
    EXPECT_EQ(dt[1], kNullValue);
    EXPECT_NEAR(dt[2], -3.0, 1e-9);

    // Carried to 0 m, the field measured at height h becomes F(0) + anomaly.
    std::vector<double> corrected(3);
    // The correction is gradient times (target height - h), here t - g * h. As g is negative,
    // coming down to 0 m raises the value: a gradient of -0.02 over 150 m adds 3 nT.
    HeightCorrection(t, g, h, 0.0, corrected);
    EXPECT_NEAR(corrected[0], t[0] - g[0] * 150.0, 1e-9);
    EXPECT_EQ(corrected[1], kNullValue);
    EXPECT_NEAR(corrected[2], t[2] - g[2] * 800.0, 1e-9);
}

// Long columns are split over threads: every slice writes what one sample
// alone gives, nulls included.
TEST(FieldColumns, LongColumnsEqualSampleBySample)
{
    const std::size_t n = 140000;
    std::vector<double> lon(n), lat(n), h(n), year(n), f(n, 0.0);
    for (std::size_t k = 0; k < n; ++k) {
        lon[k] = -180.0 + 360.0 * double(k) / double(n);
        // 7919 and 104729 share no factor with 140000, so each product modulo n runs through all
        // rows once in scattered order. Neighbouring rows thus differ widely in latitude and date,
        // and a value wrongly reused from the row before would show. The years stay from 1950 to
        // below 2020, inside the table.
        lat[k] = -80.0 + 160.0 * double((k * 7919) % n) / double(n);
        h[k] = double(k % 3000);
        year[k] = 1950.0 + 70.0 * double((k * 104729) % n) / double(n);
    }
    lat[70001] = kNullValue;
    FieldOutputs out;
    out.f = f;
    ASSERT_TRUE(ComputeFieldColumns(GeoShippedModel(), lon, lat, h, year, out));
    EXPECT_EQ(f[70001], kNullValue);
    // The stride tests 15 rows, the last being 139622. It misses the null at 70001, which has its
    // own check above.
    for (std::size_t k = 0; k < n; k += 9973) {
        std::vector<double> one(1);
        FieldOutputs o;
        o.f = one;
        ASSERT_TRUE(ComputeFieldColumns(GeoShippedModel(), std::span(lon).subspan(k, 1), std::span(lat).subspan(k, 1),
                                        std::span(h).subspan(k, 1), std::span(year).subspan(k, 1), o));
        // Equality is exact, so a row's result mustn't depend on the rows around it or on where
        // the column is split.
        EXPECT_EQ(f[k], one[0]) << k;
    }
    // The stride stops short of the last row, so it is checked here. f starts at 0.0, and a tail
    // left out of the split would still hold that value.
    EXPECT_EQ(f[n - 1], [&] {
        std::vector<double> one(1);
        FieldOutputs o;
        o.f = one;
        ComputeFieldColumns(GeoShippedModel(), std::span(lon).last(1), std::span(lat).last(1), std::span(h).last(1),
                            std::span(year).last(1), o);
        return one[0];
    }());
}
