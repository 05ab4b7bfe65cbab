#pragma once
// Screen-orientation control for a desktop window: the app asks for
// "landscape", "portrait" or "any", and the window is kept in that shape
// (its width and height swapped when they disagree; "any" leaves it as the
// user sizes it). The current orientation follows the window's shape.
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace dev {

class ScreenOrientation : public QObject {
    Q_OBJECT
public:
    explicit ScreenOrientation(QWidget *window, QObject *parent = nullptr);

    // "landscape", "portrait" or "any"; other texts count as "any".
    void setAspectRatio(const QString &aspectRatio);
    QString aspectRatio() const { return m_aspect; }
    // "landscape" or "portrait", from the window's shape.
    QString orientation() const;

signals:
    void orientationChanged(const QString &orientation);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void enforce();

    QPointer<QWidget> m_window;
    QString m_aspect = QStringLiteral("any");
    QString m_last;
};

} // namespace dev
