/*
 * Checks how an endpoint turns a base address, a bearer token and a pair of lease credentials into
 * the header block of a request. One test walks a single endpoint through its states; the other
 * replaces good credentials with malformed ones and expects both to be gone.
 */
#include "engine/HttpEndpoint.h"

#include <gtest/gtest.h>

using namespace tonekiln;

TEST (HttpEndpoint, BaseAndHeaders)
{
    HttpEndpoint endpoint ("http://127.0.0.1:8080//", "tok");
    EXPECT_EQ (endpoint.baseAddress(), "http://127.0.0.1:8080");
    EXPECT_EQ (endpoint.headers (false), "Accept: application/json\r\nAuthorization: Bearer tok\r\n");
    EXPECT_EQ (endpoint.headers (true),
               "Accept: application/json\r\nContent-Type: application/json\r\nAuthorization: Bearer tok\r\n");

    const juce::String lease = juce::String::repeatedString ("a1", 16);
    const juce::String session = juce::String::repeatedString ("f0", 32);
    endpoint.setLeaseCredentials (lease, session);
    EXPECT_EQ (endpoint.headers (false), "Accept: application/json\r\nAuthorization: Bearer tok\r\nX-TK-Lease-Id: " +
                                             lease + "\r\nX-TK-Session-Token: " + session + "\r\n");

    // A new base starts afresh: the empty token drops the Authorization line, and the lease pair
    // set above goes with it.
    endpoint.setBase ("http://127.0.0.1:9", {});
    EXPECT_EQ (endpoint.headers (false), "Accept: application/json\r\n");
}

TEST (HttpEndpoint, MalformedLeaseCredentialsAreNeverInstalled)
{
    const juce::String lease = juce::String::repeatedString ("a1", 16);
    const juce::String session = juce::String::repeatedString ("f0", 32);
    // A good pair is 32 and 64 lowercase hex digits. The fourth id joins 16 path characters to 16
    // digits, so its length is right and only its characters are wrong.
    const std::vector<std::pair<juce::String, juce::String>> refused{
        {lease.toUpperCase(), session},
        {lease.dropLastCharacters (1), session},
        {lease, session + "0"},
        {"../jobs/x/cancel" + lease.substring (16), session},
        {lease, {}},
    };

    for (const auto& [id, token] : refused)
    {
        HttpEndpoint endpoint ("http://127.0.0.1:1", "t");
        endpoint.setLeaseCredentials (lease, session);
        endpoint.setLeaseCredentials (id, token);
        EXPECT_TRUE (endpoint.leaseId().isEmpty());
        EXPECT_TRUE (endpoint.sessionToken().isEmpty());
        EXPECT_FALSE (endpoint.headers (true).contains ("X-TK"));
    }
}
