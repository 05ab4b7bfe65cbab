/*
 * Offers three radio buttons that send recording calls to the server and shows the recording state
 * the server reports. A click goes through choose(), which makes the call and closes the
 * surrounding callout. The server's start, pause and stop events come back through apply(), which
 * sets both the checked button and which buttons are enabled. The idle look holds until an event
 * or applyOpeningState() replaces it.
 */
#include "RecordingControls.h"

#include "session/DepoEvent.h"
#include "session/FMSEndpoint.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/Callout.h"

#include <QButtonGroup>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace brevaxis::overlays {

using session::DepoEvent;

RecordingControls::RecordingControls(FMSEndpoint *endpoint, QWidget *parent) : QWidget(parent), m_endpoint(endpoint)
{
    if (!m_endpoint) {
        if (auto *app = meetingApp_Tellarion_Android::instance())
            m_endpoint = app->o_MediaServer;
    }
    auto *col = new QVBoxLayout(this);
    lbl_Heading = new QLabel(tr("Recording"), this);
    lbl_Heading->setTextFormat(Qt::PlainText);
    QFont f = lbl_Heading->font();
    f.setBold(true);
    lbl_Heading->setFont(f);
    start_rb = new QRadioButton(tr("Record"), this);
    pause_rb = new QRadioButton(tr("Pause"), this);
    stop_rb = new QRadioButton(tr("Stop"), this);
    start_rb->setObjectName(QStringLiteral("start_rb"));
    pause_rb->setObjectName(QStringLiteral("pause_rb"));
    stop_rb->setObjectName(QStringLiteral("stop_rb"));
    Recording_rbg = new QButtonGroup(this);
    Recording_rbg->setExclusive(true);
    for (QRadioButton *b : {start_rb, pause_rb, stop_rb}) {
        Recording_rbg->addButton(b);
        col->addWidget(b);
    }
    // The buttons are already in the column, so the heading is inserted at index 0 to stand above
    // them.
    col->insertWidget(0, lbl_Heading);
    apply(RecordingChoices::idleLook());
    // The signal is clicked, not toggled: apply() checks buttons from code, and toggled would then
    // send a call back to the server for each state it reports.
    connect(start_rb, &QRadioButton::clicked, this, [this] { choose(RecordingChoices::RECORDING); });
    connect(pause_rb, &QRadioButton::clicked, this, [this] { choose(RecordingChoices::PAUSED); });
    connect(stop_rb, &QRadioButton::clicked, this, [this] { choose(RecordingChoices::STOPPED); });

    if (m_endpoint) {
        using S = RecordingChoices::State;
        const std::pair<QString, S> events[] = {{DepoEvent::START_RECORDING, S::Recording},
                                                {DepoEvent::PAUSE_RECORDING, S::Paused},
                                                {DepoEvent::STOP_RECORDING, S::Stopped}};
        for (const auto &[type, state] : events) {
            // The state is copied into the lambda, since the loop variable is gone by the time an
            // event arrives.
            m_endpoint->addEventListener(type, this, [this, s = state](const session::SessionEvent &) {
                apply(RecordingChoices::look(s));
            });
        }
    }
}

RecordingControls::~RecordingControls()
{
    if (m_endpoint)
        m_endpoint->removeListenersOf(this);
}

void RecordingControls::applyOpeningState(bool recording, bool paused)
{
    // No value means the two flags call for no particular look, and the present one is kept.
    if (const auto s = RecordingChoices::openingState(recording, paused))
        apply(RecordingChoices::look(*s));
}

void RecordingControls::apply(const RecordingChoices::Look &look)
{
    // An exclusive group refuses to uncheck its checked button. Lifting the rule for these three
    // lines lets a look without any selection clear all of them; it is restored before the user
    // can click again.
    Recording_rbg->setExclusive(false);
    start_rb->setChecked(look.selected == RecordingChoices::RECORDING);
    pause_rb->setChecked(look.selected == RecordingChoices::PAUSED);
    stop_rb->setChecked(look.selected == RecordingChoices::STOPPED);
    Recording_rbg->setExclusive(true);
    start_rb->setEnabled(look.startEnabled);
    pause_rb->setEnabled(look.pauseEnabled);
    stop_rb->setEnabled(look.stopEnabled);
}

void RecordingControls::choose(const QString &value)
{
    // The selection shown is the server's: put the tap back until it answers.
    const QString call = RecordingChoices::callFor(value);
    // A value without a call sends nothing, but the callout closes in either case.
    if (m_endpoint && !call.isEmpty())
        m_endpoint->callFMServer(call);
    if (m_caller)
        m_caller->close(false);
}

} // namespace brevaxis::overlays
