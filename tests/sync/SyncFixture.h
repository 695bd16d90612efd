#pragma once

#include <QTemporaryDir>

#include <memory>
#include <string>

#include "AppPaths.h"
#include "Common.h"
#include "EvNote.h"
#include "NetworkStatusFake.h"
#include "SessionFixture.h"

// A state object wired to a session with the local note service, over its own documents.
class SyncFixture : public SessionFixture {
protected:
    void SetUp() override
    {
        SessionFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        AppPaths::setDocumentsDir(dir.path());
        common = std::make_unique<Common>();
        common->setSettingsFile(dir.path() + QStringLiteral("/settings.ini"));
        common->setNetworkStatus(std::make_shared<NetworkStatusFake>());
        common->setAlertPresenter(alerts);
        common->setCredentials(credentials);
        common->setSession(session);
        common->setPreferredLanguages(QStringList{QStringLiteral("en")});
        Common::setInstance(common.get());
    }
    void TearDown() override
    {
        Common::setInstance(nullptr);
        common.reset();
        EvNote::setPhotoDownloader({});
        AppPaths::setDocumentsDir(QString());
        SessionFixture::TearDown();
    }
    void chooseNotebook(const QString& name) { common->settings()->setValue(Common::kNotebookName, name); }

    // A card note of the service with labelled text and one PNG photo.
    std::string addCardNote(const std::string& notebookGuid, const std::string& name, int64_t updated = 1000)
    {
        const std::string body = "png-bytes-of-" + name;
        edam::Note n = cardNote(name + "_Co", body, notebookGuid);
        n.__set_content(enml("NAME:" + name + "<br/>COMPANY:" + name + " Co", {hex(md5(body))}));
        n.__set_created(updated);
        n.__set_updated(updated);
        return server->addNote(kUser, n);
    }
    int calls(const char* method) const { return server->callCount(method); }

    QTemporaryDir dir;
    std::unique_ptr<Common> common;
};
