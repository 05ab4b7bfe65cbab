#pragma once
// The stamp format picker: "Times", "Numbers" and "None". Folded it shows
// the current format's button only; a tap on it unfolds the list, a tap on
// any button of the open list (or on another format) folds it and chooses
// that format.
#include <QWidget>

class QToolButton;

class HorizontalFormattingList : public QWidget {
    Q_OBJECT
public:
    static inline const QString TIMES = QStringLiteral("Times");
    static inline const QString NUMBERS = QStringLiteral("Numbers");
    static inline const QString NONE = QStringLiteral("None");

    explicit HorizontalFormattingList(QWidget *parent = nullptr);

    QString selectedFormat() const { return m_format; }
    // Records the value only; the buttons change through taps.
    void setSelectedFormat(const QString &f) { m_format = f; }
    bool isOpen() const { return m_open; }

    QToolButton *Times_btn;
    QToolButton *Numbers_btn;
    QToolButton *None_btn;

    void tap(const QString &format);

signals:
    void listOpened(const QString &format);
    void listClosed(const QString &format);
    void formatChanged(const QString &format);

private:
    QToolButton *button(const QString &format) const;
    QString m_format = TIMES;
    bool m_open = false;
};
