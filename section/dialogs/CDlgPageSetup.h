#pragma once
// "Page Settings": the paper of a section or integrated map page (name,
// orientation, size, margins) with the frame colour and border spacing of its
// main view.
//
// The caller sets the public members (lengths in millimetres), calls
// OnInitDialog() and runs the dialog; after OK the lengths are centimetres.
// In mode 0 the dialog restores the project's remembered inputs as it opens
// and remembers them on OK (section "PageSetup" of the file given with
// SetSettingsFile); in mode 1 it neither reads nor writes them. Every
// handler is public, so the dialog is driven without exec().
#include "libs/dialogex/CZoralDialogEx.h"

#include <QString>

#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;

namespace zr {
class ZrColorButton;
}

class CDlgPageSetup : public CZoralDialogEx {
    Q_OBJECT
public:
    // Control ids.
    static constexpr int kPaperList = 2199;
    static constexpr int kLayoutList = 1351;
    static constexpr int kWidthEdit = 1466;
    static constexpr int kHeightEdit = 1144;
    static constexpr int kTopEdit = 2200;
    static constexpr int kLeftEdit = 1131;
    static constexpr int kBottomEdit = 1119;
    static constexpr int kRightEdit = 1139;
    static constexpr int kFrameSizeEdit = 1154;
    static constexpr int kFrameColorButton = 2229;
    static constexpr int kSizeText = 2032;

    // The settings file section and the name of a user-defined paper (entry 0
    // of the paper list, whatever the language shows).
    static constexpr const char* kSettingsSection = "PageSetup";
    static constexpr const char* kDefinePaper = "Define";

    // mode 0 reads and writes the project settings, 1 does not.
    explicit CDlgPageSetup(int mode, QWidget* parent = nullptr);
    ~CDlgPageSetup() override;

    // The project's map settings file; empty (the default) reads and writes nothing.
    void SetSettingsFile(const QString& iniPath) { m_settingsFile = iniPath; }
    QString SettingsFile() const { return m_settingsFile; }

    // Fills the controls from the members and, in mode 0, the settings.
    void OnInitDialog();
    // A new paper or orientation puts the table paper's size into the edits.
    void OnSelchangePaper();
    void OnSelchangeLayout();
    // "Border Color": the colour chooser on the current colour.
    void OnFrameColor();
    // Checks and takes the inputs; false keeps the dialog open.
    bool OnBnClickedOk();
    void accept() override;

    QComboBox* PaperList() const { return m_paper; }
    QComboBox* LayoutList() const { return m_layout; }
    QLineEdit* WidthEdit() const { return m_width; }
    QLineEdit* HeightEdit() const { return m_height; }
    QLineEdit* TopEdit() const { return m_top; }
    QLineEdit* LeftEdit() const { return m_left; }
    QLineEdit* BottomEdit() const { return m_bottom; }
    QLineEdit* RightEdit() const { return m_right; }
    QLineEdit* FrameSizeEdit() const { return m_frameSize; }
    zr::ZrColorButton* FrameColorButton() const { return m_frameColor; }
    QLabel* SizeLabel() const { return m_sizeLabel; }

    // "Size: Height %0.f mm Width %0.f mm" in the user's language.
    static QString SizeText(double height, double width);

    int m_nMode = 0;
    QString m_strPaper = QStringLiteral("A4");
    int m_nLayout = 0; // 0 "Horizontal", 1 "Vertical"
    double m_dWidth = 297.0;
    double m_dHeight = 210.0;
    double m_dTop = 20.0;    // at the minimum-Y side ("Up")
    double m_dLeft = 20.0;
    double m_dBottom = 20.0; // at the maximum-Y side ("Down")
    double m_dRight = 20.0;
    double m_dFrameSize = 2.0;
    std::uint32_t m_clrFrame = 0x141414; // 0x00BBGGRR
    QString m_strSizeText;
    // The last handled selections of the two lists.
    int m_nPaperSel = -1;
    int m_nLayoutSel = -1;

private:
    void RestoreSettings();
    void WriteSettings() const;
    void ApplyTablePaper();
    // The paper name of a list entry: "Define" for entry 0, else the table's name.
    QString PaperNameAt(int index) const;

    QString m_settingsFile;
    QComboBox* m_paper = nullptr;
    QComboBox* m_layout = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QLineEdit* m_top = nullptr;
    QLineEdit* m_left = nullptr;
    QLineEdit* m_bottom = nullptr;
    QLineEdit* m_right = nullptr;
    QLineEdit* m_frameSize = nullptr;
    zr::ZrColorButton* m_frameColor = nullptr;
    QLabel* m_sizeLabel = nullptr;
};
