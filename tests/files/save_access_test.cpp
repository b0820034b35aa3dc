// Who may read and write a file after a save over it by an ordinary user: the group where the
// user may keep it, the access control list and the other extended attributes, and a refusal
// only where the save would let more users at the file. The files are made by root; each save
// runs in a child that has become nobody, with or without the file's group.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/safe_save.h"
#include "support/child_process.h"
#include "support/host_files.h"

using namespace session;

namespace {

constexpr uid_t Nobody = 65534;
constexpr gid_t NoGroup = 65534, Users = 100;

// getfacl's lines for a file, without the header that names it.
std::string Acl(const std::string& path) {
  std::string out;
  FILE* p = popen(("getfacl -c -p '" + path + "' 2>&1").c_str(), "r");
  if (!p) return "";
  char buf[256];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  pclose(p);
  return out;
}

bool Shell(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

std::string UserNote(const std::string& path) {
  char value[64];
  ssize_t n = getxattr(path.c_str(), "user.note", value, sizeof value);
  return n < 0 ? "" : std::string(value, static_cast<size_t>(n));
}

}  // namespace

TEST(SaveAccess, GroupAccessListAndAttributesAreKeptOrTheSaveRefusedWhereLosingThemWidens) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of another user";
  if (!Shell("command -v setfacl && command -v getfacl")) GTEST_SKIP() << "setfacl/getfacl missing";
  struct Case {
    const char* what;
    mode_t mode;
    bool inGroup;            // nobody is a member of the file's group "users"
    const char* fileAcl;     // setfacl -m for the file, "" for none
    const char* folderAcl;   // setfacl -d -m for the folder, "" for none
    int error;
    gid_t group;             // of the file afterwards
  };
  const Case cases[] = {
      {"a member keeps the group", 0640, true, "", "", pc::DosOk, Users},
      {"another group would read what others may not", 0640, false, "", "", pc::DosAccessNotKept,
       Users},
      {"another group gets no more than others", 0644, false, "", "", pc::DosOk, NoGroup},
      {"the access list and the attributes are kept", 0640, true, "u:daemon:rw-,g::r--,m::rw-",
       "", pc::DosOk, Users},
      {"the folder's default list is not given to a file that had none", 0640, true, "",
       "u:daemon:rw-", pc::DosOk, Users},
  };
  for (const Case& c : cases) {
    ChildResult r = RunInFreshFolder([&](const std::string& base, int reasonFd) {
      std::string art = base + "/art", file = art + "/bild.ans";
      mkdir(art.c_str(), 0755);
      WriteHost(file, "old");
      if (chown(art.c_str(), Nobody, NoGroup) != 0 || chown(file.c_str(), Nobody, Users) != 0 ||
          chmod(file.c_str(), c.mode) != 0)
        Refuse(reasonFd, "chown");
      if (setxattr(file.c_str(), "user.note", "kept", 4, 0) != 0) Refuse(reasonFd, "user.note");
      if (*c.fileAcl && !Shell("setfacl -m " + std::string(c.fileAcl) + " " + file))
        Refuse(reasonFd, "setfacl on the file");
      if (*c.folderAcl && !Shell("setfacl -d -m " + std::string(c.folderAcl) + " " + art))
        Refuse(reasonFd, "setfacl on the folder");
      std::string aclBefore = Acl(file);
      struct stat before;
      ASSERT_EQ(stat(file.c_str(), &before), 0);

      std::vector<gid_t> groups;
      if (c.inGroup) groups.push_back(Users);
      BecomeUser(reasonFd, Nobody, NoGroup, groups);
      pc::DosReset();
      EXPECT_EQ(pc::HostSaveFile(file, "new"), c.error) << c.what;

      struct stat after;
      ASSERT_EQ(stat(file.c_str(), &after), 0);
      EXPECT_EQ(ReadHost(file), c.error == pc::DosOk ? "new" : "old") << c.what;
      EXPECT_EQ(after.st_gid, c.group) << c.what;
      EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777) << c.what;
      // Under another group the list reads otherwise, but may name nobody new.
      std::string aclAfter = Acl(file);
      if (c.group == before.st_gid) {
        EXPECT_EQ(aclAfter, aclBefore) << c.what;
      } else {
        EXPECT_EQ(aclAfter.find("daemon"), std::string::npos) << c.what << "\n" << aclAfter;
      }
      EXPECT_EQ(UserNote(file), "kept") << c.what;
      EXPECT_EQ(ListHost(art), std::vector<std::string>{"bild.ans"}) << c.what;
    });
    if (r.code == CouldNotIsolate) GTEST_SKIP() << c.what << ": " << r.reason;
    EXPECT_EQ(r.code, 0) << c.what << ": the child's failures are reported above it";
  }
}
