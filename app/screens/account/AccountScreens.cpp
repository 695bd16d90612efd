#include "ScreenRegistry.h"

#include "CreateAccountViewController.h"
#include "ForgotPasswordViewController.h"
#include "HelpViewController.h"
#include "IntroViewController.h"
#include "NewNBViewController.h"
#include "PremiumViewController.h"
#include "SelNoteBookViewController.h"
#include "SignInViewController.h"

void registerAccountScreens(ScreenRegistry& registry)
{
    registry.add<IntroViewController>(QStringLiteral("IntroViewController"));
    registry.add<SignInViewController>(QStringLiteral("SignInViewController"));
    registry.add<CreateAccountViewController>(QStringLiteral("CreateAccountViewController"));
    registry.add<ForgotPasswordViewController>(QStringLiteral("ForgotPasswordViewController"));
    registry.add<HelpViewController>(QStringLiteral("HelpViewController"));
    registry.add<PremiumViewController>(QStringLiteral("PremiumViewController"));
    registry.add<SelNoteBookViewController>(QStringLiteral("SelNoteBookViewController"));
    registry.add<NewNBViewController>(QStringLiteral("NewNBViewController"));
}
