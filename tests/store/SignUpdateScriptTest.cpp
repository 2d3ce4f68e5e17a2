// The release-signing script makes a key, a feed and signatures that the updater accepts.
#include "store/update/UpdateArchive.h"
#include "store/update/UpdateFeed.h"
#include "store/update/UpdateKey.h"
#include "testsupport/TestFiles.h"

#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace tarnwell::testing {

using namespace tarnwell::store;

namespace {

namespace fs = std::filesystem;

class SignUpdateScriptTest : public testing::ScratchFolderTest
{
protected:
    SignUpdateScriptTest() : ScratchFolderTest("tw-sign-") {}

    struct Outcome
    {
        int status;
        std::string output;
        std::string errors;
    };

    // The script's exit status, standard output and standard error.
    Outcome run(const QStringList& arguments)
    {
        QProcess script;
        script.setWorkingDirectory(QString::fromStdString(scratch().string()));
        script.start(QStringLiteral(TW_SOURCE_DIR "/scripts/sign-update.sh"), arguments);
        script.waitForFinished(30000);
        return {script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1,
                script.readAllStandardOutput().toStdString(), script.readAllStandardError().toStdString()};
    }
};

TEST_F(SignUpdateScriptTest, SignsAFeedAndAnArchiveTheUpdaterVerifies)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
        GTEST_SKIP() << "no openssl command";
    }
    const auto [made, publicText, errors] = run({"keygen", "release.pem"});
    ASSERT_EQ(made, 0) << errors;
    EXPECT_EQ(fs::status(scratch() / "release.pem").permissions(), fs::perms(0600));
    const auto key = UpdateKey::fromBase64(publicText);
    ASSERT_TRUE(key.has_value()) << publicText;
    EXPECT_EQ(run({"public", "release.pem"}).output, publicText);

    testing::writeText(scratch() / "Tarnwell 1.3.0.tar.gz", std::string(100000, 'x'));
    ASSERT_EQ(run({"sign", "release.pem", "Tarnwell 1.3.0.tar.gz", "1.3.0", "https://example.org/T.tar.gz",
                   "feed.json"})
                  .status,
              0);
    const std::string feedText = testing::readText(scratch() / "feed.json");
    ASSERT_TRUE(key->verifies(feedText, testing::readText(scratch() / "feed.json.sig")));
    const auto feed = UpdateFeed::parse(feedText);
    ASSERT_TRUE(feed.has_value()) << feedText;
    EXPECT_EQ(feed->version, "1.3.0");
    EXPECT_EQ(feed->url, "https://example.org/T.tar.gz");
    EXPECT_EQ(UpdateArchive::check((scratch() / "Tarnwell 1.3.0.tar.gz").string(), *feed, *key),
              std::nullopt);

    EXPECT_NE(
        run({"sign", "release.pem", "Tarnwell 1.3.0.tar.gz", "1.3-beta", "T.tar.gz", "other.json"}).status,
        0);
    EXPECT_NE(
        run({"sign", "release.pem", "Tarnwell 1.3.0.tar.gz", "1.3.0", "T\".tar.gz", "other.json"}).status, 0);
    EXPECT_NE(run({"keygen", "release.pem"}).status, 0); // never overwrites a key
    EXPECT_FALSE(fs::exists(scratch() / "other.json"));
}

TEST_F(SignUpdateScriptTest, AFailingStepFailsWithItsReasonAndWritesNoFeed)
{
    if (QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty()) {
        GTEST_SKIP() << "no openssl command";
    }
    testing::writeText(scratch() / "T.tar.gz", std::string(1000, 'x'));
    testing::writeText(scratch() / "not-a-key.pem",
                       "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n");
    // A feed published earlier stays as it was.
    testing::writeText(scratch() / "feed.json", "earlier feed\n");
    testing::writeText(scratch() / "feed.json.sig", "earlier signature\n");
    struct Case
    {
        const char* name;
        QStringList arguments;
        std::string reason; // a part of what standard error says
    };
    const Case cases[] = {
        {"sign with a missing key",
         {"sign", "missing.pem", "T.tar.gz", "1.3.0", "T.tar.gz", "feed.json"},
         "missing.pem"},
        {"sign with a file that is not a key",
         {"sign", "not-a-key.pem", "T.tar.gz", "1.3.0", "T.tar.gz", "feed.json"},
         "not-a-key.pem"},
        {"public of a missing key", {"public", "missing.pem"}, "missing.pem"},
        {"public of a file that is not a key", {"public", "not-a-key.pem"}, "not-a-key.pem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = run(c.arguments);
        EXPECT_NE(outcome.status, 0);
        EXPECT_NE(outcome.errors.find(c.reason), std::string::npos) << outcome.errors;
        EXPECT_EQ(outcome.output, "");
        EXPECT_EQ(testing::readText(scratch() / "feed.json"), "earlier feed\n");
        EXPECT_EQ(testing::readText(scratch() / "feed.json.sig"), "earlier signature\n");
        EXPECT_EQ(testing::fileNames(scratch()),
                  (std::vector<std::string>{"T.tar.gz", "feed.json", "feed.json.sig", "not-a-key.pem"}));
    }
}

} // namespace

} // namespace tarnwell::testing
