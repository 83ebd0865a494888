#pragma once
// The station files of an EH4 survey line.
//
// The survey folder holds an index file (named "@") and one impedance file
// per station. The index file's first non-empty line is a header; each
// further non-empty line is "<token> RX=<x> RY=<y> RZ=<elevation>" (keys in
// any case, other keys ignored), and the station's impedance file is
// "Z<token>" beside the index file. An impedance file holds pairs of rows,
// one pair per frequency:
//
//   freq  -  rhoXY  phaseXY  -  rhoYX  phaseYX
//   ZXXre ZXXim ZXYre ZXYim ZYXre ZYXim ZYYre ZYYim
//
// Lines of both files are cut at 2047 characters (the rest of a longer line
// is skipped) and trimmed; empty lines are ignored. A pair whose twelve
// values are all zero holds no measurement and is dropped.
//
// What is read never allocates beyond what the files hold: every list grows
// by one entry per pair actually read.
#include <QString>
#include <QStringList>

#include <vector>

#include "libs/linedb/ZrRecords.h"

// The database's missing value: unreadable numbers and missing coordinates
// take it.
inline constexpr double kEh4NullValue = ZR_NULL_VALUE;

struct Eh4Station {
    QString name; // "Z" followed by the station token
    double x = kEh4NullValue;
    double y = kEh4NullValue;
    double elevation = kEh4NullValue;
    // One entry per stored pair, in file order; all of the same length.
    std::vector<double> frequency;
    std::vector<double> resXY, phaseXY, resYX, phaseYX;
    std::vector<double> zxxRe, zxxIm, zxyRe, zxyIm, zyxRe, zyxIm, zyyRe, zyyIm;

    int PairCount() const { return static_cast<int>(frequency.size()); }
};

class Eh4StationReader {
public:
    // Reads the index file and the impedance files of its stations. False
    // only when the index file cannot be opened (the set is then empty).
    // Stations whose impedance file is missing, cannot be opened or holds no
    // stored pair are left out without a message (CountStations reports the
    // files). Replaces whatever the set held.
    bool Read(const QString& indexPath);

    // Counts the station lines of the index file (0 when it cannot be
    // opened); `unreadable` receives, in index order, the full path of every
    // impedance file that is missing or cannot be opened. Those stations
    // still count. Uses nothing of the set.
    static int CountStations(const QString& indexPath, QStringList& unreadable);
    // The same, telling the user about the unreadable files in one message.
    static int CountStations(const QString& indexPath);
    // The message CountStations shows for these files ("" when none). Very
    // long lists are cut so that the box fits on a screen.
    static QString UnreadableFilesMessage(const QStringList& unreadable);

    // Reads one impedance file into the lists of `station` (appending). True
    // when at least one pair was stored.
    static bool ReadImpedanceFile(const QString& path, Eh4Station& station);

    int GetFrequencyCount() const { return static_cast<int>(m_frequencies.size()); }
    // Index of the union entry exactly equal to `frequency`, or -1.
    int FindFrequency(double frequency) const;

    const std::vector<Eh4Station>& Stations() const { return m_stations; }
    // Every station's frequencies, each value once, ascending.
    const std::vector<double>& Frequencies() const { return m_frequencies; }

    // The impedance file of a station token next to the index file.
    static QString ImpedancePath(const QString& indexPath, const QString& token);

private:
    std::vector<Eh4Station> m_stations;
    std::vector<double> m_frequencies;
};
