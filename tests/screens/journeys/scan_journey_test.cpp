// Whole journeys over the real screens and the local note service: a card photo picked from home
// through the photo check and the editor to the uploaded note, by mouse and by keyboard alone,
// and the photo viewer's turn from the editor of a card on the service and of a new card.
#include <QDir>
#include <QPainter>
#include <QPushButton>

#include "CameraViewController.h"
#include "CardPhotoNotes.h"
#include "CardPhotos.h"
#include "EditorFixture.h"
#include "EnlargePhotoViewController.h"
#include "PhotoConfirmViewController.h"
#include "QVImageView.h"
#include "RecognitionDrivers.h"
#include "ServiceCall.h"

namespace {

constexpr int kLongWait = 30000;

class ScanJourney : public EditorFixture {
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        if (HasFatalFailure()) return;
        const QString home = root + QStringLiteral("/recognition");
        ASSERT_TRUE(QDir().mkpath(home));
        EvNote::setRecognitionDrivers(recognizer.drivers(home));
        setDefault("SHOW_TITLE", true);
        picked = root + QStringLiteral("/phone.jpg");
        ASSERT_TRUE(phonePhoto(renderedCard(5)).save(picked, "JPEG", 92));
        photos->pickedPaths = {picked};
        server->clearJournal();
    }
    void TearDown() override
    {
        recognizer.open();
        EditorFixture::TearDown();
    }

    // The photo check on top with the picked photo: shown at 1,600 x 1,200.
    PhotoConfirmViewController* expectPhotoCheck()
    {
        if (!waitForTop("PhotoConfirmViewController", kLongWait)) return nullptr;
        auto* check = qobject_cast<PhotoConfirmViewController*>(top());
        EXPECT_EQ(check->cardPhoto().size(), QSize(1600, 1200));
        EXPECT_EQ(check->photoImage()->displayedImage().size(), QSize(1600, 1200));
        return check;
    }

    // Done was pressed with the recogniser held: the button stays off and the check on top
    // until the recognition is let through; then the editor opens with the recognised card.
    CardEditViewController* expectRecognitionThenEditor(PhotoConfirmViewController* check)
    {
        EXPECT_TRUE(waitUntil([&] { return recognizer.entered() == 1; }, kLongWait));
        EXPECT_FALSE(check->doneButton()->isEnabled());
        EXPECT_EQ(topClass(), "PhotoConfirmViewController");
        recognizer.open();
        if (!waitForTop("CardEditViewController", kLongWait)) return nullptr;
        auto* editor = qobject_cast<CardEditViewController*>(top());
        EXPECT_EQ(control<QPushButton>("doneButton")->text(), "Save");
        EXPECT_EQ(field("company")->text(), "Bulk Works");
        EXPECT_EQ(field("tel")->text(), "03-1234-5678");
        EXPECT_TRUE(field("depTitle")->text().isEmpty());
        EXPECT_EQ(editor->note()->getImageCount(), 1);
        EXPECT_EQ(QImage(editor->note()->photoPath(0)).size(), QSize(1600, 1200));
        EXPECT_EQ(server->journal().size(), 0u);  // recognition stays off the service
        return editor;
    }

    // Saved: "Uploaded", home on top, and one note with both edits.
    void expectUploaded(const QByteArray& photo)
    {
        ASSERT_TRUE(waitForTop("MenuViewController", kLongWait));
        EXPECT_EQ(navigation().depth(), 1);  // camera, photo check and editor are gone
        EXPECT_TRUE(hasAlert(QStringLiteral("Uploaded")));
        EXPECT_EQ(server->callCount("createNote"), 1);
        EXPECT_EQ(server->callCount("updateNote"), 0);
        // the result names the whole name only: the title has no name part
        expectCreatedNote(QStringLiteral("_Vantrel Trading"), QStringLiteral("Vantrel Trading"),
                          QStringLiteral("Director"), photo);
    }

    // From the editor on top: the first thumbnail, Rotate from the viewer's menu, Done, back
    // in the editor with any upload finished.
    void turnFirstPhotoInTheViewer()
    {
        click(QStringLiteral("photo0"));
        ASSERT_TRUE(waitForTop("EnlargePhotoViewController"));
        auto* viewer = qobject_cast<EnlargePhotoViewController*>(top());
        alerts->scriptAnswers({EnlargePhotoViewController::RotateImage});
        click(QStringLiteral("menu"));
        ASSERT_TRUE(waitUntil([&] { return viewer->iv()->angle() == -90; }));
        click(QStringLiteral("complete"));
        ASSERT_TRUE(waitForTop("CardEditViewController", kLongWait));
        ServiceCall::waitForIdle(kLongWait);
    }
    void expectOneNoteWithTheTurnedPhoto();

    FixedRecognizer recognizer;
    QString picked;
};

// A light photo with a red mark at its top-left corner.
QImage markedPhoto()
{
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(qRgb(240, 240, 240));
    QPainter(&image).fillRect(0, 0, 40, 40, Qt::red);
    return image;
}

// The marked photo turned a quarter clockwise: 200 x 320, the mark at the top-right.
void expectTurned(const QImage& image)
{
    ASSERT_EQ(image.size(), QSize(200, 320));
    EXPECT_GT(qRed(image.pixel(180, 20)), 200);
    EXPECT_LT(qGreen(image.pixel(180, 20)), 80);
    EXPECT_GT(qGreen(image.pixel(20, 20)), 200);
}

void ScanJourney::expectOneNoteWithTheTurnedPhoto()
{
    const std::vector<edam::Note> notes = serverNotes();
    ASSERT_EQ(notes.size(), 1u);
    ASSERT_EQ(notes.front().resources.size(), 1u);
    expectTurned(QImage::fromData(QByteArray::fromStdString(notes.front().resources[0].data.body)));
}

}  // namespace

TEST_F(ScanJourney, ByMouseFromHomeToTheUploadedNote)
{
    click(QStringLiteral("addBizcardIcon"));
    ASSERT_TRUE(waitForTop("CameraViewController"));
    auto* camera = qobject_cast<CameraViewController*>(top());
    EXPECT_FALSE(camera->hasCamera());
    click(QStringLiteral("album"));
    PhotoConfirmViewController* check = expectPhotoCheck();
    ASSERT_NE(check, nullptr);

    recognizer.close();
    click(QStringLiteral("done"));
    CardEditViewController* editor = expectRecognitionThenEditor(check);
    ASSERT_NE(editor, nullptr);
    const QByteArray photo = fileBytes(*editor->note(), 0);

    type(QStringLiteral("companyField"), QStringLiteral("Vantrel Trading"));
    QTest::keyClick(field("company"), Qt::Key_Return);
    type(QStringLiteral("depTitleField"), QStringLiteral("Director"));  // no Return
    click(QStringLiteral("doneButton"));
    expectUploaded(photo);
}

TEST_F(ScanJourney, ByKeyboardAloneFromHomeToTheUploadedNote)
{
    auto press = [](Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, key, mods);
    };
    auto typeText = [](const QString& text) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(w, text);
    };

    ASSERT_TRUE(tabTo("addBizcardIcon"));
    press(Qt::Key_Space);
    ASSERT_TRUE(waitForTop("CameraViewController"));
    QCoreApplication::processEvents();
    ASSERT_TRUE(tabTo("album"));
    press(Qt::Key_Space);
    PhotoConfirmViewController* check = expectPhotoCheck();
    ASSERT_NE(check, nullptr);

    recognizer.close();
    QCoreApplication::processEvents();
    ASSERT_TRUE(tabTo("done"));
    press(Qt::Key_Space);
    CardEditViewController* editor = expectRecognitionThenEditor(check);
    ASSERT_NE(editor, nullptr);
    const QByteArray photo = fileBytes(*editor->note(), 0);

    QCoreApplication::processEvents();
    ASSERT_TRUE(tabTo("companyField"));
    typeText(QStringLiteral("Vantrel Trading"));
    press(Qt::Key_Return);
    ASSERT_TRUE(tabTo("depTitleField"));
    typeText(QStringLiteral("Director"));
    press(Qt::Key_S, Qt::ControlModifier);
    expectUploaded(photo);
}

// The viewer from the editor of a card on the service: a turn left through Done is one update,
// and the photo file holds the turned photo.
TEST_F(ScanJourney, ViewerTurnFromTheEditorOfAnUploadedCardUpdatesItOnce)
{
    auto card = std::make_shared<EvNote>();
    card->setCompany(QStringLiteral("Uploaded Ltd"));
    ASSERT_TRUE(card->addImage(markedPhoto()));
    ASSERT_TRUE(card->sendToEvernote());
    ASSERT_FALSE(card->isNew());
    card->saveToLocal();
    server->clearJournal();

    ASSERT_NE(open<CardDetailViewController>("CardDetailViewController", card), nullptr);
    click(QStringLiteral("editButton"));
    ASSERT_TRUE(waitForTop("CardEditViewController"));
    auto* editor = qobject_cast<CardEditViewController*>(top());
    ASSERT_NO_FATAL_FAILURE(turnFirstPhotoInTheViewer());
    EXPECT_EQ(top(), editor);
    EXPECT_EQ(server->callCount("updateNote"), 1);
    EXPECT_EQ(server->callCount("createNote"), 0);
    expectTurned(QImage(editor->note()->photoPath(0)));
    expectOneNoteWithTheTurnedPhoto();
}

// From a new card's editor the viewer keeps the turn on the card alone; Save then creates the
// one note, with the turned photo.
TEST_F(ScanJourney, ViewerTurnFromTheEditorOfANewCardWaitsForSave)
{
    auto card = std::make_shared<EvNote>();
    card->setCompany(QStringLiteral("New Ltd"));
    ASSERT_TRUE(card->addImage(markedPhoto()));
    auto* editor = open<CardEditViewController>("CardEditViewController", card);
    ASSERT_NE(editor, nullptr);
    ASSERT_NO_FATAL_FAILURE(turnFirstPhotoInTheViewer());
    EXPECT_EQ(server->journal().size(), 0u);
    expectTurned(QImage(editor->note()->photoPath(0)));

    click(QStringLiteral("doneButton"));
    ASSERT_TRUE(waitForTop("MenuViewController", kLongWait));
    EXPECT_TRUE(hasAlert(QStringLiteral("Uploaded")));
    EXPECT_EQ(server->callCount("createNote"), 1);
    EXPECT_EQ(server->callCount("updateNote"), 0);
    expectOneNoteWithTheTurnedPhoto();
}
