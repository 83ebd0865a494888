// The datum-shift and projection-method dialogs: UTM zone and central
// meridian follow each other, and damaged input is refused with its message.
#include "ChooserTestSupport.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace {

using chooser_test::ChooserFixture;
using ChooserEditDialogsTest = ChooserFixture;

// Builds a projection-method dialog already switched to the type with the given acronym. The combo
// lists types by name, so the acronym is first looked up in the table and the row's name is
// searched for. An unknown acronym is recorded as a failure, but the dialog is still returned.
std::unique_ptr<NewProjectionMethodDlg> ChooserMethodDialog(CProjectionTable* table, const char* acronym)
{
    auto d = std::make_unique<NewProjectionMethodDlg>(QString(), table);
    d->OnInitDialog();
    Projection p;
    EXPECT_TRUE(table->projections().selectByFieldAcronym(QString::fromLatin1(acronym), p));
    d->TypeCombo()->setCurrentIndex(d->TypeCombo()->findText(p.name));
    // setCurrentIndex signals only when the index changes. The direct call runs the handler even
    // if the wanted type was already the current one.
    d->OnTypeChanged();
    return d;
}

// Finds the row of a proj4 key such as "lat_0". The position in Dictionary() is also the index for
// RowEdit, RowMark and m_paramValues. The result is -1 for a key the current type lacks, so it
// must be checked before it is used as an index.
int ChooserRowOf(const NewProjectionMethodDlg& d, const char* key)
{
    for (size_t i = 0; i < d.Dictionary().size(); ++i)
        if (d.Dictionary()[i].first == QLatin1String(key))
            return static_cast<int>(i);
    return -1;
}

// One dialog serves the whole table of cases. QLineEdit::setText does not emit editingFinished, so
// each case types its text and then calls the matching handler itself.
TEST_F(ChooserEditDialogsTest, UtmZoneAndCentralMeridianFollowEachOther)
{
    auto d = ChooserMethodDialog(m_table.get(), "utm");
    EXPECT_EQ(d->RowLabel(0)->text(), QStringLiteral("Zone Number:"));
    EXPECT_EQ(d->RowLabel(1)->text(), QStringLiteral("Central Meridian:"));
    EXPECT_EQ(d->RowEdit(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(d->RowEdit(1)->text(), QStringLiteral("-177"));

    struct Case {
        int edit;             // 0 zone, 1 central meridian
        const char* typed;
        const char* zone;     // both edits afterwards
        const char* meridian;
    };
    // A zone gives the meridian 6 * zone - 183: 31 gives 3 and 60 gives 177. Going back, the
    // results match (meridian + 183) / 6 cut to a whole number, so 180 gives 60.5 and zone 60,
    // while the typed 180 stays in its edit. Zones outside 1 to 60, text, and meridians of -180 or
    // beyond 180 put the pair back to 1 and -177.
    const Case cases[] = {
        {0, "31", "31", "3"},    {0, "60", "60", "177"},  {0, "1", "1", "-177"},
        {0, "0", "1", "-177"},   {0, "61", "1", "-177"},  {0, "abc", "1", "-177"},
        {1, "3", "31", "3"},     {1, "180", "60", "180"}, {1, "-177", "1", "-177"},
        {1, "-180", "1", "-177"}, {1, "181", "1", "-177"}, {0, "50", "50", "117"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit ? "meridian " : "zone ") + c.typed);
        d->RowEdit(c.edit)->setText(QString::fromLatin1(c.typed));
        if (c.edit == 0)
            d->OnZoneEditDone();
        else
            d->OnMeridianEditDone();
        EXPECT_EQ(d->RowEdit(0)->text(), QString::fromLatin1(c.zone));
        EXPECT_EQ(d->RowEdit(1)->text(), QString::fromLatin1(c.meridian));
        // Put the pair back to a known state for the next case.
        d->RowEdit(0)->setText(QStringLiteral("1"));
        d->OnZoneEditDone();
    }

    // -179 gives zone 0, which OK refuses.
    d->RowEdit(1)->setText(QStringLiteral("-179"));
    // (-179 + 183) / 6 is below one, so the cut leaves zone 0. Unlike -180, this meridian is not
    // reset on leaving the edit, and the zone check in OK has to catch it.
    d->OnMeridianEditDone();
    EXPECT_EQ(d->RowEdit(0)->text(), QStringLiteral("0"));
    // A name is filled in so that the refusal can only be about the zone.
    d->NameEdit()->setText(QStringLiteral("Z"));
    EXPECT_FALSE(d->OnOK());
    ASSERT_FALSE(zr::ZrUiScript::ShownMessages().isEmpty());
    // The records are not cleared in this test, so only the latest message is compared.
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().back(), QStringLiteral("Please enter a zone value between 1-60!"));
}

// The zone handler must leave a type without zones alone. With utm selected, 75 would be out of
// range and put back to 1; with tmerc the first row keeps 75 and the second row keeps its value.
TEST_F(ChooserEditDialogsTest, OtherTypesKeepTheirEditsApart)
{
    auto d = ChooserMethodDialog(m_table.get(), "tmerc");
    const QString second = d->RowEdit(1)->text();
    d->RowEdit(0)->setText(QStringLiteral("75"));
    d->OnZoneEditDone();
    EXPECT_EQ(d->RowEdit(1)->text(), second);
    EXPECT_EQ(d->RowEdit(0)->text(), QStringLiteral("75"));
}

// Damaged values in the projection-method dialog: each is refused with its
// mark or message and the dialog stays open; the edges pass.
TEST_F(ChooserEditDialogsTest, ProjectionMethodRefusesDamagedInput)
{
    struct Case {
        const char* key;
        const char* value;
        const char* name;
        const char* message;  // empty: refused by a mark; "ok": accepted
        bool nameMark;
        bool valueMark;
    };
    // Input is refused at two levels. Text that is no finite number gets a mark on its row: "12a",
    // the empty text, and "1e999", which is beyond the range of a double. A proper number outside
    // the limits, such as 90.5 for lat_0, gets a message instead. The limits themselves are
    // allowed, so 90 and -90 pass. A name of blanks counts as empty.
    const Case cases[] = {
        {"lat_0", "12a", "S", "", false, true},
        {"lat_0", "", "S", "", false, true},
        {"lat_0", "1e999", "S", "", false, true},
        {"lat_0", "10", "   ", "", true, false},
        {"lat_0", "90.5", "S", "The latitude range of the starting point is not correct!", false, false},
        {"lat_0", "-90.001", "S", "The latitude range of the starting point is not correct!", false, false},
        {"lon_0", "180.5", "S", "The longitude range of the starting point is not correct!", false, false},
        {"lon_0", "-181", "S", "The longitude range of the starting point is not correct!", false, false},
        {"lat_0", "90", "S", "ok", false, false},
        {"lat_0", "-90", "S", "ok", false, false},
        {"lon_0", "180", "S", "ok", false, false},
        {"lon_0", "-180", "S", "ok", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value + " name '" + c.name + "'");
        // A new dialog for each case keeps the marks and texts of one case out of the next.
        auto d = ChooserMethodDialog(m_table.get(), "tmerc");
        const int row = ChooserRowOf(*d, c.key);
        ASSERT_GE(row, 0);
        d->RowEdit(row)->setText(QString::fromLatin1(c.value));
        d->NameEdit()->setText(QString::fromLatin1(c.name));
        // Cleared just before OK, so the message counts below cover this one press.
        zr::ZrUiScript::ClearRecords();
        const bool ok = d->OnOK();
        EXPECT_EQ(ok, std::string(c.message) == "ok");
        // isHidden() tells whether the mark itself was hidden. isVisible() would be false for
        // every mark here, because the test never shows the dialog.
        EXPECT_EQ(!d->NameMark()->isHidden(), c.nameMark);
        EXPECT_EQ(!d->RowMark(row)->isHidden(), c.valueMark);
        if (c.valueMark)
            EXPECT_EQ(d->RowMark(row)->toolTip(), QStringLiteral("Please enter a number"));
        if (c.nameMark)
            EXPECT_EQ(d->NameMark()->toolTip(), QStringLiteral("Name cannot be empty"));
        if (*c.message && !ok) {
            ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
            EXPECT_EQ(zr::ZrUiScript::ShownMessages().front(), QString::fromLatin1(c.message));
        } else if (!ok) {
            // A refusal by mark must not also open a message box.
            EXPECT_TRUE(zr::ZrUiScript::ShownMessages().isEmpty());
        }
        if (ok) {
            EXPECT_EQ(d->m_srs.description, QStringLiteral("S"));
            // The dialog hands a new system over with the id -1. The row that the chooser stores
            // in UserRowsTest.cpp has an id of kUserIdBase or more.
            EXPECT_EQ(d->m_srs.srs_id, QStringLiteral("-1"));
            ASSERT_EQ(d->m_paramValues.size(), d->Dictionary().size());
            // The value is kept as the text that was typed, not as a number written out again.
            EXPECT_EQ(d->m_paramValues[static_cast<size_t>(row)],
                      std::make_pair(QString::fromLatin1(c.key), QString::fromLatin1(c.value)));
        }
    }
}

// A name that belongs to a library system is refused outright, with no offer to overwrite. The
// name of a user's own system leads to a question instead, as UserRowsTest.cpp shows.
TEST_F(ChooserEditDialogsTest, ProjectionMethodRefusesALibrarySystemName)
{
    auto d = ChooserMethodDialog(m_table.get(), "tmerc");
    d->NameEdit()->setText(QStringLiteral("WGS 84 / UTM zone 50N"));
    EXPECT_FALSE(d->OnOK());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().front(),
              QStringLiteral("The projection name is the system default parameter name, please enter another name!"));
}

// Damaged factors in the datum-shift dialog.
TEST_F(ChooserEditDialogsTest, DatumShiftRefusesDamagedInput)
{
    struct Case {
        int type;
        const char* factors[7];
        const char* name;
        const char* message;  // "ok", "" (marks only) or the message
        int badFactor;        // index whose mark shows, -1 none
        const char* definition;
    };
    // Type 0 reads the first three factors only, so the letters in the other four do no harm.
    // "2,5" is no number, since the decimal sign is a point, and "nan" is refused too. The scale
    // is compared as a number, so "0.0e1" is zero just like "0", while a negative scale passes.
    // The definition repeats the typed texts: "1.0" stays "1.0".
    const Case cases[] = {
        {0, {"1", "2", "3", "x", "y", "z", "w"}, "D", "ok", -1, "towgs84=1,2,3"},
        {0, {"1", "2,5", "3", "", "", "", ""}, "D", "", 1, ""},
        {0, {"1", "2", "", "", "", "", ""}, "D", "", 2, ""},
        {0, {"1", "2", "3", "", "", "", ""}, "", "", -1, ""},
        {1, {"1", "2", "3", "4", "5", "nan", "1"}, "D", "", 5, ""},
        {1, {"1", "2", "3", "4", "5", "6", "0"}, "D", "The input scale cannot be 0!", -1, ""},
        {1, {"1", "2", "3", "4", "5", "6", "0.0e1"}, "D", "The input scale cannot be 0!", -1, ""},
        {1, {"1.0", "2", "3", "4", "5", "6", "-1.5"}, "D", "ok", -1, "towgs84=1.0,2,3,4,5,6,-1.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("case name '") + c.name + "' factor " + std::to_string(c.badFactor));
        CNewLocalTransformDlg d(m_table.get());
        d.m_strEllipsoidKey = QStringLiteral("krass");
        d.OnInitDialog();
        d.TypeCombo()->setCurrentIndex(c.type);
        for (int i = 0; i < CNewLocalTransformDlg::kFactors; ++i)
            d.FactorEdit(i)->setText(QString::fromLatin1(c.factors[i]));
        d.NameEdit()->setText(QString::fromLatin1(c.name));
        zr::ZrUiScript::ClearRecords();
        const bool ok = d.OnOK();
        EXPECT_EQ(ok, std::string(c.message) == "ok");
        // Checks all seven marks, so a mark on the wrong factor fails as well. With badFactor -1
        // no index matches and every mark must be hidden.
        for (int i = 0; i < CNewLocalTransformDlg::kFactors; ++i)
            EXPECT_EQ(!d.FactorMark(i)->isHidden(), i == c.badFactor) << "factor " << i;
        EXPECT_EQ(!d.NameMark()->isHidden(), *c.name == 0);
        if (!ok && *c.message) {
            ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
            EXPECT_EQ(zr::ZrUiScript::ShownMessages().front(), QString::fromLatin1(c.message));
        }
        // After a refusal the definition is still empty, so there is nothing half-made for a
        // caller to pick up.
        EXPECT_EQ(d.m_strDefinition, QString::fromLatin1(c.definition));
    }
}

TEST_F(ChooserEditDialogsTest, DatumShiftOpensOnAGivenDefinition)
{
    struct Case {
        const char* definition;
        int type;
        const char* first;
        const char* seventh;
    };
    // Only a list of exactly three or seven numbers is taken over, with its texts unchanged. Two
    // numbers, eight numbers or no definition at all open the three-factor form with an empty
    // first factor. The seventh factor, the scale, then shows 1, a value OK would accept.
    const Case cases[] = {
        {"towgs84=1,2,3,4,5,6,7.25", CNewLocalTransformDlg::kSevenFactor, "1", "7.25"},
        {"towgs84=-10.0,2,3", CNewLocalTransformDlg::kThreeFactor, "-10.0", "1"},
        {"towgs84=1,2", CNewLocalTransformDlg::kThreeFactor, "", "1"},
        {"towgs84=1,2,3,4,5,6,7,8", CNewLocalTransformDlg::kThreeFactor, "", "1"},
        {"", CNewLocalTransformDlg::kThreeFactor, "", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.definition);
        CNewLocalTransformDlg d(m_table.get());
        d.m_strDefinition = QString::fromLatin1(c.definition);
        d.OnInitDialog();
        EXPECT_EQ(d.TypeCombo()->currentIndex(), c.type);
        EXPECT_EQ(d.FactorEdit(0)->text(), QString::fromLatin1(c.first));
        EXPECT_EQ(d.FactorEdit(6)->text(), QString::fromLatin1(c.seventh));
        // Rotation and scale belong to the seven-factor form, so both groups are hidden together
        // for three factors.
        EXPECT_EQ(d.RotationGroup()->isHidden(), c.type == CNewLocalTransformDlg::kThreeFactor);
        EXPECT_EQ(d.ScaleGroup()->isHidden(), c.type == CNewLocalTransformDlg::kThreeFactor);
    }
}

} // namespace

namespace {

// The program speaking Chinese tells the user in Chinese.
TEST_F(ChooserEditDialogsTest, MessagesFollowTheProgramsLanguage)
{
    // The language is switched before the dialog is built, so its texts are made in Chinese too.
    // TearDown puts back the language that was set before the test.
    zr::SetLanguage(0);
    CNewLocalTransformDlg d(m_table.get());
    d.m_strEllipsoidKey = QStringLiteral("krass");
    d.OnInitDialog();
    d.TypeCombo()->setCurrentIndex(CNewLocalTransformDlg::kSevenFactor);
    // Zero is a valid shift and a valid rotation, so of the seven zeros only the last one, the
    // scale, is refused.
    for (int i = 0; i < CNewLocalTransformDlg::kFactors; ++i)
        d.FactorEdit(i)->setText(QStringLiteral("0"));
    d.NameEdit()->setText(QStringLiteral("D"));
    EXPECT_FALSE(d.OnOK());
    ASSERT_EQ(zr::ZrUiScript::ShownMessages().size(), 1);
    EXPECT_EQ(zr::ZrUiScript::ShownMessages().front(), QStringLiteral("输入的尺度不能为0！"));
    // The name is filled in, so its mark is not needed here; the tooltip text is in place all the
    // same.
    EXPECT_EQ(d.NameMark()->toolTip(), QStringLiteral("名称不能为空"));
}

} // namespace
