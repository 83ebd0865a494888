#pragma once
// CDlgChartProfile: "Profile Curve Settings" of one profile pane. It shows
// one curve group at a time (chosen in the curve list) with the pane's X
// channel and axis options; every change is written into the pane at once,
// so the pane shows it while the dialog is open and Cancel keeps it.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>

#include <cstdint>
#include <random>
#include <vector>

class CDlgChartView;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zr::profile {

// What a colour template (".tbl") gave. The first line names the form: one
// containing "red" announces rows "r g b", else one containing "blk" or
// "black" rows "k c m y". Blank rows are skipped; reading ends at the first
// row that does not begin with the integers of its form (the rows before it
// are kept). A file larger than kMaxTemplateBytes is not read at all, so the
// colour count is always bounded by what a sane template holds.
struct ColourTemplate {
    enum Status {
        kOk,          // every row read
        kCannotOpen,  // missing or unreadable
        kTooLarge,    // over kMaxTemplateBytes; nothing read
        kUnsupported, // the first line names neither form; nothing read
        kDamaged,     // reading stopped at `badLine`; `colours` holds the rows before it
    };
    Status status = kOk;
    std::vector<std::int32_t> colours; // 0x00BBGGRR
    int badLine = 0;                   // 1-based line of the row that stopped reading
};

inline constexpr qint64 kMaxTemplateBytes = 4 * 1024 * 1024;

ColourTemplate ReadColourTemplateFile(const QString& path);

} // namespace zr::profile

class CDlgChartProfile : public CZoralDialogEx {
    Q_OBJECT
public:
    // Works on `pane`, which is also the dialog's parent.
    explicit CDlgChartProfile(CDlgChartView* pane);

    // Group `index` and the pane's X channel and options into the members.
    void LoadGroup(int index);
    // The members into group `index` and the pane.
    void StoreGroup(int index);
    // Enable states, and the X axis list refilled with "Reference Point" and
    // every column no group of the pane draws.
    void FillXAxisList();
    // Reads a colour template; tells the user when it is damaged or of an
    // unknown form. Empty when nothing usable was read.
    std::vector<std::int32_t> ReadColourTemplate(const QString& path);

    // Reactions of the controls, callable without showing the dialog.
    void OnStyleChanged();     // symbol, size, curve type, width, line type, the check boxes of the axes
    void OnXAxisChanged();     // X and Y axis lists, break at null, decimate
    void OnLogClicked();
    bool OnLogBaseEdited();    // focus left the log base edit; false when the text was refused
    void OnCurveSelected();    // another group chosen in the curve list
    void OnCurveColour();      // "Curve Color"
    void OnOK();

    // The random colours of curves a template does not cover come from this
    // generator; tests fix its seed.
    void SetRandomSeed(std::uint32_t seed) { m_random.seed(seed); }

    int CurrentGroup() const { return m_currentGroup; }
    const std::vector<std::int32_t>& TemplateColours() const { return m_templateColours; }
    std::int32_t SingleColour() const { return m_singleColour; }

    QComboBox* CurveList() const { return m_curveList; }
    QCheckBox* LogCheck() const { return m_logCheck; }
    QLineEdit* LogBaseEdit() const { return m_logBaseEdit; }
    QComboBox* XAxisList() const { return m_xAxisList; }
    QComboBox* YAxisList() const { return m_yAxisList; }
    QComboBox* SymbolCombo() const { return m_symbolCombo; }
    QComboBox* SymbolSizeCombo() const { return m_sizeCombo; }
    QComboBox* CurveTypeCombo() const { return m_curveTypeCombo; }
    QComboBox* LineWidthCombo() const { return m_widthCombo; }
    QComboBox* LineTypeCombo() const { return m_lineTypeCombo; }
    QCheckBox* DataIdCheck() const { return m_dataIdCheck; }
    QCheckBox* BreakAtNullCheck() const { return m_breakCheck; }
    QCheckBox* DecimateCheck() const { return m_decimateCheck; }
    QCheckBox* XGridCheck() const { return m_xGridCheck; }
    QCheckBox* XBandsCheck() const { return m_xBandsCheck; }
    QCheckBox* YGridCheck() const { return m_yGridCheck; }
    QCheckBox* YBandsCheck() const { return m_yBandsCheck; }
    QPushButton* CurveColourButton() const { return m_colourButton; }

    // The text naming a group in the curve and Y axis lists.
    static QString GroupLabel(const CDlgChartView& pane, int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void FillFixedLists();
    void ReadControls();
    void ShowMembers();
    void UpdateEnableStates();
    void ShowColourOnButton();
    QColor RandomColour();
    void ApplyTemplate();

    CDlgChartView* m_pane = nullptr;
    bool m_ready = false; // the lists are filled: the members mirror the controls

    // Members mirrored by the controls.
    int m_log = 0;
    QString m_logBaseText;
    int m_xChannel = -1;
    int m_symbol = 0;
    int m_symbolSize = 0;
    int m_curveType = 1;
    int m_lineWidth = 0;
    int m_lineType = 0;
    int m_dataId = 0;
    int m_breakAtNull = 0;
    int m_decimate = 1;
    int m_xGrid = 1;
    int m_xBands = 1;
    int m_yGrid = 1;
    int m_yAxisLink = 0;
    int m_yBands = 1;
    std::int32_t m_singleColour = 0;
    std::vector<std::int32_t> m_templateColours;
    int m_currentGroup = 0;
    // The log base text last accepted, restored when a typed one is refused.
    QString m_acceptedBaseText;

    std::mt19937 m_random;

    QComboBox* m_curveList = nullptr;
    QCheckBox* m_logCheck = nullptr;
    QLineEdit* m_logBaseEdit = nullptr;
    QComboBox* m_xAxisList = nullptr;
    QComboBox* m_symbolCombo = nullptr;
    QComboBox* m_sizeCombo = nullptr;
    QLabel* m_curveTypeLabel = nullptr;
    QComboBox* m_curveTypeCombo = nullptr;
    QComboBox* m_widthCombo = nullptr;
    QComboBox* m_lineTypeCombo = nullptr;
    QCheckBox* m_dataIdCheck = nullptr;
    QCheckBox* m_breakCheck = nullptr;
    QCheckBox* m_decimateCheck = nullptr;
    QCheckBox* m_xGridCheck = nullptr;
    QCheckBox* m_xBandsCheck = nullptr;
    QCheckBox* m_yGridCheck = nullptr;
    QComboBox* m_yAxisList = nullptr;
    QCheckBox* m_yBandsCheck = nullptr;
    QPushButton* m_colourButton = nullptr;
};
