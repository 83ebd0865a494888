#pragma once
// The line-job runner: carries a kernel over lines of the database of a
// processing call, one line at a time, on a worker thread.
//
// What every processing tool that turns input columns into output columns
// line by line shares:
//   - the checks that speak to the user, made on the user-interface thread
//     before the worker starts (a missing or text input, arrays of different
//     sizes, a window longer than a line, a protected or text output, an
//     output onto an input, which is asked first); a refused run leaves the
//     database as it was;
//   - the output columns (an existing one of that name reused, a new one
//     added with the unit of the input it follows; an output that follows an
//     array input is an array of as many elements);
//   - the run on a worker with the window's busy key and the checkpoint of
//     the call: a cancel, a failing kernel or an exception returns the
//     database to where it was (the user's earlier unsaved edits kept);
//   - bulk reads and writes: each column of a line is read whole and written
//     whole, all inside one write-through bulk change (each output goes to
//     the journal as it is written, committed at the end; a write that fails
//     fails the run); array columns element by element, one read and one
//     write per element;
//   - progress per line and element, and Cancel (per batch of lines for a
//     job whose lines run side by side);
//   - after a run, each output drawn beside its input in every profile pane
//     of the window that shows the input.
// The caller refreshes the window (the launch frame does after a result
// other than -1).
#include <QString>

#include <functional>
#include <span>
#include <vector>

class CDlgProgressVastel;

namespace zrtool {
class ZrToolSettings;
}

namespace zr::proc {

struct ProcCall;

// One input: a column, or an array (by its label), whose elements the kernel
// gets one at a time.
struct LineJobInput {
    QString name;
    bool array = false;
};

// One output column, following input `like`: it takes that input's unit and,
// when the input is an array, is an array of as many elements. A job with
// array inputs has every output follow an array input.
struct LineJobOutput {
    QString name;
    int like = 0;
    // The unit of a new or reused column when it is not the input's (mGal
    // from positions, m/h from times): empty takes the input's.
    QString unit = QString();
};

// What the kernel gets for one line (and one element of the array inputs).
struct LineInputs {
    int line = -1;
    // The line's name as the user knows it ("L1000"), for messages.
    QString lineName;
    int element = 0;  // 0-based element of the array inputs; 0 without arrays
    int elements = 1; // element count of the array inputs; 1 without arrays
    // One span per input, in the job's order, each as long as the line
    // (samples past a column's end are null).
    std::vector<std::span<const double>> columns;
};

// Where the kernel writes: one span per output, as long as the line, filled
// with the null value before the call.
struct LineOutputs {
    std::vector<std::span<double>> columns;
    // Why the kernel failed (it returned false), for the user.
    QString error;
};

// Runs on the worker thread; false stops the run (the database restored).
using LineKernel = std::function<bool(const LineInputs&, LineOutputs&)>;

struct LineJob {
    // Caption of the messages (the command's menu text).
    QString caption;
    // Line indices, in the order they are processed.
    std::vector<int> lines;
    std::vector<LineJobInput> inputs;
    std::vector<LineJobOutput> outputs;
    // A line with fewer samples than this is refused (0: no check), with
    // `tooShortText` filled with the line's name (%1) and sample count (%2).
    int minSamples = 0;
    QString tooShortText;
    LineKernel kernel;
    // Runs the kernel on several lines at once: a batch of lines is read in
    // line order, the kernel runs on the batch's lines on the job's threads
    // (while the next batch is read; threads are added while the kernels
    // take longer than the reads), and their outputs are written in line
    // order; progress and Cancel per batch. The first line in line order whose kernel fails decides the
    // message, as in the one-line-at-a-time run. Only for a reentrant kernel:
    // it may run on several threads at once and touches nothing but its
    // arguments (no database, no shared state it changes). A job with array
    // inputs runs one line at a time whatever this says.
    bool parallelLines = false;
    // Called on every poll of the progress dialog (tests press its Cancel).
    std::function<void(CDlgProgressVastel&)> onPoll;
};

enum class LineJobResult {
    Done,      // every line written
    Refused,   // a check said no (the user was told); the database unchanged
    Cancelled, // the user cancelled; the database as it was
    Failed     // a kernel failed or threw (the user was told); the database as it was
};

// Runs `job` over call.db. With call.run (the launch frame's tool run) the
// work belongs to it: a cancel or failure cancels it, a completed run leaves
// it to the caller to commit; without, the runner opens and ends a run of its
// own with the busy key of call.view's window. `outputColumns` receives the
// output columns (array outputs element by element) after Done.
LineJobResult RunLineJob(ProcCall& call, const LineJob& job, std::vector<int>* outputColumns = nullptr);

// The output names the user gave last time (keys "Output" and "Output2" of
// `remembered`) replace the proposed ones; a second output is only taken
// where the tool proposes one.
void ApplyRememberedOutputs(const zrtool::ZrToolSettings& remembered, QString& output, QString& output2);

} // namespace zr::proc
