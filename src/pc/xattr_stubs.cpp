// The browser's runtime declares the extended-attribute calls without having them; here they
// answer as a file system without extended attributes does (ENOTSUP), so a save goes on.
#ifdef __EMSCRIPTEN__
#include <sys/xattr.h>

#include <cerrno>

extern "C" {
ssize_t getxattr(const char*, const char*, void*, size_t) {
  errno = ENOTSUP;
  return -1;
}
int setxattr(const char*, const char*, const void*, size_t, int) {
  errno = ENOTSUP;
  return -1;
}
}
#endif
