#pragma once
// The main frame's section and integrated map windows: the frame maker of
// the section template, Save (33254) and Close (33255), the workspace tree's
// entries of "Section Map" (10480-10493) and "Integrated Map" (10550-10562),
// the ways in (opening by path with the offer to restore the backup, Open
// Section Map 33263 and Open Integrated Map 33253, New Section Map 33262 and
// New Integrated Map 33252) and the new section map the builders fill.
// Installed once per main frame, before any project opens.
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "map/model/Geometry.h"
#include "section/frame/CChildFrameSec.h"

class CMainFrame;

namespace zr {

class ZrPageDocument;
class ZrPageView;

// Recovery modes of the open-by-path operations when the backup exists.
inline constexpr int kSecRecoveryAsk = -1;    // ask (once per batch of opens)
inline constexpr int kSecRecoveryKeep = 0;    // leave both files alone
inline constexpr int kSecRecoveryRestore = 1; // restore without asking

// Commands.
inline constexpr int kSecCmdSave = 33254;
inline constexpr int kSecCmdClose = 33255;
inline constexpr int kSecCmdNewSection = 33262;
inline constexpr int kSecCmdOpenSection = 33263;
inline constexpr int kSecCmdNewIntegrated = 33252;
inline constexpr int kSecCmdOpenIntegrated = 33253;

// The page of a new section or integrated map (centimetres).
struct NewSectionPage {
    QString paperName = QStringLiteral("Define");
    int layout = 0;
    double width = 29.7;
    double height = 21.0;
    // In the order the page set-up holds them.
    double topMargin = 0.0;
    double leftMargin = 0.0;
    double bottomMargin = 0.0;
    double rightMargin = 0.0;
    // The page rectangle, the map-frame data rectangle and the root view's.
    model::D2DBox mainView{0.0, 29.7, 0.0, 21.0};
    // The root view: named after the file, framed in this colour (0x00BBGGRR)
    // with this spacing inside its frame (centimetres; negative: untouched).
    QString rootViewName;
    unsigned int frameColor = 0x00939393u;
    double frameSize = -1.0;
};

// What the section windows are made of. The section document and view live
// above this folder and install themselves here; tests install stand-ins.
struct SectionWindowMakers {
    // An empty section document.
    std::function<std::unique_ptr<ZrPageDocument>()> document;
    // A view for a section document.
    std::function<ZrPageView*()> view;
    // Gives a document made by `document` its first page laid out as `page`,
    // with `path` as its file, stamped as new; false when it could not.
    std::function<bool(ZrPageDocument& doc, const QString& path, const NewSectionPage& page)> newPage;
};
void SetSectionWindowMakers(SectionWindowMakers makers);

// New Section Map and New Integrated Map ask for the page through this (the
// page set-up dialog); nullopt: cancelled. Without one nothing is made.
using SectionPageSetupAsker = std::function<std::optional<NewSectionPage>(CMainFrame& main)>;
void SetSectionPageSetupAsker(SectionPageSetupAsker asker);

// Installs the section window commands into `frame`; installing twice is
// harmless.
void InstallSectionWindows(CMainFrame& frame);

// The section windows of `frame` of a kind (Unset: both), the active first,
// then from the most recently activated; hidden ones included.
std::vector<CChildFrameSec*> SectionWindows(const CMainFrame& frame, SecMapKind kind);

// Opens a section (or integrated) map file in a new window of that kind.
// A window of the same kind showing the file is activated instead (false).
// With a backup beside the file, `recoveryMode` decides whether it replaces
// the map first (one rename; asked once per batch); the backup of a map
// another program holds is left alone. An empty, damaged, foreign or newer
// file opens no window (the message names path and reason). True when a
// new window shows the map.
bool OpenSectionMapFile(CMainFrame& frame, const QString& path, int recoveryMode = kSecRecoveryAsk);
bool OpenIntegratedMapFile(CMainFrame& frame, const QString& path, int recoveryMode = kSecRecoveryAsk);
// Open Section Map / Open Integrated Map: a multiple-selection file question
// in the project folder, each file opened in order, then the batch answer
// forgotten. The number of windows opened.
int OnOpenSectionMaps(CMainFrame& frame, SecMapKind kind);

// Close all of a kind: CloseMap on every window of the kind, the active
// first; stops at the first that stays open (false then).
bool CloseSectionFrames(CMainFrame& frame, SecMapKind kind);
// Deletes the files of every window of a kind and closes them.
bool DeleteSectionFrames(CMainFrame& frame, SecMapKind kind);
// Hides every window of the kind (tree image 5); shows them again (image 6
// or 7).
void HideSectionFrames(CMainFrame& frame, SecMapKind kind);
void ShowSectionFrames(CMainFrame& frame, SecMapKind kind);

// Makes a new map of `kind` at `path` laid out as `page`, saves it at once
// and shows it. An open window of the kind on that path is offered to be
// deleted first (No keeps it and makes nothing); an existing file is
// offered to be overwritten, and it stays as it was until the new map is
// renamed over it. Null when nothing was made.
ZrPageDocument* CreateSectionMap(CMainFrame& frame, const QString& path, SecMapKind kind, NewSectionPage page);
// New Section Map / New Integrated Map for a chosen path: the page set-up
// question, then CreateSectionMap.
ZrPageDocument* NewSectionMapWithPageSetup(CMainFrame& frame, const QString& path, SecMapKind kind);
// The builders' new section map: a save question for the path, then a
// 29.7 x 21 cm page without margins whose root view is named after the file
// and framed in RGB(147, 147, 147). Null when cancelled or refused.
ZrPageDocument* NewSectionMap(CMainFrame& frame);

} // namespace zr
