/*
 * Feeds four messages to the hash, each in two pieces, and compares the digests with the published
 * ones as hexadecimal text.
 */
#include "board/crypto/sha256.h"

#include "platform/runtime/print.h"
#include "tests/support/expect.h"

namespace qyx::board {
namespace {

std::string Hex(const Sha256::Digest& digest) {
  std::string text;
  // Room for two digits and the terminating null.
  std::array<char, 3> pair;
  for (const uint8_t byte : digest)
    text += FormatTo(pair, "%02x", byte);
  return text;
}

TEST(Sha256, GivesTheDigestsThatNistPublishes) {
  const std::pair<std::string, std::string> vectors[] = {
      {"", "E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855"},
      {"abc", "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248D6A61D20638B8E5C026930C3E6039A33CE45964FF2167F6ECEDD419DB06C1"},
      {std::string(1'000'000, 'a'),
       "CDC76E5C9914FB9281A1C7E284D73E67F1809A48A497200E046D39CCC7112CD0"},
  };
  for (const auto& [message, digest] : vectors) {
    const ByteSpan bytes = ContentOf(message);
    // Cutting at a third makes Add carry a partial block: the million bytes go in as 333,333 and
    // 666,667, and 333,333 is 21 more than a multiple of 64. The empty message gives two empty
    // pieces.
    const size_t third = bytes.size() / 3;
    EXPECT_EQ(Hex(Sha256{}.Add(bytes.first(third)).Add(bytes.subspan(third)).Finish()), digest);
  }
}

}  // namespace
}  // namespace qyx::board
