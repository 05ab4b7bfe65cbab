/*
 * Carries a save from dialog to outcome. Committing the save dialog hands title, rows and stamp
 * mode to the flow, and act() turns the outcome it returns into the next step. When the flow needs
 * room, the delete dialog opens, and committing that asks the flow to store again, with the new
 * outcome going back through act(). This can repeat until the flow gives another outcome or the
 * user cancels.
 */
#include "TranscriptSaveRunner.h"

#include "DeleteTranscript.h"
#include "SaveTranscript.h"
#include "shell/brevaxis/overlays/ErrorPopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "transcript/TranscriptExport.h"
#include "ui/Popup.h"
#include "ui/View.h"
#include "ui/ViewNavigator.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace brevaxis::overlays {

namespace {

// A pop-over holding `content`, centred over `over`, not modal.
ui::Popup *centredPopup(QWidget *content, QWidget *over)
{
    auto *popup = new ui::Popup;
    auto *box = new QVBoxLayout(popup);
    box->setContentsMargins(0, 0, 0, 0);
    content->setParent(popup);
    box->addWidget(content);
    popup->open(over, false);
    // The size is settled before centring, because the position depends on it.
    popup->adjustSize();
    popup->centerOverOwner();
    return popup;
}

QRect anchorRect(QWidget *w)
{
    // In global coordinates; a button that no longer exists gives an empty rectangle.
    return w ? QRect(w->mapToGlobal(QPoint(0, 0)), w->size()) : QRect();
}

} // namespace

TranscriptSaveRunner::TranscriptSaveRunner(TranscriptSaveFlow &flow, SavedTranscripts &store,
                                           TranscriptExport &exporter, Rows rows, Text stampMode, QObject *parent)
    : QObject(parent), m_flow(flow), m_store(store), m_exporter(exporter), m_rows(std::move(rows)),
      m_stampMode(std::move(stampMode))
{
}

void TranscriptSaveRunner::saveTranscript(QWidget *over, QWidget *saveButton)
{
    // Closing with false makes the earlier dialog's handler return without saving.
    if (m_save) {
        m_save->close(false);
    }
    m_over = over;
    m_saveButton = saveButton;
    auto *dialog = new SaveTranscript;
    dialog->ti_TranscriptTitle->setText(m_flow.currentTitle());
    dialog->setAllowSave(m_flow.allowSave());
    dialog->setAllowExport(m_flow.allowExport());
    m_save = centredPopup(dialog, over);
    dialog->setCaller(m_save);
    // Guarded, because the dialog may be gone by the time its pop-over reports closing.
    QPointer<SaveTranscript> field(dialog);
    connect(m_save, &ui::Popup::closed, this, [this, field](bool commit, const amf::Value &value) {
        if (!commit || !field) {
            return;
        }
        const QString title = field->ti_TranscriptTitle->text();
        // Rows and stamp mode are fetched at commit, so changes made while the dialog was open are
        // included.
        act(m_flow.commit(title, value.isString() ? value.toString() : QString(), m_rows(), m_stampMode(), m_exporter,
                          anchorRect(m_saveButton)));
    });
}

void TranscriptSaveRunner::openDelete()
{
    if (m_delete) {
        m_delete->close(false);
    }
    auto *dialog = new DeleteTranscript(m_store);
    m_delete = centredPopup(dialog, m_over);
    dialog->setCaller(m_delete);
    connect(m_delete, &ui::Popup::closed, this, [this](bool commit) {
        // Cancelling the deletion stores nothing and emits no further finished().
        if (commit) {
            act(m_flow.storeNow(m_rows()));
        }
    });
}

void TranscriptSaveRunner::act(const TranscriptSaveFlow::Outcome &outcome)
{
    using Kind = TranscriptSaveFlow::Outcome::Kind;
    m_last = outcome;
    switch (outcome.kind) {
    case Kind::NeedsRoom:
        // Returns while the dialog is still open, so finished() goes out with NeedsRoom now and
        // again with the outcome of the retry.
        openDelete();
        break;
    case Kind::Saved:
        if (!outcome.message.isEmpty() && m_notice) {
            m_notice();
        }
        break;
    case Kind::Failed: {
        auto *app = meetingApp_Tellarion_Android::instance();
        // The active view is preferred, as the user may have left the screen that started the
        // save. With neither view nor screen, no popup opens but finished() is still emitted.
        QWidget *screen = app && app->navigator() && app->navigator()->activeView()
            ? static_cast<QWidget *>(app->navigator()->activeView())
            : m_over.data();
        if (screen) {
            auto *popup = new ErrorPopup;
            popup->open(screen);
            popup->lbl_Message->setText(outcome.message);
        }
        break;
    }
    case Kind::Exported:
    case Kind::Nothing:
        break;
    }
    emit finished(outcome);
}

} // namespace brevaxis::overlays
