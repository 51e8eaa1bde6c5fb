#include "base/JsonReader.h"

#include <cstring>
#include <string>

namespace tonekiln
{
/** Refuses what the framework's parser cannot take safely: invalid UTF-8 (its pointer steps over a
    terminator after a bad lead byte), integer parts above the largest 64-bit integer (its accumulator
    overflows; fraction digits are read as a double and are safe), a minus sign without a digit after
    it (the character after it becomes the first digit, so "--" or "-x" overflows it too), exponents of more than 6
   digits (its int exponent overflows) and deep nesting (it recurses). Works on the bytes: the characters that matter
   are ASCII and never occur inside a UTF-8 sequence. */
juce::Result checkJsonParserLimits (const juce::String& text)
{
    constexpr int maxExponentDigits = 6, maxDepth = 256;
    static constexpr char largestInteger[] = "9223372036854775807";
    constexpr int maxIntegerDigits = (int) sizeof (largestInteger) - 1;

    enum class Run
    {
        integer,
        fraction,
        exponent
    };

    int line = 1, column = 0, depth = 0, digits = 0;
    bool inString = false, escaped = false;
    Run run = Run::integer;
    const unsigned char* runStart = nullptr;
    unsigned char previous = 0, beforePrevious = 0;

    auto refuse = [&] (const char* what)
    { return juce::Result::fail ("Line " + juce::String (line) + ", column " + juce::String (column) + ": " + what); };

    for (auto* p = reinterpret_cast<const unsigned char*> (text.toRawUTF8()); *p != 0; ++p)
    {
        const auto c = *p;
        ++column;

        if (c >= 0x80)
        {
            const int extra = (c >= 0xc2 && c <= 0xdf)   ? 1
                              : (c >= 0xe0 && c <= 0xef) ? 2
                              : (c >= 0xf0 && c <= 0xf4) ? 3
                                                         : -1;
            if (extra < 0)
                return refuse ("Invalid UTF-8");
            for (int i = 0; i < extra; ++i)
                if ((p[1] & 0xc0) != 0x80)
                    return refuse ("Invalid UTF-8");
                else
                    ++p;
            digits = 0;
            beforePrevious = previous;
            previous = 0x80;
            continue;
        }

        if (c == '\n')
        {
            ++line;
            column = 0;
        }

        if (inString)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            beforePrevious = previous;
            previous = c;
            continue;
        }

        if (c >= '0' && c <= '9')
        {
            auto isExponentLetter = [] (unsigned char x) { return x == 'e' || x == 'E'; };
            if (digits == 0)
            {
                runStart = p;
                run = isExponentLetter (previous) ||
                              ((previous == '+' || previous == '-') && isExponentLetter (beforePrevious))
                          ? Run::exponent
                      : previous == '.' ? Run::fraction
                                        : Run::integer;
            }
            ++digits;
            if (run == Run::exponent && digits > maxExponentDigits)
                return refuse ("Exponent too long");
            if (run == Run::integer && digits >= maxIntegerDigits)
            {
                const bool endsHere = !(p[1] >= '0' && p[1] <= '9');
                if (digits > maxIntegerDigits ||
                    (endsHere && std::memcmp (runStart, largestInteger, (size_t) maxIntegerDigits) > 0))
                    return refuse ("Number too long");
            }
        }
        else
        {
            // A sign directly after an exponent letter keeps the exponent context for the digits that follow.
            const bool exponentSign = (c == '+' || c == '-') && (previous == 'e' || previous == 'E');
            if (!exponentSign)
                digits = 0;
            // Any other minus must lead a number: the parser takes whatever follows it as the first digit.
            if (c == '-' && !exponentSign && !(p[1] >= '0' && p[1] <= '9'))
                return refuse ("Invalid number");
            if (c == '"')
                inString = true;
            else if (c == '[' || c == '{')
            {
                if (++depth > maxDepth)
                    return refuse ("Nesting too deep");
            }
            else if (c == ']' || c == '}')
                --depth;
        }
        beforePrevious = previous;
        previous = c;
    }
    return juce::Result::ok();
}

namespace
{
constexpr juce::uint32 replacementCharacter = 0xfffd;

bool isHighSurrogate (juce::uint32 c)
{
    return c >= 0xd800 && c <= 0xdbff;
}

bool isLowSurrogate (juce::uint32 c)
{
    return c >= 0xdc00 && c <= 0xdfff;
}

int hexValue (unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/** One UTF-16 surrogate at p, written as an escape "\uXXXX" or as the three bytes ED A0..BF xx that
    CESU-8 writers leave; its length in bytes, 0 when there is none. */
int surrogateAt (const unsigned char* p, const unsigned char* end, juce::uint32& value)
{
    if (end - p >= 6 && p[0] == '\\' && p[1] == 'u')
    {
        juce::uint32 v = 0;
        for (int i = 2; i < 6; ++i)
        {
            const int digit = hexValue (p[i]);
            if (digit < 0)
                return 0;
            v = (v << 4) | (juce::uint32) digit;
        }
        value = v;
        return isHighSurrogate (v) || isLowSurrogate (v) ? 6 : 0;
    }

    if (end - p >= 3 && p[0] == 0xed && p[1] >= 0xa0 && p[1] <= 0xbf && (p[2] & 0xc0) == 0x80)
    {
        value = 0xd000u | ((juce::uint32) (p[1] & 0x3f) << 6) | (juce::uint32) (p[2] & 0x3f);
        return 3;
    }
    return 0;
}

void appendUtf8 (std::string& out, juce::uint32 c)
{
    if (c < 0x10000)
    {
        out += (char) (0xe0 | (c >> 12));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (c >> 18));
        out += (char) (0x80 | ((c >> 12) & 0x3f));
        out += (char) (0x80 | ((c >> 6) & 0x3f));
    }
    out += (char) (0x80 | (c & 0x3f));
}

/** The framework's parser decodes each half of an escaped pair on its own and keeps encoded
    surrogates as they are, so its strings would hold lone surrogates. Here a high and a low surrogate
    in a row, in either form, become the one code point they encode, and any other surrogate U+FFFD.
    A surrogate form outside a string is left to the parser, which refuses it: nothing else changes. */
juce::String withSurrogatesDecoded (const juce::String& text)
{
    const auto* begin = reinterpret_cast<const unsigned char*> (text.toRawUTF8());
    const auto* end = begin + text.getNumBytesAsUTF8();

    std::string out;
    const unsigned char* copied = begin;
    bool changed = false;

    for (const auto* p = begin; p < end;)
    {
        juce::uint32 first = 0;
        const int firstLength = *p == '\\' || *p == 0xed ? surrogateAt (p, end, first) : 0;
        if (firstLength == 0)
        {
            // An escaped backslash is one unit, so the "u" after it never starts an escape.
            p += *p == '\\' && p + 1 < end ? 2 : 1;
            continue;
        }

        if (!changed)
        {
            out.reserve ((size_t) (end - begin));
            changed = true;
        }
        out.append (reinterpret_cast<const char*> (copied), (size_t) (p - copied));

        juce::uint32 second = 0;
        const int secondLength = isHighSurrogate (first) ? surrogateAt (p + firstLength, end, second) : 0;
        if (secondLength > 0 && isLowSurrogate (second))
        {
            appendUtf8 (out, 0x10000 + ((first - 0xd800) << 10) + (second - 0xdc00));
            p += firstLength + secondLength;
        }
        else
        {
            appendUtf8 (out, replacementCharacter);
            p += firstLength;
        }
        copied = p;
    }

    if (!changed)
        return text;

    out.append (reinterpret_cast<const char*> (copied), (size_t) (end - copied));
    return juce::String::fromUTF8 (out.data(), (int) out.size());
}
} // namespace

juce::Result parseJson (const juce::String& text, juce::var& out)
{
    out = juce::var();
    if (auto limits = checkJsonParserLimits (text); limits.failed())
        return limits;
    return juce::JSON::parse (withSurrogatesDecoded (text), out);
}

juce::var parseJson (const juce::String& text)
{
    juce::var out;
    if (parseJson (text, out).failed())
        return {};
    return out;
}
} // namespace tonekiln
