// The files of an export's kit: the game's images read for it, every path
// of the kit checked before anything is written, and what one export wrote
// taken back when it fails (tiledKitFiles.cpp).
#pragma once

#include "toolImage.h"
#include "world/world.h"

#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace fs = std::filesystem;

// The image of path as the game's loader reads it, turned upright for Tiled,
// which draws a file's top row at the top; it must be 32 x 32.
bool readTileImage(const std::string& path, Picture* upright, std::string* error);

// Where a path really leads: the links followed, as replaceFileSafely does.
fs::path realTarget(const fs::path& path);

// Every path of the kit in folder, each checked before anything is written:
// absent, or reached only inside the folder and of the kind it must be.
bool kitWritable(const fs::path& folder, std::string* error);

// A small text file the export reads back (an old kit tileset, rules.txt);
// *there 0 and "" when there is none. false when it cannot be read.
bool readKitFile(const fs::path& path, std::string* text, std::string* error, bool* there = nullptr);

// rules.txt with the coast rules on a line of their own.
std::string rulesListText(const std::string& old);

// Whether textures is a kit's folder of images, which are upright.
bool isKitImages(const std::string& textures, const fs::path& folder);


// One export at a time into a folder: the kit is shared, so two exports at
// once would each read the other's half-written tileset, and one that fails
// would take back files the other counts on. The lock is the folder's own
// (flock on it), released when the export ends however it ends.
struct FolderLock {
    int fd;
    explicit FolderLock(const fs::path& folder) : fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (fd >= 0)
            while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
            }
    }
    ~FolderLock()
    {
        if (fd >= 0)
            close(fd);
    }
};

// A file or folder one export made, known by its identity, so that a
// clean-up removes it only while it is still this export's own: another
// export into the same folder may have replaced it since.
struct Made {
    fs::path path;
    dev_t device;
    ino_t inode;
};

// What one export has created so far, removed again unless it completes.
struct Written {
    std::vector<Made> created;
    bool done = false;
    ~Written()
    {
        if (done)
            return;
        for (auto p = created.rbegin(); p != created.rend(); ++p) {
            struct stat now;
            if (lstat(p->path.c_str(), &now) == 0 && now.st_dev == p->device && now.st_ino == p->inode)
                S_ISDIR(now.st_mode) ? rmdir(p->path.c_str()) : unlink(p->path.c_str());
        }
    }
    bool isNew(const fs::path& path)
    {
        std::error_code e;
        return !fs::exists(fs::symlink_status(path, e));
    }
    void remember(const fs::path& path)
    {
        struct stat info;
        if (lstat(path.c_str(), &info) == 0)
            created.push_back({path, info.st_dev, info.st_ino});
    }
    bool folder(const fs::path& path, std::string* error)
    {
        bool fresh = isNew(path);
        std::error_code e;
        fs::create_directory(path, e);
        if (e || !fs::is_directory(path, e)) {
            *error = path.string() + ": cannot make the folder" + (e ? ": " + e.message() : "");
            return false;
        }
        if (fresh)
            remember(path);
        return true;
    }
    bool file(const fs::path& path, const std::string& bytes, std::string* error)
    {
        fs::path real = realTarget(path);
        bool fresh = isNew(real);
        if (const char* why = replaceFileSafely(path.c_str(), bytes.data(), bytes.size())) {
            *error = path.string() + ": cannot write: " + why;
            return false;
        }
        if (fresh)
            remember(real);
        return true;
    }
    bool image(const fs::path& path, const Picture& p, std::string* error)
    {
        std::vector<unsigned char> png = pngBytes(p);
        return file(path, std::string(png.begin(), png.end()), error);
    }
};
