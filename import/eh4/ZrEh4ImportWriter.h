#pragma once
// Writes an EH4 station set into a database as one new line with one row
// per station: the station name in a text column, X, Y and elevation in
// numeric columns, and one array per quantity whose element k belongs to
// frequency k of the set's ascending frequency union. A station that lacks
// a frequency leaves that element missing in its row.
//
// The run is all or nothing: a failure or a cancel puts the database back
// as it was before (its earlier unsaved edits included) and says so.
#include <QString>
#include <QStringList>

#include <functional>

class ZrDataBase;
class Eh4StationReader;

struct Eh4ImportNames {
    QString line;      // "L1": type letter and number
    QString id;        // text column of the station names
    QString x, y, elevation;
    QString frequency; // array of the frequencies
    // Data type 0: ResXY, PhaseXY, ResYX, PhaseYX.
    // Data type 1: ZXXReal, ZXXImag, ZXYReal, ZXYImag, ZYXReal, ZYXImag, ZYYReal, ZYYImag.
    QStringList arrays;
};

struct Eh4ImportResult {
    enum Outcome {
        StayOpen,  // nothing changed; the user can fix the names and retry
        Written,   // the line was written and made current
        Cancelled, // the user cancelled: the database is as it was before
        Failed,    // failed while writing: the database is as it was before
    };
    Outcome outcome = StayOpen;
    QString message; // for the user; empty after a plain success
    int line = -1;
    int rows = 0;
};

class ZrEh4ImportWriter {
public:
    enum DataType { kResistivityPhase = 0, kImpedance = 1 };

    explicit ZrEh4ImportWriter(ZrDataBase& db) : m_db(db) {}

    // Progress: begin(caption, delay ms), step(done, total) answering false
    // to cancel, end(). Any may be empty.
    struct Progress {
        std::function<void(const QString&, int)> begin;
        std::function<bool(long long, long long)> step;
        std::function<void()> end;
    };
    void SetProgress(Progress progress) { m_progress = std::move(progress); }

    // `names.arrays` must hold 4 names for data type 0 and 8 for data type 1.
    Eh4ImportResult Write(const Eh4StationReader& set, int dataType, const Eh4ImportNames& names);

    // Decimal places of the frequency elements for the smallest positive
    // frequency: enough to show its four significant digits, at least 2
    // (0.0101 gives 5, 0.005 gives 6, 1000 gives 2). Zero, negative and
    // non-finite frequencies give 2.
    static int FrequencyDecimals(double smallest);
    // The line's type and number from the proposed name: "L1" is type
    // "Line" number "1"; a name of no known type keeps the whole name as the
    // number, except that a leading "D"/"d" is the "Defined" letter.
    static void SplitLineName(const QString& name, QString& type, QString& number);

private:
    ZrDataBase& m_db;
    Progress m_progress;
};
