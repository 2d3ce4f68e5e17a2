// The feed's parts that need no network: dotted versions, the feed's fields, the release key and
// the archive check.
#include "store/update/UpdateFeed.h"

#include "UpdaterTestSupport.h"
#include "store/update/UpdateArchive.h"
#include "store/update/UpdateKey.h"
#include "store/update/UpdateMessages.h"
#include "testsupport/TestFiles.h"

#include <gtest/gtest.h>

namespace tarnwell::testing {

using namespace tarnwell::store;

namespace {

using tarnwell::testing::SigningKey;

TEST(UpdateFeed, VersionsCompareAsDottedNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        // Absent means the two can't be compared, which callers must keep apart from equal.
        std::optional<std::strong_ordering> expected;
    };
    // Parts compare as numbers: in "1.10.0" against "1.9.9" the second part decides, 10 over 9,
    // where text order would say the opposite. 18446744073709551615 is the largest unsigned 64-bit
    // value; one more is refused instead of wrapping to 0.
    const Case cases[] = {
        {"1.10.0", "1.9.9", std::strong_ordering::greater},
        {"2.0", "1.99.99", std::strong_ordering::greater},
        {"1.2", "1.2.0", std::strong_ordering::equal},
        {"1.02", "1.2", std::strong_ordering::equal},
        {"1.2.0", "1.2.0.1", std::strong_ordering::less},
        {"18446744073709551615", "1", std::strong_ordering::greater},
        {"18446744073709551616", "1", std::nullopt},
        {"1.2-beta", "1.2", std::nullopt},
        {"1..2", "1.2", std::nullopt},
        {"1.2.", "1.2", std::nullopt},
        {"", "1", std::nullopt},
        {"+1", "1", std::nullopt},
        {"1", "Development", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(UpdateFeed::compareVersions(c.a, c.b), c.expected);
    }
}

TEST(UpdateFeed, ParsesOnlyAFeedWithAllFiveFieldsOfTheirKinds)
{
    const SigningKey key;
    // A real signature, so its size and base64 are right. parse() is given no key, so it can judge
    // only the form, not who signed.
    const std::string signature = key.sign("archive");
    // Upper case on purpose: the parsed checksum is expected in lower case, the form
    // UpdateArchive::sha256 produces.
    const std::string sha(64, 'A');
    // The length goes in without quotes, so a case can pass 1234.0 as a JSON number. The extra
    // "notes" field shows that unknown fields don't make a feed invalid.
    const auto feed = [&](const std::string& version, const std::string& length, const std::string& hash,
                          const std::string& sig) {
        return R"({"version": ")" + version + R"(", "url": "Tarnwell.tar.gz", "length": )" + length +
               R"(, "sha256": ")" + hash + R"(", "signature": ")" + sig + R"(", "notes": 1})";
    };
    const auto good = UpdateFeed::parse(feed("2.0.0", "1234", sha, signature));
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(good->version, "2.0.0");
    EXPECT_EQ(good->url, "Tarnwell.tar.gz");
    EXPECT_EQ(good->length, 1234);
    EXPECT_EQ(good->sha256, std::string(64, 'a'));
    EXPECT_EQ(good->signature, signature);

    struct Case
    {
        const char* name;
        std::string json;
    };
    // From the third case on, each feed has a single defect, so a refusal points at that field.
    // The last is written out by hand because the helper always adds a url.
    const Case bad[] = {
        {"not JSON", "{"},
        {"not an object", "[1]"},
        {"a version that is not dotted", feed("2.0-rc1", "1234", sha, signature)},
        {"a decimal length", feed("2.0.0", "1234.0", sha, signature)},
        {"a zero length", feed("2.0.0", "0", sha, signature)},
        {"a short checksum", feed("2.0.0", "1234", std::string(63, 'a'), signature)},
        {"a checksum that is not hex", feed("2.0.0", "1234", std::string(64, 'g'), signature)},
        {"a signature of the wrong size", feed("2.0.0", "1234", sha, "AAAA")},
        {"a signature that is not base64", feed("2.0.0", "1234", sha, "!!!!")},
        {"no url", R"({"version": "2.0.0", "length": 1, "sha256": ")" + sha + R"(", "signature": ")" +
                       signature + "\"}"},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(UpdateFeed::parse(c.json).has_value());
    }
}

TEST(UpdateKey, VerifiesOnlyItsOwnSignatureOfTheExactBytes)
{
    const SigningKey signer;
    const SigningKey other;
    const auto key = UpdateKey::fromBase64(signer.publicBase64());
    ASSERT_TRUE(key.has_value());
    const std::string message = "{\"version\": \"2.0.0\"}";
    const std::string signature = signer.sign(message);

    EXPECT_TRUE(key->verifies(message, signature));
    // Whitespace around and inside the base64 is ignored, so a signature wrapped over several
    // lines still verifies.
    EXPECT_TRUE(key->verifies(message, "\n " + signature.substr(0, 40) + "\n" + signature.substr(40) + "\n"));
    // The added space leaves the JSON's meaning unchanged but not its bytes, so verification has
    // to run on the text as received, not on a reserialized copy.
    EXPECT_FALSE(key->verifies(message + " ", signature));
    EXPECT_FALSE(key->verifies(message, other.sign(message)));
    EXPECT_FALSE(key->verifies(message, ""));
    // Dropping four characters removes one whole base64 group, so the rest still decodes but is
    // three bytes short.
    EXPECT_FALSE(key->verifies(message, signature.substr(4)));

    // The signature is valid base64 of the wrong size for a public key, so decoding alone isn't
    // enough to accept a key.
    for (const std::string& text :
         {std::string(), std::string("AAAA"), signature, std::string("not base64!")}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(UpdateKey::fromBase64(text).has_value());
    }
}

class UpdateArchiveTest : public testing::ScratchFolderTest
{
protected:
    UpdateArchiveTest() : ScratchFolderTest("tw-archive-") {}
};

TEST_F(UpdateArchiveTest, ChecksLengthChecksumAndSignatureOfTheFile)
{
    const SigningKey signer;
    const auto key = UpdateKey::fromBase64(signer.publicBase64());
    ASSERT_TRUE(key.has_value());
    const std::string bytes = "the archive's bytes";
    const std::string path = (scratch() / "archive").string();
    testing::writeText(path, bytes);

    UpdateFeed feed;
    feed.version = "2.0.0";
    feed.length = static_cast<std::int64_t>(bytes.size());
    feed.sha256 = UpdateArchive::sha256(bytes);
    feed.signature = signer.sign(bytes);
    EXPECT_EQ(UpdateArchive::check(path, feed, *key), std::nullopt);
    // A fixed digest, the well-known SHA-256 of empty input. The checksum above comes from the
    // same function that is under test and couldn't reveal a wrong one.
    EXPECT_EQ(UpdateArchive::sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");

    struct Case
    {
        const char* name;
        std::function<void(UpdateFeed&)> change;
        std::string_view reason;
    };
    // The file has 19 bytes, so announcing 20 makes it incomplete and announcing 18 makes it too
    // long. The checksum case swaps the first digit for a different one, and the last case keeps
    // length and checksum right so that only the signature can fail.
    const Case cases[] = {
        {"shorter than announced", [](UpdateFeed& f) { f.length += 1; }, UpdateMessages::incomplete},
        {"longer than announced", [](UpdateFeed& f) { f.length -= 1; }, UpdateMessages::longerThanAnnounced},
        {"another checksum", [](UpdateFeed& f) { f.sha256[0] = f.sha256[0] == '0' ? '1' : '0'; },
         UpdateMessages::checksumMismatch},
        {"signed by another key", [&](UpdateFeed& f) { f.signature = SigningKey().sign(bytes); },
         UpdateMessages::badSignature},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case; on a shared feed the second change would undo the first, 19
        // to 20 and back to 19.
        UpdateFeed changed = feed;
        c.change(changed);
        EXPECT_EQ(UpdateArchive::check(path, changed, *key), std::optional<std::string>(c.reason));
    }
    // A file that isn't there is reported with the same reason as one that is too short.
    EXPECT_EQ(UpdateArchive::check((scratch() / "missing").string(), feed, *key),
              std::optional<std::string>(UpdateMessages::incomplete));
}

} // namespace

} // namespace tarnwell::testing
