#pragma once

#include <QDateTime>
#include <QVariantMap>

#include "ViewController.h"

class QCheckBox;
class QFrame;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// The settings: sync now, the account and its membership, the recognition language, Wi-Fi-only
// sync, the month's upload figures, the social calendar, help, the two clear buttons and log-out.
// The figures are a snapshot handed over by the home screen when it opens this one.
class ConfigViewController : public ViewController {
    Q_OBJECT
public:
    // Arguments.
    static constexpr const char* kUserId = "strUserID";
    static constexpr const char* kLastSyncTime = "strLastSyncTime";
    static constexpr const char* kUsageKnown = "usageKnown";  // the usage request answered
    static constexpr const char* kPremium = "boolPremium";
    static constexpr const char* kCurrentLimit = "currentLimit";
    static constexpr const char* kUploaded = "uploaded";
    static constexpr const char* kLimitEnds = "limitEnds";  // ms since 1970 UTC

    ConfigViewController(ScreenContext& context, const QVariantMap& args = {});

    // "2047Byte", "2KB", "1024MB", "3GB"; empty beyond gigabytes.
    static QString sizeToString(qint64 bytes);
    // Whole days from now to the end of the cycle, truncated towards zero.
    static qint64 daysLeft(qint64 limitEndsMs, const QDateTime& now);

    void viewWillAppear() override;

    // Actions.
    void syncNow();
    void becomePremiumMember();
    void selectOcrLang();
    void toggleSW(bool on);
    void syncFBAccount();
    void clearSearchHistory();
    void clearChache();
    void help();
    void logout();
    void saveSetting();

private:
    QFrame* addSection(const QString& name, const QString& header);
    QWidget* addDetailRow(QFrame* section, const QString& text, const QString& detail, const QString& detailName);
    QPushButton* addActionRow(QFrame* section, const QString& name, const QString& text);
    QLabel* addNote(const QString& text);
    void addSeparatorIfNeeded(QFrame* section);
    void finishLogout();

    QString strUserID_;
    QString strLastSyncTime_;
    bool usageKnown_ = false;
    bool boolPremium_ = false;
    qint64 currentLimit_ = 0;
    qint64 uploaded_ = 0;
    qint64 limitEnds_ = 0;

    QVBoxLayout* column_ = nullptr;
    QPushButton* logoutButton_ = nullptr;
    QPushButton* doneButton_ = nullptr;
    QCheckBox* swSyncWifi_ = nullptr;
    QProgressBar* pv_ = nullptr;
};
