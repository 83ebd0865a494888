#pragma once
// Drape correction of profiles: a field observed on an uneven track reduced
// to a level line through equivalent line sources below the track, per run
// of valid readings, along the line's distance from X and Y. CDlgDrape asks
// the value and height columns, the level height, the sources' depth, the
// damping, the output column and the lines; OK checks the entries and
// closes; the caller runs with Params().
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "libs/dialogex/CZoralDialogEx.h"
#include "libs/processing/filters/Drape.h"
#include "processing/dialogs/LineJobRunner.h"

class QComboBox;
class QLineEdit;
class QSpinBox;
class ZrDataBase;

namespace zr::proc {

struct ProcCall;
struct ProcessingFunction;

struct DrapeParams {
    QString input;  // the observed field
    QString height; // the observation heights (elevation or altitude), metres
    double level = 0;
    // Metres below the track of the equivalent sources; 0: twice the mean
    // spacing of each run.
    double sourceDepth = 0;
    double damping = 1e-3;
    int gap = 0; // null gaps bridged, in samples
    QString output;
    int scope = 0;
};

// What the dialog proposes: the remembered entries, else the first data
// column, the database's Z column or a column named for heights, the mean
// height of the first line as the level, "<input>_Lev".
DrapeParams ProposedDrapeParams(ZrDataBase& db, const ProcessingFunction& function);
void RememberDrapeParams(ZrDataBase& db, const ProcessingFunction& function, const DrapeParams& params);
QString DrapeOutputName(const DrapeParams& params);

// The line job writing the levelled column; the fit's squared residuals
// gather in `stats`. Empty kernel with `error` when the database has no X
// and Y.
LineJob MakeDrapeJob(ZrDataBase& db, const DrapeParams& params, std::vector<int> lines, const QString& caption,
                     std::shared_ptr<DrapeStatistics> stats, QString* error = nullptr);

// Tests answer the dialog through this seam (fill, true for OK); an output
// left as proposed follows the answered input. Empty: the dialog is shown.
using DrapeAnswer = std::function<bool(DrapeParams&)>;
void SetDrapeAnswer(DrapeAnswer answer);

// The function of the "Drape Correction" row: 0 when the column was written
// (the fit's residual RMS then told), -1 otherwise.
int RunDrapeCorrection(ProcCall& call);

} // namespace zr::proc

class CDlgDrape : public CZoralDialogEx {
    Q_OBJECT
public:
    CDlgDrape(ZrDataBase* db, const zr::proc::DrapeParams& proposed, QWidget* parent = nullptr);

    bool OnOK();
    zr::proc::DrapeParams Params() const;

    QComboBox* InputCombo() const { return m_input; }
    QComboBox* HeightCombo() const { return m_height; }
    QLineEdit* LevelEdit() const { return m_level; }
    QLineEdit* DepthEdit() const { return m_depth; }
    QLineEdit* DampingEdit() const { return m_damping; }
    QSpinBox* GapSpin() const { return m_gap; }
    QLineEdit* OutputEdit() const { return m_output; }
    QComboBox* ScopeCombo() const { return m_scope; }

protected:
    void accept() override;

private:
    ZrDataBase* m_db = nullptr;
    bool m_autoOutput = true;
    QComboBox* m_input = nullptr;
    QComboBox* m_height = nullptr;
    QLineEdit* m_level = nullptr;
    QLineEdit* m_depth = nullptr;
    QLineEdit* m_damping = nullptr;
    QSpinBox* m_gap = nullptr;
    QLineEdit* m_output = nullptr;
    QComboBox* m_scope = nullptr;
};
