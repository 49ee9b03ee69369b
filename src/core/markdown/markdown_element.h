#pragma once

#include <QList>
#include <QMap>
#include <QString>

// A node of the element tree that reading builds before blocks: an element with a tag,
// attributes and children, as in the HTML rendering of the markdown, or a text node (empty
// tag). Raw HTML arrives as "html" (block) and "rawhtml" (inline) elements holding their text.
struct MarkdownElement {
    QString tag;
    QMap<QString, QString> attributes;
    QList<MarkdownElement> children;
    QString text;

    bool isText() const { return tag.isEmpty(); }
    bool isElement(QStringView name) const { return tag == name; }
    QString attribute(const QString &name) const { return attributes.value(name); }
    QString textContent() const {
        if (isText()) {
            return text;
        }
        QString out = text;
        for (const MarkdownElement &child : children) {
            out += child.textContent();
        }
        return out;
    }
};
