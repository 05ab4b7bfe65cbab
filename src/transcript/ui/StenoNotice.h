#pragma once
// A short notice above a button, centred on it, one line of text with a
// margin of 10; it does not block the screen. Showing it again replaces the
// text and restarts its 5000 ms timer; when the timer fires it closes.
#include "clock/Clock.h"

#include <QPointer>
#include <QWidget>

#include <QLabel>

class StenoNotice : public QObject {
    Q_OBJECT
public:
    static constexpr int kShowMs = 5000;

    explicit StenoNotice(QObject *parent = nullptr);
    ~StenoNotice() override;

    void show(QWidget *anchor, const QString &text);
    void close();
    bool isOpen() const { return m_label != nullptr; }
    QString text() const;

private:
    QPointer<QLabel> m_label;
    clk::Timer m_timer;
};
