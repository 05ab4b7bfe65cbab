#pragma once
// The keyword search panel of a transcript control (`search_vb`): the
// keyword field, the list of indexed words (filtered by what is typed) and
// the list of the chosen word's locations. It owns the control's keyword
// index; the control's row operations reach it through `rowsInserted`,
// `rowsRemoved` and `rowsChanged`, and a cleared transcript calls
// `transcriptCleared`.
//
// The index is built when the panel first opens, in steps on the event
// thread: the first (at most kOpeningStepMs, as the opening also lays out and
// paints the panel and the narrowed transcript) runs as the panel opens, the
// others (at most kStepMs each) on the following turns of the event loop.
// The word list (and the chosen word's locations) shows the first step's
// words, then every kShowEveryMs the words found so far, then all of them
// on the turn after the last step. Row operations between steps keep the
// part already indexed right (KeywordRowIndex).
//
// While the panel is open the keyword field masks what is typed, as a
// password field does.
#include "clock/Clock.h"
#include "transcript/KeywordRowIndex.h"

#include <QWidget>
#include <limits>

class KeywordSearchHost;
class KeywordWordModel;
class QLineEdit;
class QTableView;
class QListWidget;
class QListWidgetItem;

class KeywordSearchPanel : public QWidget {
    Q_OBJECT
public:
    explicit KeywordSearchPanel(KeywordSearchHost &host, QWidget *parent = nullptr);

    // The longest a build step holds the event thread, in the opening and
    // after it.
    static constexpr int kOpeningStepMs = 2;
    static constexpr int kStepMs = 4;
    // How often a long build shows the words found so far.
    static constexpr int kShowEveryMs = 100;

    KeywordIndex &index() { return m_rows.index(); }
    const KeywordRowIndex &rowIndex() const { return m_rows; }
    bool isPanelOpen() const { return m_open; }
    // A build has started and not every row is indexed yet.
    bool isBuilding() const { return m_rows.state() == KeywordRowIndex::State::Building; }
    // At most `rows` rows per build step as well (tests see the steps).
    void setRowsPerStep(int rows) { m_rowsPerStep = rows < 1 ? 1 : rows; }

    // The search toggle turned on (the index is built when it does not
    // exist) or off (every search-result flag cleared).
    void setPanelOpen(bool open);
    // The transcript was cleared: the index is dropped and the lists
    // emptied; while the panel is open the index is built again (its first
    // step at once).
    void transcriptCleared();
    // The host's rows `first` to `last` were inserted, removed or changed.
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void rowsChanged(int first, int last);
    // The keyword list shown again after the index changed.
    void refreshWords();
    // The same once on the next frame while the panel is open, else when it
    // opens: many row changes in a row show the list once.
    void scheduleRefresh();

    // The word chosen in the list ("" for none), and choosing one as a click
    // would (false when it is not listed).
    QString currentWord() const;
    bool setCurrentWord(const QString &word);
    KeywordWordModel *wordModel() const { return m_words; }

    QLineEdit *txt_Keyword;
    // A one-column view over the word model, rows of one fixed height: a new
    // word is one row inserted, with no layout of the others (a list view
    // lays every row out again after each insert).
    QTableView *lst_Index;
    QListWidget *lst_Location;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A build started afresh, its first step at once.
    void startBuild();
    void buildStep(int budgetMs = kStepMs);
    // The words (and the chosen word's rows) indexed so far shown; the next
    // step follows on the next turn while the build goes on.
    void showFound();
    KeywordRowIndex::Rows hostRows() const;
    void filterChanged();
    void showLocations();
    void chooseLocation(QListWidgetItem *item);

    KeywordSearchHost &m_host;
    KeywordRowIndex m_rows;
    KeywordWordModel *m_words;
    bool m_open = false;
    bool m_refreshDue = false;
    clk::Timer m_nextStep;
    qint64 m_lastShownMs = 0;
    int m_rowsPerStep = std::numeric_limits<int>::max();
};
