// Test entry point for every test that may touch Qt: one QApplication for the
// whole run (on the offscreen platform unless the test environment says
// otherwise), then GoogleTest.
#include "support/scoped_env.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    dd::test::TScopedEnv env;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        env.Set("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
