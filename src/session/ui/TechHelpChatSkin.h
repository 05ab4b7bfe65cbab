#pragma once
// The skin of the tech-support chat popup: a background rectangle, the
// chrome (the title row) and the content group, laid into the host popup.
// States: "normal"; "disabled" (the whole skin at opacity 0.5); "closed" and
// "disabledAndClosed" (the chrome hidden; together the state group
// "closedGroup"). A change between states fades the opacity over kFadeMs on
// the app clock.
#include "clock/Clock.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QFrame;
class QGraphicsOpacityEffect;
class QWidget;

namespace brevaxis::overlays {

class TechHelpChatSkin : public QObject {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 150;
    static constexpr int kFadeStepMs = 16;

    // Lays the skin's parts into `host` (the popup).
    explicit TechHelpChatSkin(QWidget *host);

    QWidget *hostComponent() const { return m_host; }
    QFrame *background() const { return m_background; }
    QWidget *chrome() const { return m_chrome; }
    QWidget *contentGroup() const { return m_content; }

    // "normal", "disabled", "closed" or "disabledAndClosed".
    QString currentState() const { return m_state; }
    void setCurrentState(const QString &state);
    bool inStateGroup(const QString &group) const;
    // The state the host's enabled and open flags call for.
    static QString stateFor(bool enabled, bool open);
    // The opacity as it stands (mid-fade, or the state's own).
    double opacity() const;

private:
    static double opacityOf(const QString &state);
    void fadeStep();

    QPointer<QWidget> m_host;
    QFrame *m_background = nullptr;
    QWidget *m_chrome = nullptr;
    QWidget *m_content = nullptr;
    QGraphicsOpacityEffect *m_fade = nullptr;
    QString m_state = QStringLiteral("normal");
    double m_from = 1.0;
    double m_to = 1.0;
    qint64 m_fadeStart = 0;
    clk::Timer m_fadeTimer;
};

} // namespace brevaxis::overlays
