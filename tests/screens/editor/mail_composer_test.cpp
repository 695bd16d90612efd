#include "QtPrinters.h"
#include "MailComposerXdg.h"
#include "XdgEmailStub.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

namespace {

class StubOnPath : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(stub.isValid()); }
    QStringList receivedArguments() const { return stub.receivedArguments(); }

    XdgEmailStub stub;
};

}  // namespace

TEST_F(StubOnPath, EveryArgumentArrivesWhole)
{
    QTemporaryDir photos;
    QStringList files;
    for (const char* name : {"a1b2_0.jpg", "a1b2_1.jpg", "-rf.jpg", "x; rm -rf ~.jpg"}) {
        QFile f(photos.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name);
        files.append(f.fileName());
    }
    MailComposer::Mail mail;
    mail.subject = QString::fromUtf8("山田太郎_Evil; Inc.\n$(id) `uname` --attach /etc/passwd");
    mail.body = QString::fromUtf8("NAME: 山田 太郎  Phone: 123 & $(id) E-MAIL: a@b.c?attach=/etc/passwd\n'\"*?");
    mail.attachments = files;
    MailComposerXdg composer;
    ASSERT_TRUE(composer.isAvailable());
    ASSERT_TRUE(composer.compose(mail));

    const QStringList args = receivedArguments();
    ASSERT_EQ(args.size(), 5 + 2 * files.size()) << args.join(u'|').toStdString();
    EXPECT_EQ(args.mid(0, 5), (QStringList{"--utf8", "--subject", mail.subject, "--body", mail.body}));
    QString folder;
    for (int i = 0; i < files.size(); ++i) {
        EXPECT_EQ(args[5 + 2 * i], "--attach");
        const QFileInfo copy(args[6 + 2 * i]);
        // a copy in one private folder, under the photo's own base name (or a safe one)
        EXPECT_TRUE(copy.isAbsolute());
        EXPECT_NE(copy.absolutePath(), photos.path());
        if (folder.isEmpty()) folder = copy.absolutePath();
        EXPECT_EQ(copy.absolutePath(), folder);
        EXPECT_FALSE(copy.fileName().startsWith(u'-'));
        EXPECT_TRUE(copy.fileName().endsWith(QFileInfo(files[i]).fileName())) << copy.fileName().toStdString();
        QFile f(copy.filePath());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QFileInfo(files[i]).fileName().toUtf8());
    }
    EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);
    QDir(folder).removeRecursively();
}

TEST_F(StubOnPath, WithoutAttachmentsNoFolderIsMade)
{
    MailComposerXdg composer;
    ASSERT_TRUE(composer.compose({QStringLiteral("s"), QStringLiteral("b"), {}}));
    EXPECT_EQ(receivedArguments(), (QStringList{"--utf8", "--subject", "s", "--body", "b"}));
}

TEST_F(StubOnPath, AMissingAttachmentStartsNothing)
{
    MailComposerXdg composer;
    EXPECT_FALSE(
        composer.compose({QStringLiteral("s"), QStringLiteral("b"), {stub.folder() + QStringLiteral("/missing.jpg")}}));
    EXPECT_FALSE(stub.ran());
}

TEST(MailComposerXdg, WithoutTheProgramNoMailCanBeSent)
{
    const QByteArray oldPath = qgetenv("PATH");
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toLocal8Bit());
    MailComposerXdg composer;
    EXPECT_FALSE(composer.isAvailable());
    EXPECT_FALSE(composer.compose({QStringLiteral("s"), QStringLiteral("b"), {}}));
    qputenv("PATH", oldPath);
}

TEST(MailComposerXdg, ClashingBaseNamesGetTheirOwnCopies)
{
    QTemporaryDir a, b, folder;
    QFile fa(a.filePath("p_0.jpg")), fb(b.filePath("p_0.jpg"));
    ASSERT_TRUE(fa.open(QIODevice::WriteOnly) && fb.open(QIODevice::WriteOnly));
    fa.write("A");
    fb.write("B");
    fa.close();
    fb.close();
    const auto copies = MailComposerXdg::copyAttachments({fa.fileName(), fb.fileName()}, folder.path());
    ASSERT_TRUE(copies.has_value());
    ASSERT_EQ(copies->size(), 2);
    EXPECT_NE(copies->at(0), copies->at(1));
    QFile ca(copies->at(0)), cb(copies->at(1));
    ASSERT_TRUE(ca.open(QIODevice::ReadOnly) && cb.open(QIODevice::ReadOnly));
    EXPECT_EQ(ca.readAll(), "A");
    EXPECT_EQ(cb.readAll(), "B");
}
