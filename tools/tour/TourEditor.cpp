#include "Tour.h"

#include <QPainter>
#include <QPlainTextEdit>

#include "AlertPresenter.h"
#include "CardDetailViewController.h"
#include "CardEditViewController.h"
#include "UserDefaults.h"

namespace {

// A business card drawn as a phone would photograph it: a white card on a dark table.
QImage cardPhoto(const QString& name, const QString& company, const QColor& accent)
{
    QImage image(800, 500, QImage::Format_RGB32);
    image.fill(QColor(70, 66, 60));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect card(60, 50, 680, 400);
    p.fillRect(card, QColor(250, 250, 246));
    p.fillRect(QRect(card.left(), card.top(), 24, card.height()), accent);
    QFont font;
    font.setPixelSize(26);
    p.setFont(font);
    p.setPen(QColor(60, 60, 60));
    p.drawText(card.adjusted(60, 40, -20, 0), Qt::AlignLeft | Qt::AlignTop, company);
    font.setPixelSize(48);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(card.adjusted(60, 150, -20, 0), Qt::AlignLeft | Qt::AlignTop, name);
    font.setPixelSize(22);
    font.setBold(false);
    p.setFont(font);
    p.drawText(card.adjusted(60, 280, -20, 0), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("03-1234-5678\ntaro@example.co.jp"));
    return image;
}

EvNotePtr newCard(bool jp)
{
    auto card = std::make_shared<EvNote>();
    card->addImage(cardPhoto(jp ? QStringLiteral("山田 太郎") : QStringLiteral("Taro Yamada"),
                             jp ? QStringLiteral("株式会社ヴァントレル商事") : QStringLiteral("Vantrel Trading Co."),
                             QColor(151, 199, 98)));
    card->setPropertiesWithOCRResult(QString::fromUtf8(jp ? "NAME0:山田\nNAME1:太郎\nKANA0:やまだ\nKANA1:たろう\n"
                                                            "COMPANY:株式会社ヴァントレル商事\nTEL:03-1234-5678\n"
                                                            "E-MAIL:taro@example.co.jp\nPREF:東京都\nCITY:千代田区\n"
                                                            "ADDRESS:丸の内1-1-1\n"
                                                          : "NAME0:Yamada\nNAME1:Taro\nCOMPANY:Vantrel Trading Co.\n"
                                                            "TEL:03-1234-5678\nE-MAIL:taro@example.co.jp\n"
                                                            "CITY:Chiyoda-ku\nADDRESS:1-1-1 Marunouchi\n"));
    card->setOCRedAlone(true);
    return card;
}

EvNotePtr storedCard(bool jp)
{
    EvNotePtr card = newCard(jp);
    card->setGuid(QStringLiteral("3f2a9c10-5b7e-4d21-9a0c-7e1f00c0ffee"));
    card->setTitle(jp ? QStringLiteral("山田太郎_株式会社ヴァントレル商事")
                      : QStringLiteral("YamadaTaro_Vantrel Trading Co."));
    card->setDepartment(jp ? QStringLiteral("営業部") : QStringLiteral("Sales"));
    card->setDepTitle(jp ? QStringLiteral("部長") : QStringLiteral("Director"));
    card->setFax(QStringLiteral("03-1234-5679"));
    card->setMemo(jp ? QStringLiteral("展示会で名刺交換。来月フォロー。")
                     : QStringLiteral("Met at the trade fair; follow up next month."));
    card->addImage(cardPhoto(QStringLiteral("Back side"), QStringLiteral("www.example.co.jp"), QColor(90, 140, 200)));
    card->setTags(QStringList{QStringLiteral("Scanned"), QStringLiteral("Favorites"), QStringLiteral("Clients")});
    return card;
}

QVariantMap argsOf(const EvNotePtr& card)
{
    return {{QStringLiteral("note"), QVariant::fromValue(card)}};
}

}  // namespace

void tourEditor(Tour& tour)
{
    if (!tour.showRoot(QStringLiteral("MenuViewController"))) return;
    const bool jp = tour.japanese();

    // a card fresh from the photo check, every optional row off
    auto* editor =
        qobject_cast<CardEditViewController*>(tour.push(QStringLiteral("CardEditViewController"), argsOf(newCard(jp))));
    if (!editor) return;
    tour.shot(QStringLiteral("editor-new-details"));
    editor->changeSegment(1);
    tour.shot(QStringLiteral("editor-new-memo"));
    tour.navigation().pop();

    // a stored card with some optional rows on, and the checklist
    {
        auto defaults = tour.common().settings();
        for (const char* key : {"SHOW_TITLE", "SHOW_DEPARTMENT", "SHOW_ZIPCODE", "SHOW_IM"})
            defaults->setValue(QLatin1String(key), true);
        defaults->sync();
    }
    EvNotePtr stored = storedCard(jp);
    editor = qobject_cast<CardEditViewController*>(tour.push(QStringLiteral("CardEditViewController"), argsOf(stored)));
    if (!editor) return;
    tour.shot(QStringLiteral("editor-existing-details"));
    editor->changeSegment(1);
    tour.shot(QStringLiteral("editor-existing-memo"));
    editor->changeSegment(0);
    if (tour.push(QStringLiteral("AddFieldViewController"))) tour.shot(QStringLiteral("editor-checklist"));
    tour.navigation().popToClass("MenuViewController");

    // the detail screen of the stored card, both pages, and the delete confirmation
    auto* detail =
        qobject_cast<CardDetailViewController*>(tour.push(QStringLiteral("CardDetailViewController"), argsOf(stored)));
    if (!detail) return;
    tour.shot(QStringLiteral("detail-details"));
    detail->changeSegment(1);
    tour.shot(QStringLiteral("detail-memo"));
    detail->changeSegment(0);
    detail->deleteNote();
    tour.shot(QStringLiteral("detail-delete-confirm"));
    tour.closeDialogs();
    tour.navigation().popToClass("MenuViewController");
}
