// The iCalendar reader and writer over libical: the calendar module's code
// (libtell_icalendar.so), or linked into a program that installs it.
#include "ICalendarOps.h"

#include <QTimeZone>
#include <libical/ical.h>

#include <memory>

namespace dev {

namespace {

const char *kNameProperty = "X-WR-CALNAME";

struct ComponentFree {
    void operator()(icalcomponent *c) const { icalcomponent_free(c); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

QString text(const char *s)
{
    return s ? QString::fromUtf8(s) : QString();
}

// A time whose fields are out of range ("month 40") reads as no time: libical
// would roll it over into a year past 9999, which it then writes in a form
// it cannot read back, and the whole calendar would stop reading.
bool inRange(const icaltimetype &t)
{
    if (t.year < 1 || t.year > 9999 || t.month < 1 || t.month > 12 || t.day < 1
        || t.day > icaltime_days_in_month(t.month, t.year))
        return false;
    return t.is_date || (t.hour >= 0 && t.hour < 24 && t.minute >= 0 && t.minute < 60 && t.second >= 0 && t.second <= 60);
}

QDateTime moment(icaltimetype t)
{
    if (icaltime_is_null_time(t) || !icaltime_is_valid_time(t) || !inRange(t))
        return {};
    const QDateTime d = QDateTime::fromSecsSinceEpoch(
        qint64(icaltime_as_timet_with_zone(t, icaltimezone_get_utc_timezone())), QTimeZone::utc());
    return d.date().year() >= 1 && d.date().year() <= 9999 ? d : QDateTime();
}

icaltimetype icalMoment(const QDateTime &d)
{
    return icaltime_from_timet_with_zone(time_t(d.toSecsSinceEpoch()), 0, icaltimezone_get_utc_timezone());
}

// Values are written so that the file reads again: a text value's line
// breaks go out escaped, but a lone carriage return would go out as it is and
// end the line, so every break becomes "\n" (an address, not a text value,
// keeps none); and a value of blanks alone makes the line malformed, so
// values are trimmed (reading drops those blanks anyway). Every other control
// character (C0 but the tab, DEL, C1) is dropped: libical writes it as it is,
// and the line no longer reads.
enum class Value { Text, Address };

void addText(icalcomponent *c, icalproperty *(*make)(const char *), QString value, Value kind = Value::Text)
{
    value.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    value.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\n' && u != u'\t') || (u >= 0x7f && u <= 0x9f);
    });
    if (kind == Value::Address)
        value.remove(u'\n');
    value = value.trimmed();
    if (!value.isEmpty())
        icalcomponent_add_property(c, make(value.toUtf8().constData()));
}

CalendarEvent readEvent(icalcomponent *e, const QString &calendarId)
{
    CalendarEvent ev;
    ev.id = text(icalcomponent_get_uid(e));
    ev.title = text(icalcomponent_get_summary(e));
    ev.startDate = moment(icalcomponent_get_dtstart(e));
    ev.endDate = moment(icalcomponent_get_dtend(e));
    ev.location = text(icalcomponent_get_location(e));
    ev.notes = text(icalcomponent_get_description(e));
    if (icalproperty *url = icalcomponent_get_first_property(e, ICAL_URL_PROPERTY))
        ev.url = text(icalproperty_get_url(url));
    ev.calendarId = calendarId;
    for (icalcomponent *a = icalcomponent_get_first_component(e, ICAL_VALARM_COMPONENT); a;
         a = icalcomponent_get_next_component(e, ICAL_VALARM_COMPONENT)) {
        if (icalproperty *trigger = icalcomponent_get_first_property(a, ICAL_TRIGGER_PROPERTY))
            ev.alarms << icaldurationtype_as_int(icalproperty_get_trigger(trigger).duration);
    }
    ev.startText = CalendarEvent::textForm(ev.startDate);
    ev.endText = CalendarEvent::textForm(ev.endDate);
    return ev;
}

base::Expected<ICalendarData> parse(const QByteArray &bytes, const QString &calendarId)
{
    Component root(icalparser_parse_string(bytes.constData()));
    if (!root)
        return base::Error{QStringLiteral("calendar \"%1\": not iCalendar text").arg(calendarId)};
    icalcomponent *cal = root.get();
    if (icalcomponent_isa(cal) == ICAL_XROOT_COMPONENT)
        cal = icalcomponent_get_first_component(cal, ICAL_VCALENDAR_COMPONENT);
    if (!cal || icalcomponent_isa(cal) != ICAL_VCALENDAR_COMPONENT)
        return base::Error{QStringLiteral("calendar \"%1\": no VCALENDAR").arg(calendarId)};
    if (const int errors = icalcomponent_count_errors(cal); errors > 0)
        return base::Error{QStringLiteral("calendar \"%1\": %2 malformed lines").arg(calendarId).arg(errors)};
    ICalendarData data;
    data.info.id = calendarId;
    for (icalproperty *p = icalcomponent_get_first_property(cal, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(cal, ICAL_X_PROPERTY)) {
        if (qstrcmp(icalproperty_get_x_name(p), kNameProperty) == 0)
            data.info.title = text(icalproperty_get_x(p));
    }
    for (icalcomponent *e = icalcomponent_get_first_component(cal, ICAL_VEVENT_COMPONENT); e;
         e = icalcomponent_get_next_component(cal, ICAL_VEVENT_COMPONENT))
        data.events << readEvent(e, calendarId);
    return data;
}

QByteArray write(const ICalendarData &data)
{
    Component cal(icalcomponent_new(ICAL_VCALENDAR_COMPONENT));
    icalcomponent_add_property(cal.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(cal.get(), icalproperty_new_prodid("-//Tellarion//Calendar//EN"));
    if (!data.info.title.trimmed().isEmpty()) {
        // An unescaped value: a line break would end it.
        const QString title = QString(data.info.title).replace(u'\r', u' ').replace(u'\n', u' ').trimmed();
        icalproperty *name = icalproperty_new_x(title.toUtf8().constData());
        icalproperty_set_x_name(name, kNameProperty);
        icalcomponent_add_property(cal.get(), name);
    }
    for (const CalendarEvent &ev : data.events) {
        icalcomponent *e = icalcomponent_new(ICAL_VEVENT_COMPONENT);
        addText(e, icalproperty_new_uid, ev.id);
        icalcomponent_add_property(e, icalproperty_new_dtstamp(icalMoment(QDateTime::currentDateTimeUtc())));
        addText(e, icalproperty_new_summary, ev.title);
        if (ev.startDate.isValid())
            icalcomponent_add_property(e, icalproperty_new_dtstart(icalMoment(ev.startDate)));
        if (ev.endDate.isValid())
            icalcomponent_add_property(e, icalproperty_new_dtend(icalMoment(ev.endDate)));
        addText(e, icalproperty_new_location, ev.location);
        addText(e, icalproperty_new_url, ev.url, Value::Address);
        addText(e, icalproperty_new_description, ev.notes);
        for (int offset : ev.alarms) {
            icalcomponent *a = icalcomponent_new(ICAL_VALARM_COMPONENT);
            icalcomponent_add_property(a, icalproperty_new_action(ICAL_ACTION_DISPLAY));
            icaltriggertype trigger{};
            trigger.time = icaltime_null_time();
            trigger.duration = icaldurationtype_from_int(offset);
            icalcomponent_add_property(a, icalproperty_new_trigger(trigger));
            addText(a, icalproperty_new_description, ev.title.isEmpty() ? QStringLiteral("Event") : ev.title);
            icalcomponent_add_component(e, a);
        }
        icalcomponent_add_component(cal.get(), e);
    }
    char *out = icalcomponent_as_ical_string_r(cal.get());
    QByteArray bytes(out);
    icalmemory_free_buffer(out);
    return bytes;
}

const ICalendarOps kOps{parse, write};

} // namespace

const ICalendarOps *iCalendarCodec()
{
    return &kOps;
}

} // namespace dev
