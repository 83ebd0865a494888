#pragma once
// The remembered survey areas of the layout dialog, kept in the XML settings
// of a database (root "DataSel", element "DataSel:AreaWiring"): one set of
// keys per row, "AreaWiring:PlyPath0" ..., and the output choice.
#include <QString>

#include <vector>

#include "processing/survey/SurveyLayout.h"

class ZrDataBase;

namespace survey {

struct AreaWiringSettings {
    std::vector<AreaWiringParam> rows;
    // The "Save as" entry and the output file name; -1 and empty when none
    // is stored.
    int saveType = -1;
    QString saveName;
};

// Writes every key and saves the settings file. False without a database or
// when the file could not be written.
bool SaveAreaWiringSettings(ZrDataBase* db, const AreaWiringSettings& settings);

// The stored rows, in stored order. Only rows whose polygon path key exists
// are read (the stored row count alone is not trusted: a damaged file could
// name any count). A value that is empty or missing keeps the field's
// default. Nothing without a database.
AreaWiringSettings LoadAreaWiringSettings(ZrDataBase* db);

} // namespace survey
