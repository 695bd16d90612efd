#pragma once

#include "Notifications.h"

class ViewController;

// Gathers the events and opens the calendar over a screen: the home screen's calendar
// button, or the card editor's memo pick-up. With the social integration on ("FCBK_SYNC")
// the calendar opens from the social events' reply; a failed request gives the network
// alert. A new gathering from the same screen replaces one still waiting.
class CalendarGathering {
public:
    // The home screen's gathering: nothing without the network.
    static void tapCalender(ViewController* from);
    // The card editor's: choosing an event writes its title into note's memo.
    static void pickMemo(ViewController* from, const EvNotePtr& note);

private:
    static void gather(ViewController* from, bool fromMemo, const EvNotePtr& note);
};
