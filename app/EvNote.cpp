#include "EvNote.h"

#include "AppPaths.h"
#include "DaoEvNote.h"
#include "HtmlEntities.h"

#include <QBuffer>
#include <QCollator>
#include <QDataStream>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>
#include <QVariant>

#include <array>

namespace {

// clang-format off
constexpr std::array<const char*, EvNote::StringFieldCount> kFieldNames = {
    "guid", "title", "content", "name", "name0", "name1", "kana0", "kana1", "company", "comkana",
    "department", "depTitle", "tel", "fax", "email", "url", "zipcode", "addressPref", "addressCity",
    "address", "memo", "remnants", "sirBefore", "middleName", "sirAfter", "nickName", "imAccount",
    "birthDay", "miscDate", "relatedPerson", "country"};
// clang-format on

// Archive: magic word, format version, then one map of the 40 keys.
constexpr quint32 kArchiveMagic = 0x56435244;  // "VCRD"
constexpr quint32 kArchiveVersion = 1;
constexpr int kArchiveKeyCount = 40;
constexpr int kMaxArchivedPhotos = 1000;

QMutex& hookMutex()
{
    static QMutex m;
    return m;
}
std::function<QString(const QString&)>& companyLookup()
{
    static std::function<QString(const QString&)> f;
    return f;
}
std::function<void(EvNote&)>& photoDownloader()
{
    static std::function<void(EvNote&)> f;
    return f;
}

QVariant optionalList(const std::optional<QStringList>& list)
{
    return list ? QVariant(*list) : QVariant();
}

bool readOptionalList(const QVariant& v, std::optional<QStringList>& out)
{
    if (!v.isValid()) {
        out.reset();
        return true;
    }
    if (v.metaType().id() != QMetaType::QStringList) return false;
    out = v.toStringList();
    return true;
}

QByteArray encodeImage(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QVariant encodeCache(const std::optional<EvNote::ImageCache>& cache)
{
    if (!cache) return QVariant();
    QVariantMap byIndex;
    for (auto it = cache->cbegin(); it != cache->cend(); ++it) {
        QVariantMap bySize;
        for (auto jt = it.value().cbegin(); jt != it.value().cend(); ++jt) {
            if (!jt.value().isNull()) bySize.insert(QString::number(jt.key()), encodeImage(jt.value()));
        }
        byIndex.insert(QString::number(it.key()), bySize);
    }
    return byIndex;
}

bool decodeCache(const QVariant& v, std::optional<EvNote::ImageCache>& out)
{
    if (!v.isValid()) {
        out.reset();
        return true;
    }
    if (v.metaType().id() != QMetaType::QVariantMap) return false;
    const QVariantMap byIndex = v.toMap();
    if (byIndex.size() > kMaxArchivedPhotos) return false;
    EvNote::ImageCache cache;
    for (auto it = byIndex.cbegin(); it != byIndex.cend(); ++it) {
        bool okIndex = false;
        const int index = it.key().toInt(&okIndex);
        if (!okIndex || index < 0 || it.value().metaType().id() != QMetaType::QVariantMap) return false;
        const QVariantMap bySize = it.value().toMap();
        QMap<int, QImage>& sizes = cache[index];
        for (auto jt = bySize.cbegin(); jt != bySize.cend(); ++jt) {
            bool okSize = false;
            const int size = jt.key().toInt(&okSize);
            if (!okSize || size < 0 || jt.value().metaType().id() != QMetaType::QByteArray) return false;
            QImage image;
            if (!image.loadFromData(jt.value().toByteArray(), "PNG")) return false;
            sizes.insert(size, image);
        }
    }
    out = std::move(cache);
    return true;
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isLineBreak(text[i])) {
            lines.append(text.mid(start, i - start));
            start = i + 1;
        }
    }
    lines.append(text.mid(start));
    return lines;
}

int compareOptionalStrings(const QString& a, const QString& b)
{
    if (a.isNull() || b.isNull()) return a.isNull() == b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    thread_local QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int r = collator.compare(a, b);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int compareDates(const QDateTime& a, const QDateTime& b)
{
    if (!a.isValid() || !b.isValid()) return a.isValid() == b.isValid() ? 0 : (a.isValid() ? 1 : -1);
    const qint64 x = a.toMSecsSinceEpoch();
    const qint64 y = b.toMSecsSinceEpoch();
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool writeImageFile(const QString& path, const QImage& image, const char* format)
{
    if (path.isEmpty() || image.isNull()) return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&file, format);
    if (qstrcmp(format, "JPEG") == 0) writer.setQuality(100);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QImage readImageFile(const QString& path)
{
    if (path.isEmpty() || !QFile::exists(path)) return QImage();
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    return reader.read();
}

}  // namespace

// ---- fields by name and the label table ----

const char* EvNote::fieldName(StringField id)
{
    return (id >= 0 && id < StringFieldCount) ? kFieldNames[id] : "";
}

QString EvNote::valueForField(const QString& fieldName) const
{
    for (int i = 0; i < StringFieldCount; ++i) {
        if (fieldName == QLatin1String(kFieldNames[i])) return m_str[i];
    }
    return QString();
}

bool EvNote::setValueForField(const QString& fieldName, const QString& value)
{
    for (int i = 0; i < StringFieldCount; ++i) {
        if (fieldName == QLatin1String(kFieldNames[i])) {
            m_str[i] = value;
            return true;
        }
    }
    return false;
}

const std::vector<EvNote::Label>& EvNote::labels()
{
    static const std::vector<Label> table = {{"TEL:", "tel", Tel},
                                             {"E-MAIL:", "email", Email},
                                             {"URL:", "url", Url},
                                             {"PREF:", "addressPref", AddressPref},
                                             {"CITY:", "addressCity", AddressCity},
                                             {"ADDRESS:", "address", Address},
                                             {"ZIPCODE:", "zipcode", Zipcode},
                                             {"NAME:", "name", Name},
                                             {"COMPANY:", "company", Company},
                                             {"DEPARTMENT:", "department", Department},
                                             {"TITLE:", "depTitle", DepTitle},
                                             {"FAX:", "fax", Fax},
                                             {"NAME0:", "name0", Name0},
                                             {"NAME1:", "name1", Name1},
                                             {"KANA0:", "kana0", Kana0},
                                             {"KANA1:", "kana1", Kana1},
                                             {"COMKANA:", "comkana", Comkana},
                                             {"MEMO:", "memo", Memo},
                                             {"SIRBFR:", "sirBefore", SirBefore},
                                             {"MIDDLENAME:", "middleName", MiddleName},
                                             {"SIRAFTR:", "sirAfter", SirAfter},
                                             {"NICKNAME:", "nickName", NickName},
                                             {"IM:", "imAccount", ImAccount},
                                             {"BIRTHDAY:", "birthDay", BirthDay},
                                             {"DAY:", "miscDate", MiscDate},
                                             {"PERSON:", "relatedPerson", RelatedPerson},
                                             {"COUNTRY:", "country", Country}};
    return table;
}

QMap<QString, QString> EvNote::typeDic()
{
    QMap<QString, QString> dic;
    for (const Label& l : labels())
        dic.insert(QLatin1String(l.label), QLatin1String(l.field));
    return dic;
}

// ---- small record operations ----

bool EvNote::isNew() const
{
    return guid().isEmpty();
}

QString EvNote::fullAddress() const
{
    return addressPref() + addressCity() + address();
}

bool EvNote::shouldOverwriteWithEvNote(const EvNote& other) const
{
    if (!m_updatedDate.isValid() || !other.m_updatedDate.isValid()) return false;
    return m_updatedDate < other.m_updatedDate;
}

// ---- keyed archive ----

QByteArray EvNote::encodeWithCoder() const
{
    QVariantMap map;
    map.insert(QStringLiteral("noteId"), QVariant::fromValue<int>(m_noteId));
    for (int i = Guid; i <= Remnants; ++i)
        map.insert(QLatin1String(kFieldNames[i]), QVariant(m_str[i]));
    map.insert(QStringLiteral("photoFileNames"), optionalList(m_photoFileNames));
    map.insert(QStringLiteral("tags"), optionalList(m_tags));
    for (int i = SirBefore; i <= Country; ++i)
        map.insert(QLatin1String(kFieldNames[i]), QVariant(m_str[i]));
    map.insert(QStringLiteral("cachedImages"), encodeCache(m_cachedImages));
    map.insert(QStringLiteral("createdDate"), QVariant(m_createdDate));
    map.insert(QStringLiteral("updatedDate"), QVariant(m_updatedDate));
    map.insert(QStringLiteral("cachedDate"), QVariant(m_cachedDate));
    map.insert(QStringLiteral("isValid"), QVariant(m_isValid));
    map.insert(QStringLiteral("deleted"), QVariant(m_deleted));

    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << kArchiveMagic << kArchiveVersion << map;
    return bytes;
}

bool EvNote::initWithCoder(const QByteArray& archive)
{
    QDataStream in(archive);
    in.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0;
    quint32 version = 0;
    in >> magic >> version;
    if (in.status() != QDataStream::Ok || magic != kArchiveMagic || version != kArchiveVersion) return false;
    QVariantMap map;
    in >> map;
    if (in.status() != QDataStream::Ok || !in.atEnd() || map.size() != kArchiveKeyCount) return false;

    auto typed = [&map](const char* key, int type, QVariant& out) {
        const auto it = map.constFind(QLatin1String(key));
        if (it == map.cend() || it->metaType().id() != type) return false;
        out = *it;
        return true;
    };

    EvNote card;
    QVariant v;
    if (!typed("noteId", QMetaType::Int, v)) return false;
    card.m_noteId = v.toInt();
    for (int i = 0; i < StringFieldCount; ++i) {
        if (!typed(kFieldNames[i], QMetaType::QString, v)) return false;
        card.m_str[i] = v.toString();
    }
    if (!readOptionalList(map.value(QStringLiteral("photoFileNames")), card.m_photoFileNames) ||
        !readOptionalList(map.value(QStringLiteral("tags")), card.m_tags) ||
        !decodeCache(map.value(QStringLiteral("cachedImages")), card.m_cachedImages))
        return false;
    const std::array<std::pair<const char*, QDateTime*>, 3> dates = {{{"createdDate", &card.m_createdDate},
                                                                      {"updatedDate", &card.m_updatedDate},
                                                                      {"cachedDate", &card.m_cachedDate}}};
    for (const auto& [key, date] : dates) {
        if (!typed(key, QMetaType::QDateTime, v)) return false;
        *date = v.toDateTime();
    }
    if (!typed("isValid", QMetaType::Bool, v)) return false;
    card.m_isValid = v.toBool();
    if (!typed("deleted", QMetaType::Bool, v)) return false;
    card.m_deleted = v.toBool();
    if (!map.contains(QStringLiteral("photoFileNames")) || !map.contains(QStringLiteral("tags")) ||
        !map.contains(QStringLiteral("cachedImages")))
        return false;
    *this = std::move(card);
    return true;
}

std::optional<EvNote> EvNote::fromArchive(const QByteArray& archive)
{
    EvNote card;
    if (!card.initWithCoder(archive)) return std::nullopt;
    return card;
}

// ---- labelled text ----

void EvNote::setPropertiesWithOCRResult(const QString& text, bool toMemo)
{
    if (text.isNull()) return;
    QString body = text;
    body.remove(QStringLiteral("<en-note>"));

    QStringList unlabelled;
    QString accumulator = QStringLiteral("");
    for (const QString& line : splitLines(body)) {
        const Label* match = nullptr;
        for (const Label& l : labels()) {
            if (line.startsWith(QLatin1String(l.label))) {
                match = &l;
                break;
            }
        }
        if (!match) {
            unlabelled.append(line);
            continue;
        }
        const QString value = HtmlEntities::decode(line.mid(qsizetype(qstrlen(match->label))));
        if (toMemo)
            accumulator += u' ' + QLatin1String(match->label) + u' ' + value;
        else
            m_str[match->id] = value.isNull() ? QStringLiteral("") : value;
    }
    if (toMemo) setMemo(memo().isNull() ? accumulator : memo() + u' ' + accumulator);

    if (comkana().isNull() && !company().isNull()) setComkana(kanaWithCompanyName(company()));

    if (addressPref().isNull() && addressCity().isNull() && !address().isNull()) {
        QString pref;
        QString city;
        QString rest;
        splitAddress(address(), pref, city, rest);
        setAddressPref(pref);
        setAddressCity(city);
        setAddress(rest);
    }
    const QString remnants = unlabelled.join(u'\n');
    setRemnants(remnants.isNull() ? QStringLiteral("") : remnants);
}

void EvNote::splitAddress(const QString& address, QString& pref, QString& city, QString& rest)
{
    // One compiled pattern per thread: the reader runs on the sync thread and the main thread.
    thread_local const QRegularExpression prefPattern(QStringLiteral("^(京都府|.+?[都道府県])"));
    thread_local const QRegularExpression cityPattern(
        QStringLiteral("^(大和郡山市|蒲郡市|小郡市|郡上市|杵島郡大町町|佐波郡玉村町|(?:[^市]*?|余市|高市)郡.+?[町村]|"
                       "(?:石狩|伊達|八戸|盛岡|奥州|南相馬|上越|姫路|宇陀|黒部|小諸|富山|岩国|周南|佐伯|西海)市|"
                       ".*?[^0-9一二三四五六七八九十上下]区|四日市市|廿日市市|.+?市|.+?町|.+?村)"));
    pref = QString();
    city = QString();
    rest = address;
    const QRegularExpressionMatch p = prefPattern.match(address.left(4));
    if (p.hasMatch()) {
        const qsizetype length = p.capturedLength(1);
        pref = address.left(length);
        rest = address.mid(length);
    }
    const QRegularExpressionMatch c = cityPattern.match(rest);
    if (c.hasMatch()) {
        const qsizetype length = c.capturedLength(1);
        city = rest.left(length);
        rest = rest.mid(length);
    }
    if (rest.isNull()) rest = QStringLiteral("");
}

QString EvNote::formattedProperties() const
{
    QString out = QStringLiteral("");
    for (const Label& l : labels()) {
        const QString& value = m_str[l.id];
        if (!value.isEmpty()) out += QLatin1String(l.label) + HtmlEntities::encode(value) + u'\n';
    }
    return out;
}

QString EvNote::kanaWithCompanyName(const QString& company)
{
    std::function<QString(const QString&)> lookup;
    {
        QMutexLocker lock(&hookMutex());
        lookup = companyLookup();
    }
    return lookup ? lookup(company) : QString();
}

void EvNote::setCompanyReadingLookup(std::function<QString(const QString&)> lookup)
{
    QMutexLocker lock(&hookMutex());
    companyLookup() = std::move(lookup);
}

// ---- photos ----

void EvNote::setPhotoDownloader(std::function<void(EvNote&)> downloader)
{
    QMutexLocker lock(&hookMutex());
    photoDownloader() = std::move(downloader);
}

bool EvNote::isServiceGuid(const QString& guid)
{
    thread_local const QRegularExpression pattern(
        QStringLiteral("^[a-f0-9]{8}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{12}$"));
    return pattern.match(guid).hasMatch();
}

int EvNote::getImageCount() const
{
    return m_photoFileNames ? static_cast<int>(m_photoFileNames->size()) : 0;
}

bool EvNote::hasImage() const
{
    if (isNew()) {
        if (!m_cachedImages) return false;
        for (const auto& sizes : *m_cachedImages) {
            if (!sizes.isEmpty()) return true;
        }
        return false;
    }
    return getImageCount() > 0;
}

QString EvNote::photoPath(int index) const
{
    if (index < 0 || index >= getImageCount()) return QString();
    return AppPaths::documentPath(m_photoFileNames->at(index));
}

QImage EvNote::cachedImageAtIndex(int index, int size) const
{
    if (!m_cachedImages) return QImage();
    const auto it = m_cachedImages->constFind(index);
    if (it == m_cachedImages->cend()) return QImage();
    return it->value(size);
}

void EvNote::setCachedImage(const QImage& image, int index, int size)
{
    if (image.isNull()) return;
    if (!m_cachedImages) m_cachedImages.emplace();
    (*m_cachedImages)[index].insert(size, image);
}

QImage EvNote::imageAtIndex(int index, int length)
{
    const QImage cached = cachedImageAtIndex(index, length);
    if (!cached.isNull()) return cached;
    QImage base = length > 0 ? cachedImageAtIndex(index, 0) : QImage();
    if (index < 0 || getImageCount() < index + 1) return QImage();
    if (base.isNull()) {
        base = readImageFile(photoPath(index));
        if (base.isNull()) {
            std::function<void(EvNote&)> download;
            {
                QMutexLocker lock(&hookMutex());
                download = photoDownloader();
            }
            if (download) {
                download(*this);
                base = readImageFile(photoPath(index));
            }
        }
        if (base.isNull()) return QImage();
    }
    const QImage result = length > 0 ? thumbnailOfImage(base, length) : base;
    setCachedImage(result, index, length);
    return result;
}

QString EvNote::newPhotoFileName() const
{
    // A new card has no GUID yet: every photo gets a stem of its own.
    const QString stem = isServiceGuid(guid()) ? guid() : QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QStringList names = m_photoFileNames.value_or(QStringList());
    for (int index = getImageCount();; ++index) {
        const QString name = QStringLiteral("%1_%2.jpg").arg(stem).arg(index);
        if (!names.contains(name) && !QFile::exists(AppPaths::documentPath(name))) return name;
    }
}

bool EvNote::addImage(const QImage& image)
{
    if (image.isNull()) return false;
    const QString name = newPhotoFileName();
    if (!writeImageFile(AppPaths::documentPath(name), image, "JPEG")) return false;
    const int index = getImageCount();
    if (!m_photoFileNames) m_photoFileNames.emplace();
    m_photoFileNames->append(name);
    if (m_editCopy) m_editWritten.append(name);
    setCachedImage(image, index, 0);
    return true;
}

bool EvNote::updateImage(const QImage& image, int index)
{
    const QString path = photoPath(index);
    if (path.isEmpty()) return false;
    const QString suffix = m_photoFileNames->at(index).section(u'.', -1).toLower();
    const char* format = nullptr;
    if (suffix == QLatin1String("png"))
        format = "PNG";
    else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg"))
        format = "JPEG";
    if (!format) return false;
    if (m_editCopy && !m_editWritten.contains(m_photoFileNames->at(index))) {
        // the original still shows this file: the rewrite goes to a file of the copy's own
        const QString name = newPhotoFileName();
        if (!writeImageFile(AppPaths::documentPath(name), image, "JPEG")) return false;
        (*m_photoFileNames)[index] = name;
        m_editWritten.append(name);
        removeCacheIndex(index, false);
        return true;
    }
    if (!writeImageFile(path, image, format)) return false;
    removeCacheIndex(index, false);
    return true;
}

void EvNote::removeCacheIndex(int index, bool shiftLater)
{
    if (!m_cachedImages) return;
    m_cachedImages->remove(index);
    if (!shiftLater) return;
    ImageCache shifted;
    for (auto it = m_cachedImages->cbegin(); it != m_cachedImages->cend(); ++it)
        shifted.insert(it.key() > index ? it.key() - 1 : it.key(), it.value());
    *m_cachedImages = std::move(shifted);
}

void EvNote::delImageAtIndex(int index)
{
    if (index < 0 || index >= getImageCount()) return;
    const QString path = photoPath(index);
    const QString name = m_photoFileNames->at(index);
    // An edit copy keeps the original's files until the edit is committed.
    if (!path.isEmpty() && (!m_editCopy || m_editWritten.removeAll(name) > 0)) QFile::remove(path);
    m_photoFileNames->removeAt(index);
    removeCacheIndex(index, true);
}

std::shared_ptr<EvNote> EvNote::editCopy() const
{
    auto copy = std::make_shared<EvNote>(*this);
    copy->m_editCopy = true;
    copy->m_editWritten.clear();
    return copy;
}

void EvNote::commitEdit(const EvNote& edited)
{
    const QStringList before = m_photoFileNames.value_or(QStringList());
    const QStringList after = edited.m_photoFileNames.value_or(QStringList());
    *this = edited;
    m_editCopy = false;
    m_editWritten.clear();
    for (const QString& name : before) {
        if (!after.contains(name)) QFile::remove(AppPaths::documentPath(name));
    }
}

void EvNote::discardEdit(const EvNote& original)
{
    const QStringList kept = original.m_photoFileNames.value_or(QStringList());
    for (const QString& name : std::as_const(m_editWritten)) {
        if (!kept.contains(name)) QFile::remove(AppPaths::documentPath(name));
    }
    m_editWritten.clear();
}

void EvNote::delCachedImageAtIndex(int index)
{
    const QString path = photoPath(index);
    if (!path.isEmpty()) QFile::remove(path);
    removeCacheIndex(index, false);
}

QImage EvNote::thumbnailOfImage(const QImage& image, int length)
{
    const int w = image.width();
    const int h = image.height();
    if (length <= 0 || (w <= length && h <= length)) return image;
    int nw;
    int nh;
    if (h < w) {
        nw = length;
        nh = static_cast<int>(static_cast<int64_t>(h) * length / w);
    } else {
        nw = static_cast<int>(static_cast<int64_t>(w) * length / h);
        nh = length;
    }
    return image.scaled(qMax(nw, 1), qMax(nh, 1), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// ---- tags and search ----

bool EvNote::hasTag(const QString& name) const
{
    return m_tags && m_tags->contains(name);
}

bool EvNote::isOCRed() const
{
    return hasTag(QLatin1String(kTagScanned));
}

bool EvNote::isSeqORCed() const
{
    return hasTag(QLatin1String(kTagBulkScanned));
}

bool EvNote::isFavorited() const
{
    return hasTag(QLatin1String(kTagFavorites));
}

void EvNote::updateTags(const QStringList& tags)
{
    m_tags = tags;
}

bool EvNote::hasWordInContents(const QString& word) const
{
    if (word.isEmpty()) return false;
    for (const Label& l : labels()) {
        const QString& value = m_str[l.id];
        if (!value.isNull() && value.contains(word, Qt::CaseSensitive)) return true;
    }
    return false;
}

// ---- local store ----

bool EvNote::saveToLocal()
{
    return DaoEvNote::save(*this);
}

bool EvNote::deleteFromLocal(bool markForService)
{
    if (markForService) m_deleted = true;
    for (int i = getImageCount() - 1; i >= 0; --i)
        delImageAtIndex(i);
    if (m_cachedImages) m_cachedImages->clear();
    if (!isNew()) return DaoEvNote::remove(guid());
    return noteId() > 0 ? DaoEvNote::removeById(noteId()) : true;
}

// ---- comparators ----

int EvNote::compareCompanyAsc(const EvNote& other) const
{
    return compareOptionalStrings(company(), other.company());
}
int EvNote::compareCompanyDesc(const EvNote& other) const
{
    return other.compareCompanyAsc(*this);
}
int EvNote::compareCompanyKanaAsc(const EvNote& other) const
{
    return compareOptionalStrings(comkana(), other.comkana());
}
int EvNote::compareCompanyKanaDesc(const EvNote& other) const
{
    return other.compareCompanyKanaAsc(*this);
}
int EvNote::compareLastNameAsc(const EvNote& other) const
{
    return compareOptionalStrings(name0(), other.name0());
}
int EvNote::compareLastNameDesc(const EvNote& other) const
{
    return other.compareLastNameAsc(*this);
}
int EvNote::compareLastNameKanaAsc(const EvNote& other) const
{
    return compareOptionalStrings(kana0(), other.kana0());
}
int EvNote::compareLastNameKanaDesc(const EvNote& other) const
{
    return other.compareLastNameKanaAsc(*this);
}
int EvNote::compareCreatedDateAsc(const EvNote& other) const
{
    return compareDates(createdDate(), other.createdDate());
}
int EvNote::compareCreatedDateDesc(const EvNote& other) const
{
    return other.compareCreatedDateAsc(*this);
}
