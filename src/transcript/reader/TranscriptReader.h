#pragma once
// The reader of a transcript saved on the device ("TranscriptReader"): the
// stored rows for reading, marking, retitling and export, with no feed. Its
// save button offers the three exports only; a new title is written back at
// once; its markup report can be shared as a text file; "Yes" to the exit
// question writes the rows back and leaves. A write that fails says why and
// keeps the reader open.
#include "transcript/TranscriptReaderModel.h"
#include "transcript/TranscriptExport.h"
#include "transcript/overlays/MarkupReportOpener.h"
#include "transcript/overlays/KeywordSearchHost.h"
#include "transcript/overlays/MarkupReportSource.h"
#include "transcript/overlays/TranscriptSaveRunner.h"
#include "ui/Callout.h"
#include "ui/View.h"

#include <QPointer>
#include <memory>

class QLabel;
class QListView;
class QPushButton;
class ReaderRowsModel;

class KeywordSearchPanel;

class TranscriptReader : public ui::View, public MarkupReportSource, public KeywordSearchHost {
    Q_OBJECT
public:
    static inline const QString CLASS_NAME = QStringLiteral("TranscriptReader");
    static inline const QString EXIT_QUESTION = QStringLiteral("Are you sure you want to exit?");

    TranscriptReader();
    ~TranscriptReader() override;

    // Full screen flags, as every transcript screen has them.
    bool b_isFullScreen = false;
    bool b_showFS = true;
    bool b_showFSR = false;

    void saveTranscript();
    void onFullscreenClick();

    // The own action bar, in place of the platform's.
    QWidget *actionBar;
    QLabel *actionBar_tagline;
    QPushButton *btn_Exit;
    QWidget *verticalContent;
    // The transcript: its tool row, buttons and rows.
    QWidget *connBtn_hb;
    QPushButton *save_btn;
    QPushButton *report_btn;
    QPushButton *keySearch_btn;
    QPushButton *fullScreen_btn;
    QPushButton *leaveFullScreen_btn;
    QListView *lst_Rows;
    KeywordSearchPanel *search_vb;

    TranscriptReaderModel *model() const { return m_model.get(); }
    brevaxis::overlays::MarkupReportOpener *report() const { return m_report.get(); }
    brevaxis::overlays::TranscriptSaveRunner *saving() const { return m_saving.get(); }
    ui::Callout *exitQuestion() const { return m_exitQuestion; }

    // MarkupReportSource: the report over the reader's rows; the numbers of
    // adjacent lines persist in the user settings.
    QList<MarkupRecord> getStenoMarkupDetails(int linesBefore, int linesAfter) override;
    int linesBefore() const override;
    int linesAfter() const override;
    void clearAllHighlights() override;
    bool sharesReport() const override { return true; }

    // KeywordSearchHost: the reader's rows; it has no auto scroll.
    int searchRowCount() const override;
    const MobileLineObject &searchRow(int row) const override;
    void setSearchResult(int row, bool on) override;
    void clearSearchResults() override;
    void showRow(int row) override;

protected:
    void viewAdded() override;
    void viewDeactivated() override;
    void viewRemoved() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void askExit();
    void showError(const QString &message);
    int setting(const char *key) const;

    std::unique_ptr<TranscriptReaderModel> m_model;
    std::unique_ptr<TranscriptExport> m_export;
    std::unique_ptr<brevaxis::overlays::TranscriptSaveRunner> m_saving;
    std::unique_ptr<brevaxis::overlays::MarkupReportOpener> m_report;
    ReaderRowsModel *m_rows = nullptr;
    QPointer<ui::Callout> m_exitQuestion;
};
