/*
 * Runs one session against a server and turns what happens into printed lines and an exit code.
 * start() arms the deadline and connects; when the connection succeeds, connected() launches the
 * steps asked for. m_pending counts the steps that have an end of their own, stepDone() takes one
 * off, and m_failures remembers those that went wrong. Signals and clock callbacks drive the work
 * after start() returns, and the run ends in finish(), which acts only once.
 */
#include "Probe.h"

#include "FlvFile.h"
#include "rtmp/AmfValues.h"
#include "rtmp/Connection.h"
#include "rtmp/SharedObject.h"
#include "rtmp/Stream.h"

using amf::Value;

// m_opt is declared before the printing clients and so is built first; their prefixes read m_opt,
// not the options parameter, which has been moved from by then.
Probe::Probe(Options options, QTextStream &out, QObject *parent)
    : QObject(parent),
      m_opt(std::move(options)),
      m_out(out),
      m_calls(QStringLiteral("call"), [this](const QString &l) { print(l); }),
      m_data(QStringLiteral("data ") + m_opt.play, [this](const QString &l) { print(l); }),
      m_messages(QStringLiteral("message ") + m_opt.sharedObject, [this](const QString &l) { print(l); })
{
}

// Defined here because the header only forward-declares the classes held by unique_ptr, and
// deleting them needs the full types.
Probe::~Probe() = default;

QString Probe::printable(const QString &line)
{
    QString out;
    out.reserve(line.size());
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('\\')) {
            // Doubled so that a backslash in the text cannot be mistaken for the start of an
            // escape written below.
            out += QLatin1String("\\\\");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else if (c.isHighSurrogate() && i + 1 < line.size() && line.at(i + 1).isLowSurrogate()) {
            // A surrogate pair is judged as the one character it encodes, and the extra step of i
            // passes its second half. A surrogate without a partner falls to the next branch and
            // is escaped.
            const char32_t code = QChar::surrogateToUcs4(c, line.at(i + 1));
            if (QChar::isPrint(code))
                out += line.mid(i, 2);
            else
                out += QStringLiteral("\\u{%1}").arg(uint(code), 0, 16);
            ++i;
        } else if (!c.isPrint() && c != QLatin1Char(' ')) {
            out += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
        } else {
            out += c;
        }
    }
    return out;
}

void Probe::print(const QString &line)
{
    // Qt::endl also flushes, so each line is visible as soon as it happens.
    m_out << printable(line) << Qt::endl;
}

void Probe::start()
{
    m_connection = std::make_unique<rtmp::Connection>();
    m_connection->setSettings(m_opt.settings);
    m_connection->setClient(&m_calls);
    connect(m_connection.get(), &rtmp::Connection::status, this, [this](const rtmp::StatusEvent &e) {
        QString line = QStringLiteral("status ") + e.code();
        const QString message = e.application()["message"].toString();
        if (!message.isEmpty())
            line += QStringLiteral(" message=") + message;
        // Why the connect failed: refused, name not found, certificate not
        // trusted, tunnel answer, handshake fault, no answer in time.
        const QString reason = e.info["description"].toString();
        if ((e.code() == QLatin1String(rtmp::code::ConnectFailed) || e.code() == QLatin1String(rtmp::code::ConnectClosed))
            && !reason.isEmpty())
            line += QStringLiteral(" reason=") + reason;
        print(line);
        // Any status other than success ends the run. A close while a step is still pending counts
        // as a failure.
        if (e.code() == QLatin1String(rtmp::code::ConnectSuccess))
            connected();
        else
            finish(e.code() == QLatin1String(rtmp::code::ConnectClosed) && m_pending == 0 ? 0 : 1);
    });
    connect(m_connection.get(), &rtmp::Connection::asyncError, this,
            [this](const QString &text) { print(QStringLiteral("asyncError ") + text); });
    qint64 runMs = m_opt.durationMs;
    if (!m_opt.publishFile.isEmpty()) {
        auto tags = FlvFile::read(m_opt.publishFile);
        if (!tags) {
            print(QStringLiteral("error publish ") + tags.error());
            // Deferred so that finished is not emitted from inside start().
            clk::Clock::instance().defer([this] { finish(1); }, this);
            return;
        }
        m_tags = *tags;
        if (!m_opt.publishNameGiven)
            print(QStringLiteral("publish: no --stream given, publishing under \"%1\"").arg(m_opt.publishName));
        if (!m_opt.durationGiven) {
            // Until the last tag: the run ends when publishing does; this
            // bound only stops a server that never lets it start.
            const qint64 span = m_tags.isEmpty() || !m_opt.realtime ? 0 : qint64(m_tags.last().timestamp - m_tags.first().timestamp);
            // With tags from 1000 to 61000 ms and the default duration, this is the connect
            // timeout plus 65000 ms. Without pacing the span is 0.
            runMs = m_opt.settings.connectTimeoutMs + span + m_opt.durationMs;
        }
    }
    // At the deadline a step still running (a call unanswered, tags still
    // expected) is a failure; an open-ended play simply ends.
    m_runMs = runMs;
    // Armed before connecting, so the time spent on the connection counts against the run.
    m_deadline = clk::Clock::instance().singleShot(runMs, [this] { deadlineReached(); }, this);
    m_connection->connect(m_opt.url, m_opt.connectArgs);
}

void Probe::deadlineReached()
{
    if (!m_connected) {
        print(QStringLiteral("error connect: not connected to %1 when the run's %2 ms ran out").arg(m_opt.url).arg(m_runMs));
        finish(1);
        return;
    }
    // If 10 tags were asked for and 7 came, the play step is still pending and the code is 1.
    finish(m_failures > 0 || m_pending > 0 ? 1 : 0);
}

void Probe::connected()
{
    m_connected = true;
    if (!m_opt.call.isEmpty()) {
        // Counted before the call goes out, so its answer finds the step already registered.
        ++m_pending;
        rtmp::Responder r;
        r.onResult = [this](const Value &v) {
            print(QStringLiteral("result %1 %2").arg(m_opt.call, v.debugString()));
            stepDone();
        };
        r.onStatus = [this](const Value &v) {
            QString line = QStringLiteral("error %1 %2").arg(m_opt.call, v["code"].toString());
            const QString reason = v["description"].toString();
            if (!reason.isEmpty())
                line += QStringLiteral(" reason=") + reason;
            print(line);
            // Raised before stepDone(), which may finish the run at once and reads m_failures for
            // the exit code.
            ++m_failures;
            stepDone();
        };
        m_connection->call(m_opt.call, r, m_opt.callArgs);
    }
    if (!m_opt.sharedObject.isEmpty())
        startSharedObject();
    if (!m_opt.play.isEmpty())
        startPlay();
    if (!m_opt.publishFile.isEmpty())
        startPublish();
    // With no step to wait for, connecting was the whole job. A shared object or an unlimited play
    // adds nothing to m_pending, so both are tested for separately.
    if (m_pending == 0 && m_opt.sharedObject.isEmpty() && m_opt.play.isEmpty())
        finish(m_failures > 0 ? 1 : 0);
}

void Probe::startSharedObject()
{
    m_so = std::make_unique<rtmp::SharedObject>(m_opt.sharedObject, m_opt.persistent);
    m_so->setClient(&m_messages);
    bool written = false;
    // written is captured by value, and mutable lets the lambda keep its own copy from one sync to
    // the next.
    connect(m_so.get(), &rtmp::SharedObject::sync, this, [this, written](const QList<rtmp::SyncChange> &changes) mutable {
        QStringList parts;
        for (const rtmp::SyncChange &c : changes) {
            QString p = rtmp::SyncChange::codeText(c.code);
            if (!c.name.isEmpty())
                p += QLatin1Char(':') + c.name + QLatin1Char('=') + m_so->property(c.name).debugString();
            parts << p;
        }
        print(QStringLiteral("sync %1 %2").arg(m_opt.sharedObject, parts.join(QLatin1Char(' '))));
        if (!written) {
            // Set before the writes, so a sync that they cause does not start them again.
            written = true;
            for (const auto &[slot, value] : m_opt.slotWrites)
                m_so->setProperty(slot, value);
        }
    });
    connect(m_so.get(), &rtmp::SharedObject::status, this, [this](const rtmp::StatusEvent &e) {
        print(QStringLiteral("so-status %1 %2").arg(m_opt.sharedObject, e.code()));
    });
    m_so->connect(m_connection.get());
}

void Probe::startPlay()
{
    // Only a play with a tag limit has an end to wait for.
    if (m_opt.maxTags > 0)
        ++m_pending;
    m_player = std::make_unique<rtmp::Stream>(m_connection.get());
    m_player->setClient(&m_data);
    auto onTag = [this](const rtmp::FlvTag &t) {
        m_report.add(t);
        // The equality makes this fire once: with a limit of 10, the tenth tag ends the step and
        // an eleventh, arriving while other steps run, does not end it again.
        if (m_opt.maxTags > 0 && m_report.count(rtmp::FlvTag::Audio) + m_report.count(rtmp::FlvTag::Video) == m_opt.maxTags)
            stepDone();
    };
    connect(m_player.get(), &rtmp::Stream::audioTag, this, onTag);
    connect(m_player.get(), &rtmp::Stream::videoTag, this, onTag);
    connect(m_player.get(), &rtmp::Stream::status, this, [this](const rtmp::StatusEvent &e) {
        print(QStringLiteral("stream %1 status %2").arg(m_opt.play, e.code()));
    });
    m_player->play(m_opt.play);
}

void Probe::startPublish()
{
    ++m_pending;
    m_publisher = std::make_unique<rtmp::Stream>(m_connection.get());
    connect(m_publisher.get(), &rtmp::Stream::status, this, [this](const rtmp::StatusEvent &e) {
        print(QStringLiteral("stream %1 status %2").arg(m_opt.publishName, e.code()));
        if (e.code() == QLatin1String(rtmp::code::PublishStart) && !m_pacer.isActive()) {
            m_publishStart = clk::Clock::instance().nowMs();
            // The pacer is started before the first publishDue(), which stops it when all tags go
            // out at once. In the other order it would keep ticking and report the end again. The
            // direct call sends the first tags without waiting 10 ms.
            m_pacer = clk::Clock::instance().repeating(10, [this] { publishDue(); }, this);
            publishDue();
        } else if (e.isError()) {
            ++m_failures;
            stepDone();
        }
    });
    m_publisher->publish(m_opt.publishName);
}

void Probe::publishDue()
{
    const qint64 elapsed = clk::Clock::instance().nowMs() - m_publishStart;
    const quint32 base = m_tags.isEmpty() ? 0 : m_tags.first().timestamp;
    while (m_nextTag < m_tags.size()) {
        const rtmp::FlvTag &t = m_tags[m_nextTag];
        // Times count from the first tag: if that is at 1000, a tag at 1080 is due after 80 ms.
        // The loop sends everything due, so a late tick catches up.
        if (m_opt.realtime && qint64(t.timestamp - base) > elapsed)
            return;
        if (t.type == rtmp::FlvTag::Script) {
            // A script body that does not decode or is empty is not sent, yet it still counts in
            // the printed tags= total.
            auto values = rtmp::AmfValues::decode(t.data, false);
            if (values && !values->isEmpty())
                m_publisher->send(QStringLiteral("@setDataFrame"), *values);
        } else {
            m_publisher->writeTag(t);
        }
        ++m_nextTag;
    }
    // Stopped before the wait below, during which further ticks would each report the end again.
    // The step stays pending until that wait is over.
    m_pacer.stop();
    print(QStringLiteral("published %1 tags=%2").arg(m_opt.publishName).arg(m_tags.size()));
    // Let the last bytes leave before the stream closes.
    m_linger = clk::Clock::instance().singleShot(300, [this] { stepDone(); }, this);
}

void Probe::stepDone()
{
    --m_pending;
    // These have no end of their own, so they keep the run going until the deadline or a closed
    // connection, even when the counted steps are done.
    const bool openEnded = !m_opt.sharedObject.isEmpty() || (!m_opt.play.isEmpty() && m_opt.maxTags == 0);
    if (m_pending <= 0 && !openEnded)
        finish(m_failures > 0 ? 1 : 0);
}

void Probe::finish(int code)
{
    // A later end, such as the linger timer firing after the deadline, stops here, so the report
    // and the signal come once.
    if (m_done)
        return;
    m_done = true;
    m_deadline.stop();
    m_pacer.stop();
    if (m_player)
        print(QStringLiteral("stream %1 %2").arg(m_opt.play, m_report.toString()));
    // Detaches this object from the connection's signals, so no status is printed after the
    // report.
    if (m_connection)
        m_connection->disconnect(this);
    emit finished(code);
}
