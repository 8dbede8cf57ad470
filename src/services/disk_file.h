#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace services {

// The most a text file of the game's folder is read up to. A ranking file of 101 records with
// their names is about 6 KB; a file beyond this is not one, and reading all of it (a sparse
// file of gigabytes) would hang the game and fill its memory.
inline constexpr std::uintmax_t maxTextFileBytes = 1024 * 1024;

// How long a replacement waits for another copy of the game that is replacing the same file;
// that copy needs milliseconds, so running out means it hangs, and the replacement fails.
inline constexpr int lockWaitMillis = 5000;

// What a wait for another holder of a file (its lock, a reader that does not share it) does
// between two of its tries, a few milliseconds apart: a sleep, and before it whatever the
// calling thread set. The thread of the windows sets what keeps them painted and answering
// the window system meanwhile, so that a file held for seconds never freezes the game.
void pauseBetweenTries();
void setPauseBetweenTries(std::function<void()> keepGoing); // for the calling thread

// The temporary file a replacement of `name` goes through: a dot, the name, eight hex digits
// of its own and ".new", so that two copies never write the same one.
std::string temporaryNameOf(std::string_view name, std::uint32_t token);
bool isTemporaryOf(std::string_view file, std::string_view name);

// One text file of the game's folder, opened for reading without waiting and without being
// led elsewhere. It is the file itself when that is a regular file, or the target of a
// symbolic link when the link belongs to the player and its target is a regular file the
// player owns. Anything else by that name (a FIFO, a device, a folder, a link someone else
// planted, a file beyond maxTextFileBytes) is refused: it is never read and never replaced.
class DiskFile {
public:
    enum class Found { File, Missing, Refused };

    DiskFile() = default;
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;
    ~DiskFile();

    static Found open(const std::filesystem::path& named, DiskFile& out);
    // Makes an empty file by that name when there is none yet; Missing when one appeared
    // meanwhile.
    static Found create(const std::filesystem::path& named, DiskFile& out);

    // Takes the advisory lock that replacements of the file share, waiting at most
    // lockWaitMillis for another holder.
    bool lock();
    // Both name the same file on disk: after waiting for the lock, the file may have been
    // replaced under its name by the copy that held the lock.
    bool sameAs(const DiskFile& other) const;
    // All of the file, nullopt on a read error or beyond maxTextFileBytes.
    std::optional<std::string> readAll();
    // Replaces the file, through a temporary file beside it that gets the file's mode (and
    // owner and group where the player may set them), is flushed to disk and renamed over it.
    // Temporary files that copies killed while writing left beside it are removed first; call
    // it only under the lock, while no other copy writes one. On failure the file stays.
    bool replaceWith(const std::string& bytes);
    // Takes away a file that create() made, when nothing could be stored in it.
    void remove() const;

private:
    void close();
    // What each system does for lock() and readAll(), which are written once on top of these.
    enum class LockTry { Taken, Busy, Failed };
    LockTry tryLock();
    // Bytes read into the block, 0 at the end of the file, -1 on a read error.
    long readSome(char* block, std::size_t size);

#ifdef _WIN32
    void closeFile(); // the file alone, not the lock

    void* handle_ = nullptr;
    void* lock_ = nullptr; // the lock file beside the file, while locked
#else
    int fd_ = -1;
#endif
    std::filesystem::path path_; // the file itself: a link's target, not the link
    std::uint64_t device_ = 0;
    std::uint64_t identity_ = 0;
    std::uint32_t mode_ = 0;
    std::uint32_t owner_ = 0;
    std::uint32_t group_ = 0;
};

// A file of the game's folder that a library opens by its name (the history's database and
// its companions), looked at without opening it: opening and closing a file of SQLite's would
// drop the locks SQLite holds on it. The rules are DiskFile::open's, of any size: the file
// itself when it is a regular file, the target of a link the player owns when that target is a
// regular file the player owns; anything else is refused.
struct FileSpot {
    std::filesystem::path itself; // a link's target, not the link
    std::uint64_t device = 0;
    std::uint64_t identity = 0;

    bool sameFileAs(const FileSpot& other) const {
        return device == other.device && identity == other.identity;
    }
};
DiskFile::Found lookAt(const std::filesystem::path& named, FileSpot& spot);

// Makes an empty file by that name that only the player may read and write (where the system
// has modes); false when something is there already or nothing can be made.
bool createPrivateFile(const std::filesystem::path& named);

} // namespace services
