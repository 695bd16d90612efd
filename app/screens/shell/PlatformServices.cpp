#include "PlatformServices.h"

#include "ContactExporterFile.h"
#include "MailComposerXdg.h"

void addDesktopServices(Platform& platform)
{
    if (!platform.mail)
        platform.mail = std::make_shared<MailComposerXdg>();
    if (!platform.contacts)
        platform.contacts = std::make_shared<ContactExporterFile>();
}
