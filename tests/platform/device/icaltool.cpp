// The calendar store's iCalendar reader and writer as a command, for the
// interop test against an iCalendar library no one here wrote:
//   icaltool write < events.json > calendar.ics
//   icaltool read < calendar.ics > events.json
// Events in JSON: [{id, title, start, end, location, url, notes, alarms}],
// times as "yyyy-MM-ddTHH:mm:ssZ", alarms as offsets in seconds.
#include "device/ICalendarFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <cstdio>
#include <cstring>

using dev::CalendarEvent;

// Input that cannot be opened gives an empty byte array, the same result as empty input.
static QByteArray readStdin()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return {};
    return in.readAll();
}

// Turns the JSON array into one calendar. Entries are read leniently: a missing key gives an empty
// string, and an array element that is not an object gives an event with empty fields. Errors go
// to stderr, because stdout is the calendar itself and may be redirected to a file.
static int write()
{
    const QJsonDocument doc = QJsonDocument::fromJson(readStdin());
    dev::ICalendarData data{{QStringLiteral("interop"), QStringLiteral("Interop")}, {}};
    for (const QJsonValue &v : doc.array()) {
        const QJsonObject o = v.toObject();
        CalendarEvent e;
        e.id = o.value("id").toString();
        e.title = o.value("title").toString();
        // Qt::ISODate takes the trailing Z as UTC. A missing or malformed time gives an invalid
        // QDateTime, not an error here.
        e.startDate = QDateTime::fromString(o.value("start").toString(), Qt::ISODate);
        e.endDate = QDateTime::fromString(o.value("end").toString(), Qt::ISODate);
        e.location = o.value("location").toString();
        e.url = o.value("url").toString();
        e.notes = o.value("notes").toString();
        for (const QJsonValue &a : o.value("alarms").toArray())
            e.alarms << a.toInt();
        data.events << e;
    }
    const auto written = dev::ICalendarFile::write(data);
    if (!written) {
        fprintf(stderr, "%s\n", qPrintable(written.error()));
        return 1;
    }
    const QByteArray &out = *written;
    // A short write counts as failure, so a truncated calendar does not end in exit code 0.
    return fwrite(out.constData(), 1, size_t(out.size()), stdout) == size_t(out.size()) ? 0 : 1;
}

// The reverse of write(). The times come from startText and endText, not from the QDateTime
// fields, so the JSON shows the parser's own text form of them.
static int read()
{
    const auto data = dev::ICalendarFile::parse(readStdin(), QStringLiteral("interop"));
    if (!data) {
        fprintf(stderr, "%s\n", qPrintable(data.error()));
        return 1;
    }
    QJsonArray events;
    for (const CalendarEvent &e : data->events) {
        QJsonArray alarms;
        for (int a : e.alarms)
            alarms.append(a);
        events.append(QJsonObject{{"id", e.id},          {"title", e.title},       {"start", e.startText},
                                  {"end", e.endText},    {"location", e.location}, {"url", e.url},
                                  {"notes", e.notes},    {"alarms", alarms}});
    }
    const QByteArray out = QJsonDocument(events).toJson(QJsonDocument::Compact);
    fwrite(out.constData(), 1, size_t(out.size()), stdout);
    return 0;
}

// Exit code 2 means wrong usage, which keeps it apart from the 1 that write() and read() return on
// failure.
int main(int argc, char **argv)
{
    if (argc == 2 && strcmp(argv[1], "write") == 0)
        return write();
    if (argc == 2 && strcmp(argv[1], "read") == 0)
        return read();
    fprintf(stderr, "usage: icaltool write|read\n");
    return 2;
}
