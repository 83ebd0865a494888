/*
 * Lets the user pick file, format, resolution, area and size for a page export, and shows what the
 * output will measure. It writes no output itself: after an accepted dialog the choices are read
 * through Options() and Path(). The widgets hold the state; Options() rebuilds the choices from
 * them on demand, and Geometry() turns these into a sheet and pixel size that both SizeText() and
 * Validate() judge. A change of format, resolution, area or size ends in UpdateSize(), and
 * accept() runs Validate() once more before the dialog closes.
 */
#include "map/output/CDlgImageExport.h"

#include "map/model/ZrBase.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace zr::output {

namespace {

// The full sheet is measured, margins included and turned with the orientation: upright A4 gives
// "A4, 210 x 297 mm", landscape "A4, 297 x 210 mm".
QString PaperText(const QPageLayout& paper)
{
    if (!paper.isValid())
        return QStringLiteral("no paper chosen");
    const QSizeF mm = paper.fullRect(QPageLayout::Millimeter).size();
    return QStringLiteral("%1, %2 x %3 mm")
        .arg(paper.pageSize().name())
        .arg(qRound(mm.width()))
        .arg(qRound(mm.height()));
}

} // namespace

// Gives the suffix without its dot, so callers add the dot themselves. The switch has no default,
// which lets a compiler warn when a new format is not handled; a value outside the enum gives an
// empty string.
QString CDlgImageExport::Suffix(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Pdf: return QStringLiteral("pdf");
    case OutputFormat::Svg: return QStringLiteral("svg");
    case OutputFormat::Png: return QStringLiteral("png");
    case OutputFormat::Tiff: return QStringLiteral("tif");
    }
    return {};
}

CDlgImageExport::CDlgImageExport(model::ZrBase& page, bool withPaper, const QPageLayout& paper, QWidget* parent)
    : QDialog(parent), m_page(page), m_withPaper(withPaper), m_paper(paper)
{
    setWindowTitle(QStringLiteral("Image Export"));

    m_format = new QComboBox(this);
    // Each item carries its format as data, and Options() and SetOptions() go by that, not by
    // position. Two things still depend on the texts and their order: PDF comes first to match the
    // ".pdf" of the starting path, and the first word of each text becomes the filter name in
    // OnBrowse().
    m_format->addItem(QStringLiteral("PDF document (*.pdf)"), int(OutputFormat::Pdf));
    m_format->addItem(QStringLiteral("SVG drawing (*.svg)"), int(OutputFormat::Svg));
    m_format->addItem(QStringLiteral("PNG image (*.png)"), int(OutputFormat::Png));
    m_format->addItem(QStringLiteral("GeoTIFF image (*.tif)"), int(OutputFormat::Tiff));
    m_format->setToolTip(QStringLiteral("PDF and SVG keep lines and texts as vectors; PNG and TIFF are images. "
                                        "A TIFF of the whole page carries the map's georeference."));

    m_path = new QLineEdit(this);
    m_path->setMinimumWidth(320);
    m_browse = new QPushButton(QStringLiteral("Browse..."), this);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path, 1);
    pathRow->addWidget(m_browse);

    m_dpi = new QSpinBox(this);
    m_dpi->setRange(int(kMinDpi), int(kMaxDpi));
    m_dpi->setValue(300);
    m_dpi->setSuffix(QStringLiteral(" dpi"));
    m_dpi->setToolTip(QStringLiteral("Dots per inch of the output"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("File:"), pathRow);
    form->addRow(QStringLiteral("Format:"), m_format);
    form->addRow(QStringLiteral("Resolution:"), m_dpi);

    auto* area = new QGroupBox(QStringLiteral("Area"), this);
    // Radio buttons exclude each other within one parent, so each pair needs its own group box;
    // under a common parent, choosing an area would clear the size choice.
    m_whole = new QRadioButton(withPaper ? QStringLiteral("Whole page (the paper sheet)") : QStringLiteral("Whole page"),
                               area);
    m_visible = new QRadioButton(QStringLiteral("Visible area of the window"), area);
    m_whole->setChecked(true);
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->addWidget(m_whole);
    areaLayout->addWidget(m_visible);

    auto* scale = new QGroupBox(QStringLiteral("Size"), this);
    m_atScale = new QRadioButton(QStringLiteral("At the map's scale"), scale);
    m_fitted = new QRadioButton(QStringLiteral("Fitted to the paper (%1)").arg(PaperText(paper)), scale);
    m_fitted->setToolTip(QStringLiteral("The paper of File > Print Settings"));
    m_fitted->setEnabled(paper.isValid());
    m_atScale->setChecked(true);
    auto* scaleLayout = new QVBoxLayout(scale);
    scaleLayout->addWidget(m_atScale);
    scaleLayout->addWidget(m_fitted);

    m_size = new QLabel(this);
    // The label can show a path inside a message from Validate(); as plain text, characters in it
    // that look like markup appear as they are.
    m_size->setTextFormat(Qt::PlainText);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Export"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    auto* groups = new QHBoxLayout;
    groups->addWidget(area);
    groups->addWidget(scale);
    layout->addLayout(groups);
    layout->addWidget(m_size);
    layout->addWidget(buttons);

    // Only the last suffix of the map's file is dropped: "survey.v2.map" proposes "survey.v2.pdf"
    // in the same folder.
    const QFileInfo map(page.GetFilePath());
    const QString base = map.completeBaseName().isEmpty() ? QStringLiteral("Map") : map.completeBaseName();
    m_path->setText(QFileInfo(map.absolutePath(), base + QStringLiteral(".pdf")).filePath());

    // Connected only after the widgets are filled: adding the first item to the combo box already
    // changes its index, and the handlers use widgets created further down. The label therefore
    // needs the explicit UpdateSize() at the end.
    connect(m_format, &QComboBox::currentIndexChanged, this, &CDlgImageExport::OnFormatChanged);
    connect(m_browse, &QPushButton::clicked, this, &CDlgImageExport::OnBrowse);
    connect(m_dpi, &QSpinBox::valueChanged, this, &CDlgImageExport::UpdateSize);
    for (QRadioButton* b : {m_whole, m_visible, m_atScale, m_fitted})
        connect(b, &QRadioButton::toggled, this, &CDlgImageExport::UpdateSize);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgImageExport::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgImageExport::reject);
    UpdateSize();
}

OutputOptions CDlgImageExport::Options() const
{
    OutputOptions o;
    o.format = static_cast<OutputFormat>(m_format->currentData().toInt());
    o.dpi = m_dpi->value();
    o.area = m_visible->isChecked() ? OutputArea::VisibleArea : OutputArea::WholePage;
    // Fitting needs a valid paper as well as the checked button; otherwise the page scale applies.
    o.scale = m_fitted->isChecked() && m_paper.isValid() ? OutputScale::FitToPaper : OutputScale::PageScale;
    o.paper = m_paper;
    return o;
}

// The paper in `o` is not taken over; the one given to the constructor stays. A format not in the
// list leaves the current one, and the spin box clamps the resolution to its range. Changing the
// format runs OnFormatChanged(), which may rewrite the path's suffix, so call SetPath() afterwards
// when a name must stay exactly as given.
void CDlgImageExport::SetOptions(const OutputOptions& o)
{
    const int i = m_format->findData(int(o.format));
    if (i >= 0)
        m_format->setCurrentIndex(i);
    m_dpi->setValue(qRound(o.dpi));
    (o.area == OutputArea::VisibleArea ? m_visible : m_whole)->setChecked(true);
    (o.scale == OutputScale::FitToPaper && m_paper.isValid() ? m_fitted : m_atScale)->setChecked(true);
    UpdateSize();
}

QString CDlgImageExport::Path() const
{
    QString path = m_path->text().trimmed();
    // An empty name must stay empty, or the added suffix would turn it into ".pdf" and Validate()
    // would no longer notice that no file was chosen.
    if (path.isEmpty())
        return path;
    // With PNG chosen, "plan" becomes "plan.png". A suffix that was typed is kept even if it
    // belongs to another format, since the format comes from the combo box alone.
    if (QFileInfo(path).suffix().isEmpty())
        path += QLatin1Char('.') + Suffix(Options().format);
    return path;
}

void CDlgImageExport::SetPath(const QString& path) { m_path->setText(path); }

OutputGeometry CDlgImageExport::Geometry() const
{
    const OutputOptions o = Options();
    return ComputeOutputGeometry(OutputPageRect(m_page, o.area, m_withPaper), o);
}

QString CDlgImageExport::SizeText() const
{
    const OutputGeometry g = Geometry();
    // A negative width with a positive pxPerCm marks an area too large to compute. This must be
    // tested first, because a negative size also counts as empty and would be reported as nothing
    // to export.
    if (g.pxPerCm > 0.0 && g.pixels.width() < 0)
        return QStringLiteral("The area is too large for this resolution.");
    if (g.pixels.isEmpty() || g.pixels.width() <= 0)
        return QStringLiteral("The map has nothing to export.");
    const bool raster = Options().format == OutputFormat::Png || Options().format == OutputFormat::Tiff;
    const QString size = QStringLiteral("%1 x %2 cm").arg(g.sheetCm.width(), 0, 'f', 1).arg(g.sheetCm.height(), 0, 'f', 1);
    if (!raster)
        return QStringLiteral("Sheet: %1").arg(size);
    return QStringLiteral("Image: %1 x %2 pixels (%3)").arg(g.pixels.width()).arg(g.pixels.height()).arg(size);
}

// Reports the first problem found and overwrites `message` each time, leaving it empty on success;
// `message` may be null. The folder test sees the name with its suffix added, and the side limit
// applies to PNG and TIFF only, as PDF and SVG are not held to a pixel count here.
bool CDlgImageExport::Validate(QString* message) const
{
    QString error;
    const OutputOptions o = Options();
    const OutputGeometry g = Geometry();
    const bool raster = o.format == OutputFormat::Png || o.format == OutputFormat::Tiff;
    if (Path().isEmpty())
        error = QStringLiteral("Choose the file to write.");
    else if (QFileInfo(Path()).isDir())
        error = QStringLiteral("%1 is a folder. Choose a file name.").arg(Path());
    else if (g.pxPerCm > 0.0 && g.pixels.width() < 0)
        error = QStringLiteral("The area is too large for this resolution. Choose a lower resolution or a smaller area.");
    else if (g.pixels.isEmpty() || g.pixels.width() <= 0)
        error = QStringLiteral("The map has nothing to export.");
    else if (raster && (g.pixels.width() > kMaxRasterSide || g.pixels.height() > kMaxRasterSide))
        error = TooLargeMessage(g.pixels);
    if (message)
        *message = error;
    return error.isEmpty();
}

// When a check fails, the base class is not called, so the dialog stays open with the entries
// intact.
void CDlgImageExport::accept()
{
    QString message;
    if (!Validate(&message)) {
        ZrMessageBox::Warning(message, QStringLiteral("Image Export"), this);
        return;
    }
    QDialog::accept();
}

void CDlgImageExport::OnFormatChanged()
{
    const QString path = m_path->text().trimmed();
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        const QString suffix = Suffix(Options().format);
        if (info.suffix().compare(suffix, Qt::CaseInsensitive) != 0) {
            // Cuts the old suffix together with its dot: "plan.pdf" is 8 characters, less 3 and 1
            // leaves "plan", which becomes "plan.png". The comparison above ignores case, so
            // "plan.PDF" is left alone when PDF is chosen.
            const QString base = info.suffix().isEmpty() ? path : path.left(path.size() - info.suffix().size() - 1);
            m_path->setText(base + QLatin1Char('.') + suffix);
        }
    }
    UpdateSize();
}

void CDlgImageExport::OnBrowse()
{
    const QString suffix = Suffix(Options().format);
    const QString chosen =
        ZrFilePicker::GetSaveFileName(QStringLiteral("Image Export"), m_path->text(),
                                      QStringLiteral("%1 (*.%2);;All files (*)").arg(m_format->currentText().section(QLatin1Char(' '), 0, 0), suffix),
                                      this);
    if (!chosen.isEmpty())
        m_path->setText(chosen);
}

void CDlgImageExport::UpdateSize()
{
    const QString size = SizeText();
    QString message;
    // A file name not yet given is no reason for a red label, as the size is still valid. It is
    // recognised by the first word of its message, so rewording the messages in Validate() changes
    // what is shown here.
    const bool ok = Validate(&message) || message.startsWith(QStringLiteral("Choose"));
    m_size->setText(ok ? size : size + QStringLiteral("\n") + message);
    m_size->setStyleSheet(ok ? QString() : QStringLiteral("color: #b00000;"));
}

} // namespace zr::output
