#include "KeywordSearchPanel.h"

#include "KeywordSearchHost.h"
#include "clock/Clock.h"
#include "transcript/KeywordOrder.h"
#include "transcript/LineObject.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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
    lst_Index = new QListWidget(this);
    lst_Index->setObjectName(QStringLiteral("lst_Index"));
    lst_Index->setUniformItemSizes(true);
    col->addWidget(lst_Index, 2);
    lst_Location = new QListWidget(this);
    lst_Location->setObjectName(QStringLiteral("lst_Location"));
    lst_Location->setUniformItemSizes(true);
    col->addWidget(lst_Location, 1);
    hide();

    connect(txt_Keyword, &QLineEdit::textChanged, this, &KeywordSearchPanel::filterChanged);
    txt_Keyword->installEventFilter(this);
    connect(lst_Index, &QListWidget::itemClicked, this, &KeywordSearchPanel::chooseWord);
    connect(lst_Index, &QListWidget::currentRowChanged, this, &KeywordSearchPanel::chooseWord);
    connect(lst_Location, &QListWidget::itemClicked, this, &KeywordSearchPanel::chooseLocation);
    connect(lst_Location, &QListWidget::itemActivated, this, &KeywordSearchPanel::chooseLocation);
}

bool KeywordSearchPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txt_Keyword && event->type() == QEvent::KeyRelease) {
        filterChanged();
    }
    return QWidget::eventFilter(watched, event);
}

void KeywordSearchPanel::setPanelOpen(bool open)
{
    m_open = open;
    if (open) {
        txt_Keyword->setEchoMode(QLineEdit::Password);
        show();
        if (!m_index.exists()) {
            build();
        } else if (m_refreshDue) {
            refreshWords();
        }
    } else {
        txt_Keyword->setEchoMode(QLineEdit::Normal);
        hide();
        m_host.clearSearchResults();
    }
}

void KeywordSearchPanel::build()
{
    m_index.start();
    for (int i = 0; i < m_host.searchRowCount(); ++i) {
        m_index.addLine(m_host.searchRow(i), i);
    }
    const QSignalBlocker quiet(txt_Keyword);
    txt_Keyword->clear();
    refreshWords();
    emit indexBuilt();
}

void KeywordSearchPanel::transcriptCleared()
{
    m_index.drop();
    {
        const QSignalBlocker quiet(txt_Keyword);
        txt_Keyword->clear();
    }
    lst_Index->clear();
    lst_Location->clear();
    if (m_open) {
        build();
    }
}

void KeywordSearchPanel::scheduleRefresh()
{
    if (m_refreshDue) {
        return;
    }
    m_refreshDue = true;
    if (m_open) {
        clk::Clock::instance().defer([this] {
            if (m_refreshDue) {
                refreshWords();
            }
        }, this);
    }
}

void KeywordSearchPanel::refreshWords()
{
    m_refreshDue = false;
    const KeywordIndex::WordChanges changes = m_index.takeWordChanges();
    const QSignalBlocker quiet(lst_Index);
    if (changes.all) {
        const QString current = lst_Index->currentItem() ? lst_Index->currentItem()->text() : QString();
        lst_Index->clear();
        lst_Index->addItems(m_index.matching(txt_Keyword->text()));
        if (!current.isEmpty()) {
            const QList<QListWidgetItem *> again = lst_Index->findItems(current, Qt::MatchExactly);
            if (!again.isEmpty()) {
                lst_Index->setCurrentItem(again.first());
            }
        }
        return;
    }
    // Word by word: a line that brings a new word inserts one item at its
    // place, however long the list (the list is in the index's order).
    const QString wanted = txt_Keyword->text().toLower();
    for (const auto &[word, added] : changes.steps) {
        if (!wanted.isEmpty() && !word.contains(wanted)) {
            continue;
        }
        int lo = 0, hi = lst_Index->count();
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (KeywordOrder::less(lst_Index->item(mid)->text(), word)) {
                lo = mid + 1;
            } else {
                hi = mid;
            }
        }
        const bool there = lo < lst_Index->count() && lst_Index->item(lo)->text() == word;
        if (added && !there) {
            lst_Index->insertItem(lo, word);
        } else if (!added && there) {
            delete lst_Index->takeItem(lo);
        }
    }
}

void KeywordSearchPanel::filterChanged()
{
    const QSignalBlocker quiet(lst_Index);
    m_index.takeWordChanges(); // the whole list follows the index now
    lst_Index->clear();
    lst_Index->addItems(m_index.matching(txt_Keyword->text()));
    m_host.clearSearchResults();
}

void KeywordSearchPanel::chooseWord()
{
    QListWidgetItem *item = lst_Index->currentItem();
    if (!item) {
        return;
    }
    lst_Location->clear();
    m_host.clearSearchResults();
    for (int position : m_index.locations(item->text(), m_host.searchRowCount())) {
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
    if (position >= 0 && position < m_host.searchRowCount()) {
        m_host.showRow(position);
    }
}
