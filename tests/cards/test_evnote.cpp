#include "cards_fixture.h"

#include <QBuffer>
#include <QDataStream>
#include <QVariant>

#include <set>

TEST(EvNoteRecord, NewCardHasEverythingAbsent)
{
    EvNote card;
    EXPECT_EQ(card.noteId(), 0);
    for (int i = 0; i < EvNote::StringFieldCount; ++i)
        EXPECT_TRUE(card.stringField(EvNote::StringField(i)).isNull()) << EvNote::fieldName(EvNote::StringField(i));
    EXPECT_FALSE(card.photoFileNames().has_value());
    EXPECT_FALSE(card.tags().has_value());
    EXPECT_FALSE(card.cachedImages().has_value());
    EXPECT_FALSE(card.createdDate().isValid());
    EXPECT_FALSE(card.isValid());
    EXPECT_FALSE(card.deleted());
    EXPECT_TRUE(card.isNew());
}

TEST(EvNoteRecord, LabelTableHas27LabelsNoneAPrefixOfAnother)
{
    const auto dic = EvNote::typeDic();
    ASSERT_EQ(dic.size(), 27);
    EXPECT_EQ(dic.value("TEL:"), "tel");
    EXPECT_EQ(dic.value("TITLE:"), "depTitle");
    EXPECT_EQ(dic.value("IM:"), "imAccount");
    EXPECT_EQ(dic.value("DAY:"), "miscDate");
    EXPECT_EQ(dic.value("COUNTRY:"), "country");
    std::set<QString> fields;
    for (auto it = dic.cbegin(); it != dic.cend(); ++it) {
        EXPECT_TRUE(it.key().endsWith(':'));
        fields.insert(it.value());
        for (auto jt = dic.cbegin(); jt != dic.cend(); ++jt) {
            if (it != jt) {
                EXPECT_FALSE(jt.key().startsWith(it.key())) << it.key().toStdString();
            }
        }
    }
    EXPECT_EQ(fields.size(), 27u);
    EvNote card;
    for (auto it = dic.cbegin(); it != dic.cend(); ++it) {
        ASSERT_TRUE(card.setValueForField(it.value(), it.key()));
        EXPECT_EQ(card.valueForField(it.value()), it.key());
    }
    EXPECT_FALSE(card.setValueForField("password", "x"));
}

TEST(EvNoteRecord, IsNewFullAddressAndOverwrite)
{
    EvNote card;
    EXPECT_EQ(card.fullAddress(), "");
    card.setAddressCity(qs("千代田区"));
    EXPECT_EQ(card.fullAddress(), qs("千代田区"));
    card.setAddressPref(qs("東京都"));
    card.setAddress(qs("丸の内1-1"));
    EXPECT_EQ(card.fullAddress(), qs("東京都千代田区丸の内1-1"));

    card.setGuid("");
    EXPECT_TRUE(card.isNew());
    card.setGuid("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    EXPECT_FALSE(card.isNew());

    const QDateTime t = QDateTime::fromMSecsSinceEpoch(1700000000000);
    struct Case {
        QDateTime mine, theirs;
        bool overwrite;
    };
    const Case cases[] = {{t, t, false},
                          {t, t.addSecs(1), true},
                          {t.addSecs(1), t, false},
                          {QDateTime(), t, false},
                          {t, QDateTime(), false}};
    for (const Case& c : cases) {
        EvNote a, b;
        a.setUpdatedDate(c.mine);
        b.setUpdatedDate(c.theirs);
        EXPECT_EQ(a.shouldOverwriteWithEvNote(b), c.overwrite);
    }
}

namespace {
EvNote archivedCard()
{
    EvNote card = fullCard();
    card.setNoteId(42);
    card.setGuid("0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0");
    card.setTitle(qs("山田太郎_株式会社"));
    card.setContent(QString());  // absent stays absent
    card.setRemnants(qs("余り\n行"));
    card.setSirAfter(QStringLiteral(""));  // empty stays empty
    card.setMiddleName(qs("ミドル"));
    card.setPhotoFileNames(QStringList{"a_0.jpg", "a_1.png"});
    card.setTags(QStringList{});
    QImage full(40, 30, QImage::Format_RGB32);
    full.fill(QColor(10, 200, 30));
    card.setCachedImage(full, 0, 0);
    card.setCachedImage(EvNote::thumbnailOfImage(full, 20), 0, 20);
    card.setCreatedDate(QDateTime::fromMSecsSinceEpoch(1600000000123));
    card.setUpdatedDate(QDateTime::fromMSecsSinceEpoch(1600000500456));
    card.setIsValid(true);
    card.setDeleted(true);
    return card;
}

}  // namespace

TEST(EvNoteArchive, RoundTripKeepsEveryKeyAbsentAndEmptyApart)
{
    const EvNote card = archivedCard();
    const auto back = EvNote::fromArchive(card.encodeWithCoder());
    ASSERT_TRUE(back.has_value());
    expectSameCard(card, *back);
    EXPECT_TRUE(back->content().isNull());
    EXPECT_TRUE(back->sirAfter().isEmpty() && !back->sirAfter().isNull());
    EXPECT_TRUE(back->tags().has_value() && back->tags()->isEmpty());

    const EvNote empty;
    const auto emptyBack = EvNote::fromArchive(empty.encodeWithCoder());
    ASSERT_TRUE(emptyBack.has_value());
    expectSameCard(empty, *emptyBack);
}

TEST(EvNoteArchive, DamagedOrForeignBlobIsRefusedAndLeavesCardUntouched)
{
    const QByteArray good = archivedCard().encodeWithCoder();
    EvNote target;
    target.setName(qs("元の名前"));
    // Every truncation is refused.
    for (qsizetype len = 0; len < good.size(); len += (len < 64 ? 1 : 97)) {
        ASSERT_FALSE(target.initWithCoder(good.left(len))) << len;
        ASSERT_EQ(target.name(), qs("元の名前"));
    }
    // Trailing bytes, a foreign magic word, another version.
    EXPECT_FALSE(target.initWithCoder(good + "x"));
    QByteArray foreign = good;
    foreign[0] = 'Z';
    EXPECT_FALSE(target.initWithCoder(foreign));
    QByteArray version = good;
    version[7] = 9;
    EXPECT_FALSE(target.initWithCoder(version));
    EXPECT_FALSE(target.initWithCoder(QByteArray("bplist00garbage")));

    // A well-formed map with a key of the wrong type, or a key missing.
    auto blobOf = [](const QVariantMap& map) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_6_4);
        out << quint32(0x56435244) << quint32(1) << map;
        return bytes;
    };
    QVariantMap map;
    {
        QDataStream in(good);
        in.setVersion(QDataStream::Qt_6_4);
        quint32 magic, ver;
        in >> magic >> ver >> map;
    }
    ASSERT_EQ(map.size(), 40);
    EXPECT_TRUE(target.initWithCoder(blobOf(map)));
    target.setName(qs("元の名前"));
    QVariantMap wrongType = map;
    wrongType["noteId"] = QStringLiteral("42");
    EXPECT_FALSE(target.initWithCoder(blobOf(wrongType)));
    QVariantMap missing = map;
    missing.remove("memo");
    EXPECT_FALSE(target.initWithCoder(blobOf(missing)));
    QVariantMap renamed = missing;
    renamed["mem0"] = QStringLiteral("x");
    EXPECT_FALSE(target.initWithCoder(blobOf(renamed)));
    QVariantMap badImage = map;
    badImage["cachedImages"] = QVariantMap{{"0", QVariantMap{{"0", QByteArray("not a png")}}}};
    EXPECT_FALSE(target.initWithCoder(blobOf(badImage)));
    EXPECT_EQ(target.name(), qs("元の名前"));
}
