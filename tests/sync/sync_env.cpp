// One QCoreApplication for the whole test binary.
#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_sync";
            static char* argv[] = {name, nullptr};
            app = new QCoreApplication(argc, argv);
        }
    }
    void TearDown() override
    {
        delete app;
        app = nullptr;
    }

private:
    QCoreApplication* app = nullptr;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
}  // namespace
