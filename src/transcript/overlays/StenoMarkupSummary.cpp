/*
 * Shows the markup report as read-only text and runs the actions on it: share it, clear the marks,
 * or change the number of adjacent lines. The text is made in buildSummary() from m_details, first
 * when the widget is shown and again after new numbers are confirmed. The question and the
 * settings dialog are pop-overs of their own that answer through their closed signals, and they
 * are closed along with the report. A null source is tolerated: the counts then read as 0 and
 * nothing is cleared.
 */
#include "StenoMarkupSummary.h"

#include "MarkupReportSource.h"
#include "StenoMarkupSettings.h"
#include "shell/ApplicationEvent.h"
#include "shell/brevaxis/overlays/QuestionPopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "ui/Callout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace brevaxis::overlays {

StenoMarkupSummary::StenoMarkupSummary(MarkupReportSource *source, ShareSheet *sheet, const storage::Storage &storage,
                                       QWidget *parent)
    : QWidget(parent), m_source(source), m_sheet(sheet), m_storage(storage)
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(10, 10, 10, 10);
    stenoReport_txt = new QPlainTextEdit(this);
    stenoReport_txt->setObjectName(QStringLiteral("stenoReport_txt"));
    stenoReport_txt->setReadOnly(true);
    col->addWidget(stenoReport_txt, 1);
    auto *row = new QHBoxLayout;
    btn_Adjacent = new QPushButton(this);
    btn_Adjacent->setObjectName(QStringLiteral("btn_Adjacent"));
    btn_Clear = new QPushButton(QStringLiteral("Clear Highlights"), this);
    btn_Clear->setObjectName(QStringLiteral("btn_Clear"));
    btn_HighlightReport = new QPushButton(QStringLiteral("Share Report"), this);
    btn_HighlightReport->setObjectName(QStringLiteral("btn_HighlightReport"));
    // Stays hidden until showEvent() learns that the source shares its report.
    btn_HighlightReport->hide();
    // The pop-over covers the screen and its report button: this is the way back.
    btn_Close = new QPushButton(tr("Close"), this);
    btn_Close->setObjectName(QStringLiteral("btn_CloseReport"));
    row->addWidget(btn_Adjacent);
    row->addWidget(btn_Clear);
    row->addWidget(btn_HighlightReport);
    row->addStretch(1);
    row->addWidget(btn_Close);
    col->addLayout(row);
    if (m_source) {
        btn_Adjacent->setText(MarkupReport::adjacentLabel(m_source->linesBefore(), m_source->linesAfter()));
    }

    connect(btn_HighlightReport, &QPushButton::clicked, this, &StenoMarkupSummary::shareReport);
    connect(btn_Clear, &QPushButton::clicked, this, &StenoMarkupSummary::askClear);
    connect(btn_Adjacent, &QPushButton::clicked, this, &StenoMarkupSummary::openSettings);
    connect(btn_Close, &QPushButton::clicked, this, [this] {
        if (m_caller)
            m_caller->close(false);
    });
}

// The question and settings pop-overs are created without a parent, so they are closed here by
// hand while the pointers to them still exist.
StenoMarkupSummary::~StenoMarkupSummary()
{
    closeChildren();
}

void StenoMarkupSummary::setCaller(ui::Popup *caller)
{
    m_caller = caller;
    if (caller) {
        // The pop-overs opened from this report must not outlive it on screen.
        connect(caller, &ui::Popup::closed, this, [this] { closeChildren(); });
    }
}

void StenoMarkupSummary::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A widget can be shown many times; the flag keeps the later shows from adding another exit
    // listener and rebuilding the text.
    if (m_added) {
        return;
    }
    m_added = true;
    if (m_source && m_source->sharesReport()) {
        btn_HighlightReport->show();
        btn_HighlightReport->setFocus();
    }
    buildSummary();
    if (auto *app = meetingApp_Tellarion_Android::instance()) {
        app->addEventListener(QString::fromLatin1(ApplicationEvent::EXIT_APP), this, [this](const ApplicationEvent &) {
            if (m_caller) {
                m_caller->close(false);
            }
        });
    }
}

void StenoMarkupSummary::buildSummary()
{
    const int before = m_source ? m_source->linesBefore() : 0;
    const int after = m_source ? m_source->linesAfter() : 0;
    // The counts are read back from the source and not passed in, so openSettings() depends on
    // getStenoMarkupDetails() having kept the numbers it was given.
    s_SummaryTxt = MarkupReport::summaryText(m_details, before, after);
    stenoReport_txt->setPlainText(s_SummaryTxt);
    btn_Adjacent->setText(MarkupReport::adjacentLabel(before, after));
    if (layout()) {
        // Lays the row out at once for the new label, without waiting for the event loop.
        layout()->activate();
    }
}

void StenoMarkupSummary::shareReport()
{
    if (!m_sheet) {
        return;
    }
    // The anchor is the share button's rectangle in global coordinates. What is shared is
    // s_SummaryTxt, the same string the text box was given.
    const QRect anchor(btn_HighlightReport->mapToGlobal(QPoint(0, 0)), btn_HighlightReport->size());
    const base::Expected<QString> shared = MarkupReport::share(m_storage, *m_sheet, s_SummaryTxt, anchor);
    // Holds the shared value on success and the error on failure, so a later share overwrites
    // either.
    m_lastShare = shared ? *shared : shared.error();
}

void StenoMarkupSummary::askClear()
{
    // An earlier question is closed before its pointer is replaced, so at most one is tracked.
    if (m_question) {
        m_question->close(false);
    }
    m_question = new ui::Callout;
    auto *question = new QuestionPopup;
    question->lbl_Message->setText(CLEAR_QUESTION);
    question->setCaller(m_question);
    m_question->setContent(question);
    m_question->setHorizontalPosition(ui::CalloutPosition::Middle);
    m_question->setVerticalPosition(ui::CalloutPosition::Before);
    connect(m_question, &ui::Popup::closed, this, [this](bool, const amf::Value &answer) {
        // The answer decides, not the commit flag, which is left unnamed: whatever is not exactly
        // "Yes" keeps the marks. After a clear the report closes too, as its text was built from
        // marks that are gone.
        if (answer.toString() != QLatin1String("Yes") || !m_source) {
            return;
        }
        m_source->clearAllHighlights();
        if (m_caller) {
            m_caller->close(false);
        }
    });
    m_question->open(btn_Clear, false);
}

void StenoMarkupSummary::openSettings()
{
    if (m_settings) {
        m_settings->close(false);
    }
    m_settings = new ui::Popup;
    auto *dialog = new StenoMarkupSettings(m_settings);
    // The defaults are set before the dialog opens, so it starts on the numbers in use.
    if (m_source) {
        dialog->setDefaultLinesBefore(m_source->linesBefore());
        dialog->setDefaultLinesAfter(m_source->linesAfter());
    }
    dialog->setCaller(m_settings);
    auto *box = new QVBoxLayout(m_settings);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(dialog);
    connect(m_settings, &ui::Popup::closed, this, [this](bool commit, const amf::Value &data) {
        // Cancel and closeChildren() both close with commit false and end here, with the old text
        // kept.
        if (!commit || !data.isRecord() || !m_source) {
            return;
        }
        // The picks come as texts: "2" and "5" become 2 and 5, and toInt() gives 0 for a text that
        // is no number. The records are fetched anew because other counts take in other lines.
        const int before = data[u"linesBefore"].toString().toInt();
        const int after = data[u"linesAfter"].toString().toInt();
        m_details = m_source->getStenoMarkupDetails(before, after);
        buildSummary();
    });
    m_settings->open(this, false);
    // Sized before it is centred, since the centred position depends on the final size.
    m_settings->adjustSize();
    m_settings->centerOverOwner();
}

// Reached from the caller's closed signal and from the destructor. Both pointers are cleared at
// the end, so a second call does nothing.
void StenoMarkupSummary::closeChildren()
{
    if (m_question) {
        m_question->close(false);
    }
    if (m_settings) {
        m_settings->close(false);
    }
    m_question = nullptr;
    m_settings = nullptr;
}

} // namespace brevaxis::overlays
