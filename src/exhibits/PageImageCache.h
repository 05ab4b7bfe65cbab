#pragma once
// The exhibit browser's page images: fetched from the file-storage service
// (verified TLS, answers capped at kMaxAnswerBytes, 2xx only) and decoded
// with PageImage's bound, the last kEntries kept by address so that paging
// back and forth within an exhibit fetches nothing again.
//
// One fetch at a time: asking for another address drops the one under way
// (its answer is never shown).
#include <QImage>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <functional>

namespace remoting {
class HttpExchange;
}

class PageImageCache : public QObject {
    Q_OBJECT
public:
    static constexpr int kEntries = 20;
    static constexpr qint64 kMaxAnswerBytes = 32 * 1024 * 1024;
    using Done = std::function<void(const QImage &image, const QString &error)>;

    explicit PageImageCache(QObject *parent = nullptr) : QObject(parent) {}
    ~PageImageCache() override;

    // `done` runs at once for a cached image, later otherwise.
    void load(const QString &address, Done done);
    void cancel();
    void clear();
    bool contains(const QString &address) const;
    int size() const { return int(m_entries.size()); }
    // Fetches started so far.
    int fetches() const { return m_fetches; }

private:
    void finished();
    void keep(const QString &address, const QImage &image);

    QList<QPair<QString, QImage>> m_entries; // most recent last
    QPointer<remoting::HttpExchange> m_exchange;
    QString m_address;
    Done m_done;
    int m_fetches = 0;
};
