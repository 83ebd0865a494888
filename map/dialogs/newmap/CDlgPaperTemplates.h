#pragma once
// The paper template chooser, the template editor, the paper editor and the
// template preview. Each dialog keeps a table of its own, read when built and
// saved at once after every change; a dialog that runs a nested one reads its
// table again afterwards, since the nested dialog wrote the file. The first
// kBuiltinTemplates templates and kBuiltinPapers papers ship with the program
// and cannot be modified or deleted here. Lengths are stored in centimetres and
// shown in millimetres. Every handler is public so tests drive it without exec();
// the nested dialogs are opened with ZrOpenDialog, none runs its own loop.
// A table file that gives no record is reported and left as it is: "Add" is
// off, so nothing is written over it.
#include "libs/dialogex/CZoralDialogEx.h"
#include "map/model/PaperTables.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QComboBox;
class QLineEdit;
class QPaintEvent;
class QPushButton;
class QTreeWidget;

namespace zr::newmap {
constexpr int kBuiltinTemplates = 12;
constexpr int kBuiltinPapers = 46;
} // namespace zr::newmap

// Draws a template's paper, outer, frame and inner rectangles, scaled into the
// control less a 10-pixel border.
class CChartTemplatePerview : public QWidget {
public:
    explicit CChartTemplatePerview(QWidget* parent = nullptr);
    // Takes the template and looks its paper up once (the paper table is a
    // file read on every lookup, so painting never reads it).
    void SetTemplate(const zr::model::ZrTemplate& t);
    const zr::model::ZrTemplate& Template() const { return m_template; }
    // Renders into the held image (white when the paper is unknown or empty).
    void DrawPreview();
    const QImage& Image() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    zr::model::ZrTemplate m_template;
    double m_paperWidth = 0.0;  // of the template's paper, 0 when unknown
    double m_paperHeight = 0.0;
    QImage m_image;
};

class CDlgPaperEdit : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgPaperEdit(QWidget* parent = nullptr);
    void SetCurrentIndex(int index) { m_current = index; }
    int CurrentIndex() const { return m_current; }

    void OnInitDialog();
    void FillList();
    void ShowPaper(int index);
    void OnListClick();
    bool ReadFields(zr::model::ZrPaperSize& paper);
    void OnModify();
    void OnAdd();
    void OnDelete();

    zr::model::PaperSizeTable& Table() { return m_table; }
    QTreeWidget* List() const { return m_list; }
    QLineEdit* NameEdit() const { return m_name; }
    QLineEdit* WidthEdit() const { return m_width; }
    QLineEdit* HeightEdit() const { return m_height; }
    QPushButton* ModifyButton() const { return m_modify; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* DeleteButton() const { return m_delete; }

private:
    zr::model::PaperSizeTable m_table;
    int m_current = 0;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    bool m_unread = false;
};

class CDlgTemplateEdit : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgTemplateEdit(QWidget* parent = nullptr);
    void SetCurrentIndex(int index) { m_current = index; }
    int CurrentIndex() const { return m_current; }

    void OnInitDialog();
    void FillPaperList();
    void FillTemplateList();
    void ShowTemplate(int index);
    void OnListClick();
    bool ReadFields(zr::model::ZrTemplate& tmpl);
    void OnModify();
    void OnAdd();
    void OnDelete();
    void OnNewPaper();

    zr::model::PaperTemplateTable& Table() { return m_table; }
    QTreeWidget* List() const { return m_list; }
    QLineEdit* NameEdit() const { return m_name; }
    QComboBox* PaperCombo() const { return m_paper; }
    QComboBox* RotationCombo() const { return m_rotation; }
    // 0-3 outer top, bottom, left, right; 4-7 inner; 8 frame size; 9 data extension.
    QLineEdit* LengthEdit(int i) const { return m_lengths[i]; }
    QPushButton* ModifyButton() const { return m_modify; }
    QPushButton* AddButton() const { return m_add; }
    QPushButton* DeleteButton() const { return m_delete; }
    CChartTemplatePerview* Preview() const { return m_preview; }
    // The paper editor "New Paper" opened, while it is open.
    CDlgPaperEdit* PaperEditor() const { return m_paperEditor; }

private:
    zr::model::PaperTemplateTable m_table;
    int m_current = 0;
    QTreeWidget* m_list = nullptr;
    QLineEdit* m_name = nullptr;
    QComboBox* m_paper = nullptr;
    QComboBox* m_rotation = nullptr;
    QLineEdit* m_lengths[10] = {};
    QPushButton* m_newPaper = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    CChartTemplatePerview* m_preview = nullptr;
    QPointer<CDlgPaperEdit> m_paperEditor;
    bool m_unread = false;
};

class CDlgTemplateManager : public CZoralDialogEx {
    Q_OBJECT
public:
    explicit CDlgTemplateManager(QWidget* parent = nullptr);
    void SetCurrentIndex(int index) { m_current = index; }
    int CurrentIndex() const { return m_current; }

    void OnInitDialog();
    // Opens the template editor on the chosen template; when it closes the
    // table is read again and the same index chosen.
    void OnEdit();
    bool OnOK();

    zr::model::PaperTemplateTable& Table() { return m_table; }
    QComboBox* NameCombo() const { return m_combo; }
    // The editor "Edit" opened, while it is open.
    CDlgTemplateEdit* Editor() const { return m_editor; }

private:
    void FillCombo();
    void AfterEdit(int index);

    zr::model::PaperTemplateTable m_table;
    int m_current = 0;
    QComboBox* m_combo = nullptr;
    QPointer<CDlgTemplateEdit> m_editor;
};

namespace zr::newmap {
// Opens the template chooser on `currentIndex` without waiting for it (the
// new-map wizard's "Template" button). `done` runs once when it closes, with
// the dialog's result and the chosen index (the given one unless OK chose
// another). The editors may have changed the template file whatever the
// result: a caller holding a template table reads it again.
void OpenTemplateManager(QWidget* parent, int currentIndex, std::function<void(int result, int index)> done);
} // namespace zr::newmap
