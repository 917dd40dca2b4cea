/*
 * Checks parseTextInputs, which collects, in document order, the name and value of each input
 * whose type is text, empty, absent or unknown, skipping hidden, checkbox, password and submit.
 * Values may be quoted or bare, known entities are decoded while unknown or unterminated ones stay
 * as written, the first of a repeated attribute wins, and tags inside comments, scripts and styles
 * are ignored.
 */
#include "platform/HtmlInputs.h"

#include <gtest/gtest.h>

// Readable failures.
void PrintTo(const HtmlInput& input, std::ostream* os)
{
    *os << input.name.toStdString() << "=" << input.value.toStdString();
}

namespace {

// One HTML snippet and the inputs expected from it, in order.
struct InputCase {
    const char* html;
    QList<HtmlInput> expected;
};

}  // namespace

TEST(HtmlInputs, KeepsTextInputsWithTheirNamesAndValues)
{
    const InputCase cases[] = {
        {"<input name=\"X\" value=\"1\">", {{"X", "1"}}},
        {"<INPUT TYPE=TEXT NAME=Y VALUE=2/>", {{"Y", "2/"}}},
        {"<input type='text' name='a' value='x y'>", {{"a", "x y"}}},
        {"<input name=a value>", {{"a", ""}}},
        {"<input type=\"\" name=a>", {{"a", ""}}},
        {"<input type=\"fancy\" name=a value=1>", {{"a", "1"}}},
        {"<input type=hidden name=h value=1><input type=checkbox name=c><input type=password name=p>"
         "<input type=submit name=s value=go>",
         {}},
        {"<input\n\ttype = \"text\"\n name = \"link_url\"\n value = \"http://a/?x=1&amp;y=2\" >",
         {{"link_url", "http://a/?x=1&y=2"}}},
        {"<input name=e value=\"&lt;&gt;&quot;&#39;&#x41;&#66;&nbsp;&bogus;&amp\">",
         {{"e", QString::fromUtf8("<>\"'AB\u00a0&bogus;&amp")}}},
        {"<input name=a name=b value=1 value=2>", {{"a", "1"}}},
        {"<!-- <input name=c> --><script>var s = '<input name=d>';</script><style>/*<input name=e>*/</style>"
         "<inputs name=f><input name=g>",
         {{"g", ""}}},
        {"<input name=link_url value=first><input name=link_url value=second>",
         {{"link_url", "first"}, {"link_url", "second"}}},
        {"<input name=cut value=\"never closed", {{"cut", "never closed"}}},
        {"", {}},
    };
    // A bare value runs up to whitespace or '>', so VALUE=2/ keeps its slash, and an unclosed
    // quote runs to the end of the text.
    for (const InputCase& c : cases)
        EXPECT_EQ(parseTextInputs(QString::fromUtf8(c.html)), c.expected) << c.html;
}
