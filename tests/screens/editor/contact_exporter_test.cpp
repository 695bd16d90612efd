// The desktop's contact exporter: the save dialog, the write, and the three answers.
#include "ContactExporterFile.h"
#include "QtPrinters.h"
#include "ScreenFixture.h"

#include <QFileDialog>

namespace {

QFileDialog* openDialog()
{
    QFileDialog* found = nullptr;
    waitUntil([&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) found = d;
        return found != nullptr;
    });
    return found;
}

struct Answer {
    bool given = false;
    ContactExporter::Result result = ContactExporter::Result::Cancelled;
};

}  // namespace

TEST(ContactExporterFile, SavesWherePickedOrAnswersCancelled)
{
    QTemporaryDir dir;
    QWidget parent;
    parent.show();
    ContactExporterFile exporter;
    const QByteArray vcard("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Jane Roe\r\nEND:VCARD\r\n");
    struct Case {
        const char* what;
        QString path;  // empty: the user cancels
        ContactExporter::Result expected;
    };
    const Case cases[] = {
        {"saved", dir.filePath("Jane Roe.vcf"), ContactExporter::Result::Saved},
        {"cancelled", QString(), ContactExporter::Result::Cancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answer answer;
        int answers = 0;
        exporter.exportContact(&parent, QStringLiteral("Jane Roe.vcf"), vcard, [&](ContactExporter::Result r) {
            answer = {true, r};
            ++answers;
        });
        QFileDialog* dialog = openDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
        if (c.path.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(c.path);
            QMetaObject::invokeMethod(dialog, "accept");
        }
        ASSERT_TRUE(waitUntil([&] { return answer.given; }));
        EXPECT_EQ(answer.result, c.expected);
        QTest::qWait(10);
        EXPECT_EQ(answers, 1);
    }
    QFile saved(dir.filePath("Jane Roe.vcf"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), vcard);
}

TEST(ContactExporterFile, AFailedWriteLeavesNothing)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    EXPECT_FALSE(ContactExporterFile::writeFile(dir.filePath("plain/x.vcf"), "BEGIN:VCARD\r\n"));
    EXPECT_TRUE(ContactExporterFile::writeFile(dir.filePath("ok.vcf"), "BEGIN:VCARD\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), (QStringList{"ok.vcf", "plain"}));
}
