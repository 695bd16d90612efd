#pragma once

#include "Evernote.h"

// The session as start-up and the sign-in screen address it; the same shared object.
class QVEvernote : public Evernote {
public:
    static QVEvernote& sharedInstance();
};
