#ifdef _WIN32

#include "services/disk_file.h"

#include <chrono>
#include <random>
#include <thread>

#include <windows.h>

namespace services {

namespace fs = std::filesystem;

// Links on Windows need rights a player rarely has, and their owner is not the plain question
// it is elsewhere: a link is refused here.

namespace {

HANDLE asHandle(void* h) {
    return static_cast<HANDLE>(h);
}

// Replacements wait for each other on a lock file beside the file, never on the file itself:
// Windows does not rename over a file that another copy holds open, even shared for deleting,
// so a copy that waited with the file open, or held its lock on it, would stop the other's
// replacement. The lock file is never renamed or removed, so whoever locks it holds the one
// lock of that name.
fs::path lockFileOf(const fs::path& file) {
    fs::path lock = file;
    lock.replace_filename(L"." + file.filename().wstring() + L".lock");
    return lock;
}

// Opens the file for reading, shared for deleting too, so that another copy can rename its new
// file over it. Another program that has it open without sharing it (a copy making it, a
// virus scanner) holds it for a moment: that is waited for as the lock is.
HANDLE openForReading(const fs::path& file) {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMillis);
    for (;;) {
        const HANDLE h = CreateFileW(file.c_str(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (h != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION ||
            std::chrono::steady_clock::now() >= deadline)
            return h;
        pauseBetweenTries();
    }
}

// A file another program has open for a moment (a copy's reader, a virus scanner), rather
// than one that refuses for good.
bool busy(const fs::path& file, DWORD error) {
    if (error == ERROR_SHARING_VIOLATION) return true;
    if (error != ERROR_ACCESS_DENIED) return false;
    const DWORD attributes = GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
}

void removeStrayTemporaries(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (isTemporaryOf(it->path().filename().string(), name)) DeleteFileW(it->path().c_str());
}

} // namespace

DiskFile::~DiskFile() {
    close();
}

void DiskFile::close() {
    if (handle_) CloseHandle(asHandle(handle_));
    handle_ = nullptr;
    if (lock_) CloseHandle(asHandle(lock_));
    lock_ = nullptr;
}

void DiskFile::closeFile() {
    if (handle_) CloseHandle(asHandle(handle_));
    handle_ = nullptr;
}

DiskFile::Found DiskFile::open(const fs::path& named, DiskFile& out) {
    out.close();
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(named, ec);
    if (status.type() == fs::file_type::not_found) return Found::Missing;
    if (ec || status.type() != fs::file_type::regular) return Found::Refused;
    const HANDLE h = openForReading(named);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND ? Found::Missing : Found::Refused;
    out.handle_ = h;
    BY_HANDLE_FILE_INFORMATION info;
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
    // Shared, so that another copy opening it at this moment finds it.
    const HANDLE h = CreateFileW(named.c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_EXISTS ? Found::Missing : Found::Refused;
    CloseHandle(h);
    return open(named, out);
}

DiskFile::LockTry DiskFile::tryLock() {
    // The file is not held open while waiting, so that the copy that holds the lock can
    // replace it.
    if (!lock_) {
        closeFile();
        const HANDLE lock = CreateFileW(lockFileOf(path_).c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (lock == INVALID_HANDLE_VALUE) return LockTry::Failed;
        lock_ = lock;
    }
    OVERLAPPED at{};
    if (!LockFileEx(asHandle(lock_), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                    MAXDWORD, MAXDWORD, &at))
        return GetLastError() == ERROR_LOCK_VIOLATION ? LockTry::Busy : LockTry::Failed;
    // The file as it is now under its name, when it is still the one opened before the wait;
    // sameAs() tells the caller either way.
    const HANDLE h = openForReading(path_);
    if (h == INVALID_HANDLE_VALUE) return LockTry::Taken;
    handle_ = h;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info) || info.dwVolumeSerialNumber != device_ ||
        ((std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow) != identity_)
        closeFile(); // another file now: nothing of it is read
    return LockTry::Taken;
}

long DiskFile::readSome(char* block, std::size_t size) {
    if (!handle_) return -1;
    DWORD n = 0;
    if (!ReadFile(asHandle(handle_), block, static_cast<DWORD>(size), &n, nullptr)) return -1;
    return static_cast<long>(n);
}

bool DiskFile::replaceWith(const std::string& bytes) {
    // Closed first, as Windows does not rename over a file open here; the lock file keeps the
    // lock.
    closeFile();
    if (bytes.size() > maxTextFileBytes) return false;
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
        if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size() && FlushFileBuffers(h);
    ok = CloseHandle(h) && ok;
    // A reader of another copy holds the file open for a moment: the rename is tried again
    // until the lock's wait would have run out.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(lockWaitMillis);
    bool renamed = false;
    while (ok && !renamed) {
        renamed = MoveFileExW(temporary.c_str(), path_.c_str(),
                              MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
        if (renamed || !busy(path_, GetLastError()) || std::chrono::steady_clock::now() >= deadline)
            break;
        pauseBetweenTries();
    }
    if (!renamed) DeleteFileW(temporary.c_str());
    return renamed;
}

void DiskFile::remove() const {
    DeleteFileW(path_.c_str());
}

} // namespace services

#endif
