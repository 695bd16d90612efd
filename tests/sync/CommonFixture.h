#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "AlertRecorder.h"
#include "AppPaths.h"
#include "Common.h"
#include "EvNote.h"
#include "NetworkStatusFake.h"

inline QString qs(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A state object over its own documents directory, settings file, network and alerts.
class CommonFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppPaths::setDocumentsDir(dir.path());
        EvNote::setPhotoDownloader({});
        EvNote::setCompanyReadingLookup({});
        common = std::make_unique<Common>();
        common->setSettingsFile(dir.path() + QStringLiteral("/settings.ini"));
        common->setNetworkStatus(network);
        common->setAlertPresenter(alerts);
        common->setPreferredLanguages(QStringList{QStringLiteral("en-US")});
    }
    void TearDown() override
    {
        common.reset();
        AppPaths::setDocumentsDir(QString());
    }
    void setDefault(const char* key, const QVariant& value) { common->settings()->setValue(key, value); }

    QTemporaryDir dir;
    std::shared_ptr<NetworkStatusFake> network = std::make_shared<NetworkStatusFake>();
    std::shared_ptr<AlertRecorder> alerts = std::make_shared<AlertRecorder>();
    std::unique_ptr<Common> common;
};
