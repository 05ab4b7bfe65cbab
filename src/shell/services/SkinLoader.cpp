/*
 * Loads a skin into the host's colour record and background. loadSkin() picks a meeting skin, an
 * account skin or the defaults; fetch() gets the description or style sheet and passes its body to
 * the matching handler. The handler fills the record first and then has the host apply it. m_fetch
 * marks the one request whose answer still counts, so a newer load overrides an older one.
 */
#include "SkinLoader.h"

#include "MeetingBackground.h"
#include "MeetingSkinDescription.h"
#include "SkinHost.h"
#include "SkinStyleSheet.h"
#include "ui/ActionBar.h"

#include "remoting/HttpGet.h"

namespace shell {

namespace {
const QString kChromeColor = QStringLiteral("chromeColor");
const QString kChromeColorTwo = QStringLiteral("chromeColorTwo");
const QString kColor = QStringLiteral("color");
const QString kTextShadowColor = QStringLiteral("textShadowColor");
} // namespace

amf::Value SkinLoader::defaultStyle(const QString &key)
{
    if (key == kChromeColor || key == kChromeColorTwo)
        return amf::Value(QStringLiteral("0x2F9146"));
    if (key == kColor)
        return amf::Value(QStringLiteral("0xFFFFFF"));
    if (key == kTextShadowColor)
        return amf::Value(QStringLiteral("0x000000"));
    return {};
}

void SkinLoader::applySkin(ui::ActionBar &bar, const amf::Value &skinSettings)
{
    QList<std::pair<QString, amf::Value>> styles;
    // A default stands in only for a key the record lacks. A key present with an empty text is
    // passed on as it is, which happens when a meeting skin leaves out its label colour.
    for (const QString &key : {kChromeColor, kChromeColorTwo, kColor, kTextShadowColor})
        styles.append({key, skinSettings.contains(key) ? skinSettings.get(key) : defaultStyle(key)});
    bar.setStyles(styles);
}

// A rule the sheet lacks leaves its keys untouched, so applySkin() later uses the defaults for
// those missing from the record.
void SkinLoader::readAccountStyleSheet(const SkinStyleSheet &sheet, amf::Value &record, bool withMenuBarLabel)
{
    const QString colorProperty = QStringLiteral("color");
    if (sheet.has(QStringLiteral(".menuBar"), colorProperty)) {
        const QStringList pair = sheet.list(QStringLiteral(".menuBar"), colorProperty);
        record.set(kChromeColor, amf::Value(pair[0]));
        record.set(kChromeColorTwo, amf::Value(pair[1]));
    }
    if (sheet.has(QStringLiteral(".label"), colorProperty)) {
        const QStringList pair = sheet.list(QStringLiteral(".label"), colorProperty);
        record.set(kColor, amf::Value(pair[0]));
        record.set(kTextShadowColor, amf::Value(pair[1]));
    }
    if (withMenuBarLabel && sheet.has(QStringLiteral(".menuBarLabel"), colorProperty))
        record.set(QStringLiteral("menuBarLabelColor"), amf::Value(sheet.value(QStringLiteral(".menuBarLabel"), colorProperty)));
}

SkinLoader::SkinLoader(SkinHost &host, QObject *parent) : QObject(parent), m_host(host) {}

// The meeting path wins when both are given. Paths are joined to file names as they stand, so each
// must end with its separator: "skins/a/" gives "skins/a/customSkin.xml". With neither path the
// defaults are applied at once, and neither loaded() nor failed() is emitted.
void SkinLoader::loadSkin(const QString &meetingSkinPath, const QString &domainSkinPath)
{
    if (m_fetch)
        m_fetch->deleteLater(); // drops its connection; it emits nothing more
    m_fetch = nullptr;
    // Emptied before the fetch, so colours of the previous skin do not mix with the new ones.
    m_host.skinSettings() = amf::Value::record();
    if (!meetingSkinPath.isEmpty()) {
        m_folder = meetingSkinPath;
        fetch(meetingSkinPath + QStringLiteral("customSkin.xml"), &SkinLoader::meetingSkinArrived);
    } else if (!domainSkinPath.isEmpty()) {
        m_folder = domainSkinPath;
        fetch(domainSkinPath + QStringLiteral("customSkin.css"), &SkinLoader::accountSkinArrived);
        // Account pieces share one extension, so their fetches can start alongside the style
        // sheet's. A meeting skin has to wait for its description, which holds the endings.
        MeetingBackground *background = new MeetingBackground();
        background->load(m_folder, [this](const QString &) { return m_pieceExtension; });
        m_host.setBackground(background);
    } else {
        m_host.applySkin();
    }
}

void SkinLoader::fetch(const QString &address, void (SkinLoader::*onBody)(const QByteArray &))
{
    auto *fetch = new remoting::HttpGet(this);
    m_fetch = fetch;
    // The fetch is captured so that its answer can be compared with m_fetch, and the connection is
    // made before start() so that no early finish is missed.
    connect(fetch, &remoting::HttpGet::finished, this, [this, fetch, address, onBody] {
        fetch->deleteLater();
        if (m_fetch != fetch)
            return; // a newer load replaced this one
        // Cleared before the signal or handler runs, so a listener that calls loadSkin() again
        // does not have its new fetch overwritten here.
        m_fetch = nullptr;
        if (!fetch->ok()) {
            emit failed(QStringLiteral("skin: %1 could not be fetched (%2)").arg(address, fetch->error()));
            return;
        }
        (this->*onBody)(fetch->body());
    });
    remoting::HttpGet::Limits limits;
    limits.maxBodyBytes = kMaxFileBytes;
    limits.timeoutMs = m_timeoutMs;
    fetch->start(QUrl(address), limits);
}

// A description that cannot be parsed leaves the host's current background in place and the record
// empty, without applying it.
void SkinLoader::meetingSkinArrived(const QByteArray &body)
{
    const auto description = MeetingSkinDescription::parse(body);
    if (!description) {
        emit failed(description.error());
        return;
    }
    MeetingBackground *background = new MeetingBackground();
    // Capturing by reference is enough, since load() uses the function only before it returns.
    background->load(m_folder, [&](const QString &piece) { return description->ending(piece); });
    m_host.setBackground(background);
    amf::Value &record = m_host.skinSettings();
    record.set(kChromeColor, amf::Value(description->menuBarColor()));
    record.set(kChromeColorTwo, amf::Value(description->menuBarColorTwo()));
    record.set(kColor, amf::Value(description->labelColor()));
    record.set(QStringLiteral("viewColor"), amf::Value(description->viewColor()));
    m_host.applySkin();
    emit loaded();
}

// Deals with colours only, because loadSkin() has already handed over the background; a failure
// here therefore leaves that background in use.
void SkinLoader::accountSkinArrived(const QByteArray &body)
{
    const auto sheet = SkinStyleSheet::parse(QString::fromUtf8(body));
    if (!sheet) {
        emit failed(sheet.error());
        return;
    }
    readAccountStyleSheet(*sheet, m_host.skinSettings());
    m_host.applySkin();
    emit loaded();
}

} // namespace shell
