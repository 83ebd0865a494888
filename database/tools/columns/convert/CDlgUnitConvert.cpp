/*
 * Multiplies a column, or chosen elements of an array, by a rate and writes the results to an
 * output column or array. The combos list plain columns and arrays side by side, told apart by the
 * item data, and m_inputs holds the column indexes that will be read. Changing the input rebuilds
 * m_inputs, and the element picker can then replace it. OnOK pairs m_inputs with the output
 * columns by position, so both lists must have the same length and order. The database changes
 * only inside a tool run, which is cancelled on failure.
 */
#include "database/tools/columns/convert/CDlgUnitConvert.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

#include "database/columns/ZrDialogText.h"
#include "database/pickers/CDlgDrawArraySelect.h"
#include "database/tools/columns/copy/ZrColumnCopyForm.h"
#include "database/tools/frame/DatabaseProcessor.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrToolButtons.h"
#include "libs/linedb/ZrChannel.h"
#include "libs/linedb/ZrDataBase.h"
#include "libs/linedb/ZrLine.h"

using zr::Lang;

CDlgUnitConvert::CDlgUnitConvert(ZrDataBase* db, QWidget* parent) : CZoralDialogEx(parent), m_db(db)
{
    build();
}

void CDlgUnitConvert::build()
{
    setWindowTitle(Lang("Unit Conversion", "单位转换"));
    SetHelpPath(QStringLiteral("help\\Zoral Help.chm::DatabaseToolsFolder\\UnitConversion.htm"));
    auto* grid = new QGridLayout;
    m_input = zrcolcopy::NewColumnCombo(this, false);
    m_arrayButton = new QPushButton(Lang("Array Channel", "阵列数据列"), this);
    m_arrayButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogListView));
    m_rate = zrcolcopy::NewNumberEdit(this);
    m_rate->setPlaceholderText(QStringLiteral("1"));
    m_output = zrcolcopy::NewColumnCombo(this, true);
    m_absolute = new QCheckBox(Lang("Take Absolute Value", "取绝对值"), this);
    zrcolcopy::AddFormRow(grid, Lang("Input Column", "输入数据列"), m_input,
                          Lang("The column or array converted", "要转换的数据列或阵列"), 1387);
    grid->addWidget(m_arrayButton, grid->rowCount() - 1, 2);
    m_arrayButton->setToolTip(Lang("Choose the elements of the array to convert", "选择要转换的阵列元素"));
    SetControlId(m_arrayButton, 2180);
    zrcolcopy::AddFormRow(grid, Lang("Conversion Rate", "转换系数"), m_rate,
                          Lang("Every value is multiplied by this rate (empty: 1)", "每个值乘以该系数（空：1）"),
                          2331);
    zrcolcopy::AddFormRow(grid, Lang("Output Column", "输出数据列"), m_output,
                          Lang("The column or array that receives the results", "接收结果的数据列或阵列"), 1418);
    m_absolute->setToolTip(Lang("Write the magnitude of each result", "写入每个结果的绝对值"));
    SetControlId(m_absolute, 2437);
    grid->addWidget(m_absolute, grid->rowCount(), 1);
    auto* box = new QVBoxLayout(this);
    box->addLayout(grid);
    box->addWidget(zrtool::MakeToolButtons(this, Lang("Convert the values of the selected lines",
                                                    "转换选中测线的数值")));

    fillEntries(m_input);
    fillEntries(m_output);
    m_input->setCurrentIndex(m_input->count() > 0 ? 0 : -1);
    m_output->setCurrentIndex(-1);
    m_output->clearEditText();
    m_absolute->setChecked(false);
    loadSettings();
    // Called by hand because the signal is connected only below; without it m_inputs would stay
    // empty until the user picked another input.
    onInputChanged();
    connect(m_input, &QComboBox::currentIndexChanged, this, [this] { onInputChanged(); });
    connect(m_arrayButton, &QPushButton::clicked, this, [this] { OnArrayChannel(); });
}

// Adds one entry per plain column (data 0) and one per array label (data 1), in column order.
// Columns A, G[1], G[2], B, with the middle two labelled G, give the entries A, G, B. Without a
// current line the combo is left empty.
void CDlgUnitConvert::fillEntries(QComboBox* combo)
{
    combo->clear();
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    if (!line)
        return;
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        ZrChannel* ch = line->GetChannel(c);
        if (!ch)
            continue;
        const QString label = ch->GetChannelArrayLabel();
        if (label.isEmpty()) {
            combo->addItem(ch->GetChannelName(), 0);
            continue;
        }
        bool listed = false;
        for (int i = 0; i < combo->count() && !listed; ++i)
            listed = combo->itemText(i).compare(label, Qt::CaseInsensitive) == 0;
        if (!listed)
            combo->addItem(label, 1);
    }
}

bool CDlgUnitConvert::isArrayEntry() const
{
    // The index test comes first, so an empty combo or one without a selection never counts as an
    // array.
    return m_input->currentIndex() >= 0 && m_input->currentData().toInt() == 1;
}

// Rebuilds m_inputs from the selected entry, which discards an earlier choice of elements. An
// array collects each column with its label in ascending order, a plain entry stops at its first
// match. With X at 0 and array G at 1 to 3, choosing G gives 1, 2, 3 and choosing X gives 0.
void CDlgUnitConvert::onInputChanged()
{
    m_inputs.clear();
    ZrLine* line = m_db ? m_db->GetCurLine() : nullptr;
    const QString text = m_input->currentText();
    const bool array = isArrayEntry();
    // Set before the early return, so the button is also disabled when nothing is selected.
    m_arrayButton->setEnabled(array);
    if (!line || m_input->currentIndex() < 0)
        return;
    for (int c = 0; c < line->GetChannelCount(); ++c) {
        ZrChannel* ch = line->GetChannel(c);
        if (!ch)
            continue;
        if (array && ch->GetChannelArrayLabel().compare(text, Qt::CaseInsensitive) == 0) {
            m_inputs.push_back(c);
        } else if (!array && ch->GetChannelName().compare(text, Qt::CaseInsensitive) == 0) {
            m_inputs.push_back(c);
            break;
        }
    }
}

void CDlgUnitConvert::loadSettings()
{
    if (!m_db || !m_db->GetCurLine())
        return;
    const zrtool::ZrToolSettings settings(m_db, QStringLiteral("ColumnTools"), QStringLiteral("UnitConvert"));
    settings.RestoreIndex(m_input, QStringLiteral("Input"));
    settings.RestoreText(static_cast<QWidget*>(m_rate), QStringLiteral("Convert"));
    settings.RestoreText(m_output, QStringLiteral("Output"));
}

void CDlgUnitConvert::saveSettings()
{
    if (!m_db)
        return;
    zrtool::ZrToolSettings settings(m_db, QStringLiteral("ColumnTools"), QStringLiteral("UnitConvert"));
    settings.WriteIndex(QStringLiteral("Input"), m_input->currentIndex());
    // The raw text is kept, so an empty box comes back empty and still means a rate of 1.
    settings.Write(QStringLiteral("Convert"), m_rate->text());
    settings.Write(QStringLiteral("Output"), m_output->currentText());
    settings.Save();
}

void CDlgUnitConvert::accept()
{
    // OnOK decides whether to close; calling the base accept would close the dialog on refused
    // input as well.
    OnOK();
}

bool CDlgUnitConvert::OnOK()
{
    // The checks are registered anew on each OK, so those of an earlier refused attempt are
    // cleared first.
    ClearCheckSet();
    AddCheckComboBox(m_input, kTextNotEmpty, true);
    AddCheckComboBox(m_output, kTextNotEmpty, true);
    if (!CheckControlSet() || !m_db)
        return false;
    const QString rateText = m_rate->text().isEmpty() ? QStringLiteral("1") : m_rate->text();
    const double rate = zrcolcopy::LeadingReal(rateText);
    const QString name = m_output->currentText();
    const bool absolute = m_absolute->isChecked();
    const bool array = isArrayEntry();
    // The combo can hold an entry while m_inputs is empty, for example after SetInputColumns with
    // an empty list, so the list is tested as well.
    if (m_inputs.empty()) {
        zrtool::ToolMessage(Lang("Please choose the input column!", "请选择输入数据列！"), this);
        return false;
    }
    const int count = static_cast<int>(m_inputs.size());
    // The output's existing columns: the array's first elements (or the
    // columns of the element names) or the named column.
    std::vector<int> existing;
    if (array) {
        std::vector<int> members;
        // Both lookups are needed: one finds members by array name, the other columns by element
        // name. The latter count from 1, so k = 0 looks for "G[1]" when the output is G. A column
        // found both ways is listed twice, which only repeats its protection check.
        m_db->GetArChannelIndex(name, members);
        for (int k = 0; k < count; ++k) {
            if (k < static_cast<int>(members.size()))
                existing.push_back(members[k]);
            const int named = m_db->GetChannelIndex(QStringLiteral("%1[%2]").arg(name).arg(k + 1));
            if (named >= 0)
                existing.push_back(named);
        }
        // The input array itself as the output: element k's result lands in
        // its k-th element, so only a choice of every element maps each
        // result onto its own element.
        if (name.compare(m_input->currentText(), Qt::CaseInsensitive) == 0) {
            std::vector<int> all;
            m_db->GetArChannelIndex(m_input->currentText(), all);
            // The vectors are compared with their order. If the array has columns 4, 5, 6 and only
            // 5 and 6 are chosen, the results would land in 4 and 5, so the choice is refused.
            if (all != m_inputs) {
                zrtool::ToolMessage(Lang("The output array is the input array: choose every element of it, or "
                                         "name another output!",
                                         "输出阵列即输入阵列：请选择其全部元素，或另取输出名称！"),
                                    this);
                return false;
            }
        }
    } else {
        const int named = m_db->GetChannelIndex(name);
        if (named >= 0)
            existing.push_back(named);
    }
    // Checked before the run starts, so a refusal has nothing to undo.
    if (zrtool::RefuseProtectedColumns(*m_db, existing, this))
        return false;

    zrtool::ZrToolRun run(*m_db);
    std::vector<int> outputs;
    if (array) {
        // Fewer outputs than inputs would leave some input without a target, so that is treated as
        // a failure too.
        if (!m_db->AddArrayChannel(name, count, 0, outputs, false) || static_cast<int>(outputs.size()) < count) {
            run.Cancel();
            return false;
        }
        // An existing array may bring more elements than are needed; the surplus is cut so that
        // input k and output k pair up.
        outputs.resize(static_cast<size_t>(count));
    } else {
        const int index = m_db->AddChannel(name, 0, 1);
        if (index < 0) {
            run.Cancel();
            return false;
        }
        outputs.push_back(index);
    }
    DatabaseProcessor processor(m_db);
    if (processor.ConvertUnits(m_inputs, outputs, rate, absolute) != 1) {
        run.Cancel();
        return false;
    }
    run.Commit();
    // Saved only after the commit, so a refused or failed attempt leaves the remembered settings
    // alone.
    saveSettings();
    done(QDialog::Accepted);
    return true;
}

bool CDlgUnitConvert::OnArrayChannel()
{
    if (!m_db || !isArrayEntry())
        return false;
    // The picker works on a copy, so cancelling it leaves m_inputs as it was.
    std::vector<int> chosen = m_inputs;
    // Without a parent, as a picker of its own over the database.
    if (!CDlgDrawArraySelect::Choose(m_db, m_input->currentText(), chosen))
        return false;
    // Ascending order keeps the pairing with the outputs predictable and lets OnOK's comparison
    // with the full array succeed when every element is chosen.
    std::sort(chosen.begin(), chosen.end());
    m_inputs = chosen;
    return true;
}
