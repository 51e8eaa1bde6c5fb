/*
 * Serialises a value tree into a memory stream by recursion. writeValue picks the form by the
 * value's type and calls itself for array elements and property values, passing the nesting level
 * down for indentation. Property names and string values both go through writeString, which takes
 * code points from nextScalar, so they are escaped alike. The public functions only choose the
 * format and turn the finished stream into a string.
 */
#include "base/JsonWriter.h"

namespace tonekiln
{
namespace
{
void writeUnicodeEscape (juce::MemoryOutputStream& out, juce::juce_wchar unit)
{
    // JSON wants exactly four hex digits, so a line feed's neighbour 0x0b is padded to 000b. Units
    // above 0xffff must be split by the caller.
    out << "\\u" << juce::String::toHexString ((int) unit).paddedLeft ('0', 4);
}

bool isSurrogate (juce::juce_wchar c)
{
    return c >= 0xd800 && c <= 0xdfff;
}

/** The next code point; a surrogate pair held as two characters is joined, anything that is no
    Unicode scalar value (a lone surrogate, a value past U+10FFFF) becomes U+FFFD. */
juce::juce_wchar nextScalar (juce::String::CharPointerType& p)
{
    const auto c = p.getAndAdvance();
    if (c >= 0xd800 && c <= 0xdbff)
    {
        // At the end of the text this reads the terminating zero, which is no low surrogate, so
        // the pointer never moves past the end.
        const auto low = *p;
        if (low >= 0xdc00 && low <= 0xdfff)
        {
            ++p;
            // Each half carries ten bits: d83d de00 gives 0x10000 + 0xf400 + 0x200 = 0x1f600.
            return 0x10000 + ((c - 0xd800) << 10) + (low - 0xdc00);
        }
        // The character after the lone surrogate is not consumed, so the next call still reads it.
        return 0xfffd;
    }
    return isSurrogate (c) || c > 0x10ffff ? 0xfffd : c;
}

void writeString (juce::MemoryOutputStream& out, const juce::String& text, bool asciiOnly)
{
    out << '"';
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = nextScalar (p);
        switch (c)
        {
            case '"':
                out << "\\\"";
                break;
            case '\\':
                out << "\\\\";
                break;
            case '\b':
                out << "\\b";
                break;
            case '\f':
                out << "\\f";
                break;
            case '\n':
                out << "\\n";
                break;
            case '\r':
                out << "\\r";
                break;
            case '\t':
                out << "\\t";
                break;
            default:
                // JSON forbids raw control characters below 0x20 in strings, so these are escaped
                // in both modes. The ASCII mode also escapes 0x7f and everything above it.
                if (c < 0x20 || (asciiOnly && c >= 0x7f && c < 0x10000))
                    writeUnicodeEscape (out, c);
                else if (asciiOnly && c >= 0x10000)
                {
                    // Reverses the joining in nextScalar: 0x1f600 less 0x10000 is 0xf600, whose
                    // upper ten bits give d83d and lower ten bits de00.
                    writeUnicodeEscape (out, 0xd800 + ((c - 0x10000) >> 10));
                    writeUnicodeEscape (out, 0xdc00 + ((c - 0x10000) & 0x3ff));
                }
                else
                {
                    char utf8[8] = {};
                    // A code point takes at most four bytes in UTF-8, so the buffer has room to
                    // spare. The length is taken separately because the stream needs the exact
                    // byte count.
                    const auto n = juce::CharPointer_UTF8 (utf8).getBytesRequiredFor (c);
                    juce::CharPointer_UTF8 (utf8).write (c);
                    out.write (utf8, n);
                }
                break;
        }
    }
    out << '"';
}

void writeDouble (juce::MemoryOutputStream& out, double d)
{
    // JSON has no notation for NaN or infinity, and writing one would make the whole document
    // unreadable.
    if (!std::isfinite (d))
    {
        out << "null";
        return;
    }
    // JUCE's own number formatting keeps files identical to what its writer produced.
    out << juce::JSON::toString (juce::var (d), true);
}

void writeValue (juce::MemoryOutputStream& out, const juce::var& v, const JsonFormat& f, int level)
{
    // Called with level + 1 before a child and with the container's own level before its closing
    // bracket, so the bracket lines up with the line that opened it.
    auto newLineAndIndent = [&] (int lvl)
    {
        out << f.newLine;
        out.writeRepeatedByte (' ', (size_t) (lvl * f.indent));
    };

    if (v.isString())
        writeString (out, v.toString(), f.asciiOnly);
    else if (v.isBool())
        out << (static_cast<bool> (v) ? "true" : "false");
    else if (v.isInt())
        out << juce::String ((int) v);
    else if (v.isInt64())
        out << juce::String ((juce::int64) v);
    else if (v.isDouble())
        writeDouble (out, (double) v);
    else if (auto* array = v.getArray())
    {
        // Returning early keeps an empty array as [] in the indented form too, with no line break
        // between the brackets.
        if (array->isEmpty())
        {
            out << "[]";
            return;
        }
        out << '[';
        for (int i = 0; i < array->size(); ++i)
        {
            if (i > 0)
                out << ',';
            if (!f.oneLine)
                newLineAndIndent (level + 1);
            writeValue (out, array->getReference (i), f, level + 1);
        }
        if (!f.oneLine)
            newLineAndIndent (level);
        out << ']';
    }
    else if (auto* object = v.getDynamicObject())
    {
        const auto& props = object->getProperties();
        if (props.isEmpty())
        {
            out << "{}";
            return;
        }
        out << '{';
        for (int i = 0; i < props.size(); ++i)
        {
            if (i > 0)
                out << ',';
            if (!f.oneLine)
                newLineAndIndent (level + 1);
            writeString (out, props.getName (i).toString(), f.asciiOnly);
            out << (f.oneLine ? ":" : ": ");
            writeValue (out, props.getValueAt (i), f, level + 1);
        }
        if (!f.oneLine)
            newLineAndIndent (level);
        out << '}';
    }
    else
        out << "null";
}
} // namespace

juce::String toJson (const juce::var& value, const JsonFormat& format)
{
    juce::MemoryOutputStream out;
    writeValue (out, value, format, 0);
    return out.toUTF8();
}

juce::String toJsonOneLine (const juce::var& value, bool asciiOnly)
{
    JsonFormat f;
    f.oneLine = true;
    f.asciiOnly = asciiOnly;
    return toJson (value, f);
}

juce::String escapeJsonString (const juce::String& text)
{
    juce::MemoryOutputStream out;
    // The stream now holds the text between two quotes, which the substring below removes. An
    // empty text gives just the two quotes, and so an empty result.
    writeString (out, text, false);
    auto s = out.toUTF8();
    return s.substring (1, s.length() - 1);
}
} // namespace tonekiln
