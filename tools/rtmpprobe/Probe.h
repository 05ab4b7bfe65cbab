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
        QString publishName = QStringLiteral("probe");
        bool publishNameGiven = false;
        bool realtime = true;       // pace published tags by their timestamps
        QString call;
        QList<amf::Value> callArgs;
        QString sharedObject;
        bool persistent = false;
        QList<std::pair<QString, amf::Value>> slotWrites;
        // The longest the probe stays connected. When publishing without a
        // given duration, the run lasts until the file's last tag is sent
        // (bounded by the connect time, the file's length and this much more).
        int durationMs = 5000;
        bool durationGiven = false;
        rtmp::ConnectionSettings settings = rtmp::ConnectionSettings::defaults();
    };

    Probe(Options options, QTextStream &out, QObject *parent = nullptr);
    ~Probe() override;

    void start();

    // The line as printed: control bytes and other characters that are not
    // printable become \xNN or \u{N} escapes, a backslash "\\", so the output
    // stays text (servers pad metadata texts with NUL bytes).
    static QString printable(const QString &line);

signals:
    // The run is over; 0 when every asked step succeeded.
    void finished(int exitCode);

private:
    void print(const QString &line);
    void deadlineReached();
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
    bool m_connected = false;
    qint64 m_runMs = 0;
};
