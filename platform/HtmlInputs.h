#pragma once
// The text inputs of an HTML page as the page first states them: the part of a page the program
// reads and writes. Scripts are not run; inputs inside comments, scripts and styles are no inputs.

#include <QtCore/QList>
#include <QtCore/QString>

struct HtmlInput {
    QString name;
    QString value;
    friend bool operator==(const HtmlInput&, const HtmlInput&) = default;
};

// The text inputs in document order: <input> elements whose type is "text" (any case), missing,
// empty or one the browser does not know. Attribute values have their character references decoded.
QList<HtmlInput> parseTextInputs(const QString& html);

// Character references (&amp; &lt; &#65; &#x41; ...) decoded; unknown ones are kept as written.
QString decodeHtmlEntities(const QString& text);
