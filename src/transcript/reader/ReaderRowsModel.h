#pragma once
// STAND-IN until the transcript control (`Steno`, with its list and tool
// row) lands: the reader's rows shown in a plain list, a marked row on a
// yellow ground, the shared stamp mode followed. This is the one place to
// swap for the control; the reader's rules live in TranscriptReaderModel.
#include <QAbstractListModel>

class TranscriptReaderModel;

class ReaderRowsModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int SearchResultRole = Qt::UserRole + 1;

    explicit ReaderRowsModel(TranscriptReaderModel &model, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    // A tap on a row toggles its mark.
    void toggle(int row);
    void setSearchResult(int row, bool on);
    void clearSearchResults();
    // Every row redraws (marks cleared, stamp mode changed).
    void refresh();

private:
    TranscriptReaderModel &m_model;
};
