#pragma once
// Reader of an account's skin style sheet ("customSkin.css"): class selectors
// and their properties, as texts. Only what the skin uses is understood:
// comments, selector lists ("a, b { ... }") and "name: value;" declarations.
// Later declarations of the same selector and property win.
#include "base/Expected.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace shell {

class SkinStyleSheet {
public:
    // Fails on an unclosed block or comment, with the offset where it began.
    static base::Expected<SkinStyleSheet> parse(QStringView text);

    bool has(const QString &selector, const QString &property) const;
    // The property's text, trimmed ("" when absent).
    QString value(const QString &selector, const QString &property) const;
    // The property's text split at every ","; each item trimmed. A text
    // without "," gives two items, the second empty, so a pair reader always
    // finds a second colour (present, but empty).
    QStringList list(const QString &selector, const QString &property) const;

private:
    QHash<QString, QHash<QString, QString>> m_rules; // selector -> property -> value
};

} // namespace shell
