#include "NewNBViewController.h"

#include <QDebug>
#include <QPushButton>

#include <stdexcept>

#include "AlertPresenter.h"
#include "Common.h"
#include "Evernote.h"
#include "NavigationStack.h"
#include "ScreenKeys.h"
#include "ui_NewNBViewController.h"

NewNBViewController::NewNBViewController(ScreenContext& context, const QVariantMap&)
    : ViewController(context), ui_(std::make_unique<Ui::NewNBViewController>())
{
    ui_->setupUi(this);
    setTitle(tx("新規作成", "Create notebook"));
    setBackHidden(true);
    setLeftBarButton(tx("キャンセル", "Cancel"), QStringLiteral("btnCancel"), [this] { cancel(); });
    done_ = setRightBarButton(tx("完了", "Done"), QStringLiteral("btnDone"), [this] { create(); });
    ScreenKeys::onEscape(this, [this] { cancel(); });

    ui_->nbNameLabel->setText(tx("新しいノートブックの名前(&N)", "&Name of the new notebook"));
    ui_->nbName->setStyleSheet(QStringLiteral("QLineEdit { padding: 6px; font-size: 15px; }"));
    ui_->createBusy->setVisible(false);
    connect(ui_->nbName, &QLineEdit::returnPressed, this, [this] { create(); });
}

NewNBViewController::~NewNBViewController() = default;

void NewNBViewController::viewDidAppear()
{
    ui_->nbName->setFocus(Qt::OtherFocusReason);
}

void NewNBViewController::setCreating(bool on)
{
    creating_ = on;
    ui_->createBusy->setVisible(on);
    done_->setEnabled(!on);
}

void NewNBViewController::create()
{
    const QString name = ui_->nbName->text();
    if (creating_ || name.isEmpty()) return;
    edam::Notebook notebook;
    notebook.__set_name(name.toStdString());
    Evernote* session = &common().session();
    setCreating(true);
    runService(
        [session, notebook] {
            session->createNoteBook(notebook);
            // The session makes no call when it could not sign in: that is no notebook either.
            if (!session->hasNoteStore()) throw std::runtime_error("not signed in");
        },
        [this, name](ServiceOutcome<bool> outcome) {
            setCreating(false);
            if (!outcome.ok()) {
                qInfo("ノートブック作成失敗");
                alerts().showAlert(tx("エラー", "Error"), tx("ノートブック作成失敗", "Failed to create notebook"),
                                   QStringLiteral("OK"));
                return;
            }
            auto defaults = common().settings();
            defaults->setValue(QString::fromLatin1(Common::kNotebookName), name);
            defaults->sync();
            qInfo("Notebook %s is saved as target notebook", qPrintable(name));
            common().syncEvernote();
            pushScreen(QStringLiteral("MenuViewController"));
        });
}

void NewNBViewController::cancel()
{
    if (NavigationStack* nav = navigationController()) nav->pop();
}
