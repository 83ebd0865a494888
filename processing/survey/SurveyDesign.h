#pragma once
// Survey design commands: "Layout Survey Lines" of the database commands and
// the aeromagnetic "Wiring " item run the same layout dialog.

namespace survey {

// Hooks the layout dialog into the database commands and the processing
// registry. Called once at start-up, before the processing commands.
void InstallSurveyDesign();

} // namespace survey
