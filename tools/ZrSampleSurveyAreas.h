#pragma once
// The planned follow-up survey of the samples: SurveyAreas.ply, two survey
// areas beside the sample survey (a U-shaped block whose east-west lines
// cross both arms, and a four-sided block to the east), and the layout
// dialog's remembered rows on the sample database (the two blocks at 100 m,
// and closer diagonal lines over Dipole.ply), so that Data Selection >
// Layout Survey Lines opens with their lines in the preview.
#include <QString>

namespace zr {

bool WriteSampleSurveyAreas(const QString& path, QString& error);
// Remembers the rows in the settings of the database at `databasePath`;
// the polygon files are those of `folder`.
bool WriteSampleSurveyLayout(const QString& databasePath, const QString& folder, QString& error);

} // namespace zr
