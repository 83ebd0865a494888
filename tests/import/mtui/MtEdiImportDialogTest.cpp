// The MT EDI import dialog driven without exec(), over EDI files written
// here and read by the EDI reader: what lands in the database, the settings
// kept per database, the refusals, and what the dialog says after a
// cancelled or failed import.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <numeric>

#include "import/mt/names/CDlgImportColumnNames.h"
#include "import/mt/ui/CDlgImportMTEDI.h"
#include "libs/linedb/CXMLSetting.h"
#include "platform/ui/ZrUiSeams.h"
#include "tests/import/mtui/MtEdiTestSupport.h"

using namespace mtuitest;
using zr::mt::MtEdiImportResult;

namespace mtuitest {
namespace {

// Runs the import dialog by calling its handlers directly and checks what it leaves behind. The
// fixture writes two known sites as EDI text, Prepare binds a dialog to a database and those
// files, and OnBnClickedOk does the import. Results are read back through Cell, Elements and
// Stored, and compared with numbers computed from the same sites. The scripted UI records messages
// instead of showing them, so its records are cleared before a step whose messages are counted.
// Nested dialogs are answered by a runner that is set for the whole process, which is why it is
// held by a scope object.
constexpr double kMtuiNull = ZR_NULL_VALUE;

// Reads one setting from the ImportMTEDI element below the root ImportDatabase. A key that was not
// written comes back as empty text, and the tests rely on this to show that nothing was stored.
QString Stored(ZrDataBase& db, const QString& key)
{
    CXMLSetting* xml = db.GetXmlDBSetting();
    const CXMLElement root = xml->GetRootElement(QStringLiteral("ImportDatabase"));
    return xml->ReadElement(xml->GetElement(root, QStringLiteral("ImportDatabase:ImportMTEDI")), key);
}

// Keeps a modal runner installed for the length of a scope, so that lambdas capturing locals are
// gone before those locals are. The destructor installs an empty runner and does not bring back an
// earlier one, so two of these must not overlap.
class ModalRunner {
public:
    explicit ModalRunner(zr::ZrModalDialog::Runner r) { zr::ZrModalDialog::SetRunner(std::move(r)); }
    ~ModalRunner() { zr::ZrModalDialog::SetRunner({}); }
};

// Builds callbacks that show nothing and cancel when the reported count equals cancelAt. With 2,
// counts 0 and 1 go on and 2 returns false. The test is for equality, so a count that is skipped
// does not cancel, and the default of -1 lets the import finish.
zr::ZrToolProgress QuietProgress(long long cancelAt = -1)
{
    return {[](const QString&, int) {}, [cancelAt](long long done, long long) { return done != cancelAt; }, [] {}};
}

class MtEdiImportDialogTest : public ::testing::Test {
protected:
    // Each test gets a fixture object of its own and with it a new directory, so names such as
    // site_a.edi can be used again without meeting files of another test.
    QTemporaryDir dir;
    TwoSites sites;

    QString WriteEdi(const char* name, const EdiSite& site)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(zrimporttest::WriteBytes(path, EdiText(site)));
        return path;
    }
    // The order decides the rows: site_a becomes row 0 and site_b row 1, and the expectations on
    // rows below count on it. A braced list is evaluated from left to right, so the files are also
    // written in that order.
    QStringList BothFiles() { return {WriteEdi("site_a.edi", sites.a), WriteEdi("site_b.edi", sites.b)}; }

    // A new database bound to a file of its own, with its placeholder line.
    std::unique_ptr<ZrDataBase> NewDatabase(const char* name)
    {
        auto db = std::make_unique<ZrDataBase>();
        // The placeholder line is added before saving, so the file already holds it when an import
        // starts.
        db->AddDefaultDB();
        EXPECT_TRUE(db->SaveAsFile(dir.filePath(QString::fromLatin1(name))));
        return db;
    }

    // The database and the files must be set before OnInitDialog, which proposes the line name
    // from the one and the point count from the other, and reads the stored settings. The dialog
    // is handed a pointer; the tests declare the database first, so it outlives the dialog.
    static void Prepare(CDlgImportMTEDI& dlg, ZrDataBase& db, const QStringList& files, long long cancelAt = -1)
    {
        dlg.SetDataBase(&db);
        dlg.SetFiles(files);
        dlg.SetProgress(QuietProgress(cancelAt));
        dlg.OnInitDialog();
    }

    // Frequencies of a site, ascending, with the impedances in the same order.
    static void Sorted(const EdiSite& s, std::vector<double>& f, std::vector<Z>& zxy, std::vector<Z>& zyx)
    {
        // Positions are sorted instead of values, so that one order can be applied to the
        // frequencies and both impedances. Frequencies 100, 1, 10 give the order 1, 2, 0, and each
        // impedance follows its own frequency.
        std::vector<size_t> order(s.freqs.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::sort(order.begin(), order.end(), [&](size_t i, size_t j) { return s.freqs[i] < s.freqs[j]; });
        f.clear();
        zxy.clear();
        zyx.clear();
        for (size_t i : order) {
            f.push_back(s.freqs[i]);
            zxy.push_back(s.zxy[i]);
            // A site without ZYX leaves zyx empty, so callers may index it only for a site that
            // has the values.
            if (!s.zyx.empty())
                zyx.push_back(s.zyx[i]);
        }
    }

    // Element k of array `name` in row `row` of line `line`.
    static double Cell(ZrDataBase& db, int line, const QString& name, int k, int row)
    {
        // An array is spread over several channels, one for each element, and the name gives their
        // indices. An element past the end gives -1.0 and not the null value, so a column that is
        // absent cannot pass for one that holds null.
        std::vector<int> list;
        db.GetArChannelIndex(name, list);
        if (size_t(k) >= list.size())
            return -1.0;
        return db.GetLine(line)->GetChannel(list[size_t(k)])->GetValue(row);
    }
    // Gives 0 when the database has no array of that name, which is how a group left out of the
    // import is recognised.
    static size_t Elements(ZrDataBase& db, const QString& name)
    {
        std::vector<int> list;
        db.GetArChannelIndex(name, list);
        return list.size();
    }
};

::testing::AssertionResult Near(double actual, double expected)
{
    // The tolerance scales with the expected value: 1e-7 for an expected 100. For an expected 0 it
    // shrinks to nothing and only exact equality passes.
    if (std::abs(actual - expected) <= 1e-9 * std::abs(expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " is not within 1e-9 relative of " << expected;
}

} // namespace
} // namespace mtuitest

// Two files, the second with more frequencies, into a fresh database as
// resistivity and phase: every array widens to the larger count, values
// equal an independent computation, an empty impedance gives the null value.
TEST_F(MtEdiImportDialogTest, ResistivityAndPhaseOfABatchEqualAnIndependentComputation)
{
    zr::ZrScriptedUi scripted;
    auto db = NewDatabase("rp.zdb");
    CDlgImportMTEDI dlg;
    Prepare(dlg, *db, BothFiles());
    // Index 0 is resistivity and phase. It has to be chosen here, because a fresh database opens
    // with index 1.
    dlg.DataTypeCombo()->setCurrentIndex(0);
    dlg.OnBnClickedOk();
    ASSERT_EQ(dlg.LastResult().outcome, MtEdiImportResult::Written) << dlg.LastResult().message.toStdString();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty()) << zr::ZrUiScript::ShownMessages().join("|").toStdString();

    // The new database had one placeholder line and still has one line: the import takes its place
    // and does not add a second.
    ASSERT_EQ(db->GetLineCount(), 1);
    EXPECT_EQ(db->GetIndex(), 0);
    ASSERT_EQ(db->GetLine(0)->GetPointCount(), 2);
    EXPECT_EQ(zrimporttest::Texts(*db, 0, "File Name"), (QStringList{"site_a", "site_b"}));
    EXPECT_EQ(zrimporttest::Texts(*db, 0, "Serial ID"), (QStringList{"A-01", "B-02"}));
    EXPECT_EQ(zrimporttest::Values(*db, 0, "Latitude"), (std::vector<double>{-12.5, 45.5}));
    EXPECT_EQ(zrimporttest::Values(*db, 0, "Longitude"), (std::vector<double>{100.25, -120.0}));
    EXPECT_EQ(zrimporttest::Values(*db, 0, "Elevation"), (std::vector<double>{350.0, 12.5}));
    // Site a has three frequencies and site b five, so five elements are expected. The YX arrays
    // are five wide as well, although only site a has YX values.
    for (const char* name : {"Frequency", "XY Apparent Resistivity(ohm.m)", "XY Phase Minimum",
                             "YX Apparent Resistivity(ohm.m)", "YX Phase(deg)"})
        EXPECT_EQ(Elements(*db, name), 5u) << name;

    std::vector<double> f;
    std::vector<Z> zxy, zyx;
    for (int row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        // The import stores frequencies in ascending order, so the expected values are put in that
        // order before elements are compared by k.
        Sorted(row == 0 ? sites.a : sites.b, f, zxy, zyx);
        for (int k = 0; k < 5; ++k) {
            SCOPED_TRACE(k);
            // Row 0 has values for k 0 to 2; elements 3 and 4 exist only because of the other site
            // and must hold null.
            if (size_t(k) >= f.size()) {
                for (const char* name : {"Frequency", "XY Apparent Resistivity(ohm.m)", "XY Phase(deg)"})
                    EXPECT_EQ(Cell(*db, 0, name, k, row), kMtuiNull) << name;
                continue;
            }
            EXPECT_EQ(Cell(*db, 0, "Frequency", k, row), f[size_t(k)]);
            // The empty position is compared with k after sorting. The frequency was already
            // checked above, so only the impedance of this element is missing, not the whole
            // element.
            if (row == 1 && k == sites.b.emptyZxyAt) {
                // Marked empty in the file: missing, not a number.
                EXPECT_EQ(Cell(*db, 0, "XY Apparent Resistivity(ohm.m)", k, row), kMtuiNull);
                EXPECT_EQ(Cell(*db, 0, "XY Phase(deg)", k, row), kMtuiNull);
                continue;
            }
            // Rho and Phase work from the site's numbers, not from the database. The comparison is
            // relative because the two computations may round differently.
            const double rho = Rho(zxy[size_t(k)], f[size_t(k)]);
            const double phase = Phase(zxy[size_t(k)]);
            EXPECT_TRUE(Near(Cell(*db, 0, "XY Apparent Resistivity(ohm.m)", k, row), rho));
            EXPECT_TRUE(Near(Cell(*db, 0, "XY Phase(deg)", k, row), phase));
            const double bounds[4] = {Cell(*db, 0, "XY Apparent Resistivity Maximum", k, row),
                                      Cell(*db, 0, "XY Apparent Resistivity Minimum", k, row),
                                      Cell(*db, 0, "XY Phase Maximum", k, row),
                                      Cell(*db, 0, "XY Phase Minimum", k, row)};
            // Only elements 1 and 2 of site a carry a variance; element 0 of site a and the whole
            // of site b do not. The small margins make sure a bound has really moved and does not
            // differ by rounding alone.
            if (row == 0 && k != 0) {
                // A variance widens the bounds around the value, each on its side.
                EXPECT_GT(bounds[0], rho * (1 + 1e-6));
                EXPECT_LT(bounds[1], rho * (1 - 1e-6));
                EXPECT_GT(bounds[2], phase + 1e-6);
                EXPECT_LT(bounds[3], phase - 1e-6);
            } else {
                // Without a variance both bounds are the value itself.
                EXPECT_TRUE(Near(bounds[0], rho));
                EXPECT_TRUE(Near(bounds[1], rho));
                EXPECT_TRUE(Near(bounds[2], phase));
                EXPECT_TRUE(Near(bounds[3], phase));
            }
            // Only site a has YX values. In row 1 the column exists and must hold null, and zyx is
            // empty there, so it must not be indexed.
            if (row == 0) {
                EXPECT_TRUE(Near(Cell(*db, 0, "YX Apparent Resistivity(ohm.m)", k, row),
                                 Rho(zyx[size_t(k)], f[size_t(k)])));
                EXPECT_TRUE(Near(Cell(*db, 0, "YX Phase(deg)", k, row), Phase(zyx[size_t(k)])));
            } else {
                EXPECT_EQ(Cell(*db, 0, "YX Apparent Resistivity(ohm.m)", k, row), kMtuiNull);
            }
        }
    }
}

// The same batch as impedance and tipper: the file's numbers, the EMPTY
// marker as the null value, groups only where a file has them.
TEST_F(MtEdiImportDialogTest, ImpedanceAndTipperOfABatchKeepTheFilesNumbers)
{
    zr::ZrScriptedUi scripted;
    auto db = NewDatabase("it.zdb");
    CDlgImportMTEDI dlg;
    Prepare(dlg, *db, BothFiles());
    // The selection is checked and not set, so this test also covers an import with the type a
    // fresh database proposes.
    ASSERT_EQ(dlg.DataTypeCombo()->currentIndex(), 1);
    dlg.OnBnClickedOk();
    ASSERT_EQ(dlg.LastResult().outcome, MtEdiImportResult::Written) << dlg.LastResult().message.toStdString();
    // A group that is in none of the files gets no channels at all. One that is in a single file
    // gets full arrays, with null in the rows of the other file.
    EXPECT_EQ(Elements(*db, "ZXX Real Part"), 0u) << "no file has ZXX";
    EXPECT_EQ(Elements(*db, "TY Real Part"), 0u) << "no file has TY";
    for (const char* name : {"Frequency", "ZXY Real Part", "ZXY Variance", "ZYX Imaginary Part", "TX Real Part"})
        EXPECT_EQ(Elements(*db, name), 5u) << name;

    std::vector<double> f;
    std::vector<Z> zxy, zyx;
    Sorted(sites.b, f, zxy, zyx);
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        // The null is written out as a number in the next two checks, so the expectation does not
        // follow the constant if that changes. Comparison is exact here, since the file's numbers
        // are stored without any arithmetic.
        const bool empty = k == sites.b.emptyZxyAt;
        EXPECT_EQ(Cell(*db, 0, "ZXY Real Part", k, 1), empty ? 4294967295.0 : zxy[size_t(k)].real());
        EXPECT_EQ(Cell(*db, 0, "ZXY Imaginary Part", k, 1), empty ? 4294967295.0 : zxy[size_t(k)].imag());
        // Site b has neither ZYX nor TX. The columns are there because of site a, so row 1 must be
        // null in each of the five elements.
        EXPECT_EQ(Cell(*db, 0, "ZYX Real Part", k, 1), kMtuiNull);
        EXPECT_EQ(Cell(*db, 0, "TX Real Part", k, 1), kMtuiNull);
    }
    // Sorted clears its outputs first, so the vectors can be used again for the shorter site
    // without leftovers from the longer one.
    Sorted(sites.a, f, zxy, zyx);
    EXPECT_EQ(Cell(*db, 0, "ZYX Real Part", 0, 0), zyx[0].real());
    EXPECT_EQ(Cell(*db, 0, "ZYX Imaginary Part", 2, 0), zyx[2].imag());
    // TX of the site in frequency order 1, 10, 100 (file order 100, 1, 10).
    EXPECT_EQ(Cell(*db, 0, "TX Real Part", 0, 0), 0.5);
    EXPECT_EQ(Cell(*db, 0, "TX Imaginary Part", 2, 0), 0.25);
    // Element 3 lies past the three frequencies of site a and exists only because site b has five.
    EXPECT_EQ(Cell(*db, 0, "TX Real Part", 3, 0), kMtuiNull);
}

// Opening only counts the files: the paths under /x need not exist. The line name takes the next
// free number, so three lines lead to L4, while a database holding just its placeholder leads to
// L1, as that line does not count.
TEST_F(MtEdiImportDialogTest, OpeningProposesCountLineNameAndDefaults)
{
    zr::ZrScriptedUi scripted;
    struct Case {
        int lines;      // 0: an empty database with its placeholder
        int files;
        const char* lineName;
        const char* points;
    } cases[] = {{0, 12, "L1", "12 points will be imported"}, {3, 1, "L4", "1 points will be imported"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ZrDataBase db;
        // Only the case with 0 lines gets the placeholder; the loop below then adds nothing. With
        // 3 lines the loop supplies real lines and no placeholder is mixed in.
        if (c.lines == 0)
            db.AddDefaultDB();
        for (int i = 0; i < c.lines; ++i)
            db.AddLine(2, QStringLiteral("Line"), QString::number(i + 1));
        QStringList files;
        for (int i = 0; i < c.files; ++i)
            files << QStringLiteral("/x/%1.edi").arg(i);
        CDlgImportMTEDI dlg;
        Prepare(dlg, db, files);
        EXPECT_EQ(dlg.PointsEdit()->text(), QString::fromLatin1(c.points));
        EXPECT_TRUE(dlg.PointsEdit()->isReadOnly());
        EXPECT_EQ(dlg.LineNameEdit()->text(), QString::fromLatin1(c.lineName));
        EXPECT_EQ(dlg.DataTypeCombo()->count(), 2);
        EXPECT_EQ(dlg.DataTypeCombo()->currentText(), QStringLiteral("Impedance Tipper Data"));
        EXPECT_EQ(dlg.FileColumnEdit()->text(), QStringLiteral("File Name"));
        EXPECT_EQ(dlg.IdColumnEdit()->text(), QStringLiteral("Serial ID"));
        EXPECT_EQ(dlg.LongitudeEdit()->text(), QStringLiteral("Longitude"));
        EXPECT_EQ(dlg.LatitudeEdit()->text(), QStringLiteral("Latitude"));
        EXPECT_EQ(dlg.ElevationEdit()->text(), QStringLiteral("Elevation"));
        EXPECT_EQ(dlg.FrequencyEdit()->text(), QStringLiteral("Frequency"));
        // Names of both kinds are filled in at opening, whichever type is selected: kResXY belongs
        // to resistivity and kTYError to impedance and tipper.
        EXPECT_EQ(dlg.Name(zr::mt::kResXY), QStringLiteral("XY Apparent Resistivity(ohm.m)"));
        EXPECT_EQ(dlg.Name(zr::mt::kTYError), QStringLiteral("TY Variance"));
        EXPECT_FALSE(dlg.OkButton()->toolTip().isEmpty());
        EXPECT_FALSE(dlg.CancelButton()->toolTip().isEmpty());
        EXPECT_FALSE(dlg.DetailButton()->toolTip().isEmpty());
    }
}

// The defaults of the import and of the column-name dialogs are one list.
TEST_F(MtEdiImportDialogTest, DefaultNamesAgreeWithTheColumnNameDialogs)
{
    QStringList fields, defaults;
    for (const zr::mt::MtEdiNameInfo& n : zr::mt::MtEdiNames()) {
        fields << QString::fromLatin1(n.field);
        defaults << QString::fromLatin1(n.defaultName);
    }
    CDlgImportMTEDI_Res res;
    CDlgImportMTEDI_Imp imp;
    // Comparing whole lists also checks their order: the resistivity names come first, then those
    // of impedance and tipper. A name added to one side has to be added to the other at the same
    // place.
    EXPECT_EQ(fields, res.FieldKeys() + imp.FieldKeys());
    EXPECT_EQ(defaults, CDlgImportMTEDI_Res::Defaults() + CDlgImportMTEDI_Imp::Defaults());
}

// A completed import stores its inputs in the database's settings, the
// longitude box under "Lat" and the latitude box under "Long"; the next
// opening on that database shows each box its own text, another database
// starts from the defaults.
TEST_F(MtEdiImportDialogTest, SettingsPersistPerDatabase)
{
    zr::ZrScriptedUi scripted;
    const QStringList files = BothFiles();
    auto db = NewDatabase("kept.zdb");
    // The path is kept now because the database object is destroyed before the file is opened
    // again.
    const QString path = db->GetDbPath();
    {
        CDlgImportMTEDI dlg;
        Prepare(dlg, *db, files);
        // The type is set before Detail Settings is called, since it decides which names dialog
        // opens; the cast in the runner expects the one for resistivity.
        dlg.DataTypeCombo()->setCurrentIndex(0);
        dlg.LongitudeEdit()->setText(QStringLiteral("LonA"));
        dlg.LatitudeEdit()->setText(QStringLiteral("LatB"));
        dlg.IdColumnEdit()->setText(QStringLiteral("Station"));
        // Detail Settings edits the resistivity names.
        ModalRunner runner([](QDialog& d) {
            // A cast to a reference throws if another dialog turns up, so the wrong names dialog
            // fails the test and is not passed over.
            auto& names = dynamic_cast<CDlgImportMTEDI_Res&>(d);
            names.Edit(0)->setText(QStringLiteral("RhoXY"));
            names.OnOK();
            return names.result();
        });
        dlg.OnDetailSettings();
        EXPECT_EQ(dlg.Name(zr::mt::kResXY), QStringLiteral("RhoXY"));
        dlg.OnBnClickedOk();
        ASSERT_EQ(dlg.LastResult().outcome, MtEdiImportResult::Written);
    }
    EXPECT_EQ(Stored(*db, "ImportMTEDI:Lat"), QStringLiteral("LonA"));
    EXPECT_EQ(Stored(*db, "ImportMTEDI:Long"), QStringLiteral("LatB"));
    EXPECT_EQ(Stored(*db, "ImportMTEDI:ID"), QStringLiteral("Station"));
    EXPECT_EQ(Stored(*db, "ImportMTEDI:DataType"), QStringLiteral("0"));
    EXPECT_EQ(Stored(*db, "ImportMTEDI:ResXY"), QStringLiteral("RhoXY"));
    // The names of the other kind are stored too, although this import wrote resistivity and
    // phase.
    EXPECT_EQ(Stored(*db, "ImportMTEDI:TYError"), QStringLiteral("TY Variance"));
    // The texts name the columns they say.
    EXPECT_EQ(zrimporttest::Values(*db, 0, "LonA"), (std::vector<double>{100.25, -120.0}));
    EXPECT_EQ(zrimporttest::Values(*db, 0, "LatB"), (std::vector<double>{-12.5, 45.5}));
    EXPECT_EQ(Elements(*db, "RhoXY"), 5u);
    // The settings live in the database, so they must be saved with it. Destroying the object and
    // reading the file into a new one shows that the texts below come from the file and not from
    // memory.
    ASSERT_TRUE(db->SaveFile());
    db.reset();

    ZrDataBase again;
    ASSERT_TRUE(again.ReadFile(path));
    CDlgImportMTEDI reopened;
    Prepare(reopened, again, files);
    EXPECT_EQ(reopened.LongitudeEdit()->text(), QStringLiteral("LonA"));
    EXPECT_EQ(reopened.LatitudeEdit()->text(), QStringLiteral("LatB"));
    EXPECT_EQ(reopened.IdColumnEdit()->text(), QStringLiteral("Station"));
    EXPECT_EQ(reopened.DataTypeCombo()->currentIndex(), 0);
    EXPECT_EQ(reopened.Name(zr::mt::kResXY), QStringLiteral("RhoXY"));
    // The first import filled L1, so the next number is 2. The line name is the one input here
    // that does not return from the settings.
    EXPECT_EQ(reopened.LineNameEdit()->text(), QStringLiteral("L2")) << "the line name is proposed afresh";

    auto other = NewDatabase("other.zdb");
    CDlgImportMTEDI fresh;
    Prepare(fresh, *other, files);
    EXPECT_EQ(fresh.LongitudeEdit()->text(), QStringLiteral("Longitude"));
    EXPECT_EQ(fresh.DataTypeCombo()->currentIndex(), 1);
    EXPECT_EQ(fresh.Name(zr::mt::kResXY), QStringLiteral("XY Apparent Resistivity(ohm.m)"));
}

// Stored texts as the dialog reads them: empty keeps the default, the data
// type is the leading integer, and one that names no entry leaves none.
TEST_F(MtEdiImportDialogTest, StoredValuesOverTheDefaults)
{
    zr::ZrScriptedUi scripted;
    // Empty text keeps the default, 1. In " 1x" the leading blank and the trailing letter are
    // ignored, giving 1, and "abc" has no digits and gives 0. 7 and -1 are numbers without an
    // entry, so nothing is selected. 99999999999 does not fit in 32 bits and must also select
    // nothing instead of wrapping round to a valid entry.
    struct Case {
        const char* dataType;
        int selection;
    } cases[] = {{"", 1}, {"0", 0}, {" 1x", 1}, {"abc", 0}, {"7", -1}, {"-1", -1}, {"99999999999", -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dataType);
        ZrDataBase db;
        db.AddDefaultDB();
        // The settings are written before Prepare, because OnInitDialog is where the dialog reads
        // them.
        CXMLSetting* xml = db.GetXmlDBSetting();
        const CXMLElement e =
            xml->GetElement(xml->GetRootElement("ImportDatabase"), QStringLiteral("ImportDatabase:ImportMTEDI"));
        xml->WriteElement(e, "ImportMTEDI:DataType", QString::fromLatin1(c.dataType));
        xml->WriteElement(e, "ImportMTEDI:Freq", "");
        xml->WriteElement(e, "ImportMTEDI:PhaseYXMin", "");
        xml->WriteElement(e, "ImportMTEDI:Elev", "Height");
        CDlgImportMTEDI dlg;
        Prepare(dlg, db, {QStringLiteral("/x/a.edi")});
        EXPECT_EQ(dlg.DataTypeCombo()->currentIndex(), c.selection);
        EXPECT_EQ(dlg.FrequencyEdit()->text(), QStringLiteral("Frequency"));
        EXPECT_EQ(dlg.Name(zr::mt::kPhaseYXMin), QStringLiteral("YX Phase Minimum"));
        EXPECT_EQ(dlg.ElevationEdit()->text(), QStringLiteral("Height"));
        // The remaining checks are for the three texts that leave no type selected.
        if (c.selection >= 0)
            continue;
        // Without a data type Detail Settings does nothing and OK is refused.
        int shown = 0;
        ModalRunner runner([&shown](QDialog&) {
            ++shown;
            return int(QDialog::Rejected);
        });
        dlg.OnDetailSettings();
        EXPECT_EQ(shown, 0);
        // The dump is taken before OK and compared afterwards, so a change made ahead of the
        // refusal would show up.
        const QString before = zrimporttest::Dump(db);
        zr::ZrUiScript::ClearRecords();
        dlg.OnBnClickedOk();
        EXPECT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(zrimporttest::Dump(db), before);
    }
}

// Refusals before any writing keep the dialog open and the database as it was.
TEST_F(MtEdiImportDialogTest, EmptyInputsAndNoFilesKeepTheDialogOpen)
{
    zr::ZrScriptedUi scripted;
    const QStringList files = BothFiles();
    // One database serves all cases, and so does one dump: since each refusal must leave it
    // untouched, a change made by one case would also show in the next.
    ZrDataBase db;
    db.AddDefaultDB();
    const QString before = zrimporttest::Dump(db);
    using Edit = QLineEdit* (CDlgImportMTEDI::*)() const;
    // Each entry is the getter of one input box, which the loop empties while the other boxes keep
    // their proposals. The closing nullptr is the case without files: no box is emptied and the
    // dialog gets an empty list.
    const Edit edits[] = {&CDlgImportMTEDI::LineNameEdit,  &CDlgImportMTEDI::FileColumnEdit,
                          &CDlgImportMTEDI::IdColumnEdit,  &CDlgImportMTEDI::LongitudeEdit,
                          &CDlgImportMTEDI::LatitudeEdit,  &CDlgImportMTEDI::ElevationEdit,
                          &CDlgImportMTEDI::FrequencyEdit, nullptr};
    for (const Edit edit : edits) {
        CDlgImportMTEDI dlg;
        Prepare(dlg, db, edit ? files : QStringList{});
        if (edit)
            (dlg.*edit)()->clear();
        zr::ZrUiScript::ClearRecords();
        dlg.OnBnClickedOk();
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        // This one must stop the test on failure, because the next check takes the first message
        // from the list.
        ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
        if (!edit)
            EXPECT_EQ(zr::ZrUiScript::ShownMessages()[0], QStringLiteral("No file to import!"));
        EXPECT_EQ(zrimporttest::Dump(db), before);
        // An input that was filled in is not stored either: the settings are written only when the
        // import goes through.
        EXPECT_TRUE(Stored(db, "ImportMTEDI:FileName").isEmpty());
    }
}

// Detail Settings hands copies to the names dialog of the selected type and
// takes them back only on its OK; cancelling the import dialog afterwards
// stores nothing.
TEST_F(MtEdiImportDialogTest, DetailSettingsAndCancelStoreNothing)
{
    zr::ZrScriptedUi scripted;
    ZrDataBase db;
    db.AddDefaultDB();
    // The same dialog serves the three cases, so an edit taken over in one is still there in the
    // next. The second case can expect the default name only because the first was rejected.
    CDlgImportMTEDI dlg;
    Prepare(dlg, db, {QStringLiteral("/x/a.edi")});
    struct Case {
        int type;
        bool ok;
        int field;           // the name that is edited
        const char* expect;  // what the owner holds afterwards
    } cases[] = {
        {1, false, zr::mt::kZXYImag, "ZXY Imaginary Part"},
        {1, true, zr::mt::kZXYImag, "edited"},
        {0, true, zr::mt::kPhaseYXMax, "edited"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        dlg.DataTypeCombo()->setCurrentIndex(c.type);
        QString seen;
        ModalRunner runner([&](QDialog& d) {
            auto& names = dynamic_cast<CDlgImportColumnNames&>(d);
            // The position is looked up by key, since the names dialog numbers its own fields and
            // not the full list. A result of 0 or more also shows that the dialog of the selected
            // type was opened.
            const int i = names.FieldIndex(QString::fromLatin1(zr::mt::MtEdiNames()[size_t(c.field)].field));
            EXPECT_GE(i, 0);
            seen = names.Name(i);
            // The edit is made before the decision, so in the rejected case the names dialog does
            // hold "edited", and the owner must still keep "ZXY Imaginary Part".
            names.Edit(i)->setText(QStringLiteral("edited"));
            if (!c.ok)
                return int(QDialog::Rejected);
            names.OnOK();
            return names.result();
        });
        // A name of the kind not being edited is noted before and compared after, to show that
        // taking names back touches only the selected kind.
        const QString other = dlg.Name(c.type == 1 ? zr::mt::kResXY : zr::mt::kTXReal);
        dlg.OnDetailSettings();
        EXPECT_EQ(seen, QString::fromLatin1(zr::mt::MtEdiNames()[size_t(c.field)].defaultName));
        EXPECT_EQ(dlg.Name(c.field), QString::fromLatin1(c.expect));
        EXPECT_EQ(dlg.Name(c.type == 1 ? zr::mt::kResXY : zr::mt::kTXReal), other) << "the other kind stays";
    }
    // By now the dialog holds two edited names, so the empty settings below show that they are
    // stored on import and not when the names dialog closes.
    dlg.reject();
    EXPECT_TRUE(Stored(db, "ImportMTEDI:ZXYImag").isEmpty());
    EXPECT_TRUE(Stored(db, "ImportMTEDI:DataType").isEmpty());
}

// A cancel in the progress display, or a batch of which nothing can be read,
// puts the database back, ends the dialog (the window is shown again) and
// says so; unreadable files are named; nothing is stored.
TEST_F(MtEdiImportDialogTest, CancelledOrFailedImportsSaySoAndChangeNothing)
{
    zr::ZrScriptedUi scripted;
    const QStringList files = BothFiles();
    const QString missing = dir.filePath(QStringLiteral("gone.edi"));
    // The missing file stands between two good ones, so the import must go on past it. With
    // cancelAt 2 the run stops when the count reaches 2; without a cancel the same list is written
    // from the two files that can be read.
    struct Case {
        const char* what;
        QStringList files;
        long long cancelAt;
        const char* first;  // how the message begins
        bool written;
    } cases[] = {
        {"cancel", {files[0], missing, files[1]}, 2, "The import was cancelled.", false},
        {"nothing readable", {missing}, -1, "The import failed.", false},
        {"one file missing", {files[0], missing, files[1]}, -1, "These files could not be read", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZrDataBase db;
        db.AddDefaultDB();
        const QString before = zrimporttest::Dump(db);
        CDlgImportMTEDI dlg;
        Prepare(dlg, db, c.files, c.cancelAt);
        zr::ZrUiScript::ClearRecords();
        dlg.OnBnClickedOk();
        // The result is Accepted even when nothing was written, so it means that the dialog has
        // ended and the window is to be shown again. Whether data was imported has to be learned
        // from the outcome, not from this value.
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_TRUE(dlg.isHidden());
        const QStringList shown = zr::ZrUiScript::ShownMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith(QString::fromLatin1(c.first))) << shown[0].toStdString();
        // The unreadable file is named in all three cases, also when the message opens with the
        // cancel or the failure.
        EXPECT_TRUE(shown[0].contains(QStringLiteral("gone.edi"))) << shown[0].toStdString();
        if (c.written) {
            // Three files give two points: the missing one leaves no empty row behind. A partly
            // readable batch counts as completed, so its settings are stored.
            EXPECT_EQ(db.GetLine(0)->GetPointCount(), 2);
            EXPECT_FALSE(Stored(db, "ImportMTEDI:DataType").isEmpty());
        } else {
            EXPECT_TRUE(shown[0].contains(QStringLiteral("left as it was before"))) << shown[0].toStdString();
            // The dump was taken with the placeholder line in place, so that line must be back as
            // well, not just the imported points gone.
            EXPECT_EQ(zrimporttest::Dump(db), before);
            EXPECT_TRUE(Stored(db, "ImportMTEDI:DataType").isEmpty());
        }
    }
}
