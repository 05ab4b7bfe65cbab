#pragma once
// The probe's run: connect through the RTMP client layer, then any of play a
// stream, publish an FLV file's tags, call a method, join a shared object;
// one output line per status code, received call, shared-object sync, and per
// played stream a report of codecs, tag counts and timestamps.
#include "PlayReport.h"
#include "PrintingClient.h"
#include "clock/Clock.h"
#include "rtmp/ConnectionSettings.h"
#include "rtmp/FlvTag.h"

#include <QObject>
#include <QTextStream>
#include <memory>

namespace rtmp {
class Connection;
class SharedObject;
class Stream;
}

class Probe : public QObject {
    Q_OBJECT
public:
    struct Options {
        QString url;
        QList<amf::Value> connectArgs;
        QString play;               // stream to play
        int maxTags = 0;            // stop playing after this many tags (0: run for durationMs)
        QString publishFile;        // FLV file whose tags to publish
        QString publishName;
        bool realtime = true;       // pace published tags by their timestamps
        QString call;
        QList<amf::Value> callArgs;
        QString sharedObject;
        bool persistent = false;
        QList<std::pair<QString, amf::Value>> slotWrites;
        int durationMs = 5000;      // the longest the probe stays connected
        rtmp::ConnectionSettings settings = rtmp::ConnectionSettings::defaults();
    };

    Probe(Options options, QTextStream &out, QObject *parent = nullptr);
    ~Probe() override;

    void start();

signals:
    // The run is over; 0 when every asked step succeeded.
    void finished(int exitCode);

private:
    void print(const QString &line);
    void connected();
    void startPlay();
    void startPublish();
    void publishDue();
    void startSharedObject();
    void stepDone();
    void finish(int code);

    Options m_opt;
    QTextStream &m_out;
    PrintingClient m_calls;
    PrintingClient m_data;
    PrintingClient m_messages;
    std::unique_ptr<rtmp::Connection> m_connection;
    std::unique_ptr<rtmp::Stream> m_player;
    std::unique_ptr<rtmp::Stream> m_publisher;
    std::unique_ptr<rtmp::SharedObject> m_so;
    PlayReport m_report;
    QList<rtmp::FlvTag> m_tags;
    qsizetype m_nextTag = 0;
    qint64 m_publishStart = 0;
    clk::Timer m_pacer;
    clk::Timer m_deadline;
    clk::Timer m_linger;
    int m_pending = 0;     // steps still running
    int m_failures = 0;
    bool m_done = false;
};
