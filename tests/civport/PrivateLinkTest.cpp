// The port's link at its stable path: made only in a folder nobody else can write to, never
// through what someone left at the path, and removed only while it is still ours.

#include "civport/PrivateLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace orvane::testing {
namespace {

// Drives PrivateLink against real files in throwaway folders: a parameterized suite varies the
// folder the link goes in, and three plain tests vary what already lies at the path, who wrote the
// link there and how the path is spelled. make() returns an optional error, so an empty result
// means success, and the tests that make a link read it back from the file system as well. The
// target is only compared as text here; no test opens it.
const std::string target = "/dev/pts/77";

// Empty when the path is no symbolic link, so a missing link fails the comparison with the
// expected target.
std::string linkTarget(const QString &path) {
    return QFileInfo(path).symLinkTarget().toStdString();
}

struct FolderCase {
    // Becomes the test's suffix through the generator at the end, so it has to be unique and hold
    // only letters, digits and underscores.
    const char *name;
    /// Prepares `root`, returns the folder the link goes in.
    std::function<QString(const QString &root)> prepare;
    bool isAccepted;
};

class LinkFolders : public ::testing::TestWithParam<FolderCase> {};

// Only the last folder may be missing: root/orvane is made, while root/no/such is refused because
// root/no is not there either.
TEST_P(LinkFolders, TakeOnlyAPrivateRealFolderOfThisUser) {
    QTemporaryDir root;
    const QString folder = GetParam().prepare(root.path());
    const QString path = folder + "/civ";
    PrivateLink link;
    const auto error = link.make(path.toStdString(), target);
    EXPECT_EQ(!error.has_value(), GetParam().isAccepted) << error.value_or("");
    if (GetParam().isAccepted) {
        EXPECT_EQ(linkTarget(path), target);
        // The mask drops the file type bits. For the missing folder this proves that make()
        // created it as 0700, for the existing one that it kept that mode.
        struct stat info {};
        ASSERT_EQ(::stat(folder.toLocal8Bit(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700U);
    } else {
        // isSymLink() looks at the path itself, so it also catches a link whose target does not
        // exist, which exists() would miss.
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << "nothing is left behind";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, LinkFolders,
    ::testing::Values(FolderCase{"missingIsMadePrivate",
                                 [](const QString &root) { return root + "/orvane"; }, true},
                      FolderCase{"privateExisting",
                                 [](const QString &root) {
                                     QDir(root).mkdir("orvane");
                                     ::chmod((root + "/orvane").toLocal8Bit(), 0700);
                                     return root + "/orvane";
                                 },
                                 true},
                      FolderCase{"othersMayWrite",
                                 [](const QString &root) {
                                     QDir(root).mkdir("shared");
                                     ::chmod((root + "/shared").toLocal8Bit(), 0777);
                                     return root + "/shared";
                                 },
                                 false},
                      FolderCase{"groupMayWrite",
                                 [](const QString &root) {
                                     QDir(root).mkdir("group");
                                     ::chmod((root + "/group").toLocal8Bit(), 0770);
                                     return root + "/group";
                                 },
                                 false},
                      FolderCase{"aLinkToAPrivateFolder",
                                 [](const QString &root) {
                                     QDir(root).mkdir("real");
                                     ::chmod((root + "/real").toLocal8Bit(), 0700);
                                     // The folder behind the link is as private as the accepted
                                     // one, so only the link itself can be the ground for refusal.
                                     QFile::link(root + "/real", root + "/redirect");
                                     return root + "/redirect";
                                 },
                                 false},
                      FolderCase{"missingParent",
                                 [](const QString &root) { return root + "/no/such"; }, false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(PrivateLink, ReplacesWhatLiesAtThePathWithoutFollowingOrWritingThroughIt) {
    QTemporaryDir root;
    const QString path = root.path() + "/civ";
    const QString bait = root.path() + "/bait";
    {
        // The inner scope closes the file, which gets the bytes to disk before the checks read
        // them.
        QFile file(bait);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("untouched");
    }
    // The second pass puts a plain file at the same path, so it relies on remove() having cleared
    // the path at the end of the first.
    for (const bool isLink : {true, false}) {
        if (isLink) {
            ASSERT_TRUE(QFile::link(bait, path));
        } else {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        PrivateLink link;
        ASSERT_FALSE(link.make(path.toStdString(), target));
        EXPECT_EQ(linkTarget(path), target);
        QFile file(bait);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "untouched");
        link.remove();
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_TRUE(QFileInfo::exists(bait));
    }
}

TEST(PrivateLink, LeavesALinkThatIsNoLongerItsOwn) {
    QTemporaryDir root;
    const QString path = root.path() + "/civ";
    PrivateLink first;
    ASSERT_FALSE(first.make(path.toStdString(), target));
    // A second run took the path over.
    PrivateLink second;
    ASSERT_FALSE(second.make(path.toStdString(), "/dev/pts/78"));
    // The first link was written for /dev/pts/77 and the path now names /dev/pts/78, so this
    // remove() must do nothing.
    first.remove();
    EXPECT_EQ(linkTarget(path), "/dev/pts/78");
}

TEST(PrivateLink, RefusesAPathThatIsNotAFullPathToAName) {
    // In turn: empty, a bare name, a relative folder, a folder with no name after it, and a last
    // part that is no name of its own.
    for (const std::string path : {"", "civ", "relative/civ", "/tmp/", "/tmp/.."}) {
        PrivateLink link;
        EXPECT_TRUE(link.make(path, target).has_value()) << path;
        EXPECT_FALSE(link.isMade());
    }
}

} // namespace
} // namespace orvane::testing
