/*
 * Makes two screens available by class name: the local transcript screen as it is, and the connect
 * form, a plain widget that gets a small wrapping view to supply its title, its layout and a way
 * back.
 */
#include "RealtimeScreens.h"

#include "BrevaxLocalConnect.h"
#include "TranscriptLocal.h"
#include "ui/ViewNavigator.h"
#include "ui/ViewRegistry.h"

#include <QPushButton>

#include <QVBoxLayout>

namespace {
// The connect form pushed as a screen of its own.
class LocalConnectView : public ui::View {
public:
    LocalConnectView() : ui::View(brevaxis::overlays::BrevaxLocalConnect::CLASS_NAME)
    {
        setTitle(tr("Local Deposition"));
        auto *col = new QVBoxLayout(this);
        form = new brevaxis::overlays::BrevaxLocalConnect(this);
        form->setMaximumWidth(640);
        col->addWidget(form, 0, Qt::AlignHCenter | Qt::AlignTop);
        // No setCaller here: this form has no pop-over around it, so its Close button pops the
        // view that holds it.
        connect(form->btn_Close, &QPushButton::clicked, this, [this] {
            if (navigator()) {
                navigator()->popView();
            }
        });
    }
    brevaxis::overlays::BrevaxLocalConnect *form;
};
} // namespace

namespace realtime {
void registerScreens()
{
    ui::registerView<TranscriptLocal>(TranscriptLocal::CLASS_NAME);
    ui::registerView<LocalConnectView>(brevaxis::overlays::BrevaxLocalConnect::CLASS_NAME);
}
} // namespace realtime
