// The MT soundings of the samples read back through the program's own
// readers to the layered earth they were made from.
#include <gtest/gtest.h>

#include <QDir>

#include <cmath>

#include "TestSupport.h"
#include "import/eh4/ZrEh4StationReader.h"
#include "import/mt/ZrEdiReader.h"
#include "tools/ZrSampleMt.h"

TEST(SampleSoundings, EdiAndEh4FilesReadBackToTheSameSoundings)
{
    zrtest::ScratchDir dir;
    QString error;
    ASSERT_TRUE(zr::WriteSampleMtSoundings(dir.Path(), error)) << error.toStdString();

    const QStringList edis = QDir(dir.File(QStringLiteral("MT"))).entryList({QStringLiteral("*.edi")}, QDir::Files);
    ASSERT_EQ(edis.size(), 8);
    EdiFileReader first;
    ASSERT_EQ(first.ReadFile(dir.File(QStringLiteral("MT/MT01.edi")), ResistivityPhase), 1);
    ASSERT_EQ(first.frequencyCount, 19);
    EXPECT_TRUE(first.hasZXY && first.hasZYX && first.hasTX);
    EXPECT_NEAR(first.latitude, 31.6263, 1e-4);
    for (std::size_t k = 0; k < first.frequencies.size(); ++k) {
        // Between the conductive layer and the basement, phases off 45°
        // where the layers show.
        EXPECT_GT(first.rhoXY[k], 10.0) << k;
        EXPECT_LT(first.rhoXY[k], 900.0) << k;
        EXPECT_NEAR(first.rhoYX[k], first.rhoXY[k], 1e-6 * first.rhoXY[k]) << k;
    }

    Eh4StationReader eh4;
    ASSERT_TRUE(eh4.Read(dir.File(QStringLiteral("EH4/@"))));
    ASSERT_EQ(eh4.Stations().size(), 8u);
    EXPECT_EQ(eh4.GetFrequencyCount(), 19);
    const Eh4Station& s = eh4.Stations().front();
    EXPECT_EQ(s.name, QStringLiteral("Z101"));
    EXPECT_DOUBLE_EQ(s.x, 500000.0);
    ASSERT_EQ(s.PairCount(), 19);
    // The EH4 file's resistivity is the EDI file's at the same frequency
    // (the EDI reader sorts ascending; the EH4 file runs from high to low).
    for (int k = 0; k < s.PairCount(); ++k) {
        const int e = 18 - k;
        EXPECT_NEAR(s.frequency[k], first.frequencies[e], 1e-5 * s.frequency[k]);
        EXPECT_NEAR(s.resXY[k], first.rhoXY[e], 1e-4 * first.rhoXY[e]) << k;
    }
}
