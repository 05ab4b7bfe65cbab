/*
 * Lets the user pick one stored transcript and deletes it once a question has been answered with
 * Yes. The list's selection joins the steps: it enables Delete, stays in place while the question
 * is up and is read when the deletion runs. The result goes back through the pop-over given to
 * setCaller, so that has to be set before the dialog can close itself.
 */
#include "DeleteTranscript.h"

#include "shell/brevaxis/overlays/QuestionPopup.h"
#include "transcript/SavedTranscripts.h"
#include "ui/Callout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevaxis::overlays {

DeleteTranscript::DeleteTranscript(SavedTranscripts &store, QWidget *parent) : QWidget(parent), m_store(store)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(20, 20, 20, 20);
    lbl_Heading = new QLabel(
        QStringLiteral("Only %1 transcripts can be kept on this device. Delete one to save this transcript.")
            .arg(store.maxTranscripts()),
        this);
    lbl_Heading->setObjectName(QStringLiteral("lbl_Heading"));
    lbl_Heading->setWordWrap(true);
    col->addWidget(lbl_Heading);
    li_Transcripts = new QListWidget(this);
    li_Transcripts->setObjectName(QStringLiteral("li_Transcripts"));
    li_Transcripts->setSelectionMode(QAbstractItemView::SingleSelection);
    // The label is what the user sees; the text under UserRole is what deleteTranscript gets, so
    // rows with equal labels stay distinct.
    for (const amf::Value &item : store.transcriptList()) {
        auto *row = new QListWidgetItem(item[u"label"].toString(), li_Transcripts);
        row->setData(Qt::UserRole, item[u"data"].toString());
    }
    li_Transcripts->clearSelection();
    // No row starts chosen, so pressing Delete at once can't remove anything. The selection
    // handler is connected further down and doesn't see this clearing, which is why the button is
    // disabled by a call of its own.
    li_Transcripts->setCurrentRow(-1);
    col->addWidget(li_Transcripts, 1);
    lbl_Error = new QLabel(this);
    lbl_Error->setObjectName(QStringLiteral("lbl_Error"));
    // The message carries a file name and a reason from the store; as plain text, angle brackets
    // in them are not read as markup.
    lbl_Error->setTextFormat(Qt::PlainText);
    lbl_Error->setWordWrap(true);
    lbl_Error->hide();
    col->addWidget(lbl_Error);
    auto *row = new QHBoxLayout;
    deleteStored_btn = new QPushButton(QStringLiteral("Delete"), this);
    deleteStored_btn->setObjectName(QStringLiteral("deleteStored_btn"));
    deleteStored_btn->setEnabled(false);
    cancelStored_btn = new QPushButton(QStringLiteral("Cancel"), this);
    cancelStored_btn->setObjectName(QStringLiteral("cancelStored_btn"));
    row->addWidget(deleteStored_btn);
    row->addWidget(cancelStored_btn);
    col->addLayout(row);

    connect(li_Transcripts, &QListWidget::itemSelectionChanged, this,
            [this] { deleteStored_btn->setEnabled(!li_Transcripts->selectedItems().isEmpty()); });
    connect(deleteStored_btn, &QPushButton::clicked, this, &DeleteTranscript::ask);
    connect(cancelStored_btn, &QPushButton::clicked, this, [this] {
        if (m_caller) {
            m_caller->close(false);
        }
    });
}

void DeleteTranscript::ask()
{
    // A second press keeps the question already up; once that has closed, a press makes a new one.
    if (m_question && m_question->isOpen()) {
        return;
    }
    m_question = new ui::Callout;
    auto *question = new QuestionPopup;
    question->lbl_Message->setText(QUESTION);
    question->setCaller(m_question);
    m_question->setContent(question);
    m_question->setHorizontalPosition(ui::CalloutPosition::Middle);
    m_question->setVerticalPosition(ui::CalloutPosition::Before);
    // The bool is ignored and the answer text alone decides: anything but exactly Yes, such as an
    // empty answer, deletes nothing.
    connect(m_question, &ui::Popup::closed, this, [this](bool, const amf::Value &answer) {
        if (answer.toString() == QLatin1String("Yes")) {
            deleteSelected();
        }
    });
    m_question->open(deleteStored_btn, false);
}

void DeleteTranscript::deleteSelected()
{
    const QList<QListWidgetItem *> selected = li_Transcripts->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    QString error;
    // The store tells the reason by signal while deleteTranscript runs, and the last one reported
    // is kept. The handler writes to a local variable by reference, so it must be disconnected
    // before this method returns.
    const auto failed = connect(&m_store, &SavedTranscripts::writeFailed, this,
                                [&](const QString &file, const QString &why) { error = file + QStringLiteral(": ") + why; });
    const bool deleted = m_store.deleteTranscript(selected.first()->data(Qt::UserRole).toString());
    disconnect(failed);
    if (!deleted) {
        // With file "a.dat" and reason "locked" the text ends in "deleted (a.dat: locked)."; with
        // no reason reported it ends in "deleted."
        lbl_Error->setText(QStringLiteral("The transcript could not be deleted%1").arg(error.isEmpty() ? QStringLiteral(".") : QStringLiteral(" (") + error + QStringLiteral(").")));
        lbl_Error->show();
        return;
    }
    if (m_caller) {
        m_caller->close(true);
    }
}

} // namespace brevaxis::overlays
