/*
 * Turns style sheet text into a lookup table of selector, property and value. Parsing first blanks
 * out the comments, then walks the text one brace pair at a time and files each declaration under
 * every selector named before the block. The lookups read only that finished table, so they cannot
 * fail: an absent selector or property reads as empty text.
 */
#include "SkinStyleSheet.h"

namespace shell {

namespace {

// Removes /* ... */ comments; fails on one left open.
base::Expected<QString> stripComments(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(u"/*", i);
        if (open < 0) {
            out += text.mid(i);
            break;
        }
        const qsizetype close = text.indexOf(u"*/", open + 2);
        if (close < 0)
            return base::Error{QStringLiteral("skin style sheet: comment opened at offset %1 is not closed").arg(open)};
        out += text.mid(i, open - i);
        out += u' ';
        i = close + 2;
    }
    return out;
}

} // namespace

base::Expected<SkinStyleSheet> SkinStyleSheet::parse(QStringView text)
{
    auto stripped = stripComments(text);
    if (!stripped)
        return base::Error{stripped.error()};
    const QString &css = *stripped;
    SkinStyleSheet sheet;
    qsizetype i = 0;
    while (true) {
        const qsizetype open = css.indexOf(u'{', i);
        if (open < 0)
            break;
        const qsizetype close = css.indexOf(u'}', open + 1);
        // Blocks do not nest: the first "}" after the "{" ends the block.
        if (close < 0)
            return base::Error{QStringLiteral("skin style sheet: block opened at offset %1 is not closed").arg(open)};
        const QStringList selectors = css.mid(i, open - i).split(u',', Qt::SkipEmptyParts);
        const QStringList declarations = css.mid(open + 1, close - open - 1).split(u';', Qt::SkipEmptyParts);
        for (const QString &declaration : declarations) {
            // Only the first colon separates, so a value may hold more of them. A piece with no
            // colon, or with nothing before it, is skipped without failing the parse.
            const qsizetype colon = declaration.indexOf(u':');
            if (colon <= 0)
                continue;
            const QString name = declaration.left(colon).trimmed();
            const QString value = declaration.mid(colon + 1).trimmed();
            for (const QString &selector : selectors)
                sheet.m_rules[selector.trimmed()].insert(name, value);
        }
        i = close + 1;
    }
    return sheet;
}

bool SkinStyleSheet::has(const QString &selector, const QString &property) const
{
    const auto rule = m_rules.constFind(selector);
    return rule != m_rules.constEnd() && rule->contains(property);
}

QString SkinStyleSheet::value(const QString &selector, const QString &property) const
{
    return m_rules.value(selector).value(property);
}

QStringList SkinStyleSheet::list(const QString &selector, const QString &property) const
{
    QStringList items = value(selector, property).split(u',');
    for (QString &item : items)
        item = item.trimmed();
    // Splitting empty text still yields one empty item, so an absent property also comes back as
    // two empty items.
    if (items.size() < 2)
        items << QString();
    return items;
}

} // namespace shell
