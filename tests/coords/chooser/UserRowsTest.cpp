// The user's regional datums and coordinate systems made, redefined and
// deleted from the chooser: deleting asks first, and every change is in the
// storage file at once (a table reopened on it sees it).
#include "ChooserTestSupport.h"
#include "libs/geodesy/CProj4ParamAnalysis.h"

#include <QDir>
#include <QLabel>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

namespace {

using chooser_test::ChooserFixture;
using ChooserUserRowsTest = ChooserFixture;

// A system of the library, on the krass ellipsoid. The tests start from it and add the user's rows
// beside it.
const QString kChooserGk = QStringLiteral("Beijing 1954 / 3-degree Gauss-Kruger CM 117E");
// The text has no +towgs84, so the chooser opens without a datum shift, and a shift found after OK
// comes from the datum made in the test.
const QString kChooserGkText =
    QStringLiteral(" +proj=tmerc +lat_0=0 +lon_0=117 +k=1 +x_0=500000 +y_0=0 +ellps=krass +to_meter=1 +no_defs");

// Looks for a krass datum through a second table opened on the same file. A change that lives only
// in the memory of the chooser's table is not found this way.
bool ChooserStoredDatum(const QString& path, const QString& name, Datum& row)
{
    const CProjectionTable reopened(path);
    return reopened.datums().selectByFieldEllipseAndName(QStringLiteral("krass"), name, row);
}

// The same check for a system. A row whose marker is "1" does not count as stored by the user,
// even if the name matches.
bool ChooserStoredSystem(const QString& path, const QString& name, Srs& row)
{
    const CProjectionTable reopened(path);
    return reopened.systems().selectByFieldDescription(name, row) && row.marker != QLatin1String("1");
}

// One chooser takes a single datum through its whole life, and each step starts from the selection
// the step before left. OnModal comes before the call that opens the dialog, because its runner
// stands in for the user while that call is still running.
TEST_F(ChooserUserRowsTest, DatumCreateRedefineDelete)
{
    auto dlg = Open(kChooserGk, kChooserGkText);
    dlg->ToggleDatumGroup();

    // Create.
    OnModal<CNewLocalTransformDlg>([](CNewLocalTransformDlg& d) {
        EXPECT_EQ(d.m_strEllipsoidKey, QStringLiteral("krass"));
        // The blanks around the name are dropped: the row is stored as "Mine 7".
        d.NameEdit()->setText(QStringLiteral("  Mine 7 "));
        d.FactorEdit(0)->setText(QStringLiteral("10.50"));
        d.FactorEdit(1)->setText(QStringLiteral("-20"));
        d.FactorEdit(2)->setText(QStringLiteral("30"));
    });
    dlg->OnNewDatum();
    // The list puts a "*" before a user's datum. The star is display only; the file and the
    // messages use the bare name.
    EXPECT_EQ(dlg->DatumCombo()->currentText(), QStringLiteral("*Mine 7"));
    // The display joins the three shifts with a comma and a blank, while the stored definition has
    // the comma alone. Both keep "10.50" as typed.
    EXPECT_EQ(dlg->ShiftValue(0)->text(), QStringLiteral("10.50, -20, 30"));
    EXPECT_FALSE(dlg->DeleteDatumButton()->isHidden());
    Datum stored;
    ASSERT_TRUE(ChooserStoredDatum(m_path, QStringLiteral("Mine 7"), stored));
    EXPECT_EQ(stored.definition, QStringLiteral("towgs84=10.50,-20,30"));
    EXPECT_EQ(stored.datumid, QStringLiteral("krass"));
    ASSERT_TRUE(dlg->OnOK());
    EXPECT_NE(dlg->m_strProjParam.indexOf(QStringLiteral("+towgs84=10.50,-20,30")), -1) << dlg->m_strProjParam.toStdString();

    // Redefine under the same name: the user is asked, the row is replaced.
    zr::ZrUiScript::ClearRecords();
    // The question comes up inside OnNewDatum, so its answer has to be queued beforehand.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    OnModal<CNewLocalTransformDlg>([](CNewLocalTransformDlg& d) {
        EXPECT_EQ(d.TypeCombo()->currentIndex(), CNewLocalTransformDlg::kThreeFactor);
        EXPECT_EQ(d.FactorEdit(0)->text(), QStringLiteral("10.50"));  // starts from the selected datum
        d.NameEdit()->setText(QStringLiteral("Mine 7"));
        d.TypeCombo()->setCurrentIndex(CNewLocalTransformDlg::kSevenFactor);
        const char* v[] = {"1", "2", "3", "0.1", "0.2", "0.3", "4.5"};
        for (int i = 0; i < CNewLocalTransformDlg::kFactors; ++i)
            d.FactorEdit(i)->setText(QString::fromLatin1(v[i]));
    });
    // Overwriting replaces the entry, so the list must have the same length afterwards. A second
    // "Mine 7" would make it one longer.
    const size_t before = dlg->Datums().size();
    dlg->OnNewDatum();
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().front(),
              QStringLiteral("The input local coordinate system name already exists, Whether to overwrite it?"));
    EXPECT_EQ(dlg->Datums().size(), before);
    EXPECT_EQ(dlg->DatumCombo()->currentText(), QStringLiteral("*Mine 7"));
    // Value 2 is the scale, the last of the seven factors, which the first version of this datum
    // did not have.
    EXPECT_EQ(dlg->ShiftValue(2)->text(), QStringLiteral("4.5"));
    ASSERT_TRUE(ChooserStoredDatum(m_path, QStringLiteral("Mine 7"), stored));
    EXPECT_EQ(stored.definition, QStringLiteral("towgs84=1,2,3,0.1,0.2,0.3,4.5"));

    // Delete: No keeps it, Yes removes it; the entry before it is selected.
    const int index = dlg->DatumCombo()->currentIndex();
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(dlg->OnDeleteDatum());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().front(), QStringLiteral("Delete the regional datum \"Mine 7\"?"));
    EXPECT_TRUE(ChooserStoredDatum(m_path, QStringLiteral("Mine 7"), stored));
    // The No above used up its queued answer, so the second attempt needs one of its own.
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(dlg->OnDeleteDatum());
    EXPECT_EQ(dlg->DatumCombo()->currentIndex(), index - 1);
    EXPECT_EQ(dlg->DatumCombo()->findText(QStringLiteral("*Mine 7")), -1);
    EXPECT_FALSE(ChooserStoredDatum(m_path, QStringLiteral("Mine 7"), stored));
}

// Two kinds of taken name. A library name is refused with a plain message; the name of a user's
// datum leads to a question, and answering No leaves the dialog as it was.
TEST_F(ChooserUserRowsTest, LibraryDatumNameIsRefusedAndNoKeepsTheDialogOpen)
{
    // The storage file is new in each test, so before the insert below the krass datums are the
    // library's own.
    const Datum library = m_table->datums().selectByFieldEllipse(QStringLiteral("krass")).front();
    CNewLocalTransformDlg d(m_table.get());
    d.m_strEllipsoidKey = QStringLiteral("krass");
    d.OnInitDialog();
    d.NameEdit()->setText(library.datumname);
    for (int i = 0; i < 3; ++i)
        d.FactorEdit(i)->setText(QStringLiteral("1"));
    EXPECT_FALSE(d.OnOK());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().front(),
              QStringLiteral("The input local coordinate system name is the system name, it cannot be repeated, please modify!"));

    // The user's row is put straight into the table, without the chooser, so that the same dialog
    // meets it on its next OK.
    ASSERT_TRUE(m_table->insertnewDatum(Datum{QStringLiteral("krass"), QStringLiteral("towgs84=1,2,3"),
                                              QStringLiteral("Mine"), QStringLiteral("krass"), QString()}));
    d.NameEdit()->setText(QStringLiteral("Mine"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(d.OnOK());
    // A caller sees neither the overwrite flag nor a definition after No, so nothing tells it to
    // replace the row.
    EXPECT_FALSE(d.m_bOverwrite);
    EXPECT_TRUE(d.m_strDefinition.isEmpty());
}

// The same life cycle for a system. Here the identifiers and the unit are followed as well as the
// name and the values.
TEST_F(ChooserUserRowsTest, SystemCreateRedefineDelete)
{
    auto dlg = Open(kChooserGk, kChooserGkText);
    dlg->ToggleParamGroup();
    // The unit is changed before the new system is made, to show that the dialog takes over the
    // chooser's current unit and not the metre of the opened text.
    ASSERT_TRUE(Select(dlg->UnitCombo(), QStringLiteral("km")));

    // Create from the selected system: the dialog starts from its type, values and unit.
    OnModal<NewProjectionMethodDlg>([](NewProjectionMethodDlg& d) {
        EXPECT_EQ(d.m_projection.acronym, QStringLiteral("tmerc"));
        EXPECT_EQ(d.UnitCombo()->currentText(), QStringLiteral("km"));
        d.NameEdit()->setText(QStringLiteral(" Mine grid "));
        // The row of lon_0 is looked up by its key, since the order of the rows depends on the
        // projection type.
        for (int r = 0; r < static_cast<int>(d.Dictionary().size()); ++r)
            if (d.Dictionary()[static_cast<size_t>(r)].first == QLatin1String("lon_0"))
                d.RowEdit(r)->setText(QStringLiteral("120"));
    });
    dlg->OnNewSystem();
    EXPECT_EQ(dlg->SystemCombo()->currentText(), QStringLiteral("*Mine grid"));
    EXPECT_FALSE(dlg->DeleteSystemButton()->isHidden());
    Srs stored;
    ASSERT_TRUE(ChooserStoredSystem(m_path, QStringLiteral("Mine grid"), stored));
    EXPECT_EQ(stored.ellipse_acronym, QStringLiteral("krass"));
    EXPECT_EQ(stored.projection_acronym, QStringLiteral("tmerc"));
    EXPECT_EQ(stored.auth_name, QStringLiteral("EPSG"));
    // All three identifiers must be plain numbers in the range kept for user rows. toLongLong
    // gives 0 for text that is no number.
    for (const QString* id : {&stored.srs_id, &stored.srid, &stored.auth_id}) {
        EXPECT_FALSE(id->contains(QLatin1Char('\n')));
        EXPECT_GE(id->toLongLong(), CProjectionTable::kUserIdBase) << id->toStdString();
    }
    // The stored text is taken apart and checked by value, so the order of its parameters does not
    // matter. The unit km must read back as 1000 metres, and no datum shift may be stored with the
    // system.
    CProj4ParamAnalysis a;
    a.SetProj4String(stored.parameters);
    EXPECT_EQ(a.findparamValue(QStringLiteral("lon_0")), QStringLiteral("120"));
    EXPECT_EQ(a.EllipsoidName(), QStringLiteral("krass"));
    EXPECT_DOUBLE_EQ(a.calto_meters(), 1000.0);
    EXPECT_TRUE(a.ToWgs84().isEmpty());

    // Redefine: asked, identifiers kept, auth_name emptied.
    const Srs first = stored;
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    OnModal<NewProjectionMethodDlg>([](NewProjectionMethodDlg& d) {
        d.NameEdit()->setText(QStringLiteral("Mine grid"));
        for (int r = 0; r < static_cast<int>(d.Dictionary().size()); ++r)
            if (d.Dictionary()[static_cast<size_t>(r)].first == QLatin1String("lon_0"))
                d.RowEdit(r)->setText(QStringLiteral("121.5"));
    });
    dlg->OnNewSystem();
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().front(),
              QStringLiteral("The projection name already exists, whether to overwrite the existing record!"));
    ASSERT_TRUE(ChooserStoredSystem(m_path, QStringLiteral("Mine grid"), stored));
    // The copy in `first` still holds the identifiers from before the overwrite, while `stored`
    // has just been read again from the file. Only the content may differ: lon_0 goes from 120 to
    // 121.5 and auth_name from "EPSG" to empty.
    EXPECT_EQ(stored.srs_id, first.srs_id);
    EXPECT_EQ(stored.srid, first.srid);
    EXPECT_EQ(stored.auth_id, first.auth_id);
    EXPECT_TRUE(stored.auth_name.isEmpty());
    a.SetProj4String(stored.parameters);
    EXPECT_EQ(a.findparamValue(QStringLiteral("lon_0")), QStringLiteral("121.5"));
    EXPECT_EQ(dlg->SystemCombo()->currentText(), QStringLiteral("*Mine grid"));

    // Delete: asked first; No keeps it.
    const int index = dlg->SystemCombo()->currentIndex();
    // Guards the next line: with index 0, index - 1 would turn into a huge size_t and read outside
    // the list.
    ASSERT_GT(index, 0);
    // Read before the deletion, while the neighbour is still at index - 1. The description comes
    // from Systems(), whose order matches the combo, because the combo's own text may carry a
    // star.
    const QString before = dlg->Systems()[static_cast<size_t>(index - 1)].description;
    zr::ZrUiScript::ClearRecords();
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::No);
    EXPECT_FALSE(dlg->OnDeleteSystem());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().front(), QStringLiteral("Delete the coordinate system \"Mine grid\"?"));
    EXPECT_TRUE(ChooserStoredSystem(m_path, QStringLiteral("Mine grid"), stored));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(dlg->OnDeleteSystem());
    EXPECT_EQ(dlg->Systems()[static_cast<size_t>(dlg->SystemCombo()->currentIndex())].description, before);
    EXPECT_FALSE(ChooserStoredSystem(m_path, QStringLiteral("Mine grid"), stored));
}

TEST_F(ChooserUserRowsTest, DeletingTheFirstSystemSelectsTheNext)
{
    // An ellipsoid with no systems of its own: the list holds only user systems.
    Ellipsoid empty;
    // Picks the first ellipsoid that has no systems, whichever it is, so the test does not depend
    // on a fixed name from the library.
    for (const Ellipsoid& e : m_table->ellipsoids().rows())
        if (m_table->systems().selectByFieldEllipsoid_acronym(e.acronym).empty()) {
            empty = e;
            break;
        }
    // If every ellipsoid had systems, `empty` would still be blank and the rows below would belong
    // to no ellipsoid.
    ASSERT_FALSE(empty.acronym.isEmpty());
    for (const char* n : {"A", "B", "C"}) {
        Srs s;
        s.description = QString::fromLatin1(n);
        s.projection_acronym = QStringLiteral("utm");
        s.ellipse_acronym = empty.acronym;
        s.parameters = QStringLiteral(" +proj=utm +zone=50 +ellps=%1 +no_defs").arg(empty.acronym);
        s.is_geo = QStringLiteral("0");
        s.deprecated = QStringLiteral("0");
        ASSERT_TRUE(m_table->insertnewSrs(s)) << m_table->GetLastError().toStdString();
    }
    // The text names no ellipsoid. The record takes it from the stored system "A", which is how
    // the list comes to hold just A, B and C.
    auto dlg = Open(QStringLiteral("A"), QStringLiteral(" +proj=utm +zone=50 +no_defs"));
    ASSERT_EQ(dlg->SystemCombo()->currentText(), QStringLiteral("*A"));
    zr::ZrUiScript::PushMessageAnswer(QMessageBox::Yes);
    EXPECT_TRUE(dlg->OnDeleteSystem());
    // A was the first entry, so there is none before it to select. B moves up into its place and C
    // stays behind it.
    EXPECT_EQ(dlg->SystemCombo()->count(), 2);
    EXPECT_EQ(dlg->SystemCombo()->currentText(), QStringLiteral("*B"));
}

// A storage file that cannot be read refuses changes: the user is told why,
// the lists stay as they were and the file is left alone.
TEST_F(ChooserUserRowsTest, AnUnreadableStorageRefusesChangesWithAMessage)
{
    // The table is released before its storage file is overwritten, and a new one is opened only
    // once the bad content is in place.
    m_table.reset();
    // QFile::open does not create folders, so the "geodesy" folder in the path is made first.
    QDir().mkpath(QFileInfo(m_path).path());
    {
        // The inner block closes the file, which writes the bytes out before the new table reads
        // them.
        QFile f(m_path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a storage file at all");
    }
    m_table = std::make_unique<CProjectionTable>(m_path);
    ASSERT_FALSE(m_table->IsStorageUsable());
    // The chooser still opens on a library system, so only the storing of changes is affected by
    // the bad file.
    auto dlg = Open(kChooserGk, kChooserGkText);
    const int before = dlg->DatumCombo()->count();
    OnModal<CNewLocalTransformDlg>([](CNewLocalTransformDlg& d) {
        d.NameEdit()->setText(QStringLiteral("Mine 8"));
        for (int i = 0; i < 3; ++i)
            d.FactorEdit(i)->setText(QStringLiteral("1"));
    });
    zr::ZrUiScript::ClearRecords();
    dlg->OnNewDatum();
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    // The user sees the table's own error text. The next check rules out that the two agree only
    // because both are empty.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().front(), m_table->GetLastError());
    EXPECT_FALSE(m_table->GetLastError().isEmpty());
    EXPECT_EQ(dlg->DatumCombo()->count(), before);
    QFile f(m_path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The content must be the same byte for byte: the refused change may not replace or repair the
    // file.
    EXPECT_EQ(f.readAll(), QByteArray("not a storage file at all"));
}

} // namespace
