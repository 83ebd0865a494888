#pragma once
// The processing functions as data: one row per dialog function (its call
// shape, the kernel family that carries it or NotAvailable with the reason),
// and the command ids that call them. The launch frame (ProcessingLaunch.h)
// looks a command up here, builds the call and runs what Resolve gives.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

class CMainFrame;
class CDlgGridView;
class ZrDataBase;
namespace zrtool {
class ZrToolRun;
}

namespace zr::proc {

// What a function is handed and what the frame does after it.
enum class CallShape : std::uint8_t {
    Single,         // the database; refresh
    Report,         // the database; nothing afterwards
    Result,         // the database, a result path; refresh, then open the result
    ResultOnly,     // the database, a result path; open the result
    ResultFirst,    // the database, a result path; open the result, then refresh
    List,           // the open databases, the database; refresh
    ListResult,     // the open databases, the database, a result path; refresh, then open
    ListResultOnly, // the open databases, the database, a result path; open
    Grids,          // the open grids and the active one's index, the database; refresh
    TwoResults,     // the database, two result paths; open the first, then the second
    Plain,          // the main frame only; nothing afterwards
    Special,        // a flow of its own (3-D modelling, Euler)
    SameAs,         // runs another command
};

// The kernel family that carries a function.
enum class Kernel : std::uint8_t {
    NotAvailable,
    ProfileFilters,       // space-domain profile filters
    WavenumberFilters,    // wavenumber-domain profile filters
    ReferenceReadings,    // base stations, drift, meter calibration
    GravityReductions,
    ReferenceField,       // the geomagnetic reference field
    SensorCorrections,    // lag, heading, towfish, two sensors
    Levelling,            // crossovers and levelling
    QualityControl,       // statistics and reports
    LineEditing,          // line and array editing
    Euler,
    Transforms,           // MT, EM and DC transforms
    Prisms,               // prism modelling and terrain corrections
    LayeredEarth,         // 1-D layered-earth modelling and inversion
    SurveyLayout,         // the survey-line layout
};

// Presets of the profile filters.
enum ProfileFilterVariant : int {
    kMovingAverage = 0,
    kCurveSmoothing,
    kArrayMovingAverage,
    kArrayCurveSmoothing,
    kSplineFilter,
    kRegionalField,
    kTrackFitting,
};
// Added to a variant for the presets of the artifact-detection menu (ground
// magnetic surveys for buried objects).
inline constexpr int kArtifactPreset = 100;

// One dialog function.
struct ProcessingFunction {
    const char* name;     // the key: "MovingAverageDlg"
    const char* library;  // the group it belongs to (README list, help)
    CallShape shape;
    Kernel kernel;        // NotAvailable: answered by NotAvailable with `reason`
    int variant;          // the family's preset
    // NotAvailable rows that are never built: why (English; one of the
    // kReason texts below). Null for a row whose family comes later: its
    // reason is that family's "not built yet" text (NotAvailableReason).
    const char* reason;
    // The family that will carry a NotAvailable row (NotAvailable when none
    // will): turning the row on is setting `kernel` to it.
    Kernel planned = Kernel::NotAvailable;
};

// The reasons of the rows that are never built.
inline constexpr const char* kReasonUndescribed =
    "What this tool computes is not described; it is not part of this build.";
inline constexpr const char* kReasonNeedsEngine =
    "It needs a 2-D or 3-D modelling and inversion engine, with its model editors, which this build does not "
    "include.";
inline constexpr const char* kReasonUnreachable = "It is not reachable from this build's menus.";

// One command id: the function it calls, or the command it runs (SameAs).
struct ProcessingCommand {
    int id;
    const char* function; // null for SameAs
    int sameAs;           // SameAs only
};

// Everything one call of a function may be handed, as its shape passes it.
struct ProcCall {
    CMainFrame* frame = nullptr;
    const ProcessingFunction* function = nullptr;
    int commandId = 0;
    // The item's menu text without '&' marks (its prompt when it has none).
    QString caption;

    // The database shapes: the database of the window the command started
    // from (owned by that window), its spreadsheet view, and the frame's run
    // over it: checkpoint taken and the window busy. A function that runs a
    // worker hands `run` on so a cancel returns to the same checkpoint.
    ZrDataBase* db = nullptr;
    CDlgGridView* view = nullptr;
    zrtool::ZrToolRun* run = nullptr;

    // List shapes: the open databases in workspace-tree order (a copy; the
    // databases are shared and read-only to the function).
    std::vector<ZrDataBase*> databases;
    // Grids and the Euler flows: the open grids' paths in tree order and the
    // index of the active one (0 when the active window is none of them).
    QStringList grids;
    int activeGrid = 0;

    // Result paths (empty until the function fills them) and, for the 3-D
    // modelling flows, the result sets' statuses (0 for a set produced) and
    // voxel paths; the derivative flow's four grid paths.
    QString result[2];
    int status[2] = {-1, -1};
    QString voxel[2];
    QString derivative[4];
    // The Euler flows.
    QString projectDir;
    QString eulerIni;
    // The coordinate system of the grids the run wrote, when it knows one:
    // the frame reopens them in it.
    QString gridCsName;
    QString gridProj4;

    // Files the run created: removed by the frame when it returns -1.
    std::vector<QString> created;
    void NoteCreated(const QString& path) { created.push_back(path); }
};

// -1: cancelled, nothing taken over; any other value: the run ended.
using ProcFunction = std::function<int(ProcCall&)>;

class ProcessingRegistry {
public:
    static std::span<const ProcessingFunction> Functions();
    static std::span<const ProcessingCommand> Commands();
    static const ProcessingFunction* FindFunction(std::string_view name);
    static const ProcessingCommand* FindCommand(int id);
    // The function a command id calls (null for SameAs rows and unknown ids).
    static const ProcessingFunction* FunctionOfCommand(int id);

    // A kernel family's implementation, installed by the dialogs library.
    static void SetKernel(Kernel kernel, ProcFunction fn);
    static bool HasKernel(Kernel kernel);
    // Tests: replaces one function (an empty `fn` removes the override).
    static void SetOverride(const QString& name, ProcFunction fn);
    static void ClearOverrides();
    // What runs for `function`: its override, else its kernel when
    // installed, else NotAvailable.
    static ProcFunction Resolve(const ProcessingFunction& function);
    // Whether Resolve gives more than NotAvailable.
    static bool IsAvailable(const ProcessingFunction& function);
};

// Why `function` is not available, in English or in Chinese: its own reason,
// else the "not built yet" text of the family it waits for.
QString NotAvailableReason(const ProcessingFunction& function, bool english);
// "“<caption>” is not available in this build." and `reason` on a second line
// (Chinese when `english` is false).
QString NotAvailableText(const QString& caption, const QString& reason, bool english);

// Says that the function of `call` is not available in this build (with its
// reason) through the message seam, captioned with the call's caption, in the
// language of the settings, and returns -1.
int NotAvailable(ProcCall& call);

} // namespace zr::proc
