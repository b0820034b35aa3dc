// What the DOS services and the safe save share of the host's file system: errno turned into
// DOS error numbers, host paths joined, whole writes, and the rule for a read-only file.
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <string>

namespace pc {

// What failed, for an errno that DOS reports differently by operation.
enum class Op { Open, Read, Write };
int DosError(int err, Op op);

std::string Join(const std::string& folder, const std::string& name);
// A write that stops short is a full disk; an error before that says why.
int WriteAll(int fd, const char* p, size_t n);
// Root does not see unwritable files as unwritable, so there the owner's write bit decides.
bool ReadOnly(int dirFd, const char* name, const struct stat& st);

}  // namespace pc
