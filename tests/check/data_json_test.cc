// Data documents read back: every number in the text it was written in, so
// that a document passed on (a shard's output joined with others) prints
// its singles as they were given.
#include "check/data_json.h"

#include <gtest/gtest.h>

#include <string>

namespace voran::testing {
namespace {

TEST(DataJsonTest, ADocumentReadBackPrintsItsNumbersAsWritten) {
  // Among them texts that a double's printer writes otherwise: the single
  // 3.777888e+22 read as a double prints as 3.7778880000000002e+22.
  const char* const numbers[] = {"0",
                                 "500",
                                 "-100",
                                 "0.1",
                                 "-0.0",
                                 "1e+30",
                                 "1.2874603e-05",
                                 "3.777888e+22",
                                 "3.4028235e+38",
                                 "-1.4e-45",
                                 "18446744073709551615"};
  for (const char* number : numbers) {
    SCOPED_TRACE(number);
    const std::string text = std::string("{\n  \"a\": [\n    ") + number +
                             ",\n    {\n      \"b\": " + number +
                             "\n    }\n  ],\n  \"c\": \"x\"\n}\n";
    DataJson document;
    ASSERT_TRUE(parseDataJson(text, document));
    EXPECT_EQ(renderDataJson(document), text);
  }
  // Integers stay integers, which a reader can count with.
  DataJson document;
  ASSERT_TRUE(parseDataJson("{\"index\": 7, \"value\": 0.5}", document));
  EXPECT_TRUE(document["index"].is_number_unsigned());
  EXPECT_EQ(document["index"].get<int>(), 7);
  EXPECT_TRUE(document["value"].is_binary());
}

TEST(DataJsonTest, TextThatIsNotJsonIsRefused) {
  const char* const texts[] = {"",    "{",           "{\"a\": }", "[1, 2", "{\"a\": 1} x",
                               "nul", "{\"a\": 01}", "\"\\u12\""};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    DataJson document = DataJson::object();
    EXPECT_FALSE(parseDataJson(text, document));
    EXPECT_TRUE(document.is_null());
  }
}

}  // namespace
}  // namespace voran::testing
