// The camera screen, the photo check and the photo viewer against the local note service,
// with rendered card photos and the real recognition.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "CameraViewController.h"
#include "CardPhotos.h"
#include "EnlargePhotoViewController.h"
#include "Ncaf.h"
#include "NcafDrivers.h"
#include "PhotoImaging.h"
#include "PhotoSourceQt.h"
#include "PhotoConfirmViewController.h"
#include "QVImageView.h"
#include "ScreenFixture.h"

namespace {

QImage solid(int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Stands in for the card editor: keeps the card it was opened with.
class EditorStub : public ViewController {
public:
    EditorStub(ScreenContext& c, const QVariantMap& a) : ViewController(c), note(a.value("note").value<EvNotePtr>()) {}
    EvNotePtr note;
};

// Lets queued answers (scripted alerts) arrive.
void flush()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

void drag(QWidget* handle, QPoint delta)
{
    const QPointF from = QRectF(handle->rect()).center();
    const QPointF to = from + delta;
    QMouseEvent press(QEvent::MouseButtonPress, from, handle->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &press);
    QMouseEvent move(QEvent::MouseMove, to, handle->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, handle->mapToGlobal(to), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &release);
}

}  // namespace

class PhotosJourney : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        if (HasFatalFailure()) return;
        home = root + QStringLiteral("/recognition");
        QDir().mkpath(home);
        registry->add(QStringLiteral("CardEditViewController"),
                      [this](ScreenContext& c, const QVariantMap& a) -> ViewController* {
                          auto* editor = new EditorStub(c, a);
                          edited = editor->note;
                          return editor;
                      });
        storeSignedInAccount();
        launch();
        ASSERT_TRUE(waitForTop("MenuViewController"));
        common->waitForSync();
        // launch installed none (the fixture has no recogniser): the engine's own drivers
        EvNote::setRecognitionDrivers(engineRecognitionDrivers(home, QStringLiteral(VANTREL_RESOURCE_DIR)));
        setDefault("OCR_LANG", "eng");
        server->clearJournal();
    }

    template <class Screen>
    Screen* push(const QString& className, const QVariantMap& args = {})
    {
        ViewController* screen = registry->make(className, *context, args);
        navigation().push(screen);
        QCoreApplication::processEvents();
        return qobject_cast<Screen*>(screen);
    }

    // A card on the service with the given photos.
    EvNotePtr uploadedCard(const QList<QImage>& photos)
    {
        auto card = std::make_shared<EvNote>();
        card->setCompany(QStringLiteral("Uploaded Ltd"));
        for (const QImage& p : photos)
            EXPECT_TRUE(card->addImage(p));
        EXPECT_TRUE(card->sendToEvernote());
        EXPECT_FALSE(card->isNew());
        card->saveToLocal();
        server->clearJournal();
        return card;
    }

    edam::Note serverNote(const EvNotePtr& card) const
    {
        for (const edam::Note& n : server->notes(kUser))
            if (n.guid == card->guid().toStdString()) return n;
        ADD_FAILURE() << "no such note";
        return edam::Note();
    }

    QString home;
    EvNotePtr edited;
};

TEST_F(PhotosJourney, NoCameraOffersThePickerAndTheCheckStraightensTheCard)
{
    const QImage card = renderedCard(5);
    ASSERT_FALSE(card.isNull());
    const QString picked = root + QStringLiteral("/phone.jpg");
    ASSERT_TRUE(phonePhoto(card).save(picked, "JPEG", 92));

    auto* camera = push<CameraViewController>("CameraViewController");
    ASSERT_TRUE(camera);
    EXPECT_FALSE(camera->hasCamera());
    EXPECT_TRUE(control<QLabel>("noCameraLabel")->isVisible());
    EXPECT_FALSE(control<QPushButton>("camera")->isEnabled());
    EXPECT_FALSE(control<QToolButton>("flash")->isEnabled());
    ASSERT_TRUE(control<QPushButton>("album")->isEnabled());

    // a cancelled pick stays on the camera
    click("album");
    EXPECT_EQ(topClass(), "CameraViewController");

    // a file that is no photo is said so
    const QString junk = root + QStringLiteral("/notes.jpg");
    QFile junkFile(junk);
    ASSERT_TRUE(junkFile.open(QIODevice::WriteOnly));
    junkFile.write("not a photo");
    junkFile.close();
    photos->pickedPaths = {junk};
    click("album");
    ASSERT_TRUE(waitUntil([&] { return !alerts->messages().isEmpty(); }));
    EXPECT_TRUE(alerts->messages().first().startsWith("This photo cannot be read."));
    EXPECT_EQ(topClass(), "CameraViewController");
    ASSERT_TRUE(waitUntil([&] { return control<QPushButton>("album")->isEnabled(); }));

    photos->pickedPaths = {picked};
    click("album");
    EXPECT_FALSE(control<QPushButton>("album")->isEnabled());  // while the photo is read
    ASSERT_TRUE(waitForTop("PhotoConfirmViewController"));
    auto* check = qobject_cast<PhotoConfirmViewController*>(top());
    QVImageView* view = check->photoImage();
    EXPECT_EQ(check->cardPhoto().size(), QSize(1600, 1200));
    EXPECT_EQ(view->displayedImage().size(), QSize(1600, 1200));

    // edit mode: the handles show over the photo; drag each onto the card's corner
    QTest::mouseClick(view, Qt::LeftButton, {}, view->rect().center());
    ASSERT_TRUE(view->editModeEnabled());
    ASSERT_TRUE(view->lt()->isVisible());
    const QRectF shown = view->imageRect();
    const qreal scale = shown.width() / 1600.0;
    // the card lies at (160, 120)-(1440, 888) in photo pixels
    const QPointF cardCorners[4] = {{160, 120}, {160, 888}, {1440, 888}, {1440, 120}};
    QVDragView* handles[4] = {view->lt(), view->lb(), view->rb(), view->rt()};
    for (int i = 0; i < 4; ++i) {
        const QPointF target = shown.topLeft() + cardCorners[i] * scale;
        drag(handles[i], (target - handles[i]->center()).toPoint());
    }
    EXPECT_TRUE(view->homographyEnabled());
    EXPECT_EQ(view->displayedImage().size(), QSize(1600, 1200));  // still the photo while editing
    click("retake");
    EXPECT_FALSE(view->editModeEnabled());
    ASSERT_EQ(view->displayedImage().size(), QSize(1600, 967));
    // the table is cut away: the straightened card matches the card itself
    const QImage want = card.scaled(1600, 967, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage got = view->displayedImage();
    double difference = 0;
    for (int y = 0; y < 967; y += 3)
        for (int x = 0; x < 1600; x += 3)
            difference += std::abs(qGray(got.pixel(x, y)) - qGray(want.pixel(x, y)));
    difference /= (1600 / 3 + 1) * (967 / 3 + 1);
    EXPECT_LT(difference, 20.0);

    // Done: off while recognising, then the editor opens with the recognised card
    QPushButton* done = check->doneButton();
    click("done");
    EXPECT_FALSE(done->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return edited != nullptr; }, 60000));
    ASSERT_TRUE(edited);
    EXPECT_TRUE(edited->isOCRed());
    EXPECT_FALSE(edited->email().isEmpty());
    EXPECT_EQ(edited->getImageCount(), 1);
    EXPECT_EQ(edited->imageAtIndex(0).size(), QSize(1600, 967));
    EXPECT_TRUE(done->isEnabled());
    // recognition reaches the service not at all
    EXPECT_EQ(server->journal().size(), 0u);
}

TEST_F(PhotosJourney, ARecognitionWaitsForTheLockWhileTheWindowRuns)
{
    auto* check = push<PhotoConfirmViewController>("PhotoConfirmViewController",
                                                   {{"cardPhoto", QVariant::fromValue(renderedCard(7))}});
    ASSERT_TRUE(check);

    std::mutex m;
    std::condition_variable cv;
    bool holding = false;
    bool release = false;
    std::thread holder([&] {
        std::lock_guard lock(recognitionMutex());
        std::unique_lock wait(m);
        holding = true;
        cv.notify_all();
        cv.wait(wait, [&] { return release; });
    });
    {
        std::unique_lock wait(m);
        cv.wait(wait, [&] { return holding; });
    }

    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(5);
    click("done");
    EXPECT_TRUE(waitUntil([&] { return ticks >= 40; }, 20000));
    EXPECT_FALSE(check->doneButton()->isEnabled());
    EXPECT_FALSE(edited);
    EXPECT_EQ(topClass(), "PhotoConfirmViewController");
    // a second Done while it waits starts nothing
    click("done");

    {
        std::lock_guard wait(m);
        release = true;
    }
    cv.notify_all();
    holder.join();
    ASSERT_TRUE(waitUntil([&] { return edited != nullptr; }, 60000));
    EXPECT_TRUE(edited->isOCRed());
    EXPECT_EQ(navigation().depth(), 3);  // home, photo check, editor
}

TEST_F(PhotosJourney, NewCardReRecognisesTheShownTurnedPhotoWithoutTheService)
{
    const QImage upright = renderedCard(11);
    ASSERT_FALSE(upright.isNull());
    // what the request reads from the upright card
    auto expected = std::make_shared<EvNote>();
    ASSERT_TRUE(expected->applyOCRToImage(upright, true));
    ASSERT_FALSE(expected->email().isEmpty());

    auto card = std::make_shared<EvNote>();
    ASSERT_TRUE(card->addImage(solid(800, 480, qRgb(255, 255, 255))));
    ASSERT_TRUE(card->addImage(PhotoImaging::rotated(upright, 90)));  // stored a quarter counter-clockwise
    ASSERT_TRUE(card->addImage(solid(800, 480, qRgb(200, 200, 255))));
    auto* viewer = push<EnlargePhotoViewController>(
        "EnlargePhotoViewController",
        {{"note", QVariant::fromValue(card)}, {"toolbarVisible", true}, {"photoIndex", 1}});
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(control<QWidget>("prev")->isEnabled());
    EXPECT_TRUE(control<QWidget>("next")->isEnabled());

    alerts->scriptAnswers({EnlargePhotoViewController::RotateImage});
    click("menu");
    flush();
    EXPECT_EQ(viewer->iv()->displayedImage().size(), QSize(1600, 960));
    // Cancel only closes the sheet
    alerts->scriptAnswers({EnlargePhotoViewController::CancelSheet});
    click("menu");
    flush();
    EXPECT_EQ(topClass(), "EnlargePhotoViewController");

    alerts->scriptAnswers({EnlargePhotoViewController::OcrOverwrite});
    click("menu");
    ASSERT_TRUE(waitUntil([&] { return topClass() == "MenuViewController"; }, 60000));
    EXPECT_EQ(card->email(), expected->email());
    EXPECT_EQ(card->company(), expected->company());
    // the turn is kept in the card's photo file
    const QImage stored(card->photoPath(1));
    EXPECT_EQ(stored.size(), QSize(1600, 960));

    // deleting a photo of a new card asks first and stays off the service too
    viewer = push<EnlargePhotoViewController>(
        "EnlargePhotoViewController",
        {{"note", QVariant::fromValue(card)}, {"toolbarVisible", true}, {"photoIndex", 2}});
    alerts->scriptAnswers({0});  // NO
    click("trash");
    flush();
    EXPECT_EQ(card->getImageCount(), 3);
    alerts->scriptAnswers({1});  // YES
    click("trash");
    ASSERT_TRUE(waitUntil([&] { return alerts->messages().contains("Image deletion completed"); }));
    EXPECT_EQ(card->getImageCount(), 2);
    EXPECT_EQ(viewer->photoIndex(), 1);
    EXPECT_FALSE(control<QWidget>("next")->isEnabled());
    EXPECT_EQ(server->journal().size(), 0u);
    EXPECT_TRUE(card->isNew());
}

TEST_F(PhotosJourney, CardOnTheServiceSavesATurnOnceAndLosesADeletedPhoto)
{
    QImage marked = solid(320, 200, qRgb(240, 240, 240));
    QPainter(&marked).fillRect(0, 0, 40, 40, Qt::red);  // top-left mark
    EvNotePtr card = uploadedCard({marked, solid(320, 200, qRgb(30, 90, 200))});
    ASSERT_EQ(serverNote(card).resources.size(), 2u);

    auto* viewer = push<EnlargePhotoViewController>(
        "EnlargePhotoViewController",
        {{"note", QVariant::fromValue(card)}, {"toolbarVisible", true}, {"photoIndex", 0}});
    ASSERT_TRUE(viewer);
    alerts->scriptAnswers({EnlargePhotoViewController::RotateImage});
    click("menu");
    flush();
    EXPECT_EQ(viewer->iv()->angle(), -90);
    click("complete");
    ASSERT_TRUE(waitUntil([&] { return topClass() == "MenuViewController"; }, 20000));
    EXPECT_EQ(server->callCount("updateNote"), 1);
    EXPECT_EQ(server->callCount("createNote"), 0);
    // the file holds the photo turned a quarter clockwise: the mark is now top-right
    const QImage stored(card->photoPath(0));
    ASSERT_EQ(stored.size(), QSize(200, 320));
    EXPECT_GT(qRed(stored.pixel(180, 20)), 200);
    EXPECT_LT(qGreen(stored.pixel(180, 20)), 80);
    EXPECT_GT(qGreen(stored.pixel(20, 20)), 200);
    // so does the note's resource
    const edam::Note turned = serverNote(card);
    ASSERT_EQ(turned.resources.size(), 2u);
    const QImage onService = QImage::fromData(QByteArray::fromStdString(turned.resources[0].data.body));
    EXPECT_EQ(onService.size(), QSize(200, 320));

    // leaving without a turn sends nothing
    server->clearJournal();
    push<EnlargePhotoViewController>(
        "EnlargePhotoViewController",
        {{"note", QVariant::fromValue(card)}, {"toolbarVisible", true}, {"photoIndex", 0}});
    click("complete");
    ASSERT_TRUE(waitUntil([&] { return topClass() == "MenuViewController"; }));
    EXPECT_EQ(server->journal().size(), 0u);

    // delete the second photo after confirming
    viewer = push<EnlargePhotoViewController>(
        "EnlargePhotoViewController",
        {{"note", QVariant::fromValue(card)}, {"toolbarVisible", true}, {"photoIndex", 1}});
    alerts->scriptAnswers({1});
    click("trash");
    ASSERT_TRUE(waitUntil([&] { return alerts->messages().contains("Image deletion completed"); }, 20000));
    EXPECT_EQ(server->callCount("updateNote"), 1);
    const edam::Note after = serverNote(card);
    ASSERT_EQ(after.resources.size(), 1u);
    EXPECT_EQ(QImage::fromData(QByteArray::fromStdString(after.resources[0].data.body)).size(), QSize(200, 320));
    EXPECT_EQ(card->getImageCount(), 1);
    EXPECT_EQ(viewer->photoIndex(), 0);
    EXPECT_FALSE(control<QWidget>("prev")->isEnabled());
    EXPECT_FALSE(control<QWidget>("next")->isEnabled());

    // the note's last photo: the upload fetches it back, and the viewer says it was not deleted
    alerts->clear();
    alerts->scriptAnswers({1});
    click("trash");
    ASSERT_TRUE(waitUntil([&] { return alerts->messages().size() >= 2; }, 20000));
    EXPECT_EQ(alerts->messages().back(), "The image could not be deleted from the note.");
    EXPECT_EQ(card->getImageCount(), 1);
    EXPECT_EQ(serverNote(card).resources.size(), 1u);
    EXPECT_EQ(viewer->iv()->displayedImage().size(), QSize(200, 320));
}

TEST_F(PhotosJourney, FromTheDetailScreenTheViewerOnlyShows)
{
    auto card = std::make_shared<EvNote>();
    ASSERT_TRUE(card->addImage(solid(320, 200, qRgb(250, 250, 250))));
    auto* viewer = push<EnlargePhotoViewController>(
        "EnlargePhotoViewController",
        {{"note", QVariant::fromValue(card)}, {"toolbarVisible", false}, {"photoIndex", 0}});
    ASSERT_TRUE(viewer);
    EXPECT_FALSE(control<QWidget>("trash")->isEnabled());
    EXPECT_FALSE(control<QWidget>("menu")->isEnabled());
    EXPECT_FALSE(control<QWidget>("prev")->isEnabled());
    EXPECT_FALSE(control<QWidget>("next")->isEnabled());
    EXPECT_EQ(viewer->iv()->displayedImage().size(), QSize(320, 200));
    click("complete");
    EXPECT_TRUE(waitForTop("MenuViewController"));
    EXPECT_EQ(server->journal().size(), 0u);
}

TEST_F(PhotosJourney, ModalCameraHandsBackAPhotoOrNothing)
{
    const QString picked = root + QStringLiteral("/tall.png");
    ASSERT_TRUE(solid(2400, 3200, qRgb(10, 200, 10)).save(picked));
    struct Case {
        const char* what;
        bool pick;
        QSize want;
    };
    const Case cases[] = {{"picked", true, QSize(1200, 1600)}, {"home", false, QSize(0, 0)}};
    for (const Case& c : cases) {
        QVariant handed(QStringLiteral("unset"));
        bool answered = false;
        ASSERT_TRUE(
            top()->presentModal(QStringLiteral("CameraViewController"), {{"modal", true}}, [&](const QVariant& v) {
                handed = v;
                answered = true;
            }));
        CameraViewController* camera = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            camera = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* found = w->findChild<CameraViewController*>(); found && found->isModal()) camera = found;
            return camera != nullptr;
        }));
        if (c.pick) {
            photos->pickedPaths = {picked};
            camera->choseCameraRole();
        } else {
            camera->tapGoHome();
        }
        ASSERT_TRUE(waitUntil([&] { return answered; })) << c.what;
        EXPECT_EQ(handed.value<QImage>().size(), c.want) << c.what;
        EXPECT_EQ(handed.isValid(), c.pick) << c.what;
        EXPECT_EQ(topClass(), "MenuViewController") << c.what;
    }
}

TEST_F(PhotosJourney, WithoutACameraTheProgramsPhotoSourceLeavesThePickerOnly)
{
    auto source = std::make_shared<PhotoSourceQt>();
    if (source->hasCamera()) GTEST_SKIP() << "a camera is attached (see tests/README.md for the manual check)";
    Platform real = platform;
    real.photos = source;
    ScreenContext programs(*common, real, *registry);
    auto* camera = new CameraViewController(programs);
    navigation().push(camera);
    QCoreApplication::processEvents();
    EXPECT_FALSE(camera->hasCamera());
    EXPECT_TRUE(control<QLabel>("noCameraLabel")->isVisible());
    EXPECT_FALSE(control<QPushButton>("camera")->isEnabled());
    EXPECT_FALSE(control<QToolButton>("flash")->isEnabled());
    EXPECT_TRUE(control<QPushButton>("album")->isEnabled());
    // the shutter key does nothing
    QTest::keyClick(camera, Qt::Key_Return);
    EXPECT_EQ(topClass(), "CameraViewController");
    camera->tapGoHome();
    EXPECT_TRUE(waitForTop("MenuViewController"));
    // the screen goes before the context it was made with
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST_F(PhotosJourney, ThePhotoCheckWorksFromTheKeyboard)
{
    auto* check = push<PhotoConfirmViewController>(
        "PhotoConfirmViewController", {{"cardPhoto", QVariant::fromValue(solid(1600, 1200, qRgb(200, 200, 200)))}});
    ASSERT_TRUE(check);
    QVImageView* view = check->photoImage();
    check->activateWindow();
    QTest::keyClick(check, Qt::Key_E);
    ASSERT_TRUE(view->editModeEnabled());
    view->lt()->setFocus();
    const QPointF before = view->lt()->center();
    QTest::keyClick(view->lt(), Qt::Key_Right);
    QTest::keyClick(view->lt(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(view->lt()->center(), before + QPointF(8, 1));
    EXPECT_TRUE(view->homographyEnabled());
    QTest::keyClick(check, Qt::Key_Escape);
    EXPECT_FALSE(view->editModeEnabled());
    EXPECT_EQ(view->displayedImage().size(), QSize(1600, 967));
    QTest::keyClick(check, Qt::Key_R);
    EXPECT_EQ(view->angle(), -90);
    EXPECT_FALSE(view->homographyEnabled());
    EXPECT_EQ(view->displayedImage().size(), QSize(1200, 1600));
}
