#pragma once
// The form the decay-curve creation and property dialogs share: the line,
// its soundings and their labelling channel, the time and decay arrays with
// their units, the curve and symbol styles, the colour template and the two
// logarithms, with the handlers that keep them in step. The creation dialog
// adds the group name and the reference mesh; the property dialog the
// database and the inverted vertical axis. Every handler is public so that
// the dialogs are driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"
#include "section/electrical/SectionDecayJob.h"

#include <QString>

#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class ZrDataBase;

namespace zr {
class ZrColorButton;
}

namespace zr::section {

class SectionDecayForm : public CZoralDialogEx {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kGroupName = 2140;
    static constexpr int kMapName = 1704;
    static constexpr int kDatabase = 1406;
    static constexpr int kLineList = 1478;
    static constexpr int kPointList = 1357;
    static constexpr int kPointId = 2309;
    static constexpr int kXList = 2031;
    static constexpr int kXElements = 2246;
    static constexpr int kXUnit = 2034;
    static constexpr int kDecayList = 2053;
    static constexpr int kDecayElements = 2245;
    static constexpr int kDecayUnit = 2056;
    static constexpr int kLineType = 2248;
    static constexpr int kLineWidth = 2250;
    static constexpr int kTemplate = 1121;
    static constexpr int kTemplateBrowse = 1511;
    static constexpr int kSmooth = 1391;
    static constexpr int kDrawSymbol = 1396;
    static constexpr int kSymbolStyle = 1400;
    static constexpr int kSymbolColor = 1179;
    static constexpr int kSymbolSize = 1141;
    static constexpr int kYInvert = 1401;
    static constexpr int kXLog = 2222;
    static constexpr int kXLogBase = 2220;
    static constexpr int kYLog = 1497;
    static constexpr int kYLogBase = 2221;
    static constexpr int kMeshMode = 2231;
    static constexpr int kMeshColor = 2184;
    static constexpr int kXMeshLength = 1155;
    static constexpr int kYMeshLength = 1159;

    // The point list: "List Selection", then "Fiducial <n>" for each
    // sounding of the chosen line, the first sounding chosen; then the map
    // name from it.
    void OnSelchangeLine();
    // Map name := "Decay Curve_<line>" for "List Selection", else
    // "Decay Curve_<line>|<n + 1>" for sounding n.
    void OnSelchangePoint();
    // The chosen array's elements, all of them.
    void OnSelchangeHorizontalAxis();
    void OnSelchangeDecayColumn();
    // The element picker on the chosen array; OK takes its choice.
    void OnHorizontalArrayUnit();
    void OnDecayArrayUnit();
    void OnBrowseTemplate();
    void OnSymbolColor();
    // Each base (and, in the creation dialog, mesh length) field is enabled
    // exactly while its box is ticked.
    void OnCheckXLog();
    void OnCheckYLog();

    ZrDataBase* m_pDataBase = nullptr;
    QString m_strTemplateName;
    QString m_strTemplateFolder;
    std::uint32_t m_clrSymbol = 255;
    std::vector<int> m_arrXColumn;
    std::vector<int> m_arrDecayColumn;
    std::vector<int> m_arrPoint;

    // Controls (group name and mesh only in the creation dialog, database
    // and inverted axis only in the property dialog).
    QLineEdit* m_groupName = nullptr;
    QLineEdit* m_mapName = nullptr;
    QComboBox* m_database = nullptr;
    QComboBox* m_lineList = nullptr;
    QComboBox* m_pointList = nullptr;
    QComboBox* m_pointId = nullptr;
    QComboBox* m_xList = nullptr;
    QPushButton* m_xElements = nullptr;
    QComboBox* m_xUnit = nullptr;
    QComboBox* m_decayList = nullptr;
    QPushButton* m_decayElements = nullptr;
    QComboBox* m_decayUnit = nullptr;
    QComboBox* m_lineType = nullptr;
    QLineEdit* m_lineWidth = nullptr;
    QLineEdit* m_template = nullptr;
    QComboBox* m_smooth = nullptr;
    QComboBox* m_drawSymbol = nullptr;
    QComboBox* m_symbolStyle = nullptr;
    zr::ZrColorButton* m_symbolColor = nullptr;
    QLineEdit* m_symbolSize = nullptr;
    QComboBox* m_yInvert = nullptr;
    QCheckBox* m_xLog = nullptr;
    QLineEdit* m_xLogBase = nullptr;
    QCheckBox* m_yLog = nullptr;
    QLineEdit* m_yLogBase = nullptr;
    QComboBox* m_meshMode = nullptr;
    zr::ZrColorButton* m_meshColor = nullptr;
    QLineEdit* m_xMeshLength = nullptr;
    QLineEdit* m_yMeshLength = nullptr;

    // The layer's unit text of a unit list: "(<fixed unit>)" for a chosen
    // entry, the typed text as it stands when no entry is chosen.
    static QString HorizontalUnitText(const QComboBox* list);
    static QString DecayUnitText(const QComboBox* list);
    // Shows a layer's unit text: the entry it names, else the text typed in.
    static void ShowHorizontalUnit(QComboBox* list, const QString& unit);
    static void ShowDecayUnit(QComboBox* list, const QString& unit);

protected:
    enum class Kind { Creation, Property };
    SectionDecayForm(Kind kind, QWidget* parent);

    QGridLayout* Form() const { return m_form; }

    // The fixed lists and fields with their first-shown entries, and the
    // default colour template split into folder and name.
    void FillFixedLists();
    // The lines of the database (the current one chosen when asked).
    void FillLineList(bool selectCurrent);
    // "Points Number" ("ID" chosen, then every channel of the current line)
    // and the two array lists (each label once, ignoring case, in channel
    // order; none chosen).
    void FillChannelLists();
    // Registers and runs the checks both builds start with; false keeps the
    // dialog open.
    bool CheckForm();
    // The inputs as the layer takes them, the points chosen (through the
    // point picker for "List Selection"), the element counts and the colour
    // template checked; false, with the message shown, when the build must
    // stop. The mesh fields are read only by the creation dialog.
    bool CollectForm(SectionDecaySettings& out);
    // The database line index of the chosen line entry; -1 for none.
    int ChosenLine() const;

private:
    void BuildForm(Kind kind);
    void ArrayChannels(QComboBox* list, QPushButton* unit, std::vector<int>& channels);
    void ArrayElements(int listId, QComboBox* list, std::vector<int>& channels);

    QGridLayout* m_form = nullptr;
};

} // namespace zr::section
