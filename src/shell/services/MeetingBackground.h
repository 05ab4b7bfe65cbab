#pragma once
// A skin's background: six pieces fetched over HTTP and laid over the whole of
// the parent widget. From the bottom: bg_sl (appBackground, stretched over the
// whole area), br_sl, tr_sl, bl_sl, tl_sl (the corners, at their corners) and
// c_sl (appCenter, centred). A piece that cannot be fetched or decoded is
// hidden; the others stay. Pieces are fetched through our own HTTP reader
// (capped at kMaxPieceBytes, limited to kPieceTimeoutMs, only http(s)
// sources) and read by the rule for pictures from peers (ui::PeerPicture:
// PNG or JPEG only, the declared size checked before decoding, decoded no
// larger than the screen). It follows its parent's size, whenever it gets
// one; deleting it drops every fetch.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
namespace remoting {
class HttpGet;
}

class MeetingBackground : public QWidget {
    Q_OBJECT
public:
    // Largest piece body accepted, in bytes.
    static constexpr qint64 kMaxPieceBytes = 4 * 1024 * 1024;
    static constexpr int kPieceTimeoutMs = 30000;

    // Piece names in stacking order (bottom first), and their views' names.
    static const QStringList &pieceNames();
    static QString viewName(const QString &pieceName);

    // A parent, when given, is filled.
    explicit MeetingBackground(QWidget *parent = nullptr);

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
    int pending() const { return int(m_fetches.size()); }

signals:
    // One piece arrived and shows, or failed and is hidden.
    void pieceFinished(const QString &pieceName, bool shown);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void finished(const QString &pieceName, remoting::HttpGet *fetch);
    void fillParent();
    void place();

    QHash<QString, QLabel *> m_views;
    QHash<QString, QString> m_sources;
    QHash<QString, remoting::HttpGet *> m_fetches;
};
