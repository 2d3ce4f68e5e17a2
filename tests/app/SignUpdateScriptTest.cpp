// The release-signing script makes a key, a feed and signatures that the updater accepts.
#include "app/UpdateArchive.h"
#include "app/UpdateFeed.h"
#include "app/UpdateKey.h"
#include "tests/support/TestFiles.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace tarnwell::app {
namespace {

namespace fs = std::filesystem;

class SignUpdateScriptTest : public testing::ScratchFolderTest
{
protected:
    SignUpdateScriptTest() : ScratchFolderTest("tw-sign-") {}

    // The script's exit status and standard output.
    std::pair<int, std::string> run(const QStringList& arguments)
    {
        // The script runs inside the scratch folder, so the bare file names passed to it, such as
        // "release.pem", are created and found there.
        QProcess script;
        script.setWorkingDirectory(QString::fromStdString(scratch().string()));
        script.start(QStringLiteral(TW_SOURCE_DIR "/scripts/sign-update.sh"), arguments);
        script.waitForFinished(30000);
        // Qt gives a meaningful exit code only after a normal exit, so a crash is reported as -1
        // and cannot pass for success.
        return {script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1,
                script.readAllStandardOutput().toStdString()};
    }
};

TEST_F(SignUpdateScriptTest, SignsAFeedAndAnArchiveTheUpdaterVerifies)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
        GTEST_SKIP() << "no openssl command";
    }
    // "keygen" writes the private key to the named file and prints the public half, which is
    // parsed below just as it was printed.
    const auto [made, publicText] = run({"keygen", "release.pem"});
    ASSERT_EQ(made, 0);
    EXPECT_EQ(fs::status(scratch() / "release.pem").permissions(), fs::perms(0600));
    const auto key = UpdateKey::fromBase64(publicText);
    ASSERT_TRUE(key.has_value()) << publicText;
    // "public" must get the same text again from the private key file alone.
    EXPECT_EQ(run({"public", "release.pem"}).second, publicText);

    // The content is only filler, as the check below does not need a real archive. The space in
    // the name shows that the script copes with one.
    testing::writeText(scratch() / "Tarnwell 1.3.0.tar.gz", std::string(100000, 'x'));
    ASSERT_EQ(run({"sign", "release.pem", "Tarnwell 1.3.0.tar.gz", "1.3.0", "https://example.org/T.tar.gz",
                   "feed.json"})
                  .first,
              0);
    const std::string feedText = testing::readText(scratch() / "feed.json");
    // The signature covers the exact bytes of the feed, so the text is verified as read, before it
    // is parsed.
    ASSERT_TRUE(key->verifies(feedText, testing::readText(scratch() / "feed.json.sig")));
    const auto feed = UpdateFeed::parse(feedText);
    ASSERT_TRUE(feed.has_value()) << feedText;
    EXPECT_EQ(feed->version, "1.3.0");
    EXPECT_EQ(feed->url, "https://example.org/T.tar.gz");
    // No value means that the check found nothing to object to.
    EXPECT_EQ(UpdateArchive::check((scratch() / "Tarnwell 1.3.0.tar.gz").string(), *feed, *key),
              std::nullopt);

    // This call and the next pass a version with a suffix and a URL with a double quote. Both must
    // fail, and the last check shows that neither left its feed file behind.
    EXPECT_NE(
        run({"sign", "release.pem", "Tarnwell 1.3.0.tar.gz", "1.3-beta", "T.tar.gz", "other.json"}).first, 0);
    EXPECT_NE(
        run({"sign", "release.pem", "Tarnwell 1.3.0.tar.gz", "1.3.0", "T\".tar.gz", "other.json"}).first, 0);
    EXPECT_NE(run({"keygen", "release.pem"}).first, 0); // never overwrites a key
    EXPECT_FALSE(fs::exists(scratch() / "other.json"));
}

} // namespace
} // namespace tarnwell::app
