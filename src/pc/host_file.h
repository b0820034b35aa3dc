// Host files named on a command line: read only when they are regular files, in bounded memory,
// never waiting on a FIFO or device; every refusal comes with a short English reason.
#pragma once
#include <cstddef>
#include <string>

namespace pc {

// A descriptor of the regular file at hostPath opened for reading, or -1 with the reason
// ("no such file", "is a folder", "is a FIFO", ...).
int OpenHostInput(const std::string& hostPath, std::string& reason);
// The whole regular file, or the reason it was refused: Refused for a file that cannot be read,
// TooLarge (with a reason naming the limit) for one that holds more than maxBytes.
enum class HostRead { Done, Refused, TooLarge };
HostRead ReadHostFile(const std::string& hostPath, size_t maxBytes, std::string& bytes, std::string& reason);
// False with the reason when hostPath names something a file must not be written over or into:
// a folder, a FIFO, a device or a socket, or a path that cannot lead to a file. With linkItself
// a symbolic link there counts as missing, for a save that replaces it.
bool HostOutputAllowed(const std::string& hostPath, std::string& reason, bool linkItself = false);
// The reason for an errno of a failed open, stat, read or write.
std::string HostErrorReason(int err);
// The reason for the DOS error a failed save (DosSaveFile, HostSaveFile) reported.
std::string SaveErrorReason(int dosError);
// "16 MiB" for whole mebibytes, else the bytes.
std::string SizeText(size_t bytes);
// The text with control characters and bytes that are not UTF-8 shown as "\xHH", so a message
// stays one line and a terminal shows what the name holds.
std::string PrintableName(const std::string& text);

}  // namespace pc
