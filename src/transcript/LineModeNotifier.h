#pragma once
// Announces changes of the one stamp mode that every transcript row shares,
// so that the lists showing rows redraw them.
#include <QObject>
#include <QString>

class LineModeNotifier : public QObject {
    Q_OBJECT
public:
    static LineModeNotifier &instance();

signals:
    void modeChanged(const QString &mode);

private:
    LineModeNotifier() = default;
};
