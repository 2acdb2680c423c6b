// The text of a JSON object's member, for the ids that no 64-bit integer
// holds, and the reply with that text put back.
#include "lsp/request_id.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct member_case {
  const char* text;
  const char* id;  // the "id" member's text, "" for none
};

TEST(RequestId, TheMembersTextIsFoundWhereverItStands) {
  const member_case cases[] = {
      {R"({"id":18446744073709551616})", "18446744073709551616"},
      {R"( { "jsonrpc" : "2.0" , "id" : -1.5e300 , "method":"x"} )", "-1.5e300"},
      {R"({"params":{"id":1,"x":["id",{"id":2}]},"id":3})", "3"},
      {R"({"m":"a \"id\":5 \\","id":4})", "4"},
      {R"({"\u0069d":6})", "6"},
      {R"({"i\u00e9":6,"idx":7})", ""},
      {R"({"id":1,"id":2})", "2"},
      {R"({"params":{"id":1}})", ""},
      {R"([{"id":1}])", ""},
      {R"({"id":"x,y"})", R"("x,y")"},
  };
  for (const member_case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(lsp::member_text(c.text, "id"), c.id);
  }
}

TEST(RequestId, TheIdGoesOutAsWritten) {
  std::string reply = R"({"error":{"code":1,"message":"\"id\":\"9\""},"id":"9","jsonrpc":"2.0"})";
  lsp::put_id_text(reply, "9");
  EXPECT_EQ(reply, R"({"error":{"code":1,"message":"\"id\":\"9\""},"id":9,"jsonrpc":"2.0"})");
  std::string notification = R"({"jsonrpc":"2.0","method":"window/showMessage"})";
  lsp::put_id_text(notification, "9");
  EXPECT_EQ(notification, R"({"jsonrpc":"2.0","method":"window/showMessage"})");
}

}  // namespace

// Only what JSON writes as a number is taken for one: the id of a message the
// reader refused is read again only then (02 would go back as no JSON).
TEST(RequestId, NumbersAreJsonNumbersOfAnySize) {
  const struct {
    const char* text;
    bool number;
  } cases[] = {
      {"0", true},      {"-0", true},   {"7", true},   {"1e400", true},  {"-2E+999", true},
      {"1.5e-3", true}, {"02", false},  {"+1", false}, {"1.", false},    {".5", false},
      {"1e", false},    {"--1", false}, {"", false},   {"\"7\"", false}, {"0x10", false},
  };
  for (const auto& c : cases) EXPECT_EQ(lsp::is_number_text(c.text), c.number) << c.text;
}
