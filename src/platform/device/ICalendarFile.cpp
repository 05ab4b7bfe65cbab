/*
 * Hands parsing and writing to a table of functions, either an installed one or one from a module
 * loaded on first use. ops() chooses on each call, and when there is no table both operations
 * return an error with the calendar's id and the reason loading failed.
 */
#include "ICalendarFile.h"

#include "base/AppModule.h"
#include "ical/ICalendarOps.h"


namespace dev {

namespace {

// Not owned: the table must stay alive while installed, and nullptr goes back to the module.
const ICalendarOps *g_installed = nullptr;

using Loaded = base::AppModule::Loaded<ICalendarOps>;

// The module, loaded once, on the first call that needs it.
const Loaded &module()
{
#ifdef TELL_ICALENDAR_MODULE_PATH
    static const base::AppModule where{"TELL_ICALENDAR_MODULE", QStringLiteral(TELL_ICALENDAR_MODULE_NAME),
                                        QStringLiteral(TELL_ICALENDAR_INSTALL_DIR), QStringLiteral(TELL_ICALENDAR_MODULE_PATH)};
#else
    static const base::AppModule where{"TELL_ICALENDAR_MODULE", QString(), QString(), QString()};
#endif
    // The result is kept even when loading fails, so it is not tried again in this process.
    static const Loaded loaded = where.load<ICalendarOps>("tell_icalendar_ops", "calendar:");
    return loaded;
}

const ICalendarOps *ops(QString *error)
{
    // Checked first, so an installed table keeps the module from being loaded.
    if (g_installed)
        return g_installed;
    const Loaded &l = module();
    *error = l.error;
    return l.ops;
}

} // namespace

void ICalendarFile::install(const ICalendarOps *ops)
{
    g_installed = ops;
}

base::Expected<ICalendarData> ICalendarFile::parse(const QByteArray &text, const QString &calendarId)
{
    QString error;
    if (const ICalendarOps *o = ops(&error))
        return o->parse(text, calendarId);
    return base::Error{QStringLiteral("calendar \"%1\": calendars cannot be read here (%2)").arg(calendarId, error)};
}

base::Expected<QByteArray> ICalendarFile::write(const ICalendarData &data)
{
    QString error;
    if (const ICalendarOps *o = ops(&error))
        return o->write(data);
    return base::Error{QStringLiteral("calendar \"%1\": calendars cannot be written here (%2)").arg(data.info.id, error)};
}

} // namespace dev
