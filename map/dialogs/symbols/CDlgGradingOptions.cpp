/*
 * Edits a list of colour grades, one row of controls for each grade. The setters only store their
 * input; Initialize then builds the rows, adds default grades where the list is too short and
 * fills in the controls. Row k always edits grade k, and the grade list may be longer than the
 * rows. A picked colour goes into m_grades at once, while maxima, symbols and sizes stay in the
 * controls until OnOK has checked them all. Callers should therefore read Grades() only after the
 * dialog was accepted.
 */
#include "map/dialogs/symbols/CDlgGradingOptions.h"

#include "libs/linedb/ZrRecords.h"
#include "map/dialogs/MapDialogText.h"
#include "map/dialogs/plots/PlotDialogParts.h"
#include "platform/text/ZrText.h"
#include "platform/text/ZrVocabulary.h"
#include "platform/ui/ZrColorButton.h"
#include "platform/ui/ZrUiSeams.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

using zr::mapdlg::GradeLevel;
using zr::mapdlg::Tr;

namespace {

// 0x00BBGGRR: blue, light blue, pale cyan, pale green, green, yellow,
// orange, salmon, red, purple, magenta, pink.
constexpr std::array<std::uint32_t, 12> kGradePalette = {
    0xFF0000, 0xFF8000, 0xFFFF80, 0x80FF80, 0x00FF00, 0x00FFFF,
    0x4080FF, 0x8080FF, 0x0000FF, 0x800080, 0xFF00FF, 0xFF80FF,
};

// The null marker shows as an empty field, not as a number the user could mistake for a real
// maximum or size.
QString GradeNumberText(double value)
{
    return value == ZR_NULL_VALUE ? QString() : zr::FormatTrimmed(value);
}

} // namespace

// Repeats the palette when the grade number runs past it: grade 13 gives entry 1. The remainder of
// a negative number is zero or negative in C++, so -3 gives -3 and then entry 3, which keeps the
// index within 0 to 11.
std::uint32_t CDlgGradingOptions::DefaultGradeColor(int grade)
{
    const int entry = grade % static_cast<int>(kGradePalette.size());
    return kGradePalette[static_cast<std::size_t>(entry < 0 ? -entry : entry)];
}

// Builds only the fixed parts: the headings in grid row 0, the range label and the buttons. Column
// 0 has no heading because it holds the level labels, and grade g later goes into grid row g + 1.
CDlgGradingOptions::CDlgGradingOptions(QWidget* parent) : CZoralDialogEx(parent)
{
    setWindowTitle(Tr("Color Grading Options", "颜色分级选项"));
    SetHelpPath(QStringLiteral(
        "help\\Zoral Help.chm::MapFolder\\SecondaryMenuFolder\\SymbolFolder\\ColorGradingOptions.htm"));

    m_grid = new QGridLayout;
    m_grid->addWidget(new QLabel(Tr("Maximum", "最大值"), this), 0, 1);
    m_grid->addWidget(new QLabel(Tr("Color", "颜色"), this), 0, 2);
    m_grid->addWidget(new QLabel(Tr("Symbol", "符号"), this), 0, 3);
    m_grid->addWidget(new QLabel(Tr("Symbol Size", "符号大小"), this), 0, 4);
    m_dataRange = new QLabel(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDlgGradingOptions::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDlgGradingOptions::reject);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_dataRange, 1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_grid);
    layout->addStretch(1);
    layout->addLayout(bottom);
}

CDlgGradingOptions::~CDlgGradingOptions() = default;

void CDlgGradingOptions::SetGradeCount(int count)
{
    // The lower limit matters as much as the upper one: Initialize uses the last row without
    // asking whether there is one.
    m_count = std::clamp(count, 1, kMaxGrades);
}

// The minimum is expected not to exceed the maximum. Default maxima step from the first to the
// second, and OnOK refuses maxima that fall from one grade to the next.
void CDlgGradingOptions::SetDataRange(double minimum, double maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
}

// Deleting a widget also takes it out of the grid and its parent, so the grid can be filled again.
// Clearing the list afterwards keeps the row accessors from returning deleted controls.
void CDlgGradingOptions::ClearRows()
{
    for (const GradeRow& row : m_rows) {
        delete row.label;
        delete row.maximum;
        delete row.color;
        delete row.symbol;
        delete row.size;
    }
    m_rows.clear();
}

// May run again after the setters changed: old rows are removed first, and grades already held are
// kept, including those beyond the current count.
void CDlgGradingOptions::Initialize()
{
    ClearRows();
    const QStringList symbols = zr::PointSymbolNames();
    for (int g = 0; g < m_count; ++g) {
        GradeRow row;
        row.label = new QLabel(zr::Format(Tr("Level %d", "第%d级").toUtf8().constData(), g + 1), this);
        row.label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.maximum = new QLineEdit(this);
        row.color = new zr::ZrColorButton(this);
        row.symbol = new QComboBox(this);
        row.symbol->addItems(symbols);
        row.size = new QLineEdit(this);
        row.size->setEnabled(m_sizesEditable);
        m_grid->addWidget(row.label, g + 1, 0);
        m_grid->addWidget(row.maximum, g + 1, 1);
        m_grid->addWidget(row.color, g + 1, 2);
        m_grid->addWidget(row.symbol, g + 1, 3);
        m_grid->addWidget(row.size, g + 1, 4);
        // The row number is captured by value, since the loop variable is gone by the time a
        // button is clicked.
        connect(row.color, &QPushButton::clicked, this, [this, g] { OnColorButton(g); });
        m_rows.push_back(row);
    }

    for (int v = 0; v < m_count; ++v) {
        // Adds only missing grades. Because v rises by one, push_back lands exactly at index v.
        // For data from 0 to 100 and five grades the default maxima are 0, 25, 50, 75 and 100; if
        // the caller already holds two grades, only 50, 75 and 100 are added.
        if (m_grades.size() < static_cast<std::size_t>(v) + 1) {
            GradeLevel grade;
            // One grade spreads nothing: its maximum is the data minimum, and
            // the disabled row shows the data maximum anyway.
            grade.maximum = m_count > 1 ? m_minimum + v * (m_maximum - m_minimum) / (m_count - 1) : m_minimum;
            grade.color = DefaultGradeColor(v);
            grade.symbol = 0;
            grade.size = 1.5;
            m_grades.push_back(grade);
        }
        const GradeLevel& grade = m_grades[static_cast<std::size_t>(v)];
        const GradeRow& row = m_rows[static_cast<std::size_t>(v)];
        row.maximum->setText(GradeNumberText(grade.maximum));
        row.color->SetColor(grade.color);
        // A stored shape past the list shows no choice; OK then asks for one.
        row.symbol->setCurrentIndex(grade.symbol >= 0 && grade.symbol < row.symbol->count() ? grade.symbol : -1);
        row.size->setText(GradeNumberText(grade.size));
    }

    // Has to follow the loop above, which has just written the stored maximum of the last grade
    // into this field.
    QLineEdit* last = m_rows.back().maximum;
    last->setEnabled(false);
    last->setText(zr::FormatGeneral(m_maximum));
    m_dataRange->setText(zr::Format("%s%s--%s", Tr("Data Range:", "数据范围：").toUtf8().constData(),
                                    zr::FormatGeneral(m_minimum).toUtf8().constData(),
                                    zr::FormatGeneral(m_maximum).toUtf8().constData()));
    adjustSize();
}

// Both lists are checked because the rows exist only after Initialize and SetGrades can replace
// the grades at any time. If no colour is picked, the grade and its button keep the old one.
void CDlgGradingOptions::OnColorButton(int row)
{
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size() || static_cast<std::size_t>(row) >= m_grades.size())
        return;
    std::uint32_t picked = 0;
    if (!zr::PickPlainColorRef(m_grades[static_cast<std::size_t>(row)].color, picked, nullptr))
        return;
    m_grades[static_cast<std::size_t>(row)].color = picked;
    m_rows[static_cast<std::size_t>(row)].color->SetColor(picked);
}

bool CDlgGradingOptions::OnOK()
{
    // No rows means Initialize has not run. Going on would index the last grade at size minus one,
    // which wraps around for an empty list.
    if (m_rows.empty())
        return false;
    ClearCheckSet();
    for (std::size_t k = 0; k < m_rows.size(); ++k) {
        const GradeRow& row = m_rows[k];
        const QString level = row.label->text();
        AddCheckEditBox(row.maximum, kReal, true, level + QLatin1Char(' ') + Tr("Maximum", "最大值"));
        AddCheckComboBox(row.symbol, kTextNotEmpty, true, level + QLatin1Char(' ') + Tr("Symbol", "符号"));
        // Locked sizes are not checked, but they are still read back below from the text that
        // Initialize wrote.
        if (m_sizesEditable)
            AddCheckEditBox(row.size, kReal, true, level + QLatin1Char(' ') + Tr("Symbol Size", "符号大小"));
    }
    if (!CheckControlSet())
        return false;

    // Read into a copy: a refused entry keeps the caller's grades untouched.
    std::vector<GradeLevel> grades = m_grades;
    // Relies on at least one grade per row. Initialize ensures that, so a SetGrades call after it
    // must not pass a shorter list.
    for (std::size_t k = 0; k < m_rows.size(); ++k) {
        grades[k].maximum = zr::Atof(m_rows[k].maximum->text());
        grades[k].symbol = m_rows[k].symbol->currentIndex();
        grades[k].size = zr::Atof(m_rows[k].size->text());
    }
    // The last row only shows the data maximum, rounded to six digits; taking
    // that text back could put the largest values above every grade, so the
    // last grade keeps the data maximum itself.
    grades[m_rows.size() - 1].maximum = m_maximum;
    // Runs after the data maximum is in place, so a typed maximum above it is refused too. With
    // 10, 50 and 40 the test fails at a = 2 and the message names grades 3 and 2, counted from 1
    // like the row labels.
    for (std::size_t a = 1; a < m_rows.size(); ++a) {
        if (grades[a - 1].maximum > grades[a].maximum) {
            zr::ZrMessageBox::Info(
                zr::Format("Maximum of grade %d must greater than maximum of grade %d!Please enter again!",
                           static_cast<int>(a) + 1, static_cast<int>(a)),
                QStringLiteral("Tip!"), this);
            return false;
        }
    }
    if (m_sizesEditable) {
        for (std::size_t k = 0; k < m_rows.size(); ++k) {
            // Written as a negated range so that a NaN, for which both comparisons are false, is
            // refused as well.
            if (!(grades[k].size >= 0.0001 && grades[k].size <= 100.0)) {
                zr::ZrMessageBox::Warning(
                    zr::Format("Grade %d symbol size setting is incorrect, please enter a number between 0.0001 and 100.0!",
                               static_cast<int>(k) + 1),
                    QStringLiteral("Tip!"), this);
                return false;
            }
        }
    }
    // Reached only when all checks have passed, so the grades change together or not at all.
    m_grades = std::move(grades);
    return true;
}

void CDlgGradingOptions::accept()
{
    if (OnOK())
        CZoralDialogEx::accept();
}

// Like the accessors below, gives null for a row that does not exist, which includes any row
// before Initialize. The pointer is valid only until the next Initialize, which deletes the
// controls.
QLineEdit* CDlgGradingOptions::MaximumEdit(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < m_rows.size() ? m_rows[static_cast<std::size_t>(row)].maximum : nullptr;
}

zr::ZrColorButton* CDlgGradingOptions::ColorButton(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < m_rows.size() ? m_rows[static_cast<std::size_t>(row)].color : nullptr;
}

QComboBox* CDlgGradingOptions::SymbolList(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < m_rows.size() ? m_rows[static_cast<std::size_t>(row)].symbol : nullptr;
}

QLineEdit* CDlgGradingOptions::SizeEdit(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < m_rows.size() ? m_rows[static_cast<std::size_t>(row)].size : nullptr;
}

QLabel* CDlgGradingOptions::RowLabel(int row) const
{
    return row >= 0 && static_cast<std::size_t>(row) < m_rows.size() ? m_rows[static_cast<std::size_t>(row)].label : nullptr;
}
