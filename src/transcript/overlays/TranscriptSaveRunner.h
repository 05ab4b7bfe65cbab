#pragma once
// The save flow of a transcript screen on screen: the save dialog in a
// pop-over centred over the screen, the delete dialog first when the store is
// full, the notice once the write has landed, an error popup when it failed
// (the screen stays as it was). The rules are TranscriptSaveFlow's.
#include "transcript/TranscriptSaveFlow.h"
#include "ui/Popup.h"

#include <QObject>
#include <QPointer>
#include <functional>

class TranscriptExport;


namespace brevaxis::overlays {

class TranscriptSaveRunner : public QObject {
    Q_OBJECT
public:
    using Rows = std::function<QList<MobileLineObject>()>;
    using Text = std::function<QString()>;

    // `rows` gives every row of the screen's list, `stampMode` the list's
    // stamp mode at that moment.
    TranscriptSaveRunner(TranscriptSaveFlow &flow, SavedTranscripts &store, TranscriptExport &exporter, Rows rows,
                         Text stampMode, QObject *parent = nullptr);

    // The "Transcript saved." notice at the save button (the control's).
    void setNotice(std::function<void()> notice) { m_notice = std::move(notice); }

    // Opens the save dialog over `over`; `saveButton` anchors the exports.
    void saveTranscript(QWidget *over, QWidget *saveButton);

    ui::Popup *savePopup() const { return m_save; }
    ui::Popup *deletePopup() const { return m_delete; }
    // The last outcome, for the screens' own follow-up.
    TranscriptSaveFlow::Outcome lastOutcome() const { return m_last; }

signals:
    void finished(const TranscriptSaveFlow::Outcome &outcome);

private:
    void act(const TranscriptSaveFlow::Outcome &outcome);
    void openDelete();

    TranscriptSaveFlow &m_flow;
    SavedTranscripts &m_store;
    TranscriptExport &m_exporter;
    Rows m_rows;
    Text m_stampMode;
    std::function<void()> m_notice;
    QPointer<QWidget> m_over;
    QPointer<QWidget> m_saveButton;
    QPointer<ui::Popup> m_save;
    QPointer<ui::Popup> m_delete;
    TranscriptSaveFlow::Outcome m_last;
};

} // namespace brevaxis::overlays
