// Stand-ins for the standard meeting's registration screens until they are
// built: the e-mail step "Register", which the join form opens with
// {showBack, meeting, email}. It shows that data, and its back button (shown
// by showBack, as the real step's) returns to the join form.
#include "shell/StandInScreen.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QPushButton>

namespace {

class RegisterStandIn : public StandInScreen {
public:
    RegisterStandIn() : StandInScreen(QStringLiteral("Register"))
    {
        m_back = new QPushButton(QStringLiteral("Back"), this);
        m_back->setObjectName(QStringLiteral("btn_Back"));
        m_back->hide();
        connect(m_back, &QPushButton::clicked, this, [this] {
            if (navigator())
                navigator()->popView();
        });
    }

protected:
    void viewAdded() override
    {
        if (data().get(u"showBack").toBool())
            setNavigationContent({m_back});
        StandInScreen::viewAdded();
    }

private:
    QPushButton *m_back;
};

const bool registered = [] {
    auto &registry = ui::ViewRegistry::instance();
    if (!registry.contains(QStringLiteral("Register")))
        registry.add(QStringLiteral("Register"), [] { return new RegisterStandIn; });
    return true;
}();

} // namespace
