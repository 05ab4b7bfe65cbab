#pragma once
// A skin's background: six pieces fetched over HTTP and laid over the whole of
// the parent widget. From the bottom: bg_sl (appBackground, stretched over the
// whole area), br_sl, tr_sl, bl_sl, tl_sl (the corners, at their corners) and
// c_sl (appCenter, centred). A piece that cannot be fetched or decoded is
// hidden; the others stay. Pieces are decoded only when their first bytes
// are those of a PNG or JPEG picture, and
// only http(s) sources are fetched. It follows its parent's size, whenever
// it gets one.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;

class MeetingBackground : public QWidget {
    Q_OBJECT
public:
    // Largest piece body accepted, in bytes.
    static constexpr qint64 kMaxPieceBytes = 16 * 1024 * 1024;

    // Piece names in stacking order (bottom first), and their views' names.
    static const QStringList &pieceNames();
    static QString viewName(const QString &pieceName);

    // `network` must outlive this object. A parent, when given, is filled.
    explicit MeetingBackground(QNetworkAccessManager *network, QWidget *parent = nullptr);

    // Starts fetching every piece: its source is `folder` + piece name +
    // ending(piece name).
    template <typename EndingOf>
    void load(const QString &folder, EndingOf ending)
    {
        for (const QString &name : pieceNames())
            setSource(name, folder + name + ending(name));
    }
    void setSource(const QString &pieceName, const QString &address);
    QString source(const QString &pieceName) const { return m_sources.value(pieceName); }
    QLabel *piece(const QString &pieceName) const { return m_views.value(pieceName); }
    // Pieces still on their way.
    int pending() const { return int(m_replies.size()); }

signals:
    // One piece arrived and shows, or failed and is hidden.
    void pieceFinished(const QString &pieceName, bool shown);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void finished(const QString &pieceName, QNetworkReply *reply);
    void fillParent();
    void place();

    QNetworkAccessManager *m_network;
    QHash<QString, QLabel *> m_views;
    QHash<QString, QString> m_sources;
    QHash<QString, QNetworkReply *> m_replies;
};
