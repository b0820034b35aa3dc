// Whole host files and folder listings for the tests that check what reached the disk.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

inline std::string ReadHost(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The DOS path on C: (the host's root) of a host path: "/tmp/x/a.ans" is "C:\tmp\x\a.ans".
inline std::string OnC(const std::string& hostPath) {
  std::string dos = "C:" + hostPath;
  for (char& c : dos)
    if (c == '/') c = '\\';
  return dos;
}

inline void WriteHost(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A 6 GB file that starts with 33 MiB of colour sequences, which place no character, and
// ends in a hole: only the sequences take room on the disk.
inline void WriteHugeSequenceFile(const std::string& path) {
  std::string sequences;
  for (int i = 0; i < (33 << 20) / 5; i++) sequences += "\x1B[31m";
  WriteHost(path, sequences);
  std::filesystem::resize_file(path, 6ull << 30);
}

// The names in a folder, sorted.
inline std::vector<std::string> ListHost(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Runs fn in a child process without root's right to ignore permission bits (as nobody); its
// answer is the exit code, 99 when the rights could not be given up.
inline int AsUnprivileged(const std::function<int()>& fn) {
  constexpr int NobodyId = 65534;
  pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(NobodyId) != 0 || setuid(NobodyId) != 0)) _exit(99);
    _exit(fn());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
