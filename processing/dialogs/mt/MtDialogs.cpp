// The MT functions of the processing registry.
#include "processing/dialogs/mt/MtDialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

#include "app/CMainFrame.h"
#include "database/CDlgGridView.h"
#include "database/columns/ZrDialogText.h"
#include "database/tools/frame/ZrToolFrame.h"
#include "database/tools/frame/ZrWorkerRun.h"
#include "database/tools/utilities/ZrNewDatabaseFile.h"
#include "libs/linedb/ZrDataBase.h"
#include "platform/ui/ZrUiSeams.h"
#include "processing/dialogs/CorrectionDialogs.h"
#include "processing/dialogs/ProcessingDialogs.h"
#include "processing/dialogs/mt/CDlgMt.h"
#include "processing/launch/ProcessingRegistry.h"

namespace zr::proc {

namespace {

// Holds an optional replacement for the dialog. It starts empty, which makes MtAsk show CDlgMt; a
// static inside the function is created on first use and so does not depend on initialization
// order between files.
MtAnswer& MtAnswerSeam()
{
    static MtAnswer answer;
    return answer;
}

// Starts empty; MtWorkerOptions copies its current content into the options of each run, so a
// change takes effect from the next run.
std::function<void(CDlgProgressVastel&)>& MtPollSeam()
{
    static std::function<void(CDlgProgressVastel&)> poll;
    return poll;
}

// Falls back to the function's registered name. call.function must not be null, which
// RunMtFunction checks first.
QString MtCaption(const ProcCall& call)
{
    return call.caption.isEmpty() ? QString::fromUtf8(call.function->name) : call.caption;
}

// Shows a warning and returns the failure code, so a check can end with "return MtTell(...)".
// MtReportSkipped uses it just for the message and ignores the value.
int MtTell(const ProcCall& call, const QString& text)
{
    ZrMessageBox::Show(text, MtCaption(call), QMessageBox::Ok, QMessageBox::Warning, call.view);
    return -1;
}

// Resolves a relative name against the database's folder, not the working directory: "a.zdb" with
// /data/survey.zdb gives /data/a.zdb. Empty and absolute names pass through unchanged.
QString MtBeside(const ZrDataBase& db, const QString& name)
{
    if (name.isEmpty() || QFileInfo(name).isAbsolute())
        return name;
    return QFileInfo(db.GetDbPath()).absoluteDir().filePath(name);
}

// The settings keys and the fields they keep.
struct MtKey {
    // Name under which the value is stored. MtRemember and ProposedMtParams share these tables, so
    // changing a key makes values saved under the old one go unread.
    const char* key;
    // Pointer to member, which lets one loop write or read each listed field of any MtParams.
    QString MtParams::*text;
};
// A new text setting needs a row here to be both saved and proposed again; the impedance array
// names are handled apart because they live in the zRe and zIm arrays.
const MtKey kMtTextKeys[] = {
    {"Frequency", &MtParams::frequency},   {"ResXY", &MtParams::resXY},
    {"PhaseXY", &MtParams::phaseXY},       {"ResYX", &MtParams::resYX},
    {"PhaseYX", &MtParams::phaseYX},       {"Rho", &MtParams::rho},
    {"Phase", &MtParams::phase},           {"RhoMax", &MtParams::rhoMax},
    {"RhoMin", &MtParams::rhoMin},         {"PhaseMax", &MtParams::phaseMax},
    {"PhaseMin", &MtParams::phaseMin},     {"DepthArray", &MtParams::depthOut},
    {"ResistivityArray", &MtParams::resistivityOut}, {"X", &MtParams::x},
    {"Y", &MtParams::y},                   {"Station", &MtParams::station},
    {"ModelResistivities", &MtParams::modelResistivities},
    {"ModelThicknesses", &MtParams::modelThicknesses}, {"Output", &MtParams::output},
};
struct MtNumberKey {
    const char* key;
    double MtParams::*value;
};
// Kept apart from the text keys because reading back needs a conversion and a check for finite
// values.
const MtNumberKey kMtNumberKeys[] = {
    {"Angle", &MtParams::angle},           {"FirstDepth", &MtParams::firstDepth},
    {"LastDepth", &MtParams::lastDepth},   {"TargetMisfit", &MtParams::targetMisfit},
    {"ErrorPercent", &MtParams::errorPercent}, {"StartResistivity", &MtParams::startResistivity},
};
struct MtIntKey {
    const char* key;
    int MtParams::*value;
};
// Direction, Mode and Scope are combo box indices, so their stored meaning depends on the item
// order in the dialog.
const MtIntKey kMtIntKeys[] = {
    {"Direction", &MtParams::direction}, {"Mode", &MtParams::mode}, {"Layers", &MtParams::layers},
    {"MaxIterations", &MtParams::maxIterations}, {"Scope", &MtParams::scope},
};
// Same [part][component] layout as the dialog's own key table, but these are the names used in the
// settings, with different spelling; the two tables are not interchangeable.
const char* const kMtZKeyNames[2][4] = {{"ZXXRe", "ZXYRe", "ZYXRe", "ZYYRe"}, {"ZXXIm", "ZXYIm", "ZYXIm", "ZYYIm"}};

// Called after a successful run only, so a cancelled or failed one leaves the stored settings
// alone. They are kept per database and per function name.
void MtRemember(ZrDataBase& db, const QString& function, const MtParams& p)
{
    zrtool::ZrToolSettings s(&db, QStringLiteral("Processing"), function);
    for (const MtKey& k : kMtTextKeys)
        s.Write(QLatin1String(k.key), p.*(k.text));
    // Seventeen significant digits are enough for a double to read back as exactly the same value.
    for (const MtNumberKey& k : kMtNumberKeys)
        s.Write(QLatin1String(k.key), QString::number(p.*(k.value), 'g', 17));
    for (const MtIntKey& k : kMtIntKeys)
        s.WriteIndex(QLatin1String(k.key), p.*(k.value));
    for (int part = 0; part < 2; ++part)
        for (int c = 0; c < 4; ++c)
            s.Write(QLatin1String(kMtZKeyNames[part][c]), part == 0 ? p.zRe[c] : p.zIm[c]);
    s.Save();
}

// The MT import's default array names, for a first proposal.
QString MtFirstArray(const QStringList& arrays, std::initializer_list<const char*> names)
{
    // The names form the outer loop, so an earlier name wins whatever the order of the arrays. The
    // match ignores case, but the database's own spelling is returned, as the case-sensitive
    // lookup in the dialog needs.
    for (const char* n : names)
        for (const QString& a : arrays)
            if (a.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                return a;
    return QString();
}

// Gets the final settings from the installed answer function if there is one, otherwise from the
// dialog. Returns false when the run should not go ahead; a dialog that is not accepted leaves p
// untouched.
bool MtAsk(ProcCall& call, MtTool tool, MtParams& p)
{
    if (MtAnswerSeam())
        return MtAnswerSeam()(tool, p);
    CDlgMt dialog(call.db, tool, p, call.view);
    if (!RunProcessingDialog(dialog, call))
        return false;
    p = dialog.Params();
    return true;
}

// The stations left out, told once after the run.
void MtReportSkipped(const ProcCall& call, const std::vector<MtSkipped>& skipped, int worked)
{
    if (skipped.empty())
        return;
    QStringList rows;
    // Limits the message to 20 rows so the box stays readable: with 25 stations left out, 20 are
    // listed and the last row says 5 more.
    const std::size_t shown = std::min<std::size_t>(skipped.size(), 20);
    for (std::size_t k = 0; k < shown; ++k)
        rows << Lang("Line %1, station %2: %3", "测线 %1，测点 %2：%3")
                    .arg(skipped[k].line, skipped[k].station, skipped[k].why);
    if (skipped.size() > shown)
        rows << Lang("... and %1 more.", "……另有 %1 个。").arg(skipped.size() - shown);
    MtTell(call, Lang("%1 stations were worked; %2 were left out:\n%3", "已处理 %1 个测点；跳过 %2 个：\n%3")
                     .arg(worked)
                     .arg(skipped.size())
                     .arg(rows.join(QLatin1Char('\n'))));
}

// Settings common to both kinds of run; each caller then adds its own, such as changesDatabase or
// prepare.
zrtool::ZrWorkerOptions MtWorkerOptions(const ProcCall& call)
{
    zrtool::ZrWorkerOptions options;
    options.parent = call.view;
    options.onPoll = MtPollSeam();
    // A busy key is passed only when the call brings no run of its own.
    options.busyKey = call.run ? nullptr : zrtool::BusyKeyOf(call.view);
    return options;
}

// A new database written on the worker by `work`; the result path handed to
// the frame.
int MtRunResult(ProcCall& call, const MtParams& p,
                const std::function<MtOutcome(ZrDataBase&, const std::vector<int>&, const QString&, const MtStep&)>& work)
{
    // The order is: check the name and scope, let work fill a temporary file on the worker, commit
    // it, then publish the path and remember the settings. Each early return before the commit
    // leaves call.result unset.
    ZrDataBase& db = *call.db;
    const QString target = MtBeside(db, zrtool::WithDatabaseExtension(p.output.trimmed()));
    // The typed name is tested, not target, because target has already been through the extension
    // and folder steps.
    if (p.output.trimmed().isEmpty())
        return MtTell(call, Lang("Name the result database.", "请为结果数据库命名。"));
    if (!zrtool::IsFitDatabaseFileName(QFileInfo(target).fileName()))
        return MtTell(call, zrtool::ForbiddenFileNameText());
    const std::vector<int> lines = zrtool::LinesOfScope(db, p.scope);
    if (lines.empty())
        return MtTell(call, Lang("There is no line in the chosen scope.", "所选范围内没有测线。"));
    zrtool::ZrNewDatabaseFile file(call.frame, target);
    // Tested before the replacement step, so a target that the source database itself occupies
    // ends the run first.
    if (file.IsOccupiedBy(db))
        return MtTell(call, zrtool::ZrNewDatabaseFile::OccupiedText());
    file.AgreeToReplace();
    const QString temp = file.TempPath();
    // Filled on the worker through the reference captured below and read here after RunOnWorker
    // has returned.
    MtOutcome outcome;
    const auto run = [&](ZrDataBase& source) {
        // Progress arrives as a fraction and is passed on in thousandths: 0.25 becomes step 250 of
        // 1000. The value WorkerStep returns goes back to work through the step callback.
        outcome = work(source, lines, temp, [&source](double f) {
            return zrtool::WorkerStep(source, static_cast<long long>(std::lround(f * 1000.0)), 1000);
        });
    };
    zrtool::ZrWorkerOptions options = MtWorkerOptions(call);
    // The source is just read here; the results go to the temporary file.
    options.changesDatabase = false;
    const zrtool::ZrWorkerResult result = zrtool::RunOnWorker(db, run, options);
    // Two separate failures: the worker did not complete, or it completed and work reported a
    // problem. The outcome's error text is shown only in the second case; the temporary file is
    // discarded in both.
    if (result != zrtool::ZrWorkerResult::Completed || !outcome.ok) {
        file.Discard();
        if (result == zrtool::ZrWorkerResult::Completed && !outcome.error.isEmpty())
            MtTell(call, outcome.error);
        // Stations already left out are reported even after a failure, since they may explain it.
        MtReportSkipped(call, outcome.skipped, outcome.stations);
        return -1;
    }
    // A failed commit ends here, before the result path is handed over or the settings are stored.
    if (!file.Commit(MtCaption(call), call.view))
        return -1;
    // The first result slot carries the final path, not the temporary one.
    call.result[0] = file.Target();
    MtRemember(db, QString::fromUtf8(call.function->name), p);
    MtReportSkipped(call, outcome.skipped, outcome.stations);
    return 0;
}

// Unlike MtRunResult, this adds its arrays to the open database. All names and the scope are
// checked before the worker starts, so a refused setting changes nothing.
int MtRunBostick(ProcCall& call, const MtParams& p)
{
    ZrDataBase& db = *call.db;
    std::vector<int> freq;
    db.GetArChannelIndex(p.frequency, freq);
    // The number of frequencies sets the length of both output arrays, one depth and one
    // resistivity for each.
    const int m = int(freq.size());
    if (p.frequency.isEmpty() || m == 0)
        return MtTell(call, Lang("Choose the frequency array.", "请选择频率数组。"));
    // Each input must be named and have at least one member; a name remembered from an array since
    // removed is caught here.
    for (const QString& a : {p.rho, p.phase}) {
        std::vector<int> members;
        db.GetArChannelIndex(a, members);
        if (a.isEmpty() || members.empty())
            return MtTell(call, Lang("Choose the apparent resistivity and phase arrays.", "请选择视电阻率和相位数组。"));
    }
    for (const QString& out : {p.depthOut, p.resistivityOut}) {
        if (out.trimmed().isEmpty() || out.contains(QLatin1Char('[')) || out.contains(QLatin1Char(']')))
            return MtTell(call, Lang("Name the output arrays (without brackets).", "请为输出数组命名（不含方括号）。"));
        // Keeps the run from writing over its own input. Case and outer spaces are ignored, so "
        // rho " is refused when the input is "Rho".
        for (const QString& in : {p.frequency, p.rho, p.phase})
            if (out.trimmed().compare(in, Qt::CaseInsensitive) == 0)
                return MtTell(call, Lang("The output array “%1” is an input array; choose another name.",
                                         "输出数组“%1”是输入数组，请换一个名称。")
                                        .arg(out));
    }
    // With one name for both outputs the resistivities would land in the same array as the depths.
    if (p.depthOut.trimmed().compare(p.resistivityOut.trimmed(), Qt::CaseInsensitive) == 0)
        return MtTell(call, Lang("The two output arrays need different names.", "两个输出数组需要不同的名称。"));
    const std::vector<int> lines = zrtool::LinesOfScope(db, p.scope);
    if (lines.empty())
        return MtTell(call, Lang("There is no line in the chosen scope.", "所选范围内没有测线。"));

    // Channel indices set by prepare and used by run. Both lambdas capture them by reference, so
    // they have to outlive the RunOnWorker call.
    std::vector<int> depth, resistivity;
    QString failure;
    MtOutcome outcome;
    zrtool::ZrWorkerOptions options = MtWorkerOptions(call);
    options.run = call.run;
    // Must come before the fill, which needs the channel indices found here. Returning false
    // reports that the arrays are not ready, with the text left in failure.
    options.prepare = [&](ZrDataBase& d) {
        // Short-circuit evaluation stops at the first problem, so the second array is not
        // attempted if the first cannot be added. A list shorter than m would leave frequencies
        // without a column.
        if (!d.AddArrayChannel(p.depthOut.trimmed(), m, 0, depth) ||
            !d.AddArrayChannel(p.resistivityOut.trimmed(), m, 0, resistivity) || int(depth.size()) < m ||
            int(resistivity.size()) < m) {
            failure = Lang("The output arrays could not be added.", "无法添加输出数组。");
            return false;
        }
        // An index list longer than m is cut, so there is exactly one column per frequency.
        depth.resize(std::size_t(m));
        resistivity.resize(std::size_t(m));
        // Adding columns may move the members of the arrays added first.
        d.GetArChannelIndex(p.depthOut.trimmed(), depth);
        // The lookup above filled the list afresh, so it has to be cut to m again.
        depth.resize(std::size_t(m));
        for (int c : depth)
            d.SetChannelUnit(c, QStringLiteral("m"));
        for (int c : resistivity)
            d.SetChannelUnit(c, QStringLiteral("ohm.m"));
        return true;
    };
    const auto run = [&](ZrDataBase& d) {
        outcome = FillMtBostick(d, p, lines, depth, resistivity, [&d](double f) {
            return zrtool::WorkerStep(d, static_cast<long long>(std::lround(f * 1000.0)), 1000);
        });
        // The message is saved first because the exception carries just a fixed word. A fill that
        // is not ok but has no error text does not throw; the outcome.ok test after the run
        // catches it.
        if (!outcome.ok && !outcome.error.isEmpty()) {
            failure = outcome.error;
            throw std::runtime_error("bostick");
        }
    };
    const zrtool::ZrWorkerResult result = zrtool::RunOnWorker(db, run, options);
    if (result != zrtool::ZrWorkerResult::Completed || !outcome.ok) {
        // failure is set by prepare or by the fill; when it is empty the run ends without a
        // message from here.
        if (!failure.isEmpty())
            MtTell(call, failure);
        return -1;
    }
    MtRemember(db, QString::fromUtf8(call.function->name), p);
    MtReportSkipped(call, outcome.skipped, outcome.stations);
    return 0;
}

} // namespace

// Passing an empty function brings the dialog back. The seam is a shared static, so the setting
// lasts until the next call.
void SetMtAnswer(MtAnswer answer) { MtAnswerSeam() = std::move(answer); }
void SetMtPoll(std::function<void(CDlgProgressVastel&)> poll) { MtPollSeam() = std::move(poll); }

// Builds the proposal in two layers: guesses from the database's array and channel names first,
// then the values stored by MtRemember over them. The order matters, since the stored choice is
// meant to win.
MtParams ProposedMtParams(ZrDataBase& db, MtTool tool, const QString& function)
{
    MtParams p;
    QStringList arrays;
    db.GetChannelArrayLabel(arrays);
    p.frequency = MtFirstArray(arrays, {"Frequency"});
    p.resXY = MtFirstArray(arrays, {"XY Apparent Resistivity(ohm.m)"});
    p.phaseXY = MtFirstArray(arrays, {"XY Phase(deg)"});
    p.resYX = MtFirstArray(arrays, {"YX Apparent Resistivity(ohm.m)"});
    p.phaseYX = MtFirstArray(arrays, {"YX Phase(deg)"});
    // Same component order as zRe and zIm, so index c names the same tensor element in each list.
    const char* re[4] = {"ZXX Real Part", "ZXY Real Part", "ZYX Real Part", "ZYY Real Part"};
    const char* im[4] = {"ZXX Imaginary Part", "ZXY Imaginary Part", "ZYX Imaginary Part", "ZYY Imaginary Part"};
    for (int c = 0; c < 4; ++c) {
        p.zRe[c] = MtFirstArray(arrays, {re[c]});
        p.zIm[c] = MtFirstArray(arrays, {im[c]});
    }
    // The single-curve tools start from the XY curve, as do the error bounds below.
    p.rho = p.resXY;
    p.phase = p.phaseXY;
    p.rhoMax = MtFirstArray(arrays, {"XY Apparent Resistivity Maximum"});
    p.rhoMin = MtFirstArray(arrays, {"XY Apparent Resistivity Minimum"});
    p.phaseMax = MtFirstArray(arrays, {"XY Phase Maximum"});
    p.phaseMin = MtFirstArray(arrays, {"XY Phase Minimum"});
    // Proposes impedance to resistivity only if there is no XY resistivity array but a ZXY real
    // part exists. With both or neither present it stays 0, resistivity and phase to impedance.
    p.direction = p.resXY.isEmpty() && !p.zRe[1].isEmpty() ? 1 : 0;
    auto nameOf = [&db](int c) { return c >= 0 ? db.GetChannelName(c) : QString(); };
    // Tries the names in order and returns the channel's name as the database gives it, or an
    // empty string if none exists.
    auto find = [&db](std::initializer_list<const char*> names) {
        for (const char* n : names)
            if (const int c = db.GetChannelIndex(QString::fromLatin1(n)); c >= 0)
                return db.GetChannelName(c);
        return QString();
    };
    // The coordinate channels set in the database come first; guessing by common names is the
    // fallback.
    p.x = db.GetXIndex() >= 0 ? nameOf(db.GetXIndex()) : find({"X", "Easting", "Longitude", "Lon"});
    p.y = db.GetYIndex() >= 0 ? nameOf(db.GetYIndex()) : find({"Y", "Northing", "Latitude", "Lat"});
    p.station = find({"Serial ID", "Station", "File Name"});
    // Drops just the last suffix: survey.2.zdb gives survey.2, and so survey.2_Rotated.zdb for a
    // rotation. The bare name is later placed beside the database by MtBeside.
    const QString base = QFileInfo(db.GetDbPath()).completeBaseName();
    switch (tool) {
    case MtTool::Convert:
        p.output = base + QStringLiteral("_Converted.zdb");
        break;
    case MtTool::Rotate:
        p.output = base + QStringLiteral("_Rotated.zdb");
        break;
    case MtTool::Model1D:
        p.output = base + QStringLiteral("_Model1D.zdb");
        break;
    // Bostick gets no proposed output because it writes into the database itself.
    default:
        break;
    }
    // What the user chose last time on this database.
    const zrtool::ZrToolSettings s(&db, QStringLiteral("Processing"), function);
    // An empty or absent entry leaves the guess from above in place.
    for (const MtKey& k : kMtTextKeys) {
        const QString v = s.Read(QLatin1String(k.key));
        if (!v.isEmpty())
            p.*(k.text) = v;
    }
    for (const MtNumberKey& k : kMtNumberKeys) {
        bool ok = false;
        const double v = s.Read(QLatin1String(k.key)).toDouble(&ok);
        if (ok && std::isfinite(v))
            p.*(k.value) = v;
    }
    // Text that does not read as an integer, including an absent entry, keeps the default. Ranges
    // are not checked here; the dialog falls back to the first item for a choice index outside its
    // list.
    for (const MtIntKey& k : kMtIntKeys) {
        bool ok = false;
        const int v = s.Read(QLatin1String(k.key)).toInt(&ok);
        if (ok)
            p.*(k.value) = v;
    }
    for (int part = 0; part < 2; ++part)
        for (int c = 0; c < 4; ++c) {
            const QString v = s.Read(QLatin1String(kMtZKeyNames[part][c]));
            if (!v.isEmpty())
                (part == 0 ? p.zRe[c] : p.zIm[c]) = v;
        }
    return p;
}

// Entry point for both kernels: finds the tool from the function's name, proposes settings, asks,
// then runs. Returns 0 on success and -1 when there is nothing to run on, the question is declined
// or the run fails.
int RunMtFunction(ProcCall& call)
{
    if (!call.db || !call.function)
        return -1;
    const QString name = QString::fromUtf8(call.function->name);
    const MtTool tool = MtToolOf(name);
    if (tool == MtTool::Unknown)
        return NotAvailable(call);
    // The lambdas below capture this local by reference, which holds because MtRunResult waits for
    // the worker and returns before p goes out of scope.
    MtParams p = ProposedMtParams(*call.db, tool, name);
    if (!MtAsk(call, tool, p))
        return -1;
    switch (tool) {
    case MtTool::Convert:
        // The three tools that write a new database differ only in the writer called here;
        // MtRunResult supplies the line list, the temporary path and the progress callback.
        return MtRunResult(call, p, [&p](ZrDataBase& d, const std::vector<int>& l, const QString& path, const MtStep& s) {
            return WriteMtConversion(d, p, l, path, s);
        });
    case MtTool::Rotate:
        return MtRunResult(call, p, [&p](ZrDataBase& d, const std::vector<int>& l, const QString& path, const MtStep& s) {
            return WriteMtRotation(d, p, l, path, s);
        });
    case MtTool::Model1D:
        return MtRunResult(call, p, [&p](ZrDataBase& d, const std::vector<int>& l, const QString& path, const MtStep& s) {
            return WriteMtModels(d, p, l, path, s);
        });
    case MtTool::Bostick:
        return MtRunBostick(call, p);
    case MtTool::Unknown:
        break;
    }
    return -1;
}

void InstallMtDialogs()
{
    // Both kernels share one handler because RunMtFunction picks the tool by function name, not by
    // kernel; a name MtToolOf does not know ends in NotAvailable.
    ProcessingRegistry::SetKernel(Kernel::Transforms, RunMtFunction);
    ProcessingRegistry::SetKernel(Kernel::LayeredEarth, RunMtFunction);
}

} // namespace zr::proc
