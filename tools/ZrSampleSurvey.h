#pragma once
// The synthetic ground magnetic survey of the samples, written with the
// program's own database writer:
//   MagSurvey.zdb  20 east-west lines of 2,000 readings 5 m apart, 100 m
//                  between lines, walked over four days (five lines a day
//                  from 08:00, a reading every 3 s): X, Y, elevation Z, the
//                  day (Date), the time of day (Time), total field Mag
//                  (regional field, two buried dipoles, noise) and the array
//                  Sensor[1..10] (the field seen by ten sensors stacked
//                  0.5 m apart above the first), each value as measured to
//                  its column's decimals;
//   MagFlight.zdb  the same readings recorded as one line (one flight, the
//                  lines in the order they were walked) with the text
//                  column LineName holding each reading's line name, for
//                  trying out the tools that cut or gather lines by name;
//   Dipole.ply     a polygon around the strong, shallow dipole, for the
//                  polygon masks;
//   SurveyNotes.txt  the field notes, for a block of text on a map sheet;
//   Sample.zr      the project, listing both databases.
// The noise comes from a fixed seed: every build writes the same values.
#include <QString>

namespace zr {

// `v` as a reading holds it: the double its text with `decimals` decimals
// reads back as, so the text written for it gives it back exactly.
double SampleFixed(double v, int decimals);
// `v` to three significant digits, as a receiver's export gives readings.
double SampleThreeDigits(double v);
// Removes a sample database and its companions (backup, settings), so that
// a new sample replaces it as a whole.
void RemoveSampleDatabase(const QString& path);
// The time of day (decimal hours) of a whole second, as the "hh:mm:ss" time
// format reads its text.
double SampleTimeOfDay(int seconds);

// The survey's total field (nT) at a position `lift` metres above the
// ground: the regional field and the two buried dipoles, without noise.
double SampleTotalField(double east, double north, double lift);

// Writes the survey database at `path` (replacing one that is there).
bool WriteSampleSurvey(const QString& path, QString& error);

// Writes the polygon file around the survey's strong dipole at `path`: one
// octagon of 300 m radius about its centre.
bool WriteSampleDipolePolygon(const QString& path, QString& error);

// Writes the survey at `surveyPath` again as one line "DFlight1" at
// `flightPath` (replacing one that is there): the same columns, then the
// text column "LineName" with each reading's line name ("L1000").
bool WriteSampleFlight(const QString& surveyPath, const QString& flightPath, QString& error);

// Writes the survey at `databasePath` as comma-separated text: a header row
// ("Line" and the channel names), then one row a reading, the line named by
// its type letter and number, dates and times in their columns' formats
// ("2024/12/10", "08:00:03"), numbers with their columns' decimals and no
// exponent ("500000.00"); CR LF line ends.
bool WriteSampleSurveyCsv(const QString& databasePath, const QString& csvPath, QString& error);

// Writes the field notes of the survey at `path` (replacing a file that is
// there): a few lines of plain UTF-8 text for placing on a map sheet as a
// block of text.
bool WriteSampleSurveyNotes(const QString& path, QString& error);

} // namespace zr
