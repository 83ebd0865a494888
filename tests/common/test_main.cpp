// Test entry point shared by every test executable: a QApplication exists for
// the whole run (widget tests need one; model tests do not mind it) and the
// numeric locale is "C" as in the program.
#include <QApplication>
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    return RUN_ALL_TESTS();
}
