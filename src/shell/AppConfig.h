#pragma once
// Built-in defaults of the application object, each a setting: read from the
// application's settings file (QSettings, section "shell") and otherwise the
// values below. Host names in particular are settings.
#include <QString>

class AppConfig {
public:
    QString dashboardHost = QStringLiteral("dashboard.tellarion.com");
    QString dataServerHost = QStringLiteral("data.tellarion.com");
    QString headsetWarn = QStringLiteral("If you will be transmitting audio, use of a headset is highly recommended.");
    QString connectionLost = QStringLiteral(
        "Connection lost. To reconnect:\n1) If you used an email invitation, launch the\n"
        "link again using your web browser - or, \n2) Enter your key, then click Submit.");
    int leftPanelSize = 350;
    int osTopPadding = 0;
    bool enablePortrait = true;
    QString aspectRatio = QStringLiteral("any");
    // The tutorial pictures' size (TutorialPictures draws them at it).
    int tutorialWidth = 2434;
    int tutorialHeight = 1266;
    // The URL scheme of launch links.
    QString linkScheme = QStringLiteral("tellarion");
    // The payment server (its express checkout and notification scripts) and
    // the checkout page of paid registrations; https addresses.
    QString paymentServer = QStringLiteral("https://pay.tellarion.com");
    QString checkoutServer = QStringLiteral("https://www.paypal.com/cgi-bin/webscr");

    // "https://" + dashboard host.
    QString dashboardAddress() const { return QStringLiteral("https://") + dashboardHost; }
    // "https://" + data-server host + "/amfphp/gateway.php".
    QString dataServerGateway() const
    {
        return QStringLiteral("https://") + dataServerHost + QStringLiteral("/amfphp/gateway.php");
    }

    // Defaults overridden by the settings file's "shell/..." keys.
    static AppConfig load();
};
