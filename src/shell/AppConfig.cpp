/*
 * Fills a configuration object from the settings store, starting from the built-in defaults and
 * replacing them key by key.
 */
#include "AppConfig.h"

#include <QSettings>

AppConfig AppConfig::load()
{
    AppConfig c;
    QSettings s;
    if (s.status() != QSettings::NoError)
        return c; // an unreadable file: the built-in defaults
    s.beginGroup(QStringLiteral("shell"));
    // The member's current value is passed as the fallback, so a missing key leaves the default in
    // place.
    c.dashboardHost = s.value(QStringLiteral("dashboardHost"), c.dashboardHost).toString();
    c.dataServerHost = s.value(QStringLiteral("dataServerHost"), c.dataServerHost).toString();
    c.headsetWarn = s.value(QStringLiteral("headsetWarn"), c.headsetWarn).toString();
    c.connectionLost = s.value(QStringLiteral("connectionLost"), c.connectionLost).toString();
    // The fallback covers a missing key only: text that is present but not a number converts to 0.
    c.leftPanelSize = s.value(QStringLiteral("leftPanelSize"), c.leftPanelSize).toInt();
    c.osTopPadding = s.value(QStringLiteral("osTopPadding"), c.osTopPadding).toInt();
    c.enablePortrait = s.value(QStringLiteral("enablePortrait"), c.enablePortrait).toBool();
    c.aspectRatio = s.value(QStringLiteral("aspectRatio"), c.aspectRatio).toString();
    c.linkScheme = s.value(QStringLiteral("linkScheme"), c.linkScheme).toString();
    c.paymentServer = s.value(QStringLiteral("paymentServer"), c.paymentServer).toString();
    c.checkoutServer = s.value(QStringLiteral("checkoutServer"), c.checkoutServer).toString();
    s.endGroup();
    return c;
}
