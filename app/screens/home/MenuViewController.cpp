#include "MenuViewController.h"

#include "Common.h"
#include "ui_MenuViewController.h"

MenuViewController::MenuViewController(ScreenContext& context, const QVariantMap&)
    : ViewController(context), ui_(std::make_unique<Ui::MenuViewController>())
{
    ui_->setupUi(this);
    setTitle(QStringLiteral("Vantrel"));
    setBackHidden(true);
}

MenuViewController::~MenuViewController()
{
    if (isVisible())
        common().setMenuOn(false);
}

void MenuViewController::viewWillAppear()
{
    common().setMenuOn(true);
}

void MenuViewController::viewWillDisappear()
{
    common().setMenuOn(false);
}
