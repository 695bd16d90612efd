#pragma once

#include <QDateTime>
#include <QImage>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <mutex>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace edam {
class Note;
}
struct RecognitionDrivers;

// One business card, kept as one note of the note service.
// Every string field may be absent (null QString) or empty, and the two stay distinct.
class EvNote : public std::enable_shared_from_this<EvNote> {
public:
    enum StringField {
        Guid,
        Title,
        Content,
        Name,
        Name0,
        Name1,
        Kana0,
        Kana1,
        Company,
        Comkana,
        Department,
        DepTitle,
        Tel,
        Fax,
        Email,
        Url,
        Zipcode,
        AddressPref,
        AddressCity,
        Address,
        Memo,
        Remnants,
        SirBefore,
        MiddleName,
        SirAfter,
        NickName,
        ImAccount,
        BirthDay,
        MiscDate,
        RelatedPerson,
        Country,
        StringFieldCount
    };

    // photo index -> (size -> image); size 0 is the full photo, > 0 a thumbnail's longer side.
    using ImageCache = QMap<int, QMap<int, QImage>>;

    struct Label {
        const char* label;
        const char* field;
        StringField id;
    };

    static constexpr const char* kTagScanned = "Scanned";
    static constexpr const char* kTagBulkScanned = "Bulk Scanned";
    static constexpr const char* kTagFavorites = "Favorites";

    EvNote() = default;

#define EVNOTE_STRING(getter, Setter, id)                                                                              \
    const QString& getter() const                                                                                      \
    {                                                                                                                  \
        return m_str[id];                                                                                              \
    }                                                                                                                  \
    void set##Setter(const QString& v)                                                                                 \
    {                                                                                                                  \
        m_str[id] = v;                                                                                                 \
    }
    EVNOTE_STRING(guid, Guid, Guid)
    EVNOTE_STRING(title, Title, Title)
    EVNOTE_STRING(content, Content, Content)
    EVNOTE_STRING(name, Name, Name)
    EVNOTE_STRING(name0, Name0, Name0)
    EVNOTE_STRING(name1, Name1, Name1)
    EVNOTE_STRING(kana0, Kana0, Kana0)
    EVNOTE_STRING(kana1, Kana1, Kana1)
    EVNOTE_STRING(company, Company, Company)
    EVNOTE_STRING(comkana, Comkana, Comkana)
    EVNOTE_STRING(department, Department, Department)
    EVNOTE_STRING(depTitle, DepTitle, DepTitle)
    EVNOTE_STRING(tel, Tel, Tel)
    EVNOTE_STRING(fax, Fax, Fax)
    EVNOTE_STRING(email, Email, Email)
    EVNOTE_STRING(url, Url, Url)
    EVNOTE_STRING(zipcode, Zipcode, Zipcode)
    EVNOTE_STRING(addressPref, AddressPref, AddressPref)
    EVNOTE_STRING(addressCity, AddressCity, AddressCity)
    EVNOTE_STRING(address, Address, Address)
    EVNOTE_STRING(memo, Memo, Memo)
    EVNOTE_STRING(remnants, Remnants, Remnants)
    EVNOTE_STRING(sirBefore, SirBefore, SirBefore)
    EVNOTE_STRING(middleName, MiddleName, MiddleName)
    EVNOTE_STRING(sirAfter, SirAfter, SirAfter)
    EVNOTE_STRING(nickName, NickName, NickName)
    EVNOTE_STRING(imAccount, ImAccount, ImAccount)
    EVNOTE_STRING(birthDay, BirthDay, BirthDay)
    EVNOTE_STRING(miscDate, MiscDate, MiscDate)
    EVNOTE_STRING(relatedPerson, RelatedPerson, RelatedPerson)
    EVNOTE_STRING(country, Country, Country)
#undef EVNOTE_STRING

    int32_t noteId() const
    {
        return m_noteId;
    }
    void setNoteId(int32_t id)
    {
        m_noteId = id;
    }
    const std::optional<QStringList>& photoFileNames() const
    {
        return m_photoFileNames;
    }
    void setPhotoFileNames(const std::optional<QStringList>& names)
    {
        m_photoFileNames = names;
    }
    const std::optional<QStringList>& tags() const
    {
        return m_tags;
    }
    void setTags(const std::optional<QStringList>& tags)
    {
        m_tags = tags;
    }
    const std::optional<ImageCache>& cachedImages() const
    {
        return m_cachedImages;
    }
    void setCachedImages(const std::optional<ImageCache>& cache)
    {
        m_cachedImages = cache;
    }
    const QDateTime& createdDate() const
    {
        return m_createdDate;
    }
    void setCreatedDate(const QDateTime& d)
    {
        m_createdDate = d;
    }
    const QDateTime& updatedDate() const
    {
        return m_updatedDate;
    }
    void setUpdatedDate(const QDateTime& d)
    {
        m_updatedDate = d;
    }
    const QDateTime& cachedDate() const
    {
        return m_cachedDate;
    }
    void setCachedDate(const QDateTime& d)
    {
        m_cachedDate = d;
    }
    bool isValid() const
    {
        return m_isValid;
    }
    void setIsValid(bool v)
    {
        m_isValid = v;
    }
    bool deleted() const
    {
        return m_deleted;
    }
    void setDeleted(bool v)
    {
        m_deleted = v;
    }

    // Field access by name ("name0", "depTitle", ...); unknown names read as absent.
    QString valueForField(const QString& fieldName) const;
    bool setValueForField(const QString& fieldName, const QString& value);
    static const char* fieldName(StringField id);
    const QString& stringField(StringField id) const
    {
        return m_str[id];
    }
    void setStringField(StringField id, const QString& v)
    {
        m_str[id] = v;
    }

    // The 27 labels of the labelled-text form, each with its field.
    static const std::vector<Label>& labels();
    static QMap<QString, QString> typeDic();

    bool isNew() const;
    QString fullAddress() const;
    bool shouldOverwriteWithEvNote(const EvNote& other) const;

    // Keyed archive: a versioned, typed key-value form. A damaged or foreign blob is refused
    // and leaves the card untouched.
    QByteArray encodeWithCoder() const;
    bool initWithCoder(const QByteArray& archive);
    static std::optional<EvNote> fromArchive(const QByteArray& archive);

    // Labelled text.
    void setPropertiesWithOCRResult(const QString& text, bool toMemo = false);
    QString formattedProperties() const;
    static void splitAddress(const QString& address, QString& pref, QString& city, QString& rest);

    // Company reading; answers an absent string until a lookup is installed.
    static QString kanaWithCompanyName(const QString& company);
    static void setCompanyReadingLookup(std::function<QString(const QString&)> lookup);

    // Photos.
    int getImageCount() const;
    bool hasImage() const;
    QImage imageAtIndex(int index, int length = 0);
    bool addImage(const QImage& image);
    bool updateImage(const QImage& image, int index);
    void delImageAtIndex(int index);
    void delCachedImageAtIndex(int index);
    static QImage thumbnailOfImage(const QImage& image, int length);
    QImage cachedImageAtIndex(int index, int size) const;
    void setCachedImage(const QImage& image, int index, int size);
    QString photoPath(int index) const;  // empty when there is no such photo or its name is unsafe
    // Downloads the card's photos when a file is missing; installed by the note-service layer.
    static void setPhotoDownloader(std::function<void(EvNote&)> downloader);
    // A GUID of the service's form (lower-case hex 8-4-4-4-12).
    static bool isServiceGuid(const QString& guid);

    // Tags.
    bool isOCRed() const;
    bool isSeqORCed() const;
    bool isFavorited() const;
    bool hasTag(const QString& name) const;
    void updateTags(const QStringList& tags);

    bool hasWordInContents(const QString& word) const;

    // Editing on a copy. Photos added to the copy are written at once but belong to the copy
    // until commitEdit; removing or rewriting a photo the original holds leaves its file alone
    // (a rewrite goes to a new file) until the edit is committed.
    std::shared_ptr<EvNote> editCopy() const;
    bool isEditCopy() const
    {
        return m_editCopy;
    }
    // On the original: takes over everything the edited copy holds and removes the photo
    // files the edit dropped.
    void commitEdit(const EvNote& edited);
    // On the copy: removes the photo files written during the edit that the original does not
    // hold, and leaves the original as it was.
    void discardEdit(const EvNote& original);

    // Local store. A removal by the user also marks the card for deletion on the service.
    bool saveToLocal();
    bool deleteFromLocal(bool markForService = true);

    // Recognition of the first photo through the installed drivers.
    static constexpr size_t kPixelBlockHeader = 56;
    bool applyOCRAlone(bool alone, bool again = false, bool toMemo = false);
    // The same request over the given photo (the one shown, as turned) instead of the first
    // stored one.
    bool applyOCRToImage(const QImage& photo, bool alone, bool again = false, bool toMemo = false);
    void setOCRedAlone(bool alone);
    static void setRecognitionDrivers(std::shared_ptr<const RecognitionDrivers> drivers);
    // CP932 text; a bad sequence becomes U+FFFD.
    static QString decodeCp932(const QByteArray& bytes);
    // The reading of one word through the drivers' lookup; absent when none.
    static QString searchCompanyReading(const QString& word);
    // Longest known prefix first, then shortest known suffix; the trimmed name without a hit.
    static QString companyReading(const QString& name, const std::function<QString(const QString&)>& lookup);

    // Note service. A card built with a failed step is incomplete.
    static std::optional<EvNote> initWithEDAMNote(const edam::Note& note);
    bool isIncomplete() const
    {
        return m_incomplete;
    }
    void setIncomplete(bool v)
    {
        m_incomplete = v;
    }
    bool loadPhotosFromEverNote();
    bool sendToEvernote();
    // The note that carries the card: title, tag names, content and a resource per readable photo.
    void fillEDAMNote(edam::Note& note) const;
    void setFavorited(bool favorited);
    void togglefav();
    // "%@%@_%@" of name0, name1 and company, cleaned to the service's title rules.
    QString noteTitle() const;
    static QString cleanTitle(const QString& title);
    // Without spaces (every space separator) and tabs at either end.
    static QString trimBlanks(const QString& text);
    // The photo file name of the resource at a position of the note, or empty when the
    // resource is not a photo.
    static QString photoFileNameForResource(const QString& guid, int position, const QString& mime);

    // Three-way order for the card list; absent values first, then by the collation.
    int compareCompanyAsc(const EvNote& other) const;
    int compareCompanyDesc(const EvNote& other) const;
    int compareCompanyKanaAsc(const EvNote& other) const;
    int compareCompanyKanaDesc(const EvNote& other) const;
    int compareLastNameAsc(const EvNote& other) const;
    int compareLastNameDesc(const EvNote& other) const;
    int compareLastNameKanaAsc(const EvNote& other) const;
    int compareLastNameKanaDesc(const EvNote& other) const;
    int compareCreatedDateAsc(const EvNote& other) const;
    int compareCreatedDateDesc(const EvNote& other) const;

private:
    QString newPhotoFileName() const;
    void removeCacheIndex(int index, bool shiftLater);

    int32_t m_noteId = 0;
    QString m_str[StringFieldCount];
    std::optional<QStringList> m_photoFileNames;
    std::optional<QStringList> m_tags;
    std::optional<ImageCache> m_cachedImages;
    QDateTime m_createdDate;
    QDateTime m_updatedDate;
    QDateTime m_cachedDate;
    bool m_isValid = false;
    bool m_deleted = false;
    bool m_incomplete = false;
    bool m_editCopy = false;
    QStringList m_editWritten;  // photo files written by this edit copy
};
