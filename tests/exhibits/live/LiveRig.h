#pragma once
// Two participants of the scripted deposition on the loopback media server,
// the file-storage peer holding a four-page exhibit (each page one flat
// colour), and a live exhibit panel per participant made and dropped as the
// deposition screen does on "StartExhibit" and "StopExhibit"/"CloseExhibit".
#include "../ExhibitPeer.h"
#include "../../session/MeetingRig.h"
#include "../../shell/ShellFixture.h"
#include "TestCertificate.h"
#include "exhibits/ExhibitRecord.h"
#include "exhibits/live/Exhibits.h"
#include "exhibits/live/WhiteboardCanvas.h"
#include "display/ImageNode.h"
#include "session/DepoEvent.h"

#include <QCryptographicHash>
#include <QPointer>

inline const QColor kPageColours[] = {QColor(200, 40, 40), QColor(40, 160, 40), QColor(40, 40, 200), QColor(120, 120, 120)};

struct LivePanel {
    QWidget host;
    QPointer<Exhibits> panel;
    int started = 0, ended = 0;

    void follow(FMSEndpoint &ep)
    {
        host.resize(900, 700);
        host.show();
        using session::DepoEvent;
        ep.listen<DepoEvent>(DepoEvent::START_EXHIBIT, &host, [this, &ep](const DepoEvent &) {
            ++started;
            delete panel;
            panel = new Exhibits;
            panel->setParent(&host);
            panel->resize(host.size());
            panel->setEndpoint(&ep);
            panel->show();
            panel->loadExhibit(ep.exhibitObject());
        });
        for (const QString &t : {DepoEvent::STOP_EXHIBIT, DepoEvent::CLOSE_EXHIBIT})
            ep.listen<DepoEvent>(t, &host, [this](const DepoEvent &) {
                ++ended;
                if (panel) {
                    panel->unloadExhibit();
                    panel->hide();
                    panel->deleteLater();
                }
                panel = nullptr;
            });
    }
    markup::Whiteboard *board() const
    {
        auto *c = panel ? dynamic_cast<WhiteboardCanvas *>(panel->o_Whiteboard()) : nullptr;
        return c ? &c->board() : nullptr;
    }
    // The colour in the middle of the page picture, invalid while none is drawn.
    QColor pageColour() const
    {
        markup::Whiteboard *b = board();
        if (!b || !b->backgroundImage() || b->backgroundImage()->image().isNull())
            return {};
        const QImage &img = b->backgroundImage()->image();
        return img.pixelColor(img.width() / 2, img.height() / 2);
    }
};

struct LiveRig {
    // The exhibit file's bytes: its hash (the peer's first file) is known beforehand.
    static inline const QByteArray kFileBytes = QByteArrayLiteral("%PDF-1.4 lease");
    static QString fileHash()
    {
        return QString::fromLatin1(QCryptographicHash::hash(kFileBytes + "1", QCryptographicHash::Md5).toHex());
    }
    explicit LiveRig(const QString &fixture = QStringLiteral("deposition.json")) : rig(fixture) {}
    MeetingRig rig;
    ExhibitPeer peer;
    ShellFixture shell;
    MeetingRig::Participant *a = nullptr, *b = nullptr;
    LivePanel panelA, panelB;
    amf::Value record;

    static QByteArray pagePng(int n) { return ExhibitPeer::png(120, 90, kPageColours[n - 1]); }

    bool start()
    {
        if (!peer.start())
            return false;
        peer.service.setNextFileId(1);
        const qint64 id = peer.service.addSplitFile(QStringLiteral("lease.final.pdf"), kFileBytes,
                                                    {pagePng(1), pagePng(2), pagePng(3), pagePng(4)});
        record = peer.service.record(id);
        record.set(QStringLiteral("XF_SplitWidth"), 120.0);
        record.set(QStringLiteral("XF_SplitHeight"), 90.0);
        record.set(QStringLiteral("DCG_ID"), 1.0);
        rig.meeting->setExhibitImageHost(QStringLiteral("https://") + peer.service.domain());
        rig.meeting->setExhibitFiles(amf::Value::list({record}), amf::Value::list({}));
        a = &rig.add(QStringLiteral("Dana Defense"), QStringLiteral("Deposition"));
        b = &rig.add(QStringLiteral("Walt Witness"), QStringLiteral("Deposition"));
        for (MeetingRig::Participant *p : {a, b}) {
            if (!rig.join(*p))
                return false;
            p->endpoint->domainName = peer.service.domain();
            p->endpoint->witness = QStringLiteral("Walt Witness");
            p->endpoint->chatGroupID = 1;
        }
        // The exhibit right as the deposition's key gave it (the fixture's).
        a->endpoint->canExhibit = true;
        b->endpoint->canExhibit = false;
        shell.app->o_MediaServer = a->endpoint.get();
        panelA.follow(*a->endpoint);
        panelB.follow(*b->endpoint);
        return true;
    }
    ~LiveRig()
    {
        delete panelA.panel;
        delete panelB.panel;
        shell.app->o_MediaServer = nullptr;
    }
    // Waits, stepping the virtual clock (frames, deferred work) as it goes.
    bool waitFor(const std::function<bool()> &done, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] {
            rig.clock.advance(16);
            return done();
        }, timeoutMs);
    }
};
