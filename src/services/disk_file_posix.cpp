#ifndef _WIN32

#include "services/disk_file.h"

#include <cerrno>
#include <cstdio>
#include <random>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace services {

namespace fs = std::filesystem;

namespace {

constexpr int readFlags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;

fs::path folderOf(const fs::path& file) {
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

// Opens a temporary file of a name no other copy uses, with the mode a new file gets.
int createTemporary(const fs::path& folder, const std::string& name, fs::path& temporary) {
    static std::mt19937 tokens(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder / temporaryNameOf(name, static_cast<std::uint32_t>(tokens()));
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

void removeStrayTemporaries(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (isTemporaryOf(it->path().filename().string(), name)) ::unlink(it->path().c_str());
}

// Where the player may set them: both as root, the group when the player is in it.
void keepOwnerAndGroup(int fd, uid_t owner, gid_t group) {
    if (owner == ::geteuid() && group == ::getegid()) return;
    if (::fchown(fd, owner, group) == 0) return;
    if (::fchown(fd, static_cast<uid_t>(-1), group) != 0) return;
}

void makeDurable(const fs::path& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

} // namespace

DiskFile::~DiskFile() {
    close();
}

void DiskFile::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

DiskFile::Found DiskFile::open(const fs::path& named, DiskFile& out) {
    out.close();
    struct stat link;
    if (::lstat(named.c_str(), &link) != 0)
        return errno == ENOENT ? Found::Missing : Found::Refused;
    const bool viaLink = S_ISLNK(link.st_mode);
    fs::path path = named;
    if (viaLink) {
        // A link someone else made could lead the game to overwrite another of the player's
        // files.
        if (link.st_uid != ::geteuid()) return Found::Refused;
        std::error_code ec;
        const fs::path target = fs::read_symlink(named, ec);
        if (ec || target.empty()) return Found::Refused;
        path = target.is_absolute() ? target : folderOf(named) / target;
    }
    // Without waiting: a FIFO would block here until a writer came, and a device is no
    // ranking file. A link's target must not be a link again.
    const int fd = ::open(path.c_str(), readFlags);
    if (fd < 0) return !viaLink && errno == ENOENT ? Found::Missing : Found::Refused;
    out.fd_ = fd;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (viaLink && st.st_uid != ::geteuid()) ||
        static_cast<std::uintmax_t>(st.st_size) > maxTextFileBytes) {
        out.close();
        return Found::Refused;
    }
    out.path_ = path;
    out.device_ = static_cast<std::uint64_t>(st.st_dev);
    out.identity_ = static_cast<std::uint64_t>(st.st_ino);
    out.mode_ = static_cast<std::uint32_t>(st.st_mode);
    out.owner_ = static_cast<std::uint32_t>(st.st_uid);
    out.group_ = static_cast<std::uint32_t>(st.st_gid);
    return Found::File;
}

DiskFile::Found DiskFile::create(const fs::path& named, DiskFile& out) {
    const int fd =
        ::open(named.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return errno == EEXIST ? Found::Missing : Found::Refused;
    ::close(fd);
    return open(named, out);
}

DiskFile::LockTry DiskFile::tryLock() {
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return LockTry::Taken;
    return errno == EWOULDBLOCK || errno == EINTR ? LockTry::Busy : LockTry::Failed;
}

long DiskFile::readSome(char* block, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(fd_, block, size);
        if (n < 0 && errno == EINTR) continue;
        return n < 0 ? -1 : static_cast<long>(n);
    }
}

bool DiskFile::replaceWith(const std::string& bytes) {
    // A file the game could not read back would lock every later result out.
    if (bytes.size() > maxTextFileBytes) return false;
    const fs::path folder = folderOf(path_);
    const std::string name = path_.filename().string();
    removeStrayTemporaries(folder, name);
    fs::path temporary;
    const int fd = createTemporary(folder, name, temporary);
    if (fd < 0) return false;
    keepOwnerAndGroup(fd, owner_, group_);
    // The permission bits, never set-id bits that belonged with another owner.
    const mode_t mode = static_cast<mode_t>(mode_) & 0777;
    bool ok = ::fchmod(fd, mode) == 0;
    struct stat st;
    // A file system without modes (FAT) refuses; what matters is not to be more open.
    if (!ok) ok = ::fstat(fd, &st) == 0 && (st.st_mode & 0777 & ~mode) == 0;
    ok = ok && writeAll(fd, bytes) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temporary.c_str(), path_.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    makeDurable(folder);
    return true;
}

DiskFile::Found lookAt(const fs::path& named, FileSpot& spot) {
    struct stat st;
    // A file where its folder should be: there is nothing by that name either.
    if (::lstat(named.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? DiskFile::Found::Missing
                                                   : DiskFile::Found::Refused;
    fs::path path = named;
    if (S_ISLNK(st.st_mode)) {
        if (st.st_uid != ::geteuid()) return DiskFile::Found::Refused;
        std::error_code ec;
        const fs::path target = fs::read_symlink(named, ec);
        if (ec || target.empty()) return DiskFile::Found::Refused;
        path = target.is_absolute() ? target : folderOf(named) / target;
        // The target must not be a link again, and must be the player's: a link that leads
        // nowhere is not followed to make a file there.
        if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid())
            return DiskFile::Found::Refused;
    }
    if (!S_ISREG(st.st_mode)) return DiskFile::Found::Refused;
    spot = {path, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
    return DiskFile::Found::File;
}

bool createPrivateFile(const fs::path& named) {
    const int fd =
        ::open(named.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

void DiskFile::remove() const {
    ::unlink(path_.c_str());
}

} // namespace services

#endif
