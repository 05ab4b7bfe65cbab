#include "TranscriptReader.h"

#include "ReaderRowsModel.h"
#include "shell/brevaxis/overlays/ErrorPopup.h"
#include "shell/brevaxis/overlays/QuestionPopup.h"
#include "shell/meetingApp_Tellarion_Android.h"
#include "transcript/overlays/KeywordSearchPanel.h"
#include "transcript/SavedTranscripts.h"
#include "ui/ViewNavigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kTaglineMinWidth = 641;

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

} // namespace

TranscriptReader::TranscriptReader() : ui::View(CLASS_NAME)
{
    setTitle(QString());
    setActionBarVisible(false);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    actionBar = new QWidget(this);
    actionBar->setObjectName(QStringLiteral("actionBar"));
    actionBar->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(actionBar);
    auto *logo = new QLabel(QStringLiteral("Tellarion"), actionBar);
    logo->setObjectName(QStringLiteral("logo"));
    bar->addWidget(logo);
    actionBar_tagline = new QLabel(QStringLiteral("Saved transcript"), actionBar);
    actionBar_tagline->setObjectName(QStringLiteral("actionBar_tagline"));
    bar->addWidget(actionBar_tagline, 1);
    btn_Exit = button(QStringLiteral("btn_Exit"), QStringLiteral("Exit"), actionBar);
    bar->addWidget(btn_Exit);
    col->addWidget(actionBar);

    verticalContent = new QWidget(this);
    verticalContent->setObjectName(QStringLiteral("verticalContent"));
    auto *content = new QVBoxLayout(verticalContent);
    content->setContentsMargins(0, 0, 0, 0);
    connBtn_hb = new QWidget(verticalContent);
    connBtn_hb->setObjectName(QStringLiteral("connBtn_hb"));
    auto *tools = new QHBoxLayout(connBtn_hb);
    save_btn = button(QStringLiteral("save_btn"), QStringLiteral("Save"), connBtn_hb);
    report_btn = button(QStringLiteral("report_btn"), QStringLiteral("Report"), connBtn_hb);
    report_btn->setCheckable(true);
    keySearch_btn = button(QStringLiteral("keySearch_btn"), QStringLiteral("Search"), connBtn_hb);
    keySearch_btn->setCheckable(true);
    fullScreen_btn = button(QStringLiteral("fullScreen_btn"), QStringLiteral("Full Screen"), connBtn_hb);
    tools->addWidget(save_btn);
    tools->addWidget(report_btn);
    tools->addWidget(keySearch_btn);
    tools->addStretch(1);
    tools->addWidget(fullScreen_btn);
    content->addWidget(connBtn_hb);
    leaveFullScreen_btn = button(QStringLiteral("leaveFullScreen_btn"), QStringLiteral("Leave Full Screen"), verticalContent);
    leaveFullScreen_btn->hide();
    content->addWidget(leaveFullScreen_btn, 0, Qt::AlignRight);
    lst_Rows = new QListView(verticalContent);
    lst_Rows->setObjectName(QStringLiteral("lst_Rows"));
    lst_Rows->setUniformItemSizes(true);
    lst_Rows->setSelectionMode(QAbstractItemView::NoSelection);
    search_vb = new KeywordSearchPanel(*this, verticalContent);
    auto *rowsAndSearch = new QHBoxLayout;
    rowsAndSearch->addWidget(lst_Rows, 3);
    rowsAndSearch->addWidget(search_vb, 1);
    content->addLayout(rowsAndSearch, 1);
    col->addWidget(verticalContent, 1);

    connect(btn_Exit, &QPushButton::clicked, this, &TranscriptReader::askExit);
    connect(save_btn, &QPushButton::clicked, this, &TranscriptReader::saveTranscript);
    connect(fullScreen_btn, &QPushButton::clicked, this, &TranscriptReader::onFullscreenClick);
    connect(leaveFullScreen_btn, &QPushButton::clicked, this, &TranscriptReader::onFullscreenClick);
    connect(keySearch_btn, &QPushButton::toggled, this, [this](bool on) {
        if (m_model) {
            search_vb->setPanelOpen(on);
        }
    });
    connect(lst_Rows, &QListView::clicked, this, [this](const QModelIndex &at) {
        if (m_rows) {
            m_rows->toggle(at.row());
        }
    });
}

TranscriptReader::~TranscriptReader()
{
    if (m_report) {
        m_report->closeMarkupReport();
    }
    if (m_exitQuestion) {
        m_exitQuestion->close(false);
    }
}

void TranscriptReader::viewAdded()
{
    if (m_model) {
        return;
    }
    auto *app = meetingApp_Tellarion_Android::instance();
    SavedTranscripts &store = app ? *app->st_Transcripts() : SavedTranscripts::shared();
    const storage::Storage files = app && app->storage() ? *app->storage() : storage::Storage();
    ShareSheet *sheet = app ? &app->transcriptShareSheet() : nullptr;
    m_model = std::make_unique<TranscriptReaderModel>(store, data());
    m_rows = new ReaderRowsModel(*m_model, this);
    lst_Rows->setModel(m_rows);
    if (sheet) {
        m_export = std::make_unique<TranscriptExport>(files, *sheet);
        m_saving = std::make_unique<brevaxis::overlays::TranscriptSaveRunner>(
            m_model->flow(), store, *m_export, [this] { return m_model->rows(); }, [] { return MobileLineObject::mode(); });
    }
    m_report = std::make_unique<brevaxis::overlays::MarkupReportOpener>(report_btn, this, sheet, files);
}

void TranscriptReader::viewDeactivated()
{
    if (m_model) {
        setData(m_model->viewData());
    }
}

void TranscriptReader::viewRemoved()
{
    if (m_report) {
        m_report->closeMarkupReport();
    }
}

void TranscriptReader::resizeEvent(QResizeEvent *e)
{
    ui::View::resizeEvent(e);
    actionBar_tagline->setVisible(width() > kTaglineMinWidth);
}

void TranscriptReader::saveTranscript()
{
    if (m_saving) {
        m_saving->saveTranscript(this, save_btn);
    }
}

void TranscriptReader::onFullscreenClick()
{
    b_isFullScreen = !b_isFullScreen;
    b_showFSR = b_isFullScreen;
    b_showFS = !b_isFullScreen;
    actionBar->setVisible(!b_isFullScreen);
    connBtn_hb->setVisible(!b_isFullScreen);
    leaveFullScreen_btn->setVisible(b_showFSR);
}

void TranscriptReader::askExit()
{
    if (m_exitQuestion && m_exitQuestion->isOpen()) {
        return;
    }
    m_exitQuestion = new ui::Callout;
    auto *question = new brevaxis::overlays::QuestionPopup;
    question->lbl_Message->setText(EXIT_QUESTION);
    question->setCaller(m_exitQuestion);
    m_exitQuestion->setContent(question);
    m_exitQuestion->setHorizontalPosition(ui::CalloutPosition::Middle);
    m_exitQuestion->setVerticalPosition(ui::CalloutPosition::Before);
    btn_Exit->setDown(true);
    connect(m_exitQuestion, &ui::Popup::closed, this, [this](bool, const amf::Value &answer) {
        btn_Exit->setDown(false);
        if (answer.toString() != QLatin1String("Yes") || !m_model) {
            return;
        }
        const TranscriptSaveFlow::Outcome written = m_model->writeBack();
        if (written.kind == TranscriptSaveFlow::Outcome::Kind::Failed) {
            showError(written.message);
            return;
        }
        if (m_report) {
            m_report->closeMarkupReport();
        }
        if (navigator()) {
            navigator()->popView();
        }
    });
    m_exitQuestion->open(btn_Exit, false);
}

void TranscriptReader::showError(const QString &message)
{
    auto *popup = new brevaxis::overlays::ErrorPopup;
    popup->open(this);
    popup->lbl_Message->setText(message);
}

int TranscriptReader::setting(const char *key) const
{
    auto *app = meetingApp_Tellarion_Android::instance();
    return app ? app->o_userSettings[QString::fromLatin1(key)].toInt() : 0;
}

int TranscriptReader::linesBefore() const
{
    return setting("i_LinesBefore");
}

int TranscriptReader::linesAfter() const
{
    return setting("i_LinesAfter");
}

QList<MarkupRecord> TranscriptReader::getStenoMarkupDetails(int before, int after)
{
    if (auto *app = meetingApp_Tellarion_Android::instance()) {
        app->setUserSetting(QStringLiteral("i_LinesBefore"), before);
        app->setUserSetting(QStringLiteral("i_LinesAfter"), after);
    }
    return m_model ? m_model->markupDetails(before, after, MobileLineObject::mode()) : QList<MarkupRecord>();
}

void TranscriptReader::clearAllHighlights()
{
    if (!m_model) {
        return;
    }
    m_model->clearAllHighlights();
    m_rows->refresh();
}

int TranscriptReader::searchRowCount() const
{
    return m_model ? m_model->rowCount() : 0;
}

const MobileLineObject &TranscriptReader::searchRow(int row) const
{
    return m_model->rows()[row];
}

void TranscriptReader::setSearchResult(int row, bool on)
{
    if (m_rows) {
        m_rows->setSearchResult(row, on);
    }
}

void TranscriptReader::clearSearchResults()
{
    if (m_rows) {
        m_rows->clearSearchResults();
    }
}

void TranscriptReader::showRow(int row)
{
    if (m_rows) {
        lst_Rows->scrollTo(m_rows->index(row), QAbstractItemView::PositionAtCenter);
    }
}
