#pragma once
// Loads an account's or a meeting's skin over HTTP into the skin colour
// record and applies it:
// - a meeting skin: folder + "customSkin.xml" gives the gradient colours
//   ("chromeColor", "chromeColorTwo"), the bar text colour ("color"), the
//   screens' background ("viewColor") and the six pieces' endings;
// - an account skin: folder + "customSkin.css" gives ".menuBar" (gradient
//   pair) and ".label" (text colour and text shadow); its six pieces all end
//   in one extension, a setting (default ".png").
// loadSkin empties the record first; a meeting folder wins over an account
// folder; with neither, the defaults are applied. A file that cannot be
// fetched or read leaves the record empty and the bar as it is, and is
// reported by failed(). A new load cancels what an earlier one still waits for.
// Files come through our own HTTP reader: at most kMaxFileBytes (a declared
// length past it refused at once), within the timeout; addresses are used
// as given (callers map them through the host map).
#include "amf/AmfValue.h"

#include "remoting/HttpGet.h"

#include <QObject>
#include <QPointer>
#include <QString>

class MeetingBackground;
namespace ui {
class ActionBar;
}

namespace shell {

class SkinHost;
class SkinStyleSheet;

class SkinLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int kDefaultTimeoutMs = 30000;
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    // The style defaults for keys absent from the record.
    static amf::Value defaultStyle(const QString &key);
    // Sets the four bar styles from the record, each from its key when
    // present (even when empty), else from its default.
    static void applySkin(ui::ActionBar &bar, const amf::Value &skinSettings);
    // The account style sheet's colours into `record`: ".menuBar" and
    // ".label" pairs, and ".menuBarLabel" into "menuBarLabelColor" when asked
    // (the join splash reads it).
    static void readAccountStyleSheet(const SkinStyleSheet &sheet, amf::Value &record, bool withMenuBarLabel = false);

    explicit SkinLoader(SkinHost &host, QObject *parent = nullptr);

    QString pieceExtension() const { return m_pieceExtension; }
    void setPieceExtension(const QString &extension) { m_pieceExtension = extension; }
    void setTimeout(int ms) { m_timeoutMs = ms; }

    void loadSkin(const QString &meetingSkinPath, const QString &domainSkinPath);
    bool busy() const { return m_fetch != nullptr; }

signals:
    // The record was filled from a skin file and applied.
    void loaded();
    void failed(const QString &message);

private:
    void fetch(const QString &address, void (SkinLoader::*onBody)(const QByteArray &));
    void meetingSkinArrived(const QByteArray &body);
    void accountSkinArrived(const QByteArray &body);

    SkinHost &m_host;
    QString m_pieceExtension = QStringLiteral(".png");
    int m_timeoutMs = kDefaultTimeoutMs;
    QString m_folder;
    QPointer<remoting::HttpGet> m_fetch;
};

} // namespace shell
