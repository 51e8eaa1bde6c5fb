/*
 * Feeds readDiscoveryRecord one file after another and checks the values or the error it returns.
 * A file that is absent, empty or too large gives one message, and content that was read but
 * breaks a rule gives another. Only the last record passes, and its port becomes the base address.
 */
#include "engine/DiscoveryRecord.h"
#include "support/TestFiles.h"

#include <gtest/gtest.h>

using namespace tonekiln;

TEST (DiscoveryRecord, ChecksEveryField)
{
    tktest::TempFolder folder;
    const auto file = folder.child ("discovery.json");
    DiscoveryValues values;
    juce::String error;

    EXPECT_FALSE (readDiscoveryRecord (file, values, error));
    EXPECT_EQ (error, "Discovery file missing or invalid.");

    tktest::writeText (file, {});
    EXPECT_FALSE (readDiscoveryRecord (file, values, error));
    EXPECT_EQ (error, "Discovery file missing or invalid.");

    // The padding alone is 16384 characters, so the whole file is over 16 KiB. The fields are
    // otherwise valid, which leaves size as the reason for refusal.
    tktest::writeText (file, "{\"schemaVersion\":1,\"port\":8080,\"token\":\"t\",\"instanceId\":\"i\",\"pad\":\"" +
                                 juce::String::repeatedString ("x", 16384) + "\"}");
    EXPECT_FALSE (readDiscoveryRecord (file, values, error));
    EXPECT_EQ (error, "Discovery file missing or invalid.");

    // Types count as well as values: 8080.0 and 1.0 are refused where whole numbers are expected,
    // and so is a port in quotes. Ports 0 and 65536 lie just outside 1 to 65535. The token with
    // the escaped n holds a real line break once the JSON is parsed.
    const std::vector<juce::String> rejected{
        "{\"schemaVersion\":1,\"port\":0,\"token\":\"t\",\"instanceId\":\"i\"}",
        "{\"schemaVersion\":1,\"port\":65536,\"token\":\"t\",\"instanceId\":\"i\"}",
        "{\"schemaVersion\":1,\"port\":\"8080\",\"token\":\"t\",\"instanceId\":\"i\"}",
        "{\"schemaVersion\":1,\"port\":8080.0,\"token\":\"t\",\"instanceId\":\"i\"}",
        "{\"schemaVersion\":1,\"port\":8080,\"token\":\"t\\n\",\"instanceId\":\"i\"}",
        "{\"schemaVersion\":1,\"port\":8080,\"token\":\"\",\"instanceId\":\"i\"}",
        "{\"schemaVersion\":1,\"port\":8080,\"token\":\"t\",\"instanceId\":\"\"}",
        "{\"schemaVersion\":2,\"port\":8080,\"token\":\"t\",\"instanceId\":\"i\"}",
        "{\"schemaVersion\":1.0,\"port\":8080,\"token\":\"t\",\"instanceId\":\"i\"}",
        "{\"schemaVersion\":1,\"port\":8080,\"token\":5,\"instanceId\":\"i\"}",
        "[1]",
        "not json",
    };
    for (const auto& text : rejected)
    {
        tktest::writeText (file, text);
        EXPECT_FALSE (readDiscoveryRecord (file, values, error)) << text;
        EXPECT_EQ (error, "Discovery record rejected.") << text;
    }

    tktest::writeText (file, "{\"schemaVersion\":1,\"port\":8080,\"token\":\"tok\",\"instanceId\":\"inst\",\"pid\":7}");
    ASSERT_TRUE (readDiscoveryRecord (file, values, error));
    EXPECT_TRUE (error.isEmpty());
    // The record gives only a port; the host is fixed to the loopback address. The unknown pid
    // field does no harm.
    EXPECT_EQ (values.baseAddress, "http://127.0.0.1:8080");
    EXPECT_EQ (values.token, "tok");
    EXPECT_EQ (values.instanceId, "inst");
}
