/*
 * Builds a form from a copy of an event and turns every way of ending the dialog into one done()
 * signal. The buttons, reject() and closeEvent() all lead to finish(), which signals first and
 * closes afterwards, so a listener can still read event() from the live fields.
 */
#include "CalendarEventEditor.h"

#include <QCloseEvent>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dev {

CalendarEventEditor::CalendarEventEditor(const CalendarEvent &event, QWidget *parent)
    : QDialog(parent), m_event(event)
{
    setWindowTitle(event.id.isEmpty() ? tr("New event") : tr("Edit event"));
    // The dialog deletes itself once closed, so a pointer kept to it must be a guarded one.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *form = new QFormLayout;
    const auto line = [&](const char *name, const QString &text) {
        auto *edit = new QLineEdit(text, this);
        edit->setObjectName(QString::fromLatin1(name));
        return edit;
    };
    const auto when = [&](const char *name, const QDateTime &d) {
        // Moments are shown and edited in local time, whatever time zone the event came with.
        auto *edit = new QDateTimeEdit(d.toLocalTime(), this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setCalendarPopup(true);
        return edit;
    };
    m_title = line("title", event.title);
    m_start = when("start", event.startDate);
    m_end = when("end", event.endDate);
    m_location = line("location", event.location);
    m_url = line("url", event.url);
    m_notes = new QPlainTextEdit(event.notes, this);
    m_notes->setObjectName(QStringLiteral("notes"));
    form->addRow(tr("Title"), m_title);
    form->addRow(tr("Starts"), m_start);
    form->addRow(tr("Ends"), m_end);
    form->addRow(tr("Location"), m_location);
    form->addRow(tr("Link"), m_url);
    form->addRow(tr("Notes"), m_notes);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *save = buttons->addButton(QDialogButtonBox::Save);
    save->setObjectName(QStringLiteral("save"));
    QPushButton *cancel = buttons->addButton(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(save, &QPushButton::clicked, this, [this] { finish(Outcome::Saved); });
    connect(cancel, &QPushButton::clicked, this, [this] { finish(Outcome::Cancelled); });
    // An event with an empty id is not in the store yet, so there is nothing to delete.
    if (!event.id.isEmpty()) {
        QPushButton *remove = buttons->addButton(tr("Delete"), QDialogButtonBox::DestructiveRole);
        remove->setObjectName(QStringLiteral("delete"));
        connect(remove, &QPushButton::clicked, this, [this] { finish(Outcome::Deleted); });
    }
    auto *column = new QVBoxLayout(this);
    column->addLayout(form);
    column->addWidget(buttons);
}

CalendarEvent CalendarEventEditor::event() const
{
    // Starting from the copy keeps what the form has no field for: the id, the calendar and the
    // alarms.
    CalendarEvent e = m_event;
    e.title = m_title->text();
    e.startDate = m_start->dateTime();
    e.endDate = m_end->dateTime();
    e.location = m_location->text();
    e.url = m_url->text();
    e.notes = m_notes->toPlainText();
    return e;
}

void CalendarEventEditor::finish(Outcome outcome)
{
    // close() below comes back here through closeEvent() with Cancelled; the flag drops that
    // second outcome.
    if (m_finished)
        return;
    // Set before the signal, so a listener that closes the editor cannot cause another one.
    m_finished = true;
    emit done(outcome);
    close();
}

void CalendarEventEditor::reject()
{
    // The Escape key arrives here and counts as Cancel.
    finish(Outcome::Cancelled);
}

void CalendarEventEditor::closeEvent(QCloseEvent *e)
{
    finish(Outcome::Cancelled); // closing the window cancels
    e->accept();
}

} // namespace dev
