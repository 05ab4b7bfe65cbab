#pragma once
// The calendar store's event editor: title, start, end, location, link and
// notes, with Save, Delete (for an existing event) and Cancel. Non-modal;
// reports its outcome once through done() and then closes.
#include "CalendarEvent.h"

#include <QDialog>

class QDateTimeEdit;
class QLineEdit;
class QPlainTextEdit;

namespace dev {

class CalendarEventEditor : public QDialog {
    Q_OBJECT
public:
    enum class Outcome { Cancelled, Deleted, Saved };

    explicit CalendarEventEditor(const CalendarEvent &event, QWidget *parent = nullptr);
    CalendarEvent event() const; // with the user's changes

signals:
    void done(dev::CalendarEventEditor::Outcome outcome);

protected:
    void closeEvent(QCloseEvent *e) override;
    void reject() override;

private:
    void finish(Outcome outcome);

    CalendarEvent m_event;
    QLineEdit *m_title;
    QDateTimeEdit *m_start;
    QDateTimeEdit *m_end;
    QLineEdit *m_location;
    QLineEdit *m_url;
    QPlainTextEdit *m_notes;
    bool m_finished = false;
};

} // namespace dev
