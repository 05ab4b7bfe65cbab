#pragma once
// The stamp text panel of the exhibit stamp bar: a family list, a heading
// list and the witness and initials fields. The setters store start values
// that the controls take each time the panel is shown; the getters read the
// controls. Each change by the user announces its own event.
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>

namespace markup {

class StampSettings : public QWidget {
    Q_OBJECT
public:
    static inline const QString FONT_CHANGED = QStringLiteral("fontChanged");
    static inline const QString HEADING_CHANGED = QStringLiteral("headingChanged");
    static inline const QString WITNESS_CHANGED = QStringLiteral("witnessChanged");
    static inline const QString INITIALS_CHANGED = QStringLiteral("initialsChanged");

    explicit StampSettings(QWidget *parent = nullptr);

    QString fontFamily() const;
    void setFontFamily(const QString &v) { s_defaultFontFamily = v; }
    QString heading() const;
    void setHeading(const QString &v) { s_defaultHeading = v; }
    QString witness() const { return m_witness->text(); }
    void setWitness(const QString &v) { s_defaultWitness = v; }
    QString initials() const { return m_initials->text(); }
    void setInitials(const QString &v) { s_defaultInitials = v; }

    QListWidget *familyList() const { return m_families; }
    QListWidget *headingList() const { return m_headings; }
    QLineEdit *witnessField() const { return m_witness; }
    QLineEdit *initialsField() const { return m_initials; }

signals:
    void fontChanged();
    void headingChanged();
    void witnessChanged();
    void initialsChanged();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString s_defaultFontFamily, s_defaultHeading, s_defaultWitness, s_defaultInitials;
    QListWidget *m_families;
    QListWidget *m_headings;
    QLineEdit *m_witness;
    QLineEdit *m_initials;
};

} // namespace markup
