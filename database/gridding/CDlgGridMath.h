#pragma once
// "Grid Math": one grid combined node by node with a second grid of the same
// geometry or with a constant (+, -, x, /), written as a native grid. Nulls
// stay null and a zero divisor gives null. Usable without exec(): tests set
// the fields and call OnOK.
#include <QString>
#include <QStringList>

#include "app/progress/ZrToolProgress.h"
#include "libs/dialogex/CZoralDialogEx.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
namespace zr {
struct GridRaster;
}

class CDlgGridMath : public CZoralDialogEx {
    Q_OBJECT
public:
    // `grids`: the open grids offered in the lists (any path may be typed).
    CDlgGridMath(const QStringList& grids, const QString& outputPath, QWidget* parent = nullptr);

    void SetProgress(zr::ZrToolProgress progress) { m_progress = std::move(progress); }
    // The project's map settings file, where the inputs are remembered
    // (section "GRIDMATH"; paths relative to `projectFolder` when inside it).
    // Reads the remembered inputs into the fields; an empty `iniPath`
    // (no project) remembers nothing.
    void SetSettingsFile(const QString& iniPath, const QString& projectFolder);

    // Reads the inputs, computes, writes and closes with OK; false (the user
    // told) when the dialog stays open.
    bool OnOK();
    void OnBrowseFirst();
    void OnBrowseSecond();
    void OnBrowseOutput();

    QString OutputPath() const;
    // Whether the last OnOK stopped because the user cancelled a read.
    bool WasCancelled() const { return m_cancelled; }

    QComboBox* FirstCombo() const { return m_first; }
    QComboBox* SecondCombo() const { return m_second; }
    QComboBox* OperatorCombo() const { return m_op; }
    QCheckBox* ConstantCheck() const { return m_useConstant; }
    QLineEdit* ConstantEdit() const { return m_constant; }
    QCheckBox* ConstantFirstCheck() const { return m_constantFirst; }
    QLineEdit* OutputEdit() const { return m_output; }

private:
    void accept() override;
    void updateEnabled();
    // Reads a grid with the progress display; false (the user told unless
    // cancelled) when it cannot be read.
    bool readGrid(const QString& path, zr::GridRaster& grid);
    void saveInputs() const;

    QString m_settingsFile;
    QString m_projectFolder;

    zr::ZrToolProgress m_progress;
    bool m_cancelled = false;

    QComboBox* m_first = nullptr;
    QComboBox* m_second = nullptr;
    QComboBox* m_op = nullptr;
    QCheckBox* m_useConstant = nullptr;
    QLineEdit* m_constant = nullptr;
    QCheckBox* m_constantFirst = nullptr;
    QLineEdit* m_output = nullptr;
};

// The modal grid arithmetic dialog. `path` comes in as a suggestion (may be
// empty) and goes out as the grid written. 1 when a grid was written, -1
// when the user closed the dialog.
// `settingsFile` and `projectFolder` as for SetSettingsFile.
int GridMathDlg(const QStringList& grids, QString& path, const QString& settingsFile = QString(),
                const QString& projectFolder = QString());
