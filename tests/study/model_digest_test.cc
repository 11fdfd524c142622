// The model digest against the standard's test vectors: the empty text, one
// block, a text spanning two blocks, and a million bytes.
#include "study/model_digest.h"

#include <gtest/gtest.h>

#include <string>

namespace voran {
namespace {

TEST(Sha256Test, TheStandardVectorsAndBytesOfAnyValue) {
  const struct {
    std::string bytes;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // Bytes that a text-mode file would change (digest by sha256sum).
      {std::string("\r\n\x1a\0", 4),
       "dc4f42ea3ec96e3158465adae80a22413cd2c8160df7bcceaf2050c5dcb270b6"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sha256Hex(c.bytes), c.digest) << c.bytes.substr(0, 16);
  }
}

}  // namespace
}  // namespace voran
