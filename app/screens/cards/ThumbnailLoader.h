#pragma once

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QThreadPool>

#include <atomic>
#include <memory>

#include "Notifications.h"

// Thumbnails of the cards' first photos for the lists: decoded on worker threads straight at
// their small size (the full photo is never kept) and cached by card and size. Answers on
// the GUI thread.
class ThumbnailLoader : public QObject {
    Q_OBJECT
public:
    static ThumbnailLoader& instance();

    // The thumbnail when it is cached; otherwise a null image, and ready() follows once it is
    // decoded (not for a card without photo). GUI thread.
    QImage thumbnail(const EvNotePtr& note, int length);
    // Whether the card's thumbnail of that size is known (decoded, or known to be absent).
    bool isKnown(const EvNote* note, int length) const;
    // Drops the card's thumbnails (its photo was rewritten).
    void forget(const EvNote* note);
    void clear();
    // Waits, turning the event loop, until no decoding is left (tests, benchmarks, shut-down).
    bool waitForIdle(int timeoutMs);
    int pending() const { return int(pending_.size()); }

    // The first photo of the card at most length pixels on its longer side, read at that size.
    // A missing file is fetched through the card (the service download), unless the card was
    // deleted. Any thread.
    static QImage decode(EvNote& note, const QString& path, int length);

signals:
    void ready(const EvNote* note, int length);

private:
    ThumbnailLoader();
    struct Key {
        const EvNote* note;
        int length;
        bool operator==(const Key& o) const { return note == o.note && length == o.length; }
    };
    friend size_t qHash(const Key& k, size_t seed) { return qHashMulti(seed, k.note, k.length); }
    struct Entry {
        std::weak_ptr<EvNote> owner;  // a freed card's address may come back
        QString path;
        QImage image;
    };
    void finished(const Key& key, const EvNotePtr& note, const QString& path, const QImage& image);

    QCache<Key, Entry> cache_;
    QSet<Key> pending_;
    QThreadPool pool_;
    int order_ = 0;
};
