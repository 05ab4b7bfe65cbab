#pragma once
// The keyword search panel of a transcript control (`search_vb`): the
// keyword field, the list of indexed words (filtered by what is typed) and
// the list of the chosen word's locations. It owns the control's keyword
// index; the control's line operations index and un-index rows through
// `index()`, and a cleared transcript calls `transcriptCleared`.
//
// While the panel is open the keyword field masks what is typed, as a
// password field does.
#include "transcript/KeywordIndex.h"

#include <QWidget>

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

    KeywordIndex &index() { return m_index; }
    bool isPanelOpen() const { return m_open; }

    // The search toggle turned on (the index is built when it does not
    // exist) or off (every search-result flag cleared).
    void setPanelOpen(bool open);
    // The transcript was cleared: the index is dropped and the lists
    // emptied; while the panel is open the index is built again at once.
    void transcriptCleared();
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

signals:
    // The index was built from the host's rows as they are now; the words
    // of each row as indexed (KeywordIndex::wordsOf), by position.
    void indexBuilt(const QList<QStringList> &rowWords);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void filterChanged();
    void showLocations();
    void chooseLocation(QListWidgetItem *item);

    KeywordSearchHost &m_host;
    KeywordIndex m_index;
    KeywordWordModel *m_words;
    bool m_open = false;
    bool m_refreshDue = false;
};
