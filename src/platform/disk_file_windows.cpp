/*
 * Finds, locks, reads and replaces a small file through Win32 handles. open checks the name, then
 * checks again what the handle really refers to, and keeps the handle together with the path,
 * volume serial number and file index. tryLock and readSome work on that handle, so they need a
 * successful open first; replaceWith and remove go by the stored path. A replacement is written in
 * full to a temporary file in the same folder and then renamed over the old one, so a failed write
 * leaves the old contents in place.
 */
#ifdef _WIN32

#include "platform/disk_file.h"

#include <random>

#include <windows.h>

namespace platform {

namespace fs = std::filesystem;

// Links on Windows need rights a player rarely has, and their owner is not the plain question
// it is elsewhere: a link is refused here.

namespace {

HANDLE asHandle(void* h) {
    return static_cast<HANDLE>(h);
}

void removeStrayTemporaries(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    // Failed deletions are ignored. A temporary that another program is still writing is open
    // without sharing, so DeleteFileW fails on it and leaves it there.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (isTemporaryOf(it->path().filename().string(), name)) DeleteFileW(it->path().c_str());
}

} // namespace

DiskFile::~DiskFile() {
    close();
}

void DiskFile::close() {
    if (handle_) CloseHandle(asHandle(handle_));
    // Cleared so that a second close, such as the destructor's after replaceWith has closed the
    // file, does nothing.
    handle_ = nullptr;
}

DiskFile::Found DiskFile::open(const fs::path& named, DiskFile& out) {
    out.close();
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(named, ec);
    // Tested before ec, because a missing file may set the error code as well and would then count
    // as refused.
    if (status.type() == fs::file_type::not_found) return Found::Missing;
    if (ec || status.type() != fs::file_type::regular) return Found::Refused;
    // Shared for deleting too, so that another copy can rename its new file over this one.
    const HANDLE h = CreateFileW(named.c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? Found::Missing : Found::Refused;
    // Stored before the checks, so that out.close() releases the handle when one of them fails.
    out.handle_ = h;
    BY_HANDLE_FILE_INFORMATION info;
    // The name may have come to mean something else since symlink_status, so the type is checked
    // again on the open handle; the reparse flag above opens a link itself, not its target. The
    // size comes in two 32-bit halves: high 1 and low 0 make 4294967296 bytes.
    if (!GetFileInformationByHandle(h, &info) || GetFileType(h) != FILE_TYPE_DISK ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) ||
        ((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow) > maxTextFileBytes) {
        out.close();
        return Found::Refused;
    }
    out.path_ = named;
    out.device_ = info.dwVolumeSerialNumber;
    out.identity_ = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    return Found::File;
}

DiskFile::Found lookAt(const fs::path& named, FileSpot& spot) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(named, ec);
    if (status.type() == fs::file_type::not_found) return DiskFile::Found::Missing;
    if (ec || status.type() != fs::file_type::regular) return DiskFile::Found::Refused;
    // Opened for no access at all, only to read its identity: nothing of SQLite's is locked.
    const HANDLE h =
        CreateFileW(named.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? DiskFile::Found::Missing
                                                      : DiskFile::Found::Refused;
    BY_HANDLE_FILE_INFORMATION info;
    const bool ok =
        GetFileInformationByHandle(h, &info) && GetFileType(h) == FILE_TYPE_DISK &&
        !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT));
    CloseHandle(h);
    if (!ok) return DiskFile::Found::Refused;
    spot = {named, info.dwVolumeSerialNumber,
            (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow};
    return DiskFile::Found::File;
}

bool createPrivateFile(const fs::path& named) {
    // The player's own folder keeps others out: a file has no mode of its own here.
    const HANDLE h = CreateFileW(named.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

DiskFile::Found DiskFile::create(const fs::path& named, DiskFile& out) {
    const HANDLE h = CreateFileW(named.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_EXISTS ? Found::Missing : Found::Refused;
    // This handle shares nothing, so open would fail with a sharing violation while it is still
    // held.
    CloseHandle(h);
    return open(named, out);
}

DiskFile::LockTry DiskFile::tryLock() {
    OVERLAPPED at{};
    // The range starts at offset 0 and has the greatest length that can be given, so it covers the
    // file at whatever size. The call does not wait: a lock held through another handle comes back
    // at once as Busy. Closing the handle ends the lock.
    if (LockFileEx(asHandle(handle_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                   MAXDWORD, MAXDWORD, &at))
        return LockTry::Taken;
    return GetLastError() == ERROR_LOCK_VIOLATION ? LockTry::Busy : LockTry::Failed;
}

long DiskFile::readSome(char* block, std::size_t size) {
    DWORD n = 0;
    // At the end of the file ReadFile succeeds with n at 0, so 0 means the end and -1 a failure.
    if (!ReadFile(asHandle(handle_), block, static_cast<DWORD>(size), &n, nullptr)) return -1;
    return static_cast<long>(n);
}

bool DiskFile::replaceWith(const std::string& bytes) {
    // The same limit as in open, which would refuse a larger file afterwards.
    if (bytes.size() > maxTextFileBytes) return false;
    // A bare file name has an empty parent path, so the current folder stands in. Staying in the
    // target's folder keeps the rename on one volume, which MoveFileExW needs here as it is not
    // allowed to copy.
    const fs::path folder = path_.parent_path().empty() ? fs::path(".") : path_.parent_path();
    const std::string name = path_.filename().string();
    removeStrayTemporaries(folder, name);
    static std::mt19937 tokens(std::random_device{}());
    fs::path temporary;
    HANDLE h = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = folder / temporaryNameOf(name, static_cast<std::uint32_t>(tokens()));
        h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                        FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a name already taken is worth another token; other errors would come back on each
        // attempt.
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Flushed before the rename, so that the final name does not come to point at contents still
    // waiting in the cache.
    bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(h);
    // CloseHandle stands first so that it runs even when the write failed.
    ok = CloseHandle(h) && ok;
    const auto renameOver = [&] {
        return MoveFileExW(temporary.c_str(), path_.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
    };
    bool renamed = ok && renameOver();
    // A file system that does not replace a file still open, even shared for deleting, gets
    // it closed first: the lock then ends a moment before the rename instead of after it.
    if (ok && !renamed) {
        const DWORD error = GetLastError();
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) {
            close();
            renamed = renameOver();
        }
    }
    if (!renamed) DeleteFileW(temporary.c_str());
    return renamed;
}

void DiskFile::remove() const {
    DeleteFileW(path_.c_str());
}

} // namespace platform

#endif
