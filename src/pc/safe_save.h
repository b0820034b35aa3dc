// The safe save: a file's new content written beside it, flushed and put in its place, keeping
// the old file's rights and extended attributes; and the grouped saves of a batch, flushed
// together and placed by a thread of their own. Host paths only; DOS paths come through dos.h.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace pc {

// Replaces the content of the file at a host path safely: a new file beside it (".ansimal-save-"
// and six letters or digits) is written, flushed and renamed over it, keeping its permission bits,
// its group where the user may set it, and its extended attributes (access control lists among
// them); a property that cannot be kept refuses the save with DosAccessNotKept only where losing
// it would let more users at the file. A symbolic link keeps pointing at the file it names (but
// see SaveOverLinksPerProcess for links in shared folders). On failure the old file is left as it
// was. A read-only file is refused with DosAccessDenied, as DOS refuses to create over one. The
// new file is locked until the rename; one of exactly that pattern without the lock was left by a
// save that never finished, and the next save into that folder removes it. Where the folder takes
// no new file, the file is overwritten in place after its full size has been reserved.
int HostSaveFile(std::string hostPath, const std::string& bytes);
// Links are followed as the kernel follows them: in a sticky folder that every user may write
// into, one that belongs to neither the folder's owner nor this user refuses the save
// (DosAccessDenied). For a batch's outputs, which belong in their folder whatever was planted
// there, a save can instead replace a link at its path, dangling or not, by the file itself,
// never writing where it points. Off unless asked for; the machine's reset leaves it.
void SaveOverLinksPerProcess(bool on);
// For thousands of saves into one folder (the converter's batches): the folder is searched for
// such leftovers at the first save of this process only, not at every one, since the search
// grows with the folder. Off unless asked for; the machine's reset leaves it.
void TidyFolderOncePerProcess(bool once);
// Also for batches: a save into a new file (not one overwritten in place) only writes it, into
// a locked temporary file or, for a file that does not exist yet, into one without a name;
// FinishGroupedSaves then flushes the whole group with one sync of the file system, renames
// each over its old file or links it in, and syncs again. Until then every old file stays as
// it was, and a kill leaves only leftovers of the pattern above, never a partial file. Off
// unless asked for, and on Linux only (where locks are real).
void GroupSavesPerProcess(bool on);
size_t GroupedSavesPending();
// A grouped save of a file the caller found missing (a batch lists its folder once, since a
// look at each name would wait for the folder the other workers are writing into): no look at
// the path first. Saved as HostSaveFile saves where saves are not grouped or the file system
// makes no files without a name; a file that appears there meanwhile stays and fails the save.
int HostSaveNewFile(const std::string& hostPath, const std::string& bytes);
struct GroupedSaveFailure {
  std::string HostPath;
  int Error;  // a DOS error, as HostSaveFile returns it
};
// Hands the group written so far to a thread of this process, which flushes it and puts each
// file in place while the next group is written; first waits for the group handed over before,
// so at most two groups are open. The saves of that earlier group that failed.
std::vector<GroupedSaveFailure> PlaceGroupedSavesBehind();
// True while the group handed over last is still being placed.
bool GroupedSavesPlacing();
// Places every group still open and returns the saves that failed at the flush or when put in
// place (their old files untouched) and have not been returned yet.
std::vector<GroupedSaveFailure> FinishGroupedSaves();
constexpr const char* SaveTempPrefix = ".ansimal-save-";

// What a save does to make its file last, as a test sees it through WatchSaveSteps: the flush
// of a file's new bytes, the one flush of a whole file system for a group, the rename or link
// that puts a file in place, the flush of its folder. path is the file's place (its folder's
// for FlushFolder). nullptr stops the watching.
enum class SaveStep { FlushFile, FlushFileSystem, PutInPlace, FlushFolder };
void WatchSaveSteps(void (*watch)(SaveStep step, const std::string& path));

}  // namespace pc
