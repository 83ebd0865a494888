#pragma once
// "Image Export": the file, its format (PDF, SVG, PNG, TIFF), the resolution,
// the whole page or the visible area, at the page's scale or fitted to the
// paper of the print settings. The dialog shows the size the output will
// have and refuses, with the dialog kept open, an image too large to write
// or a missing file name. Its logic is callable without exec().
#include "map/output/MapOutput.h"

#include <QDialog>
#include <QPageLayout>
#include <QString>

class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace zr::model {
class ZrBase;
}

namespace zr::output {

class CDlgImageExport : public QDialog {
    Q_OBJECT
public:
    // withPaper: the whole page is the paper sheet (a map window showing
    // its paper), else everything drawn.
    CDlgImageExport(model::ZrBase& page, bool withPaper, const QPageLayout& paper, QWidget* parent = nullptr);

    // The choices; the path gets the format's extension when it has none.
    OutputOptions Options() const;
    QString Path() const;
    void SetPath(const QString& path);
    void SetOptions(const OutputOptions& options);
    // The output's size as the dialog shows it.
    QString SizeText() const;
    // True when the choices can be written; else the message for the user.
    bool Validate(QString* message) const;

    // The file suffix ("pdf", "svg", "png", "tif") of a format.
    static QString Suffix(OutputFormat format);

    QComboBox* FormatBox() const { return m_format; }
    QSpinBox* DpiBox() const { return m_dpi; }
    QLineEdit* PathEdit() const { return m_path; }

public slots:
    void accept() override;

private slots:
    void OnFormatChanged();
    void OnBrowse();
    void UpdateSize();

private:
    OutputGeometry Geometry() const;

    model::ZrBase& m_page;
    bool m_withPaper;
    QPageLayout m_paper;
    QComboBox* m_format = nullptr;
    QLineEdit* m_path = nullptr;
    QPushButton* m_browse = nullptr;
    QSpinBox* m_dpi = nullptr;
    QRadioButton* m_whole = nullptr;
    QRadioButton* m_visible = nullptr;
    QRadioButton* m_atScale = nullptr;
    QRadioButton* m_fitted = nullptr;
    QLabel* m_size = nullptr;
};

} // namespace zr::output
