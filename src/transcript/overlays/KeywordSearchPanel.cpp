/*
 * Shows the indexed words of a transcript, lists where the chosen word stands and marks those rows
 * in the host. Build steps and row changes alter the index in m_rows; refreshWords carries its
 * pending word changes into the list, while filterChanged takes the whole list anew for the typed
 * text. Choosing a word runs showLocations, and choosing a location asks the host to show that
 * row. The host must report inserted and changed rows after its own rows have changed, as the
 * index reads them back from it.
 */
#include "KeywordSearchPanel.h"

#include "KeywordSearchHost.h"
#include "KeywordWordModel.h"
#include "KeywordWordTable.h"
#include "clock/Clock.h"
#include "transcript/LineObject.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QItemSelectionModel>
#include <QHeaderView>
#include <QListWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A location's label: the time text in time mode, page:line otherwise.
QString locationOf(const MobileLineObject &row)
{
    return MobileLineObject::mode() == MobileLineObject::MODE_TIME ? row.getLocation(LineObject::STAMP_TYPE_TIME)
                                                                   : row.getLocation(LineObject::STAMP_TYPE_PAGE);
}

} // namespace

KeywordSearchPanel::KeywordSearchPanel(KeywordSearchHost &host, QWidget *parent) : QWidget(parent), m_host(host)
{
    setObjectName(QStringLiteral("search_vb"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(4, 4, 4, 4);
    auto *label = new QLabel(QStringLiteral("Keyword"), this);
    label->setObjectName(QStringLiteral("keyword_lbl"));
    col->addWidget(label);
    txt_Keyword = new QLineEdit(this);
    txt_Keyword->setObjectName(QStringLiteral("txt_Keyword"));
    col->addWidget(txt_Keyword);
    m_words = new KeywordWordModel(this);
    lst_Index = new KeywordWordTable(this);
    lst_Index->setObjectName(QStringLiteral("lst_Index"));
    lst_Index->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lst_Index->setSelectionBehavior(QAbstractItemView::SelectRows);
    lst_Index->setSelectionMode(QAbstractItemView::SingleSelection);
    lst_Index->setShowGrid(false);
    lst_Index->setWordWrap(false);
    lst_Index->horizontalHeader()->hide();
    lst_Index->horizontalHeader()->setStretchLastSection(true);
    lst_Index->verticalHeader()->hide();
    lst_Index->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lst_Index->verticalHeader()->setDefaultSectionSize(lst_Index->fontMetrics().height() + 4);
    lst_Index->setModel(m_words);
    col->addWidget(lst_Index, 2);
    lst_Location = new QListWidget(this);
    lst_Location->setObjectName(QStringLiteral("lst_Location"));
    lst_Location->setUniformItemSizes(true);
    col->addWidget(lst_Location, 1);
    // Hidden explicitly, so showing the parent does not show the panel; setPanelOpen does.
    hide();

    connect(txt_Keyword, &QLineEdit::textChanged, this, &KeywordSearchPanel::filterChanged);
    txt_Keyword->installEventFilter(this);
    // A click on the row that is already current changes no row, so clicked is connected too and
    // can bring back marks that were cleared. A click on another row runs showLocations twice,
    // with the same result.
    connect(lst_Index, &QTableView::clicked, this, &KeywordSearchPanel::showLocations);
    // Must follow setModel, which gives the view a new selection model; a connection made earlier
    // would not be to the one in use.
    connect(lst_Index->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &KeywordSearchPanel::showLocations);
    connect(lst_Location, &QListWidget::itemClicked, this, &KeywordSearchPanel::chooseLocation);
    connect(lst_Location, &QListWidget::itemActivated, this, &KeywordSearchPanel::chooseLocation);
}

bool KeywordSearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txt_Keyword && event->type() == QEvent::KeyRelease) {
        // Filters again even when the key left the text as it was, so an arrow key also clears the
        // marked rows. The event still goes on to the field.
        filterChanged();
    }
    return QWidget::eventFilter(watched, event);
}

void KeywordSearchPanel::setPanelOpen(bool open)
{
    // Set before startBuild, whose first step shows its words only when m_open is true.
    m_open = open;
    if (open) {
        txt_Keyword->setEchoMode(QLineEdit::Password);
        show();
        if (!m_rows.exists()) {
            startBuild();
        } else if (m_refreshDue) {
            refreshWords();
        }
    } else {
        txt_Keyword->setEchoMode(QLineEdit::Normal);
        hide();
        m_host.clearSearchResults();
    }
}

KeywordRowIndex::Rows KeywordSearchPanel::hostRows() const
{
    // The lambda names its reference return type because without it each row read would be
    // returned as a copy. The count is taken at the call, so this is made afresh for each use.
    return {m_host.searchRowCount(), [this](int i) -> const LineObject & { return m_host.searchRow(i); }};
}

void KeywordSearchPanel::startBuild()
{
    m_rows.start();
    {
        // Blocked so that clearing the field does not run filterChanged; the first step fills the
        // list itself, now without a filter.
        const QSignalBlocker quiet(txt_Keyword);
        txt_Keyword->clear();
    }
    buildStep(kOpeningStepMs);
}

void KeywordSearchPanel::buildStep(int budgetMs)
{
    // startBuild calls this directly, perhaps with a step or a showing still waiting. Stopping
    // that one keeps a single chain of steps, as m_nextStep holds one waiting call at most.
    m_nextStep.stop();
    if (!isBuilding()) {
        return;
    }
    // A budget of work, measured as it is spent (not a timer: nothing waits).
    QElapsedTimer spent;
    spent.start();
    const bool opening = m_rows.indexedRows() == 0;
    // The budget is compared in nanoseconds: 2 ms gives 2000000. The row limit and the budget both
    // apply, and rows left over wait for the next step.
    const bool done = m_rows.step(hostRows(), m_rowsPerStep,
                                  [&] { return spent.nsecsElapsed() >= qint64(budgetMs) * 1000000; });
    // The list is shown again after the first step, the last, and now and
    // then between. Showing it repaints the list, which costs about as much
    // as a step: after a later step it is shown on the next turn.
    const qint64 now = clk::Clock::instance().nowMs();
    if (opening) {
        m_lastShownMs = now;
        showFound();
        // The list laid out now, with its scroll bar, rather than by the
        // view on the next turn along with the next step.
        if (m_open) {
            lst_Index->doItemsLayout();
        }
    } else if (done || now - m_lastShownMs >= kShowEveryMs) {
        m_lastShownMs = now;
        m_nextStep = clk::Clock::instance().singleShot(0, [this] { showFound(); }, this);
    } else {
        m_nextStep = clk::Clock::instance().singleShot(0, [this] { buildStep(); }, this);
    }
}

void KeywordSearchPanel::showFound()
{
    m_nextStep.stop();
    if (!m_open) {
        // A closed panel only notes that its list is out of date, and the build below goes on, so
        // reopening finds more words indexed.
        m_refreshDue = true;
    } else {
        refreshWords();
        // refreshWords blocks the selection signals, so the locations would not follow without
        // this call.
        if (!currentWord().isEmpty()) {
            showLocations(); // the chosen word's rows found so far
        }
    }
    if (isBuilding()) {
        m_nextStep = clk::Clock::instance().singleShot(0, [this] { buildStep(); }, this);
    }
}

void KeywordSearchPanel::transcriptCleared()
{
    {
        const QSignalBlocker quiet(txt_Keyword);
        txt_Keyword->clear();
    }
    m_words->setWords({});
    lst_Location->clear();
    // An open panel starts indexing at once from what the host holds, so the host has to empty its
    // rows before calling this. A closed one drops the index, and the next opening builds it.
    if (m_open) {
        startBuild();
    } else {
        m_rows.drop();
    }
}

void KeywordSearchPanel::rowsInserted(int first, int last)
{
    // Without an index there is nothing to keep right: a later build reads all the host's rows
    // anyway.
    if (!m_rows.exists()) {
        return;
    }
    if (m_rows.rowsInserted(hostRows(), first, last)) {
        scheduleRefresh();
    }
}

void KeywordSearchPanel::rowsRemoved(int first, int last)
{
    if (!m_rows.exists()) {
        return;
    }
    if (m_rows.rowsRemoved(first, last)) {
        scheduleRefresh();
    }
}

void KeywordSearchPanel::rowsChanged(int first, int last)
{
    if (!m_rows.exists()) {
        return;
    }
    if (m_rows.rowsChanged(hostRows(), first, last)) {
        scheduleRefresh();
    }
}

void KeywordSearchPanel::scheduleRefresh()
{
    // Of 50 row changes in one turn, the first sets the flag and defers a refresh and the other 49
    // return here.
    if (m_refreshDue) {
        return;
    }
    m_refreshDue = true;
    if (m_open) {
        clk::Clock::instance().defer([this] {
            // Tested again because a build step's showing may have refreshed the list in the
            // meantime.
            if (m_refreshDue) {
                refreshWords();
            }
        }, this);
    }
}

void KeywordSearchPanel::refreshWords()
{
    m_refreshDue = false;
    const KeywordIndex::WordChanges changes = m_rows.index().takeWordChanges();
    // Keeps changes to the list from counting as a choice of word, which would run showLocations
    // and mark rows again.
    const QSignalBlocker quiet(lst_Index->selectionModel());
    if (changes.all) {
        // The word is remembered by its text, read before the list is replaced, since its row
        // number may differ afterwards. If the filter no longer lets it through, no row is
        // restored.
        const QString current = currentWord();
        m_words->setWords(m_rows.index().matching(txt_Keyword->text()));
        const int again = current.isEmpty() ? -1 : m_words->rowOf(current);
        if (again >= 0) {
            lst_Index->setCurrentIndex(m_words->index(again));
        }
        return;
    }
    // Word by word: a line that brings a new word inserts one row at its
    // place, however long the list.
    const QString wanted = txt_Keyword->text().toLower();
    for (const auto &[word, added] : changes.steps) {
        // The steps are applied in their order, with the filter in lower case to match the index's
        // words: for "Cor", "record" is added and "court" skipped.
        if (!wanted.isEmpty() && !word.contains(wanted)) {
            continue;
        }
        if (added) {
            m_words->addWord(word);
        } else {
            m_words->removeWord(word);
        }
    }
}

void KeywordSearchPanel::filterChanged()
{
    const QSignalBlocker quiet(lst_Index->selectionModel());
    // The pending changes are thrown away because the list set next already contains them; applied
    // later, they would add words a second time.
    m_rows.index().takeWordChanges(); // the whole list follows the index now
    m_words->setWords(m_rows.index().matching(txt_Keyword->text()));
    m_host.clearSearchResults();
}

QString KeywordSearchPanel::currentWord() const
{
    return m_words->wordAt(lst_Index->currentIndex().row());
}

bool KeywordSearchPanel::setCurrentWord(const QString &word)
{
    const int row = m_words->rowOf(word);
    if (row < 0) {
        return false;
    }
    // Moving to another row emits currentRowChanged and so runs showLocations; a word that is
    // already current emits nothing.
    lst_Index->setCurrentIndex(m_words->index(row));
    return true;
}

void KeywordSearchPanel::showLocations()
{
    const QString word = currentWord();
    if (word.isEmpty()) {
        return;
    }
    // Old entries and marks go first, so only the current word's rows stay marked and a repeated
    // call adds no duplicates.
    lst_Location->clear();
    m_host.clearSearchResults();
    for (int position : m_rows.index().locations(word, m_host.searchRowCount())) {
        auto *entry = new QListWidgetItem(locationOf(m_host.searchRow(position)), lst_Location);
        entry->setData(Qt::UserRole, position);
        m_host.setSearchResult(position, true);
    }
}

void KeywordSearchPanel::chooseLocation(QListWidgetItem *item)
{
    if (!item) {
        return;
    }
    const int position = item->data(Qt::UserRole).toInt();
    // The entry keeps the position from when it was listed. If that was 39 and rows removed since
    // leave 30, the choice is ignored.
    if (position >= 0 && position < m_host.searchRowCount()) {
        m_host.showRow(position);
    }
}
