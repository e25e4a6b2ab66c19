// The class key: how it is made, read from its file, compared and found in
// a request.
#include "serve/class_key.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>


namespace kq::serve {
namespace {

TEST(ClassKeyTest, MadeKeysAreLongUrlSafeAndNeverTheSame) {
  std::set<std::string> keys;
  for (int i = 0; i < 50; ++i) {
    const std::string key = MakeClassKey();
    // The alphabet below has 64 characters, 6 bits each, so a key of 32 can carry up to 192 bits.
    // None of them needs escaping in an address, where the key may stand after "?key=".
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"
                                    "opqrstuvwxyz0123456789-_"),
              std::string::npos)
        << key;
    // The set drops repeats, so a count below 50 at the end means that a key was made twice.
    keys.insert(key);
  }
  EXPECT_EQ(keys.size(), 50u);
}

TEST(ClassKeyTest, OnlyTheKeyItselfMatches) {
  const std::string key = "Abcdefghijklmnop";
  EXPECT_TRUE(SameKey(key, key));
  // The wrong keys include no key at all, another case in the first letter, one letter too few,
  // one too many and a changed last letter: a match on the beginning alone is not enough.
  for (const char* wrong :
       {"", "abcdefghijklmnop", "Abcdefghijklmno", "Abcdefghijklmnopq",
        "Abcdefghijklmnoq", "Abcdefghijklmno\0"})
    EXPECT_FALSE(SameKey(wrong, key)) << wrong;
  EXPECT_FALSE(SameKey("", ""));  // no key is never a match
}

TEST(ClassKeyTest, TheKeyInTheAddressOrTheCookie) {
  EXPECT_EQ(QueryValue("/?key=abc", "key"), "abc");
  EXPECT_EQ(QueryValue("/index.html?x=1&key=abc&y", "key"), "abc");
  // A name without "=" is there with an empty value. A longer name such as "keys", or the name in
  // the path before the "?", is not found at all and gives nullopt.
  EXPECT_EQ(QueryValue("/?key", "key"), "");
  EXPECT_EQ(QueryValue("/?keys=abc", "key"), std::nullopt);
  EXPECT_EQ(QueryValue("/key=abc", "key"), std::nullopt);
  EXPECT_EQ(CookieValue("keyquill_key=abc", kKeyCookie), "abc");
  // The blanks around a cookie's value are dropped, and its name has to match as a whole, so
  // "xkeyquill_key" below is another cookie.
  EXPECT_EQ(CookieValue("a=1; keyquill_key=abc ; b=2", kKeyCookie), "abc");
  EXPECT_EQ(CookieValue("xkeyquill_key=abc", kKeyCookie), std::nullopt);
  EXPECT_EQ(CookieValue("a=1;b", kKeyCookie), std::nullopt);
}

// Gives each test a new directory and removes it afterwards. Only path_ is deleted first, so a
// test that makes a second file there must remove it itself: rmdir fails on a directory that is
// not empty.
class KeyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the name it chose over the X's, so this must be an array that can be changed
    // and not a pointer to a literal.
    char dir[] = "/tmp/kq-key-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    dir_ = dir;
    path_ = dir_ + "/key";
  }
  void TearDown() override {
    unlink(path_.c_str());
    rmdir(dir_.c_str());
  }
  // Puts the text in the key file and gives it the mode. Write a 0400 file last in a test: unless
  // the test runs as root, its owner cannot open it again for writing.
  void Write(const std::string& text, mode_t mode) {
    FILE* f = std::fopen(path_.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
    // The mode is set explicitly because fopen's is cut by the umask, and a file that already
    // exists keeps the mode it had.
    ASSERT_EQ(chmod(path_.c_str(), mode), 0);
  }
  std::string dir_;
  std::string path_;
};

TEST_F(KeyFileTest, TheFirstLineOfAFileOnlyItsOwnerReads) {
  std::string why;
  Write("room-12.key_of~the.class\nsecond line\n", 0600);
  EXPECT_EQ(ReadClassKeyFile(path_, why), "room-12.key_of~the.class");
  // The "\r" of a Windows line end is removed with the "\n". What is left has 16 characters, the
  // shortest key allowed.
  Write("0123456789abcdef\r\n", 0400);
  EXPECT_EQ(ReadClassKeyFile(path_, why), "0123456789abcdef");
}

TEST_F(KeyFileTest, RefusedWithTheReason) {
  // The rows with a bad mode hold a good key, and those with a bad key have mode 0600, so each has
  // a single reason to be refused. Group write alone (0620) is enough. The last row is one
  // character over the limit of 256.
  const struct {
    std::string text;
    mode_t mode;
    std::string reason;
  } cases[] = {
      {"0123456789abcdef\n", 0640, "may be read by others"},
      {"0123456789abcdef\n", 0604, "may be read by others"},
      {"0123456789abcdef\n", 0620, "may be read by others"},
      {"short\n", 0600, "16 to 256"},
      {"has a space in it ok\n", 0600, "16 to 256"},
      {"", 0600, "16 to 256"},
      {std::string(257, 'k'), 0600, "16 to 256"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text + " " + std::to_string(c.mode));
    Write(c.text, c.mode);
    std::string why;
    EXPECT_EQ(ReadClassKeyFile(path_, why), std::nullopt);
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
  }
  std::string why;
  EXPECT_EQ(ReadClassKeyFile(dir_ + "/none", why), std::nullopt);
  EXPECT_NE(why.find("cannot open"), std::string::npos) << why;
  // mkdtemp makes the directory with mode 0700, so its permissions are no ground for refusal; it
  // must be refused all the same.
  EXPECT_EQ(ReadClassKeyFile(dir_, why), std::nullopt);
}

// A POSIX access list as the kernel keeps it in "system.posix_acl_access".
struct AclEntry {
  uint16_t tag, perm;
  uint32_t id;
};
// Writes each number lowest byte first, whatever the byte order of the machine: put(0x10, 2) adds
// 0x10 and then 0x00. The version takes 4 bytes and an entry 8, so a list of five entries has 4 +
// 5 * 8 = 44.
std::string AclBytes(std::initializer_list<AclEntry> entries,
                     uint32_t version = 2) {
  std::string bytes;
  auto put = [&](uint32_t v, int n) {
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(v >> (8 * i));
  };
  put(version, 4);
  for (const AclEntry& e : entries) {
    put(e.tag, 2);
    put(e.perm, 2);
    put(e.id, 4);
  }
  return bytes;
}
constexpr uint16_t kUserObj = 1, kUser = 2, kGroupObj = 4, kGroup = 8,
                   kMask = 0x10, kOther = 0x20;
// Fills the id field of entries that name no user or group.
constexpr uint32_t kNoId = 0xffffffff;
constexpr uid_t kSelf = 61234;  // a dynamic user's id, as systemd picks

// What systemd does for LoadCredential= where the file system keeps access
// lists: root's file, mode 0400, one entry letting the service's user read.
std::string CredentialAcl(uint16_t groupObj = 0, uint16_t other = 0) {
  // Permission 4 is read. The two parameters open the list to the owning group or to others, which
  // turns an accepted list into a refused one.
  return AclBytes({{kUserObj, 4, kNoId},
                   {kUser, 4, kSelf},
                   {kGroupObj, groupObj, kNoId},
                   {kMask, 4, kNoId},
                   {kOther, other, kNoId}});
}

TEST(KeyFileAccessTest, OnlyTheOwnerAndThisProcesssUser) {
  // With an access list the group bits of the mode show the mask, so 0440 alone does not tell who
  // may read and the entries decide. A named user's rights count only as far as the mask allows: 4
  // with mask 4 can read, 4 with mask 0 cannot, so the masked row is accepted.
  const struct {
    const char* what;
    mode_t mode;
    // The attribute's raw bytes. Empty means there is no list and the mode decides alone.
    std::string acl;
    // True also for a list that cannot be understood: version 3, one cut off inside its first
    // entry (10 bytes, where 12 are needed), or the tag 0x40.
    bool others;
  } cases[] = {
      {"plain 0600", 0600, "", false},
      {"plain 0640", 0640, "", true},
      {"plain 0602", 0602, "", true},
      {"systemd's credential (mode shows the mask)", 0440, CredentialAcl(),
       false},
      {"another user named", 0440,
       AclBytes({{kUserObj, 4, kNoId},
                 {kUser, 4, kSelf + 1},
                 {kGroupObj, 0, kNoId},
                 {kMask, 4, kNoId},
                 {kOther, 0, kNoId}}),
       true},
      {"another user named, masked out", 0400,
       AclBytes({{kUserObj, 4, kNoId},
                 {kUser, 4, kSelf + 1},
                 {kGroupObj, 0, kNoId},
                 {kMask, 0, kNoId},
                 {kOther, 0, kNoId}}),
       false},
      {"the owning group reads", 0440, CredentialAcl(4), true},
      {"a named group reads", 0440,
       AclBytes({{kUserObj, 4, kNoId},
                 {kGroupObj, 0, kNoId},
                 {kGroup, 4, 100},
                 {kMask, 4, kNoId},
                 {kOther, 0, kNoId}}),
       true},
      {"others read", 0444, CredentialAcl(0, 4), true},
      {"others write", 0442, CredentialAcl(0, 2), true},
      {"unknown version", 0400,
       AclBytes({{kUserObj, 4, kNoId}, {kOther, 0, kNoId}}, 3), true},
      {"cut short", 0400, CredentialAcl().substr(0, 10), true},
      {"unknown tag", 0400, AclBytes({{kUserObj, 4, kNoId}, {0x40, 0, 0}}),
       true},
      {"unreadable", 0400, "?", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(OthersMayReach(c.mode, c.acl, kSelf), c.others) << c.what;
}

// The same on a real file: its access list set as systemd sets it, naming
// this process's user, is read back from the file system and accepted;
// naming someone else, it is refused.
TEST_F(KeyFileTest, AnAccessListNamingThisUserAsSystemdGivesIt) {
  Write("0123456789abcdef\n", 0400);
  // The same entries as CredentialAcl gives by default, but with the user left open, since a real
  // file needs the id this process really runs under.
  const auto acl = [](uid_t user) {
    return AclBytes({{kUserObj, 4, kNoId},
                     {kUser, 4, user},
                     {kGroupObj, 0, kNoId},
                     {kMask, 4, kNoId},
                     {kOther, 0, kNoId}});
  };
  std::string list = acl(geteuid());
  if (setxattr(path_.c_str(), "system.posix_acl_access", list.data(),
               list.size(), 0) != 0)
    GTEST_SKIP() << "no access lists here: " << std::strerror(errno);
  struct stat st {};
  ASSERT_EQ(stat(path_.c_str(), &st), 0);
  // Setting the list changes the mode as well: the mask's 4 appears in the group bits, so 0400 now
  // reads 0440. Without a list that mode would be refused.
  EXPECT_EQ(st.st_mode & 0777, 0440u) << "the mask shows as the group's";
  std::string why;
  EXPECT_EQ(ReadClassKeyFile(path_, why), "0123456789abcdef") << why;

  list = acl(geteuid() + 1);
  // The first call worked on this file system, so a failure here is an error and no reason to
  // skip.
  ASSERT_EQ(setxattr(path_.c_str(), "system.posix_acl_access", list.data(),
                     list.size(), 0),
            0);
  EXPECT_EQ(ReadClassKeyFile(path_, why), std::nullopt);
  // The reason must name the command that removes the access list, so that the user can act on it.
  EXPECT_NE(why.find("setfacl -b"), std::string::npos) << why;
}

}  // namespace
}  // namespace kq::serve
