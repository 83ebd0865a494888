#pragma once
// "Label Editing": the text, size, angle, location, font, colour and B/I/U
// of map labels. In single mode it edits one label and shows a live
// preview. In layer mode it edits every label of one layer: a field shows
// the value all the labels share, or stays empty when they differ, and OK
// writes only the fields that held a shared value or that the user set.
#include "libs/dialogex/CZoralDialogEx.h"

#include <QImage>
#include <QString>

#include <cstdint>

class QComboBox;
class QFontComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSize;

namespace zr {
class ZrColorButton;
}

namespace zr::model {
class CBaseGroup;
class D2AnnoteFeature;
} // namespace zr::model

class CDlgMapTextEditor : public CZoralDialogEx {
    Q_OBJECT
public:
    enum Mode : int { kSingle = 0, kLayer = 1 };

    // Which values OK writes to a layer's labels.
    struct ApplyFlags {
        bool text = true;
        bool size = true;
        bool angle = true;
        bool weight = true;
        bool italic = true;
        bool underline = true;
        bool face = true;
        bool color = true;
        bool anchor = true;
    };

    explicit CDlgMapTextEditor(int mode = kSingle, QWidget* parent = nullptr);

    // Single mode: the label's values; nothing for null.
    void LoadFromFeature(const zr::model::D2AnnoteFeature* label);
    // Writes every value; nothing for null.
    void ApplyToFeature(zr::model::D2AnnoteFeature* label) const;
    // Layer mode: the values the layer's labels share; nothing for null.
    void LoadFromGroup(const zr::model::CBaseGroup* layer);
    // Writes the flagged values to every label of the layer; nothing for null.
    void ApplyToGroup(zr::model::CBaseGroup* layer) const;

    QString GetText() const { return m_text; }
    int GetMode() const { return m_mode; }
    const ApplyFlags& Flags() const { return m_flags; }
    QString SizeText() const { return m_size; }
    QString AngleText() const { return m_angle; }
    int Anchor() const { return m_anchor; }
    QString Face() const { return m_face; }
    std::int32_t Color() const { return m_color; }
    int Weight() const { return m_weight; }
    bool Italic() const { return m_italic != 0; }
    bool Underline() const { return m_underline != 0; }

    // Checks the fields and takes them over; false (the dialog stays open,
    // the user told why) when a check failed.
    bool OnOK();
    void accept() override;

    // The buttons.
    void OnBold();
    void OnItalic();
    void OnUnderline();
    void OnPickColor();

    // The preview of the fields as they stand, `size` pixels; a null image
    // when the size or angle is not a number.
    QImage RenderPreview(const QSize& size) const;

    QPlainTextEdit* TextEdit() const { return m_textEdit; }
    QLineEdit* SizeEdit() const { return m_sizeEdit; }
    QLineEdit* AngleEdit() const { return m_angleEdit; }
    QComboBox* AnchorList() const { return m_anchorList; }
    QFontComboBox* FontList() const { return m_fontList; }
    zr::ZrColorButton* ColorButton() const { return m_colorButton; }
    QPushButton* BoldButton() const { return m_bold; }
    QPushButton* ItalicButton() const { return m_italicButton; }
    QPushButton* UnderlineButton() const { return m_underlineButton; }
    QWidget* Preview() const { return m_preview; }

private:
    // Puts the values into the controls.
    void ShowValues();
    void ShowStyleButtons();
    void ShowColor();
    // The values of the controls as a label (single mode, preview).
    bool PreviewLabel(zr::model::D2AnnoteFeature& label) const;

    int m_mode = kSingle;
    ApplyFlags m_flags;
    QString m_text;
    QString m_size;
    QString m_angle;
    int m_anchor = 0;
    QString m_face;
    std::int32_t m_color = 0;
    int m_weight = 0;
    std::uint8_t m_italic = 0;
    std::uint8_t m_underline = 0;

    QPlainTextEdit* m_textEdit = nullptr;
    QLineEdit* m_sizeEdit = nullptr;
    QLineEdit* m_angleEdit = nullptr;
    QComboBox* m_anchorList = nullptr;
    QFontComboBox* m_fontList = nullptr;
    zr::ZrColorButton* m_colorButton = nullptr;
    QPushButton* m_bold = nullptr;
    QPushButton* m_italicButton = nullptr;
    QPushButton* m_underlineButton = nullptr;
    QWidget* m_preview = nullptr;
};
