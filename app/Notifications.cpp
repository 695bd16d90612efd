#include "Notifications.h"

Notifications::Notifications()
{
    qRegisterMetaType<EvNotePtr>("EvNotePtr");
}

Notifications& Notifications::instance()
{
    static Notifications notifications;
    return notifications;
}
