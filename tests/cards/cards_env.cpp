// Process set-up shared by the card and sync tests: one QCoreApplication for plugins and locale.
#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "vantrel_test";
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
