#include "base/JsonReader.h"

#include <cstring>

namespace tonekiln
{
/** Refuses what the framework's parser cannot take safely: invalid UTF-8 (its pointer steps over a
    terminator after a bad lead byte), integer parts above the largest 64-bit integer (its accumulator
    overflows; fraction digits are read as a double and are safe), exponents of more than 6 digits
    (its int exponent overflows) and deep nesting (it recurses).
    Works on the bytes: the characters that matter are ASCII and never occur inside a UTF-8 sequence. */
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
                const bool endsHere = ! (p[1] >= '0' && p[1] <= '9');
                if (digits > maxIntegerDigits
                    || (endsHere && std::memcmp (runStart, largestInteger, (size_t) maxIntegerDigits) > 0))
                    return refuse ("Number too long");
            }
        }
        else
        {
            // A sign directly after an exponent letter keeps the exponent context for the digits that follow.
            if (!((c == '+' || c == '-') && (previous == 'e' || previous == 'E')))
                digits = 0;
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

juce::Result parseJson (const juce::String& text, juce::var& out)
{
    out = juce::var();
    if (auto limits = checkJsonParserLimits (text); limits.failed())
        return limits;
    return juce::JSON::parse (text, out);
}

juce::var parseJson (const juce::String& text)
{
    juce::var out;
    if (parseJson (text, out).failed())
        return {};
    return out;
}
} // namespace tonekiln
