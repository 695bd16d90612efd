#include "QVEvernote.h"

QVEvernote& QVEvernote::sharedInstance()
{
    return static_cast<QVEvernote&>(Evernote::sharedInstance());
}
