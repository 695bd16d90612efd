#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A small vCard reader for tests: unfolds the lines and splits each property into its name,
// its parameters and its value components, undoing the text escapes.
struct VCardProperty {
    QString name;
    QStringList params;
    QStringList components;  // the value split at unescaped ";", each unescaped
    QString raw;             // the value as written (unfolded)
};

inline QList<VCardProperty> readVCard(const QByteArray& data, QString* error = nullptr)
{
    QList<VCardProperty> out;
    const QString text = QString::fromUtf8(data);
    // every line ends with CRLF; a line starting with a blank continues the one before
    QStringList lines;
    const QStringList physical = text.split(QStringLiteral("\r\n"));
    for (qsizetype i = 0; i < physical.size(); ++i) {
        const QString& line = physical[i];
        if (i == physical.size() - 1) {
            if (!line.isEmpty() && error) *error = QStringLiteral("no CRLF at the end");
            break;
        }
        if (line.contains(u'\n') || line.contains(u'\r')) {
            if (error) *error = QStringLiteral("bare line break in line %1").arg(i);
        }
        if (line.startsWith(u' ') && !lines.isEmpty())
            lines.back() += line.mid(1);
        else
            lines.append(line);
    }
    for (const QString& line : std::as_const(lines)) {
        const qsizetype colon = line.indexOf(u':');
        if (colon < 0) {
            if (error) *error = QStringLiteral("no colon: ") + line;
            continue;
        }
        VCardProperty p;
        QStringList head = line.left(colon).split(u';');
        p.name = head.takeFirst().toUpper();
        p.params = head;
        p.raw = line.mid(colon + 1);
        QString current;
        for (qsizetype i = 0; i < p.raw.size(); ++i) {
            const QChar c = p.raw[i];
            if (c == u'\\' && i + 1 < p.raw.size()) {
                const QChar n = p.raw[++i];
                current += (n == u'n' || n == u'N') ? QChar(u'\n') : n;
            } else if (c == u';') {
                p.components.append(current);
                current.clear();
            } else {
                current += c;
            }
        }
        p.components.append(current);
        out.append(p);
    }
    return out;
}

inline const VCardProperty* findProperty(const QList<VCardProperty>& props, const QString& name,
                                         const QString& param = QString())
{
    for (const VCardProperty& p : props) {
        if (p.name == name && (param.isEmpty() || p.params.join(u';').contains(param))) return &p;
    }
    return nullptr;
}
