/*
 * Turns XML from a string or a device into a tree of QAny hashes and lists through Qt's SAX
 * reader. The reader's callbacks keep the open elements on a stack above a root record. Elements
 * are linked to their parent before they are filled and nothing is written back at the end tag, so
 * the tree relies on QAny copies sharing their container.
 */
#include "xml2qany.h"

QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

namespace {

bool parseSource(QXmlInputSource &source, QAny &out)
{
    QXmlSimpleReader reader;
    Parser parser;
    reader.setContentHandler(&parser);
    reader.setErrorHandler(&parser);
    const bool ok = reader.parse(&source);
    out = ok ? parser.tree() : parser.errorRecord();
    return ok;
}

} // namespace

bool xmlToQAny(const QString &xml, QAny &out)
{
    QXmlInputSource source;
    source.setData(xml);
    return parseSource(source, out);
}

bool xmlToQAny(QIODevice *device, QAny &out)
{
    QXmlInputSource source(device);
    return parseSource(source, out);
}

Parser::~Parser() = default;

bool Parser::startDocument()
{
    errorLine = 0;
    errorColumn = 0;
    errorMessage.clear();
    refusal.clear();
    elements.clear();
    elements.append(QAny(QAny::Hash));
    return true;
}

bool Parser::startElement(const QString &, const QString &localName, const QString &,
                          const QXmlAttributes &attributes)
{
    // elements holds the document's root record besides the open elements.
    if (elements.size() > MaxXmlDepth) {
        // The 256th nested element finds 256 entries and passes; the 257th finds 257 and is
        // refused.
        refusal = QStringLiteral("document nested deeper than %1 elements").arg(MaxXmlDepth);
        return false;
    }
    QAny element(QAny::Hash);
    QAny parent = elements.last();
    const QAny existing = parent.value(localName);
    if (existing.type() == QAny::List) {
        existing.list()->append(element);
    } else {
        // With an attribute b="1" on the parent, its first child b leaves "_b" as "1" and "b" as a
        // list of one.
        QAny children(QAny::List);
        children.append(element);
        // A child named like one of the parent's attributes takes the key; the attribute moves.
        if (parent.contains(localName))
            parent.insert(QLatin1Char('_') + localName, existing);
        parent.insert(localName, children);
    }
    for (int i = 0; i < attributes.count(); ++i)
        element.insert(attributes.localName(i), QAny(attributes.value(i)));
    elements.append(element);
    return true;
}

bool Parser::endElement(const QString &, const QString &, const QString &)
{
    elements.removeLast();
    return true;
}

bool Parser::characters(const QString &ch)
{
    if (ch.trimmed().isEmpty())
        return true;
    QAny element = elements.last();
    // The reader may deliver text in pieces, so each is appended: "x", a child, then "y" gives
    // "xy".
    const QString text = element.value(QStringLiteral("=")).toString() + ch;
    element.insert(QStringLiteral("="), QAny(text));
    return true;
}

bool Parser::fatalError(const QXmlParseException &exception)
{
    errorLine = exception.lineNumber();
    errorColumn = exception.columnNumber();
    errorMessage = exception.message();
    return false;
}

QAny Parser::tree() const
{
    // After a successful parse the end tags have popped every element, so the last entry is the
    // root record.
    return elements.isEmpty() ? QAny(QAny::Hash) : elements.last();
}

QString Parser::errorString() const
{
    // The reader asks for this when a callback returns false and passes it to fatalError(), which
    // puts the refusal into the error record.
    return refusal.isEmpty() ? QXmlDefaultHandler::errorString() : refusal;
}

QAny Parser::errorRecord() const
{
    QAny error(QAny::Hash);
    error.insert(QStringLiteral("line"), QAny(errorLine));
    error.insert(QStringLiteral("column"), QAny(errorColumn));
    error.insert(QStringLiteral("message"), QAny(errorMessage));
    QAny record(QAny::Hash);
    record.insert(QStringLiteral("error"), error);
    return record;
}

QT_WARNING_POP
