#pragma once
// The main frame's "Section Grid" command (33303) on the active database.
class CMainFrame;

namespace zr {

// Hooks the section gridding dialog into the database tool commands.
void InstallSectionGridTool();

} // namespace zr
