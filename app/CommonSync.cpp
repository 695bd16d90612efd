// The synchronisation run, the merge of one card and the user's deletion of a card.
#include "Common.h"

#include <QDateTime>

#include "Evernote.h"
#include "NoteServiceClients.h"

namespace {

template <class F>
bool serviceCall(Evernote& session, F&& call)
{
    try {
        call();
        return true;
    } catch (const edam::EDAMUserException& e) {
        if (e.errorCode == edam::EDAMErrorCode::AUTH_EXPIRED) session.logout();
    } catch (...) {
    }
    return false;
}

}  // namespace

void Common::threadLoop()
{
    struct EndOfRun {
        Common& common;
        ~EndOfRun()
        {
            common.setFirstSyncDone(true);
            common.setSyncOn(false);
        }
    } end{*this};

    if (userName().isEmpty()) return;
    setSyncOn(true);
    showToast();

    Evernote& s = session();
    std::vector<edam::Notebook> notebooks;
    if (!serviceCall(s, [&] { notebooks = s.listNotebooks().value(); })) return;
    const QString notebookName = settings()->value(kNotebookName).toString();
    if (notebookName.isEmpty()) return;
    edam::NoteFilter filter;
    bool restricted = false;
    for (const edam::Notebook& nb : notebooks) {
        if (nb.__isset.name && nb.name == notebookName.toStdString()) {
            filter.__set_notebookGuid(nb.guid);
            restricted = true;
            break;
        }
    }
    edam::NoteList listing;
    if (!serviceCall(s, [&] { listing = s.findNotes(filter).value(); })) return;

    QMap<QString, EvNotePtr> table;
    {
        std::lock_guard merging(mergeMutex_);
        for (const EvNotePtr& card : localNotes()) {
            if (!card->isNew()) table.insert(card->guid(), card);
        }
    }
    for (const edam::Note& note : listing.notes) {
        const QString guid = QString::fromStdString(note.guid);
        // The note is still on the service, whatever becomes of its card this run.
        table.remove(guid);
        std::optional<EvNote> built = EvNote::initWithEDAMNote(note);
        if (!built || built->isIncomplete()) continue;
        addNote(std::make_shared<EvNote>(std::move(*built)), false);
    }

    // Leftovers go only when the listing covered the whole chosen notebook.
    const bool complete = int64_t(listing.startIndex) + int64_t(listing.notes.size()) >= listing.totalNotes;
    if (restricted && complete && !table.isEmpty()) {
        for (const EvNotePtr& card : table) {
            {
                std::lock_guard merging(mergeMutex_);
                card->deleteFromLocal(false);
                std::lock_guard lock(listMutex_);
                localNotes_.removeAll(card);
            }
            emit Notifications::instance().notesDidUpdate(card);
        }
        emit Notifications::instance().notesDidUpdate(EvNotePtr());
    }

    const QDateTime now = this->now();
    settings()->setValue(kLastSync, now);
    setLastSyncTime(now);
}

bool Common::addNote(const EvNotePtr& card, bool toCloud)
{
    bool result = mergeNote(card, toCloud);
    emit Notifications::instance().notesDidUpdate(card);
    return result;
}

bool Common::mergeNote(const EvNotePtr& card, bool toCloud)
{
    std::lock_guard merging(mergeMutex_);
    EvNotePtr local;
    {
        std::lock_guard lock(listMutex_);
        if (!card->isNew()) {
            for (const EvNotePtr& c : localNotes_) {
                if (c->guid() == card->guid()) {
                    local = c;
                    break;
                }
            }
        }
        if (!local) localNotes_.append(card);
    }
    bool result = true;
    auto replaceLocal = [&] {
        std::lock_guard lock(listMutex_);
        const qsizetype i = localNotes_.indexOf(local);
        if (i >= 0) localNotes_[i] = card;
    };
    if (local && toCloud) {
        card->saveToLocal();
        replaceLocal();
        result = card->sendToEvernote();
    } else if (local) {
        if (local->shouldOverwriteWithEvNote(*card)) {
            card->setNoteId(local->noteId());
            card->saveToLocal();
            replaceLocal();
        } else {
            local->updateTags(card->tags().value_or(QStringList()));
            local->saveToLocal();
        }
    } else {
        card->saveToLocal();
        card->loadPhotosFromEverNote();
        if (toCloud) result = card->sendToEvernote();
    }
    return result;
}

void Common::deleteNote(const EvNotePtr& card)
{
    {
        std::lock_guard merging(mergeMutex_);
        card->deleteFromLocal(true);
        card->sendToEvernote();
        std::lock_guard lock(listMutex_);
        localNotes_.removeAll(card);
    }
    emit Notifications::instance().notesDidUpdate(card);
}

void Common::withCardsLocked(const std::function<void()>& change)
{
    std::lock_guard merging(mergeMutex_);
    change();
}
