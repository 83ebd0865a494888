#pragma once
// The commands that bring other programs' files onto maps: the vector-file
// imports (DXF, shapefile, MapGIS, MapInfo), the picture import and the
// labels read from a text file.
class CMainFrame;

namespace zr::mapimport {

// Registers every import command with `frame`.
void InstallMapImportCommands(CMainFrame& frame);

// Each family registers its own commands.
void InstallVectorImportCommands(CMainFrame& frame); // Import DXF File, Import SHP, Import MapGIS Ascii, Import MapInfo
void InstallImageImportCommands(CMainFrame& frame);  // Image Import
void InstallLabelFileCommands(CMainFrame& frame);    // Labeling Values by File

} // namespace zr::mapimport
