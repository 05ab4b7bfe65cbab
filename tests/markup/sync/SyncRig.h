/*
 * Lets a test run a whole exhibit session in one process. Rig::start() comes first, as it opens
 * the servers and registers the application that the other helpers look up; seed() then writes
 * page records through a short-lived client, and each Viewer joins with the Rig's addresses. Both
 * sides derive the shared object's name from kFile, which is how they meet on the same records.
 * The waits keep the event loop running, so network traffic proceeds meanwhile.
 */
#pragma once
// Viewers of one exhibit's markup over loopback: the test media server
// (application "depo", each client's user id from its first connect
// argument), a file-storage peer serving the page images, and per viewer a
// canvas on a stage, a media-server connection and an AppSharedDataMgr.
#include "AppSharedDataMgr.h"
#include "FileStorageServer.h"
#include "MediaServer.h"
#include "ServerApplication.h"
#include "ServerClient.h"
#include "ServerSharedObject.h"
#include "Whiteboard.h"
#include "display/Container.h"
#include "display/ImageNode.h"
#include "display/Stage.h"
#include "events/ShapeEvent.h"
#include "rtmp/Connection.h"
#include "rtmp/SharedObject.h"

#include <QBuffer>
#include <QHttpServerResponse>
#include <QUrlQuery>
#include <QtTest>

namespace rig {

inline const QString kFile = QStringLiteral("Ex 1: Lease, p.2.pdf");
// Has characters with a special meaning in a query: imageUrl() sends it as ab%2Bc%2Fd%3D, and the
// image handler decodes it before comparing.
inline const QString kHash = QStringLiteral("ab+c/d=");
// Indexed by page number minus one: page 1 is red, 2 green, 3 blue.
inline const QColor kPageColours[] = {Qt::red, Qt::green, Qt::blue};

struct Viewer {
    markup::Stage stage{QSize(900, 700)};
    std::shared_ptr<markup::Container> area = std::make_shared<markup::Container>(QSizeF(880, 680));
    markup::Whiteboard board{&stage, area};
    rtmp::Connection connection;
    std::unique_ptr<markup::AppSharedDataMgr> mgr;
    QStringList events;

    Viewer() { stage.addChild(area); }
    // events is declared after mgr and would be destroyed before it. Dropping the manager here
    // means its listeners, which append to events, go while that list still exists.
    ~Viewer() { mgr.reset(); }

    // Connects first, then builds the manager on the live connection. False means no connection
    // within 5 seconds or no synchronisation within 20; in the second case mgr exists all the
    // same.
    bool join(const QString &url, const QString &user, const QString &dataServer)
    {
        connection.connect(url, {amf::Value(user)});
        if (!QTest::qWaitFor([&] { return connection.isConnected(); }, 5000))
            return false;
        mgr = std::make_unique<markup::AppSharedDataMgr>(&board, &connection,
                                                         markup::AppSharedDataMgr::getSafeSharedObjectName(kFile),
                                                         dataServer, true);
        mgr->setLogUserName(user);
        using M = markup::SharedDataMgrBase;
        for (const QString &t : {M::SHARED_OBJECT_CONNECTED, M::PAGE_NUMBER_CHANGED, M::BACKGROUND_LOAD_ERROR})
            mgr->addEventListener(t, [this](markup::MarkupEvent &e) { events << e.type(); });
        const bool synced = QTest::qWaitFor([&] { return mgr->isSynchronised(); }, 20000);
        if (!synced)
            qWarning() << "not synchronised; connection state" << int(connection.state());
        return synced;
    }
    // A circle drawn on this canvas, announced as the drawing gesture does.
    QString draw(const QString &id, int x)
    {
        // The event carries the id that createShape() returned, not the one asked for, and the
        // caller gets the same one.
        const QString made = *board.createShape(QVariantMap{{"id", id}, {"className", "circle"}, {"x", x}, {"y", 20},
                                                            {"width", 50}, {"height", 40}, {"fillColor", 0x3366CCu}});
        markup::ShapeEvent e(markup::ShapeEvent::SHAPE_PROPS_CHANGED, true, false, made);
        board.dispatchEvent(e);
        return made;
    }
    // The colour at the middle of the page picture.
    QColor pageColour() const
    {
        // Without a picture the result is an invalid colour, which equals none of the page
        // colours. A background of 80 by 60 is sampled at pixel (40, 30).
        const auto *bg = board.backgroundImage();
        if (!bg || board.backgroundImageWidth() < 1)
            return {};
        return board.backgroundImage()->image().pixelColor(int(board.backgroundImageWidth() / 2),
                                                            int(board.backgroundImageHeight() / 2));
    }
};

struct Rig {
    mediaserver::MediaServer server;
    testpeer::FileStorageServer files;
    QString objectName = markup::AppSharedDataMgr::getSafeSharedObjectName(kFile);
    int failImages = 0; // answers 500 to this many image requests first

    bool start()
    {
        if (!server.listen() || !files.listen())
            return false;
        auto &app = server.addApplication(QStringLiteral("depo"));
        // Viewer::join() passes its user as this argument, and seed() passes "writer", which is in
        // the writers' set below.
        app.setConnectPolicy([](mediaserver::ServerClient &client, const rtmp::Command &connect) {
            client.setUserId(connect.args.value(0).toString());
            return mediaserver::ConnectDecision::accepted();
        });
        // The exhibit's markup users and the host may write its markup.
        app.useSharedObject(objectName, true)->setWriters(QSet<QString>{"writer", "A", "B", "C"});
        files.addHandler(QStringLiteral("/nstorage/exhibitImage.php"), [this](const QHttpServerRequest &r) {
            // The comparison keeps the counter from going below zero. With failImages at 2, the
            // first two requests get 500 and the third goes on to the checks below; a request with
            // a wrong hash or page uses up a failure too.
            if (failImages > 0 && failImages--)
                return QHttpServerResponse(QHttpServerResponder::StatusCode::InternalServerError);
            const QUrlQuery q(r.url());
            const int page = q.queryItemValue("page").toInt();
            // A missing or non-numeric page becomes 0 and so ends here as well; the limit of 3
            // also guards the index into kPageColours.
            if (q.queryItemValue("xf", QUrl::FullyDecoded) != kHash || page < 1 || page > 3)
                return QHttpServerResponse(QHttpServerResponder::StatusCode::NotFound);
            // The same 80 by 60 that seed() writes into the page records.
            QImage img(80, 60, QImage::Format_RGB32);
            img.fill(kPageColours[page - 1]);
            QByteArray png;
            QBuffer b(&png);
            b.open(QIODevice::WriteOnly);
            img.save(&b, "PNG");
            return QHttpServerResponse("image/png", png);
        });
        return true;
    }
    QString url() const { return server.url(QStringLiteral("rtmp"), QStringLiteral("depo")); }
    QString dataServer() const { return files.baseUrl().toString(); }
    mediaserver::ServerSharedObject *markup() const
    {
        return server.findApplication(QStringLiteral("depo"))->sharedObject(objectName);
    }
    mediaserver::ServerSharedObject *log() const
    {
        return server.findApplication(QStringLiteral("depo"))->sharedObject(objectName + "_log");
    }
    QString imageUrl(int page) const
    {
        return dataServer() + "/nstorage/exhibitImage.php?xf=" + QString::fromLatin1(QUrl::toPercentEncoding(kHash))
            + "&page=" + QString::number(page);
    }
    // The exhibit browser's first records: pages 1 to n, no "currentPage".
    bool seed(int pages)
    {
        // Declared before the shared object that uses it, so it is destroyed after it.
        rtmp::Connection c;
        c.connect(url(), {amf::Value("writer")});
        if (!QTest::qWaitFor([&] { return c.isConnected(); }, 5000))
            return false;
        rtmp::SharedObject so(objectName, true);
        so.connect(&c);
        // Counts the server's confirmations of this client's own writes. seed(3) returns true once
        // three have come in, so a viewer that joins afterwards finds the records in place.
        int accepted = 0;
        QObject::connect(&so, &rtmp::SharedObject::sync, [&](const QList<rtmp::SyncChange> &changes) {
            for (const auto &ch : changes)
                accepted += ch.code == rtmp::SyncChange::Code::Success;
        });
        // Pages past the third get an empty address, as there is no picture for them.
        for (int n = 1; n <= pages; ++n)
            so.setProperty(markup::SharedPageData::slotName(n),
                           markup::SharedPageData(n, n <= 3 ? imageUrl(n) : QString(), 80, 60).toValue());
        return QTest::qWaitFor([&] { return accepted == pages; }, 5000);
    }
    // A shape record as the object holds it.
    static amf::Value rectRecord(const QString &id, int x)
    {
        // The first item names the properties and the rest are their values in the same order:
        // rectRecord("r1", 5) is a rect r1 at (5, 10), 20 by 20.
        return amf::Value::list({"id,className,x,y,width,height", id, "rect", x, 10, 20, 20});
    }
    int imageRequests() const { return int(files.requests().filter("exhibitImage.php").size()); }
    // Reads the server's own copy, so it shows what was stored there and not what a viewer
    // believes.
    std::optional<markup::SharedPageData> serverPage(int n) const
    {
        return markup::SharedPageData::fromValue(markup()->slot(markup::SharedPageData::slotName(n)));
    }
};

} // namespace rig
