/*
 * Writes a computed model's results to as many as three files: the lithology block, its legend and
 * the interfaces. The constructor proposes paths next to the model file, and an emptied path
 * leaves that file out. TryAccept completes the paths, writes the files in turn under a progress
 * display and records the written paths once all have succeeded. Labels, suffixes, chooser
 * filters, path fields and writers share one index from 0 to 2, so their order has to stay the
 * same everywhere.
 */
#include "geomodel/dialogs/CDlgGeoModelSaveModel.h"

#include "database/tools/frame/ZrToolButtons.h"
#include "geomodel/dialogs/GeoModelDialogCommon.h"
#include "libs/strata/kernel/GeoModelOutputs.h"
#include "libs/strata/model/ZrGeoModelBase.h"
#include "map/model/MapProgress.h"
#include "platform/ui/ZrUiSeams.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zr::geomodel {

namespace save_dlg {

constexpr const char* kSuffixes[3] = {".zrGmod", ".lith", ".zrface"};

// The model file's path without its suffix, from the settings path (the
// model path with ".ini" appended).
QString ModelStem(const strata::ZrGeoModelBase& model)
{
    QString ini = model.GetGeoModelIni();
    // For "D:/m/a.zrGModel.ini" this leaves "D:/m/a.zrGModel", and the lines below reduce it to
    // "D:/m/a".
    if (ini.endsWith(QStringLiteral(".ini"), Qt::CaseInsensitive))
        ini.chop(4);
    // Without a settings path there is nothing to propose, and the constructor leaves the path
    // fields blank.
    if (ini.isEmpty())
        return QString();
    const QFileInfo info(QDir::fromNativeSeparators(ini));
    // completeBaseName drops the last suffix only, so a model named "a.b.zrGModel" keeps "a.b".
    return info.path() + QLatin1Char('/') + info.completeBaseName();
}

} // namespace save_dlg

CDlgGeoModelSaveModel::CDlgGeoModelSaveModel(strata::ZrGeoModelBase& model, QWidget* parent)
    : CZoralDialogEx(parent), m_model(model)
{
    setWindowTitle(GmText("Save Model", "保存模型"));
    auto* outer = new QVBoxLayout(this);
    m_newMap = new QCheckBox(GmText("Show in a new 3D map", "在新三维图中显示"), this);
    m_newMap->setObjectName(QStringLiteral("newMap"));
    outer->addWidget(m_newMap);
    auto* grid = new QGridLayout;
    outer->addLayout(grid);
    const QString labels[3] = {GmText("Lithology block:", "岩性体:"), GmText("Lithology legend:", "岩性图例:"),
                               GmText("Interfaces:", "地层界面:")};
    const QString stem = save_dlg::ModelStem(model);
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(labels[i], this);
        m_paths[i] = new QLineEdit(this);
        m_paths[i]->setObjectName(QStringLiteral("path%1").arg(i));
        if (!stem.isEmpty())
            m_paths[i]->setText(QDir::toNativeSeparators(stem + QLatin1String(save_dlg::kSuffixes[i])));
        l->setBuddy(m_paths[i]);
        auto* browse = new QPushButton(QStringLiteral("..."), this);
        // The index is captured by value because the loop variable is gone by the time the button
        // is clicked.
        connect(browse, &QPushButton::clicked, this, [this, i] { Browse(i); });
        grid->addWidget(l, i, 0);
        grid->addWidget(m_paths[i], i, 1);
        grid->addWidget(browse, i, 2);
    }
    outer->addWidget(zrtool::MakeToolButtonsRunningOk(this, GmText("Write the files", "写出文件"),
                                                      [this] { TryAccept(); }));
}

CDlgGeoModelSaveModel::~CDlgGeoModelSaveModel() = default;

bool CDlgGeoModelSaveModel::NewMap() const
{
    // Only reports the user's choice; the dialog itself opens no map.
    return m_newMap->isChecked();
}

void CDlgGeoModelSaveModel::Browse(int index)
{
    static const char* const kFilters[3] = {"Lithology block (*.zrGmod)", "Lithology legend (*.lith)",
                                            "Interfaces (*.zrface)"};
    const QString path = ZrFilePicker::GetSaveFileName(windowTitle(), m_paths[index]->text(),
                                                       QString::fromLatin1(kFilters[index]), this);
    if (!path.isEmpty())
        m_paths[index]->setText(QDir::toNativeSeparators(path));
}

bool CDlgGeoModelSaveModel::TryAccept()
{
    // Tested before anything else, since the writers take their content from the model's computed
    // result.
    if (!m_model.IsComputed()) {
        ZrMessageBox::Warning(GmText("The model has not been computed: run \"Implicit Interpolation Calculation\" "
                                     "first.",
                                     "模型尚未计算：请先运行“隐式插值计算”。"),
                              windowTitle(), this);
        return false;
    }
    QString paths[3];
    for (int i = 0; i < 3; ++i) {
        QString p = QDir::fromNativeSeparators(m_paths[i]->text().trimmed());
        // A missing suffix is appended, not exchanged: "out.txt" becomes "out.txt.lith" for the
        // legend. Case is ignored, so "OUT.LITH" stays as it is. A blank path gets no suffix, as
        // it would then no longer count as left out.
        if (!p.isEmpty() && !p.endsWith(QLatin1String(save_dlg::kSuffixes[i]), Qt::CaseInsensitive))
            p += QLatin1String(save_dlg::kSuffixes[i]);
        paths[i] = p.isEmpty() ? QString() : QFileInfo(p).absoluteFilePath();
    }
    if (paths[0].isEmpty() && paths[1].isEmpty() && paths[2].isEmpty()) {
        ZrMessageBox::Warning(GmText("Give at least one file to write.", "请至少给出一个要写出的文件。"), windowTitle(),
                              this);
        m_paths[0]->setFocus();
        return false;
    }
    using Writer = bool (*)(const strata::GeoModelResult&, const QString&, QString*);
    // All three writers share one signature, so a single loop can treat the files alike.
    const Writer writers[3] = {&strata::WriteLithologyBlock, &strata::WriteLithologyLegend,
                               &strata::WriteModelInterfaces};
    // Lives until the function returns, so the early returns below end its scope as well.
    model::ScopedGlobalProgress progress(500);
    model::SetGlobalProgressTitle(windowTitle());
    for (int i = 0; i < 3; ++i) {
        if (paths[i].isEmpty())
            continue;
        // Called before each write, so a stop takes effect between files and not in the middle of
        // one. The dialog stays open and no result paths are recorded.
        if (!model::StepGlobalProgress(i, 3))
            return false; // files already written stay: each is whole
        QString error;
        // A failure stops the loop, but files written before it remain. Trying again writes every
        // given file anew, including those that had succeeded.
        if (!writers[i](m_model.Result(), paths[i], &error)) {
            ZrMessageBox::Warning(GmText("Failed to write %1: %2", "写出%1失败：%2")
                                      .arg(QDir::toNativeSeparators(paths[i]), error),
                                  windowTitle(), this);
            m_paths[i]->setFocus();
            return false;
        }
    }
    model::StepGlobalProgress(3, 3);
    // Filled only after every write has succeeded; an empty entry means that file was left out.
    for (int i = 0; i < 3; ++i)
        m_results[i] = paths[i].isEmpty() ? QString() : QDir::toNativeSeparators(paths[i]);
    accept();
    return true;
}

} // namespace zr::geomodel
