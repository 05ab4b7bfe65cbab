#pragma once
// The delete dialog a save opens when the store already holds its limit:
// the stored transcripts, one of which the user deletes (after a question) to
// make room. Closes its pop-over with commit after a deletion that landed,
// without commit on Cancel; a deletion that fails says why and stays open.
#include "ui/Callout.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;
class SavedTranscripts;


namespace brevaxis::overlays {

class DeleteTranscript : public QWidget {
    Q_OBJECT
public:
    static inline const QString QUESTION = QStringLiteral("Are you sure you want to delete this transcript?");

    explicit DeleteTranscript(SavedTranscripts &store, QWidget *parent = nullptr);

    void setCaller(ui::Popup *caller) { m_caller = caller; }
    ui::Callout *question() const { return m_question; }

    QLabel *lbl_Heading;
    QListWidget *li_Transcripts;
    QPushButton *deleteStored_btn;
    QPushButton *cancelStored_btn;
    QLabel *lbl_Error;

private:
    void ask();
    void deleteSelected();

    SavedTranscripts &m_store;
    QPointer<ui::Popup> m_caller;
    QPointer<ui::Callout> m_question;
};

} // namespace brevaxis::overlays
