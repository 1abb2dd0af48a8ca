/*
 * Tests the request line codec, which turns a WindowRequest into a line of the form "VOMBRA/1 KIND
 * TOKEN [TEXT]\n" and reads such a line back. Round trips pin the exact line for each request.
 * Other cases check that DecodeRequest returns nullopt for malformed lines, that a token which
 * cannot be carried is written as "-", and that a line of the greatest allowed length is still
 * accepted.
 */
#include "lookup/request.h"

#include <gtest/gtest.h>

namespace vombra {
namespace {

using Kind = WindowRequest::Kind;

// Each pair must hold both ways, so the encoder's output is the one form the decoder accepts for
// that request.
struct RoundTrip {
    WindowRequest request;
    std::string line;
};

class RequestRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(RequestRoundTrip, EncodesAndDecodesBack) {
    const RoundTrip& roundTrip = GetParam();
    EXPECT_EQ(EncodeRequest(roundTrip.request), roundTrip.line);
    EXPECT_EQ(DecodeRequest(roundTrip.line), roundTrip.request);
}

// An empty token is written as "-". Inner and trailing spaces of the text stay, and UTF-8 passes
// unchanged. Newline, CR, tab and % become %0A, %0D, %09 and %25, with the hex in uppercase.
INSTANTIATE_TEST_SUITE_P(
    Requests, RequestRoundTrip,
    testing::Values(
        RoundTrip{{Kind::Activate, "", ""}, "VOMBRA/1 ACTIVATE -\n"},
        RoundTrip{{Kind::Activate, "host;1234_TIME99", ""}, "VOMBRA/1 ACTIVATE host;1234_TIME99\n"},
        RoundTrip{{Kind::Reload, "", ""}, "VOMBRA/1 RELOAD -\n"},
        RoundTrip{{Kind::Reload, "t:1", ""}, "VOMBRA/1 RELOAD t:1\n"},
        RoundTrip{{Kind::LookUp, "", "cat"}, "VOMBRA/1 LOOKUP - cat\n"},
        RoundTrip{{Kind::LookUp, "t", "big  cat "}, "VOMBRA/1 LOOKUP t big  cat \n"},
        RoundTrip{{Kind::LookUp, "", "\xD0\xBA\xD0\xBE\xD1\x82"},
                  "VOMBRA/1 LOOKUP - \xD0\xBA\xD0\xBE\xD1\x82\n"},
        RoundTrip{{Kind::LookUp, "", "a\nb\r\t%-"}, "VOMBRA/1 LOOKUP - a%0Ab%0D%09%25-\n"}));

// A token with a space, a line break or 513 bytes is replaced by "-", and the request is still
// sent.
TEST(Request, LeavesOutATokenThatCannotBeCarried) {
    for (const std::string& token :
         {std::string("two words"), std::string("line\nbreak"), std::string(513, 't')}) {
        EXPECT_EQ(EncodeRequest({Kind::Activate, token, ""}), "VOMBRA/1 ACTIVATE -\n");
    }
}

class MalformedRequest : public testing::TestWithParam<std::string> {};

TEST_P(MalformedRequest, IsRefused) {
    EXPECT_EQ(DecodeRequest(GetParam()), std::nullopt);
}

// These are refused: a line without its final newline, a wrong version or case, an unknown kind, a
// missing or extra field, empty text, bad or lowercase escapes, raw control bytes, ill-formed
// UTF-8 (even when escaped), a second line, an embedded NUL, and lines past the limits.
INSTANTIATE_TEST_SUITE_P(
    Lines, MalformedRequest,
    testing::Values("", "\n", "VOMBRA/1 LOOKUP - cat", "VOMBRA/2 LOOKUP - cat\n",
                    "vombra/1 LOOKUP - cat\n", "VOMBRA/1 FETCH - cat\n", "VOMBRA/1 LOOKUP cat\n",
                    "VOMBRA/1 LOOKUP - \n", "VOMBRA/1 LOOKUP -\n", "VOMBRA/1 ACTIVATE - cat\n",
                    "VOMBRA/1 ACTIVATE\n", "VOMBRA/1 RELOAD - cat\n", "VOMBRA/1 RELOAD\n",
                    "VOMBRA/1 reload -\n", "VOMBRA/1 LOOKUP - ca%ZZt\n",
                    "VOMBRA/1 LOOKUP - cat%0\n", "VOMBRA/1 LOOKUP - cat%0a\n",
                    "VOMBRA/1 LOOKUP - c\tat\n", "VOMBRA/1 LOOKUP - c\rat\n",
                    "VOMBRA/1 LOOKUP - \xFF\xFE\n", "VOMBRA/1 LOOKUP - %C0%AF\n",
                    "VOMBRA/1 LOOKUP - \xD0\n", "VOMBRA/1 LOOKUP - cat\nVOMBRA/1 LOOKUP - dog\n",
                    std::string("VOMBRA/1 LOOKUP - c\0t\n", 22),
                    "VOMBRA/1 LOOKUP - " + std::string(kLongestRequest, 'a') + "\n",
                    "VOMBRA/1 ACTIVATE " + std::string(kLongestActivationToken + 1, 't') + "\n"));

// kLongestRequest counts the whole line: the text gets the limit minus the 18-byte prefix and the
// newline.
TEST(Request, TakesALineOfTheLongestLength) {
    const std::string prefix = "VOMBRA/1 LOOKUP - ";
    const std::string text(kLongestRequest - prefix.size() - 1, 'a');
    EXPECT_EQ(DecodeRequest(prefix + text + "\n"), (WindowRequest{Kind::LookUp, "", text}));
}

}  // namespace
}  // namespace vombra
