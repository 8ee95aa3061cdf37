#pragma once

#include "qany.h"

#include <QVector>
#include <QXmlDefaultHandler>

// The SAX reader is deprecated in Qt 5.15 but is what this reader is built on.
QT_WARNING_PUSH
QT_WARNING_DISABLE_DEPRECATED

class QIODevice;

// Far above any register message or import file, far below what the reader's recursion bears.
const int MaxXmlDepth = 256;

// Reads XML into a QAny tree: every element a Hash, each child name a List of elements,
// attributes as String entries, text under "=".
// On failure out is {"error": {line, column, message}}; a document nested deeper than
// MaxXmlDepth elements is refused so.
bool xmlToQAny(const QString &xml, QAny &out);
bool xmlToQAny(QIODevice *device, QAny &out);

// SAX handler that builds the tree while the document is read.
class Parser : public QXmlDefaultHandler
{
public:
    ~Parser() override;

    bool startDocument() override;
    bool startElement(const QString &namespaceURI, const QString &localName, const QString &qName,
                      const QXmlAttributes &attributes) override;
    bool endElement(const QString &namespaceURI, const QString &localName,
                    const QString &qName) override;
    bool characters(const QString &ch) override;
    bool fatalError(const QXmlParseException &exception) override;
    QString errorString() const override;

    QAny tree() const;
    QAny errorRecord() const;

private:
    QVector<QAny> elements;
    int errorLine = 0;
    int errorColumn = 0;
    QString errorMessage;
    QString refusal;
};

QT_WARNING_POP
