// The navigation stack, the registry, modal screens, alerts, the clock and work off the GUI thread.
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <atomic>
#include <thread>

#include "ScreenFixture.h"
#include "ServiceCall.h"

namespace {

class Page : public ViewController {
public:
    Page(ScreenContext& c, const QString& name) : ViewController(c)
    {
        setObjectName(name);
        setTitle(name);
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("field"));
    }
    void viewWillAppear() override { ++appeared; }
    void viewWillDisappear() override { ++disappeared; }
    int appeared = 0;
    int disappeared = 0;
};

class ShellTest : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        registry->add(QStringLiteral("Page"), [](ScreenContext& c, const QVariantMap& a) -> ViewController* {
            return new Page(c, a.value(QStringLiteral("name")).toString());
        });
        stack = std::make_unique<NavigationStack>();
        stack->resize(800, 600);
        stack->show();
    }
    void TearDown() override
    {
        stack.reset();
        ScreenFixture::TearDown();
    }
    Page* page(const QString& name) { return new Page(*context, name); }
    QPushButton* back() const { return stack->findChild<QPushButton*>(QStringLiteral("backButton")); }

    std::unique_ptr<NavigationStack> stack;
};

}  // namespace

TEST_F(ShellTest, PushPopAndHomeNeverStacksTwice)
{
    Page* root = page(QStringLiteral("root"));
    stack->setRoot(root);
    EXPECT_FALSE(back()->isVisible());
    EXPECT_EQ(root->appeared, 1);

    ViewController* home = registry->make(QStringLiteral("MenuViewController"), *context);
    stack->push(home);
    EXPECT_TRUE(common->menuOn());
    stack->push(page(QStringLiteral("a")));
    stack->push(page(QStringLiteral("b")));
    EXPECT_EQ(stack->depth(), 4);
    EXPECT_TRUE(back()->isVisible());
    EXPECT_EQ(root->disappeared, 1);

    // Home from deep in the stack goes back to the one home, never a second.
    EXPECT_FALSE(common->menuOn());
    EXPECT_TRUE(stack->popToClass("MenuViewController"));
    EXPECT_EQ(stack->depth(), 2);
    EXPECT_EQ(stack->top(), home);
    EXPECT_TRUE(common->menuOn());

    stack->pop();
    EXPECT_FALSE(common->menuOn());
    EXPECT_EQ(stack->top(), root);
    EXPECT_EQ(root->appeared, 2);
    stack->pop();  // the root stays
    EXPECT_EQ(stack->depth(), 1);
    EXPECT_FALSE(stack->popToClass("MenuViewController"));
}

TEST_F(ShellTest, BackKeysLeaveTextFieldsAlone)
{
    stack->setRoot(page(QStringLiteral("root")));
    Page* second = page(QStringLiteral("second"));
    stack->push(second);
    QApplication::setActiveWindow(stack.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(stack.get()));

    auto* field = second->findChild<QLineEdit*>(QStringLiteral("field"));
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("ab"));
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    EXPECT_EQ(stack->top(), second);

    QTest::keyClick(field, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(stack->depth(), 1);

    Page* third = page(QStringLiteral("third"));
    stack->push(third);
    third->setFocus();
    QTest::keyClick(third, Qt::Key_Backspace);
    EXPECT_EQ(stack->depth(), 1);

    // A screen that hides its back button is not left by the keys.
    Page* fourth = page(QStringLiteral("fourth"));
    fourth->setBackHidden(true);
    stack->push(fourth);
    QTest::keyClick(fourth, Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(stack->top(), fourth);
}

TEST_F(ShellTest, RegistryAnswersOnlyForBuiltScreens)
{
    Page* root = page(QStringLiteral("root"));
    stack->setRoot(root);
    EXPECT_FALSE(root->pushScreen(QStringLiteral("NoSuchViewController")));
    EXPECT_EQ(stack->depth(), 1);
    EXPECT_TRUE(root->pushScreen(QStringLiteral("Page"), {{QStringLiteral("name"), QStringLiteral("next")}}));
    EXPECT_EQ(stack->top()->objectName(), QStringLiteral("next"));
    for (const char* name : {"MenuViewController"})
        EXPECT_TRUE(registry->has(QString::fromLatin1(name))) << name;
}

TEST_F(ShellTest, ModalScreenHandsBackItsResult)
{
    Page* root = page(QStringLiteral("root"));
    stack->setRoot(root);
    QVariant got = QStringLiteral("untouched");
    int answers = 0;
    Page* modal = page(QStringLiteral("modal"));
    ASSERT_TRUE(root->presentModal(modal, [&](const QVariant& v) {
        got = v;
        ++answers;
    }));
    EXPECT_TRUE(modal->isModal());
    modal->dismissModal(42);
    EXPECT_EQ(answers, 1);
    EXPECT_EQ(got.toInt(), 42);

    // Escape closes a modal screen and hands back nothing.
    Page* second = page(QStringLiteral("second"));
    ASSERT_TRUE(root->presentModal(second, [&](const QVariant& v) {
        got = v;
        ++answers;
    }));
    auto* dialog = second->window();
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return answers == 2; }));
    EXPECT_FALSE(got.isValid());
}

TEST_F(ShellTest, RecorderAnswersFromItsScriptOrWaits)
{
    std::vector<int> answers;
    alerts->scriptAnswers({1});
    alerts->ask(QStringLiteral("Confirmation"), QStringLiteral("OK to delete?"),
                {QStringLiteral("NO"), QStringLiteral("YES")}, [&](int b) { answers.push_back(b); });
    alerts->actionSheet(QString(), {QStringLiteral("Rotate"), QStringLiteral("Cancel")},
                        [&](int b) { answers.push_back(b); });
    EXPECT_TRUE(answers.empty()) << "answers come on a later pass of the event loop";
    EXPECT_TRUE(waitUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(alerts->pendingCount(), 1);
    EXPECT_TRUE(alerts->answerPending(1));
    EXPECT_TRUE(waitUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<int>{1, 1}));
    EXPECT_FALSE(alerts->answerPending(0));
    ASSERT_EQ(alerts->alerts().size(), 2u);
    EXPECT_EQ(alerts->alerts()[1].kind, AlertRecorder::Kind::ActionSheet);
}

TEST_F(ShellTest, FakeClockFiresDueTimersInOrder)
{
    std::vector<QString> fired;
    auto ten = clock->startRepeating(10000, [&] {
        fired.push_back(QStringLiteral("10@") + QString::number(clock->now().toSecsSinceEpoch() % 100));
    });
    auto three = clock->startRepeating(3000, [&] { fired.push_back(QStringLiteral("3")); });
    clock->advance(9999);
    EXPECT_EQ(fired.size(), 3u);
    clock->advance(1);
    EXPECT_EQ(fired.size(), 4u);
    three.reset();
    clock->advance(20000);
    EXPECT_EQ(fired.size(), 6u);
    EXPECT_EQ(clock->activeTimers(), 1);
}

TEST_F(ShellTest, ServiceWorkKeepsTheWindowTurning)
{
    Page* root = page(QStringLiteral("root"));
    stack->setRoot(root);
    auto* button = new QPushButton(root);
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);

    std::atomic<bool> release{false};
    std::optional<ServiceOutcome<int>> answer;
    root->runService(
        [&] {
            while (!release.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return 7;
        },
        [&](ServiceOutcome<int> o) { answer = std::move(o); }, {button});
    EXPECT_TRUE(root->isBusy());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(waitUntil([&] { return ticks >= 5; })) << "the event loop stalled";
    EXPECT_FALSE(answer);
    release = true;
    ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer->value.value_or(0), 7);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(root->isBusy());

    // An exception reaches the continuation; a screen gone by then is not called.
    std::optional<ServiceOutcome<bool>> failed;
    root->runService([] { throw std::runtime_error("boom"); }, [&](ServiceOutcome<bool> o) { failed = std::move(o); });
    ASSERT_TRUE(waitUntil([&] { return failed.has_value(); }));
    EXPECT_FALSE(failed->ok());

    bool called = false;
    Page* doomed = page(QStringLiteral("doomed"));
    doomed->runService([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); },
                       [&](ServiceOutcome<bool>) { called = true; });
    delete doomed;
    EXPECT_TRUE(ServiceCall::waitForIdle(5000));
    EXPECT_FALSE(called);
}
