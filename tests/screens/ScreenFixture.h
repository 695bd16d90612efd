#pragma once

#include <QApplication>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "AlertRecorder.h"
#include "AppDelegate.h"
#include "ClockFake.h"
#include "ContactExporterRecorder.h"
#include "Common.h"
#include "Evernote.h"
#include "MailComposerRecorder.h"
#include "NavigationStack.h"
#include "NetworkStatusFake.h"
#include "NoteStoreServer.h"
#include "PhotoSourceFake.h"
#include "ScreenContext.h"
#include "ScreenRegistry.h"
#include "SecretStoreMemory.h"
#include "UrlOpenerRecorder.h"
#include "ViewController.h"

// Waits, turning the event loop, until pred holds or timeoutMs has passed.
bool waitUntil(const std::function<bool()>& pred, int timeoutMs = 5000);

// A state object over its own documents directory and settings file, fakes for every platform
// service, a local note-service server with one account and notebook, the registry of every
// screen and an application delegate (not launched until a test says so).
class ScreenFixture : public ::testing::Test {
protected:
    static constexpr const char* kUser = "alice";
    static constexpr const char* kPassword = "pw-Kq7tZ2m9";
    static constexpr const char* kNotebook = "Cards";
    static constexpr const char* kConsumerKey = "ck7r2w9q4m1x8z3v";
    static constexpr const char* kConsumerSecret = "5e0c9a17b3d4f268";

    void SetUp() override;
    void TearDown() override;

    // Runs start-up and waits for the first screen.
    void launch();
    // A stored account, its password in the secret store, a chosen notebook and a finished
    // first launch, as a relaunch finds them.
    void storeSignedInAccount(bool withNotebook = true);
    void setDefault(const char* key, const QVariant& value);
    QVariant defaultValue(const char* key) const;

    NavigationStack& navigation() const;
    ViewController* top() const;
    QString topClass() const;
    // Waits until the top screen is of that class.
    bool waitForTop(const char* className, int timeoutMs = 5000);

    template <class W = QWidget>
    W* find(const QString& objectName) const
    {
        ViewController* t = top();
        return t ? t->findChild<W*>(objectName) : nullptr;
    }
    // Finds a control on the top screen or in its bar.
    template <class W = QWidget>
    W* control(const QString& objectName) const
    {
        if (W* w = find<W>(objectName)) return w;
        ViewController* t = top();
        return t ? t->navigationBar()->findChild<W*>(objectName) : nullptr;
    }
    void click(const QString& objectName);
    void type(const QString& objectName, const QString& text);

    // A fresh folder for each SetUp: documents, settings file.
    std::unique_ptr<QTemporaryDir> tempDir;
    QString root;
    std::unique_ptr<notestore::NoteStoreServer> server;
    std::string notebookGuid;
    std::shared_ptr<Evernote> session;
    std::unique_ptr<Common> common;
    std::shared_ptr<ClockFake> clock = std::make_shared<ClockFake>();
    std::shared_ptr<NetworkStatusFake> network = std::make_shared<NetworkStatusFake>();
    std::shared_ptr<SecretStoreMemory> secrets = std::make_shared<SecretStoreMemory>();
    std::shared_ptr<AlertRecorder> alerts = std::make_shared<AlertRecorder>();
    std::shared_ptr<UrlOpenerRecorder> urls = std::make_shared<UrlOpenerRecorder>();
    std::shared_ptr<MailComposerRecorder> mail = std::make_shared<MailComposerRecorder>();
    std::shared_ptr<ContactExporterRecorder> contacts = std::make_shared<ContactExporterRecorder>();
    std::shared_ptr<PhotoSourceFake> photos = std::make_shared<PhotoSourceFake>();
    Platform platform;
    std::unique_ptr<ScreenRegistry> registry;
    std::unique_ptr<ScreenContext> context;
    std::unique_ptr<AppDelegate> delegate;
};
