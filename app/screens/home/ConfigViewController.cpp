#include "ConfigViewController.h"

#include <algorithm>

#include <QCheckBox>
#include <QDebug>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "AlertPresenter.h"
#include "AppDelegate.h"
#include "Common.h"
#include "DaoAccount.h"
#include "Evernote.h"
#include "NavigationStack.h"
#include "ScreenRegistry.h"
#include "SecretStore.h"
#include "SocialClient.h"

namespace {

constexpr int kColumnWidth = 620;

QString settingsStyle()
{
    return QStringLiteral(
        "ConfigViewController, QWidget#content { background: rgb(223, 221, 204); }"
        "QLabel[role=\"header\"] { color: rgb(63, 63, 63); font-weight: bold; font-size: 13px; padding: 0 6px; }"
        "QLabel[role=\"note\"] { color: rgb(80, 80, 80); padding: 0 6px; }"
        "QFrame[role=\"section\"] { background: white; border: 1px solid rgb(190, 187, 170); border-radius: 8px; }"
        "QFrame[role=\"section\"] QLabel { background: transparent; border: none; font-size: 14px; }"
        "QFrame[role=\"separator\"] { background: rgb(225, 223, 212); border: none; max-height: 1px; min-height: 1px; }"
        "QLabel[role=\"detail\"] { color: rgb(56, 84, 135); }"
        "QPushButton[role=\"row\"] { background: transparent; border: none; border-radius: 8px; text-align: left;"
        "  min-height: 40px; }"
        "QPushButton[role=\"row\"]:hover { background: rgb(240, 245, 232); }"
        "QPushButton[role=\"row\"]:pressed { background: rgb(214, 232, 194); }"
        "QPushButton[role=\"row\"]:focus { border: 2px solid rgb(112, 156, 66); }"
        "QPushButton#syncButton { background: rgb(112, 168, 60); color: white; font-weight: bold; font-size: 15px;"
        "  border: 1px solid rgb(86, 134, 44); border-radius: 8px; min-height: 38px; }"
        "QPushButton#syncButton:hover { background: rgb(124, 182, 70); }"
        "QPushButton#syncButton:focus { border: 2px solid rgb(63, 63, 63); }"
        "QPushButton[role=\"plain\"] { background: white; color: black; font-size: 14px;"
        "  border: 1px solid rgb(170, 168, 152); border-radius: 8px; min-height: 36px; }"
        "QPushButton[role=\"plain\"]:hover { background: rgb(246, 246, 240); }"
        "QPushButton[role=\"plain\"]:focus { border: 2px solid rgb(112, 156, 66); }"
        "QProgressBar#pv { background: rgb(232, 230, 220); border: none; border-radius: 4px; }"
        "QProgressBar#pv::chunk { background: rgb(112, 168, 60); border-radius: 4px; }");
}

QLabel* label(const QString& text, const char* role)
{
    auto* l = new QLabel(text);
    l->setProperty("role", QString::fromLatin1(role));
    l->setWordWrap(true);
    return l;
}

}  // namespace

QString ConfigViewController::sizeToString(qint64 bytes)
{
    int n = -1;
    while (bytes >= 2048) {
        bytes /= 1024;
        ++n;
    }
    switch (n) {
    case -1:
        return QStringLiteral("%1Byte").arg(bytes);
    case 0:
        return QStringLiteral("%1KB").arg(bytes);
    case 1:
        return QStringLiteral("%1MB").arg(bytes);
    case 2:
        return QStringLiteral("%1GB").arg(bytes);
    default:
        return QString();
    }
}

qint64 ConfigViewController::daysLeft(qint64 limitEndsMs, const QDateTime& now)
{
    const qint64 ends = limitEndsMs / 1000;
    return (ends - now.toSecsSinceEpoch()) / 86400;
}

ConfigViewController::ConfigViewController(ScreenContext& context, const QVariantMap& args) : ViewController(context)
{
    strUserID_ = args.value(QString::fromLatin1(kUserId)).toString();
    strLastSyncTime_ = args.value(QString::fromLatin1(kLastSyncTime)).toString();
    usageKnown_ = args.value(QString::fromLatin1(kUsageKnown)).toBool();
    if (usageKnown_) {
        boolPremium_ = args.value(QString::fromLatin1(kPremium)).toBool();
        currentLimit_ = args.value(QString::fromLatin1(kCurrentLimit)).toLongLong();
        uploaded_ = args.value(QString::fromLatin1(kUploaded)).toLongLong();
        limitEnds_ = args.value(QString::fromLatin1(kLimitEnds)).toLongLong();
    } else {
        currentLimit_ = 1;
    }
    const QString unknown = tx("不明", "Unknown");
    const QString strLimit = usageKnown_ ? sizeToString(currentLimit_) : unknown;
    const QString strUploaded = usageKnown_ ? sizeToString(uploaded_) : unknown;

    setTitle(tx("設定", "Settings"));
    setBackHidden(true);
    doneButton_ = setLeftBarButton(tx("完了", "Done"), QStringLiteral("doneButton"), [this] { saveSetting(); });
    logoutButton_ =
        setRightBarButton(tx("ログアウト", "Log out"), QStringLiteral("logoutButton"), [this] { logout(); });
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(settingsStyle());

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scrollView = new QScrollArea;
    scrollView->setObjectName(QStringLiteral("scrollView"));
    scrollView->setWidgetResizable(true);
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scrollView);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    scrollView->setWidget(content);
    auto* centre = new QHBoxLayout(content);
    centre->setContentsMargins(16, 14, 16, 20);
    auto* columnHolder = new QWidget;
    columnHolder->setMaximumWidth(kColumnWidth);
    centre->addWidget(columnHolder);
    column_ = new QVBoxLayout(columnHolder);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(8);

    // Sync.
    auto* syncButton = new QPushButton(tx("今すぐ同期", "Synchronize now"));
    syncButton->setObjectName(QStringLiteral("syncButton"));
    syncButton->setCursor(Qt::PointingHandCursor);
    connect(syncButton, &QPushButton::clicked, this, &ConfigViewController::syncNow);
    column_->addWidget(syncButton);
    QLabel* lastSyncTime = label(tx("最後の同期: ", "Last synchronized: ") + strLastSyncTime_, "note");
    lastSyncTime->setObjectName(QStringLiteral("lastSyncTime"));
    lastSyncTime->setAlignment(Qt::AlignCenter);
    column_->addWidget(lastSyncTime);
    column_->addSpacing(6);

    // Account.
    QFrame* accountTable = addSection(QStringLiteral("accountTable"), tx("アカウント: ", "Account: ") + strUserID_);
    addDetailRow(accountTable, tx("アカウントの種類", "Account type"),
                 !usageKnown_   ? unknown
                 : boolPremium_ ? tx("プレミアム会員", "Premium Account")
                                : tx("無料会員", "Free Account"),
                 QStringLiteral("accountType"));
    connect(addActionRow(accountTable, QStringLiteral("goPremiumRow"), tx("プレミアム会員になる", "Go Premium")),
            &QPushButton::clicked, this, &ConfigViewController::becomePremiumMember);
    addNote(tx(
        "プレミアムアカウントに登録すればノートブックにオンラインでアクセスできますし、多くのすばらしい機能を利用できます。",
        "Go Premium and you'll get the ability to access your notebooks online, plus lots of other great features."));

    // Settings.
    QFrame* configTable = addSection(QStringLiteral("configTable"), tx("設定", "Settings"));
    connect(addActionRow(configTable, QStringLiteral("ocrLangRow"), tx("OCR言語の選択", "Language settings for OCR")),
            &QPushButton::clicked, this, &ConfigViewController::selectOcrLang);
    addSeparatorIfNeeded(configTable);
    auto* wifiSyncCell = new QWidget;
    wifiSyncCell->setObjectName(QStringLiteral("wifiSyncCell"));
    auto* wifiRow = new QHBoxLayout(wifiSyncCell);
    wifiRow->setContentsMargins(12, 8, 12, 8);
    auto* labelSync = new QLabel(tx("WiFi接続時のみ同期", "Sync on WiFi only"));
    labelSync->setObjectName(QStringLiteral("labelSync"));
    swSyncWifi_ = new QCheckBox;
    swSyncWifi_->setObjectName(QStringLiteral("swSyncWifi"));
    swSyncWifi_->setAccessibleName(labelSync->text());
    swSyncWifi_->setChecked(common().settings()->value(QString::fromLatin1(Common::kWifiSyncOnly), false).toBool());
    labelSync->setBuddy(swSyncWifi_);
    connect(swSyncWifi_, &QCheckBox::toggled, this, &ConfigViewController::toggleSW);
    wifiRow->addWidget(labelSync, 1);
    wifiRow->addWidget(swSyncWifi_);
    configTable->layout()->addWidget(wifiSyncCell);
    addNote(tx("有効にするとWiFi接続時のみ自動で同期を行います。",
               "When switched on, automatic synchronization will only occur when connected via WiFi."));

    // Clearing.
    auto* clearRow = new QHBoxLayout;
    clearRow->setSpacing(8);
    auto* clearButton0 = new QPushButton(tx("検索履歴をクリア", "Clear search history"));
    clearButton0->setObjectName(QStringLiteral("clearButton0"));
    auto* clearButton1 = new QPushButton(tx("キャッシュをクリア", "Clear cache"));
    clearButton1->setObjectName(QStringLiteral("clearButton1"));
    for (QPushButton* b : {clearButton0, clearButton1}) {
        b->setProperty("role", QStringLiteral("plain"));
        b->setCursor(Qt::PointingHandCursor);
        clearRow->addWidget(b, 1);
    }
    connect(clearButton0, &QPushButton::clicked, this, &ConfigViewController::clearSearchHistory);
    connect(clearButton1, &QPushButton::clicked, this, &ConfigViewController::clearChache);
    column_->addSpacing(4);
    column_->addLayout(clearRow);
    column_->addSpacing(6);

    // Usage.
    QFrame* usageTable =
        addSection(QStringLiteral("usageTable"),
                   usageKnown_ ? tx("今月の使用量(%1/%2)", "Current Monthly Usage(%1/%2)").arg(strUploaded, strLimit)
                               : tx("今月の使用量 不明", "Current Monthly Usage Unknown"));
    auto* usageCell = new QWidget;
    usageCell->setObjectName(QStringLiteral("UsageCell"));
    auto* usageRow = new QHBoxLayout(usageCell);
    usageRow->setContentsMargins(12, 12, 12, 10);
    pv_ = new QProgressBar;
    pv_->setObjectName(QStringLiteral("pv"));
    pv_->setRange(0, 1000);
    pv_->setTextVisible(false);
    pv_->setFixedHeight(8);
    const float fProgress = currentLimit_ == 0 ? 0.0f : float(uploaded_) / float(currentLimit_);
    pv_->setValue(std::clamp(int(fProgress * 1000.0f), 0, 1000));
    usageRow->addWidget(pv_);
    usageTable->layout()->addWidget(usageCell);
    addDetailRow(usageTable, tx("月間アップロード許容量", "Monthly upload limit"), strLimit,
                 QStringLiteral("usageLimit"));
    addDetailRow(usageTable, tx("現在の使用量", "Current usage"), strUploaded, QStringLiteral("usageCurrent"));
    addDetailRow(usageTable, tx("現サイクル内の残り日数", "Days left in cycle"),
                 usageKnown_ ? QString::number(daysLeft(limitEnds_, common().now())) : unknown,
                 QStringLiteral("usageDaysLeft"));
    addDetailRow(usageTable, tx("残り容量の目安", "Remaining space"),
                 usageKnown_ ? sizeToString(currentLimit_ - uploaded_) : unknown, QStringLiteral("usageRemaining"));

    // Social calendar.
    column_->addSpacing(6);
    QFrame* facebookTable = addSection(QStringLiteral("facebookTable"), QString());
    connect(addActionRow(facebookTable, QStringLiteral("facebookRow"),
                         tx("Facebookアカウント連動", "Facebook integration")),
            &QPushButton::clicked, this, &ConfigViewController::syncFBAccount);

    // Calendar files and folders the calendar reads.
    QFrame* calendarsTable = addSection(QStringLiteral("calendarsTable"), tx("カレンダー", "Calendars"));
    connect(addActionRow(calendarsTable, QStringLiteral("calendarsRow"),
                         tx("カレンダーファイルとフォルダ", "Calendar files and folders")),
            &QPushButton::clicked, this, [this] { pushScreen(QStringLiteral("CalendarsViewController")); });

    // Support.
    QFrame* helpTable = addSection(QStringLiteral("helpTable"), tx("サポート", "Support"));
    connect(addActionRow(helpTable, QStringLiteral("helpRow"), tx("ヘルプ", "Help")), &QPushButton::clicked, this,
            &ConfigViewController::help);
    column_->addStretch(1);
}

QFrame* ConfigViewController::addSection(const QString& name, const QString& header)
{
    if (!header.isEmpty()) {
        QLabel* title = label(header, "header");
        title->setObjectName(name + QStringLiteral("Header"));
        column_->addSpacing(4);
        column_->addWidget(title);
    }
    auto* section = new QFrame;
    section->setObjectName(name);
    section->setProperty("role", QStringLiteral("section"));
    auto* rows = new QVBoxLayout(section);
    rows->setContentsMargins(1, 1, 1, 1);
    rows->setSpacing(0);
    column_->addWidget(section);
    return section;
}

void ConfigViewController::addSeparatorIfNeeded(QFrame* section)
{
    if (section->layout()->count() == 0) return;
    auto* line = new QFrame;
    line->setProperty("role", QStringLiteral("separator"));
    section->layout()->addWidget(line);
}

QWidget* ConfigViewController::addDetailRow(QFrame* section, const QString& text, const QString& detail,
                                            const QString& detailName)
{
    addSeparatorIfNeeded(section);
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(12, 10, 12, 10);
    auto* name = new QLabel(text);
    auto* value = new QLabel(detail);
    value->setObjectName(detailName);
    value->setProperty("role", QStringLiteral("detail"));
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->addWidget(name, 1);
    line->addWidget(value);
    section->layout()->addWidget(row);
    return row;
}

QPushButton* ConfigViewController::addActionRow(QFrame* section, const QString& name, const QString& text)
{
    addSeparatorIfNeeded(section);
    auto* button = new QPushButton;
    button->setObjectName(name);
    button->setProperty("role", QStringLiteral("row"));
    button->setCursor(Qt::PointingHandCursor);
    button->setAccessibleName(text);
    auto* line = new QHBoxLayout(button);
    line->setContentsMargins(12, 8, 12, 8);
    auto* title = new QLabel(text);
    auto* more = new QLabel(QStringLiteral("\u203A"));
    more->setStyleSheet(QStringLiteral("color: rgb(150, 150, 150); font-size: 20px;"));
    for (QLabel* l : {title, more})
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(title, 1);
    line->addWidget(more);
    section->layout()->addWidget(button);
    return button;
}

QLabel* ConfigViewController::addNote(const QString& text)
{
    QLabel* note = label(text, "note");
    column_->addWidget(note);
    return note;
}

void ConfigViewController::viewWillAppear()
{
    setNavigationBarHidden(false);
}

// ---- actions ----

void ConfigViewController::saveSetting()
{
    if (navigationController()) navigationController()->pop();
}

void ConfigViewController::syncNow()
{
    common().syncNow();
}

void ConfigViewController::becomePremiumMember()
{
    if (!common().isNetworkAvailable()) {
        common().showNetworkErr();
        return;
    }
    pushScreen(QStringLiteral("PremiumViewController"));
}

void ConfigViewController::help()
{
    if (!common().isNetworkAvailable()) {
        common().showNetworkErr();
        return;
    }
    pushScreen(QStringLiteral("HelpViewController"));
}

void ConfigViewController::selectOcrLang()
{
    QPointer<ConfigViewController> self(this);
    alerts().actionSheet(
        tx("OCR言語の選択", "Language settings for OCR"),
        {tx("日本語", "Japanese"), tx("英語", "English"), tx("キャンセル", "Cancel")}, [self](int button) {
            if (!self || (button != 0 && button != 1)) return;
            auto settings = self->common().settings();
            settings->setValue(QString::fromLatin1(Common::kOcrLang),
                               button == 0 ? QStringLiteral("jp") : QStringLiteral("eng"));
            settings->sync();
            qInfo("%s", button == 0 ? "Japanese is selected as OCR language" : "English is selected as OCR language");
        });
}

void ConfigViewController::toggleSW(bool on)
{
    auto settings = common().settings();
    settings->setValue(QString::fromLatin1(Common::kWifiSyncOnly), on);
    settings->sync();
    qInfo("%s", on ? "Sync config switch changed to ON" : "Sync config switch changed to OFF");
}

void ConfigViewController::syncFBAccount()
{
    QPointer<ConfigViewController> self(this);
    alerts().actionSheet(tx("Facebookアカウント連動", "Facebook integration"),
                         {tx("Facebook eventと連動する", "Get Facebook events"),
                          tx("Facebook eventと連動しない", "Will not get Facebook events"), tx("キャンセル", "Cancel")},
                         [self](int button) {
                             if (!self || (button != 0 && button != 1)) return;
                             Common& common = self->common();
                             if (button == 0 && !common.isNetworkAvailable()) {
                                 common.showNetworkErr();
                                 return;
                             }
                             auto settings = common.settings();
                             settings->setValue(QString::fromLatin1(AppDelegate::kFacebookSync), button == 0);
                             settings->sync();
                             if (button == 1) {
                                 qInfo("Sync with Facebook is OFF");
                                 return;
                             }
                             qInfo("Sync with Facebook is ON");
                             // The client keeps its own token; it signs in only without a valid one.
                             const auto& social = self->platform().social;
                             if (social && !social->isSessionValid()) social->login();
                         });
}

void ConfigViewController::clearSearchHistory()
{
    const bool result = common().clearSearchHistory();
    qInfo("result: %d", int(result));
    if (result)
        alerts().showAlert(tx("お知らせ", "Information"),
                           tx("検索履歴のクリアが完了しました。", "Clear search history completed"),
                           QStringLiteral("OK"));
}

void ConfigViewController::clearChache()
{
    const bool result = common().clearCache();
    qInfo("result: %d", int(result));
    if (result)
        alerts().showAlert(tx("お知らせ", "Information"),
                           tx("キャッシュのクリアが完了しました。", "Clear cache completed"), QStringLiteral("OK"));
}

void ConfigViewController::logout()
{
    AppDelegate* delegate = context().delegate();
    const QString user = delegate ? delegate->user() : common().userName();
    const std::shared_ptr<SecretStore> secrets = platform().secrets;
    Common* state = &common();
    // Signed out first, so no new sync starts; then a running sync ends before anything is
    // cleared, so it cannot bring the cards back.
    runService(
        [delegate, user, secrets, state] {
            if (secrets && !user.isEmpty()) secrets->removeSecret(user);
            if (delegate) {
                delegate->setUser(QString());
                delegate->setPassword(QString());
            }
            state->session().logout();
            state->waitForSync();
            state->session().logout();
        },
        [this](ServiceOutcome<bool>) { finishLogout(); },
        {logoutButton_, doneButton_, findChild<QWidget*>(QStringLiteral("content"))});
}

void ConfigViewController::finishLogout()
{
    AppDelegate* delegate = context().delegate();
    if (delegate) {
        delegate->clearUserData();
    } else {
        common().clearLocalCards();
        common().clearSearchHistory();
    }
    auto settings = common().settings();
    settings->setValue(QString::fromLatin1(Common::kNotebookName), QString());
    settings->sync();
    DaoAccount accounts;
    for (const Account& account : accounts.accounts())
        accounts.remove(account.accountId);

    ScreenContext* ctx = &context();
    QPointer<NavigationStack> navigation = navigationController();
    alerts().ask(tx("お知らせ", "Information"), tx("ログアウト処理が完了しました。", "Logout process was completed"),
                 {QStringLiteral("OK")}, [ctx, navigation](int) {
                     ViewController* signIn = ctx->registry().make(QStringLiteral("SignInViewController"), *ctx, {});
                     if (!signIn) {
                         qWarning("No sign-in screen");
                         return;
                     }
                     if (AppDelegate* d = ctx->delegate(); d && d->window())
                         d->setRootScreen(signIn);
                     else if (navigation)
                         navigation->setRoot(signIn);
                     else
                         delete signIn;
                 });
}
