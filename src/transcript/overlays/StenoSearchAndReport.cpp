/*
 * Joins the keyword search panel and the markup report to one transcript control. The constructor
 * puts the panel beside the list, forwards the row model's signals to it and makes the report
 * opener for the tool row's button. The host methods then let the panel read rows, flag hits and
 * scroll to them, while the source methods give the report its marked lines and clear them. Both
 * sides work on the control's own row model, so no second list of rows is kept here.
 */
#include "StenoSearchAndReport.h"

#include "shell/meetingApp_Tellarion_Android.h"
#include "transcript/SavedTranscripts.h"
#include "transcript/ui/Steno.h"
#include "transcript/ui/StenoLineModel.h"
#include "transcript/ui/StenoText.h"
#include "transcript/ui/StenoToolRow.h"
#include "transcript/ui/StenoView.h"

#include <QBoxLayout>
#include <QToolButton>

namespace brevaxis::overlays {

namespace {
// The constructor writes this dynamic property and of() reads it, so both must use the same key.
const char *const kProperty = "stenoSearchAndReport";
}

StenoSearchAndReport::StenoSearchAndReport(Steno *steno) : QObject(steno), m_steno(steno)
{
    // Stored as a plain QObject pointer, the type of() asks for before it casts down.
    steno->setProperty(kProperty, QVariant::fromValue<QObject *>(this));
    auto *app = meetingApp_Tellarion_Android::instance();
    if (app) {
        // A negative stored count becomes 0, so -2 gives no adjacent lines.
        i_linesBefore = qMax(0, app->o_userSettings[u"i_LinesBefore"].toInt());
        i_linesAfter = qMax(0, app->o_userSettings[u"i_LinesAfter"].toInt());
    }

    // The panel goes beside the list.
    m_panel = new KeywordSearchPanel(*this, steno);
    if (auto *col = qobject_cast<QBoxLayout *>(steno->layout())) {
        // The index is taken before the list is removed, since indexOf() gives -1 afterwards. The
        // new row then goes in at that place, with list and panel sharing its width 3 to 1.
        const int at = col->indexOf(steno->st_Main);
        col->removeWidget(steno->st_Main);
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(steno->st_Main, 3);
        row->addWidget(m_panel, 1);
        col->insertLayout(at < 0 ? col->count() : at, row, 1);
    }
    connect(steno->connBtn_hb->keySearch_btn, &QToolButton::toggled, m_panel, &KeywordSearchPanel::setPanelOpen);

    StenoLineModel *rows = steno->rows();
    // Qt gives both ends of the range inclusively: three rows inserted at 5 arrive as 5 and 7.
    connect(rows, &QAbstractItemModel::rowsInserted, m_panel,
            [this](const QModelIndex &, int f, int l) { m_panel->rowsInserted(f, l); });
    connect(rows, &QAbstractItemModel::rowsRemoved, m_panel,
            [this](const QModelIndex &, int f, int l) { m_panel->rowsRemoved(f, l); });
    connect(rows, &QAbstractItemModel::dataChanged, m_panel,
            [this](const QModelIndex &f, const QModelIndex &l) { m_panel->rowsChanged(f.row(), l.row()); });
    connect(rows, &QAbstractItemModel::modelReset, this, &StenoSearchAndReport::reset);

    ShareSheet *sheet = app ? &app->transcriptShareSheet() : nullptr;
    const storage::Storage files = app && app->storage() ? *app->storage() : storage::Storage();
    m_report = std::make_unique<MarkupReportOpener>(steno->connBtn_hb->report_btn, this, sheet, files);
}

StenoSearchAndReport *StenoSearchAndReport::of(const Steno *steno)
{
    return steno ? qobject_cast<StenoSearchAndReport *>(steno->property(kProperty).value<QObject *>()) : nullptr;
}

void StenoSearchAndReport::closeMarkupReport()
{
    if (m_report) {
        m_report->closeMarkupReport();
    }
}

// ---- the index follows the rows ----

void StenoSearchAndReport::reset()
{
    m_panel->transcriptCleared();
}

// ---- KeywordSearchHost ----

int StenoSearchAndReport::searchRowCount() const
{
    return m_steno->rows()->length();
}

const MobileLineObject &StenoSearchAndReport::searchRow(int row) const
{
    return m_steno->rows()->at(row);
}

void StenoSearchAndReport::setSearchResult(int row, bool on)
{
    StenoLineModel *rows = m_steno->rows();
    // Row numbers outside the list are ignored, and a flag that already has the value causes no
    // update.
    if (row >= 0 && row < rows->length() && rows->at(row).searchResult() != on) {
        rows->update(row, [on](MobileLineObject &line) { line.setSearchResult(on); });
    }
}

void StenoSearchAndReport::clearSearchResults()
{
    for (int i = 0; i < m_steno->rows()->length(); ++i) {
        setSearchResult(i, false);
    }
}

void StenoSearchAndReport::showRow(int row)
{
    // Auto scroll goes off first, so that following new text does not carry the list away from the
    // row shown.
    if (m_steno->autoScroll()) {
        m_steno->connBtn_hb->setAutoScroll(false);
    }
    m_steno->st_Main->ensureIndexIsVisible(row);
}

// ---- MarkupReportSource ----

QList<MarkupRecord> StenoSearchAndReport::getStenoMarkupDetails(int linesBefore, int linesAfter)
{
    // The clamped counts are what gets stored and used: a call with -1 and 3 saves 0 and 3 and
    // builds the report from them.
    i_linesBefore = qMax(0, linesBefore);
    i_linesAfter = qMax(0, linesAfter);
    if (auto *app = meetingApp_Tellarion_Android::instance()) {
        app->setUserSetting(QStringLiteral("i_LinesBefore"), i_linesBefore);
        app->setUserSetting(QStringLiteral("i_LinesAfter"), i_linesAfter);
    }
    return MarkupReport::getStenoMarkupDetails(m_steno->rows()->toArray(), i_linesBefore, i_linesAfter,
                                               MobileLineObject::mode());
}

void StenoSearchAndReport::clearAllHighlights()
{
    StenoView *screen = m_steno->owner();
    // Marks go to the store only on a screen with a highlight id; otherwise clearing changes just
    // the rows.
    const bool stores = screen && screen->st_Save && !screen->s_HighlightID.isEmpty();
    StenoLineModel *rows = m_steno->rows();
    for (int i = 0; i < rows->length(); ++i) {
        if (!rows->at(i).marked()) {
            continue;
        }
        rows->update(i, [](MobileLineObject &line) { line.setMarked(false); });
        if (stores) {
            screen->st_Save->saveHighlight(screen->s_HighlightID, i, false);
        }
    }
    rows->announceAll();
}

bool StenoSearchAndReport::sharesReport() const
{
    const StenoView *screen = m_steno->owner();
    // The check is by the screen's local name, so renaming the reader means changing this text
    // too.
    return screen && screen->localName() == QLatin1String("TranscriptReader");
}

} // namespace brevaxis::overlays
