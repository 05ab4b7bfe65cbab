/*
 * Shows a saved transcript in a transcript control under the screen's own action bar. The
 * constructor only builds widgets; viewAdded() opens the stored transcript, fills the control and
 * sets up saving. From then on the control's rows are the working copy, and saving, keeping the
 * view data and writing back on exit each take them through rows(). Exit goes from question to
 * write-back to popping the view.
 */
#include "TranscriptReader.h"

#include "shell/brevaxis/overlays/ErrorPopup.h"
#include "shell/brevaxis/overlays/QuestionPopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/overlays/StenoSearchAndReport.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"
#include "transcript/ui/StenoText.h"
#include "transcript/ui/StenoToolRow.h"
#include "ui/ViewNavigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TranscriptReader::TranscriptReader() : StenoView(CLASS_NAME)
{
    setTitle(QString());
    setActionBarVisible(false);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    actionBar = new QWidget(this);
    actionBar->setObjectName(QStringLiteral("actionBar"));
    actionBar->setAutoFillBackground(true);
    actionBar->setStyleSheet(meetingApp_Tellarion_Android::barSheet(QStringLiteral("#actionBar")) + QStringLiteral(" QLabel { color: #FFFFFF; }"));
    auto *bar = new QHBoxLayout(actionBar);
    bar->setContentsMargins(10, 6, 10, 6);
    auto *logo = new QLabel(QStringLiteral("Tellarion"), actionBar);
    logo->setObjectName(QStringLiteral("logo"));
    QFont lf = logo->font();
    lf.setPixelSize(26);
    lf.setBold(true);
    logo->setFont(lf);
    bar->addWidget(logo);
    bar->addSpacing(16);
    actionBar_tagline = new QLabel(tr("Saved Transcript"), actionBar);
    actionBar_tagline->setObjectName(QStringLiteral("actionBar_tagline"));
    bar->addWidget(actionBar_tagline);
    bar->addStretch(1);
    btn_Exit = new QPushButton(tr("Exit"), actionBar);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    bar->addWidget(btn_Exit);
    col->addWidget(actionBar);

    verticalContent = new QWidget(this);
    verticalContent->setObjectName(QStringLiteral("verticalContent"));
    auto *content = new QVBoxLayout(verticalContent);
    content->setContentsMargins(0, 0, 0, 0);
    stenoCtrl = new Steno(this, verticalContent);
    stenoCtrl->st_Main->setAllowMarkup(true);
    content->addWidget(stenoCtrl);
    col->addWidget(verticalContent, 1);
    // Made after the control is complete, since it rearranges the control's layout and connects to
    // its tool row and rows. The control owns it.
    m_tools = new brevaxis::overlays::StenoSearchAndReport(stenoCtrl);

    connect(btn_Exit, &QPushButton::clicked, this, &TranscriptReader::askExit);
}

TranscriptReader::~TranscriptReader()
{
    // The question is created without a parent, so it is closed here, while the Exit button its
    // handler touches still exists.
    if (m_exitQuestion) {
        m_exitQuestion->close(false);
    }
}

QList<MobileLineObject> TranscriptReader::rows() const
{
    return stenoCtrl->rows()->toArray();
}

void TranscriptReader::viewAdded()
{
    // A model from an earlier call means the rows are already in the control; going on would
    // insert them twice.
    if (m_model) {
        return;
    }
    auto *app = meetingApp_Tellarion_Android::instance();
    // Without an application object the shared store is used.
    st_Save = app ? app->st_Transcripts() : &SavedTranscripts::shared();
    m_model = std::make_unique<TranscriptReaderModel>(*st_Save, data());
    // Exactly the stored rows, no live row after them.
    stenoCtrl->rows()->insertRows(0, m_model->openedRows());
    // Without storage there is no save runner, and saveTranscript() then does nothing.
    if (app && app->storage()) {
        m_export = std::make_unique<TranscriptExport>(*app->storage(), app->transcriptShareSheet());
        // The runner keeps references to the model's flow and to the exporter. Members are
        // destroyed in reverse order of declaration, so m_saving must stay declared after m_model
        // and m_export.
        m_saving = std::make_unique<brevaxis::overlays::TranscriptSaveRunner>(
            m_model->flow(), *st_Save, *m_export, [this] { return rows(); }, [] { return MobileLineObject::mode(); });
        m_saving->setNotice([this] { stenoCtrl->showSaveNotice(); });
    }
}

void TranscriptReader::viewDeactivated()
{
    if (m_model) {
        // Takes the control's current rows, so marks made since opening go into the view data.
        setData(m_model->viewData(rows()));
    }
}

void TranscriptReader::viewRemoved()
{
    m_tools->closeMarkupReport();
}

void TranscriptReader::resizeEvent(QResizeEvent *e)
{
    StenoView::resizeEvent(e);
    // The width must exceed the limit: at 641 pixels the tagline is hidden, at 642 it shows.
    actionBar_tagline->setVisible(actionBar->width() > kTaglineMinWidth);
}

void TranscriptReader::saveTranscript()
{
    if (m_saving) {
        m_saving->saveTranscript(this, stenoCtrl->connBtn_hb->save_btn);
    }
}

void TranscriptReader::onFullscreenClick()
{
    // Read once before anything changes, so both bars and the full-screen state switch together.
    const bool enter = !b_isFullScreen();
    actionBar->setVisible(!enter);
    stenoCtrl->connBtn_hb->setVisible(!enter);
    setFullScreen(enter);
}

void TranscriptReader::askExit()
{
    // A second click while the question is open must not put up another one.
    if (m_exitQuestion && m_exitQuestion->isOpen()) {
        return;
    }
    m_exitQuestion = new ui::Callout;
    m_exitQuestion->setObjectName(QStringLiteral("exitQuestion"));
    auto *question = new brevaxis::overlays::QuestionPopup;
    question->lbl_Message->setText(EXIT_QUESTION);
    question->setCaller(m_exitQuestion);
    m_exitQuestion->setContent(question);
    m_exitQuestion->setHorizontalPosition(ui::CalloutPosition::Middle);
    m_exitQuestion->setVerticalPosition(ui::CalloutPosition::Before);
    // The button stays pressed for as long as the question is open; the closed handler releases it
    // whatever the answer.
    btn_Exit->setDown(true);
    connect(m_exitQuestion, &ui::Popup::closed, this, [this](bool, const amf::Value &answer) {
        btn_Exit->setDown(false);
        // Anything but "Yes", including closing the question without an answer, keeps the reader
        // open.
        if (answer.toString() != QLatin1String("Yes") || !m_model) {
            return;
        }
        // Written before the view is popped, so that after a failure the rows are still on screen
        // and the user can try again.
        const TranscriptSaveFlow::Outcome written = m_model->writeBack(rows());
        if (written.kind == TranscriptSaveFlow::Outcome::Kind::Failed) {
            showError(written.message);
            return;
        }
        m_tools->closeMarkupReport();
        if (navigator()) {
            navigator()->popView();
        }
    });
    // Opened last, when content, position and handler are all in place.
    m_exitQuestion->open(btn_Exit, false);
}

void TranscriptReader::showError(const QString &message)
{
    auto *popup = new brevaxis::overlays::ErrorPopup;
    popup->open(this);
    popup->lbl_Message->setText(message);
}
