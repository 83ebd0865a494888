// The EDI reader on small files written here: header fields, the tensor
// data section (impedance form), the cross-spectra section (with and
// without remote reference, rotated), missing values, and damaged files.
#include <gtest/gtest.h>

#include "import/mt/ZrEdiReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

namespace edireadertest {

using C = std::complex<double>;

// Fixture that gives each test its own scratch folder: GoogleTest builds a new fixture object per
// test, and QTemporaryDir removes the folder when that object is destroyed. Tests can therefore
// reuse names such as "rot.edi" without meeting one another's files.
class EdiReaderTest : public ::testing::Test {
protected:
    // Writes `text` byte for byte and returns the full path for ReadFile. The file is opened
    // without the Text flag, so line ends and embedded zero bytes reach the disk unchanged. The
    // QFile is local, so its destructor flushes and closes it before the caller can read. Truncate
    // lets a loop write the same name again, even with a shorter text than before.
    QString Write(const char* name, const std::string& text)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }
    QTemporaryDir dir;
};

// Rounds through single precision to build expected values, because the tests expect data values
// at float accuracy although the vectors hold doubles. For example 1.1 becomes about 1.10000002.
// Numbers that a float holds exactly, such as 3, 0.5 or 2.25, need no call. Expected frequencies
// are not passed through it: they keep full double precision.
double Single(double v)
{
    return static_cast<double>(static_cast<float>(v));
}

// Five-channel measurement section shared by many tests. The channel order Hx, Hy, Hz, Ex, Ey must
// match the row order of any spectra matrix placed after it. It is ten lines long, and the test of
// reported line numbers counts on that; adding a line here shifts the numbers expected there. Its
// reference position differs from the positions in the headers, so a mix-up of the two would show.
const char* kDefineMeas5 = ">=DEFINEMEAS\n"
                           "MAXCHAN=5\n"
                           "REFLAT=45:30:00\n"
                           "REFLONG=120.25\n"
                           "REFELEV=12\n"
                           ">HMEAS ID=1001.001 CHTYPE=HX X=0 Y=0 AZM=0\n"
                           ">HMEAS ID=1002.001 CHTYPE=HY X=0 Y=0 AZM=90\n"
                           ">HMEAS ID=1003.001 CHTYPE=HZ X=0 Y=0 AZM=0\n"
                           ">EMEAS ID=1004.001 CHTYPE=EX X=-50 Y=0 X2=50 Y2=0\n"
                           ">EMEAS ID=1005.001 CHTYPE=EY X=0 Y=-40 X2=0 Y2=40\n";

// Impedance form: frequencies out of order, an all-empty Zxx, one empty Zyx
// value, variances, tipper.
std::string ImpedanceFile(bool withEnd)
{
    // The numbers are tied to the expectations of several tests. Frequencies stand as 10, 1, 100
    // over two lines, so both sorting and reading across line ends are exercised. Each component
    // has distinct values per frequency, so a list left in file order is noticed. Zxy has a .VAR
    // block and Zyx an .ERR block, to cover both ways of giving an uncertainty.
    std::string s = ">HEAD\n"
                    "DATAID=\"Site 7\"\n"
                    "LAT=-12:30:00\n"
                    "LONG=240:00:00\n"
                    "ELEV=1000\n"
                    "UNITS=FT\n"
                    "EMPTY=1.0E32\n"
                    "\n"
                    ">INFO\n"
                    " Free text about the survey\n"
                    ">=DEFINEMEAS\n"
                    "MAXCHAN=5\n"
                    ">HMEAS ID=1001.001 CHTYPE=HX X=0 Y=0 AZM=0\n"
                    ">HMEAS ID=1002.001 CHTYPE=HY X=0 Y=0 AZM=90\n"
                    ">HMEAS ID=1003.001 CHTYPE=HZ X=0 Y=0 AZM=0\n"
                    ">EMEAS ID=1004.001 CHTYPE=EX X=-50 Y=0 X2=50 Y2=0\n"
                    ">EMEAS ID=1005.001 CHTYPE=EY X=0 Y=-40 X2=0 Y2=40\n"
                    ">=MTSECT\n"
                    "SECTID=\"Site 7\"\n"
                    "NFREQ=3\n"
                    ">FREQ // 3\n"
                    "  10 1\n"
                    "  100\n"
                    ">ZXXR // 3\n"
                    "1.0E32 1.0E32 -1.0E32\n"
                    ">ZXXI // 3\n"
                    "1.0E32 1.0E32 1.0E32\n"
                    ">ZXYR // 3\n"
                    "3 10 1.1\n"
                    ">ZXYI // 3\n"
                    "4 10 -0.7\n"
                    ">ZXY.VAR // 3\n"
                    "0.5 2 0.01\n"
                    ">ZYXR // 3\n"
                    "-3 -10 1.0E32\n"
                    ">ZYXI // 3\n"
                    "-4 -10 1.0E32\n"
                    ">ZYX.ERR // 3\n"
                    "0.5 1.5 0\n"
                    ">TXR.EXP // 3\n"
                    "0.1 0.2 0.3\n"
                    ">TXI.EXP // 3\n"
                    "-0.1 -0.2 -0.3\n"
                    ">TYR.EXP // 3\n"
                    "0.4 0.5 0.6\n"
                    ">TYI.EXP // 3\n"
                    "0.7 0.8 0.9\n";
    // Without this line the TYI.EXP block is the last thing in the file, and no following ">" line
    // marks where it ends.
    if (withEnd)
        s += ">END\n";
    return s;
}

// Follows one file through header conversion, sorting, empty values and uncertainties in the
// ImpedanceTipper mode. The header checks are derived values: -12:30:00 is -12.5, a longitude of
// 240 is given as 240 - 360 = -120, and 1000 feet are 304.8 metres.
TEST_F(EdiReaderTest, ImpedanceFormGivesSortedComponentsAndHeader)
{
    EdiFileReader r;
    ASSERT_EQ(1, r.ReadFile(Write("site7.edi", ImpedanceFile(true)), ImpedanceTipper));
    EXPECT_EQ(QStringLiteral("Site 7"), r.siteId);
    EXPECT_DOUBLE_EQ(-12.5, r.latitude);
    EXPECT_DOUBLE_EQ(-120.0, r.longitude);
    EXPECT_NEAR(304.8, r.elevation, 1e-12);
    ASSERT_EQ(3, r.frequencyCount);
    EXPECT_EQ((std::vector<double>{1, 10, 100}), r.frequencies);
    EXPECT_EQ(0, r.hasZXX); // every value is the empty marker
    EXPECT_EQ(1, r.hasZXY);
    EXPECT_EQ(1, r.hasZYX);
    EXPECT_EQ(0, r.hasZYY);
    EXPECT_EQ(1, r.hasTX);
    EXPECT_EQ(1, r.hasTY);
    EXPECT_TRUE(r.zxxReal.empty());
    EXPECT_TRUE(r.zyyReal.empty());
    // File order 10, 1, 100 -> sorted order takes entries 1, 0, 2.
    EXPECT_EQ((std::vector<double>{10, 3, Single(1.1)}), r.zxyReal);
    EXPECT_EQ((std::vector<double>{10, 4, Single(-0.7)}), r.zxyImag);
    // A variance has to move together with its impedance: the file's 0.5, 2, 0.01 become 2, 0.5,
    // 0.01 under the same 1, 0, 2 order.
    EXPECT_EQ((std::vector<double>{2, 0.5, Single(0.01)}), r.zxyVar);
    // The empty marker of the last frequency arrives as the null value.
    EXPECT_EQ((std::vector<double>{-10, -3, EDI_MISSING_VALUE}), r.zyxReal);
    EXPECT_EQ((std::vector<double>{-10, -4, EDI_MISSING_VALUE}), r.zyxImag);
    // An error is a standard deviation, so it is squared to become a variance: 1.5 gives 2.25 and
    // 0.5 gives 0.25. The last entry has an error of 0 in the file, yet is null because its
    // impedance is missing.
    EXPECT_EQ((std::vector<double>{2.25, 0.25, EDI_MISSING_VALUE}), r.zyxVar); // ERR squared
    EXPECT_EQ((std::vector<double>{Single(0.2), Single(0.1), Single(0.3)}), r.txReal);
    EXPECT_EQ((std::vector<double>{Single(0.8), Single(0.7), Single(0.9)}), r.tyImag);
    EXPECT_TRUE(r.rhoXY.empty()); // other mode only
    // Six empty marks come from the three real and three imaginary Zxx values, and two from the
    // last Zyx value. The negative mark in ZXXR is counted too.
    EXPECT_EQ(8, r.EmptyCount());
}

// Recomputes resistivity and phase from the impedances in the test file, already put in ascending
// frequency order, and compares them with the ResistivityPhase mode. The impedance vectors stay
// empty in this mode, so a caller has to choose the mode that fills the lists it needs.
TEST_F(EdiReaderTest, ResistivityPhaseEqualsIndependentComputation)
{
    EdiFileReader r;
    ASSERT_EQ(1, r.ReadFile(Write("site7.edi", ImpedanceFile(true)), ResistivityPhase));
    ASSERT_EQ(3, r.frequencyCount);
    ASSERT_EQ(3u, r.rhoXY.size());
    ASSERT_EQ(3u, r.phaseYX.size());
    EXPECT_TRUE(r.zxyReal.empty());
    const C zxy[3] = {C(10, 10), C(3, 4), C(Single(1.1), Single(-0.7))};
    const C zyx[2] = {C(-10, -10), C(-3, -4)};
    for (int i = 0; i < 3; ++i) {
        // Apparent resistivity is 0.2 T |Z|^2 with T = 1/f, and std::norm already returns the
        // squared magnitude. At 10 Hz, Z = 3 + 4i gives 0.2 * 0.1 * 25 = 0.5 and a phase of 53.13
        // degrees. The tolerances are relative, hence the fabs for the negative phase at 100 Hz.
        const double t = 1.0 / r.frequencies[static_cast<std::size_t>(i)];
        const double rho = 0.2 * t * std::norm(zxy[i]);
        EXPECT_NEAR(rho, r.rhoXY[static_cast<std::size_t>(i)], 1e-9 * rho);
        const double phi = std::atan2(zxy[i].imag(), zxy[i].real()) * 180.0 / 3.141592653589793;
        EXPECT_NEAR(phi, r.phaseXY[static_cast<std::size_t>(i)], 1e-9 * std::fabs(phi));
    }
    // Stops after two frequencies because the third Zyx value is empty. atan2 keeps the quadrant:
    // -10 - 10i gives -135 degrees, not 45, so the yx phase is expected without any shift into the
    // first quadrant.
    for (int i = 0; i < 2; ++i) {
        const double t = 1.0 / r.frequencies[static_cast<std::size_t>(i)];
        const double rho = 0.2 * t * std::norm(zyx[i]);
        EXPECT_NEAR(rho, r.rhoYX[static_cast<std::size_t>(i)], 1e-9 * rho);
        const double phi = std::atan2(zyx[i].imag(), zyx[i].real()) * 180.0 / 3.141592653589793;
        EXPECT_NEAR(phi, r.phaseYX[static_cast<std::size_t>(i)], 1e-9 * std::fabs(phi));
    }
    // The Zyx value marked empty gives null resistivity, phase and bounds.
    for (const std::vector<double>* v : {&r.rhoYX, &r.phaseYX, &r.rhoYXMax, &r.rhoYXMin, &r.phaseYXMax, &r.phaseYXMin})
        EXPECT_EQ(EDI_MISSING_VALUE, (*v)[2]);
    // Bounds from the variance: 0.2 T (|Z| +- s)^2.
    const double s = std::sqrt(0.5); // frequency 10
    // Index 1 is 10 Hz, where |Z| = 5 and the variance is 0.5, so s is about 0.707. The upper
    // bound is 0.02 * 5.707^2, about 0.651, and the lower 0.02 * 4.293^2, about 0.369, on either
    // side of the value 0.5.
    EXPECT_NEAR(0.2 / 10.0 * std::pow(5.0 + s, 2), r.rhoXYMax[1], 1e-9);
    EXPECT_NEAR(0.2 / 10.0 * std::pow(5.0 - s, 2), r.rhoXYMin[1], 1e-9);
}

// A data block is normally closed by the next ">" line. Here the end of the file has to close it
// instead, so the check looks at TYI.EXP, the last block, and not at earlier ones that would be
// stored anyway.
TEST_F(EdiReaderTest, FileWithoutEndKeepsItsLastBlock)
{
    EdiFileReader r;
    ASSERT_EQ(1, r.ReadFile(Write("noend.edi", ImpedanceFile(false)), ImpedanceTipper));
    EXPECT_EQ(1, r.hasTY);
    EXPECT_EQ((std::vector<double>{Single(0.8), Single(0.7), Single(0.9)}), r.tyImag);
    // Last line without a line end too.
    std::string text = ImpedanceFile(false);
    // Drops the final newline, so the last value "0.9" is ended by the end of the file and must
    // still be read whole.
    text.pop_back();
    EdiFileReader r2;
    ASSERT_EQ(1, r2.ReadFile(Write("noend2.edi", text), ImpedanceTipper));
    EXPECT_EQ((std::vector<double>{Single(0.8), Single(0.7), Single(0.9)}), r2.tyImag);
}

// A failed open is reported by the return value 0, and the record is reset before that. A caller
// that reuses one reader for several files therefore can't take the previous site's data for the
// new one.
TEST_F(EdiReaderTest, UnopenableFileLeavesTheRecordAsConstructed)
{
    // The same reader first reads a good file: the failed read leaves
    // nothing of it behind.
    EdiFileReader r;
    ASSERT_EQ(1, r.ReadFile(Write("site7.edi", ImpedanceFile(true)), ImpedanceTipper));
    ASSERT_EQ(3, r.frequencyCount);
    EXPECT_EQ(0, r.ReadFile(dir.filePath(QStringLiteral("missing.edi")), ImpedanceTipper));
    EXPECT_EQ(0, r.frequencyCount);
    EXPECT_TRUE(r.frequencies.empty());
    // The flags are 0 or 1, so their sum is zero exactly when none is set.
    EXPECT_EQ(0, r.hasZXY + r.hasZYX + r.hasZXX + r.hasZYY + r.hasTX + r.hasTY);
    EXPECT_TRUE(r.siteId.isEmpty());
    EXPECT_TRUE(r.zxyReal.empty());
    EXPECT_EQ(0.0, r.latitude);
}

// Each header is read as part of a complete small file, and the position is expected from HEAD
// alone because no measurement section follows. Cases cover comment marks inside and outside
// quotes, a blank before the opening quote (the quotes then stay in the id), and a quote that
// never closes, which gives an empty id without losing the LAT line after it.
TEST_F(EdiReaderTest, HeadFieldsAndCommentsAndQuotes)
{
    struct Case {
        const char* head;
        const char* siteId;
        double lat, lon, elev;
    };
    const Case cases[] = {
        {">HEAD\nDATAID=\"A//B\" // the site\nLAT=12.5 // site latitude\nLONG=240\n", "A//B", 12.5, -120.0, 0.0},
        {"\n>HEAD\nDATAID= \"Q\"\nLAT=-12.5\nLONG=-0:30:00\nELEV=1000\n", " \"Q\"", -12.5, 0.5, 1000.0},
        {">!comment first\n>HEAD\nDATAID=S1\nLAT=12:30\nLONG=10:15:36\nELEV=1000\nUNITS=FT\n", "S1", 12.5, 10.26,
         304.8},
        {"junk line\nmore junk\n>HEAD\nDATAID=S2\nLAT=5\n", "", 0.0, 0.0, 0.0},
        {">HEAD\nDATAID=\"unterminated\nLAT=1.5E+01\n", "", 15.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const std::string text = std::string(c.head) + ">=MTSECT\nNFREQ=1\n>FREQ\n1\n>END\n";
        EdiFileReader r;
        // UNITS=FT comes after ELEV in the third case and still has to affect it, giving 1000 *
        // 0.3048 = 304.8, so the conversion can't depend on the unit being known when ELEV is
        // read. In the same case 10:15:36 is 10 + 15/60 + 36/3600 = 10.26. Text before HEAD, other
        // than a comment block or an empty line, leaves the header fields at their defaults.
        ASSERT_EQ(1, r.ReadFile(Write("head.edi", text), ImpedanceTipper));
        EXPECT_EQ(QString::fromUtf8(c.siteId), r.siteId) << c.head;
        EXPECT_NEAR(c.lat, r.latitude, 1e-12) << c.head;
        EXPECT_NEAR(c.lon, r.longitude, 1e-12) << c.head;
        EXPECT_NEAR(c.elev, r.elevation, 1e-9) << c.head;
    }
}

// Tests the two static parsers directly, without a file. For degrees, missing minutes or seconds
// count as zero and an empty text gives 0; 1:2:3.6 is 1 + 2/60 + 3.6/3600, about 1.03433.
TEST_F(EdiReaderTest, DegreesAndBlockNames)
{
    const std::pair<const char*, double> degrees[] = {
        {"-12:30:00", -12.5}, {"12:30", 12.5}, {"-12.5", -12.5}, {"-0:30:00", 0.5}, {"1:2:3.6", 1.0343333333333333}, {"", 0.0}};
    for (const auto& d : degrees)
        EXPECT_NEAR(d.second, EdiFileReader::ParseDegrees(d.first), 1e-12) << d.first;

    // The expected split of a block name. X and Y become index 0 and 1; for Z, RHO and PHS the
    // first letter is the row and the second the column, while the tipper has one letter, which is
    // its column in row 0. So ZYX.ERR is row 1, column 0 with suffix ERR.
    struct Case {
        const char* name;
        const char* quantity;
        int row, column;
        bool imag;
        const char* suffix;
    };
    const Case cases[] = {
        {"FREQ", "FREQ", 0, 0, false, ""},      {"ZROT", "Z", 0, 0, false, "ROT"},
        {"ZXXR", "Z", 0, 0, false, ""},         {"ZXXI", "Z", 0, 0, true, ""},
        {"ZXY.VAR", "Z", 0, 1, false, "VAR"},   {"ZYYI", "Z", 1, 1, true, ""},
        {"TROT.EXP", "T", 0, 0, false, "ROT"},  {"TXR.EXP", "T", 0, 0, false, ""},
        {"TYI.EXP", "T", 0, 1, true, ""},       {"TXVAR.EXP", "T", 0, 0, false, "VAR"},
        {"RHOXY", "RHO", 0, 1, false, ""},      {"PHSYX", "PHS", 1, 0, false, ""},
        {"ZYX.ERR", "Z", 1, 0, false, "ERR"},   {"COH", "", 0, 0, false, "COH"},
        {"", "", 0, 0, false, ""},              {"R", "", 0, 0, false, ""},
    };
    // The .EXP ending of a tipper name is dropped and not returned as a suffix, whereas VAR, ERR
    // and ROT are kept, since they change what the numbers mean. A name of unknown kind, such as
    // COH, comes back as suffix with an empty quantity. The empty name and the single "R" check
    // that short names are handled within their length.
    for (const Case& c : cases) {
        const EdiBlockName b = EdiFileReader::ParseBlockName(c.name);
        EXPECT_EQ(c.quantity, b.quantity) << c.name;
        EXPECT_EQ(c.row, b.row) << c.name;
        EXPECT_EQ(c.column, b.column) << c.name;
        EXPECT_EQ(c.imag, b.imaginary) << c.name;
        EXPECT_EQ(c.suffix, b.suffix) << c.name;
    }
}

// The cut removes the "//" and what follows but keeps the blank before it, so callers can't expect
// a trimmed result. Inside an open quote nothing is cut, even when the quote never closes.
TEST_F(EdiReaderTest, CommentCutOutsideQuotesOnly)
{
    const std::pair<const char*, const char*> cases[] = {
        {"LAT=12.5 // latitude", "LAT=12.5 "},
        {"DATAID=\"a//b\" // x", "DATAID=\"a//b\" "},
        {"DATAID=\"a//b", "DATAID=\"a//b"},
        {"// all comment", ""},
        {"1 2 3", "1 2 3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, EdiFileReader::CutComment(c.first)) << c.first;
}

// One record `m` is passed to each call, so the later expectations also show that nothing is
// carried over from the line before.
TEST_F(EdiReaderTest, MeasurementLines)
{
    EdiMeasurement m;
    bool azm = false;
    // No AZM is given, so the azimuth comes from the electrode positions: from (0, -40) to (0, 60)
    // the direction is 90 degrees and the length 100. The flag stays false, which tells the caller
    // that the azimuth was derived and not stated.
    EXPECT_TRUE(EdiFileReader::ParseMeasurement("EMEAS ID=4 CHTYPE=EY X=0 Y=-40 X2=0 Y2=60", m, &azm));
    EXPECT_EQ("E", m.kind);
    EXPECT_EQ("EY", m.type);
    EXPECT_DOUBLE_EQ(90.0, m.azimuth);
    EXPECT_DOUBLE_EQ(100.0, m.dipoleLength);
    EXPECT_FALSE(azm);

    // Blanks around "=" are accepted, and a stated AZM sets the flag.
    EXPECT_TRUE(EdiFileReader::ParseMeasurement("HMEAS ID=2 CHTYPE = HY X=1 Y=2 Z=3 AZM=95.5", m, &azm));
    EXPECT_EQ("HY", m.type);
    EXPECT_DOUBLE_EQ(95.5, m.azimuth);
    EXPECT_DOUBLE_EQ(3.0, m.z);
    EXPECT_TRUE(azm);

    // The last number missing: the line continues on the next one.
    EXPECT_FALSE(EdiFileReader::ParseMeasurement("EMEAS ID=4 CHTYPE=EX X=-50 Y=0 X2=", m));
    // The two adjacent literals join to "X2=50", just as a caller appends the next line to the
    // unfinished one. False from the call above therefore means "add the next line and parse
    // again", not "bad line".
    EXPECT_TRUE(EdiFileReader::ParseMeasurement("EMEAS ID=4 CHTYPE=EX X=-50 Y=0 X2=" "50 Y2=0", m));
    EXPECT_DOUBLE_EQ(100.0, m.dipoleLength);

    // Without CHTYPE the line still counts as complete, so the caller does not wait for more text,
    // but only the kind is filled in. The previous call left x at -50 and type EX; 0 and an empty
    // type show that they were reset.
    EXPECT_TRUE(EdiFileReader::ParseMeasurement("EMEAS ID=4 X=1", m));
    EXPECT_EQ("E", m.kind);
    EXPECT_TRUE(m.type.empty());
    EXPECT_DOUBLE_EQ(0.0, m.x);
}

// HEAD gives a position of zero, and the reference position of the measurement section is used in
// its place: 45:30:00 becomes 45.5. The Hy line ends in "Z=", so its value has to be fetched from
// the next line before the channel is stored.
TEST_F(EdiReaderTest, ContinuedMeasurementLineAndReferencePosition)
{
    const std::string text = ">HEAD\nDATAID=R\nLAT=0\nLONG=0\n"
                             ">INFO\n"
                             ">=DEFINEMEAS\n"
                             "REFLAT=45:30:00\nREFLONG=120.25\nREFELEV=12\n"
                             ">HMEAS ID=1 CHTYPE=HX X=0 Y=0 AZM=10\n"
                             ">HMEAS ID=2 CHTYPE=HY X=0 Y=0 AZM=100 Z=\n"
                             "5\n"
                             ">EMEAS ID=4 CHTYPE=EX X=-50 Y=0 X2=50 Y2=0\n"
                             ">EMEAS ID=5 CHTYPE=EY X=0 Y=-40 X2=0 Y2=40\n"
                             ">=MTSECT\nNFREQ=1\n>FREQ\n1\n>ZXYR\n2\n>END\n";
    EdiFileReader r;
    ASSERT_EQ(1, r.ReadFile(Write("ref.edi", text), ImpedanceTipper));
    EXPECT_DOUBLE_EQ(45.5, r.latitude);
    EXPECT_DOUBLE_EQ(120.25, r.longitude);
    EXPECT_DOUBLE_EQ(12.0, r.elevation);
    ASSERT_EQ(2u, r.HorizontalPair().size());
    EXPECT_DOUBLE_EQ(100.0, r.HorizontalPair()[1].azimuth);
    EXPECT_DOUBLE_EQ(5.0, r.HorizontalPair()[1].z); // from the continuation line
    ASSERT_EQ(2u, r.Electric().size());
    // Ex runs along x, so its positions alone would give 0 degrees. The electric lines state no
    // AZM and take the azimuth of the matching magnetic channel, 10 for Ex and 100 for Ey.
    EXPECT_DOUBLE_EQ(10.0, r.Electric()[0].azimuth); // Ex follows Hx
    EXPECT_DOUBLE_EQ(100.0, r.Electric()[1].azimuth);
    EXPECT_TRUE(r.OtherMagnetic().empty());
    // There is no Hz channel, so no tipper can be formed. Channel indexes count from 0 in file
    // order, which puts Ex at 2 and Ey at 3 here instead of 3 and 4.
    EXPECT_FALSE(r.Tipper().IsSetUp());
    EXPECT_EQ(1, r.hasZXY);
    EXPECT_EQ(2, r.Indexes().ex);
    EXPECT_EQ(3, r.Indexes().ey);
}

// Three positions compete here: HEAD, the reference position inside kDefineMeas5 and the SITE
// entries in INFO. The SITE entries win. The plain LATITUDE=99 line has no SITE before it and must
// not be taken.
TEST_F(EdiReaderTest, InfoSiteEntriesReplaceHeadPosition)
{
    // Built before the file exists because the text has to contain the file's own path. The name
    // must stay the same as the one given to Write below.
    const QString path = dir.filePath(QStringLiteral("info.edi"));
    const std::string text = ">HEAD\nDATAID=I\nLAT=1\nLONG=2\nELEV=3\n"
                             ">INFO\n"
                             " Processed file: " + QFile::encodeName(path).toStdString() + "\n"
                             "SITE LATITUDE=-33.25\n"
                             "SITE LONGITUDE=151.5\n"
                             "SITE ELEVATION=44\n"
                             "LATITUDE=99\n"
                             ">=DEFINEMEAS\n" +
                             std::string(kDefineMeas5 + std::strlen(">=DEFINEMEAS\n")) +
                             ">=MTSECT\nNFREQ=1\n>FREQ\n1\n>END\n";
    EdiFileReader r;
    ASSERT_EQ(1, r.ReadFile(Write("info.edi", text), ImpedanceTipper));
    EXPECT_DOUBLE_EQ(-33.25, r.latitude);
    EXPECT_DOUBLE_EQ(151.5, r.longitude);
    EXPECT_DOUBLE_EQ(44.0, r.elevation);
}

// Each case sets the empty marker, two Zxy values, and a following block header that may carry a
// ROT option. Values are rounded to single precision, while the frequency 1.23456789 is expected
// back at full precision.
TEST_F(EdiReaderTest, ValueRoundingEmptyMarksAndRotationOption)
{
    struct Case {
        const char* empty;
        const char* tokens;
        const char* nextBlock;
        std::vector<double> zxy;
        double rotation;
        bool rotated;
    };
    // The empty marker is a number: any way of writing it, of either sign,
    // and anything within a relative 1e-6 of it, marks a missing value.
    const Case cases[] = {
        {"1.0E32", "1.23456789 1.0E32", ">ZXXI ROT=30", {1.2345678806304932, EDI_MISSING_VALUE}, 30.0, true},
        {"1.0E32", "-1.0E32 1.00E+32", ">ZXXI ROT=ZROT", {EDI_MISSING_VALUE, EDI_MISSING_VALUE}, 0.0, false},
        {"1.0E32", "1.000000e+32 5", ">ZXXI", {EDI_MISSING_VALUE, 5}, 0.0, false},
        {"1.0e+32", "-1E32 100000000000000000000000000000000", ">ZXXI", {EDI_MISSING_VALUE, EDI_MISSING_VALUE}, 0.0,
         false},
        {"1.0E32", "1.0000005E32 1.00001E32", ">ZXXI", {EDI_MISSING_VALUE, Single(1.00001e32)}, 0.0, false},
        {"1.0E32", "1 2", ">ZXXI ROT=NONE", {1, 2}, 0.0, false},
        {"-999", "-999 --999", ">ZXXI ROT=NORTH", {EDI_MISSING_VALUE, EDI_MISSING_VALUE}, 0.0, true},
        {" -999.0", "999 -999.00000", ">ZXXI", {EDI_MISSING_VALUE, EDI_MISSING_VALUE}, 0.0, false},
        {"-999", "-998.999 7", ">ZXXI", {Single(-998.999), 7}, 0.0, false},
    };
    // The tolerance for the marker is relative. With 1.0E32, the value 1.0000005E32 is off by 5e-7
    // and counts as missing, but 1.00001E32 is off by 1e-5 and is data. With -999, the value
    // -998.999 is off by about 1.001e-6, just outside, so it is kept.
    for (const Case& c : cases) {
        const std::string text = std::string(">HEAD\nEMPTY=") + c.empty + "\n" + kDefineMeas5 +
                                 ">=MTSECT\nNFREQ=2\n>FREQ\n1.23456789 2\n>ZXYR\n" + c.tokens + "\n" +
                                 c.nextBlock + "\n0 0\n>END\n";
        EdiFileReader r;
        ASSERT_EQ(1, r.ReadFile(Write("v.edi", text), ImpedanceTipper));
        EXPECT_EQ((std::vector<double>{1.23456789, 2}), r.frequencies) << c.tokens;
        // When both values are missing the whole component counts as absent, so the flag is
        // checked instead of a list.
        if (c.zxy[0] == EDI_MISSING_VALUE && c.zxy[1] == EDI_MISSING_VALUE) {
            EXPECT_EQ(0, r.hasZXY);
        } else {
            EXPECT_EQ(c.zxy, r.zxyReal) << c.tokens;
        }
        // ROT=NORTH sets the flag with an angle of 0, while ROT=ZROT and ROT=NONE leave it unset.
        // The angle alone therefore can't tell "rotated by 0" from "no rotation given".
        EXPECT_EQ(c.rotated, r.Impedance().hasRotation) << c.nextBlock;
        EXPECT_EQ(c.rotation, r.Impedance().rotation[0]) << c.nextBlock;
        // Tensor-section rotation is recorded, not applied.
        if (c.zxy[0] != EDI_MISSING_VALUE)
            EXPECT_EQ(c.zxy[0], r.zxyReal[0]);
    }
}

// A second block of the same name is summed with the first, value by value: 1 + 10 = 11. With
// NFREQ=3, a block of two values is dropped whole instead of being padded, so the component stays
// absent. Five values keep the first three.
TEST_F(EdiReaderTest, RepeatedBlockAddsAndShortBlockStoresNothing)
{
    const std::string text = std::string(">HEAD\n") + kDefineMeas5 +
                             ">=MTSECT\nNFREQ=3\n>FREQ\n1 2 3\n"
                             ">ZXYR\n1 2 3\n>ZXYR\n10 20 30\n"
                             ">ZYXR\n5 6\n"      // short: nothing stored
                             ">ZXXR\n1 2 3 4 5\n" // extra values ignored
                             ">END\n";
    EdiFileReader r;
    ASSERT_EQ(1, r.ReadFile(Write("rep.edi", text), ImpedanceTipper));
    EXPECT_EQ((std::vector<double>{11, 22, 33}), r.zxyReal);
    EXPECT_EQ(0, r.hasZYX);
    EXPECT_EQ((std::vector<double>{1, 2, 3}), r.zxxReal);
}

// ---------------------------------------------------------------- spectra

struct SpectraModel {
    // One row per channel, in the order of the measurement section; a channel's signal is a[0]
    // times the first source plus a[1] times the second. `noise` needs the same number of entries,
    // since SpectraValues reads one per row. It is power added to that channel alone.
    std::vector<std::array<C, 2>> a; // channel responses to the source pair
    std::vector<double> noise;
};

// Power matrix of the source pair. It must equal its own conjugate transpose, with real powers on
// the diagonal, for the spectra to be consistent. Its determinant is 4 * 2.5 - 0.45 = 9.55, well
// away from zero, so the equations for the tensor can be solved.
const C kP[2][2] = {{C(4.0, 0.0), C(0.6, 0.3)}, {C(0.6, -0.3), C(2.5, 0.0)}};
// The model impedance that the reader has to recover. All elements differ in both parts, so a
// swapped row, a swapped column or a wrong sign of the imaginary part can't pass.
const C kZ[2][2] = {{C(0.3, -0.2), C(12.0, 9.0)}, {C(-8.0, -6.5), C(-0.4, 0.1)}};
const C kT[2] = {C(0.12, -0.05), C(-0.08, 0.2)};
// Response of the remote pair to the sources. It is neither the identity nor singular, so the
// remote channels differ from the local ones but still determine both sources.
const C kM[2][2] = {{C(0.9, 0.1), C(0.2, 0.0)}, {C(-0.1, 0.0), C(1.1, -0.2)}};

// The real matrix of one >SPECTRA block: real parts below and on the
// diagonal, imaginary parts above.
std::string SpectraValues(const SpectraModel& m, double scale)
{
    // Forms the cross power of each channel pair, S[j][k] = sum over x, y of a[j][x] P[x][y]
    // conj(a[k][y]), times `scale`. Noise is added to the diagonal only, since it is unrelated
    // between channels, and `scale` does not touch it.
    const int n = static_cast<int>(m.a.size());
    std::vector<C> s(static_cast<std::size_t>(n * n));
    for (int j = 0; j < n; ++j)
        for (int k = 0; k < n; ++k) {
            C v;
            for (int x = 0; x < 2; ++x)
                for (int y = 0; y < 2; ++y)
                    v += m.a[j][x] * kP[x][y] * scale * std::conj(m.a[k][y]);
            if (j == k)
                v += m.noise[static_cast<std::size_t>(j)];
            s[static_cast<std::size_t>(j * n + k)] = v;
        }
    std::string out;
    char buf[64];
    for (int j = 0; j < n; ++j) {
        for (int k = 0; k < n; ++k) {
            // The matrix equals its conjugate transpose, so one real number per cell holds all of
            // it. For Remote7 with scale 1, S[0][1] is 0.6 + 0.3i: cell (1,0) gets 0.6 and cell
            // (0,1) gets -0.3. The minus sign fixes the sign of the imaginary parts in the result;
            // without it the tensor would come out conjugated.
            const C v = s[static_cast<std::size_t>(std::min(j, k) * n + std::max(j, k))];
            const double r = j >= k ? v.real() : -v.imag();
            std::snprintf(buf, sizeof buf, " %.9g", r);
            out += buf;
        }
        out += "\n";
    }
    return out;
}

// Builds a cross-spectra file with the frequencies 100, 1, 10 out of order. NCHAN comes from the
// model, so `defineMeas` has to list the same channels in the same order. The source power grows
// as 1, 2, 3 from block to block; it cancels when the tensor is formed, so the same tensor is
// expected at each frequency.
std::string SpectraFile(const std::string& defineMeas, const SpectraModel& m, double rotspec, bool withEnd)
{
    std::string s = ">HEAD\nDATAID=SP\nLAT=10\nLONG=20\nEMPTY=1.0E32\n" + defineMeas + ">=SPECTRASECT\n" +
                    "NCHAN=" + std::to_string(m.a.size()) + "\nNFREQ=3\n";
    const double freqs[] = {100.0, 1.0, 10.0};
    for (int i = 0; i < 3; ++i) {
        char head[160];
        std::snprintf(head, sizeof head, ">SPECTRA FREQ=%g ROTSPEC=%g BW=0.1 AVGT=%d // %zu\n", freqs[i], rotspec,
                      10 + i, m.a.size() * m.a.size());
        s += head;
        s += SpectraValues(m, 1.0 + i);
    }
    if (withEnd)
        s += ">END\n";
    return s;
}

// The channel order has to match the rows of Remote7. RX and RY stand last, which gives the remote
// indexes 5 and 6 and a 7 by 7 matrix of 49 values per block.
const char* kDefineMeas7 = ">=DEFINEMEAS\n"
                           ">HMEAS ID=1 CHTYPE=HX X=0 Y=0 AZM=0\n"
                           ">HMEAS ID=2 CHTYPE=HY X=0 Y=0 AZM=90\n"
                           ">HMEAS ID=3 CHTYPE=HZ X=0 Y=0 AZM=0\n"
                           ">EMEAS ID=4 CHTYPE=EX X=-50 Y=0 X2=50 Y2=0\n"
                           ">EMEAS ID=5 CHTYPE=EY X=0 Y=-50 X2=0 Y2=50\n"
                           ">HMEAS ID=6 CHTYPE=RX X=0 Y=0 AZM=0\n"
                           ">HMEAS ID=7 CHTYPE=RY X=0 Y=0 AZM=90\n";

// Hx and Hy respond as (1,0) and (0,1), so the two sources are the magnetic field itself. The rows
// of Hz, Ex and Ey are then directly kT and the two rows of kZ, and the expected result needs no
// further calculation.
SpectraModel Remote7()
{
    return {{{C(1.0), C(0.0)},
             {C(0.0), C(1.0)},
             {kT[0], kT[1]},
             {kZ[0][0], kZ[0][1]},
             {kZ[1][0], kZ[1][1]},
             {kM[0][0], kM[0][1]},
             {kM[1][0], kM[1][1]}},
            {0.4, 0.3, 0.01, 0.5, 0.8, 0.2, 0.25}};
}

// Checks all three frequencies against one tensor. `t` may be null for a site without tipper; the
// array parameters are really pointers, so that test works. An ASSERT here ends only this helper,
// and the calling test goes on. Variances are checked only as positive and finite, because the
// model gives no expected value for them.
void ExpectTensor(const EdiFileReader& r, const C z[2][2], const C t[2], double tol)
{
    ASSERT_EQ(3, r.frequencyCount);
    EXPECT_EQ((std::vector<double>{1, 10, 100}), r.frequencies);
    ASSERT_EQ(3u, r.zxyReal.size());
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(z[0][0].real(), r.zxxReal[i], tol);
        EXPECT_NEAR(z[0][0].imag(), r.zxxImag[i], tol);
        EXPECT_NEAR(z[0][1].real(), r.zxyReal[i], tol);
        EXPECT_NEAR(z[0][1].imag(), r.zxyImag[i], tol);
        EXPECT_NEAR(z[1][0].real(), r.zyxReal[i], tol);
        EXPECT_NEAR(z[1][0].imag(), r.zyxImag[i], tol);
        EXPECT_NEAR(z[1][1].real(), r.zyyReal[i], tol);
        EXPECT_NEAR(z[1][1].imag(), r.zyyImag[i], tol);
        if (t) {
            ASSERT_EQ(3u, r.txReal.size());
            EXPECT_NEAR(t[0].real(), r.txReal[i], tol);
            EXPECT_NEAR(t[0].imag(), r.txImag[i], tol);
            EXPECT_NEAR(t[1].real(), r.tyReal[i], tol);
            EXPECT_NEAR(t[1].imag(), r.tyImag[i], tol);
        }
        EXPECT_GT(r.zxyVar[i], 0.0);
        EXPECT_TRUE(std::isfinite(r.zxyVar[i]));
    }
}

// Each channel carries noise, yet the exact tensor is expected: the estimate uses cross powers
// with the remote pair, and noise sits only on the diagonal. The tolerance leaves room for the
// nine printed digits and single-precision rounding.
TEST_F(EdiReaderTest, SpectraWithRemoteReferenceGiveTheModelTensor)
{
    EdiFileReader r;
    ASSERT_EQ(1, r.ReadFile(Write("rr.edi", SpectraFile(kDefineMeas7, Remote7(), 0.0, true)), ImpedanceTipper));
    EXPECT_EQ(5, r.Indexes().rx);
    EXPECT_EQ(6, r.Indexes().ry);
    EXPECT_EQ(1, r.hasTX);
    EXPECT_EQ(1, r.hasZXX);
    ExpectTensor(r, kZ, kT, 1e-4);
    EXPECT_TRUE(r.Notes().isEmpty()) << r.Notes().join(QLatin1Char('\n')).toStdString();
}

TEST_F(EdiReaderTest, SpectraWithLocalReference)
{
    // Hx, Hy, Hz, Ex, Ey; no noise on the magnetic pair.
    SpectraModel m = Remote7();
    // Drops the Rx and Ry rows. The reference then falls back to Hx and Hy, indexes 0 and 1, whose
    // own powers enter the solution. Noise there would bias the result: 0.4 on Hx would turn its
    // power of 4.0 into 4.4. That is why the first two entries of the new noise list are zero.
    m.a.resize(5);
    m.noise = {0.0, 0.0, 0.01, 0.5, 0.8};
    EdiFileReader r;
    ASSERT_EQ(1, r.ReadFile(Write("lr.edi", SpectraFile(kDefineMeas5, m, 0.0, true)), ImpedanceTipper));
    EXPECT_EQ(0, r.Indexes().rx);
    EXPECT_EQ(1, r.Indexes().ry);
    ExpectTensor(r, kZ, kT, 1e-4);

    // Six channels Hx, Hy, Ex, Ey, Rx, Ry: no tipper, impedance from the remote pair.
    SpectraModel m6 = Remote7();
    // Taking out Hz moves the later channels down by one, so Rx and Ry are expected at 4 and 5.
    // The noise list has to lose its third entry as well, or each later channel would get its
    // neighbour's value.
    m6.a = {m6.a[0], m6.a[1], m6.a[3], m6.a[4], m6.a[5], m6.a[6]};
    m6.noise = {0.4, 0.3, 0.5, 0.8, 0.2, 0.25};
    const char* define6 = ">=DEFINEMEAS\n"
                          ">HMEAS ID=1 CHTYPE=HX AZM=0\n"
                          ">HMEAS ID=2 CHTYPE=HY AZM=90\n"
                          ">EMEAS ID=4 CHTYPE=EX X=-50 Y=0 X2=50 Y2=0\n"
                          ">EMEAS ID=5 CHTYPE=EY X=0 Y=-50 X2=0 Y2=50\n"
                          ">HMEAS ID=6 CHTYPE=RX AZM=0\n"
                          ">HMEAS ID=7 CHTYPE=RY AZM=90\n";
    EdiFileReader r6;
    ASSERT_EQ(1, r6.ReadFile(Write("six.edi", SpectraFile(define6, m6, 0.0, true)), ImpedanceTipper));
    EXPECT_FALSE(r6.Tipper().IsSetUp());
    EXPECT_EQ(4, r6.Indexes().rx);
    EXPECT_EQ(5, r6.Indexes().ry);
    EXPECT_EQ(0, r6.hasTX);
    ExpectTensor(r6, kZ, nullptr, 1e-4);
}

TEST_F(EdiReaderTest, RotatedSpectraSiteIsTurnedToNorth)
{
    // The spectra are of a frame turned by 30 degrees: the reader gives
    // R Z R^T and T R^T.
    EdiFileReader r;
    ASSERT_EQ(1, r.ReadFile(Write("rot.edi", SpectraFile(kDefineMeas7, Remote7(), 30.0, true)), ImpedanceTipper));
    const double c = std::cos(30.0 * 3.141592653589793 / 180.0);
    const double s = std::sin(30.0 * 3.141592653589793 / 180.0);
    // With c about 0.866 and s = 0.5, the loops below form R Z R^T and T R^T element by element,
    // independently of the reader's own arithmetic.
    const double R[2][2] = {{c, -s}, {s, c}};
    C z[2][2], t[2];
    for (int i = 0; i < 2; ++i) {
        t[i] = kT[0] * R[i][0] + kT[1] * R[i][1];
        for (int j = 0; j < 2; ++j) {
            z[i][j] = 0.0;
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b)
                    z[i][j] += R[i][a] * kZ[a][b] * R[j][b];
        }
    }
    ExpectTensor(r, z, t, 1e-4);
    // The angle is back to 0 because the turn has been applied to the values. This differs from
    // the tensor section, where the angle is kept and the values are left alone; a caller that
    // rotates by the stored angle then turns neither kind twice.
    EXPECT_EQ(0.0, r.Impedance().rotation[0]);
}

TEST_F(EdiReaderTest, SpectraFileWithoutEndAndEmptyFrequency)
{
    {
        EdiFileReader r;
        ASSERT_EQ(1, r.ReadFile(Write("noend.edi", SpectraFile(kDefineMeas7, Remote7(), 0.0, false)), ImpedanceTipper));
        ExpectTensor(r, kZ, kT, 1e-4); // the last frequency from its own matrix
    }
    // One frequency whose spectra are all empty: its values are null.
    std::string text = SpectraFile(kDefineMeas7, Remote7(), 0.0, true);
    // The blank after "FREQ=1" matters: without it the search would stop at "FREQ=100", the first
    // block. The block for 1 stands second in the file, so another ">SPECTRA" follows and marks
    // the end of the part to replace.
    const std::size_t at = text.find(">SPECTRA FREQ=1 ");
    ASSERT_NE(std::string::npos, at);
    const std::size_t from = text.find('\n', at) + 1;
    const std::size_t to = text.find(">SPECTRA", from);
    std::string empties;
    // 49 marks fill the 7 by 7 matrix. With fewer, the block would be short, which is a different
    // case from an empty one.
    for (int i = 0; i < 49; ++i)
        empties += " 1.0E32";
    text.replace(from, to - from, empties + "\n");
    EdiFileReader r;
    ASSERT_EQ(1, r.ReadFile(Write("empty.edi", text), ImpedanceTipper));
    ASSERT_EQ(3, r.frequencyCount);
    EXPECT_EQ(1.0, r.frequencies[0]);
    // The frequency keeps its place in the lists with null values, so the vectors stay the same
    // length as `frequencies`. Its neighbour at index 1, which is 10 Hz, must not be affected.
    EXPECT_EQ(EDI_MISSING_VALUE, r.zxyReal[0]);
    EXPECT_EQ(EDI_MISSING_VALUE, r.txImag[0]);
    EXPECT_NEAR(kZ[0][1].real(), r.zxyReal[1], 1e-4);
    EXPECT_EQ(1, r.EmptySpectraCount());
}

// ---------------------------------------------------------------- damage

TEST_F(EdiReaderTest, CountsLargerThanTheDataAreClipped)
{
    // `frequencies` is the count that the data in the section can support, whatever NFREQ or NCHAN
    // claim. An unreadable NFREQ is treated like a missing one, and the values are counted; a
    // negative one gives no frequencies.
    struct Case {
        std::string section;
        int frequencies;
    };
    const Case cases[] = {
        {">=MTSECT\nNFREQ=2000000000\n>FREQ\n1 2 3\n>ZXYR\n1 2 3\n>END\n", 3},
        {">=MTSECT\nNFREQ=-5\n>FREQ\n1 2 3\n>ZXYR\n1 2 3\n>END\n", 0},
        {">=MTSECT\nMAXBLKS=-1\n>FREQ\n1 2 3 4\n>ZXYR\n1 2 3 4\n>END\n", 4}, // no NFREQ: counted
        {">=MTSECT\nNFREQ=abc\n>FREQ\n1 2\n>END\n", 2},
        {">=SPECTRASECT\nNCHAN=100000\nNFREQ=5\n>SPECTRA FREQ=1 AVGT=1\n1 2 3 4\n>END\n", 0},
        {">=SPECTRASECT\nNCHAN=2147483647\nNFREQ=2147483647\n>SPECTRA FREQ=1\n1\n>END\n", 0},
        {">=SPECTRASECT\nNCHAN=-3\nNFREQ=1\n>SPECTRA FREQ=1\n1\n>END\n", 0},
        {">=SPECTRASECT\nNCHAN=5\nNFREQ=900000000\n>SPECTRA FREQ=1 AVGT=1\n" + std::string() +
             "1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 1 0 0 0 0 0 1\n>END\n",
         1},
    };
    // A reader that reserved memory from the stated counts would fail here: 100000 channels mean
    // 10^10 values per block, more than a 32-bit int can hold. The last case claims 900000000
    // frequencies but holds one full 5 by 5 matrix, so one frequency remains.
    for (const Case& c : cases) {
        const std::string text = std::string(">HEAD\nDATAID=D\n") + kDefineMeas5 + c.section;
        SCOPED_TRACE(c.section);
        EdiFileReader r;
        ASSERT_EQ(1, r.ReadFile(Write("big.edi", text), ImpedanceTipper));
        EXPECT_EQ(c.frequencies, r.frequencyCount);
        EXPECT_EQ(static_cast<std::size_t>(c.frequencies), r.frequencies.size());
        EXPECT_LE(r.Impedance().frequencyCount, c.frequencies);
    }
}

TEST_F(EdiReaderTest, DamagedFilesNeverCrash)
{
    std::vector<std::string> texts;
    texts.push_back("");
    // The explicit length of 12 is needed: built from a plain C string, the text would end at the
    // first zero byte and be empty.
    texts.push_back(std::string("\0\0\0\xff\xfe>HEAD\0\n", 12));
    texts.push_back(">HEAD\n>INFO MAXINFO=2147483647\n>=DEFINEMEAS\n>=MTSECT\nNFREQ=3\n>FREQ\n1 2 3\n");
    texts.push_back(">=DEFINEMEAS\n>EMEAS\n>EMEAS CHTYPE=\n>HMEAS CHTYPE=H\n>HMEAS AZM=\n>=SPECTRASECT\n>SPECTRA\n");
    texts.push_back(std::string(10000, '>') + "\n" + std::string(5000, '=') + "\n");
    texts.push_back(ImpedanceFile(true).substr(0, 700)); // cut in the middle
    // Seven channels are defined but NCHAN says 4, so the channel indexes from the definitions
    // reach beyond the 4 by 4 matrix.
    texts.push_back(std::string(">HEAD\n") + kDefineMeas7 +
                    ">=SPECTRASECT\nNCHAN=4\nNFREQ=1\n>SPECTRA FREQ=1 AVGT=0\n1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16\n>END\n");
    // Singular spectra: not-a-number results become nulls.
    texts.push_back(std::string(">HEAD\n") + kDefineMeas5 +
                    ">=SPECTRASECT\nNCHAN=5\nNFREQ=1\n>SPECTRA FREQ=1 AVGT=1\n" + std::string(25 * 2, ' ') +
                    "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n>END\n");
    std::string longLine = ">HEAD\nDATAID=";
    longLine += std::string(5000, 'x');
    longLine += "\n";
    // A number of 3000 digits is far beyond the range of a double. The checks below require that
    // it does not appear as infinity in the results.
    texts.push_back(longLine + kDefineMeas5 + ">=MTSECT\nNFREQ=2\n>FREQ\n1 2\n>ZXYR\n" + std::string(3000, '1') + " 2\n>END\n");
    int i = 0;
    for (const std::string& t : texts) {
        for (EdiReadMode mode : {ResistivityPhase, ImpedanceTipper}) {
            EdiFileReader r;
            // The return value is 1 for an empty or damaged file too: it tells that the file could
            // be opened, not that it held usable data. Callers have to look at frequencyCount and
            // the has flags for that.
            ASSERT_EQ(1, r.ReadFile(Write("bad.edi", t), mode)) << i;
            EXPECT_EQ(static_cast<std::size_t>(r.frequencyCount), r.frequencies.size()) << i;
            for (const std::vector<double>* v : {&r.zxyReal, &r.zxyVar, &r.rhoXY, &r.rhoXYMax, &r.phaseXY}) {
                // Each list is either empty or as long as `frequencies`, so code that finds a list
                // filled may index it with a frequency number. The null value is finite, so the
                // isfinite check passes for missing entries and catches only infinities and
                // not-a-number.
                EXPECT_TRUE(v->empty() || v->size() == r.frequencies.size()) << i;
                for (double x : *v)
                    EXPECT_TRUE(std::isfinite(x)) << i;
            }
        }
        ++i;
    }
}

// Resistivity needs the period 1/f, so frequencies of 0 and -1 can't give one and become null.
// They stay in the sorted list as -1, 0, 10. Phase does not depend on frequency, so it is still
// atan2(4, 3), about 53.13 degrees, at frequency 0. At 10 Hz the resistivity is 0.02 * 25 = 0.5.
TEST_F(EdiReaderTest, ZeroFrequencyGivesNullResistivityWithoutHanging)
{
    const std::string text = std::string(">HEAD\n") + kDefineMeas5 +
                             ">=MTSECT\nNFREQ=3\n>FREQ\n0 -1 10\n>ZXYR\n3 3 3\n>ZXYI\n4 4 4\n>END\n";
    EdiFileReader r;
    ASSERT_EQ(1, r.ReadFile(Write("zero.edi", text), ResistivityPhase));
    EXPECT_EQ((std::vector<double>{-1, 0, 10}), r.frequencies);
    EXPECT_EQ(EDI_MISSING_VALUE, r.rhoXY[0]);
    EXPECT_EQ(EDI_MISSING_VALUE, r.rhoXY[1]);
    EXPECT_NEAR(0.5, r.rhoXY[2], 1e-12);
    EXPECT_NEAR(53.13010235415598, r.phaseXY[1], 1e-12);
}

// ---------------------------------------------------------------- separators

// The file as a program that separates with tabs writes it: every run of
// blanks outside quotes becomes one tab, and a few keys get tabs around
// their "=".
std::string WithTabs(const std::string& text)
{
    std::string out;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The quote state runs on across line ends, so the input must have paired quotes. It keeps
        // the blank in "Site 7", which would otherwise change the site id.
        if (c == '"')
            quoted = !quoted;
        if (c == ' ' && !quoted) {
            if (out.empty() || out.back() != '\t')
                out += '\t';
            continue;
        }
        out += c;
    }
    const std::pair<const char*, const char*> keys[] = {
        {"NFREQ=", "NFREQ\t=\t"}, {"EMPTY=", "EMPTY\t=\t"}, {"AZM=90", "AZM\t=\t90"}, {"AVGT=", "AVGT\t=\t"}};
    // Runs after the blanks have been replaced, so the added tabs are not merged with others. The
    // replacement puts a tab before "=", so the search can't find the same place again and the
    // loop ends.
    for (const auto& [from, to] : keys)
        for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at + 1))
            out.replace(at, std::strlen(from), to);
    return out;
}

// Compares two results exactly, without tolerance, since both come from the same numbers and only
// the separators differ. It goes through pointers to members of EdiSiteData, which the reader
// inherits from. A field added there is not compared until it is listed here; a failing vector is
// named by its position in the list.
void ExpectSameSite(const EdiFileReader& a, const EdiFileReader& b)
{
    EXPECT_EQ(a.siteId, b.siteId);
    EXPECT_EQ(a.latitude, b.latitude);
    EXPECT_EQ(a.longitude, b.longitude);
    EXPECT_EQ(a.elevation, b.elevation);
    EXPECT_EQ(a.frequencies, b.frequencies);
    const int EdiSiteData::*flags[] = {&EdiSiteData::hasZXX, &EdiSiteData::hasZXY, &EdiSiteData::hasZYX,
                                       &EdiSiteData::hasZYY, &EdiSiteData::hasTX,  &EdiSiteData::hasTY};
    for (auto f : flags)
        EXPECT_EQ(a.*f, b.*f);
    const std::vector<double> EdiSiteData::*vectors[] = {
        &EdiSiteData::rhoXY,      &EdiSiteData::phaseXY,    &EdiSiteData::rhoYX,      &EdiSiteData::phaseYX,
        &EdiSiteData::rhoXYMax,   &EdiSiteData::rhoXYMin,   &EdiSiteData::phaseXYMax, &EdiSiteData::phaseXYMin,
        &EdiSiteData::rhoYXMax,   &EdiSiteData::rhoYXMin,   &EdiSiteData::phaseYXMax, &EdiSiteData::phaseYXMin,
        &EdiSiteData::zxxReal,    &EdiSiteData::zxxImag,    &EdiSiteData::zxxVar,     &EdiSiteData::zxyReal,
        &EdiSiteData::zxyImag,    &EdiSiteData::zxyVar,     &EdiSiteData::zyxReal,    &EdiSiteData::zyxImag,
        &EdiSiteData::zyxVar,     &EdiSiteData::zyyReal,    &EdiSiteData::zyyImag,    &EdiSiteData::zyyVar,
        &EdiSiteData::txReal,     &EdiSiteData::txImag,     &EdiSiteData::txVar,      &EdiSiteData::tyReal,
        &EdiSiteData::tyImag,     &EdiSiteData::tyVar};
    for (std::size_t i = 0; i < std::size(vectors); ++i)
        EXPECT_EQ(a.*vectors[i], b.*vectors[i]) << "vector " << i;
}

TEST_F(EdiReaderTest, TabSeparatedFileReadsAsItsBlankSeparatedTwin)
{
    const struct {
        const char* name;
        std::string text;
    } files[] = {
        {"impedance", ImpedanceFile(true)},
        {"cross-spectra", SpectraFile(kDefineMeas7, Remote7(), 0.0, true)},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const std::string tabbed = WithTabs(f.text);
        // These two checks guard the conversion itself: had it changed nothing, the test would
        // compare a file with its own copy and pass without proving anything.
        ASSERT_NE(tabbed.find('\t'), std::string::npos);
        ASSERT_EQ(tabbed.find("  "), std::string::npos);
        for (EdiReadMode mode : {ResistivityPhase, ImpedanceTipper}) {
            EdiFileReader blanks;
            EdiFileReader tabs;
            ASSERT_EQ(1, blanks.ReadFile(Write("blanks.edi", f.text), mode));
            ASSERT_EQ(1, tabs.ReadFile(Write("tabs.edi", tabbed), mode));
            // Absolute checks on the tabbed file, because two reads that both came back empty
            // would also count as equal. The empty list of notes shows that no tab was taken as
            // part of a number.
            EXPECT_EQ((std::vector<double>{1, 10, 100}), tabs.frequencies);
            EXPECT_EQ(1, tabs.hasZXY);
            EXPECT_TRUE(tabs.Notes().isEmpty()) << tabs.Notes().join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(blanks.EmptyCount(), tabs.EmptyCount());
            EXPECT_EQ(blanks.Impedance().rotation, tabs.Impedance().rotation);
            ExpectSameSite(blanks, tabs);
        }
    }
    // A rotation option after a tab, and a block name ended by a tab.
    const std::string text = std::string(">HEAD\n") + kDefineMeas5 +
                             ">=MTSECT\nNFREQ=2\n>FREQ\t//\t2\n1\t2\n>ZXYR\n3\t4\n>ZXXI\tROT=30\n0\t0\n>END\n";
    EdiFileReader r;
    ASSERT_EQ(1, r.ReadFile(Write("rot.edi", text), ImpedanceTipper));
    EXPECT_EQ((std::vector<double>{1, 2}), r.frequencies);
    EXPECT_EQ((std::vector<double>{3, 4}), r.zxyReal);
    EXPECT_TRUE(r.Impedance().hasRotation);
    EXPECT_EQ(30.0, r.Impedance().rotation[0]);
}

TEST_F(EdiReaderTest, ValuesThatAreNotNumbersAreReportedWithTheirLine)
{
    // Line numbers count from 1 over the whole file; HEAD and DEFINEMEAS
    // take lines 1 to 12.
    const std::string text = std::string(">HEAD\nEMPTY=1.0E32\n") + kDefineMeas5 + // lines 1-12
                             ">=MTSECT\n"                                        // 13
                             "NFREQ=3\n"                                         // 14
                             ">FREQ\n"                                           // 15
                             "1 10 100\n"                                        // 16
                             ">ZXYR\n"                                           // 17
                             "3 10\n"                                            // 18
                             "n/a\n"                                             // 19
                             ">ZXYI\n"                                           // 20
                             "4,\t10 -0.7\n"                                     // 21
                             ">END\n";
    EdiFileReader r;
    ASSERT_EQ(1, r.ReadFile(Write("bad.edi", text), ImpedanceTipper));
    ASSERT_EQ(2, r.Notes().size()) << r.Notes().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(r.Notes()[0].contains(QStringLiteral("Line 19"))) << r.Notes()[0].toStdString();
    EXPECT_TRUE(r.Notes()[0].contains(QStringLiteral("\"n/a\""))) << r.Notes()[0].toStdString();
    EXPECT_TRUE(r.Notes()[0].contains(QStringLiteral("ZXYR"))) << r.Notes()[0].toStdString();
    EXPECT_TRUE(r.Notes()[1].contains(QStringLiteral("Line 21"))) << r.Notes()[1].toStdString();
    EXPECT_TRUE(r.Notes()[1].contains(QStringLiteral("\"4,\""))) << r.Notes()[1].toStdString();
    EXPECT_TRUE(r.Notes()[1].contains(QStringLiteral("ZXYI"))) << r.Notes()[1].toStdString();
    // A value that is not a number makes its impedance missing, whichever
    // part it stood in; the others are read.
    EXPECT_EQ((std::vector<double>{1, 10, 100}), r.frequencies);
    // At the first frequency the real part 3 is readable but the imaginary part "4," is not; at
    // the last it is the other way round. Both parts are null in both places, and only 10 + 10i in
    // the middle remains.
    EXPECT_EQ((std::vector<double>{EDI_MISSING_VALUE, 10, EDI_MISSING_VALUE}), r.zxyReal);
    EXPECT_EQ((std::vector<double>{EDI_MISSING_VALUE, 10, EDI_MISSING_VALUE}), r.zxyImag);

    // Many of them: a note for each of the first ten, then one for the rest.
    std::string many = std::string(">HEAD\n") + kDefineMeas5 + ">=MTSECT\nNFREQ=25\n>FREQ\n";
    for (int i = 1; i <= 25; ++i)
        many += std::to_string(i) + "\n";
    many += ">ZXYR\n";
    for (int i = 1; i <= 25; ++i)
        many += "x" + std::to_string(i) + "\n";
    many += ">END\n";
    EdiFileReader r2;
    ASSERT_EQ(1, r2.ReadFile(Write("many.edi", many), ImpedanceTipper));
    // Ten notes plus one for the remaining 25 - 10 = 15, so a badly damaged file can't flood the
    // list. Index 9 is the tenth value, "x10". With no readable value left, Zxy counts as absent.
    ASSERT_EQ(11, r2.Notes().size());
    EXPECT_TRUE(r2.Notes()[9].contains(QStringLiteral("\"x10\""))) << r2.Notes()[9].toStdString();
    EXPECT_TRUE(r2.Notes()[10].contains(QStringLiteral("15 more"))) << r2.Notes()[10].toStdString();
    EXPECT_EQ(0, r2.hasZXY);
}

} // namespace edireadertest
