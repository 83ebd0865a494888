// The collar and survey group boxes shared by the drill-hole dialogs.
#include "scene3d/drillholes/dialogs/DrillHoleTableBoxes.h"

#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/linedb/ProcessTools.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"
#include "map/dialogs/MapDialogSettings.h"
#include "map/dialogs/MapDialogText.h"
#include "platform/text/ZrText.h"
#include "scene3d/drillholes/dialogs/DrillHoleSettings.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>
#include <QWidget>

#include <cmath>
#include <utility>

using zr::mapdlg::Tr;

namespace zr::scene3d::drillholes {

namespace {

// The list is created as a child of `owner`; adding it to a form later makes the form's group box
// its parent.
QComboBox* MakeBoxList(QWidget* owner, const QString& tip, int id, bool editable = false)
{
    auto* list = new QComboBox(owner);
    list->setEditable(editable);
    list->setToolTip(tip);
    list->setMinimumContentsLength(16);
    // Together with the minimum length this sizes the box for about 16 characters, so a long
    // column name does not widen the dialog.
    list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CZoralDialogEx::SetControlId(list, id);
    return list;
}

void AddBoxRow(QFormLayout* form, const QString& label, QComboBox* list)
{
    auto* text = new QLabel(label, list->parentWidget());
    // The buddy link lets a shortcut in the label's text move the focus to the list.
    text->setBuddy(list);
    form->addRow(text, list);
}

// Constructing the layout on the group installs it there, so the group owns the form.
QFormLayout* MakeBoxForm(QGroupBox* group)
{
    auto* form = new QFormLayout(group);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

// Refills `lists` with `names`, keeping each editable box's typed text out.
void FillBoxLists(std::initializer_list<QComboBox*> lists, const QStringList& names)
{
    for (QComboBox* list : lists) {
        list->clear();
        list->addItems(names);
        // Adding items to an empty combo box selects the first one. Resetting to -1 leaves the
        // column unchosen, so that a column without a guess shows as empty text to the checks of
        // RegisterChecks instead of passing as column 0.
        list->setCurrentIndex(-1);
    }
}

void SelectBoxGuess(QComboBox* list, const QStringList& names, const QStringList& keywords)
{
    const int guess = GuessChannel(names, keywords);
    // Without a match the selection stays at the -1 set by FillBoxLists.
    if (guess >= 0)
        list->setCurrentIndex(guess);
}

// The entry whose text equals `text` as a whole, ignoring case; -1.
int FindBoxEntry(const QComboBox* list, const QString& text)
{
    // With equal names the first entry wins. Callers hand the -1 of a failed search straight to
    // setCurrentIndex, which clears the selection.
    for (int i = 0; i < list->count(); ++i)
        if (list->itemText(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Shared by LoadSettings and SaveSettings, which must use the same key.
const QString kBoxDrillHoleDB = QStringLiteral("DrillHoleDB");

} // namespace

DrillChannelGuesses DrawingChannelGuesses()
{
    DrillChannelGuesses g;
    // Appended to the default elevation keywords, so drawing also recognises a column named "RL".
    // As keywords match inside names, any column containing these two letters in sequence matches
    // too.
    g.elevation << QStringLiteral("rl");
    return g;
}

// The defaults without the extra elevation keyword of the drawing dialog.
DrillChannelGuesses ExtractionChannelGuesses() { return DrillChannelGuesses{}; }

int GuessChannel(const QStringList& names, const QStringList& keywords)
{
    // Columns are the outer loop, so the leftmost matching column wins whatever the order of the
    // keywords. For the names "Hole X", "ID" and the keywords "id", "hole" the result is 0,
    // because "Hole X" contains "hole".
    for (int i = 0; i < names.size(); ++i)
        for (const QString& word : keywords)
            if (names[i].contains(word, Qt::CaseInsensitive))
                return i;
    return -1;
}

QStringList CurrentLineChannelNames(ZrDataBase* db)
{
    QStringList names;
    // Names come from the current line only; without a database or a current line the result is
    // empty, which callers take as nothing to guess from.
    ZrLine* line = db ? db->GetCurLine() : nullptr;
    if (!line)
        return names;
    const int count = line->GetChannelCount();
    names.reserve(count);
    for (int c = 0; c < count; ++c) {
        const ZrChannel* channel = line->GetChannel(c);
        // A null channel still adds an empty name. The position in this list is used as the
        // channel index throughout the boxes, and skipping an entry would shift all columns after
        // it.
        names << (channel ? channel->GetChannelName().trimmed() : QString());
    }
    return names;
}

DrillElevation ElevationOfText(const QStringList& entries, const QString& text)
{
    DrillElevation e;
    // Column names are tried before numbers: if a column is named "100", the text "100" selects
    // that column and not the elevation 100. Text that is neither leaves both fields at their
    // defaults.
    for (int i = 0; i < entries.size(); ++i)
        if (entries[i].compare(text, Qt::CaseInsensitive) == 0) {
            e.channel = i;
            return e;
        }
    // A number too long to hold stands for no elevation, like any other text.
    if (ProcessTools::IsAllNumber(text))
        if (const double value = zr::Atof(text); std::isfinite(value))
            e.value = value;
    return e;
}

// Being a QObject child of `owner`, the object is deleted with it. The two groups are also created
// on `owner` but put into no layout here; placing them is left to the caller.
DrillHoleTableBoxes::DrillHoleTableBoxes(QWidget* owner, DrillChannelGuesses guesses, const QString& dipLabel)
    : QObject(owner), m_guesses(std::move(guesses))
{
    m_collarGroup = new QGroupBox(Tr("Collar Parameters", "孔口参数"), owner);
    m_collarDatabase = MakeBoxList(owner, Tr("The open database that holds one row per hole", "每孔一行的已打开数据库"),
                                kCollarDatabase);
    m_collarId = MakeBoxList(owner, Tr("The column of the hole identifiers", "钻孔编号列"), kCollarId);
    m_collarX = MakeBoxList(owner, Tr("The column of the collars' X coordinates", "孔口X坐标列"), kCollarX);
    m_collarY = MakeBoxList(owner, Tr("The column of the collars' Y coordinates", "孔口Y坐标列"), kCollarY);
    // The only editable list: its text may be a column name or a number, and ElevationOfText
    // decides which.
    m_elevation = MakeBoxList(owner,
                           Tr("The column of the collars' elevations, or one elevation typed for every collar",
                              "孔口高程列，或输入所有孔口的统一高程"),
                           kElevation, true);
    m_totalDepth = MakeBoxList(owner, Tr("The column of the holes' total depths", "钻孔终孔深度列"), kTotalDepth);
    QFormLayout* collar = MakeBoxForm(m_collarGroup);
    AddBoxRow(collar, Tr("Collar Database", "孔口数据库"), m_collarDatabase);
    AddBoxRow(collar, Tr("Hole ID", "钻孔编号"), m_collarId);
    AddBoxRow(collar, Tr("X Coordinate", "X坐标"), m_collarX);
    AddBoxRow(collar, Tr("Y Coordinate", "Y坐标"), m_collarY);
    AddBoxRow(collar, Tr("Elevation", "高程"), m_elevation);
    AddBoxRow(collar, Tr("Total Depth", "终孔深度"), m_totalDepth);

    m_surveyGroup = new QGroupBox(Tr("Survey Parameters", "测斜参数"), owner);
    m_surveyDatabase = MakeBoxList(
        owner, Tr("The open database of the downhole survey stations, or None for vertical holes",
                  "井下测斜数据库，选None时钻孔按竖直处理"),
        kSurveyDatabase);
    m_surveyId = MakeBoxList(owner, Tr("The column of the hole identifiers", "钻孔编号列"), kSurveyId);
    m_surveyTo = MakeBoxList(owner, Tr("The column of the stations' depths along the hole", "测点沿孔深度列"), kSurveyTo);
    m_azimuth = MakeBoxList(owner, Tr("The column of the azimuths in degrees", "方位角列（度）"), kAzimuth);
    m_dip = MakeBoxList(owner, Tr("The column of the dips in degrees", "倾角列（度）"), kDip);
    QFormLayout* survey = MakeBoxForm(m_surveyGroup);
    AddBoxRow(survey, Tr("Survey Database", "测斜数据库"), m_surveyDatabase);
    AddBoxRow(survey, Tr("Hole ID", "钻孔编号"), m_surveyId);
    AddBoxRow(survey, Tr("To", "深度"), m_surveyTo);
    AddBoxRow(survey, Tr("Azimuth", "方位角"), m_azimuth);
    AddBoxRow(survey, dipLabel, m_dip);

    // `activated` fires on a user's choice and not on setCurrentIndex. Code that changes a
    // database selection must therefore call the matching handler itself, as SetDatabases, the
    // Select functions and LoadSettings do.
    connect(m_collarDatabase, &QComboBox::activated, this, [this](int) { OnCollarDatabaseChanged(); });
    connect(m_surveyDatabase, &QComboBox::activated, this, [this](int) { OnSurveyDatabaseChanged(); });
}

DrillHoleTableBoxes::~DrillHoleTableBoxes() = default;

void DrillHoleTableBoxes::SetDatabases(const std::vector<ZrDataBase*>& databases, bool refill)
{
    m_collarDatabase->clear();
    m_surveyDatabase->clear();
    // "None" takes index 0 and carries a null pointer; SurveyDatabase and SurveyChosen rely on
    // that position. The word is the same in both languages, so a saved "None" is found again
    // after a language change.
    m_surveyDatabase->addItem(Tr("None", "None"), QVariant::fromValue<void*>(nullptr));
    for (ZrDataBase* db : databases) {
        if (!db)
            continue;
        // The entry carries the raw pointer, so a listed database has to stay open as long as the
        // boxes may be asked for it.
        const QVariant data = QVariant::fromValue<void*>(db);
        m_collarDatabase->addItem(db->GetDbName(), data);
        m_surveyDatabase->addItem(db->GetDbName(), data);
    }
    m_collarDatabase->setCurrentIndex(m_collarDatabase->count() > 0 ? 0 : -1);
    m_surveyDatabase->setCurrentIndex(0);
    // Without a refill the column lists and their enabled state stay as they were, and the caller
    // has to run the two handlers before relying on them.
    if (!refill)
        return;
    OnCollarDatabaseChanged();
    OnSurveyDatabaseChanged();
}

ZrDataBase* DrillHoleTableBoxes::CollarDatabase() const
{
    const int i = m_collarDatabase->currentIndex();
    return i < 0 ? nullptr : static_cast<ZrDataBase*>(m_collarDatabase->itemData(i).value<void*>());
}

ZrDataBase* DrillHoleTableBoxes::SurveyDatabase() const
{
    const int i = m_surveyDatabase->currentIndex();
    // Index 0 is "None" and -1 is no selection; both give null.
    return i <= 0 ? nullptr : static_cast<ZrDataBase*>(m_surveyDatabase->itemData(i).value<void*>());
}

bool DrillHoleTableBoxes::SurveyChosen() const { return m_surveyDatabase->currentIndex() > 0; }

void DrillHoleTableBoxes::OnCollarDatabaseChanged()
{
    ZrDataBase* db = CollarDatabase();
    // With no collar database selected the column lists keep their present content.
    if (!db)
        return;
    // The typed elevation goes with the lists it was typed against.
    const QStringList names = CurrentLineChannelNames(db);
    FillBoxLists({m_collarId, m_collarX, m_collarY, m_elevation, m_totalDepth}, names);
    m_elevation->setEditText(QString());
    if (names.isEmpty())
        return;
    SelectBoxGuess(m_collarId, names, m_guesses.holeId);
    SelectBoxGuess(m_elevation, names, m_guesses.elevation);
    SelectBoxGuess(m_totalDepth, names, m_guesses.depth);
    // X and Y come from the database's own coordinate columns and not from keywords; -1 means it
    // has none. SelectChannel checks the range, as the index may lie beyond the columns of the
    // current line.
    if (const int x = db->GetXIndex(); x != -1)
        SelectChannel(m_collarX, x);
    if (const int y = db->GetYIndex(); y != -1)
        SelectChannel(m_collarY, y);
}

void DrillHoleTableBoxes::OnSurveyDatabaseChanged()
{
    const bool chosen = SurveyChosen();
    // Going back to "None" only disables the survey lists; their entries and selections remain,
    // but Channels and RegisterChecks ignore them.
    for (QComboBox* list : {m_surveyId, m_surveyTo, m_azimuth, m_dip})
        list->setEnabled(chosen);
    ZrDataBase* db = SurveyDatabase();
    if (!chosen || !db)
        return;
    const QStringList names = CurrentLineChannelNames(db);
    FillBoxLists({m_surveyId, m_surveyTo, m_azimuth, m_dip}, names);
    SelectBoxGuess(m_surveyId, names, m_guesses.surveyId);
    SelectBoxGuess(m_azimuth, names, m_guesses.azimuth);
    SelectBoxGuess(m_surveyTo, names, m_guesses.surveyTo);
    SelectBoxGuess(m_dip, names, m_guesses.dip);
}

// Returns false and leaves selection and lists alone when no entry has this name, whereas
// LoadSettings clears the selection in that case. Success refills the column lists, so choose
// columns only after this call.
bool DrillHoleTableBoxes::SelectCollarDatabase(const QString& name)
{
    const int i = FindBoxEntry(m_collarDatabase, name);
    if (i < 0)
        return false;
    m_collarDatabase->setCurrentIndex(i);
    OnCollarDatabaseChanged();
    return true;
}

bool DrillHoleTableBoxes::SelectSurveyDatabase(const QString& name)
{
    // "None" is an entry like the others, so passing that name turns the survey off.
    const int i = FindBoxEntry(m_surveyDatabase, name);
    if (i < 0)
        return false;
    m_surveyDatabase->setCurrentIndex(i);
    OnSurveyDatabaseChanged();
    return true;
}

void DrillHoleTableBoxes::SelectChannel(QComboBox* list, int channel)
{
    // Any index outside the list clears the selection: with 5 columns 0 to 4 are accepted, while
    // -1 and 5 both give -1.
    list->setCurrentIndex(channel >= 0 && channel < list->count() ? channel : -1);
}

void DrillHoleTableBoxes::SelectChannelByName(QComboBox* list, const QString& name)
{
    // An unknown name clears the box, replacing even a guess made earlier.
    list->setCurrentIndex(FindBoxEntry(list, name));
}

QStringList DrillHoleTableBoxes::ElevationEntries() const
{
    QStringList entries;
    entries.reserve(m_elevation->count());
    for (int i = 0; i < m_elevation->count(); ++i)
        entries << m_elevation->itemText(i);
    return entries;
}

// List positions are channel indices, as the lists are filled from CurrentLineChannelNames in
// channel order; -1 marks a column not chosen.
DrillHoleChannels DrillHoleTableBoxes::Channels() const
{
    DrillHoleChannels c;
    c.DrillHoleID = m_collarId->currentIndex();
    c.DrillHoleX = m_collarX->currentIndex();
    c.DrillHoleY = m_collarY->currentIndex();
    // Resolved from the text and not from currentIndex, because typing or setEditText can leave
    // the index on a column the text no longer names.
    const DrillElevation z = ElevationOfText(ElevationEntries(), m_elevation->currentText());
    c.DrillHoleZ = z.channel;
    c.DrillHoleZValue = z.value;
    c.DrillHoleDepth = m_totalDepth->currentIndex();
    // With "None" the survey fields keep the defaults of DrillHoleChannels, so leftover selections
    // in the disabled lists do not get through.
    if (SurveyChosen()) {
        c.SurveyID = m_surveyId->currentIndex();
        c.SurveyExtend = m_surveyTo->currentIndex();
        c.SurveyAzimuth = m_azimuth->currentIndex();
        c.SurveyDip = m_dip->currentIndex();
    }
    return c;
}

void DrillHoleTableBoxes::RegisterChecks(CZoralDialogEx& dialog) const
{
    // The elevation box is not among the checked ones. The survey lists are added only if a survey
    // is chosen at this moment, so call this once the choice is final.
    for (QComboBox* list : {m_collarDatabase, m_collarId, m_collarX, m_collarY, m_totalDepth})
        dialog.AddCheckComboBox(list, CZoralDialogEx::kTextNotEmpty, true);
    if (SurveyChosen())
        for (QComboBox* list : {m_surveyDatabase, m_surveyId, m_surveyTo, m_azimuth, m_dip})
            dialog.AddCheckComboBox(list, CZoralDialogEx::kTextNotEmpty, true);
}

void DrillHoleTableBoxes::LoadSettings(const zr::mapdlg::MapDialogSettings& s)
{
    // The database must be restored before its columns: the handler refills the lists and guesses
    // anew, which would wipe columns restored earlier.
    if (const QString name = DrillSettingText(s, kBoxDrillHoleDB); !name.isEmpty()) {
        m_collarDatabase->setCurrentIndex(FindBoxEntry(m_collarDatabase, name));
        OnCollarDatabaseChanged();
    }
    // A missing key keeps the guess made by the handler; a saved name that the list lacks clears
    // the box.
    const auto channel = [&s](QComboBox* list, const char* key) {
        if (const QString name = DrillSettingText(s, QString::fromLatin1(key)); !name.isEmpty())
            SelectChannelByName(list, name);
    };
    channel(m_collarId, "DrillHoleID");
    channel(m_collarX, "DrillHoleX");
    channel(m_collarY, "DrillHoleY");
    // Set as text, so a saved number comes back as well as a column name; Channels sorts out which
    // it is.
    if (const QString z = DrillSettingText(s, QStringLiteral("DrillHoleZ")); !z.isEmpty())
        m_elevation->setEditText(z);
    channel(m_totalDepth, "DrillHoleDepth");
    // Same order as for the collar: database, refill, then the four saved columns over the
    // guesses.
    if (const QString name = DrillSettingText(s, QStringLiteral("SurveyDB")); !name.isEmpty()) {
        m_surveyDatabase->setCurrentIndex(FindBoxEntry(m_surveyDatabase, name));
        OnSurveyDatabaseChanged();
    }
    channel(m_surveyId, "SurveyID");
    channel(m_surveyTo, "SurveyExtend");
    channel(m_azimuth, "SurveyAzimuth");
    channel(m_dip, "SurveyDip");
}

// Columns are stored by name and not by position, so they are found again after the database's
// columns were reordered. A box left empty is stored as empty text, which LoadSettings treats as
// missing.
void DrillHoleTableBoxes::SaveSettings(zr::mapdlg::MapDialogSettings& s) const
{
    s.SetText(kBoxDrillHoleDB, m_collarDatabase->currentText());
    s.SetText(QStringLiteral("DrillHoleID"), m_collarId->currentText());
    s.SetText(QStringLiteral("DrillHoleX"), m_collarX->currentText());
    s.SetText(QStringLiteral("DrillHoleY"), m_collarY->currentText());
    s.SetText(QStringLiteral("DrillHoleZ"), m_elevation->currentText());
    s.SetText(QStringLiteral("DrillHoleDepth"), m_totalDepth->currentText());
    s.SetText(QStringLiteral("SurveyDB"), m_surveyDatabase->currentText());
    s.SetText(QStringLiteral("SurveyID"), m_surveyId->currentText());
    s.SetText(QStringLiteral("SurveyExtend"), m_surveyTo->currentText());
    s.SetText(QStringLiteral("SurveyAzimuth"), m_azimuth->currentText());
    s.SetText(QStringLiteral("SurveyDip"), m_dip->currentText());
}

} // namespace zr::scene3d::drillholes
