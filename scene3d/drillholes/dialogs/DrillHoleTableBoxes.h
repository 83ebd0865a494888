#pragma once
// The "Collar Parameters" and "Survey Parameters" group boxes of the
// drill-hole drawing dialog and of the trace coordinate extraction: the
// collar and survey databases, their channel lists with the channels guessed
// from their names, and the choices read back as DrillHoleChannels.
//
// Channel lists hold the channel names of the database's current line in
// channel order (surrounding blanks removed), so an entry's index is its
// channel index. Guesses compare names with keywords ignoring case; each list
// takes the first channel whose name contains one of its keywords.
#include "scene3d/drillholes/DrillHoleTypes.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class CZoralDialogEx;
class QComboBox;
class QGroupBox;
class QWidget;
class ZrDataBase;

namespace zr::mapdlg {
class MapDialogSettings;
}

namespace zr::scene3d::drillholes {

// The keywords a channel list is guessed with.
struct DrillChannelGuesses {
    QStringList holeId{QStringLiteral("Number"), QStringLiteral("id")};
    QStringList elevation{QStringLiteral("Elevation"), QStringLiteral("elev"), QStringLiteral("z")};
    QStringList depth{QStringLiteral("Depth")};
    QStringList surveyId{QStringLiteral("Number"), QStringLiteral("id")};
    QStringList surveyTo{QStringLiteral("to")};
    QStringList azimuth{QStringLiteral("Azimuth")};
    QStringList dip{QStringLiteral("Inclination"), QStringLiteral("dip")};
};
// The drawing dialog also takes a reduced level ("RL") for the elevation.
DrillChannelGuesses DrawingChannelGuesses();
DrillChannelGuesses ExtractionChannelGuesses();

// Index of the first name containing one of `keywords` (ignoring case); -1.
int GuessChannel(const QStringList& names, const QStringList& keywords);

// The channel names of the database's current line, trimmed, in channel
// order; empty without a current line.
QStringList CurrentLineChannelNames(ZrDataBase* db);

// The elevation typed or chosen in the "Elevation" box: the entry whose text
// equals `text` as a whole (ignoring case) gives its channel and 0; any other
// text gives -1 and its value when it is a number, else 0.
struct DrillElevation {
    int channel = -1;
    double value = 0.0;
};
DrillElevation ElevationOfText(const QStringList& entries, const QString& text);

class DrillHoleTableBoxes : public QObject {
    Q_OBJECT
public:
    // Control ids of the boxes.
    static constexpr int kCollarDatabase = 2608;
    static constexpr int kCollarId = 1343;
    static constexpr int kCollarX = 1344;
    static constexpr int kCollarY = 1345;
    static constexpr int kElevation = 1346;
    static constexpr int kTotalDepth = 1347;
    static constexpr int kSurveyDatabase = 1348;
    static constexpr int kSurveyId = 1349;
    static constexpr int kSurveyTo = 1350;
    static constexpr int kAzimuth = 1351;
    static constexpr int kDip = 1352;

    // Makes both group boxes as children of `owner`; the caller places
    // them. `dipLabel` names the dip list ("Dip" or "Inclination").
    DrillHoleTableBoxes(QWidget* owner, DrillChannelGuesses guesses, const QString& dipLabel);
    ~DrillHoleTableBoxes() override;

    // Fills "Collar Database" with the open databases by name (nulls
    // skipped) and "Survey Database" with "None" and the same databases;
    // selects the first entry of each and, with `refill`, refills both
    // channel groups.
    void SetDatabases(const std::vector<ZrDataBase*>& databases, bool refill = true);

    // A change of "Collar Database": nothing without a chosen database;
    // otherwise the five lists are emptied, refilled and guessed, and X and
    // Y take the database's own X and Y channels when it has them.
    void OnCollarDatabaseChanged();
    // A change of "Survey Database": "None" (or nothing) disables the four
    // lists and leaves them as they are; a database enables, refills and
    // guesses them.
    void OnSurveyDatabaseChanged();

    // Selects the database entry named `name` (whole text, ignoring case)
    // and refills its channels; false (selection kept) when there is none.
    bool SelectCollarDatabase(const QString& name);
    bool SelectSurveyDatabase(const QString& name);
    // Selects a channel by index (nothing selected for an index the list
    // does not hold) or by name (whole text, ignoring case).
    static void SelectChannel(QComboBox* list, int channel);
    static void SelectChannelByName(QComboBox* list, const QString& name);

    ZrDataBase* CollarDatabase() const;
    // Null for "None".
    ZrDataBase* SurveyDatabase() const;
    bool SurveyChosen() const;

    // The channel choices: selections of the lists, the elevation by
    // ElevationOfText, and -1 for every survey channel under "None".
    DrillHoleChannels Channels() const;

    // The input checks of OK: the collar database and its hole ID, X, Y and
    // total depth lists must not be empty; the survey database and its four
    // lists as well when a survey database is chosen. The elevation is free.
    void RegisterChecks(CZoralDialogEx& dialog) const;

    // The eleven keys the two dialogs share: DrillHoleDB, DrillHoleID,
    // DrillHoleX, DrillHoleY, DrillHoleZ, DrillHoleDepth, SurveyDB, SurveyID,
    // SurveyExtend, SurveyAzimuth, SurveyDip. Restoring a database refills
    // its channels before the channel keys apply; a name that no entry has
    // leaves that list without a selection.
    void LoadSettings(const zr::mapdlg::MapDialogSettings& settings);
    void SaveSettings(zr::mapdlg::MapDialogSettings& settings) const;

    QGroupBox* m_collarGroup = nullptr;
    QGroupBox* m_surveyGroup = nullptr;
    QComboBox* m_collarDatabase = nullptr;
    QComboBox* m_collarId = nullptr;
    QComboBox* m_collarX = nullptr;
    QComboBox* m_collarY = nullptr;
    QComboBox* m_elevation = nullptr; // editable: a channel or a typed number
    QComboBox* m_totalDepth = nullptr;
    QComboBox* m_surveyDatabase = nullptr;
    QComboBox* m_surveyId = nullptr;
    QComboBox* m_surveyTo = nullptr;
    QComboBox* m_azimuth = nullptr;
    QComboBox* m_dip = nullptr;

private:
    QStringList ElevationEntries() const;

    DrillChannelGuesses m_guesses;
};

} // namespace zr::scene3d::drillholes
