// Moving a card between the device and its note on the service.
#include "EvNote.h"

#include <QDateTime>
#include <QTimeZone>
#include <QFile>
#include <QSaveFile>
#include <QSettings>

#include <stdexcept>

#include <thrift/Thrift.h>
#include <thrift/protocol/TProtocolException.h>
#include <thrift/transport/TTransportException.h>

#include "AppPaths.h"
#include "Common.h"
#include "Evernote.h"
#include "NoteContent.h"
#include "NoteServiceClients.h"
#include "Notifications.h"

namespace {

constexpr int kMaxTitleLength = 255;

bool isPhotoMime(const std::string& mime)
{
    return mime == "image/jpg" || mime == "image/jpeg" || mime == "image/png";
}

QDateTime fromMillis(int64_t ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// Runs one service call; an expired token drops the session's token. False on any failure.
template <class F>
bool quietCall(Evernote& session, F&& call)
{
    try {
        return call();
    } catch (const edam::EDAMUserException& e) {
        if (e.errorCode == edam::EDAMErrorCode::AUTH_EXPIRED) session.logout();
    } catch (...) {
    }
    return false;
}

QStringList photoNamesOf(const QString& guid, const std::vector<edam::Resource>& resources)
{
    QStringList names;
    for (size_t i = 0; i < resources.size(); ++i) {
        const QString name = EvNote::photoFileNameForResource(
            guid, int(i), QString::fromStdString(resources[i].__isset.mime ? resources[i].mime : std::string()));
        if (!name.isEmpty()) names.append(name);
    }
    return names;
}

std::vector<std::string> toStd(const QStringList& list)
{
    std::vector<std::string> out;
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

}  // namespace

QString EvNote::photoFileNameForResource(const QString& guid, int position, const QString& mime)
{
    if (!isPhotoMime(mime.toStdString())) return QString();
    const QString ext = mime == QLatin1String("image/png") ? QStringLiteral("png") : QStringLiteral("jpg");
    return QStringLiteral("%1_%2.%3").arg(guid).arg(position).arg(ext);
}

QString EvNote::trimBlanks(const QString& text)
{
    auto isBlank = [](QChar c) { return c.category() == QChar::Separator_Space || c == QLatin1Char('\t'); };
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

QString EvNote::cleanTitle(const QString& title)
{
    QString out;
    out.reserve(title.size());
    for (QChar c : title) {
        const auto cat = c.category();
        if (cat == QChar::Other_Control) continue;
        if (cat == QChar::Separator_Line || cat == QChar::Separator_Paragraph) c = QLatin1Char(' ');
        out.append(c);
    }
    out = trimBlanks(out);
    if (out.size() > kMaxTitleLength) {
        qsizetype cut = kMaxTitleLength;
        if (out[cut - 1].isHighSurrogate()) --cut;
        out = trimBlanks(out.left(cut));
    }
    return out.isEmpty() ? QStringLiteral("_") : out;
}

QString EvNote::noteTitle() const
{
    return cleanTitle(QStringLiteral("%1%2_%3").arg(name0(), name1(), company()));
}

std::optional<EvNote> EvNote::initWithEDAMNote(const edam::Note& note)
{
    const QString guid = QString::fromStdString(note.__isset.guid ? note.guid : std::string());
    if (!isServiceGuid(guid)) {
        qWarning("Skipped a note whose GUID is not of the service's form");
        return std::nullopt;
    }
    Evernote& session = Common::instance().session();
    const std::string g = guid.toStdString();
    EvNote card;
    card.setGuid(guid);
    card.setTitle(QString::fromStdString(note.title));
    bool complete = true;

    complete &= quietCall(session, [&] {
        const auto names = session.getTagNames(g);
        if (!names) return false;
        QStringList tags;
        for (const std::string& n : *names)
            tags.append(QString::fromStdString(n));
        card.setTags(tags);
        return true;
    });

    card.setCreatedDate(fromMillis(note.created));
    card.setUpdatedDate(fromMillis(note.updated));
    card.setCachedDate(QDateTime::currentDateTimeUtc());
    card.setDeleted(false);

    complete &= quietCall(session, [&] {
        const auto content = session.getContent(g);
        if (!content) return false;
        card.setContent(QString::fromStdString(*content));
        card.setPropertiesWithOCRResult(card.content(), false);
        return true;
    });

    complete &= quietCall(session, [&] {
        const auto full = session.getNote2(g);
        if (!full) return false;
        card.setPhotoFileNames(photoNamesOf(guid, full->resources));
        return true;
    });
    if (!card.photoFileNames()) card.setPhotoFileNames(QStringList());
    card.setIncomplete(!complete);
    return card;
}

bool EvNote::loadPhotosFromEverNote()
{
    if (!isServiceGuid(guid())) return false;
    Evernote& session = Common::instance().session();
    std::optional<edam::Note> note;
    if (!quietCall(session, [&] {
            note = session.getNote(guid().toStdString());
            return note.has_value();
        }))
        return false;
    QStringList names;
    for (size_t i = 0; i < note->resources.size(); ++i) {
        const edam::Resource& r = note->resources[i];
        const QString name = photoFileNameForResource(guid(), int(i), QString::fromStdString(r.mime));
        if (name.isEmpty()) continue;
        QSaveFile file(AppPaths::documentPath(name));
        const std::string& body = r.data.body;
        if (!file.open(QIODevice::WriteOnly) || file.write(body.data(), qint64(body.size())) != qint64(body.size()) ||
            !file.commit())
            return false;
        names.append(name);
    }
    setPhotoFileNames(names);
    return true;
}

namespace {

bool allPhotosReadable(const EvNote& card)
{
    for (int i = 0; i < card.getImageCount(); ++i) {
        const QString path = card.photoPath(i);
        if (path.isEmpty() || !QFile::exists(path)) return false;
    }
    return true;
}

}  // namespace

void EvNote::fillEDAMNote(edam::Note& note) const
{
    note.__set_title(noteTitle().toStdString());
    note.__set_tagNames(toStd(tags().value_or(QStringList())));
    const NoteContent built = NoteContent::build(*this);
    note.__set_content(built.content.toStdString());
    std::vector<edam::Resource> resources;
    for (const NoteResource& r : built.resources) {
        edam::Resource res;
        edam::Data data;
        data.__set_body(r.body.toStdString());
        data.__set_bodyHash(r.bodyHash.toStdString());
        data.__set_size(int32_t(r.body.size()));
        res.__set_data(data);
        res.__set_mime(r.mime.toStdString());
        edam::ResourceAttributes attributes;
        attributes.__set_fileName(r.fileName.toStdString());
        res.__set_attributes(attributes);
        resources.push_back(res);
    }
    note.__set_resources(resources);
}

bool EvNote::sendToEvernote()
{
    Common& common = Common::instance();
    Evernote& session = common.session();
    if (deleted()) {
        if (!isServiceGuid(guid())) return true;
        try {
            session.deleteNote(guid().toStdString());
        } catch (const edam::EDAMUserException&) {
        } catch (const edam::EDAMNotFoundException&) {
        } catch (...) {
            common.showAnyException(std::current_exception());
        }
        return true;
    }

    edam::Note note;
    const bool creating = isNew();
    if (creating) {
        const QString notebookName = common.settings()->value(Common::kNotebookName).toString();
        try {
            const auto notebooks = session.listNotebooks();
            for (const edam::Notebook& nb : notebooks.value_or(std::vector<edam::Notebook>())) {
                if (!notebookName.isEmpty() && nb.name == notebookName.toStdString()) {
                    note.__set_notebookGuid(nb.guid);
                    break;
                }
            }
        } catch (...) {
            common.showAnyException(std::current_exception());
        }
    } else {
        // every refusal is told to the user, so a screen waiting for the answer can stay
        const auto refuse = [&common](const char* why) {
            common.showException(std::runtime_error(why));
            return false;
        };
        if (!isServiceGuid(guid())) return refuse("the card's GUID is not of the service's form");
        try {
            const auto current = session.getNote2(guid().toStdString());
            if (!current) return refuse("the note could not be read");
            note = *current;
        } catch (...) {
            common.showAnyException(std::current_exception());
            return false;
        }
        // Never send fewer photos than the note has: fetch missing files first.
        const QStringList onService = photoNamesOf(guid(), note.resources);
        const bool noLocalPhotos = getImageCount() == 0 && !onService.isEmpty();
        if (noLocalPhotos || !allPhotosReadable(*this)) {
            loadPhotosFromEverNote();
            if (!allPhotosReadable(*this) || (getImageCount() == 0 && !onService.isEmpty())) {
                qWarning("Update refused: a photo of the note could not be fetched");
                return refuse("a photo of the note could not be fetched");
            }
        }
        note.__set_updated(QDateTime::currentMSecsSinceEpoch());
        note.__isset.tagGuids = false;
        note.tagGuids.clear();
        note.__isset.contentHash = false;
        note.__isset.contentLength = false;
    }

    fillEDAMNote(note);

    bool ok = true;
    try {
        if (creating) {
            const auto created = session.createNote(note);
            if (created && isServiceGuid(QString::fromStdString(created->guid))) {
                setGuid(QString::fromStdString(created->guid));
                if (created->__isset.created) setCreatedDate(fromMillis(created->created));
                if (created->__isset.updated) setUpdatedDate(fromMillis(created->updated));
            }
            ok = created.has_value();
            if (!ok) common.showException(std::runtime_error("the note was not created"));
        } else {
            session.updateNote(note);
            setUpdatedDate(fromMillis(note.updated));
        }
    } catch (...) {
        // refused or failed: reported, and the screen waiting for the upload is told all the same
        common.showAnyException(std::current_exception());
        ok = false;
    }
    emit Notifications::instance().noteDidSendToEvernote(weak_from_this().lock());
    return ok;
}

void EvNote::setFavorited(bool favorited)
{
    QStringList list = tags().value_or(QStringList());
    const QString fav = QLatin1String(kTagFavorites);
    if (favorited == list.contains(fav)) return;
    if (favorited)
        list.append(fav);
    else
        list.removeAll(fav);
    setTags(list);
    if (isServiceGuid(guid())) {
        Common& common = Common::instance();
        Evernote& session = common.session();
        try {
            const auto current = session.getNote2(guid().toStdString());
            if (current) {
                // only the GUID, the title and the tag names
                edam::Note change;
                change.__set_guid(current->guid);
                change.__set_title(current->title);
                change.__set_tagNames(toStd(list));
                session.updateNote(change);
            }
        } catch (...) {
            common.showAnyException(std::current_exception());
        }
    }
    emit Notifications::instance().noteDidChangeFavorited(weak_from_this().lock());
}

void EvNote::togglefav()
{
    setFavorited(!isFavorited());
    saveToLocal();
}
