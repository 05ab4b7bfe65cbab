#pragma once
// The font panel of the text bar: a family list and a size list side by
// side. Each time it is shown the lists select the held family and size;
// each change by the user reads both lists and announces "fontChanged".
// A held value that is no entry selects nothing, and a list with nothing
// selected leaves its value as held.
#include <QListWidget>
#include <QWidget>

namespace markup {

class FontSettings : public QWidget {
    Q_OBJECT
public:
    static inline const QString FONT_CHANGED = QStringLiteral("fontChanged");

    explicit FontSettings(QWidget *parent = nullptr);
    QString fontFamily() const { return s_FontFamily; }
    void setFontFamily(const QString &family) { s_FontFamily = family; }
    int32_t fontSize() const { return i_FontSize; }
    void setFontSize(int32_t size) { i_FontSize = size; }

    QListWidget *familyList() const { return m_families; }
    QListWidget *sizeList() const { return m_sizes; }

signals:
    void fontChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void userChanged();

    QString s_FontFamily = QStringLiteral("Verdana");
    int32_t i_FontSize = 12;
    QListWidget *m_families;
    QListWidget *m_sizes;
};

// Selects the entry whose text is `text`, or none; nothing is announced.
void selectEntry(QListWidget *list, const QString &text);

} // namespace markup
