/*
 * Keeps calendars as files in one folder and lets events be read or changed only while access is
 * authorized. No events are cached: load() parses a whole calendar, the caller changes the list in
 * memory, and save() replaces the whole file. The access check is made by granted(), called
 * directly or through calendars(), and load() creates the default calendar when its file is
 * missing. The editor's outcome arrives in editorDone(), which goes through the same add(),
 * update() and remove() as other callers.
 */
#include "CalendarStore.h"

#include "CalendarEventEditor.h"
#include "ICalendarFile.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>

namespace dev {

namespace {

// Not owned: whoever installs a store keeps it alive until another one, or nullptr, is installed.
CalendarStore *g_installed = nullptr;
const char *kAccessFile = "access";

// These names are what the access file holds, so accessFromName() has to know them. "undetermined"
// needs no case there, as it falls through to NotDetermined.
QString accessName(CalendarStore::Access a)
{
    switch (a) {
    case CalendarStore::Access::Authorized:
        return QStringLiteral("authorized");
    case CalendarStore::Access::Denied:
        return QStringLiteral("denied");
    case CalendarStore::Access::Restricted:
        return QStringLiteral("restricted");
    case CalendarStore::Access::Explain:
        return QStringLiteral("explain");
    case CalendarStore::Access::NotDetermined:
        break;
    }
    return QStringLiteral("undetermined");
}

// Empty or unknown text gives NotDetermined, so a damaged file leads to a new question and not to
// access. Trimming allows a trailing newline.
CalendarStore::Access accessFromName(const QByteArray &name)
{
    const QByteArray n = name.trimmed();
    if (n == "authorized")
        return CalendarStore::Access::Authorized;
    if (n == "denied")
        return CalendarStore::Access::Denied;
    if (n == "restricted")
        return CalendarStore::Access::Restricted;
    if (n == "explain")
        return CalendarStore::Access::Explain;
    return CalendarStore::Access::NotDetermined;
}

base::Status writeAtomically(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes to a temporary file and puts it in place of the old one only at commit(),
    // so a failure in any of the three steps leaves the old content whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return base::Error{QStringLiteral("calendar store: cannot write %1: %2").arg(path, file.errorString())};
    return {};
}

// The default prompt: a question over the active window, answered later.
void askTheUser(std::function<void(bool)> answer)
{
    auto *box = new QMessageBox(QMessageBox::Question, QObject::tr("Calendar"),
                                QObject::tr("Allow the app to use its calendar?"), QMessageBox::Yes | QMessageBox::No);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Anything but Yes answers false, closing the box with Escape included.
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, answer](int) { answer(box->clickedButton() == box->button(QMessageBox::Yes)); });
    box->open();
}

} // namespace

// A parsed calendar together with the file it came from, so save() needs no second lookup.
struct CalendarStore::Loaded {
    QString path;
    ICalendarData data;
};

CalendarStore::CalendarStore(const QString &folder, QObject *parent)
    : QObject(parent), m_folder(folder), m_prompt(askTheUser)
{
    QFile file(QDir(m_folder).filePath(QString::fromLatin1(kAccessFile)));
    // With no access file yet, the state stays NotDetermined.
    if (file.open(QIODevice::ReadOnly))
        m_access = accessFromName(file.read(64));
}

CalendarStore &CalendarStore::instance()
{
    if (g_installed)
        return *g_installed;
    // Built only when no store is installed, so a test that installs its own first does not open
    // the app's data folder.
    static CalendarStore store(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               + QStringLiteral("/calendars"));
    return store;
}

void CalendarStore::install(CalendarStore *store)
{
    g_installed = store;
}

void CalendarStore::requestAccess()
{
    // Authorized, Denied and Restricted are settled: the user is not asked again, and no signal
    // follows.
    if (m_access != Access::NotDetermined && m_access != Access::Explain)
        return;
    // The answer may come after the store is gone; the guarded pointer is then null and the answer
    // is dropped.
    QPointer<CalendarStore> self(this);
    m_prompt([self](bool yes) {
        if (self)
            self->setAccess(yes ? Access::Authorized : Access::Denied);
    });
}

void CalendarStore::setAccess(Access access)
{
    // Setting the current state again writes nothing and emits nothing.
    if (access == m_access)
        return;
    QDir().mkpath(m_folder);
    if (const auto s = writeAtomically(QDir(m_folder).filePath(QString::fromLatin1(kAccessFile)), accessName(access).toUtf8());
        !s)
        qWarning("%s", qPrintable(s.error()));
    // A failed write is only logged, and the new state still holds for this store's lifetime.
    m_access = access;
    emit accessChanged(access);
}

base::Status CalendarStore::granted() const
{
    if (m_access != Access::Authorized)
        return base::Error{QStringLiteral("calendar store: access is %1").arg(accessName(m_access))};
    return {};
}

bool CalendarStore::validId(const QString &id)
{
    // An id becomes a file name in fileOf(), so dots and slashes are not accepted: "../x" does not
    // match.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return re.match(id).hasMatch();
}

QString CalendarStore::resolve(const QString &calendarId) const
{
    return calendarId.isEmpty() ? QString::fromLatin1(kDefaultCalendarId) : calendarId;
}

QString CalendarStore::fileOf(const QString &calendarId) const
{
    return QDir(m_folder).filePath(calendarId + QStringLiteral(".ics"));
}

base::Status CalendarStore::ensureDefault() const
{
    const QString id = QString::fromLatin1(kDefaultCalendarId);
    // Only existence counts here. A default file that cannot be parsed is left alone, and load()
    // reports it.
    if (QFile::exists(fileOf(id)))
        return {};
    if (!QDir().mkpath(m_folder))
        return base::Error{QStringLiteral("calendar store: cannot make %1").arg(m_folder)};
    // The inner braces are the calendar's info, id and title, followed by an empty event list.
    return save({fileOf(id), {{id, m_defaultTitle}, {}}});
}

base::Expected<CalendarStore::Loaded> CalendarStore::load(const QString &calendarId) const
{
    // Checked before any path is built from the id.
    if (!validId(calendarId))
        return base::Error{QStringLiteral("calendar store: \"%1\" is not a calendar id").arg(calendarId)};
    if (calendarId == QLatin1String(kDefaultCalendarId)) {
        if (auto s = ensureDefault(); !s)
            return base::Error{s.error()};
    }
    QFile file(fileOf(calendarId));
    if (!file.open(QIODevice::ReadOnly))
        return base::Error{QStringLiteral("calendar store: no calendar \"%1\"").arg(calendarId)};
    auto data = ICalendarFile::parse(file.readAll(), calendarId);
    if (!data)
        return base::Error{data.error()};
    return Loaded{file.fileName(), std::move(*data)};
}

base::Status CalendarStore::save(const Loaded &calendar) const
{
    const auto text = ICalendarFile::write(calendar.data);
    if (!text)
        return base::Status(base::fail(text.error())); // the file is left as it was
    return writeAtomically(calendar.path, *text);
}

base::Expected<QList<CalendarInfo>> CalendarStore::calendars() const
{
    if (auto s = granted(); !s)
        return base::Error{s.error()};
    if (auto s = ensureDefault(); !s)
        return base::Error{s.error()};
    QList<CalendarInfo> list;
    const QStringList files = QDir(m_folder).entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        // Drops ".ics", so "work.ics" gives "work". A file such as "my plans.ics" is passed over
        // below, because a space is not allowed in an id.
        const QString id = name.chopped(4);
        if (!validId(id))
            continue;
        // The title is inside the file, so listing parses every calendar, and one that fails to
        // load fails the whole list.
        auto c = load(id);
        if (!c)
            return base::Error{c.error()};
        list << c->data.info;
    }
    return list;
}

base::Expected<QList<CalendarEvent>> CalendarStore::events(const QDateTime &from, const QDateTime &to,
                                                           const QString &calendarId) const
{
    QStringList ids;
    // calendars() checks access itself; the branch for a single calendar has to do it on its own.
    if (calendarId.isEmpty()) {
        auto all = calendars();
        if (!all)
            return base::Error{all.error()};
        for (const CalendarInfo &c : *all)
            ids << c.id;
    } else {
        if (auto s = granted(); !s)
            return base::Error{s.error()};
        ids << calendarId;
    }
    QList<CalendarEvent> found;
    for (const QString &id : ids) {
        auto c = load(id);
        if (!c)
            return base::Error{c.error()};
        for (const CalendarEvent &e : c->data.events) {
            // An event without a valid end counts as a single moment at its start.
            const QDateTime end = e.endDate.isValid() ? e.endDate : e.startDate;
            // Both limits are inclusive: for 10:00 to 11:00, an event from 09:00 to 10:00 is
            // found, and so is one that starts at 11:00.
            if (e.startDate <= to && end >= from)
                found << e;
        }
    }
    // Events with equal starts keep the order in which their calendars and files gave them.
    std::stable_sort(found.begin(), found.end(),
                     [](const CalendarEvent &a, const CalendarEvent &b) { return a.startDate < b.startDate; });
    return found;
}

std::optional<CalendarEvent> CalendarStore::event(const QString &id) const
{
    // Denied access or a failed listing gives the same empty result as an unknown id.
    auto all = calendars();
    if (!all)
        return std::nullopt;
    for (const CalendarInfo &c : *all) {
        auto loaded = load(c.id);
        if (!loaded)
            continue;
        for (const CalendarEvent &e : loaded->data.events) {
            if (e.id == id)
                return e;
        }
    }
    return std::nullopt;
}

base::Expected<QString> CalendarStore::add(const CalendarEvent &event)
{
    if (auto s = granted(); !s)
        return base::Error{s.error()};
    auto c = load(resolve(event.calendarId));
    if (!c)
        return base::Error{c.error()};
    CalendarEvent e = event;
    // The id is always a fresh one; any id the caller set is replaced.
    e.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    e.calendarId = c->data.info.id;
    c->data.events << e;
    if (auto s = save(*c); !s)
        return base::Error{s.error()};
    return e.id;
}

base::Status CalendarStore::update(const CalendarEvent &event)
{
    // Looked up by id over all calendars, since event.calendarId may already name the new
    // calendar. The access check also happens in here, through calendars().
    const auto old = event.id.isEmpty() ? std::nullopt : this->event(event.id);
    if (!old)
        return base::Error{QStringLiteral("calendar store: no event \"%1\"").arg(event.id)};
    const QString target = resolve(event.calendarId);
    if (target != old->calendarId) {
        // Moved to another calendar: written there first, then taken out of
        // the old one, so a failure on the way never loses the event.
        auto dest = load(target);
        if (!dest)
            return base::Error{dest.error()};
        CalendarEvent e = event;
        e.calendarId = dest->data.info.id;
        dest->data.events << e;
        if (auto s = save(*dest); !s)
            return s;
        // If a step from here on fails, the event is in both calendars under the same id.
        auto source = load(old->calendarId);
        if (!source)
            return base::Error{source.error()};
        source->data.events.removeIf([&](const CalendarEvent &x) { return x.id == event.id; });
        return save(*source);
    }
    auto c = load(target);
    if (!c)
        return base::Error{c.error()};
    for (CalendarEvent &e : c->data.events) {
        if (e.id == event.id) {
            // The whole event is replaced, so a field the caller left empty is emptied in the file
            // too.
            e = event;
            e.calendarId = target;
        }
    }
    return save(*c);
}

base::Status CalendarStore::remove(const QString &id)
{
    // The lookup finds which calendar holds the event and checks access on the way.
    const auto old = id.isEmpty() ? std::nullopt : event(id);
    if (!old)
        return base::Error{QStringLiteral("calendar store: no event \"%1\"").arg(id)};
    auto c = load(old->calendarId);
    if (!c)
        return base::Error{c.error()};
    c->data.events.removeIf([&](const CalendarEvent &e) { return e.id == id; });
    return save(*c);
}

bool CalendarStore::openEditor(const CalendarEvent &event, QWidget *parent)
{
    if (!granted())
        return false;
    // This cancels the earlier editor at once, so its editorClosed() comes before the
    // editorOpened() of the new one.
    if (m_editor)
        m_editor->close();
    auto *editor = new CalendarEventEditor(event, parent);
    // The guarded pointer becomes null when the editor deletes itself after closing.
    m_editor = editor;
    connect(editor, &CalendarEventEditor::done, this, [this, editor](CalendarEventEditor::Outcome outcome) {
        // The cast relies on both enums having the same order: Cancelled 0, Deleted 1, Saved 2.
        // Changing one means changing the other.
        editorDone(EditorResult(int(outcome)), editor->event());
    });
    editor->show();
    emit editorOpened();
    return true;
}

void CalendarStore::editorDone(EditorResult result, const CalendarEvent &edited)
{
    // Stays empty when a new event is cancelled; after a successful add it becomes the id the
    // store gave.
    QString id = edited.id;
    // The default status is success, so a cancelled edit skips the failure branch below.
    base::Status status;
    if (result == EditorResult::Saved) {
        if (id.isEmpty()) {
            auto added = add(edited);
            status = added ? base::Status() : base::Status(base::Error{added.error()});
            if (added)
                id = *added;
        } else {
            status = update(edited);
        }
    } else if (result == EditorResult::Deleted) {
        status = remove(id);
    }
    if (!status) {
        qWarning("%s", qPrintable(status.error()));
        result = EditorResult::Cancelled; // nothing was written
    }
    emit editorClosed(result, id);
}

} // namespace dev
