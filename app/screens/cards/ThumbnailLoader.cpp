#include "ThumbnailLoader.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QImageReader>
#include <QPointer>
#include <QEventLoop>
#include <QTimer>

ThumbnailLoader& ThumbnailLoader::instance()
{
    static ThumbnailLoader* loader = new ThumbnailLoader;  // lives as long as the process
    return *loader;
}

ThumbnailLoader::ThumbnailLoader()
{
    // Cost in kilobytes: about 64 MB of thumbnails, a thousand tiles and more.
    cache_.setMaxCost(64 * 1024);
    pool_.setMaxThreadCount(2);
    pool_.setExpiryTimeout(10000);
    connect(
        &Notifications::instance(), &Notifications::noteDidSendToEvernote, this,
        [this](EvNotePtr note) { forget(note.get()); }, Qt::QueuedConnection);
}

QImage ThumbnailLoader::thumbnail(const EvNotePtr& note, int length)
{
    if (!note || note->getImageCount() == 0) return QImage();
    const Key key{note.get(), length};
    const QString path = note->photoPath(0);
    if (Entry* e = cache_.object(key)) {
        if (e->owner.lock() == note && e->path == path) return e->image;
        cache_.remove(key);
    }
    if (pending_.contains(key) || path.isEmpty()) return QImage();
    pending_.insert(key);
    QPointer<ThumbnailLoader> self(this);
    // The latest request first: the rows on screen come before those scrolled past.
    pool_.start(
        [self, key, note, path, length] {
            const QImage image = decode(*note, path, length);
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, key, note, path, image] {
                    if (self) self->finished(key, note, path, image);
                },
                Qt::QueuedConnection);
        },
        ++order_);
    return QImage();
}

void ThumbnailLoader::finished(const Key& key, const EvNotePtr& note, const QString& path, const QImage& image)
{
    pending_.remove(key);
    auto* entry = new Entry{note, path, image};
    cache_.insert(key, entry, std::max<qsizetype>(1, image.sizeInBytes() / 1024));
    emit ready(key.note, key.length);
}

bool ThumbnailLoader::isKnown(const EvNote* note, int length) const
{
    return cache_.contains(Key{note, length});
}

void ThumbnailLoader::forget(const EvNote* note)
{
    for (const Key& key : cache_.keys()) {
        if (key.note == note) cache_.remove(key);
    }
}

void ThumbnailLoader::clear()
{
    cache_.clear();
}

bool ThumbnailLoader::waitForIdle(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!pending_.isEmpty()) {
        if (deadline.hasExpired()) return false;
        // Turns the loop without holding it, so timers keep their pace.
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

QImage ThumbnailLoader::decode(EvNote& note, const QString& path, int length)
{
    if (note.deleted()) return QImage();
    if (!path.isEmpty() && QFileInfo::exists(path)) {
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);  // photos named .png may hold JPEG data
        const QSize full = reader.size();
        if (full.isValid() && (full.width() > length || full.height() > length)) {
            // Same size as the card record's own thumbnails.
            QSize size;
            if (full.height() < full.width())
                size = QSize(length, int(qint64(full.height()) * length / full.width()));
            else
                size = QSize(int(qint64(full.width()) * length / full.height()), length);
            reader.setScaledSize(size.expandedTo(QSize(1, 1)));
        }
        QImage image = reader.read();
        if (!image.isNull()) return image;
    }
    if (note.deleted()) return QImage();
    // Not on disk (a cleared cache, a download still to come): the card fetches it.
    return note.imageAtIndex(0, length);
}
