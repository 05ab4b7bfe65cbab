#pragma once
// The markup report: the text of every marked transcript line, with the
// chosen number of lines before and after each run, in a pop-over that covers
// the screen. From it the user changes the number of adjacent lines, clears
// all marks (after a question), and on the saved-transcript reader shares the
// report as "TranscriptMarkup.txt". It closes its pop-over when the
// application exits the meeting ("ExitApp").
#include "transcript/MarkupReport.h"
#include "ui/Callout.h"

#include <QPointer>
#include <QWidget>

class MarkupReportSource;
class QPlainTextEdit;
class QPushButton;
class ShareSheet;


namespace brevaxis::overlays {

class StenoMarkupSummary : public QWidget {
    Q_OBJECT
public:
    static inline const QString CLEAR_QUESTION = QStringLiteral("Are you sure you want to clear all highlights?");

    // `source` is the report's transcript screen; `sheet` and `storage` take
    // the shared file (the reader's).
    StenoMarkupSummary(MarkupReportSource *source, ShareSheet *sheet, const storage::Storage &storage,
                       QWidget *parent = nullptr);
    ~StenoMarkupSummary() override;

    QList<MarkupRecord> markupDetails() const { return m_details; }
    void setMarkupDetails(const QList<MarkupRecord> &details) { m_details = details; }
    void setCaller(ui::Popup *caller);

    QString summaryText() const { return s_SummaryTxt; }
    // The file shared last (its full path), or why sharing failed.
    QString lastShareResult() const { return m_lastShare; }

    QPlainTextEdit *stenoReport_txt;
    QPushButton *btn_Adjacent;
    QPushButton *btn_Clear;
    QPushButton *btn_HighlightReport;
    QPushButton *btn_Close;

    // The open clear question and settings dialog, if any.
    ui::Callout *clearQuestion() const { return m_question; }
    ui::Popup *settingsDialog() const { return m_settings; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void buildSummary();
    void shareReport();
    void askClear();
    void openSettings();
    void closeChildren();

    MarkupReportSource *m_source;
    ShareSheet *m_sheet;
    storage::Storage m_storage;
    QList<MarkupRecord> m_details;
    QString s_SummaryTxt;
    QString m_lastShare;
    QPointer<ui::Popup> m_caller;
    QPointer<ui::Callout> m_question;
    QPointer<ui::Popup> m_settings;
    bool m_added = false;
};

} // namespace brevaxis::overlays
