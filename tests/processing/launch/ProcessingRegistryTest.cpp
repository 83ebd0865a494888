// The processing registry against the menus' command tables: every command id
// resolves to its function (or the command it runs) and call shape, every
// function is answered by a kernel family or says why it is not, and the
// README's list of tools not available equals the registry.
#include <QFile>
#include <QStringList>
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "app/commands/ZrCommandTable.h"
#include "processing/launch/ProcessingLaunch.h"
#include "processing/launch/ProcessingRegistry.h"

namespace {

using namespace zr::proc;
using S = CallShape;

// One row of the menus' command tables: the id, the function it calls (null
// when it runs another command), that command, the call shape.
struct PartRow {
    // The key for both lookups in the first test: the registry's own row and the frame's command
    // table must each know it. It need not be unique in this table, since one command can stand in
    // two menus.
    int id;
    // Decides which half of the first test a row goes through. A name sends it to the function and
    // shape checks, null to the checks on the command it runs instead.
    const char* function;
    // Compared with the registry only when function is null. Rows that name a function carry 0
    // here, and that 0 is not checked against anything.
    int sameAs;
    // For rows with a function this must equal the shape stored on the registry's function. Rows
    // without one carry S::SameAs, which only enters the tally of shapes at the end of the first
    // test.
    CallShape shape;
};

// Written out by hand so that the registry is checked against a second, separate listing. A new
// command that brings its own function needs more than a row here: the command count goes from 195
// to 196, the function count from 186 to 187, its shape's count goes up by one, and so does either
// a kernel family's count or a reason's count in the second test. The order of the rows does not
// matter to the checks, because they look up by id.
const PartRow kPartRows[] = {
        // Potential-field modelling (GRAV-MAG Forward and Inversion)
        {33681, "GraMag3DCreateMeshDlg", 0, S::Special},
        {33690, "GraMag3DCustomModelDlg", 0, S::Plain},
        {33682, "GraMag3DLithTransDlg", 0, S::Plain},
        {33678, "GraMag3DInversionDlg", 0, S::Special},
        {33683, "GraMag3DForwardDlg", 0, S::Special},
        // Euler
        {33134, "DerivationDlg", 0, S::Special},
        {33135, "SolutionDlg", 0, S::Special},
        {33136, "AdvancedDlg", 0, S::Special},
        // 1D Filter > Frequency Domain Filter
        {33163, "HighPassDlg", 0, S::Single},
        {33162, "LowPassDlg", 0, S::Single},
        {33164, "BandPassDlg", 0, S::Single},
        {33161, "ContinuationDlg", 0, S::Single},
        {33165, "RTPDlg", 0, S::Single},
        {33166, "HorizontalDerivativeDlg", 0, S::Single},
        {33167, "VerticalDerivativeDlg", 0, S::Single},
        {33170, "PseudoGravityDlg", 0, S::Single},
        {33171, "HorizontalComponentDlg", 0, S::Single},
        {33172, "VerticalComponentDlg", 0, S::Single},
        {33296, "ExactBlackmanDlg", 0, S::Single},
        // 1D Filter > Spatial Domain Filter
        {33173, "MovingAverageDlg", 0, S::Single},
        {33308, "CurveSmoothDlg", 0, S::Single},
        {33309, "ArMovingAverageDlg", 0, S::Single},
        {33310, "ArCurveSmoothDlg", 0, S::Single},
        {33372, "SplineFilterDlg", 0, S::Single},
        {33388, "RegiAnomalyDlg", 0, S::Single},
        // Filters without a menu item
        {33168, "PowerSprectrumDlg", 0, S::Single},
        {33169, "WinnerFiltingDlg", 0, S::Single},
        // Magnetic Correction
        {33174, "MagneticYawpDialog", 0, S::Single},
        {33175, "MagneticAccordDialog", 0, S::Single},
        {33176, "MagneticSysErrorDialog", 0, S::Single},
        {33177, "MagneticCorBaseDialog", 0, S::List},
        {33179, "MagneticChannelIGRFDialog", 0, S::Single},
        {33180, "MagneticPointIGRFDialog", 0, S::Single},
        {33181, "MagneticHeightCorDialog", 0, S::Single},
        {33297, "MagneticTCalDialog", 0, S::Single},
        {33282, "MagneticCalDirectionCorFileDialog", 0, S::Single},
        {33182, "MagneticCorHeadDialog", 0, S::Single},
        {33183, "MagneticCorLagDialog", 0, S::Single},
        {33178, "MagneticCorIGRFDialog", 0, S::Single},
        // Gravity Correction
        {33184, "GravityStaticDialog", 0, S::Single},
        {33185, "GravityDynamicDialog", 0, S::Single},
        {33186, "GravityAccordDialog", 0, S::Single},
        {33187, "GravityGravityCorDialog", 0, S::List},
        {33188, "GravityZeroDriftDialog", 0, S::Single},
        {33189, "GravityDevHeightCorDialog", 0, S::Single},
        {33190, "GravityLatitudeCorDialog", 0, S::Single},
        {33191, "GravityElevationCorDialog", 0, S::Single},
        {33192, "GravityBouguerCorDialog", 0, S::Single},
        {33194, "GravityGRDTerrainCorDialog", 0, S::Grids},
        {33193, "GravityTerrainCorDialog", 0, S::Single},
        {33323, "GravityBasePointSideLineDialog", 0, S::Result},
        // Marine Correction (33212 stands in its two submenus)
        {33196, "MarineJulianDayDlg", 0, S::Single},
        {33477, "MarineGravityStaticDialog", 0, S::Single},
        {33478, "MarineGravityDynamicDialog", 0, S::Single},
        {33479, "MarineGravityAccordDialog", 0, S::Single},
        {33212, "MarineLagCorDlg", 0, S::Single},
        {33212, "MarineLagCorDlg", 0, S::Single}, // in both submenus
        {33195, "MarineGravityCorDlg", 0, S::Single},
        {33197, "MarineTidesCorDlg", 0, S::Single},
        {33198, "MarineShipDraftCorDlg", 0, S::Single},
        {33199, "MarineTrackFittingDlg", 0, S::Single},
        {33200, "MarineSpeedCourseDlg", 0, S::Single},
        {33201, "MarineEotvosCorDlg", 0, S::Single},
        {33298, "MarineAbsGravityDlg", 0, S::Single},
        {33202, "MarineLatitudeCorDlg", 0, S::Single},
        {33203, "MarineFreeAirCorDlg", 0, S::Single},
        {33204, "MarineBouguerCorDlg", 0, S::Single},
        {33205, "MarineGRDTerrainCorDlg", 0, S::Grids},
        {33474, "MarineMagneticYawpDialog", 0, S::Single},
        {33475, "MarineMagneticAccordDialog", 0, S::Single},
        {33476, "MarineMagneticSysErrorDialog", 0, S::Single},
        {33210, "MarineTowFishDlg", 0, S::Single},
        {33436, "MarineDoubleProbeDlg", 0, S::Single},
        {33676, "MarineGradientDlg", 0, S::Single},
        {33386, "MagSeparation", 0, S::Single},
        {33387, "MSPic", 0, S::Single},
        {33206, "MarineBaseCorDlg", 0, S::List},
        {33208, "MarineChannelIGRFCorDlg", 0, S::Single},
        {33209, "MarinePointIGRFCorDlg", 0, S::Single},
        {33299, "MarineTCalDlg", 0, S::Single},
        {33283, "MarineCalDirectionCorFileDlg", 0, S::Single},
        {33211, "MarineHeadCorDlg", 0, S::Single},
        {33214, "MarineSystemLevellingDlg", 0, S::Result},
        {33213, "MarineStatLevellingDlg", 0, S::Result},
        {33215, "MarinePointLevellingDlg", 0, S::Result},
        {33432, "MarineInnerPrecisionDlg", 0, S::Single},
        {33216, "MarineSplitPlyFileDlg", 0, S::Single},
        {33217, "MarineSplitAzimuthDlg", 0, S::Single},
        {33218, "MarineSplitPointDistanceDlg", 0, S::Single},
        {33227, "MarineSplitDateTimeDlg", 0, S::Single},
        {33281, "MarineSplitInteractiveDlg", 0, S::Single},
        {33225, "MarineDecimateDistanceDlg", 0, S::Single},
        {33226, "MarineDecimateTimeDlg", 0, S::Single},
        {33272, "MarineInterPointDiffDlg", 0, S::Result},
        {33358, "MarineLonTransDlg", 0, S::Single},
        {33359, "MarineMagMatchDlg", 0, S::ListResult},
        {33426, "MarineCurveToHorizontalDlg", 0, S::Single},
        // Aeromagnetic Correction
        {33584, "AeromagAreaWiringDlg", 0, S::ResultOnly},
        {33560, "AeromagFlyDurationDlg", 0, S::Report},
        {33561, "AeromagSamplingSetDlg", 0, S::ResultOnly},
        {33514, "AeromagDeviceStaticNoiseDlg", 0, S::Report},
        {33515, "AeromagDeviceDynamicNoiseDlg", 0, S::Report},
        {33516, "AeromagDeviceAccordDlg", 0, S::Report},
        {33520, "AeromagMagSeparationDlg", 0, S::Single},
        {33521, "AeromagMSPicDlg", 0, S::Single},
        {33553, "AeromagDeviceStaticFlyAltDlg", 0, S::Report},
        {33554, "AeromagDeviceStaticWorkLoadDlg", 0, S::Report},
        {33555, "AeromagDeviceStaticYawDistanceDlg", 0, S::Report},
        {33557, "AeromagDeviceStaticDataAcquisitionStatisticsDlg", 0, S::Report},
        {33558, "AeromagDeviceMagDiurnalDataDlg", 0, S::Report},
        {33536, "AeromagDiurnalFileReductionDlg", 0, S::List},
        {33523, "AeromagMagMatchDlg", 0, S::ListResult},
        {33517, "AeromagLagCorDlg", 0, S::Single},
        {33518, "AeromagCalDirectionCorFileDlg", 0, S::Single},
        {33519, "AeromagHeadCorDlg", 0, S::Single},
        {33522, "AeromagDiurnalCorDlg", 0, S::List},
        {33537, "AeromagMultipleDiurnalCorDlg", 0, S::List},
        {33524, "AeromagChannelIGRFCorDlg", 0, S::Single},
        {33525, "AeromagPointIGRFCorDlg", 0, S::Single},
        {33526, "AeromagHeightCorDlg", 0, S::Single},
        {33527, "AeromagTCalDlg", 0, S::Single},
        {33529, "AeromagStatLevellingDlg", 0, S::Result},
        {33530, "AeromagSystemLevellingDlg", 0, S::Result},
        {33532, "AeromagInterPointDiffDlg", 0, S::Result},
        {33531, "AeromagPointLevellingDlg", 0, S::Result},
        {33528, "AeromagInnerPrecisionDlg", 0, S::Report},
        {33562, "AeromagSplitPlyFileDlg", 0, S::Single},
        {33563, "AeromagSplitInteractiveDlg", 0, S::Single},
        {33539, "AeromagSplitPresetDlg", 0, S::Single},
        {33564, "AeromagDensityStatisticsDlg", 0, S::Report},
        // Artifact Detection
        {33628, nullptr, 32962, S::SameAs},
        {33629, nullptr, 32886, S::SameAs},
        {33627, nullptr, 32970, S::SameAs},
        {33630, "HumanMadeSplitInteractiveDlg", 0, S::Single},
        {33631, "HumanMadeSplitPlyFileDlg", 0, S::Single},
        {33632, "HumanMadeTowFishDlg", 0, S::Single},
        {33633, "HumanMadeLogCorDlg", 0, S::Single},
        {33687, "HumanMadeCalDirCorFileDlg", 0, S::Single},
        {33634, "HumanMadeDirectionCorDlg", 0, S::Single},
        {33645, "HumanMadeDoubleProbeDlg", 0, S::Single},
        {33679, "HumanMadeGradientDlg", 0, S::Single},
        {33689, "HumanMadeHeightCorDlg", 0, S::Single},
        {33638, "HumanMadePointIGRFCorDlg", 0, S::Single},
        {33637, "HumanMadeIGRFChannelDlg", 0, S::Single},
        {33635, "HumanMadeDiurnalCorDlg", 0, S::Single},
        {33636, "HumanMadeTCalDlg", 0, S::Single},
        {33688, "HumanMadeSystemLevellingDlg", 0, S::Result},
        {33655, "HumanMadeSlidingAverageFilterDlg", 0, S::Single},
        {33656, "HumanMadeCurveSmoothFilterDlg", 0, S::Single},
        {33639, "HumanMadeHighPassDlg", 0, S::Single},
        {33640, "HumanMadeRTPDlg", 0, S::Single},
        {33641, "HumanMadeSplineFilteringDlg", 0, S::Single},
        {33646, nullptr, 33134, S::SameAs},
        {33647, nullptr, 33135, S::SameAs},
        {33652, nullptr, 33136, S::SameAs},
        {33643, nullptr, 33019, S::SameAs},
        {33644, nullptr, 33059, S::SameAs},
        {33642, nullptr, 33235, S::SameAs},
        // EM Data Collation Tools
        {33398, "EMDataTrimArrayNeatenDlg", 0, S::Single},
        {33349, "EMDataTrimLineExtractDlg", 0, S::ResultFirst},
        {33440, "EMDataTrimConvertResImpDlg", 0, S::ResultOnly},
        {33428, "EMDataTrimImpedancesAnalysisDlg", 0, S::ResultOnly},
        {33289, "EMDataTrimEMDataNeatenDlg", 0, S::Single},
        {33318, "EMDataTrimSinglePointEditDlg", 0, S::Single},
        {33430, "EMDataTrimErrorBarDlg", 0, S::Report},
        {33380, "EMDataTrimResetRangeDlg", 0, S::ListResultOnly},
        {33468, "EMDataTrimExtraction3DRangeDlg", 0, S::ListResultOnly},
        {33399, "EMDataTrimArray2ChannelDlg", 0, S::ResultOnly},
        {33315, "EMDataTrimCreateArPlyFileDlg", 0, S::Single},
        {33513, "EMDataTrimCreateSecPlyFileDlg", 0, S::Report},
        {33463, "EMDataTrimArrayResampleDlg", 0, S::ResultOnly},
        // MT
        {33381, "MT1DForwInverDlg", 0, S::Result},
        {33370, "MT2DForwInverDlg", 0, S::TwoResults},
        {33424, "MT3DInversionDlg", 0, S::TwoResults},
        {33312, "EM1DBostickInverDlg", 0, S::Single},
        // Conventional Electrical (not on the menu bar)
        {33137, "CalKDlg", 0, S::Single},
        {33140, "ConsistencyDlg", 0, S::Single},
        {33259, "OneForwInverDlg", 0, S::Result},
        // TEM (not on the menu bar) and the plate commands no menu lists
        {33285, "EM1DAllApparentResDlg", 0, S::Single},
        {33311, "EM1DSmokeRingInverDlg", 0, S::Single},
        {33394, "TEM1DMagDipoleDlg", 0, S::Result},
        {33395, "TEM1DLargeFixedDlg", 0, S::Result},
        {33396, "TEM1DCoincidentDlg", 0, S::Result},
        {33397, "TEM1DCentralDlg", 0, S::Result},
        {33400, "TEM2DForwMagDipoleDlg", 0, S::Result},
        {33401, "TEM2DForwLargeFixedDlg", 0, S::Result},
        {33402, "TEM2DForwCoincidentDlg", 0, S::Result},
        {33403, "TEM2DForwCentralDlg", 0, S::Result},
        {33341, "EMPlan2DLargeFixedLoopTDDlg", 0, S::Single},
        {33342, "EMPlan2DMagDipoleLoopTDDlg", 0, S::Single},
        {33343, "EMPlan2DCoincidentLoopTDDlg", 0, S::Single},
        {33344, "EMPlan2DGroundedWireTDDlg", 0, S::Single},
        {33345, "EMPlan2DLargeFixedLoopFDDlg", 0, S::Single},
        {33346, "EMPlan2DMagDipoleLoopFDDlg", 0, S::Single},
        {33347, "EMPlan2DCoincidentLoopFDDlg", 0, S::Single},
        {33348, "EMPlan2DGroundedWireFDDlg", 0, S::Single},
};

// Works in both directions. Each row is looked up in the registry and in the frame's table, then
// the sizes and the reverse loop show that the registry holds nothing beyond these rows. The last
// loop turns to the frame's table and accounts for the processing commands that the registry
// lacks.
TEST(ProcessingRegistry, EveryCommandOfTheMenusResolvesToItsFunctionAndShape)
{
    // A set, so that 33212, which has two rows, counts once: 196 rows give 195 ids.
    std::set<int> ids;
    for (const PartRow& row : kPartRows) {
        // Adds the id to any failure message below; without it a failed check inside the loop
        // would not show which row it came from.
        SCOPED_TRACE(row.id);
        ids.insert(row.id);
        const ProcessingCommand* command = ProcessingRegistry::FindCommand(row.id);
        // Fatal on purpose, because the pointer is dereferenced further down. A failure here ends
        // the whole test, so the rows after it and the counts are not checked in that run.
        ASSERT_NE(command, nullptr);
        // Every id is a command of the frame's table.
        const zr::ZrCommandInfo* info = zr::ZrCommandTable::Find(row.id);
        ASSERT_NE(info, nullptr);
        if (row.function) {
            ASSERT_NE(command->function, nullptr);
            EXPECT_STREQ(command->function, row.function);
            // The shape belongs to the function and not to the command, so it has to be reached
            // through this second lookup. That also exercises the path from id to function by
            // itself, apart from the name compared just above.
            const ProcessingFunction* f = ProcessingRegistry::FunctionOfCommand(row.id);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->shape, row.shape);
            EXPECT_EQ(info->area, zr::ZrCommandArea::Processing);
        } else {
            // A command that runs another one must have no function of its own, so there is no
            // shape to compare. For example 33646 has to carry null and 33134.
            EXPECT_EQ(command->function, nullptr);
            EXPECT_EQ(command->sameAs, row.sameAs);
            // The target only has to exist in the frame's table. It may lie outside the registry:
            // 33134 has a row above, while 32962 has none and is still a valid target.
            EXPECT_NE(zr::ZrCommandTable::Find(row.sameAs), nullptr);
        }
    }
    // These three checks belong together. The rows give 195 distinct ids, each of which was found
    // above; the registry has 195 entries; and each entry's id is among the rows. A command added
    // to the registry alone fails the size check, and one swapped for another fails the loop.
    EXPECT_EQ(ids.size(), 195u);
    EXPECT_EQ(ProcessingRegistry::Commands().size(), 195u);
    for (const ProcessingCommand& c : ProcessingRegistry::Commands())
        EXPECT_EQ(ids.count(c.id), 1u) << c.id;

    // The shapes of the rows as the menus' tables count them.
    std::map<CallShape, int> shapes;
    // Counts rows and not ids, so the second row of 33212 is included here.
    for (const PartRow& row : kPartRows)
        ++shapes[row.shape];
    // The counts add up to 196, one more than the number of ids, since S::Single takes in 33212
    // twice. They are compared with the table above and not with the registry, so changing a shape
    // in the registry and in its row alike still fails until the count here is changed as well.
    const std::map<CallShape, int> expected = {
        {S::Single, 125}, {S::Result, 20},     {S::Report, 13},         {S::SameAs, 9},     {S::List, 6},
        {S::ResultOnly, 6}, {S::Special, 6},   {S::Plain, 2},           {S::Grids, 2},      {S::ListResult, 2},
        {S::ListResultOnly, 2}, {S::TwoResults, 2}, {S::ResultFirst, 1},
    };
    // Map equality covers the keys too: a shape that turns up in the rows without an entry in the
    // expected map fails, just like a wrong count.
    EXPECT_EQ(shapes, expected);

    // The ids of the area that this registry does not hold are answered
    // elsewhere: the coordinate commands and Rotate Coordinates.
    for (const zr::ZrCommandInfo& info : zr::ZrCommandTable::Commands()) {
        // Leaves only commands that the frame marks as processing but the registry does not know.
        if (info.area != zr::ZrCommandArea::Processing || ProcessingRegistry::FindCommand(info.id))
            continue;
        // The full set of permitted exceptions is the six ids from 32968 to 32973 and the single
        // id 33237. A new processing command in the frame's table that has no registry entry ends
        // up here and fails with its id.
        EXPECT_TRUE((info.id >= 32968 && info.id <= 32973) || info.id == 33237) << info.id;
    }
}

// Sorts each registry function into one of three tallies: built, by kernel family; unavailable for
// a fixed reason, by that reason; or unavailable because its planned family is still missing. The
// totals are then pinned, so a function cannot change its state without a matching edit here.
TEST(ProcessingRegistry, EveryFunctionIsBuiltOrSaysWhyNot)
{
    const auto functions = ProcessingRegistry::Functions();
    // Follows from the command table: 195 commands less the 9 that run another command leave 186,
    // one function for each remaining command.
    EXPECT_EQ(functions.size(), 186u);
    std::set<std::string> names;
    // Keyed by std::string so that equal reasons are counted together by their text; a key of type
    // const char* would compare addresses.
    std::map<std::string, int> fixedReasons;
    std::map<Kernel, int> built;
    int planned = 0;
    for (const ProcessingFunction& f : functions) {
        SCOPED_TRACE(f.name);
        // insert reports false for a name already seen. Names must be unique because FindFunction
        // and the commands refer to a function by name alone.
        EXPECT_TRUE(names.insert(f.name).second);
        EXPECT_NE(std::string(f.library), "");
        if (f.kernel != Kernel::NotAvailable) {
            // Built in this build: each row by the family planned for it.
            EXPECT_EQ(f.planned, f.kernel);
            // The continue keeps built functions away from the checks on reasons, which apply only
            // to those not available.
            ++built[f.kernel];
            continue;
        }
        // Not available: a reason in both languages, either its own or its
        // planned family's.
        EXPECT_TRUE((f.reason != nullptr) != (f.planned != Kernel::NotAvailable));
        // Exactly one of the two cases holds if the check above passed: a fixed reason with no
        // planned family, or a planned family with no fixed reason.
        if (f.reason)
            ++fixedReasons[f.reason];
        else
            ++planned;
        // The flag picks the language, true for English. Comparing the two texts catches a reason
        // that was entered in one language and returned for both.
        const QString english = NotAvailableReason(f, true);
        const QString chinese = NotAvailableReason(f, false);
        EXPECT_FALSE(english.isEmpty());
        EXPECT_FALSE(chinese.isEmpty());
        EXPECT_NE(english, chinese);
        if (!f.reason)
            EXPECT_TRUE(english.endsWith(QStringLiteral("not built yet."))) << english.toStdString();
    }
    // The 14 counts add up to 150. With the 36 functions that have a fixed reason this accounts
    // for all 186. Building a function that had a fixed reason therefore takes two edits: one more
    // in its family here and one less under its old reason below.
    const std::map<Kernel, int> expectedBuilt = {{Kernel::ProfileFilters, 10},
                                                 {Kernel::ReferenceReadings, 13},
                                                 {Kernel::GravityReductions, 12},
                                                 {Kernel::ReferenceField, 16},
                                                 {Kernel::SensorCorrections, 18},
                                                 {Kernel::Levelling, 11},
                                                 {Kernel::QualityControl, 24},
                                                 {Kernel::LineEditing, 18},
                                                 {Kernel::SurveyLayout, 1},
                                                 {Kernel::WavenumberFilters, 16},
                                                 {Kernel::Euler, 3},
                                                 {Kernel::Prisms, 4},
                                                 {Kernel::Transforms, 3},
                                                 {Kernel::LayeredEarth, 1}};
    EXPECT_EQ(built, expectedBuilt);
    // No function is waiting for its family at present, so each unavailable one has a fixed
    // reason. The branch for planned families above stays quiet until a function is registered
    // that way, and this count must then change too.
    EXPECT_EQ(planned, 0);
    const std::map<std::string, int> expectedFixed = {
        {kReasonUndescribed, 9}, {kReasonNeedsEngine, 18}, {kReasonUnreachable, 9}};
    // Compares the texts as well as the counts: a reason worded differently from these three
    // constants becomes an extra key and fails.
    EXPECT_EQ(fixedReasons, expectedFixed);
    // Every command of a function finds it.
    for (const ProcessingCommand& c : ProcessingRegistry::Commands()) {
        // Commands that run another command have a null function and are passed over. For the
        // rest, a misspelt name would leave a menu item with no function behind it.
        if (c.function)
            EXPECT_NE(ProcessingRegistry::FindFunction(c.function), nullptr) << c.id;
    }
}

// ---- the README's list ---------------------------------------------------------


// The reason a menu item is not available in this build; empty when it is.
QString ReasonOfItem(int id)
{
    // The two import commands are answered before the registry is asked, so their hint is returned
    // whatever the registry holds for those ids.
    if (id == zr::ZrCmd::kImportXyz || id == zr::ZrCmd::kImportXyzArtifact)
        return ImportXyzHint(true);
    const ProcessingCommand* c = ProcessingRegistry::FindCommand(id);
    // Null both for an id that the registry does not know and for a command that runs another one.
    // Either way the item yields an empty reason and stays out of the list.
    const ProcessingFunction* f = c && c->function ? ProcessingRegistry::FindFunction(c->function) : nullptr;
    if (!f || f->kernel != Kernel::NotAvailable)
        return QString();
    // Always the English text, since the result is compared with the wording in the README.
    return NotAvailableReason(*f, true);
}

// The list as the menus of a project give it: one entry per menu path and
// reason, the items in menu order.
QStringList ExpectedReadmeList()
{
    // One bullet of the README. A menu whose items are missing for two different reasons yields
    // two groups with the same path.
    struct Group {
        QString path;
        QString reason;
        QStringList items;
    };
    // A vector and not a map, because the bullets must come out in the order in which their first
    // item appears in the menus; a map would sort them by path.
    std::vector<Group> groups;
    // Used as a stack of the popups that are open around the current node, outermost first. It is
    // empty while the walk is at the level of the menu bar.
    QStringList path;
    // The menu bar of a project leaves these two menus out.
    const QStringList dropped = {QStringLiteral("Conventional Electrical"), QStringLiteral("TEM")};
    // Number of open popups inside a dropped menu, counting that menu itself; 0 means that items
    // are being collected.
    int skipDepth = 0;
    // The menu is a flat sequence in which a Popup node opens a level and an End node closes it,
    // so nesting has to be tracked by hand in path and skipDepth.
    for (const zr::ZrMenuNode& node : zr::ZrCommandTable::Menu(zr::ZrCommandTable::kMenuProject)) {
        if (node.kind == zr::ZrMenuNodeKind::Popup) {
            // A dropped name counts only while path is empty, that is, on the menu bar itself; a
            // submenu of the same name deeper down is kept. Once inside a dropped menu, each
            // nested popup has to be counted too. For "TEM" with one submenu the depth runs 1, 2,
            // 1, 0, and path is never touched.
            if (skipDepth > 0 || (path.isEmpty() && dropped.contains(zr::ZrMenuPlainText(node.text))))
                ++skipDepth;
            else
                path << zr::ZrMenuPlainText(node.text);
            continue;
        }
        if (node.kind == zr::ZrMenuNodeKind::End) {
            // An End closes whatever the matching Popup opened, so the skipped levels are unwound
            // before path is shortened. The check for an empty path covers an End with no popup
            // open, as removeLast must not be called on an empty list.
            if (skipDepth > 0)
                --skipDepth;
            else if (!path.isEmpty())
                path.removeLast();
            continue;
        }
        // Has to come after the Popup and End cases, which must still be seen inside a dropped
        // menu to keep the depth right.
        if (skipDepth > 0)
            continue;
        // An empty reason covers tools that are available as well as nodes whose id has no
        // function in the registry, so neither leaves a trace in the list.
        const QString reason = ReasonOfItem(node.id);
        if (reason.isEmpty())
            continue;
        const QString where = path.join(QStringLiteral(" > "));
        // Path and reason must both match. Items of one group need not be neighbours: a later item
        // joins the existing bullet, which keeps its place.
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&](const Group& g) { return g.path == where && g.reason == reason; });
        // insert may move the vector's storage, so the iterator is taken anew from its return
        // value before the item is added.
        if (it == groups.end())
            it = groups.insert(groups.end(), Group{where, reason, {}});
        it->items << QLatin1Char('"') + zr::ZrMenuPlainText(node.text) + QLatin1Char('"');
    }
    QStringList list;
    // Gives lines of the form: Menu > Submenu: "First", "Second". Reason. All three values go into
    // a single arg call, which fills the places in one pass, so a percent sign followed by a digit
    // in a menu text or reason is not taken for a place to fill.
    for (const Group& g : groups)
        list << QStringLiteral("%1: %2. %3").arg(g.path, g.items.join(QStringLiteral(", ")), g.reason);
    return list;
}

// The bullets that follow the list's heading line in README.md, each joined
// across its wrapped lines.
QStringList ReadmeList(QString* after)
{
    // The path is set at build time through the ZR_SOURCE_README macro, which must expand to a
    // string literal for QStringLiteral to accept it.
    QFile file(QStringLiteral(ZR_SOURCE_README));
    // An unreadable file, like a missing heading below, gives an empty list and leaves the
    // caller's text as it was. The test then fails on its last check, because an empty text cannot
    // contain the sentence it looks for.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    const QString heading = QStringLiteral("Processing tools not available in this build, by menu:");
    // indexOf compares whole lines, so the heading has to stand on a line of its own, exactly as
    // written here, with no indent or trailing space.
    const qsizetype start = lines.indexOf(heading);
    if (start < 0)
        return {};
    QStringList bullets;
    // Declared outside the loop because its final position is where the text after the list
    // begins.
    qsizetype i = start + 1;
    for (; i < lines.size(); ++i) {
        const QString& line = lines[i];
        // The order of the cases matters. A line starting with a dash opens a bullet, and a line
        // indented by two spaces continues the last one. Blank lines are skipped before the first
        // bullet but end the list after it. With the lines "", "- A", "  b", "", "More", the
        // result is the single bullet "A b", and i stops at the second blank line.
        if (line.startsWith(QStringLiteral("- ")))
            bullets << line.mid(2);
        else if (line.startsWith(QStringLiteral("  ")) && !bullets.isEmpty())
            bullets.last() += QLatin1Char(' ') + line;
        else if (!line.trimmed().isEmpty() || !bullets.isEmpty())
            break;
    }
    // Collapses the indent and the joining space into one space, so where the README wraps its
    // lines makes no difference. The expected list is not treated this way, so menu texts and
    // reasons with doubled spaces would not match.
    for (QString& b : bullets)
        b = b.simplified();
    // The text handed back runs from the line that ended the list to the next line starting with
    // #, or to the end of the file. It is joined the same way, so a sentence wrapped over two
    // lines can still be found as one string.
    if (after) {
        QStringList rest;
        for (; i < lines.size() && !lines[i].startsWith(QStringLiteral("#")); ++i)
            rest << lines[i];
        *after = rest.join(QLatin1Char(' ')).simplified();
    }
    return bullets;
}

// The README has to agree with the menus in wording, grouping and order. When a tool becomes
// available or its reason changes, its bullet must be edited to match the generated list.
TEST(ProcessingRegistry, ReadmeListsTheToolsNotAvailableByMenu)
{
    QString after;
    const QStringList readme = ReadmeList(&after);
    const QStringList expected = ExpectedReadmeList();
    // Each list is joined into one text so that a failure shows both in full and a bullet that is
    // missing or out of order stands out. They are converted to std::string so that the test
    // framework prints them readably.
    EXPECT_EQ(readme.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    // The ones no menu of this build reaches are named in one sentence.
    EXPECT_TRUE(after.contains(QStringLiteral("\"Conventional Electrical\" and \"TEM\""))) << after.toStdString();
}

} // namespace
