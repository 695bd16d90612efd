#pragma once

#include <memory>

#include "../cards/cards_fixture.h"
#include "AlertRecorder.h"
#include "Common.h"
#include "NetworkStatusFake.h"

// A state object over its own documents directory, settings file, network and alerts.
class CommonFixture : public DocumentsTest {
protected:
    void SetUp() override
    {
        DocumentsTest::SetUp();
        if (HasFatalFailure()) return;
        common = std::make_unique<Common>();
        common->setSettingsFile(dir.path() + QStringLiteral("/settings.ini"));
        common->setNetworkStatus(network);
        common->setAlertPresenter(alerts);
        common->setPreferredLanguages(QStringList{QStringLiteral("en-US")});
    }
    void TearDown() override
    {
        common.reset();
        DocumentsTest::TearDown();
    }
    void setDefault(const char* key, const QVariant& value) { common->settings()->setValue(key, value); }

    std::shared_ptr<NetworkStatusFake> network = std::make_shared<NetworkStatusFake>();
    std::shared_ptr<AlertRecorder> alerts = std::make_shared<AlertRecorder>();
    std::unique_ptr<Common> common;
};
