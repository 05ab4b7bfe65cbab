// Stand-in for the live exhibit panel until the exhibits subsystem lands: it
// shows the running exhibit's record as the deposition screen loaded it and
// follows the exhibit's updates; Stop ends the exhibit for everybody as the
// panel does; Stamp and Submit show that they were asked (the stamp tool and
// the rendering by the file-storage service come with the subsystem).
#include "session/DepoEvent.h"
#include "session/FMSEndpoint.h"
#include "shell/StandInScreen.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "transcript/depo/DepoExhibitPanel.h"
#include "ui/ViewRegistry.h"

#include <QPointer>

namespace {

class ExhibitsStandIn : public StandInScreen, public DepoExhibitPanel {
public:
    ExhibitsStandIn() : StandInScreen(QString::fromLatin1(CLASS_NAME), [this] { return details(); })
    {
        setActionBarVisible(false);
    }
    ~ExhibitsStandIn() override { unloadExhibit(); }

    void loadExhibit(const amf::Value &exhibit) override
    {
        auto *app = meetingApp_Tellarion_Android::instance();
        m_endpoint = app ? app->o_MediaServer : nullptr;
        m_state = QStringLiteral("loaded");
        setData(exhibit);
        if (m_endpoint) {
            m_endpoint->listen<session::DepoEvent>(session::DepoEvent::UPDATE_EXHIBIT, this, [this](const session::DepoEvent &e) {
                m_state = QStringLiteral("updated");
                setData(e.data);
                showData();
            });
        }
        showData();
    }
    void unloadExhibit() override
    {
        if (m_endpoint)
            m_endpoint->removeListenersOf(this);
        m_endpoint = nullptr;
        m_state = QStringLiteral("unloaded");
    }
    void stopExhibit() override
    {
        if (!m_endpoint)
            return;
        amf::Value pair = amf::Value::record();
        pair.set(QStringLiteral("label"), amf::Value(QStringLiteral("Exhibit")));
        pair.set(QStringLiteral("data"), amf::Value(QStringLiteral("End Exhibit")));
        m_endpoint->callFMServer(QStringLiteral("sendUpdateMeetingState"), std::nullopt, {amf::Value::list({pair})});
    }
    void stampExhibit() override { asked(QStringLiteral("stampExhibit")); }
    void submitExhibit() override { asked(QStringLiteral("submitExhibit")); }

private:
    QString details() const
    {
        QString text = QStringLiteral("exhibit %1").arg(m_state);
        if (!m_asked.isEmpty())
            text += QStringLiteral("; asked: ") + m_asked.join(QStringLiteral(", "));
        return text;
    }
    void asked(const QString &operation)
    {
        m_asked.append(operation);
        showData();
    }

    QPointer<FMSEndpoint> m_endpoint;
    QString m_state = QStringLiteral("not loaded");
    QStringList m_asked;
};

const bool registered = [] {
    const QString name = QString::fromLatin1(DepoExhibitPanel::CLASS_NAME);
    if (!ui::ViewRegistry::instance().contains(name))
        ui::registerView<ExhibitsStandIn>(name);
    return true;
}();

} // namespace
