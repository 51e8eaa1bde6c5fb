/*
 * Streams a file through OpenSSL's digest in blocks, so memory use does not grow with file size.
 * Any failure gives an empty text, never the hash of a partial file.
 */
#include "base/Sha256OfFile.h"

#include <memory>
#include <vector>

#include <openssl/evp.h>

namespace tonekiln
{
juce::String sha256OfFile (const juce::File& file)
{
    if (!file.existsAsFile())
        return {};

    juce::FileInputStream in (file);
    if (!in.openedOk())
        return {};

    // The system's digest uses the processor's hash instructions: media of a gigabyte hashes in
    // about a second.
    const std::unique_ptr<EVP_MD_CTX, decltype (&EVP_MD_CTX_free)> context (EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (context == nullptr || EVP_DigestInit_ex (context.get(), EVP_sha256(), nullptr) != 1)
        return {};

    // One mebibyte per read.
    std::vector<char> buffer ((size_t) 1 << 20);
    while (!in.isExhausted())
    {
        const auto got = in.read (buffer.data(), (int) buffer.size());
        // A read error also ends the loop here; the stream status below tells it from the end of
        // the file.
        if (got <= 0)
            break;
        if (EVP_DigestUpdate (context.get(), buffer.data(), (size_t) got) != 1)
            return {};
    }

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (in.getStatus().failed() || EVP_DigestFinal_ex (context.get(), digest, &length) != 1 || length != 32)
        return {};

    // Group size 0 leaves out spaces, so 32 bytes give 64 digits.
    return juce::String::toHexString (digest, (int) length, 0);
}
} // namespace tonekiln
