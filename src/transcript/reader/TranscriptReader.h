#pragma once
// The reader of a transcript saved on the device ("TranscriptReader"): the
// stored rows in a transcript control, for reading, marking, searching,
// retitling and export, with no feed. Its save button offers the three
// exports only; a new title is written back at once; its markup report can be
// shared as a text file; "Yes" to the exit question writes the rows back and
// leaves. A write that fails says why and keeps the reader open. Marks live in
// the rows (the screen has no highlight id).
#include "transcript/TranscriptExport.h"
#include "transcript/TranscriptReaderModel.h"
#include "transcript/overlays/TranscriptSaveRunner.h"
#include "transcript/ui/StenoView.h"
#include "ui/Callout.h"

#include <QPointer>
#include <memory>

class QLabel;
class QPushButton;
class Steno;

namespace brevaxis::overlays {
class StenoSearchAndReport;
}

class TranscriptReader : public StenoView {
    Q_OBJECT
public:
    static inline const QString CLASS_NAME = QStringLiteral("TranscriptReader");
    static inline const QString EXIT_QUESTION = QStringLiteral("Are you sure you want to exit?");
    static constexpr int kTaglineMinWidth = 641;

    TranscriptReader();
    ~TranscriptReader() override;

    void saveTranscript() override;
    void onFullscreenClick() override;

    // The own action bar, in place of the platform's.
    QWidget *actionBar;
    QLabel *actionBar_tagline;
    QPushButton *btn_Exit;
    QWidget *verticalContent;
    Steno *stenoCtrl;

    TranscriptReaderModel *model() const { return m_model.get(); }
    brevaxis::overlays::StenoSearchAndReport *tools() const { return m_tools; }
    brevaxis::overlays::TranscriptSaveRunner *saving() const { return m_saving.get(); }
    ui::Callout *exitQuestion() const { return m_exitQuestion; }

protected:
    void viewAdded() override;
    void viewDeactivated() override;
    void viewRemoved() override;
    void resizeEvent(QResizeEvent *e) override;

private:
    void askExit();
    void showError(const QString &message);
    QList<MobileLineObject> rows() const;

    std::unique_ptr<TranscriptReaderModel> m_model;
    std::unique_ptr<TranscriptExport> m_export;
    std::unique_ptr<brevaxis::overlays::TranscriptSaveRunner> m_saving;
    brevaxis::overlays::StenoSearchAndReport *m_tools = nullptr;
    QPointer<ui::Callout> m_exitQuestion;
};
