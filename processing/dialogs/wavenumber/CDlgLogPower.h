#pragma once
// The log power spectrum of profiles with depths from the user's segments,
// and the matched filter that splits a profile into the parts of a deep and
// a shallow source ensemble, from two segments of that spectrum.
//
// Both read the chosen lines' input column and their X and Y (distance along
// the line); wavenumbers are typed and shown in radians per kilometre.
// CDlgLogPower asks the parameters of either: the input column, the
// segments (up to three for the spectrum; deep and shallow for matched
// filtering), the null gap bridged, the outputs of matched filtering and the
// lines. OK checks the entries and closes; the caller runs with Params().
#include <QString>

#include <array>
#include <functional>
#include <vector>

#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/processing/filters/LogPower.h"
#include "libs/processing/qc/QcReport.h"
#include "processing/dialogs/LineJobRunner.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class ZrDataBase;

namespace zr::proc {

struct ProcCall;
struct ProcessingFunction;

constexpr int kSpectrumSegments = 3;

struct SpectrumParams {
    bool matched = false; // matched filtering (else the spectrum)
    QString input;
    // Segments in radians per kilometre; a segment with kMax ≤ kMin is not
    // used. Matched filtering: [0] deep, [1] shallow.
    std::array<double, kSpectrumSegments> kMin{};
    std::array<double, kSpectrumSegments> kMax{};
    int gap = 0; // null gaps bridged, in samples
    QString output;  // matched filtering: the regional (deep) part
    QString output2; // matched filtering: the residual (shallow) part
    int scope = 0;
};

// What the dialog proposes for `function` on `db`: the remembered entries,
// else the first numeric data column and segments spread over the first
// line's wavenumbers.
SpectrumParams ProposedSpectrumParams(ZrDataBase& db, const ProcessingFunction& function);
void RememberSpectrumParams(ZrDataBase& db, const ProcessingFunction& function, const SpectrumParams& params);
// "<input>_MFReg" and "<input>_MFRes".
QString SpectrumOutputName(const SpectrumParams& params, bool second = false);

// The spectrum of `lines` (their runs averaged) into `spectrum`; false with
// `error` when the database has no X and Y, the input is missing or no line
// has a run long enough. `step(done, total)` is called before each line; it
// returns false to stop (false then, with `error` empty).
bool ComputeLinesSpectrum(ZrDataBase& db, const SpectrumParams& params, const std::vector<int>& lines,
                          PowerSpectrumAccumulator& spectrum, QString* error,
                          const std::function<bool(long long, long long)>& step = {});
// The report: notes with the input, the lines and each segment's fit and
// depth; columns "k (rad/km)", "Wavelength (m)", "ln P" and "Fit n" per
// segment used (the segment's line over its range, null elsewhere).
QcReport MakeSpectrumReport(const QString& title, const SpectrumParams& params, int lines,
                            const PowerSpectrumAccumulator& spectrum);
// The matched filter's model from the spectrum; false with `error` naming
// the segment that does not fit.
bool MatchedModelOf(const SpectrumParams& params, const PowerSpectrumAccumulator& spectrum,
                    MatchedFilterModel& model, QString* error);
// The line job writing the regional and residual columns.
LineJob MakeMatchedFilterJob(ZrDataBase& db, const SpectrumParams& params, const MatchedFilterModel& model,
                             std::vector<int> lines, const QString& caption);

// Tests answer the dialog through this seam (fill, true for OK); outputs
// left as proposed follow the answered input. Empty: the dialog is shown.
using SpectrumAnswer = std::function<bool(SpectrumParams&)>;
void SetSpectrumAnswer(SpectrumAnswer answer);

// The functions of the "Log Power Spectrum" and "Matched Filtering" rows:
// 0 when the report was shown or the columns written, -1 otherwise.
int RunPowerSpectrum(ProcCall& call);
int RunMatchedFilter(ProcCall& call);

} // namespace zr::proc

class CDlgLogPower : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgLogPower(ZrDataBase* db, const zr::proc::SpectrumParams& proposed, QWidget* parent = nullptr);

    // OK: a missing or wrong entry is told, naming it, and keeps the dialog
    // open (false); otherwise the dialog closes accepted.
    bool OnOK();
    zr::proc::SpectrumParams Params() const;

    QComboBox* InputCombo() const { return m_input; }
    QLineEdit* FromEdit(int segment) const { return m_from[std::size_t(segment)]; }
    QLineEdit* ToEdit(int segment) const { return m_to[std::size_t(segment)]; }
    QSpinBox* GapSpin() const { return m_gap; }
    QLineEdit* OutputEdit() const { return m_output; }
    QLineEdit* Output2Edit() const { return m_output2; }
    QComboBox* ScopeCombo() const { return m_scope; }

protected:
    void accept() override;

private:
    void onInputChanged();

    ZrDataBase* m_db = nullptr;
    bool m_matched = false;
    bool m_autoOutput = true;
    bool m_autoOutput2 = true;
    QComboBox* m_input = nullptr;
    std::array<QLineEdit*, zr::proc::kSpectrumSegments> m_from{};
    std::array<QLineEdit*, zr::proc::kSpectrumSegments> m_to{};
    QSpinBox* m_gap = nullptr;
    QLineEdit* m_output = nullptr;
    QLineEdit* m_output2 = nullptr;
    QComboBox* m_scope = nullptr;
};
